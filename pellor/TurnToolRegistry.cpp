/*
 * Reads one tool of the turn-tool registry INI file and builds its outlines. ReadTurnTool drives
 * the path: it checks the file, the registry section and the tool's section, then reads the
 * parameters through ReadTurnToolParams and the point lists through ReadTurnToolPoints. For a type
 * other than "Normal" it hands both lists to BuildStandardToolShape. Every reader calls SetIniFile
 * with the registry path first, because the INI readers work on the one process-wide current file.
 * Point texts pass CStaticFuncMix's number check, while parameter numbers go through
 * ReadIniNumber.
 */
#include "pellor/TurnToolRegistry.h"

#include "pellor/CStaticFuncMix.h"
#include "pellor/PellorIni.h"
#include "pellor/PellorMessages.h"

#include "platform/CNumber.h"
#include "platform/TextCodec.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>

namespace pellor {

namespace {

// The section is looked up by this exact spelling, so registry files must use it as written.
constexpr const char* kRegistrySection = "TURNTOOLREGESTRY";

std::string ToolSection(int index)
{
    return "TOOL" + std::to_string(index);
}

// The integer part of a number, kept inside the int range (no value of the file may make the
// conversion undefined).
int IntegerPart(double value)
{
    // NaN maps to 0 and out-of-range values are clamped, so 3e9 gives INT_MAX. Other values
    // truncate toward zero, so -2.7 gives -2.
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (value <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(value);
}

bool ReadText(const std::string& section, const char* key, std::string& out)
{
    return ReadIniValue(section, key, out);
}

bool ReadInteger(const std::string& section, const char* key, int& out)
{
    double value = 0.0;
    if (!ReadIniNumber(section, key, value))
        return false;
    out = IntegerPart(value);
    return true;
}

// The parts of a point value, split at blanks.
std::vector<std::string> SplitAtBlanks(const std::string& text)
{
    // Blanks and tabs both separate parts. Runs of them, and leading or trailing ones, make no
    // empty parts, so " 1,5 \t-2 " gives "1,5" and "-2".
    std::vector<std::string> parts;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
            ++i;
        std::size_t start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t')
            ++i;
        if (i > start)
            parts.push_back(text.substr(start, i - start));
    }
    return parts;
}

bool ReadPointCount(const std::string& section, const char* key, int& count)
{
    std::string text;
    // A missing key counts as 0 points, and a negative count is refused.
    count = ReadIniValue(section, key, text) ? platform::cAtoi(text) : 0;
    return count >= 0;
}

// Reads "<prefix>1" ... "<prefix><count>" of one outline.
bool ReadOutline(const std::string& section, const char* prefix, int count, std::vector<TurnToolPoint>& points)
{
    // The list is cleared first, so after a false return it holds the points read before the
    // failure.
    points.clear();
    for (int k = 1; k <= count; ++k) {
        std::string value;
        if (!ReadIniValue(section, prefix + std::to_string(k), value)) {
            // A missing first point ends the outline empty with true, while a missing second point
            // fails. So a single-point outline only arises from a count of 1.
            if (k == 2)
                return false;
            break; // the outline ends with the points read so far
        }
        const std::vector<std::string> parts = SplitAtBlanks(value);
        // Any parts after x and y are ignored.
        if (parts.size() < 2)
            return false;
        TurnToolPoint point;
        if (!CStaticFuncMix::CheckNumberStr(parts[0], point.x) || !CStaticFuncMix::CheckNumberStr(parts[1], point.y))
            return false;
        points.push_back(point);
    }
    return true;
}

std::string PointLimitMessage(const char* outline, const char* countName, int index, int count)
{
    // snprintf cuts the text at the buffer size rather than writing past it.
    char text[256];
    std::snprintf(text, sizeof text, "Max nr of turn tool points exceeded for %s definition.\nCutter index=%d %s=%d Max=%d",
                  outline, index, countName, count, kMaxTurnToolPoints);
    return text;
}

void MoveHolder(std::vector<TurnToolPoint>& holder, double dx, double dy)
{
    for (TurnToolPoint& p : holder) {
        p.x += dx;
        p.y += dy;
    }
}

} // namespace

bool ReadTurnToolParams(int index, const std::string& registryPath, TurnToolParams& params)
{
    SetIniFile(registryPath);
    const std::string section = ToolSection(index);
    // Reading into a local leaves params unchanged when any key fails.
    TurnToolParams read;
    if (!ReadText(section, "Toolnr", read.toolnr) || !ReadText(section, "ToolType", read.toolType)
        || !ReadText(section, "ToolName", read.toolName) || !ReadText(section, "ToolGeometry", read.toolGeometry))
        return false;
    // Without a tool number the script could only name the tool by a guess.
    if (!ReadInteger(section, "toolNr", read.toolNr))
        return false;
    // noseRadius is the only optional number; every key below is required.
    if (!ReadIniNumber(section, "noseRadius", read.noseRadius))
        read.noseRadius = 0.0;
    if (!ReadIniNumber(section, "feed", read.feed) || !ReadIniNumber(section, "speed", read.speed)
        || !ReadIniNumber(section, "NoseOffsetX", read.noseOffsetX)
        || !ReadIniNumber(section, "NoseOffsetY", read.noseOffsetY)
        || !ReadIniNumber(section, "Width", read.width) || !ReadIniNumber(section, "Height", read.height)
        || !ReadInteger(section, "ToolOrigin", read.toolOrigin)
        || !ReadIniNumber(section, "TipAngleDrill", read.tipAngleDrill))
        return false;
    params = std::move(read);
    return true;
}

bool ReadTurnToolPoints(int index, const std::string& registryPath, std::vector<TurnToolPoint>& cutter,
                        std::vector<TurnToolPoint>& holder)
{
    SetIniFile(registryPath);
    const std::string section = ToolSection(index);
    int cutterCount = 0;
    int holderCount = 0;
    // Both counts are checked before either outline is read, so a bad holder count fails before
    // any point is read.
    if (!ReadPointCount(section, "NrOfCutterPos", cutterCount) || !ReadPointCount(section, "NrOfHolderPos", holderCount))
        return false;
    if (cutterCount > kMaxTurnToolPoints) {
        ShowMessage(PointLimitMessage("cutter", "Cutter points", index, cutterCount));
        return false;
    }
    if (holderCount > kMaxTurnToolPoints) {
        ShowMessage(PointLimitMessage("holder", "Holder points", index, holderCount));
        return false;
    }
    // The cutter is read first. If the holder then fails, the cutter list already holds points,
    // which ReadTurnTool clears.
    return ReadOutline(section, "Cutter", cutterCount, cutter) && ReadOutline(section, "Holder", holderCount, holder);
}

int ReadTurnTool(const std::string& registryPath, int index, TurnTool* tool, bool withOutlines)
{
    // A missing or unreadable file gets its own code instead of every key reading as "Error".
    if (!platform::isReadableRegularFile(registryPath))
        return kTurnToolCannotOpen;

    SetIniFile(registryPath);
    std::string value;
    // NumberOfTools only has to exist; its value is never compared with index.
    if (!ReadIniValue(kRegistrySection, "NumberOfTools", value))
        return kTurnToolNoNumberOfTools;
    // The Toolnr key alone decides whether the index exists, before the full parameter read.
    if (!ReadIniValue(ToolSection(index), "Toolnr", value))
        return kTurnToolNoIndex;

    TurnToolParams params;
    if (!ReadTurnToolParams(index, registryPath, params))
        return kTurnToolBadParams;
    // With a null tool, the result only tells whether the tool's keys could be read.
    if (!tool)
        return kTurnToolOk;
    tool->params = params;
    // Clearing the lists keeps a reused TurnTool from holding the outlines of an earlier tool.
    tool->cutter.clear();
    tool->holder.clear();
    if (!withOutlines)
        return kTurnToolOk;

    if (!ReadTurnToolPoints(index, registryPath, tool->cutter, tool->holder)) {
        tool->cutter.clear();
        tool->holder.clear();
        return kTurnToolBadGeometry;
    }
    // For a standard type, the cutter points read from the file are replaced by the generated
    // shape, while the holder points read from the file are only moved.
    if (params.toolType != "Normal")
        BuildStandardToolShape(params.toolType, params.toolOrigin, params.width, params.height, params.tipAngleDrill,
                               tool->cutter, tool->holder);
    return kTurnToolOk;
}

std::string GetTurnToolErrorText(const std::string& registryPath, int index, int code)
{
    // Codes not listed, 1 included, give "Undefined error".
    const char* text = "Undefined error";
    switch (code) {
    case kTurnToolNoIndex: text = "The toolindex do not excist in toolregister file"; break;
    case kTurnToolCannotOpen: text = "Can't open tool regestry file"; break;
    case kTurnToolNoNumberOfTools: text = "Can't read the value NumberOfTools from toolregister file"; break;
    case kTurnToolBadParams: text = "Failed to read tool params for requested tool from toolregister file"; break;
    case kTurnToolBadGeometry: text = "Failed to read the tool geometry from the tool libary ini-file."; break;
    default: break;
    }
    // The text is Windows-1252; the path comes as UTF-8.
    return std::string(text) + "\nTool index:" + std::to_string(index) + "\n"
           + platform::wideToCp1252(platform::utf8ToWide(registryPath));
}

int BuildGrooveToolShape(int origin, double width, double height, std::vector<TurnToolPoint>& points)
{
    points.clear();
    // The negated comparisons also refuse a NaN size.
    if (origin < 1 || origin > 8 || !(width > 0.0) || !(height > 0.0))
        return 0;
    const double w = width;
    const double h = height;
    // Each outline is closed and ends where it starts. Origins 1, 3, 5 and 7 put the reference
    // point at a corner and give 5 points; origins 2, 4, 6 and 8 put it mid-edge and give 6.
    // Example, origin 2 with width 4 and height 2: (0,0), (-2,0), (-2,2), (2,2), (2,0), (0,0).
    switch (origin) {
    case 1: points = {{0, 0}, {0, h}, {w, h}, {w, 0}, {0, 0}}; break;
    case 2: points = {{0, 0}, {-w / 2, 0}, {-w / 2, h}, {w / 2, h}, {w / 2, 0}, {0, 0}}; break;
    case 3: points = {{0, 0}, {-w, 0}, {-w, h}, {0, h}, {0, 0}}; break;
    case 4: points = {{0, 0}, {0, h / 2}, {-w, h / 2}, {-w, -h / 2}, {0, -h / 2}, {0, 0}}; break;
    case 5: points = {{0, 0}, {-w, 0}, {-w, -h}, {0, -h}, {0, 0}}; break;
    case 6: points = {{0, 0}, {-w / 2, 0}, {-w / 2, -h}, {w / 2, -h}, {w / 2, 0}, {0, 0}}; break;
    case 7: points = {{0, 0}, {0, -h}, {w, -h}, {w, 0}, {0, 0}}; break;
    case 8: points = {{0, 0}, {0, -h / 2}, {w, -h / 2}, {w, h / 2}, {0, h / 2}, {0, 0}}; break;
    default: break;
    }
    return static_cast<int>(points.size());
}

double DrillTipLength(double diameter, double tipAngle)
{
    // Example, diameter 10: a tip angle of 118 gives 5 * tan(31) ≈ 3.0, 90 gives 5 and 180 gives
    // 0.
    return diameter / 2.0 * std::tan((90.0 - tipAngle / 2.0) * std::numbers::pi / 180.0);
}

bool DrillOutlineFits(double length, double diameter, double tipAngle)
{
    // The 1e-9 allowance lets a cone exactly as long as the drill pass despite rounding.
    return tipAngle > 0.0 && tipAngle <= 180.0 && std::abs(DrillTipLength(diameter, tipAngle)) <= length + 1e-9;
}

int BuildDrillToolShape(bool left, double length, double diameter, double tipAngle, std::vector<TurnToolPoint>& points)
{
    const double r = diameter / 2.0;
    const double t = DrillTipLength(diameter, tipAngle);
    const double l = length;
    // Example, length 50, diameter 10, tip angle 90: (0,0), (5,5), (50,5), (50,-5), (5,-5), (0,0),
    // with the tip at the reference point. Left keeps x positive, and right negates every x.
    points = {{0, 0}, {t, r}, {l, r}, {l, -r}, {t, -r}, {0, 0}};
    if (!left) {
        for (TurnToolPoint& p : points)
            p.x = -p.x;
    }
    return static_cast<int>(points.size());
}

int BuildStandardToolShape(const std::string& type, int origin, double width, double height, double tipAngle,
                           std::vector<TurnToolPoint>& cutter, std::vector<TurnToolPoint>& holder)
{
    // For the drill types, width is the drill length and height its diameter.
    const double w = width;
    const double h = height;
    // Holder shifts are added to the points as read, and they apply even when the groove shape is
    // refused and the cutter is left empty. Example, GroovVertDown with origin 1, width 4 and
    // height 2: every holder point moves by (2, 2).
    if (type == "GroovVertDown") {
        BuildGrooveToolShape(origin, w, h, cutter);
        MoveHolder(holder, 0.0, h);
        if (origin == 1)
            MoveHolder(holder, w / 2, 0.0);
        else if (origin == 3)
            MoveHolder(holder, -w / 2, 0.0);
    } else if (type == "GroovHoriLeft") {
        BuildGrooveToolShape(origin, w, h, cutter);
        MoveHolder(holder, w, 0.0);
        if (origin == 1)
            MoveHolder(holder, 0.0, h / 2);
        else if (origin == 7)
            MoveHolder(holder, 0.0, -h / 2);
    } else if (type == "GroovHoriLeftUp") {
        BuildGrooveToolShape(origin, w, h, cutter);
        // Origins 4 and 8 get no vertical shift. Origins 2, 3, 5 and 6 also move left by the
        // width, so origin 5 moves the holder by (-w, -h).
        if (origin >= 1 && origin <= 3)
            MoveHolder(holder, 0.0, h);
        else if (origin >= 5 && origin <= 7)
            MoveHolder(holder, 0.0, -h);
        if (origin == 2 || origin == 3 || origin == 5 || origin == 6)
            MoveHolder(holder, -w, 0.0);
    } else if (type == "GroovHoriRight") {
        BuildGrooveToolShape(origin, w, h, cutter);
        MoveHolder(holder, -w, 0.0);
        if (origin == 3)
            MoveHolder(holder, 0.0, h / 2);
        else if (origin == 5)
            MoveHolder(holder, 0.0, -h / 2);
    } else if (type == "DrillLeft") {
        BuildDrillToolShape(true, w, h, tipAngle, cutter);
        MoveHolder(holder, w, 0.0);
    } else if (type == "DrillRight") {
        BuildDrillToolShape(false, w, h, tipAngle, cutter);
        MoveHolder(holder, -w, 0.0);
    } else {
        // An unknown type empties the cutter, leaves the holder as read and returns 0.
        cutter.clear();
    }
    return static_cast<int>(cutter.size());
}

} // namespace pellor
