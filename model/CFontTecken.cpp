#include "model/CFontTecken.h"

#include "model/CBeaElem.h"
#include "model/CMMDisplay.h"
#include "model/FontTokenReader.h"
#include "model/PlaneGeometry.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>

namespace {

constexpr double kPenUp = 2.0;

} // namespace

CFontTecken::StrokeList::StrokeList(const StrokeList& other)
{
    if (other.empty())
        return;
    list_ = std::make_shared<Shared>(Shared{other.list_->list, {}});
}

const CFontTecken::StrokeList::List& CFontTecken::StrokeList::Stored() const
{
    static const List none;
    return list_ ? list_->list : none;
}

namespace {

// The stroke lists in memory that glyphs may share, by a hash of their strokes.
struct StrokePool {
    std::mutex mutex;
    std::unordered_multimap<uint64_t, std::weak_ptr<void>> lists;
    size_t sweepAt = 1024;
};

StrokePool& strokePool()
{
    static StrokePool pool;
    return pool;
}

uint64_t hashStrokes(const CFontTecken::StrokeList::List& list)
{
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](uint64_t v) { h = (h ^ v) * 1099511628211ull; };
    for (const CFontLines& s : list) {
        mix(static_cast<uint32_t>(s.type));
        for (double v : {s.x, s.y, s.cx, s.cy}) {
            uint64_t bits;
            std::memcpy(&bits, &v, sizeof bits);
            mix(bits);
        }
    }
    return h;
}

bool sameStrokes(const CFontTecken::StrokeList::List& a, const CFontTecken::StrokeList::List& b)
{
    // Bit for bit: a list shared must store exactly as the one it replaces.
    return a.size() == b.size()
           && std::equal(a.begin(), a.end(), b.begin(), [](const CFontLines& p, const CFontLines& q) {
                  return p.type == q.type && std::memcmp(&p.x, &q.x, sizeof p.x) == 0
                         && std::memcmp(&p.y, &q.y, sizeof p.y) == 0 && std::memcmp(&p.cx, &q.cx, sizeof p.cx) == 0
                         && std::memcmp(&p.cy, &q.cy, sizeof p.cy) == 0;
              });
}

} // namespace

void CFontTecken::StrokeList::ShareEqual()
{
    if (!list_ || list_->list.empty())
        return;
    const uint64_t h = hashStrokes(list_->list);
    StrokePool& pool = strokePool();
    std::lock_guard<std::mutex> lock(pool.mutex);
    const auto [first, last] = pool.lists.equal_range(h);
    for (auto it = first; it != last; ++it) {
        std::shared_ptr<Shared> other = std::static_pointer_cast<Shared>(it->second.lock());
        if (other && other != list_ && sameStrokes(other->list, list_->list)) {
            list_ = std::move(other);
            return;
        }
    }
    pool.lists.emplace(h, list_);
    // Lists no glyph holds any more leave the pool now and then.
    if (pool.lists.size() >= pool.sweepAt) {
        std::erase_if(pool.lists, [](const auto& entry) { return entry.second.expired(); });
        pool.sweepAt = std::max<size_t>(1024, 2 * pool.lists.size());
    }
}

CFontTecken::StrokeList::List& CFontTecken::StrokeList::Edit()
{
    if (!list_)
        list_ = std::make_shared<Shared>();
    else if (list_.use_count() > 1) {
        StrokeList own(*this);
        list_ = own.list_ ? std::move(own.list_) : std::make_shared<Shared>();
    }
    list_->stored = {};
    list_->stamp = model::NextLayoutStamp();
    return list_->list;
}

CFontTecken::CFontTecken(const CFontTecken& other, bool shareStrokes)
    : platform::Persistent(other),
      empty(other.empty),
      mirrorY(other.mirrorY),
      mirrorX(other.mirrorX),
      dxfTarget(other.dxfTarget),
      mode(other.mode),
      width(other.width),
      code(other.code),
      scaleX(other.scaleX),
      scaleY(other.scaleY),
      angle(other.angle),
      offsetX(other.offsetX),
      offsetY(other.offsetY)
{
    if (shareStrokes)
        strokes.ShareWith(other.strokes);
    else
        strokes = StrokeList(other.strokes);
}

void CFontTecken::Serialize(platform::Archive& ar)
{
    ar.io(empty).io(width).io(code).io(scaleX).io(scaleY).io(angle);
    if (ar.isStoring() || ar.version >= 2000)
        ar.io(offsetX).io(offsetY);
    ar.requireFinite({width, scaleX, scaleY, angle, offsetX, offsetY});
    if (ar.isStoring())
        ar.writeValueArray(strokes.Stored(), strokes.StoredBytes());
    else {
        ar.readValueArray(strokes.Edit(), CFontLines::kRecordSize);
        strokes.ShareEqual();
    }
}

bool CFontTecken::Read(FontTokenReader& in)
{
    int32_t n = 0;
    if (!in.Int(n) || n < -1)
        return false;
    if (n == -1)
        return true;
    empty = 0;
    std::string_view word;
    // The word after the advance names the glyph; it is read whole and dropped.
    if (!in.Double(width) || !in.Word(word))
        return false;
    for (int32_t i = 0; i < n; ++i) {
        const double px = CFontLines::previousX, py = CFontLines::previousY;
        CFontLines stroke;
        const bool read = stroke.Read(in);
        // A drawn arc without a circle adds nothing to the glyph but a circle
        // of radius 0 in every output: it is left out. A first arc only
        // places the pen, so it stays whatever its circle.
        if (read && !strokes.empty() && stroke.IsDegenerateArcFrom(px, py))
            continue;
        strokes.push_back(stroke);
        if (!read)
            return false;
    }
    return true;
}

void ArcBoundingBox(bool clockwise, const CDoublePoint& start, const CDoublePoint& end, const CDoublePoint& centre,
                    double r, double& minX, double& minY, double& maxX, double& maxY)
{
    const double toDeg = 180.0 / kPi;
    const double aS = NormalizeAngle(LineAngle(centre.x, centre.y, start.x, start.y)) * toDeg;
    const double aE = NormalizeAngle(LineAngle(centre.x, centre.y, end.x, end.y)) * toDeg;
    double s = clockwise ? aE : aS;
    double e = clockwise ? aS : aE;
    // An arc that ends where it starts is the whole circle, as it is drawn.
    if (e < s || (start.x == end.x && start.y == end.y))
        e += 360.0;
    minX = std::min(start.x, end.x);
    maxX = std::max(start.x, end.x);
    minY = std::min(start.y, end.y);
    maxY = std::max(start.y, end.y);
    if (!(e > 90.0))
        return;
    if (s < 90.0)
        maxY = centre.y + r;
    if (!(e > 180.0))
        return;
    if (s < 180.0)
        minX = centre.x - r;
    if (!(e > 270.0))
        return;
    if (s < 270.0)
        minY = centre.y - r;
    if (!(e > 360.0))
        return;
    maxX = centre.x + r;
    if (!(e > 450.0))
        return;
    maxY = centre.y + r;
    if (!(e > 540.0))
        return;
    minX = centre.x - r;
    if (!(e > 630.0))
        return;
    minY = centre.y - r;
}

namespace {

// The box of what Render draws of the strokes, in font units: the points the
// pen passes and the extremes of the circles its arcs pass. As in Render, a
// first arc only places the pen and a line or arc before any move starts at
// the pen's place (the origin, or the end of a first arc).
struct InkBox {
    double minX = DBL_MAX, minY = DBL_MAX, maxX = -DBL_MAX, maxY = -DBL_MAX;
    bool any = false;

    void add(double x0, double y0, double x1, double y1)
    {
        minX = std::min(minX, x0);
        minY = std::min(minY, y0);
        maxX = std::max(maxX, x1);
        maxY = std::max(maxY, y1);
        any = true;
    }
    void add(const CDoublePoint& p) { add(p.x, p.y, p.x, p.y); }
};

InkBox inkBox(const CFontTecken::StrokeList& strokes)
{
    InkBox box;
    CDoublePoint current(0.0, 0.0);
    bool first = true, placed = false;
    for (const auto& s : strokes) {
        const CDoublePoint e(s->x, s->y);
        const bool wasFirst = std::exchange(first, false);
        if (s->type == CFontLines::Move) {
            box.add(e);
            placed = true;
        } else if (s->type == CFontLines::Line || (s->IsArc() && !wasFirst)) {
            if (!std::exchange(placed, true))
                box.add(current);
            if (s->IsArc()) {
                double ax0, ay0, ax1, ay1;
                ArcBoundingBox(s->type == CFontLines::ArcCW, current, e, CDoublePoint(s->cx, s->cy),
                               std::hypot(s->x - s->cx, s->y - s->cy), ax0, ay0, ax1, ay1);
                box.add(ax0, ay0, ax1, ay1);
            } else {
                box.add(e);
            }
        } else if (!s->IsArc()) {
            continue; // a stroke of an unknown type is skipped
        }
        current = e;
    }
    return box;
}

} // namespace

void CFontTecken::GetExtents(double& w, double& h) const
{
    if (strokes.empty()) {
        w = h = -1.0;
        return;
    }
    const InkBox box = inkBox(strokes);
    if (!box.any) {
        w = h = 0.0;
        return;
    }
    // The box reaches the origin on the low side.
    w = box.maxX - std::min(0.0, box.minX);
    h = box.maxY - std::min(0.0, box.minY);
}

double CFontTecken::GetMinX() const
{
    const InkBox box = inkBox(strokes);
    return box.any ? box.minX : 0.0;
}

void CFontTecken::MakeFallbackGlyph(double h)
{
    const double w = h / 2.0;
    strokes.clear();
    const double pts[8][3] = {{0, 0, h}, {1, w, h}, {1, w, 0}, {1, 0, 0}, {1, 0, h}, {1, w, 0}, {0, 0, 0}, {1, w, h}};
    for (const auto& p : pts)
        strokes.push_back(CFontLines(static_cast<int32_t>(p[0]), p[1], p[2]));
    width = w;
    height = h;
    mode = ModeScreen;
    empty = 0;
}

namespace {

// The renderer's working state for one glyph.
struct GlyphTransform {
    const CFontTecken& g;
    double x, y, cosA, sinA;

    CDoublePoint operator()(double px, double py) const
    {
        double u = (px + g.offsetX) * g.scaleX;
        double v = (py + g.offsetY) * g.scaleY;
        if (g.mirrorX)
            u = g.width * g.scaleX - u;
        if (g.mirrorY)
            v = g.height * g.scaleY - v;
        return CDoublePoint(u * cosA - v * sinA + x, u * sinA + v * cosA + y);
    }
};

void grow(CDoubleRect& r, const CDoublePoint& p)
{
    r.left = std::min(r.left, p.x);
    r.right = std::max(r.right, p.x);
    r.top = std::min(r.top, p.y);
    r.bottom = std::max(r.bottom, p.y);
}

// The extents of an arc: its end points and the circle's extremes it passes.
void growByArc(CDoubleRect& r, bool ccw, const CDoublePoint& s, const CDoublePoint& e, const CDoublePoint& c)
{
    const double aS = NormalizeAngle(LineAngle(c.x, c.y, s.x, s.y));
    double aE = NormalizeAngle(LineAngle(c.x, c.y, e.x, e.y));
    const double radius = std::hypot(e.x - c.x, e.y - c.y);
    // An arc that ends where it starts is drawn as the whole circle.
    const bool whole = s.x == e.x && s.y == e.y;
    if (ccw && (aE < aS || whole))
        aE += kTwoPi;
    else if (!ccw && (aE > aS || whole))
        aE -= kTwoPi;
    const double axes[4] = {0.0, kHalfPi, kPi, 3.0 * kHalfPi};
    for (int i = 0; i < 4; ++i) {
        const bool passes = ccw ? AngleAbove(aS, axes[i]) < aE : AngleBelow(aS, axes[i]) > aE;
        if (!passes)
            continue;
        switch (i) {
        case 0: r.right = std::max(r.right, c.x + radius); break;
        case 1: r.bottom = std::max(r.bottom, c.y + radius); break;
        case 2: r.left = std::min(r.left, c.x - radius); break;
        default: r.top = std::min(r.top, c.y - radius); break;
        }
    }
    grow(r, s);
    grow(r, e);
}

} // namespace

double CFontTecken::Render(platform::DrawSurface* dc, double x, double y, double z)
{
    // An empty box: nothing rendered adds nothing to a measure, also for an
    // empty glyph.
    extents = CDoubleRect(DBL_MAX, DBL_MAX, -DBL_MAX, -DBL_MAX);
    if (empty)
        return 0.0;
    double pen = kPenUp;
    const GlyphTransform tf{*this, x, y, std::cos(angle), std::sin(angle)};
    COutputStream* stream = dxfTarget;

    if (mode == ModeBea && beaTarget) {
        const char name = code <= 255 ? static_cast<char>(code & 0xFF) : ' ';
        beaTarget->WriteBeaText(std::string(1, name));
    }

    // A line as the first stroke starts at the glyph's origin.
    CDoublePoint current = tf(0.0, 0.0);
    bool first = true;
    // Whether the output that keeps its own pen position (the machining file,
    // a stream) has been moved to the current point in this glyph. A line or
    // an arc before any move (the first stroke a line, or after a first arc)
    // is preceded by a move there, so that every output starts it where the
    // screen and the drawing do, never where the glyph before ended or at a
    // stream's "no point yet".
    bool placed = false;
    const auto place = [&] {
        if (placed)
            return;
        placed = true;
        if (stream) {
            stream->MoveTo(current.x, current.y);
            return;
        }
        if (mode == ModeBea && beaTarget)
            beaTarget->WriteBeaFastTravel(current.x, current.y, z);
        grow(extents, current);
    };
    for (const auto& s : strokes) {
        const CDoublePoint e = tf(s->x, s->y);
        switch (s->type) {
        case CFontLines::Move:
            if (mode == ModeBea && beaTarget)
                beaTarget->WriteBeaFastTravel(e.x, e.y, z);
            if (stream) {
                if (pen != kPenUp) {
                    stream->PenUp(kPenUp);
                    pen = kPenUp;
                }
                stream->MoveTo(e.x, e.y);
            } else {
                grow(extents, e);
            }
            current = e;
            placed = true;
            break;
        case CFontLines::Line:
            place();
            if (stream) {
                if (pen == kPenUp) {
                    stream->PenDown(z);
                    pen = z;
                }
                stream->LineTo(e.x, e.y);
            } else {
                switch (mode) {
                case ModeRit:
                    if (ritTarget)
                        ritTarget->AddLine(current, e);
                    break;
                case ModePath:
                    if (pathTarget)
                        pathTarget->push_back(std::make_unique<CBeaElem>(current, e));
                    break;
                case ModeBea:
                    if (beaTarget)
                        beaTarget->WriteBeaLine(e.x, e.y, z);
                    break;
                case ModeMeasure:
                    break;
                default:
                    if (dc)
                        theDisplay.DrawLine(*dc, current.x, current.y, e.x, e.y);
                    break;
                }
                grow(extents, e);
            }
            current = e;
            break;
        case CFontLines::ArcCW:
        case CFontLines::ArcCCW: {
            if (first) {
                current = e;
                break;
            }
            place();
            const CDoublePoint st = current;
            const CDoublePoint c = tf(s->cx, s->cy);
            bool ccw = s->type == CFontLines::ArcCCW;
            if (mirrorX)
                ccw = !ccw;
            if (mirrorY)
                ccw = !ccw;
            if (stream) {
                if (pen == kPenUp) {
                    stream->PenDown(z);
                    pen = z;
                }
                if (ccw)
                    stream->ArcCCW(e.x, e.y, c.x - st.x, c.y - st.y);
                else
                    stream->ArcCW(e.x, e.y, c.x - st.x, c.y - st.y);
            } else {
                switch (mode) {
                case ModeRit:
                    if (ritTarget)
                        ritTarget->AddArc(ccw, st, e, c);
                    break;
                case ModePath:
                    if (pathTarget)
                        CBeaElem::AddArcTo(*pathTarget, st, e, c, ccw);
                    break;
                case ModeBea:
                    if (beaTarget)
                        beaTarget->WriteBeaArc_XYZ(ccw ? 0 : 1, e.x, e.y, z, c.x, c.y);
                    break;
                case ModeMeasure:
                    growByArc(extents, ccw, st, e, c);
                    break;
                default:
                    if (dc) {
                        theDisplay.MoveTo(*dc, st.x, st.y);
                        if (ccw)
                            theDisplay.DrawArcCcw(*dc, st.x, st.y, c.x, c.y, e.x, e.y);
                        else
                            theDisplay.DrawArcCw(*dc, st.x, st.y, c.x, c.y, e.x, e.y);
                    }
                    break;
                }
            }
            current = e;
            break;
        }
        default:
            break; // a stroke of an unknown type is skipped
        }
        first = false;
    }
    return Advance();
}
