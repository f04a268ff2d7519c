// CPostProc: construction, info lines, the variables and the macro events.

#include "zekpp/post/CPostProc.h"

#include "platform/CNumber.h"
#include "platform/TextCodec.h"
#include "zekpp/geometry/PlaneGeometry.h"
#include "zekpp/util/TextHelpers.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace zekpp {

double MoveTolerance = 0.001;

// Names of the numeric variables, in the order of their indexes in m_num and closed by an empty
// string. The first letter of each name also picks its axis scale in the constructor.
const char* const CPostProc::kNumericNames[] = {
    "xstarta", "ystarta", "zstarta", "xstopa", "ystopa", "zstopa", "xstopi", "ystopi", "zstopi",
    "xcenta", "ycenta", "zcenta", "xcenti", "ycenti", "zcenti", "diamet", "radie",
    "astartp", "astartm", "astopp", "astopm", "abow", "zsnabbh", "speed", "maxspeed", "conspeed",
    "feed", "feedxy", "feedz", "spirot",
    "toolnr", "tooldi", "toolle", "toolra", "toolreg", "toolxc", "toolyc",
    "tooxnr", "tooxdi", "tooxle", "tooxra", "tooxreg", "tooxxc", "tooxyc",
    "water", "rkomp", "bnum", "xradie", "yradie", "xdiamet", "ydiamet",
    "opval1", "opval2", "opval3", "opval4", "opval5", "opval6",
    "xlength", "ylength", "zlength", "cyclnum", "cyclend", "camnum", "astopa", "lstopa",
    "xmax", "ymax", "zmax", "xmin", "ymin", "zmin", "xpkstopa", "ypkstopa", "inkorng", ""};

// Names of the text variables, indexed like m_text and also closed by an empty string.
const char* const CPostProc::kTextNames[] = {
    "optxt1", "optxt2", "optxt3", "camtxt", "file", "ppfile", "time", "date",
    "prognr", "progtxt", "tooltxt", "tooxtxt", ""};

// Each name list must be exactly one longer than its count, for the closing empty entry; a name
// added without raising the count stops the build.
static_assert(sizeof(CPostProc::kNumericNames) / sizeof(char*) == kPostNumberCount + 1);
static_assert(sizeof(CPostProc::kTextNames) / sizeof(char*) == kPostTextCount + 1);

namespace {

constexpr std::size_t kToolTextMax = 255;
constexpr std::size_t kSecondNameMax = 79;
constexpr std::size_t kNcPathMax = 259;

// The first word of a text, at most max characters (as "%<max>s" reads it).
std::string FirstWord(const std::string& text, std::size_t max)
{
    // Leading white space is skipped: FirstWord("  cnc prog", 3) gives "cnc", and with max 2 it
    // gives "cn".
    std::size_t p = 0;
    while (p < text.size() && std::isspace(static_cast<unsigned char>(text[p])))
        ++p;
    std::size_t e = p;
    while (e < text.size() && e - p < max && !std::isspace(static_cast<unsigned char>(text[e])))
        ++e;
    return text.substr(p, e - p);
}

// The default for m_clock; ApplyTime also uses it whenever m_clock is empty.
std::time_t SystemClock()
{
    return std::time(nullptr);
}

std::string Utf8ToAnsi(const std::string& utf8)
{
    return WideToAnsi(platform::utf8ToWide(utf8));
}

} // namespace

CPostProc::CPostProc(bool turn)
    : CPPTolk(kNumericNames, kTextNames)
    , m_turn(turn)
    , m_clock(SystemClock)
{
    // Each numeric variable gets its axis scale from the first letter of its name, and GetNumber
    // applies it: "xstarta" gets 1 (m_scaleX), "speed" gets 0 (no scaling), and angle names such
    // as "abow" or "astopa" get 4 (m_scaleA).
    for (int i = 0; i < kPostNumberCount; ++i) {
        switch (kNumericNames[i][0]) {
        case 'x': m_scaleOf[static_cast<std::size_t>(i)] = 1; break;
        case 'y': m_scaleOf[static_cast<std::size_t>(i)] = 2; break;
        case 'z': m_scaleOf[static_cast<std::size_t>(i)] = 3; break;
        case 'a': m_scaleOf[static_cast<std::size_t>(i)] = 4; break;
        default: m_scaleOf[static_cast<std::size_t>(i)] = 0; break;
        }
    }
}

CPostProc::~CPostProc()
{
    m_nc.Discard();
}

// Resets the settings that every info line except 7 can change, so that values from an earlier
// definition do not carry over.
void CPostProc::SetDefaults(std::string namePart)
{
    m_blockStart = 10.0;
    m_blockStep = 10.0;
    // The block counter starts again at the start value; each read through GetNumber advances it.
    m_num[kBNum] = m_blockStart;
    m_scaleX = m_scaleY = m_scaleZ = m_scaleA = 1.0;
    m_ncExt = "nc ";
    m_ncFilter = "*.nc ";
    m_ncPath.clear();
    m_chordTolerance = 0.0;
    m_folding = true;
    m_quadrants = false;
    m_secondRun = 0;
    m_secondDefinition.clear();
    m_secondNc.clear();
    m_namePart = std::move(namePart);
}

// The defaults must be set before CPPTolk::Load, because the loader's first pass calls SetInfo,
// which overwrites them.
std::optional<std::string> CPostProc::Load(const std::string& path)
{
    SetDefaults(Utf8ToAnsi(PathNamePart(path)));
    return CPPTolk::Load(path);
}

std::optional<std::string> CPostProc::LoadW(const std::wstring& path)
{
    SetDefaults(WideToAnsi(PathNamePartW(path)));
    return CPPTolk::LoadW(path);
}

// Text that is already in memory has no path, so the caller supplies the name part.
std::optional<std::string> CPostProc::LoadText(std::string_view bytes, const std::string& name)
{
    SetDefaults(name);
    return CPPTolk::LoadText(bytes);
}

void CPostProc::CloseNcFile()
{
    m_nc.Discard();
    CloseOutput();
}

// Applies one info line handed over by the loader's first pass and returns false for numbers it
// does not handle. Numbers 0 to 99 carry a numeric value, and a text with no usable number counts
// as 1.0, so "I3: abc" sets the X scale to 1.
bool CPostProc::SetInfo(int number, const std::string& text)
{
    if (number >= 0 && number <= 99) {
        std::size_t used = 0;
        double value = platform::cParseDouble(text, &used);
        if (used == 0) // no number, or one that is not finite
            value = 1.0;
        switch (number) {
        case 1: m_blockStart = value; m_num[kBNum] = value; return true;
        case 2: m_blockStep = value; return true;
        case 3: m_scaleX = value; return true;
        case 4: m_scaleY = value; return true;
        case 5: m_scaleZ = value; return true;
        case 6: m_scaleA = value; return true;
        // Loop limit: the absolute value, rounded and capped at the largest uint32, so -12.6 gives
        // 13.
        case 7: {
            const double limit = std::fabs(value);
            if (limit >= 4294967295.0)
                SetLoopLimit(4294967295u);
            else
                SetLoopLimit(static_cast<std::uint32_t>(std::round(limit)));
            return true;
        }
        case 10: m_chordTolerance = value; return true;
        // Any nonzero value turns folding on; "I11: 0" turns it off.
        case 11: m_folding = value != 0.0; return true;
        default: return false;
        }
    }
    switch (number) {
    case 101: {
        // At most three characters of the first word become the NC extension, so "I101: cnc" gives
        // "cnc" and the filter "*.cnc". An empty text keeps the old extension but still rebuilds
        // the filter from it.
        const std::string word = FirstWord(text, 3);
        if (!word.empty())
            m_ncExt = word;
        m_ncFilter = "*." + m_ncExt;
        return true;
    }
    case 102: {
        // An empty text leaves the path as it was; otherwise leading spaces are dropped and at
        // most 259 characters are kept.
        if (text.empty())
            return true;
        std::size_t p = 0;
        while (p < text.size() && text[p] == ' ')
            ++p;
        m_ncPath = text.substr(p, kNcPathMax);
        return true;
    }
    case 110:
    case 111: {
        const std::string word = FirstWord(text, kSecondNameMax);
        if (!word.empty())
            (number == 110 ? m_secondDefinition : m_secondNc) = word;
        m_secondRun = m_secondRun == -1 ? 1 : -1;
        return true;
    }
    case 201:
        // Quadrant splitting is on only when the text starts with J, Y, j or y.
        m_quadrants = !text.empty() && (text[0] == 'J' || text[0] == 'Y' || text[0] == 'j' || text[0] == 'y');
        return true;
    default:
        return false;
    }
}

// An out-of-range index reads as 0. Reading bnum returns the current block number and then
// advances it, so with start 10 and step 10 successive reads give 10, 20, 30.
double CPostProc::GetNumber(int index)
{
    if (index < 0 || index >= kPostNumberCount)
        return 0.0;
    if (index == kBNum) {
        const double value = m_num[kBNum];
        m_num[kBNum] += m_blockStep;
        return value;
    }
    // The polar pair is computed on demand: SettlePolar fills both values from m_polarX and
    // m_polarY, but only while m_polarPending is set.
    if (index == kAStopA || index == kLStopA)
        SettlePolar();
    const double value = m_num[static_cast<std::size_t>(index)];
    switch (m_scaleOf[static_cast<std::size_t>(index)]) {
    case 1: return value * m_scaleX;
    case 2: return value * m_scaleY;
    case 3: return value * m_scaleZ;
    case 4: return value * m_scaleA;
    default: return value;
    }
}

// An out-of-range index gives no value at all, not an empty text.
std::optional<std::string> CPostProc::GetText(int index)
{
    if (index < 0 || index >= kPostTextCount)
        return std::nullopt;
    return m_text[static_cast<std::size_t>(index)];
}

void CPostProc::ReportCannotWriteNc(const std::string& ansiPath)
{
    // The formatted message is cut to kErrorTextMax; when an error was recorded, the system's text
    // for the write target is added on a new line.
    std::string text = FormatMessage(MessageText(kMsgCannotWriteNc), {ansiPath}, kErrorTextMax);
    if (m_nc.Error() != 0)
        text += "\n" + Utf8ToAnsi(platform::wideToUtf8(platform::writeErrorText(m_nc.Target(), m_nc.Error())));
    SetErrorText(text);
}

void CPostProc::WriteOutput(std::string_view text)
{
    // While an NC file is open, output goes there and a failed write sets the error text;
    // otherwise it goes to the CPPTolk output.
    if (m_nc.IsOpen()) {
        if (!m_nc.Write(text))
            ReportCannotWriteNc(Utf8ToAnsi(m_nc.Target()));
        return;
    }
    CPPTolk::WriteOutput(text);
}

void CPostProc::FoldText(std::string& text) const
{
    // With folding on, ASCII letters are upper-cased and a fixed set of byte values is mapped to
    // plain 'A' or 'O'; every other byte is left as it is.
    if (!m_folding)
        return;
    for (char& ch : text) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (c >= 'a' && c <= 'z')
            c = static_cast<unsigned char>(c - 'a' + 'A');
        switch (c) {
        case 132: case 134: case 142: case 143: case 145: case 146:
        case 196: case 197: case 227: case 228: case 229:
            c = 'A';
            break;
        case 148: case 153: case 155: case 157:
        case 214: case 216: case 246:
            c = 'O';
            break;
        default:
            break;
        }
        ch = static_cast<char>(c);
    }
}

void CPostProc::GetObjectText(const BeaRecord& tool, std::string& buffer) const
{
    // The buffer is cleared first, so a tool without a text leaves it empty; a text is cut to 255
    // bytes and then folded.
    buffer.clear();
    if (tool.Tool().toolText)
        buffer = tool.Tool().toolText->substr(0, kToolTextMax);
    FoldText(buffer);
}

void CPostProc::ApplyTime()
{
    const std::time_t now = m_clock ? m_clock() : SystemClock();
    std::tm local {};
    localtime_r(&now, &local);
    char buffer[64];
    // Time as HH:MM and date as YYMMDD, each field zero-padded to two digits: hour 9 and minute 5
    // give "09:05", and only the last two digits of the year are kept.
    std::snprintf(buffer, sizeof buffer, "%.2d:%.2d", local.tm_hour, local.tm_min);
    m_text[kTimeTxt] = std::string(buffer);
    std::snprintf(buffer, sizeof buffer, "%.2d%.2d%.2d", local.tm_year % 100, local.tm_mon + 1, local.tm_mday);
    m_text[kDateTxt] = std::string(buffer);
}

// ---- macro events ------------------------------------------------------------

void CPostProc::SettlePolar()
{
    // Works only while a polar value is pending: the angle in degrees and the distance of
    // (m_polarX, m_polarY) from the origin.
    if (!m_polarPending)
        return;
    m_polarPending = false;
    m_num[kAStopA] = RadToDeg(DirectionAngle(0.0, 0.0, m_polarX, m_polarY));
    m_num[kLStopA] = Distance2D(0.0, 0.0, m_polarX, m_polarY);
}

void CPostProc::ZRapid(double z)
{
    // A rapid Z-only move to z: X and Y stay, and the incremental values describe only the Z
    // change. Macro 2 fires only when that change is over MoveTolerance, but the start Z is
    // updated either way.
    m_num[kXStopA] = m_num[kXStartA];
    m_num[kYStopA] = m_num[kYStartA];
    m_num[kZStopA] = z;
    m_num[kXStopI] = 0.0;
    m_num[kYStopI] = 0.0;
    m_num[kZStopI] = z - m_num[kZStartA];
    SetPolar();
    if (std::fabs(m_num[kZStopI]) > MoveTolerance)
        CallMacro(2, true);
    m_num[kZStartA] = z;
}

void CPostProc::XYRapid()
{
    // A rapid move in the plane, at the current Z, to the stop X and Y set beforehand; macro 3
    // fires even for a move of length zero.
    m_num[kZStopA] = m_num[kZStartA];
    m_num[kXStopI] = m_num[kXStopA] - m_num[kXStartA];
    m_num[kYStopI] = m_num[kYStopA] - m_num[kYStartA];
    m_num[kZStopI] = 0.0;
    SetPolar();
    CallMacro(3, true);
    m_num[kXStartA] = m_num[kXStopA];
    m_num[kYStartA] = m_num[kYStopA];
}

void CPostProc::ZFeed()
{
    // A feed to the stop Z set beforehand; as in ZRapid, macro 4 fires only for a Z change over
    // MoveTolerance.
    m_num[kXStopA] = m_num[kXStartA];
    m_num[kYStopA] = m_num[kYStartA];
    m_num[kXStopI] = 0.0;
    m_num[kYStopI] = 0.0;
    m_num[kZStopI] = m_num[kZStopA] - m_num[kZStartA];
    SetPolar();
    if (std::fabs(m_num[kZStopI]) > MoveTolerance)
        CallMacro(4, true);
    m_num[kZStartA] = m_num[kZStopA];
}

void CPostProc::LineMove()
{
    m_num[kXStopI] = m_num[kXStopA] - m_num[kXStartA];
    m_num[kYStopI] = m_num[kYStopA] - m_num[kYStartA];
    m_num[kZStopI] = m_num[kZStopA] - m_num[kZStartA];
    // astartp is the direction of travel in degrees, or 0 when the XY move is within tolerance, as
    // in a pure Z plunge, which has no direction.
    if (std::fabs(m_num[kXStopI]) > MoveTolerance || std::fabs(m_num[kYStopI]) > MoveTolerance)
        m_num[kAStartP] =
            RadToDeg(DirectionAngle(m_num[kXStartA], m_num[kYStartA], m_num[kXStopA], m_num[kYStopA]));
    else
        m_num[kAStartP] = 0.0;
    SetPolar();
    CallMacro(5, true);
    // The stop point becomes the next start only after the macro, so the macro still sees both
    // ends.
    m_num[kXStartA] = m_num[kXStopA];
    m_num[kYStartA] = m_num[kYStopA];
    m_num[kZStartA] = m_num[kZStopA];
}

void CPostProc::LineTo(double x, double y)
{
    m_num[kXStopA] = x;
    m_num[kYStopA] = y;
    LineMove();
}

void CPostProc::ArcPiece(double a0, double a1)
{
    // Emits one piece of an arc from angle a0 to a1 (in radians) on the circle with the current
    // centre and radius; the stop point comes from a1, and a sweep of MoveTolerance or less emits
    // nothing.
    if (std::fabs(a1 - a0) <= MoveTolerance)
        return;
    const double r = m_num[kRadie];
    m_num[kXStopA] = m_num[kXCentA] + r * std::cos(a1);
    m_num[kYStopA] = m_num[kYCentA] + r * std::sin(a1);
    m_num[kXStopI] = m_num[kXStopA] - m_num[kXStartA];
    m_num[kYStopI] = m_num[kYStopA] - m_num[kYStartA];
    m_num[kZStopI] = m_num[kZStopA] - m_num[kZStartA];
    m_num[kXCentI] = m_num[kXCentA] - m_num[kXStartA];
    m_num[kYCentI] = m_num[kYCentA] - m_num[kYStartA];
    m_num[kAStartP] = RadToDeg(NormalizeAngle(a0));
    m_num[kAStartM] = RadToDeg(NormalizeAngleSigned(a0));
    m_num[kAStopP] = RadToDeg(NormalizeAngle(a1));
    m_num[kAStopM] = RadToDeg(NormalizeAngleSigned(a1));
    m_num[kABow] = RadToDeg(a1 - a0);
    SetPolar();
    const bool clockwise = a1 < a0;
    int macro;
    // Without quadrants, a clockwise arc gives macro 6, or 7 when its sweep is at least pi; a
    // counter-clockwise arc gives 8, or 9.
    if (!m_quadrants) {
        const bool half = std::fabs(a1 - a0) >= kPi;
        macro = clockwise ? (half ? 7 : 6) : (half ? 9 : 8);
    } else {
        // The piece's quadrant comes from its mid angle, and the start and stop angles are moved
        // by 360 so that they stay continuous within that quadrant; a quadrant 4 piece whose
        // astopp is 0 reports 360. Clockwise pieces use macros 11 to 14, counter-clockwise pieces
        // 21 to 24.
        const double mid = (a0 + a1) / 2.0;
        const bool sinUp = std::sin(mid) > 0.0;
        const bool cosUp = std::cos(mid) > 0.0;
        int quadrant;
        if (sinUp && cosUp) {
            quadrant = 1;
            if (m_num[kAStartP] > 180.0)
                m_num[kAStartP] -= 360.0;
            if (m_num[kAStopP] > 180.0)
                m_num[kAStopP] -= 360.0;
        } else if (sinUp) {
            quadrant = 2;
            if (m_num[kAStartM] < 0.0)
                m_num[kAStartM] += 360.0;
            if (m_num[kAStopM] < 0.0)
                m_num[kAStopM] += 360.0;
        } else if (!cosUp) {
            quadrant = 3;
            if (m_num[kAStartM] > 0.0)
                m_num[kAStartM] -= 360.0;
            if (m_num[kAStopM] > 0.0)
                m_num[kAStopM] -= 360.0;
        } else {
            quadrant = 4;
            if (m_num[kAStartP] < 180.0)
                m_num[kAStartP] += 360.0;
            if (m_num[kAStopP] < 180.0)
                m_num[kAStopP] += 360.0;
        }
        macro = (clockwise ? 10 : 20) + quadrant;
    }
    CallMacro(macro, true);
    m_num[kXStartA] = m_num[kXStopA];
    m_num[kYStartA] = m_num[kYStopA];
    m_num[kZStartA] = m_num[kZStopA];
}

// Rejects an arc with any non-finite point, centre or radius, or with an angle beyond 1000 turns;
// the negated comparison also rejects NaN angles.
bool UsableArc(const SegmentGeometry& g)
{
    constexpr double kMaxAngle = 1000.0 * kTwoPi;
    for (double v : {g.startX, g.startY, g.endX, g.endY, g.centreX, g.centreY, g.lengthOrRadius})
        if (!std::isfinite(v))
            return false;
    for (double a : {g.startAngle, g.endAngle, g.zOrSweep})
        if (!(std::fabs(a) <= kMaxAngle))
            return false;
    return true;
}

bool CPostProc::ArcMove(const BeaMove& m)
{
    const SegmentGeometry& g = m.geometry;
    // For an unusable arc the run is stopped with the arc message and false is returned.
    if (!UsableArc(g)) {
        Stop(kArcText);
        return false;
    }
    // End Z: with the second-height flag, Z is taken from moveValue only when value 2 is also set,
    // and otherwise the stop Z set earlier stays; without the flag the arc stays at the start Z.
    if (m.extraFlags & kBeaExtraSecondHeight) {
        if (m.extraFlags & 2)
            m_num[kZStopA] = m.moveValue;
    } else {
        m_num[kZStopA] = m_num[kZStartA];
    }
    m_num[kXCentA] = g.centreX;
    m_num[kYCentA] = g.centreY;
    m_num[kRadie] = m_num[kXRadie] = m_num[kYRadie] = g.lengthOrRadius;
    m_num[kDiamet] = m_num[kXDiamet] = m_num[kYDiamet] = 2.0 * g.lengthOrRadius;
    SetPolar();
    // A positive chord tolerance replaces the arc with lines, and the quadrant setting then plays
    // no part.
    if (m_chordTolerance > 0.0)
        return LinearizeArc(g, m_chordTolerance);
    if (m_quadrants) {
        std::array<SegmentGeometry, 5> pieces;
        const int count = SplitArcAtQuadrants(g, pieces);
        const double z0 = m_num[kZStartA];
        const double z1 = m_num[kZStopA];
        const double total = g.endAngle - g.startAngle;
        // Z is spread over the pieces in proportion to the angle swept so far: a half circle split
        // into two quarter pieces, going from z 0 to -2, gives -1 and then -2.
        const bool spread = std::fabs(z1 - z0) > MoveTolerance && total != 0.0;
        double swept = 0.0;
        for (int i = 0; i < count; ++i) {
            const SegmentGeometry& p = pieces[static_cast<std::size_t>(i)];
            swept += p.endAngle - p.startAngle;
            m_num[kZStopA] = spread ? z0 + (z1 - z0) * (swept / total) : z1;
            ArcPiece(p.startAngle, p.endAngle);
        }
        // Afterwards both start and stop Z equal the arc's end Z, so rounding in the spread does
        // not carry into the next move.
        m_num[kZStartA] = m_num[kZStopA] = z1;
        return true;
    }
    ArcPiece(g.startAngle, g.endAngle);
    return true;
}

// An arc in the XZ or YZ plane: the file's centre pair is placed on that plane's axes, the radius
// is measured from the start point, and the direction flag fixes the sweep. XZ arcs use macros 16
// and 17 (clockwise, counter-clockwise), YZ arcs 18 and 19.
void CPostProc::PlaneArcMove(const BeaRecord& line)
{
    const BeaMove& m = line.move;
    const bool xz = (line.kind & kBeaArcXZ) != 0;
    double a0;
    double a1;
    if (xz) {
        m_num[kXCentA] = m.geometry.centreX;
        m_num[kYCentA] = m_num[kYStartA];
        m_num[kZCentA] = m.geometry.centreY;
        m_num[kRadie] = Distance2D(m_num[kXStartA], m_num[kZStartA], m_num[kXCentA], m_num[kZCentA]);
        a0 = DirectionAngle(m_num[kZCentA], m_num[kXCentA], m_num[kZStartA], m_num[kXStartA]);
        a1 = DirectionAngle(m_num[kZCentA], m_num[kXCentA], m_num[kZStopA], m_num[kXStopA]);
    } else {
        m_num[kXCentA] = m_num[kXStartA];
        m_num[kYCentA] = m.geometry.centreY;
        m_num[kZCentA] = m.geometry.centreX;
        m_num[kRadie] = Distance2D(m_num[kYStartA], m_num[kZStartA], m_num[kYCentA], m_num[kZCentA]);
        a0 = DirectionAngle(m_num[kYCentA], m_num[kZCentA], m_num[kYStartA], m_num[kZStartA]);
        a1 = DirectionAngle(m_num[kYCentA], m_num[kZCentA], m_num[kYStopA], m_num[kZStopA]);
    }
    const bool ccw = (line.kind & kBeaPlaneArcCCW) != 0;
    const double sweep = ccw ? SweepCounterClockwise(a0, a1) : SweepClockwise(a0, a1);
    // The stop angle is rebuilt as start plus sweep, so abow and the stop angles agree with the
    // chosen direction.
    a1 = a0 + sweep;
    m_num[kABow] = RadToDeg(sweep);
    m_num[kAStartP] = RadToDeg(NormalizeAngle(a0));
    m_num[kAStartM] = RadToDeg(NormalizeAngleSigned(a0));
    m_num[kAStopP] = RadToDeg(NormalizeAngle(a1));
    m_num[kAStopM] = RadToDeg(NormalizeAngleSigned(a1));
    m_num[kXRadie] = m_num[kYRadie] = m_num[kRadie];
    m_num[kDiamet] = m_num[kXDiamet] = m_num[kYDiamet] = 2.0 * m_num[kRadie];
    m_num[kXStopI] = m_num[kXStopA] - m_num[kXStartA];
    m_num[kYStopI] = m_num[kYStopA] - m_num[kYStartA];
    m_num[kZStopI] = m_num[kZStopA] - m_num[kZStartA];
    m_num[kXCentI] = m_num[kXCentA] - m_num[kXStartA];
    m_num[kYCentI] = m_num[kYCentA] - m_num[kYStartA];
    m_num[kZCentI] = m_num[kZCentA] - m_num[kZStartA];
    SetPolar();
    CallMacro(xz ? (ccw ? 17 : 16) : (ccw ? 19 : 18), true);
    m_num[kXStartA] = m_num[kXStopA];
    m_num[kYStartA] = m_num[kYStopA];
    m_num[kZStartA] = m_num[kZStopA];
}

void CPostProc::PointEvent(const BeaTool& tool, int macro)
{
    // A point event at the tool's depth with its Z feed: macro 10 keeps the current XY, and any
    // other macro uses the stop XY set beforehand. After the macro only the start XY is updated,
    // so the next move still starts at the previous Z.
    if (macro == 10) {
        m_num[kXStopA] = m_num[kXStartA];
        m_num[kYStopA] = m_num[kYStartA];
        m_num[kXStopI] = 0.0;
        m_num[kYStopI] = 0.0;
        SetPolar();
    } else {
        m_num[kXStopI] = m_num[kXStopA] - m_num[kXStartA];
        m_num[kYStopI] = m_num[kYStopA] - m_num[kYStartA];
    }
    m_num[kZStopA] = tool.depth;
    m_num[kZStopI] = m_num[kZStopA] - m_num[kZStartA];
    m_num[kFeed] = tool.feedZ;
    SetPolar();
    CallMacro(macro, true);
    m_num[kXStartA] = m_num[kXStopA];
    m_num[kYStartA] = m_num[kYStopA];
}

} // namespace zekpp
