// The drawing-file library's C interface: open a drawing, walk its objects
// one at a time and hand out each one's values. One drawing is open at a
// time; every call works on the current object of that drawing. Nothing
// throws out of these functions.

#include "korsbeld/DrawingFile.h"
#include "korsbeld/Reasons.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#define KORSBELD_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

struct State {
    std::vector<korsbeld::DrawingObject> objects;
    size_t current = 0;
    std::vector<korsbeld::Segment> ellipse; // segments of the last ellipse asked for
    std::string error;
    int splineLines = 8;
    size_t chordBound = korsbeld::kMaxEllipseChords;
    size_t chordsLeft = korsbeld::kMaxEllipseChords; // for the ellipses of the open drawing
};

State& state()
{
    static State s;
    return s;
}

const korsbeld::DrawingObject* currentOf(int kind)
{
    State& s = state();
    if (s.current >= s.objects.size() || s.objects[s.current].kind != kind)
        return nullptr;
    return &s.objects[s.current];
}

void set(double* out, double value)
{
    if (out)
        *out = value;
}

} // namespace

// 1 when the file was read and its first object is the current one; 0 when it
// cannot be opened or read (AllDrawGetLastError tells why).
KORSBELD_EXPORT int AllDrawOpenFile(const char* path)
{
    try {
        State& s = state();
        s.objects.clear();
        s.ellipse.clear();
        s.current = 0;
        s.error.clear();
        s.chordsLeft = s.chordBound;
        if (!path || !*path) {
            s.error = korsbeld::reason::kNoFileNamed;
            return 0;
        }
        return korsbeld::ReadDrawingFile(path, s.objects, s.error, s.splineLines) ? 1 : 0;
    } catch (const std::exception&) {
        state().objects.clear();
        state().error = korsbeld::reason::kTooLargeToRead;
        return 0;
    } catch (...) {
        return 0;
    }
}

// The kind of the current object (1 line, 2 circle, 3 arc, 4 point, 6 ellipse), 0 for none.
KORSBELD_EXPORT int AllDrawGetObjType()
{
    const State& s = state();
    return s.current < s.objects.size() ? s.objects[s.current].kind : 0;
}

// Moves to the next object: 1, or -1 when there is no further object.
KORSBELD_EXPORT int AllDrawGetNextObj()
{
    State& s = state();
    if (s.current + 1 >= s.objects.size()) {
        s.current = s.objects.size();
        return -1;
    }
    ++s.current;
    return 1;
}

KORSBELD_EXPORT int AllDrawGetLineObj(double* x1, double* y1, double* z1, double* x2, double* y2, double* z2)
{
    const auto* o = currentOf(korsbeld::KindLine);
    if (!o)
        return 0;
    set(x1, o->x1);
    set(y1, o->y1);
    set(z1, 0.0);
    set(x2, o->x2);
    set(y2, o->y2);
    set(z2, 0.0);
    return 1;
}

// Centre, its z (0), radius, direction (1 clockwise).
KORSBELD_EXPORT int AllDrawGetCircleObj(double* cx, double* cy, double* cz, double* radius, int* clockwise)
{
    const auto* o = currentOf(korsbeld::KindCircle);
    if (!o)
        return 0;
    set(cx, o->cx);
    set(cy, o->cy);
    set(cz, 0.0);
    set(radius, o->radius);
    if (clockwise)
        *clockwise = o->clockwise ? 1 : 0;
    return 1;
}

// Centre, its z (0), start and end angle (radians), radius, direction (1 clockwise).
KORSBELD_EXPORT int AllDrawGetArcObj(double* cx, double* cy, double* cz, double* startAngle, double* endAngle,
                                     double* radius, int* clockwise)
{
    const auto* o = currentOf(korsbeld::KindArc);
    if (!o)
        return 0;
    set(cx, o->cx);
    set(cy, o->cy);
    set(cz, 0.0);
    set(startAngle, o->startAngle);
    set(endAngle, o->endAngle);
    set(radius, o->radius);
    if (clockwise)
        *clockwise = o->clockwise ? 1 : 0;
    return 1;
}

KORSBELD_EXPORT int AllDrawGetPointObj(double* x, double* y, double* z)
{
    const auto* o = currentOf(korsbeld::KindPoint);
    if (!o)
        return 0;
    set(x, o->x1);
    set(y, o->y1);
    set(z, 0.0);
    return 1;
}

// Centre x, y, z, the major axis end relative to the centre x, y, the axis
// ratio and the parameter sweep; the number of chords into count. The
// tolerance is the largest distance between a chord and the curve. 0 for an
// ellipse whose chords cannot be worked out (AllDrawGetLastError then tells
// why when the drawing's ellipses need more chords than the bound allows).
KORSBELD_EXPORT int AllDrawGetEllipseObj(double* cx, double* cy, double* cz, double* majorX, double* majorY,
                                         double* ratio, double* sweep, int* count, double tolerance)
{
    try {
        const auto* o = currentOf(korsbeld::KindEllipse);
        State& s = state();
        s.ellipse.clear();
        if (!o)
            return 0;
        if (korsbeld::EllipseChordCount(*o, tolerance) > s.chordsLeft) {
            // The one failure that concerns the whole drawing, and so the one with a reason.
            s.error = korsbeld::reason::kTooManyChords;
            return 0;
        }
        s.ellipse = korsbeld::EllipseSegments(*o, tolerance, s.chordsLeft);
        if (s.ellipse.empty())
            return 0;
        set(cx, o->cx);
        set(cy, o->cy);
        set(cz, 0.0);
        set(majorX, o->majorX);
        set(majorY, o->majorY);
        set(ratio, o->ratio);
        set(sweep, o->endParam - o->startParam);
        if (count)
            *count = static_cast<int>(s.ellipse.size());
        return 1;
    } catch (...) {
        state().ellipse.clear();
        return 0;
    }
}

// The bound on the chords of all ellipses of one drawing, for the drawings
// opened from now on; 0 puts the usual bound back. Not exported: the tests'
// build of the library (tests/stub) hands it out, so that a small drawing
// passes a small bound. The reason given stays the one of the usual bound.
extern "C" void KorsbeldSetEllipseChordBound(size_t chords)
{
    state().chordBound = chords ? chords : korsbeld::kMaxEllipseChords;
}

// Chord number index of the last ellipse asked for: 1, or 0 out of range.
KORSBELD_EXPORT int AllDrawGetEllipseLineSegment(int index, double* x1, double* y1, double* x2, double* y2)
{
    const State& s = state();
    if (index < 0 || static_cast<size_t>(index) >= s.ellipse.size())
        return 0;
    const korsbeld::Segment& g = s.ellipse[static_cast<size_t>(index)];
    set(x1, g.x1);
    set(y1, g.y1);
    set(x2, g.x2);
    set(y2, g.y2);
    return 1;
}

// Lines per spline span for the drawings opened after this call. 1 when taken.
KORSBELD_EXPORT int AllDrawSetSplineSettings(int linesPerSpan)
{
    if (linesPerSpan < 1 || linesPerSpan > 1000)
        return 0;
    state().splineLines = linesPerSpan;
    return 1;
}

// Why the last AllDrawOpenFile failed, copied into the buffer (cut to fit,
// always terminated); the length of the whole text.
KORSBELD_EXPORT int AllDrawGetLastError(char* buffer, int size)
{
    const std::string& text = state().error;
    if (buffer && size > 0) {
        const size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
        std::memcpy(buffer, text.data(), n);
        buffer[n] = '\0';
    }
    return static_cast<int>(text.size());
}
