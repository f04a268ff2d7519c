// Ramping and arc linearisation of the post run.
//
// LinearizeArc outputs an arc as lines within a chord tolerance (info line
// I10). Ramp replaces the plunge into the material by a descent along the
// toolpath at the tool's ramp angle, going back and forth over the first
// moves when rest milling or a maximum ramp length asks for it.

#include "zekpp/post/CPostProc.h"

#include "zekpp/geometry/PlaneGeometry.h"

#include <algorithm>
#include <cmath>

namespace zekpp {

namespace {

// Most legs one ramp may take.
constexpr int kMaxRampLegs = 100000;
// Most lines one linearised arc may take.
constexpr double kMaxArcLines = 10000000.0;

// Any move with the line bit counts as a line, whatever other bits it carries.
bool IsLine(const BeaRecord& r)
{
    return r.IsMove() && (r.kind & kBeaLine) != 0;
}

bool IsArc(const BeaRecord& r)
{
    // An arc must carry the arc bit without the line or rapid bit.
    return r.IsMove() && (r.kind & (kBeaLine | kBeaArc | kBeaRapid)) == kBeaArc;
}

bool IsCut(const BeaRecord* r)
{
    // Accepts null, so it can test the end of the list directly.
    return r != nullptr && r->IsMove() && (r->kind & kBeaRapid) == 0 && (r->kind & (kBeaLine | kBeaArc)) != 0;
}

int CompensationCode(const BeaRecord& r)
{
    // 0 means no compensation (the move has no end copy); otherwise 2 with the second compensation
    // flag, else 1.
    if ((r.kind & kBeaEndCopy) == 0)
        return 0;
    return (r.kind & kBeaCompensation2) != 0 ? 2 : 1;
}

double MoveLength(const BeaRecord& r)
{
    const SegmentGeometry& g = r.move.geometry;
    if (IsLine(r))
        return g.lengthOrRadius;
    // Arc length is radius times the absolute sweep in radians; for example, radius 10 and sweep
    // -1.5 give 15.
    return std::fabs(g.zOrSweep) * g.lengthOrRadius;
}

} // namespace

// The angle step for radius r and tolerance t: the chord between two points of
// the circle of radius r + t that just touches the circle of radius r.
double ChordAngle(double r, double t)
{
    // Example: with r 10 and t 0.1, sqrt(102.01 - 100) / 10.1 ≈ 0.1404, so the step is about 2 ×
    // 0.1408 ≈ 0.2817 rad. A tolerance of 0 gives a step of 0, which LinearizeArc refuses.
    return 2.0 * std::asin(std::sqrt((r + t) * (r + t) - r * r) / (r + t));
}

// Reverses a line or arc in place; reversing twice restores it.
void ReverseSegment(BeaRecord& move)
{
    SegmentGeometry& g = move.move.geometry;
    if (IsLine(move)) {
        std::swap(g.startX, g.endX);
        std::swap(g.startY, g.endY);
        std::swap(g.startAngle, g.endAngle);
    } else if (IsArc(move)) {
        std::swap(g.startX, g.endX);
        std::swap(g.startY, g.endY);
        // The new start is the old end, and the negated sweep brings the new end back to the old
        // start; for example, start 0, sweep 1.5, end 1.5 becomes start 1.5, sweep -1.5, end 0.
        g.startAngle = g.endAngle;
        g.zOrSweep = -g.zOrSweep;
        g.endAngle = g.startAngle + g.zOrSweep;
    }
}

bool CPostProc::LinearizeArc(const SegmentGeometry& arc, double tolerance)
{
    const double r = arc.lengthOrRadius;
    const double step = ChordAngle(r, tolerance);
    const double a0 = arc.startAngle;
    double a1 = arc.endAngle;
    // The sign of the sweep gives the direction, and the end angle is moved a turn so the span
    // runs that way; for example, counter-clockwise from 5.5 to 0.5 rad becomes 5.5 to about
    // 6.783, a span of about 1.283.
    const bool ccw = arc.zOrSweep >= 0.0;
    if (ccw && a1 < a0)
        a1 += kTwoPi;
    else if (!ccw && a1 > a0)
        a1 -= kTwoPi;
    const double span = std::fabs(a1 - a0);
    // A step that does not advance would never end. An arc of more than a full
    // turn goes on round; the line count guard below bounds it.
    if (!(step > 0.0) || !std::isfinite(step) || !std::isfinite(a0) || !std::isfinite(span)) {
        Stop(kArcText);
        return false;
    }
    // For example, a span of 1.283 with a step of 0.2817 gives 4 whole steps plus a remainder, so
    // 5 lines, the last ending exactly at a1.
    const double whole = std::floor(span / step);
    if (whole >= kMaxArcLines) {
        Stop(kArcText);
        return false;
    }
    const bool remainder = span - whole * step > 1e-12;
    const long count = static_cast<long>(whole) + (remainder ? 1 : 0);
    // CyclNum counts 1 to CyclEnd while the lines are output, so macros can tell which line of the
    // arc they are writing; both are reset to 0 afterwards.
    m_num[kCyclEnd] = static_cast<double>(count);
    m_num[kCyclNum] = 0.0;

    const double z0 = m_num[kZStartA];
    const double zTotal = m_num[kZStopA] - z0;
    // Height changes within MoveTolerance are not spread; each line then ends at the arc's end
    // height.
    const bool spread = std::fabs(zTotal) > MoveTolerance;
    const double sweepDegrees = RadToDeg(a1 - a0);
    const double direction = ccw ? 1.0 : -1.0;
    const double cx = m_num[kXCentA];
    const double cy = m_num[kYCentA];
    const double zEnd = m_num[kZStopA];
    double previous = a0;
    for (long k = 1; k <= count; ++k) {
        const double a = (k <= static_cast<long>(whole)) ? a0 + direction * static_cast<double>(k) * step : a1;
        m_num[kCyclNum] += 1.0;
        if (spread)
            m_num[kZStopA] = (k == count) ? zEnd
                                          : m_num[kZStartA] + RadToDeg(a - previous) * (zTotal / sweepDegrees);
        else
            m_num[kZStopA] = zEnd;
        LineTo(cx + r * std::cos(a), cy + r * std::sin(a));
        previous = a;
    }
    m_num[kCyclNum] = 0.0;
    m_num[kCyclEnd] = 0.0;
    return true;
}

void CPostProc::CompensatedPoints(CBeaInterface::Iterator& position, const BeaRecord& move, double& sx,
                                  double& sy, double& ex, double& ey)
{
    const SegmentGeometry& g = move.move.geometry;
    // Without compensation the move's own geometry is used.
    if (m_num[kRKomp] == 0.0) {
        sx = g.startX;
        sy = g.startY;
        ex = g.endX;
        ey = g.endY;
        return;
    }
    sx = g.startX;
    sy = g.startY;
    // A scratch copy looks back so that the caller's position does not move. The previous record's
    // compensated end is this move's start, unless the previous record is a tool record or there
    // is none. m_scratch must already point to an iterator of the list.
    m_scratch->Assign(position);
    const BeaRecord* before = m_scratch->Prev();
    if (before != nullptr && !before->IsTool()) {
        sx = before->move.endCopyX;
        sy = before->move.endCopyY;
    }
    ex = move.move.endCopyX;
    ey = move.move.endCopyY;
}

BeaRecord CPostProc::SplitSegment(CBeaInterface::Iterator& position, const BeaRecord& move, double length)
{
    // A copy is returned, with its extra flags cleared; the list keeps the full move.
    BeaRecord piece = move;
    piece.move.extraFlags = 0;
    SegmentGeometry& g = piece.move.geometry;
    double sx, sy, ex, ey;
    CompensatedPoints(position, move, sx, sy, ex, ey);
    const bool compensated = m_num[kRKomp] != 0.0;
    if (IsLine(move)) {
        g.startX = sx;
        g.startY = sy;
        if (compensated) {
            g.startAngle = DirectionAngle(sx, sy, ex, ey);
            // A request for the whole move on a compensated line uses the compensated distance, so
            // the piece ends at the compensated end point.
            if (length == move.move.geometry.lengthOrRadius)
                length = Distance2D(sx, sy, ex, ey);
        }
        g.lengthOrRadius = length;
        CompleteSegment(2, kSegmentLine, g);
        return piece;
    }
    const double ownRadius = move.move.geometry.lengthOrRadius;
    const double ownSweep = move.move.geometry.zOrSweep;
    // A compensated arc is first rebuilt through its compensated points with the move's own sweep.
    if (compensated) {
        g.startX = sx;
        g.startY = sy;
        g.endX = ex;
        g.endY = ey;
        g.zOrSweep = ownSweep;
        CompleteSegment(2, kSegmentArc, g);
    }
    // The sweep is taken from the move's own radius and keeps its sign; for example, length 5 on
    // radius 10 gives 0.5 rad, or -0.5 when clockwise. A zero radius gives a zero sweep rather
    // than a division.
    double sweep = ownRadius != 0.0 ? length / ownRadius : 0.0;
    if (ownSweep <= 0.0)
        sweep = -sweep;
    g.zOrSweep = sweep;
    CompleteSegment(1, kSegmentArc, g);
    return piece;
}

std::optional<std::string> CPostProc::Ramp(CBeaInterface::Iterator& position, const BeaTool& tool, double z)
{
    // No height change means there is nothing to ramp.
    if (std::fabs(m_num[kZStartA] - m_num[kZStopA]) < 0.00001)
        return std::nullopt;

    // flagP16 chooses whether depth (0) or p17 (1) is the level that starts from the second
    // height. Other levels start p18 above z, and with flagP16 1 the depth level resumes at the
    // height the last ramp stopped at.
    const bool secondStart = (z == tool.depth && tool.flagP16 == 0) || (z == tool.p17 && tool.flagP16 == 1);
    double h0 = secondStart ? tool.secondHeight : z + tool.p18;
    if (z == tool.depth && tool.flagP16 == 1)
        h0 = m_lastRampEnd;
    m_num[kZStopA] = h0;
    m_num[kFeed] = tool.feedZ;
    ZFeed();

    // The angle is in degrees; for example, 5° gives a tangent of about 0.0875, so a 2 unit
    // descent needs a leg about 22.9 long.
    const double tanAlpha = std::tan(DegToRad(tool.rampAngle));
    // A ramp that cannot descend would never reach its depth.
    if (!(tanAlpha > 0.0) || !std::isfinite(tanAlpha))
        return std::string(kRampTooShortText);
    const double maxLength = tool.maxRampLength;
    const bool rest = tool.restMilling != 0;
    // Going back and forth happens only with rest milling or a maximum ramp length; otherwise a
    // single forward leg must reach the depth.
    const bool goBack = rest || maxLength > 0.0;

    // Both iterators are released by Release on every return path.
    CBeaInterface::Iterator* legStart = m_list->CreateIterator();
    legStart->Assign(position);
    CBeaInterface::Iterator* probe = m_list->CreateIterator();
    struct Release {
        CBeaInterface* list;
        CBeaInterface::Iterator* a;
        CBeaInterface::Iterator* b;
        ~Release()
        {
            list->ReleaseIterator(a);
            list->ReleaseIterator(b);
        }
    } release{m_list, legStart, probe};

    double reached = m_num[kZStartA];
    bool firstLeg = true;
    int legs = 0;
    do {
        // A ramp that needs more legs than any toolpath offers would not end in time.
        if (++legs > kMaxRampLegs)
            return std::string(kRampTooShortText);
        const double before = reached;
        // The first leg descends from the second height or the start height; each later leg
        // descends from the height the previous leg reached.
        const double span = firstLeg ? (secondStart ? std::fabs(tool.secondHeight - z) : std::fabs(m_num[kZStartA] - z))
                                     : std::fabs(reached - z);
        firstLeg = false;
        const double legLength = span / tanAlpha;

        // Forward along the path.
        position.Assign(*legStart);
        double taken = 0.0;
        int pieces = 0;
        double lastPart = 0.0;
        for (;;) {
            const BeaRecord* move = position.Current();
            const double length = MoveLength(*move);
            // For example, with a leg length of 20 and a maxLength of 8, the leg stops after 8
            // units, 0.8 lower at a tangent of 0.1, and the next leg starts from there.
            double part = std::min(length, legLength - taken);
            if (maxLength > 0.0)
                part = std::min(part, maxLength - taken);
            part = std::max(part, 0.0);
            // When this move covers the rest of the leg, the leg ends with it.
            const bool restFits = length >= legLength - taken;
            m_num[kRKomp] = CompensationCode(*move);
            BeaRecord piece = SplitSegment(position, *move, part);
            // Height drops by part × tan(angle) below the current stop height.
            const double height = m_num[kZStopA] - part * tanAlpha;
            m_num[kFeed] = tool.feedXY;
            if (IsLine(*move)) {
                m_num[kXStopA] = piece.move.geometry.endX;
                m_num[kYStopA] = piece.move.geometry.endY;
                m_num[kZStopA] = height;
                LineMove();
            } else {
                piece.move.extraFlags |= kBeaExtraSecondHeight;
                m_num[kZStopA] = height;
                ArcMove(piece.move);
            }
            // The next piece starts at the height this one reached.
            m_num[kZStartA] = m_num[kZStopA];
            ++pieces;
            taken += part;
            lastPart = part;
            if ((maxLength > 0.0 && taken >= maxLength) || restFits)
                break;
            probe->Assign(position);
            // When the path runs out of cutting moves, the ramp fails unless rest milling lets the
            // leg end short and turn back.
            if (!IsCut(probe->Next())) {
                if (!rest)
                    return std::string(kRampTooShortText);
                break;
            }
            position.Next();
        }
        reached = m_num[kZStartA];
        if (!goBack)
            break;

        // Back to the start of the leg at the height reached.
        for (int i = 0; i < pieces; ++i) {
            if (i > 0)
                position.Prev();
            const BeaRecord& move = *position.Current();
            probe->Assign(position);
            const BeaRecord* previous = probe->Prev();
            int back = 0;
            // Running backwards swaps compensation sides (2 becomes 1, otherwise 2). Moves without
            // an end copy, or moves straight after a tool record, go back uncompensated.
            if ((move.kind & kBeaEndCopy) != 0 && !(previous != nullptr && previous->IsTool()))
                back = (move.kind & kBeaCompensation2) != 0 ? 1 : 2;
            m_num[kRKomp] = back;
            m_num[kFeed] = tool.feedXY;
            double sx, sy, ex, ey;
            CompensatedPoints(position, move, sx, sy, ex, ey);
            if (IsLine(move)) {
                m_num[kXStopA] = sx;
                m_num[kYStopA] = sy;
                LineMove();
            } else if (back == 0) {
                BeaRecord reversed = move;
                ReverseSegment(reversed);
                ArcMove(reversed.move);
            } else {
                BeaRecord copy = move;
                SegmentGeometry& g = copy.move.geometry;
                g.startX = sx;
                g.startY = sy;
                g.endX = ex;
                g.endY = ey;
                CompleteSegment(2, kSegmentArc, g);
                ReverseSegment(copy);
                ArcMove(copy.move);
            }
        }

        // Once down: the leg's moves are cut again at the depth.
        if (std::fabs(reached - z) < 0.0001) {
            for (int i = 0; i < pieces; ++i) {
                const BeaRecord& move = *position.Current();
                m_num[kFeed] = tool.feedXY;
                m_num[kRKomp] = CompensationCode(move);
                if (i == pieces - 1) {
                    BeaRecord piece = SplitSegment(position, move, lastPart);
                    if (IsLine(move)) {
                        m_num[kXStopA] = piece.move.geometry.endX;
                        m_num[kYStopA] = piece.move.geometry.endY;
                        LineMove();
                    } else {
                        piece.move.extraFlags |= kBeaExtraSecondHeight;
                        ArcMove(piece.move);
                    }
                } else {
                    double sx, sy, ex, ey;
                    CompensatedPoints(position, move, sx, sy, ex, ey);
                    if (IsLine(move)) {
                        m_num[kXStopA] = ex;
                        m_num[kYStopA] = ey;
                        LineMove();
                    } else {
                        ArcMove(move.move);
                    }
                    position.Next();
                }
            }
        }
        // A leg that does not descend would repeat for ever.
        if (!(reached < before - 0.0001))
            return std::string(kRampTooShortText);
    } while (reached - z >= 0.0001);

    // A ramp that stopped above the tool's depth records its end height for the depth level's
    // resumption when flagP16 is 1.
    if (reached != tool.depth)
        m_lastRampEnd = reached;
    return std::nullopt;
}

} // namespace zekpp
