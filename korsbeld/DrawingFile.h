#pragma once
// The drawing of one file as the library hands it out: lines, circles, arcs,
// points and ellipses, in file order (inserted blocks expanded in place). Readers for the RIT drawings the main
// program writes and for DXF; DWG is refused.

#include <string>
#include <string_view>
#include <vector>

namespace korsbeld {

// Object kinds as the exports report them.
enum ObjectKind : int { KindNone = 0, KindLine = 1, KindCircle = 2, KindArc = 3, KindPoint = 4, KindEllipse = 6 };

struct DrawingObject {
    int kind = KindNone;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0; // line end points; a point's position is (x1, y1)
    double cx = 0, cy = 0, radius = 0;     // circle, arc and ellipse centre; circle and arc radius
    double startAngle = 0, endAngle = 0;   // arc, radians
    bool clockwise = false;                // circle and arc
    double majorX = 0, majorY = 0;         // ellipse: end of the major axis relative to the centre
    double ratio = 1;                      // ellipse: minor / major
    double startParam = 0, endParam = 0;   // ellipse parameters, radians, end above start
};

struct Segment {
    double x1, y1, x2, y2;
};

// The most objects one file may give, so that a hostile file cannot exhaust memory.
inline constexpr size_t kMaxObjects = 2'000'000;
// The largest file read.
inline constexpr size_t kMaxFileSize = 256u * 1024u * 1024u;

// Readers of a whole file's bytes. False with a reason in error for a file
// that is not of the kind or is damaged; objects then holds nothing.
bool ReadRit(std::string_view bytes, std::vector<DrawingObject>& objects, std::string& error);
// Splines are drawn as splineLinesPerSpan lines to each span.
bool ReadDxf(std::string_view bytes, std::vector<DrawingObject>& objects, std::string& error,
             int splineLinesPerSpan = 8);

// Reads the file at the path (UTF-8), choosing the reader by extension (".rit",
// ".dxf"; ".dwg" is refused) or, for another extension, by the contents.
bool ReadDrawingFile(const std::string& path, std::vector<DrawingObject>& objects, std::string& error,
                     int splineLinesPerSpan = 8);

// The most chords all ellipses of one drawing may become together: a small file
// can place a large ellipse hundreds of thousands of times.
inline constexpr size_t kMaxEllipseChords = kMaxObjects;

// How many chords keep the ellipse within tolerance of the curve: at least 4,
// at most 4096.
size_t EllipseChordCount(const DrawingObject& ellipse, double tolerance);

// The ellipse as that many chords, taken from chordsLeft; none when more are
// needed than are left, or when their ends lie beyond the range of numbers.
std::vector<Segment> EllipseSegments(const DrawingObject& ellipse, double tolerance, size_t& chordsLeft);

} // namespace korsbeld
