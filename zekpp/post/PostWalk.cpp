// The post run: preparation of the variables, announcement of the program and
// its tools, then one walk over the machining file that turns every tool
// record, rapid, drill point, line, arc and text record into macro events.
// The walk decides where to retract, plunge and repeat stepped sections, and
// looks ahead for the switching of radius compensation.

#include "zekpp/post/CPostProc.h"

#include "platform/MachineReach.h"
#include "platform/TextCodec.h"
#include "zekpp/geometry/PlaneGeometry.h"
#include "zekpp/util/TextHelpers.h"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>

namespace zekpp {

namespace {

// Run and RunW open the NC output, and RunOpen then calls Prepare, macro 1, AnnounceTools, Walk
// and macro 99 in that order; the output is committed only when RunOpen returns no message, and
// discarded otherwise. Prepare scans the list once: it checks every record's reach, collects the
// unfiltered tool records with their links to the next other tool, and widens the extents, so that
// Walk and FindNextTool can rely on those tables. Walk dispatches each record, and cutting moves
// go through SectionStart, PlungeAndCut, CutMove and SectionEnd, which share m_workingZ,
// m_inSection and the m_sectionStart iterator to repeat stepped sections. PrepareCompensation
// reads neighbouring records through m_scratch before each move event. m_stop holds the first
// fatal message, and each stage checks it to cut the run short.
const BeaTool kNoTool {};

// Zero means no override, so MaxSectionPasses falls back to kMaxSectionPasses.
std::atomic<std::uint32_t> maxSectionPasses{0};

// True when both coordinates differ by less than MoveTolerance; if that tolerance were 0.001, then
// (1.0, 2.0) and (1.0005, 2.0) would count as one point.
bool Same(double x1, double y1, double x2, double y2)
{
    return std::fabs(x1 - x2) < MoveTolerance && std::fabs(y1 - y2) < MoveTolerance;
}

// These helpers treat null and non-move records as false, so callers may pass an iterator's Next
// or Prev result directly.
bool IsRapid(const BeaRecord* r)
{
    return r != nullptr && r->IsMove() && (r->kind & kBeaRapid) != 0;
}

// A drill point needs both the rapid and the drill bit; a record with only one of them is not a
// drill point.
bool IsDrillPoint(const BeaRecord* r)
{
    return r != nullptr && r->IsMove() && (r->kind & (kBeaRapid | kBeaDrill)) == (kBeaRapid | kBeaDrill);
}

// A set rapid bit excludes the record even when its line or arc bit is also set.
bool IsLineOrArc(const BeaRecord* r)
{
    return r != nullptr && r->IsMove() && (r->kind & kBeaRapid) == 0 && (r->kind & (kBeaLine | kBeaArc)) != 0;
}

// A set end-copy bit counts as compensation being on for that move.
bool IsOn(const BeaRecord* r)
{
    return r != nullptr && r->IsMove() && (r->kind & kBeaEndCopy) != 0;
}

// Returns 0 for non-moves and moves without the end-copy bit; otherwise 2 when the second
// compensation bit is set and 1 when it is not.
int CompensationCode(const BeaRecord& r)
{
    if (!r.IsMove() || (r.kind & kBeaEndCopy) == 0)
        return 0;
    return (r.kind & kBeaCompensation2) != 0 ? 2 : 1;
}

std::string Utf8ToAnsi(const std::string& utf8)
{
    // Converts through a wide string, the form that WideToAnsi takes.
    return WideToAnsi(platform::utf8ToWide(utf8));
}

// Hands the walk's iterators back to their list.
class IteratorGuard {
public:
    // Holds references to the caller's pointer variables, so the destructor releases whatever they
    // point to at scope exit, including m_scratch and m_sectionStart, and leaves them null
    // afterwards.
    IteratorGuard(CBeaInterface& list, CBeaInterface::Iterator*& a, CBeaInterface::Iterator*& b,
                  CBeaInterface::Iterator*& c)
        : m_list(list), m_a(a), m_b(b), m_c(c)
    {
    }
    ~IteratorGuard()
    {
        m_list.ReleaseIterator(m_a);
        m_list.ReleaseIterator(m_b);
        m_list.ReleaseIterator(m_c);
        m_a = m_b = m_c = nullptr;
    }
    IteratorGuard(const IteratorGuard&) = delete;
    IteratorGuard& operator=(const IteratorGuard&) = delete;

private:
    CBeaInterface& m_list;
    CBeaInterface::Iterator*& m_a;
    CBeaInterface::Iterator*& m_b;
    CBeaInterface::Iterator*& m_c;
};

} // namespace

namespace {

static_assert(platform::kSmallestArcRadius == 1.0e-4, "the out-of-reach text names the smallest radius");

// Every number of a record is one a machine can reach, and an arc in the
// plane has a radius (platform/MachineReach.h).
bool RecordReachable(const BeaRecord& r)
{
    using platform::withinReach;
    // For a tool record, every listed dimension, feed and speed must be within reach.
    if (r.IsTool()) {
        const BeaTool& t = r.Tool();
        return withinReach(t.radius, t.length, t.clearanceHeight, t.depth, t.p17, t.p18, t.offsetX, t.offsetY,
                           t.secondHeight, t.rampAngle, t.maxRampLength)
               && withinReach(t.feedXY, t.feedZ, t.spindleSpeed, t.maxSpindleSpeed, t.p19);
    }
    // For a text record, every value and every point coordinate must be within reach; an empty
    // point list passes.
    if (r.IsText()) {
        const BeaText& t = r.Text();
        for (double v : t.values)
            if (!withinReach(v))
                return false;
        for (const BeaPoint& point : t.points)
            if (!withinReach(point.x, point.y))
                return false;
        return true;
    }
    const BeaMove& m = r.move;
    const SegmentGeometry& g = m.geometry;
    if (!withinReach(m.moveValue, m.endCopyX, m.endCopyY, g.startX, g.startY, g.endX, g.endY, g.centreX, g.centreY))
        return false;
    // Angles are no places: finite is all they need here (the walk judges their sense).
    if (!std::isfinite(g.startAngle) || !std::isfinite(g.endAngle))
        return false;
    // Only an in-plane arc treats zOrSweep as a sweep and lengthOrRadius as a radius; for every
    // other move both are checked as ordinary places.
    const bool arcInPlane = (r.kind & kBeaRapid) == 0 && (r.kind & kBeaArc) != 0;
    // The sweep of such an arc need only be finite, and arcRadiusTaken judges the radius instead
    // of withinReach.
    if (arcInPlane)
        return std::isfinite(g.zOrSweep) && platform::arcRadiusTaken(g.lengthOrRadius);
    return withinReach(g.zOrSweep, g.lengthOrRadius);
}

} // namespace

// ---- entry -------------------------------------------------------------------

std::uint32_t CPostProc::MaxSectionPasses()
{
    // Reads the atomic once, so the test and the fallback see the same value.
    const std::uint32_t set = maxSectionPasses;
    return set ? set : kMaxSectionPasses;
}

void CPostProc::SetMaxSectionPassesForTests(std::uint32_t passes) { maxSectionPasses = passes; }

// With outputOpen the caller already holds the open output, and the tables are left as they are.
// Otherwise Run opens the file, resets the tables, and decides on its own: it discards the output
// when there is a message and commits it on success. A failed commit turns success into the
// cannot-write message.
std::optional<std::string> CPostProc::Run(const std::string& path, CBeaInterface& list, bool outputOpen)
{
    if (!outputOpen) {
        if (!m_nc.Open(path)) {
            ReportCannotWriteNc(Utf8ToAnsi(path));
            return GetErrorText();
        }
        ResetTables();
    }
    // Only the name part of the path reaches the macros as the file text.
    std::optional<std::string> result = RunOpen(Utf8ToAnsi(PathNamePart(path)), list);
    if (!outputOpen) {
        if (result) {
            m_nc.Discard();
        } else if (!m_nc.Commit()) {
            ReportCannotWriteNc(Utf8ToAnsi(path));
            result = GetErrorText();
        }
    }
    return result;
}

// Works like Run with the output always opened here; the wide path is turned into UTF-8 to open
// the file and into ANSI for the messages and the file name.
std::optional<std::string> CPostProc::RunW(const std::wstring& path, CBeaInterface& list)
{
    if (!m_nc.Open(platform::wideToUtf8(path))) {
        ReportCannotWriteNc(WideToAnsi(path));
        return GetErrorText();
    }
    ResetTables();
    std::optional<std::string> result = RunOpen(WideToAnsi(PathNamePartW(path)), list);
    if (result) {
        m_nc.Discard();
    } else if (!m_nc.Commit()) {
        ReportCannotWriteNc(WideToAnsi(path));
        result = GetErrorText();
    }
    return result;
}

// Returns nullopt on success, or else the message that ended the run. A stop message takes
// precedence over a recorded error, and an error takes precedence over cancellation.
std::optional<std::string> CPostProc::RunOpen(const std::string& fileName, CBeaInterface& list)
{
    // m_list lets SectionEnd create its own iterator for the closing move.
    m_list = &list;
    CBeaInterface::Iterator* position = list.CreateIterator();
    m_scratch = list.CreateIterator();
    m_sectionStart = list.CreateIterator();
    // The guard releases all three iterators on every return below, so an early stop leaves none
    // behind.
    IteratorGuard guard(list, position, m_scratch, m_sectionStart);

    // Clears every number and text so that nothing from an earlier run reaches the macros.
    m_num.fill(0.0);
    m_polarPending = false;
    for (auto& text : m_text)
        text.reset();
    ApplyTime();
    m_text[kFileTxt] = fileName;
    Prepare(list);
    // A record out of reach stops the run here, before macro 1 or any later macro is called.
    if (m_stop)
        return m_stop;
    CallMacro(1, true);
    AnnounceTools();

    const bool finished = Walk(list);
    (void)finished;
    if (m_stop)
        return m_stop;

    // Retracts to the last tool's clearance height before macro 99, but only when a tool was met
    // and the run is not in turning mode.
    if (!m_turn && m_toolMet)
        ZRapid(Tool().clearanceHeight);
    CallMacro(99, true);
    if (m_stop)
        return m_stop;
    if (HasError())
        return GetErrorText();
    // A run that did not go to its end wrote no NC program.
    if (WasCancelled())
        return std::string(LibraryText(kLibCancelled));
    return std::nullopt;
}

// Keeps only the first message; later calls are ignored, so the reported cause is the earliest
// failure.
void CPostProc::Stop(const std::string& message)
{
    if (!m_stop)
        m_stop = message;
}

const BeaTool& CPostProc::Tool() const
{
    // Before the walk meets a tool, kNoTool's default values are returned, so callers need no null
    // check.
    return m_tool != nullptr ? m_tool->Tool() : kNoTool;
}

bool CPostProc::IsFilteredTool(const BeaRecord& r) const
{
    // Filtering applies only when m_filter is set, and then only to tool records that carry the
    // filter mark.
    return m_filter && r.IsTool() && (r.Tool().optionBits & kBeaOptionFilterMark) != 0;
}

// ---- preparation -------------------------------------------------------------

void CPostProc::Prepare(CBeaInterface& list)
{
    // Header values 0 to 5 go to the three lengths and the three A start positions; without a
    // header they keep the zero that RunOpen set.
    if (const BeaHeader* header = list.GetHeader()) {
        m_num[kXLength] = header->values[0];
        m_num[kYLength] = header->values[1];
        m_num[kZLength] = header->values[2];
        m_num[kXStartA] = header->values[3];
        m_num[kYStartA] = header->values[4];
        m_num[kZStartA] = header->values[5];
        m_text[kProgNr] = header->programName;
        m_text[kProgTxt] = header->programText;
    }
    m_text[kCamTxt] = std::string();
    m_num[kBNum] = m_blockStart;
    m_text[kPpFileTxt] = m_namePart;
    m_toolText.clear();
    m_nextToolText.clear();
    m_text[kToolTxt] = m_toolText;
    m_text[kTooxTxt] = m_nextToolText;

    m_tool = nullptr;
    m_workingZ = 0.0;
    // The previous XY begins at the start position, so the first cut's start is compared against
    // it.
    m_prevX = m_num[kXStartA];
    m_prevY = m_num[kYStartA];
    m_firstTool = true;
    m_zApproach = true;
    m_afterToolChange = false;
    m_inSection = false;
    m_relative = false;
    m_startStored = false;
    m_cycleOpen = false;
    m_toolMet = false;
    m_stop.reset();

    // The tool records in order, each with the next one of another tool number.
    m_tools.clear();
    m_toolCursor = 0;
    m_lastObject = nullptr;
    ResetExtents();
    CBeaInterface::Iterator* it = list.CreateIterator();
    std::uint64_t count = 0;
    // The loop stops at IsLast as well as at null, so m_lastObject ends as the final record read.
    for (const BeaRecord* r = it->First(); r != nullptr; r = it->Next()) {
        ++count;
        // A number no machine can reach never gets as far as the NC program.
        if (!m_stop && !RecordReachable(*r))
            Stop(FormatMessage(LibraryText(kLibOutOfReach),
                               {static_cast<long long>(count), static_cast<unsigned long long>(platform::kMachineReach)},
                               kErrorTextMax));
        m_lastObject = r;
        // The final record is also pushed when it is a tool; AnnounceTools and the next-tool links
        // later skip it.
        if (r->IsTool() && !IsFilteredTool(*r))
            m_tools.push_back(r);
        WidenExtents(*r);
        if (it->IsLast())
            break;
    }
    list.ReleaseIterator(it);
    // The macros' whole work grows with the file they post.
    SetWorkLimit(DefaultWorkLimit() + kWorkPerObject * count);
    // The links are built backwards so that each entry can reuse the one after it. For tool
    // numbers 3, 3, 5 the entries become 2, 2, -1. An entry whose successor is the final record
    // also stays -1.
    m_nextOther.assign(m_tools.size(), -1);
    for (int i = static_cast<int>(m_tools.size()) - 2; i >= 0; --i) {
        const int j = i + 1;
        if (m_tools[static_cast<std::size_t>(j)] == m_lastObject)
            continue;
        m_nextOther[static_cast<std::size_t>(i)] =
            m_tools[static_cast<std::size_t>(j)]->Tool().toolNumber != m_tools[static_cast<std::size_t>(i)]->Tool().toolNumber
                ? j
                : m_nextOther[static_cast<std::size_t>(j)];
    }

    // The first tool seeds both the current and the next-tool variables until the walk meets a
    // tool; turning mode starts with the XY feed and milling with the Z feed.
    if (!m_tools.empty()) {
        const BeaRecord& first = *m_tools.front();
        SetCurrentToolVariables(first);
        SetNextToolVariables(first);
        m_num[kFeed] = m_turn ? first.Tool().feedXY : first.Tool().feedZ;
        m_workingZ = first.Tool().depth;
    }
}

// Number, register, length, tool text, radius, diameter, offsets and speeds of the current tool.
void CPostProc::SetCurrentToolVariables(const BeaRecord& r)
{
    const BeaTool& t = r.Tool();
    m_num[kToolNr] = t.toolNumber;
    m_num[kToolReg] = t.registerNumber;
    m_num[kToolLe] = t.length;
    m_num[kToolRa] = t.radius;
    // The diameter is derived as twice the radius, for example radius 3 gives 6.
    m_num[kToolDi] = 2.0 * t.radius;
    m_num[kToolXc] = t.offsetX;
    m_num[kToolYc] = t.offsetY;
    m_num[kSpeed] = t.spindleSpeed;
    m_num[kMaxSpeed] = t.maxSpindleSpeed;
    // Stored as 1.0 or 0.0 so that macros can test the option as a number.
    m_num[kConSpeed] = (t.optionBits & kBeaOptionConstantSpeed) != 0 ? 1.0 : 0.0;
    GetObjectText(r, m_toolText);
    m_text[kToolTxt] = m_toolText;
}

void CPostProc::SetNextToolVariables(const BeaRecord& r)
{
    const BeaTool& t = r.Tool();
    m_num[kTooxNr] = t.toolNumber;
    m_num[kTooxReg] = t.registerNumber;
    m_num[kTooxLe] = t.length;
    m_num[kTooxRa] = t.radius;
    m_num[kTooxDi] = 2.0 * t.radius;
    m_num[kTooxXc] = t.offsetX;
    m_num[kTooxYc] = t.offsetY;
    GetObjectText(r, m_nextToolText);
    m_text[kTooxTxt] = m_nextToolText;
}

// The extents start empty; each record widens them as Prepare meets it.
void CPostProc::ResetExtents()
{
    // Maxima start at -DBL_MAX and minima at DBL_MAX, so the first value sets both; a file without
    // a widening record leaves them at those values.
    m_num[kXMax] = m_num[kYMax] = m_num[kZMax] = -DBL_MAX;
    m_num[kXMin] = m_num[kYMin] = m_num[kZMin] = DBL_MAX;
}

void CPostProc::WidenExtents(const BeaRecord& r)
{
    double& xmax = m_num[kXMax];
    double& ymax = m_num[kYMax];
    double& zmax = m_num[kZMax];
    double& xmin = m_num[kXMin];
    double& ymin = m_num[kYMin];
    double& zmin = m_num[kZMin];
    auto widenXY = [&](double x, double y) {
        xmax = std::fmax(xmax, x);
        xmin = std::fmin(xmin, x);
        ymax = std::fmax(ymax, y);
        ymin = std::fmin(ymin, y);
    };
    auto widenZ = [&](double z) {
        zmax = std::fmax(zmax, z);
        zmin = std::fmin(zmin, z);
    };
    // Rapids widen nothing. A filtered tool adds no Z. Lines add both ends, and arcs add both ends
    // plus each axis-extreme point their sweep passes.
    if (r.IsTool()) {
        if (!IsFilteredTool(r)) {
            widenZ(r.Tool().clearanceHeight);
            widenZ(r.Tool().depth);
        }
    } else if (r.IsMove() && (r.kind & kBeaRapid) == 0) {
        const SegmentGeometry& g = r.move.geometry;
        if ((r.kind & kBeaLine) != 0) {
            widenXY(g.startX, g.startY);
            widenXY(g.endX, g.endY);
        } else if ((r.kind & kBeaArc) != 0 && UsableArc(g)) {
            widenXY(g.startX, g.startY);
            widenXY(g.endX, g.endY);
            // A positive sweep runs counter-clockwise; its end angle is the start plus the sweep,
            // and it is compared with each quadrant angle taken just above or just below the
            // start.
            const bool ccw = g.zOrSweep > 0.0;
            const double end = g.startAngle + g.zOrSweep;
            // q steps through 0, pi/2, pi and 3pi/2, the circle points farthest along +X, +Y, -X
            // and -Y.
            for (int q = 0; q < 4; ++q) {
                const double angle = q * kPi / 2.0;
                const bool passes = ccw ? AngleJustAbove(g.startAngle, angle) < end
                                        : AngleJustBelow(g.startAngle, angle) > end;
                if (!passes)
                    continue;
                const double r0 = g.lengthOrRadius;
                widenXY(g.centreX + (q == 0 ? r0 : q == 2 ? -r0 : 0.0),
                        g.centreY + (q == 1 ? r0 : q == 3 ? -r0 : 0.0));
            }
        }
    }
}

// Every tool number once, in the order of the tool records; a tool record that ends the list
// announces nothing.
void CPostProc::AnnounceTools()
{
    // Duplicates are found by scanning the numbers already announced, so each tool number calls
    // macro 20 once, with the variables of its first record.
    std::vector<std::int16_t> announced;
    for (const BeaRecord* r : m_tools) {
        if (r == m_lastObject)
            continue;
        bool seen = false;
        for (std::int16_t n : announced)
            seen = seen || n == r->Tool().toolNumber;
        if (seen)
            continue;
        announced.push_back(r->Tool().toolNumber);
        SetCurrentToolVariables(*r);
        m_num[kSpiRot] = r->Tool().spindleDirection;
        CallMacro(20, false);
    }
}

// Returns the next tool record with another number, or the first tool record when there is none or
// when current is not in the table; with no tools at all it returns current.
const BeaRecord* CPostProc::FindNextTool(const BeaRecord* current)
{
    // The walk meets the tool records in their order, so the record is
    // nearly always the one found last or the one after it.
    const std::size_t count = m_tools.size();
    std::size_t at = count;
    if (m_toolCursor < count && m_tools[m_toolCursor] == current)
        at = m_toolCursor;
    else if (m_toolCursor + 1 < count && m_tools[m_toolCursor + 1] == current)
        at = m_toolCursor + 1;
    else
        at = static_cast<std::size_t>(std::find(m_tools.begin(), m_tools.end(), current) - m_tools.begin());
    if (at < count) {
        m_toolCursor = at;
        const int next = m_nextOther[at];
        if (next >= 0)
            return m_tools[static_cast<std::size_t>(next)];
    }
    return m_tools.empty() ? current : m_tools.front();
}

double CPostProc::RelativeHeight() const
{
    // The start Z plus p19 when stepping down, minus p19 when stepping up; for example, start Z 10
    // and p19 2 give 12 or 8.
    const double p19 = Tool().p19;
    return m_num[kZStartA] + (m_stepDown ? p19 : -p19);
}

// ---- the walk ----------------------------------------------------------------

bool CPostProc::Walk(CBeaInterface& list)
{
    // Walk uses its own iterator, separate from RunOpen's, and the local Release frees it on every
    // exit.
    CBeaInterface::Iterator& pos = *list.CreateIterator();
    struct Release {
        CBeaInterface& list;
        CBeaInterface::Iterator* it;
        ~Release() { list.ReleaseIterator(it); }
    } release{list, &pos};

    const BeaRecord* r = pos.First();
    // Each pass handles one record and ends by calling Next, except where a branch has already
    // moved or reset pos and continues.
    while (r != nullptr && !m_stop && !WasCancelled()) {
        if (r->IsTool()) {
            // A filtered tool hides every record up to the next unfiltered tool, so its moves
            // never reach the macros.
            if (IsFilteredTool(*r)) {
                do
                    r = pos.Next();
                while (r != nullptr && (!r->IsTool() || IsFilteredTool(*r)));
                continue;
            }
            // A tool record that ends the list ends the walk without becoming the current tool.
            if (pos.IsLast())
                break;
            const BeaTool& t = r->Tool();
            m_tool = r;
            m_toolMet = true;
            m_num[kFeed] = m_num[kFeedXY] = t.feedXY;
            m_num[kFeedZ] = t.feedZ;
            SetCurrentToolVariables(*r);
            m_num[kSpiRot] = t.spindleDirection;
            m_num[kWater] = t.coolant;
            m_num[kZSnabbH] = t.clearanceHeight;
            // A missing name becomes an empty text.
            std::string name = t.name.value_or(std::string());
            FoldText(name);
            m_text[kCamTxt] = name;
            m_num[kCamNum] += 1.0;
            m_workingZ = t.depth;
            // FindNextTool also moves the cursor, so the lookup at the next tool record takes the
            // fast path.
            SetNextToolVariables(*FindNextTool(r));
            // Macro 25 runs once, at the first tool the walk uses.
            if (m_firstTool) {
                CallMacro(25, false);
                m_firstTool = false;
            }
            // The next cut then treats itself as following a tool change, and a fresh section
            // start point may be stored.
            m_afterToolChange = true;
            m_startStored = false;
        } else if (r->IsText()) {
            const BeaText& text = r->Text();
            // The six values and three texts go to the operation variables; a missing or empty
            // text resets its slot.
            for (int i = 0; i < 6; ++i)
                m_num[kOpVal1 + i] = text.values[static_cast<std::size_t>(i)];
            for (int i = 0; i < 3; ++i) {
                const auto& t = text.texts[static_cast<std::size_t>(i)];
                if (t && !t->empty())
                    m_text[kOpTxt1 + i] = *t;
                else
                    m_text[kOpTxt1 + i].reset();
            }
            // Text kind k calls macro 30 + k, so kind 2 calls macro 32.
            const int macro = 30 + text.textKind;
            if (text.points.empty()) {
                CallMacro(macro, true);
            } else {
                // With points, the macro runs once per point, numbered from 1 in kCyclNum, and the
                // last point is flagged by kCyclEnd; both return to 0 afterwards.
                m_num[kCyclNum] = 1.0;
                for (std::size_t p = 0; p < text.points.size(); ++p) {
                    const BeaPoint& point = text.points[p];
                    for (int i = 0; i < 6; ++i) {
                        // A slot marked 'x' or 'y' in pointPattern receives that coordinate of the
                        // point; the other slots keep the text's values.
                        const std::uint8_t pattern = text.pointPattern[static_cast<std::size_t>(i)];
                        if (pattern != 'x' && pattern != 'y')
                            continue;
                        m_num[kOpVal1 + i] = pattern == 'x' ? point.x : point.y;
                        SetPolarOf(point.x, point.y);
                    }
                    if (p + 1 == text.points.size())
                        m_num[kCyclEnd] = 1.0;
                    CallMacro(macro, true);
                    m_num[kCyclNum] += 1.0;
                }
                m_num[kCyclNum] = 0.0;
                m_num[kCyclEnd] = 0.0;
            }
        } else if ((r->kind & kBeaRapid) != 0) {
            const BeaTool& t = Tool();
            const BeaMove& m = r->move;
            // A rapid always starts with compensation off.
            m_num[kRKomp] = 0.0;
            if (!m_turn) {
                // Retracts by moveValue from the working Z only when the tool has the
                // rapid-retract option, the record has the retract flag, and the start Z is not
                // 9999.0. Stepping down adds moveValue and stepping up subtracts it.
                if ((t.optionBits & kBeaOptionRapidRetract) != 0 && (m.extraFlags & kBeaExtraRetract) != 0 &&
                    m_num[kZStartA] != 9999.0) {
                    m_stepDown = t.p17 > t.depth;
                    ZRapid(m_stepDown ? m_workingZ + m.moveValue : m_workingZ - m.moveValue);
                } else {
                    ZRapid(t.clearanceHeight);
                }
            }
            m_num[kXStopA] = m.geometry.endX;
            m_num[kYStopA] = m.geometry.endY;
            SetPolar();
            m_prevX = m.geometry.endX;
            m_prevY = m.geometry.endY;
            // With macro 15, drill points form a numbered cycle; without it, each point gets an XY
            // rapid and then macro 10.
            if ((r->kind & kBeaDrill) != 0) {
                if (HasMacro(15)) {
                    if (!m_cycleOpen) {
                        m_cycleOpen = true;
                        m_num[kCyclNum] = 1.0;
                        m_num[kCyclEnd] = 0.0;
                    } else {
                        m_num[kCyclNum] += 1.0;
                    }
                    // m_scratch looks past pos without moving it; when the next record is not a
                    // drill point, this point closes the cycle.
                    m_scratch->Assign(pos);
                    if (!IsDrillPoint(m_scratch->Next()))
                        m_num[kCyclEnd] = 1.0;
                    PointEvent(t, 15);
                    // After the closing point the counters reset, so the next drill rapid opens a
                    // new cycle.
                    if (m_num[kCyclEnd] == 1.0) {
                        m_num[kCyclNum] = 0.0;
                        m_num[kCyclEnd] = 0.0;
                        m_cycleOpen = false;
                    }
                } else {
                    XYRapid();
                    PointEvent(t, 10);
                }
            } else {
                PrepareCompensation(pos, false);
                XYRapid();
            }
            // A rapid flagged with working Z sets the depth for later plunges from its zOrSweep.
            if (!m_turn && (r->kind & kBeaWorkingZ) != 0)
                m_workingZ = m.geometry.zOrSweep;
        } else {
            const BeaTool& t = Tool();
            const BeaMove& m = r->move;
            const std::int32_t extra = m.extraFlags;
            // The first second-height move with bit 2 set and bit 8 clear stores its end copy as
            // the start point that SectionEnd compares against.
            if (!m_startStored && (extra & kBeaExtraSecondHeight) != 0 && (extra & 2) != 0 && (extra & 8) == 0) {
                m_startStored = true;
                m_storedX = m.endCopyX;
                m_storedY = m.endCopyY;
            }
            // Only the first cutting move of the walk approaches in Z here, because nothing in
            // this code sets m_zApproach back to true.
            if (!m_turn && m_zApproach)
                ZRapid((extra & kBeaExtraSecondHeight) != 0 ? t.secondHeight : t.clearanceHeight);
            m_zApproach = false;
            // SectionStart stops the run when its step cannot reach the depth.
            SectionStart(pos, *r);
            if (m_stop)
                break;

            // A move with none of the rapid, line and arc bits is a compensation point. It
            // positions the tool, and the following record is handled here directly when it is a
            // line or arc; otherwise the loop continues with that record.
            if ((r->kind & (kBeaRapid | kBeaLine | kBeaArc)) == 0) {
                CompensationPoint(pos, *r);
                const BeaRecord* next = pos.Next();
                // A null record, or the same record again, means the list has ended.
                if (next == nullptr || next == r)
                    break;
                r = next;
                if (!IsLineOrArc(r))
                    continue;
            } else if (!Same(m.geometry.startX, m.geometry.startY, m_prevX, m_prevY)) {
                m_num[kRKomp] = 0.0;
                if (!m_turn) {
                    // The retract goes to the relative height while a section repeats, to the
                    // clearance height without second height or right after a tool change, and to
                    // the second height otherwise.
                    double height = t.secondHeight;
                    if (m_relative)
                        height = RelativeHeight();
                    else if ((extra & kBeaExtraSecondHeight) == 0 || m_afterToolChange)
                        height = t.clearanceHeight;
                    ZRapid(height);
                }
                m_num[kXStopA] = m.geometry.startX;
                m_num[kYStopA] = m.geometry.startY;
                SetPolar();
                if (!m_turn) {
                    PrepareCompensation(pos, false);
                    XYRapid();
                } else {
                    m_num[kRKomp] = CompensationCode(*r);
                    m_num[kFeed] = t.feedXY;
                    LineMove();
                }
            }
            // A false result means the run has stopped.
            if (!PlungeAndCut(pos))
                break;
            // Ramp may have moved pos, so the record is read again.
            r = pos.Current();
            const bool repeat = SectionEnd(pos, *r);
            m_afterToolChange = false;
            if (m_stop)
                break;
            // A repeat has reset pos to the section start, and that record is handled again
            // without calling Next.
            if (repeat) {
                r = pos.Current();
                continue;
            }
        }
        r = pos.Next();
    }
    return !m_stop;
}

// Does nothing when the compensation code and the end copy point already match the current state.
// Otherwise milling first retracts with compensation off, and then both modes move to the end copy
// point with the new code.
void CPostProc::CompensationPoint(CBeaInterface::Iterator& position, const BeaRecord& move)
{
    const int code = CompensationCode(move);
    if (m_num[kRKomp] == code && Same(m_num[kXStopA], m_num[kYStopA], move.move.endCopyX, move.move.endCopyY))
        return;
    if (!m_turn) {
        m_num[kRKomp] = 0.0;
        ZRapid(m_relative ? RelativeHeight() : Tool().clearanceHeight);
    }
    m_num[kRKomp] = code;
    m_num[kXStopA] = move.move.endCopyX;
    m_num[kYStopA] = move.move.endCopyY;
    SetPolar();
    if (m_turn) {
        LineMove();
    } else {
        PrepareCompensation(position, false);
        XYRapid();
    }
}

// Milling plunges to the working Z at Z feed, through ZFeed or Ramp. Second-height moves plunge
// only after a tool change, to the second or relative height, and then kZStopA is set back to the
// working Z for the cut.
bool CPostProc::PlungeAndCut(CBeaInterface::Iterator& position)
{
    const BeaTool& t = Tool();
    const BeaRecord* r = position.Current();
    if (!m_turn) {
        m_num[kZStopA] = m_workingZ;
        m_num[kFeed] = t.feedZ;
        if ((r->move.extraFlags & kBeaExtraSecondHeight) == 0) {
            if (t.rampSwitch == 0) {
                ZFeed();
            } else {
                // A ramp message becomes the stop message; Ramp may also stop the run itself or
                // move position, hence the check and the fresh read.
                if (auto message = Ramp(position, t, m_workingZ)) {
                    Stop(*message);
                    return false;
                }
                if (m_stop)
                    return false;
                r = position.Current();
            }
        } else if (m_afterToolChange) {
            m_num[kZStopA] = m_relative ? RelativeHeight() : t.secondHeight;
            ZFeed();
            m_num[kZStopA] = m_workingZ;
        }
    }
    m_num[kRKomp] = CompensationCode(*r);
    return CutMove(position, *r);
}

bool CPostProc::CutMove(CBeaInterface::Iterator& position, const BeaRecord& move)
{
    const BeaTool& t = Tool();
    const BeaMove& m = move.move;
    const SegmentGeometry& g = m.geometry;
    // Anything without the line bit is posted as an arc, and the result comes from ArcMove.
    if ((move.kind & kBeaLine) == 0) {
        m_num[kFeed] = t.feedXY;
        BeaMove copy = m;
        m_prevX = g.endX;
        m_prevY = g.endY;
        // With compensation, the arc is rebuilt from the current start to the end copy point and
        // recomputed by CompleteSegment; in turning mode, a nonzero radius shifts its centre by
        // the tool offsets.
        if (m_num[kRKomp] != 0.0) {
            // An end copy X at or above 1e300 posts nothing, and the walk goes on.
            if (m.endCopyX >= 1e300)
                return true;
            SegmentGeometry& c = copy.geometry;
            c.startX = m_num[kXStartA];
            c.startY = m_num[kYStartA];
            c.endX = m.endCopyX;
            c.endY = m.endCopyY;
            if (m_turn && t.radius != 0.0) {
                c.centreX += t.offsetX;
                c.centreY += t.offsetY;
            }
            CompleteSegment(2, kSegmentArc, c);
        }
        PrepareCompensation(position, true);
        return ArcMove(copy);
    }
    // Second-height lines with bit 2 set take their Z from moveValue, or from the second height
    // when bit 8 is also set.
    if ((m.extraFlags & kBeaExtraSecondHeight) != 0 && (m.extraFlags & 2) != 0)
        m_num[kZStopA] = (m.extraFlags & 8) == 0 ? m.moveValue : t.secondHeight;
    m_num[kFeed] = t.feedXY;
    m_prevX = g.endX;
    m_prevY = g.endY;
    // Compensated lines go to the end copy point and others to the geometric end, while m_prevX
    // and m_prevY always keep the geometric end for the next Same check.
    m_num[kXStopA] = m_num[kRKomp] != 0.0 ? m.endCopyX : g.endX;
    m_num[kYStopA] = m_num[kRKomp] != 0.0 ? m.endCopyY : g.endY;
    SetPolar();
    if ((move.kind & kBeaWorkingZ) != 0) {
        m_workingZ = g.zOrSweep;
        m_num[kZStopA] = g.zOrSweep;
    }
    // Arcs in the XZ or YZ plane also carry the line bit, and they go to PlaneArcMove without
    // look-ahead.
    if ((move.kind & (kBeaArcXZ | kBeaArcYZ)) != 0) {
        PlaneArcMove(move);
    } else {
        PrepareCompensation(position, true);
        LineMove();
    }
    return true;
}

// Moves one p18 step towards the depth and lands on the depth when the step reaches it within
// MoveTolerance or passes it. Stepping down from 10 with p18 3 towards depth 5 gives 7, then 5
// instead of 4.
double CPostProc::StepTowardsDepth(double z) const
{
    const BeaTool& t = Tool();
    if (m_stepDown) {
        const double next = z - t.p18;
        return next <= t.depth + MoveTolerance ? t.depth : next;
    }
    const double next = z + t.p18;
    return next >= t.depth - MoveTolerance ? t.depth : next;
}

void CPostProc::SectionStart(CBeaInterface::Iterator& position, const BeaRecord& move)
{
    // Only a record with the section-first bit starts a section, and only while no section is
    // open.
    if (m_inSection || (move.kind & kBeaSectionFirst) == 0)
        return;
    const BeaTool& t = Tool();
    m_sectionStart->Assign(position);
    m_inSection = true;
    m_sectionPasses = 0;
    // A p17 above the depth means the passes step down.
    m_stepDown = t.p17 > t.depth;
    // A step that does not lead to the depth would repeat the section for ever.
    const double distance = std::fabs(t.p17 - t.depth);
    const double maxPasses = MaxSectionPasses();
    // The run stops when a value is not finite, or when start and depth differ while p18 is below
    // MoveTolerance or not finite. It also stops when the distance divided by p18 exceeds the pass
    // limit; p17 0, depth -10 and p18 0.001 need 10000 passes.
    if (!std::isfinite(t.p17) || !std::isfinite(t.depth) ||
        (distance > MoveTolerance &&
         (!(t.p18 >= MoveTolerance) || !std::isfinite(t.p18) || distance / t.p18 > maxPasses))) {
        Stop(kSectionStepText);
        return;
    }
    const bool second = (move.move.extraFlags & kBeaExtraSecondHeight) != 0;
    // A section-start record begins at p17, one step further on for second-height moves; other
    // first records begin at p17, or at the depth with second height.
    if ((move.kind & kBeaSectionStart) != 0)
        m_workingZ = second ? StepTowardsDepth(t.p17) : t.p17;
    else
        m_workingZ = second ? t.depth : t.p17;
}

// Returns true when the section must run again; position has then already been set to the section
// start.
bool CPostProc::SectionEnd(CBeaInterface::Iterator& position, const BeaRecord& move)
{
    if (!m_inSection || (move.kind & kBeaSectionEnd) == 0)
        return false;
    const BeaTool& t = Tool();
    const std::int32_t extra = move.move.extraFlags;
    // The depth counts as reached when the working Z is within tolerance of it or past it in the
    // step direction.
    const bool reached = std::fabs(m_workingZ - t.depth) <= MoveTolerance ||
                         (m_stepDown ? m_workingZ < t.depth : m_workingZ > t.depth);
    if (!reached) {
        // Every pass must come closer to the depth, also when the moves have set the working Z.
        const double distance = std::fabs(m_workingZ - t.depth);
        const double next = StepTowardsDepth(m_workingZ);
        const double maxPasses = MaxSectionPasses();
        // The run stops when the pass count exceeds the limit, the distance is not finite, the
        // next step does not shrink the distance, or the remaining distance needs too many steps.
        if (++m_sectionPasses > maxPasses || !std::isfinite(distance) || !(std::fabs(next - t.depth) < distance) ||
            distance / std::fabs(t.p18) > maxPasses) {
            Stop(kSectionStepText);
            return false;
        }
        m_workingZ = next;
        // Repeats retract to the relative height when the tool has that option.
        m_relative = (t.optionBits & kBeaOptionRelativeRetract) != 0;
        const BeaRecord* first = m_sectionStart->Current();
        // When the compensated end matches the stored start point, the previous XY becomes the
        // first move's start, so the repeat joins it without a retract.
        if ((extra & kBeaExtraSecondHeight) != 0 && m_num[kRKomp] != 0.0 && m_startStored &&
            Same(move.move.endCopyX, move.move.endCopyY, m_storedX, m_storedY) && first != nullptr) {
            m_prevX = first->move.geometry.startX;
            m_prevY = first->move.geometry.startY;
        }
        position.Assign(*m_sectionStart);
        return true;
    }
    // After the last pass, second-height sections replay their first cut to close the contour,
    // after its compensation point when there is one, unless the no-closing flag is set.
    if ((extra & kBeaExtraSecondHeight) != 0 && (extra & kBeaExtraNoClosingMove) == 0) {
        // A separate iterator leaves both m_sectionStart and the walk's position unchanged.
        CBeaInterface::Iterator* closing = m_list->CreateIterator();
        closing->Assign(*m_sectionStart);
        const BeaRecord* first = closing->Current();
        if (first != nullptr && (first->kind & (kBeaRapid | kBeaLine | kBeaArc)) == 0 && first->IsMove()) {
            CompensationPoint(*closing, *first);
            first = closing->Next();
        }
        if (IsLineOrArc(first)) {
            m_num[kRKomp] = CompensationCode(*first);
            CutMove(*closing, *first);
        }
        m_list->ReleaseIterator(closing);
    }
    // Leaving the section sets the working Z back to the depth and ends relative retracts.
    m_workingZ = t.depth;
    m_relative = false;
    m_inSection = false;
    return false;
}

// ---- compensation look-ahead -------------------------------------------------

void CPostProc::PrepareCompensation(CBeaInterface::Iterator& position, bool cutting)
{
    // Sets the look-ahead point kXPkStopA/kYPkStopA and the state kInKorng from the previous
    // record p, the current q and the next r. These are read through m_scratch, so position stays
    // where it is.
    const BeaRecord* q = position.Current();
    if (q == nullptr)
        return;
    m_scratch->Assign(position);
    const BeaRecord* p = m_scratch->Prev();
    m_scratch->Assign(position);
    const BeaRecord* r = m_scratch->Next();
    auto setPoint = [&](double x, double y, double state) {
        m_num[kXPkStopA] = x;
        m_num[kYPkStopA] = y;
        m_num[kInKorng] = state;
    };
    // Moves base's end copy point by the geometric displacement of the second record, with state
    // 2.
    auto shifted = [&](const BeaRecord& base, const BeaRecord& by) {
        const SegmentGeometry& g = by.move.geometry;
        setPoint(base.move.endCopyX + (g.endX - g.startX), base.move.endCopyY + (g.endY - g.startY), 2.0);
    };
    const bool pOn = IsOn(p);
    const bool qOn = IsOn(q);
    const bool joined = p != nullptr && Same(p->move.geometry.endX, p->move.geometry.endY, q->move.geometry.startX,
                                             q->move.geometry.startY);

    // At the last record, a joined line or arc keeps the old point unless compensation was on
    // before it. It then gets the shifted point when compensation ends, or its end copy point when
    // compensation continues, in both cases only while cutting. Other records get their end copy
    // point or the current target, with state 0.
    if (position.IsLast()) {
        if (position.IsFirst())
            return;
        if (joined && IsLineOrArc(q)) {
            if (!pOn)
                return;
            if (!qOn) {
                if (cutting)
                    shifted(*p, *q);
                return;
            }
            if (!cutting)
                return;
        }
        if (!IsRapid(q) && q->IsMove())
            setPoint(q->move.endCopyX, q->move.endCopyY, 0.0);
        else
            setPoint(m_num[kXStopA], m_num[kYStopA], 0.0);
        return;
    }
    if (IsLineOrArc(q)) {
        // State 3 marks a move before which compensation switches on: not cutting, p off, q and r
        // on. Its point is q's start shifted by the end-copy offset, and the next move after a
        // state-3 move gets state 1.
        if (cutting || pOn || !qOn || !IsOn(r)) {
            setPoint(q->move.endCopyX, q->move.endCopyY, m_num[kInKorng] == 3.0 ? 1.0 : 0.0);
        } else {
            const SegmentGeometry& g = q->move.geometry;
            setPoint(g.startX + (q->move.endCopyX - g.endX), g.startY + (q->move.endCopyY - g.endY), 3.0);
        }
        // When compensation turns off after a joined move during cutting, the shifted point
        // replaces the one just set.
        if (joined && pOn && !qOn && cutting)
            shifted(*p, *q);
        return;
    }
    // A compensation point reached while cutting, with the previous move on and itself off, gets
    // its end copy shifted by the following move.
    if (q->IsMove() && !IsRapid(q) && cutting && pOn && !qOn && r != nullptr) {
        shifted(*q, *r);
        return;
    }
    // In every remaining case the look-ahead is the current target, with state 0.
    setPoint(m_num[kXStopA], m_num[kYStopA], 0.0);
}

} // namespace zekpp
