#pragma once
// The turn-tool registry: an INI file with the section "TURNTOOLREGESTRY" and one section
// "TOOL<index>" per tool, and the outlines of its tools. A "Normal" tool brings its cutter and
// holder outlines as point lists; the six standard types get a generated cutter outline and
// their holder points moved to fit it.

#include <string>
#include <vector>

namespace pellor {

inline constexpr int kMaxTurnToolPoints = 100;

struct TurnToolPoint {
    double x = 0.0;
    double y = 0.0;
};

// The keys of a tool section (the numbers as read, toolNr and ToolOrigin cut to integers).
struct TurnToolParams {
    std::string toolnr;    // "Toolnr": marks the index as existing
    std::string toolType;  // "Normal" or a standard type
    std::string toolName;
    std::string toolGeometry;
    int toolNr = 0;
    double noseRadius = 0.0;
    double feed = 0.0;
    double speed = 0.0;
    double noseOffsetX = 0.0;
    double noseOffsetY = 0.0;
    double width = 0.0;
    double height = 0.0;
    int toolOrigin = 0;
    double tipAngleDrill = 0.0;
};

// A tool as the lathe script takes it.
struct TurnTool {
    TurnToolParams params;
    std::vector<TurnToolPoint> cutter;
    std::vector<TurnToolPoint> holder;
};

// Result codes of ReadTurnTool.
inline constexpr int kTurnToolOk = 1;
inline constexpr int kTurnToolNoIndex = -1;
inline constexpr int kTurnToolCannotOpen = -2;
inline constexpr int kTurnToolNoNumberOfTools = -3;
inline constexpr int kTurnToolBadParams = -5;
inline constexpr int kTurnToolBadGeometry = -11;

// Reads tool <index> of the registry. With tool null only the existence and the keys are
// checked; without withOutlines the outlines are left empty. 1, or one of the codes above.
int ReadTurnTool(const std::string& registryPath, int index, TurnTool* tool, bool withOutlines = true);

// The error text (Windows-1252) of a ReadTurnTool code: the code's text, "Tool index:<index>"
// and the path (UTF-8, shown as written), each on its own line.
std::string GetTurnToolErrorText(const std::string& registryPath, int index, int code);

// Reads the keys of section "TOOL<index>". False when a required key is missing (empty or
// "Error"), when toolNr is missing, or when a drill's tip angle is not above 0 and at most
// 180 degrees or makes a tip cone longer than the drill (the other types do not use it); a
// missing noseRadius reads as 0.
bool ReadTurnToolParams(int index, const std::string& registryPath, TurnToolParams& params);

// Reads the cutter and holder points ("Cutter<k>", "Holder<k>", k from 1 to "NrOfCutterPos" and
// "NrOfHolderPos"). False on a count above 100 (with a message box) or below 0, a missing second
// point, a value with fewer than two parts or a part the number check refuses. A missing point
// key other than the second ends that outline with the points read before it.
bool ReadTurnToolPoints(int index, const std::string& registryPath, std::vector<TurnToolPoint>& cutter,
                        std::vector<TurnToolPoint>& holder);

// Replaces the cutter outline of a standard type and moves the holder points to fit it; an
// unknown type leaves the cutter outline empty. Returns the cutter point count.
int BuildStandardToolShape(const std::string& type, int origin, double width, double height, double tipAngle,
                           std::vector<TurnToolPoint>& cutter, std::vector<TurnToolPoint>& holder);

// The width x height rectangle walked from the reference point given by origin 1 to 8:
// 5 or 6 points, none for another origin or a size not above 0.
int BuildGrooveToolShape(int origin, double width, double height, std::vector<TurnToolPoint>& points);

// The length of a drill's tip cone: half the diameter times tan(90 degrees - tip angle / 2).
double DrillTipLength(double diameter, double tipAngle);

// Whether a drill's outline stays a drill: a tip angle above 0 and at most 180 degrees whose
// cone is no longer than the drill. Near 0 degrees the cone grows without bound.
bool DrillOutlineFits(double length, double diameter, double tipAngle);

// The drill outline with its tip at the reference point, pointing left or right: 6 points.
int BuildDrillToolShape(bool left, double length, double diameter, double tipAngle,
                        std::vector<TurnToolPoint>& points);

} // namespace pellor
