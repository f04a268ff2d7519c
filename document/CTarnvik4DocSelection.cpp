// Selecting and dragging placed objects: the hit tests over the object
// array, clearing the selection, the relayout after a change of the display
// mapping, and the modal loop that drags several selected texts at once.

#include "document/CTarnvik4Doc.h"
#include "document/CTarnvik4View.h"
#include "document/DocumentFrame.h"
#include "document/PaneControls.h"
#include "model/CMMDisplay.h"
#include "model/TextObject.h"
#include "platform/EventSource.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

using platform::LoopEventKind;
using platform::Point;

void CTarnvik4Doc::UpdateAllObjects()
{
    // Each object is laid out when its device geometry is next needed: a
    // zoom or a pan step costs what is drawn, not the size of the document.
    TextObject::OweAllLayouts();
}

uint64_t CTarnvik4Doc::ArrayGeneration()
{
    const size_t n = m_objects.size();
    bool same = m_arraySeen.size() == n;
    for (size_t i = 0; same && i < n; ++i)
        same = m_arraySeen[i] == m_objects[i].get();
    if (!same) {
        m_arraySeen.resize(n);
        for (size_t i = 0; i < n; ++i)
            m_arraySeen[i] = m_objects[i].get();
        ++m_arrayGeneration;
    }
    return m_arrayGeneration;
}

namespace {

// The cell of a world coordinate; outside the cells, the nearest one.
int cellOf(double v, double from, double size, int count)
{
    const double k = std::floor((v - from) / size);
    return k >= count - 1 ? count - 1 : k > 0 ? static_cast<int>(k) : 0;
}

} // namespace

CTarnvik4Doc::ReachCells::Span CTarnvik4Doc::ReachCells::Cover(double l, double b, double r, double t) const
{
    return Span{cellOf(l, left, width, columns), cellOf(r, left, width, columns), cellOf(b, bottom, height, rows),
                cellOf(t, bottom, height, rows)};
}

void CTarnvik4Doc::TextsReaching(std::span<const platform::Rect> areas, std::vector<TextObject*>& out)
{
    const uint64_t layouts = TextObject::LayoutsMade();
    const uint64_t array = ArrayGeneration();
    if (m_reachLayouts != layouts || m_reachArray != array) {
        m_reach.clear();
        for (size_t i = 1; i < m_objects.size(); ++i) {
            const TextObject& o = *m_objects[i];
            // A text without a world box is always looked at itself.
            if (o.paintBoxValid)
                m_reach.push_back({{o.paintBox[0], o.paintBox[1], o.paintBox[2], o.paintBox[3]}, o.paintTool, o.paintExtra});
            else
                m_reach.push_back({{0, 0, 0, 0}, -1.0, 0.0});
        }
        m_reachLayouts = layouts;
        m_reachArray = array;
        m_reachCells.made = false;
        m_reachCells.looksBefore = 0;
    }
    // PaintRect's rectangle, with the handles' reach whether selected or not.
    const double s = theDisplay.scale;
    const double h = theDisplay.clientHeight, x0 = theDisplay.x0, y0 = theDisplay.y0;
    auto reaches = [&](size_t i) {
        const ReachEntry& e = m_reach[i];
        if (e.tool < 0.0 || !(s > 0.0)) {
            // A text never laid out (one just read) has no world box: its
            // rectangle is that of the mapping it was stored at.
            TextObject& object = *m_objects[i + 1];
            if (e.tool < 0.0)
                object.SettleLayout();
            const platform::Rect r = object.PaintRect();
            return std::any_of(areas.begin(), areas.end(), [&](const platform::Rect& a) { return intersects(r, a); });
        }
        const double m = 4.0 + std::max(0.0, e.tool * s + 1.0) + e.extra + TextObject::kHandleReach;
        const double left = (e.box[0] - x0) * s - m, right = (e.box[2] - x0) * s + m;
        const double top = h - (e.box[3] - y0) * s - m, bottom = h - (e.box[1] - y0) * s + m;
        return std::any_of(areas.begin(), areas.end(), [&](const platform::Rect& a) {
            return left < a.right && a.left < right && top < a.bottom && a.top < bottom;
        });
    };

    // The cells the areas can reach, in world units, a pixel wider for the
    // rounding; every entry when they are most of the cells.
    std::vector<ReachCells::Span> reached;
    size_t cellCount = 0;
    // The cells are made at the third look after the entries: while texts
    // are laid out anew every moment (a pan past a selected text), they
    // would not pay for themselves.
    bool everyEntry = !(s > 0.0) || !std::isfinite(s) || m_reach.empty()
                      || (!m_reachCells.made && ++m_reachCells.looksBefore < 3);
    if (!everyEntry) {
        if (!m_reachCells.made)
            MakeReachCells();
        const ReachCells& c = m_reachCells;
        const double m = 5.0 + std::max(0.0, c.tool * s + 1.0) + c.extra + TextObject::kHandleReach;
        for (const platform::Rect& a : areas) {
            const double left = (a.left - m) / s + x0, right = (a.right + m) / s + x0;
            const double bottom = (h - a.bottom - m) / s + y0, top = (h - a.top + m) / s + y0;
            if (!std::isfinite(left) || !std::isfinite(right) || !std::isfinite(bottom) || !std::isfinite(top)) {
                everyEntry = true;
                break;
            }
            reached.push_back(c.Cover(left, bottom, right, top));
            cellCount += reached.back().count();
        }
        everyEntry = everyEntry || cellCount * 2 > static_cast<size_t>(c.columns) * static_cast<size_t>(c.rows);
    }
    if (everyEntry) {
        for (size_t i = 0; i < m_reach.size(); ++i)
            if (reaches(i))
                out.push_back(m_objects[i + 1].get());
        return;
    }
    ReachCells& c = m_reachCells;
    if (++c.look == 0) {
        std::fill(c.seen.begin(), c.seen.end(), 0);
        c.look = 1;
    }
    std::vector<uint32_t> found;
    auto look = [&](uint32_t i) {
        if (c.seen[i] == c.look)
            return;
        c.seen[i] = c.look;
        if (reaches(i))
            found.push_back(i);
    };
    for (uint32_t i : c.always)
        look(i);
    for (const ReachCells::Span& r : reached)
        for (int row = r.row0; row <= r.row1; ++row)
            for (int column = r.column0; column <= r.column1; ++column) {
                const size_t k = static_cast<size_t>(row) * static_cast<size_t>(c.columns) + static_cast<size_t>(column);
                for (uint32_t j = c.first[k]; j < c.first[k + 1]; ++j)
                    look(c.entries[j]);
            }
    std::sort(found.begin(), found.end());
    for (uint32_t i : found)
        out.push_back(m_objects[i + 1].get());
}

void CTarnvik4Doc::MakeReachCells()
{
    ReachCells& c = m_reachCells;
    c.made = true;
    c.tool = c.extra = 0.0;
    c.seen.assign(m_reach.size(), 0);
    c.look = 0;
    auto boxed = [](const ReachEntry& e) {
        return e.tool >= 0.0 && std::isfinite(e.tool) && std::isfinite(e.extra) && std::isfinite(e.box[0])
               && std::isfinite(e.box[1]) && std::isfinite(e.box[2]) && std::isfinite(e.box[3]) && e.box[0] <= e.box[2]
               && e.box[1] <= e.box[3];
    };
    double left = DBL_MAX, bottom = DBL_MAX, right = -DBL_MAX, top = -DBL_MAX;
    for (const ReachEntry& e : m_reach) {
        if (!boxed(e))
            continue;
        left = std::min(left, e.box[0]);
        bottom = std::min(bottom, e.box[1]);
        right = std::max(right, e.box[2]);
        top = std::max(top, e.box[3]);
        c.tool = std::max(c.tool, e.tool);
        c.extra = std::max(c.extra, e.extra);
    }
    // About one cell for each entry.
    const int side = std::clamp(static_cast<int>(std::ceil(std::sqrt(static_cast<double>(m_reach.size())))), 1, 256);
    c.columns = c.rows = side;
    c.left = left <= right ? left : 0.0;
    c.bottom = bottom <= top ? bottom : 0.0;
    c.width = right - left > 0.0 && std::isfinite(right - left) ? (right - left) / side : 1.0;
    c.height = top - bottom > 0.0 && std::isfinite(top - bottom) ? (top - bottom) / side : 1.0;
    // The cells of each entry (none: always looked at), counted first, then placed.
    std::vector<ReachCells::Span> spans(m_reach.size(), ReachCells::Span{0, -1, 0, -1});
    const size_t cells = static_cast<size_t>(side) * static_cast<size_t>(side);
    c.first.assign(cells + 1, 0);
    c.always.clear();
    for (uint32_t i = 0; i < m_reach.size(); ++i) {
        const ReachEntry& e = m_reach[i];
        const ReachCells::Span r = boxed(e) ? c.Cover(e.box[0], e.box[1], e.box[2], e.box[3]) : ReachCells::Span{0, -1, 0, -1};
        if (!boxed(e) || r.count() > 64) {
            c.always.push_back(i);
            continue;
        }
        spans[i] = r;
        for (int row = r.row0; row <= r.row1; ++row)
            for (int column = r.column0; column <= r.column1; ++column)
                ++c.first[static_cast<size_t>(row) * static_cast<size_t>(side) + static_cast<size_t>(column) + 1];
    }
    for (size_t k = 0; k < cells; ++k)
        c.first[k + 1] += c.first[k];
    c.entries.resize(c.first[cells]);
    std::vector<uint32_t> next(c.first.begin(), c.first.end() - 1);
    for (uint32_t i = 0; i < m_reach.size(); ++i) {
        const ReachCells::Span& r = spans[i];
        for (int row = r.row0; row <= r.row1; ++row)
            for (int column = r.column0; column <= r.column1; ++column)
                c.entries[next[static_cast<size_t>(row) * static_cast<size_t>(side) + static_cast<size_t>(column)]++] = i;
    }
}

namespace {

// Whether the point can lie on the object's frame: far from it the frame is
// not asked, and an object whose layout is owed is laid out only when the
// point can touch it.
bool mayLie(TextObject& object, Point point)
{
    const platform::Rect r = object.PaintRect();
    if (point.x < r.left || point.x >= r.right || point.y < r.top || point.y >= r.bottom)
        return false;
    object.SettleLayout();
    return true;
}

} // namespace

std::vector<TextObject*> CTarnvik4Doc::ObjectsUnder(Point point)
{
    std::vector<TextObject*> under;
    if (m_objects.empty())
        return under;
    under.push_back(m_objects.front().get());
    const platform::Rect pixel{point.x, point.y, point.x + 1, point.y + 1};
    TextsReaching(std::span(&pixel, 1), under);
    return under;
}

TextObject* CTarnvik4Doc::HitTest(CTarnvik4View& view, Point point)
{
    const std::vector<TextObject*> under = ObjectsUnder(point);
    for (size_t i = under.size(); i-- > 0;) {
        int32_t changed = 0;
        if (!mayLie(*under[i], point))
            continue;
        if (TextObject* hit = under[i]->Track(point, view, changed))
            return hit;
    }
    return nullptr;
}

TextObject* CTarnvik4Doc::HitTestBox(Point point)
{
    const std::vector<TextObject*> under = ObjectsUnder(point);
    for (size_t i = under.size(); i-- > 0;) {
        if (mayLie(*under[i], point) && under[i]->frame.HitTest(point) > 0)
            return under[i];
    }
    return nullptr;
}

// ---- the selected objects -------------------------------------------------------------------------

bool CTarnvik4Doc::SelectionKept()
{
    return m_selectionWrites == SelectedFlag::Writes() && m_selectionArray == ArrayGeneration();
}

void CTarnvik4Doc::KeepSelectionEmpty()
{
    m_selection.clear();
    m_selectionArray = ArrayGeneration();
    m_selectionWrites = SelectedFlag::Writes();
}

std::vector<TextObject*> CTarnvik4Doc::SelectedObjects()
{
    if (!SelectionKept()) {
        m_selection.clear();
        for (size_t i = 0; i < m_objects.size(); ++i)
            if (m_objects[i]->selected)
                m_selection.push_back(i);
        m_selectionArray = ArrayGeneration();
        m_selectionWrites = SelectedFlag::Writes();
    }
    std::vector<TextObject*> out;
    out.reserve(m_selection.size());
    for (size_t at : m_selection)
        out.push_back(m_objects[at].get());
    return out;
}

int CTarnvik4Doc::CountSelectedTexts()
{
    const std::vector<TextObject*> selected = SelectedObjects();
    const bool workpiece = !selected.empty() && selected.front() == m_objects.front().get();
    return static_cast<int>(selected.size()) - (workpiece ? 1 : 0);
}

void CTarnvik4Doc::Select(TextObject& object, bool on)
{
    const bool kept = SelectionKept();
    const uint64_t before = SelectedFlag::Writes();
    object.selected = on ? 1 : 0;
    // The list follows when it held before and this was the only write.
    if (!kept || SelectedFlag::Writes() != before + 1)
        return;
    const auto found = std::find(m_arraySeen.begin(), m_arraySeen.end(), &object);
    if (found == m_arraySeen.end())
        return;
    const size_t at = static_cast<size_t>(found - m_arraySeen.begin());
    const auto place = std::lower_bound(m_selection.begin(), m_selection.end(), at);
    const bool listed = place != m_selection.end() && *place == at;
    if (on && !listed)
        m_selection.insert(place, at);
    else if (!on && listed)
        m_selection.erase(place);
    m_selectionWrites = SelectedFlag::Writes();
}

void CTarnvik4Doc::RedrawView(CTarnvik4View* view, TextObject* keep)
{
    // Only the selected objects are looked at; the list keeps up with the
    // flags cleared here.
    SelectedObjects();
    const std::vector<size_t> selected = m_selection;
    std::vector<size_t> kept;
    const uint64_t before = SelectedFlag::Writes();
    uint64_t cleared = 0;
    for (size_t at : selected) {
        TextObject* object = m_objects[at].get();
        if (object == keep) {
            kept.push_back(at);
            continue;
        }
        object->selected = 0;
        ++cleared;
        object->frame.mode = 0;
        object->groupSelected = 0;
        if (view)
            view->InvalidateObject(*object);
    }
    m_selection = std::move(kept);
    m_selectionWrites = SelectedFlag::Writes() == before + cleared ? SelectedFlag::Writes() : UINT64_MAX;
    m_selectionDiffers = false;
}

namespace {

// The frame of a dragged object as it was before the drag.
struct SavedFrame {
    Point centre{};
    CDoublePoint centreWorld{};
};

} // namespace

CDoublePoint CTarnvik4Doc::GroupShift(const TextObject& reference, Point offset)
{
    // With snapping on, the reference lands on the grid and the others keep
    // their places around it; no size changes.
    const double s = theDisplay.scale;
    double x = reference.X + offset.x / s;
    double y = reference.Y - offset.y / s;
    theDisplay.SnapToGrid(x, y);
    return CDoublePoint(x - reference.X, y - reference.Y);
}

void CTarnvik4Doc::MoveGroupBy(const std::vector<TextObject*>& group, const TextObject& reference, Point offset)
{
    const CDoublePoint d = GroupShift(reference, offset);
    for (TextObject* object : group)
        object->MoveBy(d.x, d.y);
}

bool CTarnvik4Doc::ShowGroupFeedback(platform::DrawSurface& dc, const std::vector<TextObject*>& group,
                                     const TextObject& reference, Point offset, std::optional<CDoublePoint>& shown)
{
    // The outlines go where the texts will land, all by one shift.
    const CDoublePoint d = GroupShift(reference, offset);
    const CDoublePoint from = shown.value_or(CDoublePoint(0, 0));
    if (shown && d.x == from.x && d.y == from.y)
        return false;
    const double s = theDisplay.scale;
    for (TextObject* object : group)
        object->BeginDragFeedback(dc, (d.x - from.x) * s, (from.y - d.y) * s);
    shown = d;
    return true;
}

TextObject* CTarnvik4Doc::TrackMoveSelection(CTarnvik4View& view, Point point, unsigned flags)
{
    const bool ctrl = (flags & CTarnvik4View::kMkControl) != 0;

    // Find the text under the press (only the texts that can reach the
    // point are asked, in array order), then collect the selected texts.
    TextObject* hit = nullptr;
    TextObject* hitSelected = nullptr;
    const std::vector<TextObject*> under = ObjectsUnder(point);
    for (size_t i = 1; i < under.size(); ++i) {
        TextObject* object = under[i];
        const bool onBody = mayLie(*object, point) && object->frame.HitTest(point) == CRotateBox::HitBody;
        if (ctrl) {
            if (!hit && onBody) {
                if (!object->selected) {
                    Select(*object, true);
                    hit = object;
                } else {
                    hitSelected = object;
                }
            }
        } else if (onBody && object->selected) {
            hit = object;
        }
    }
    std::vector<TextObject*> listed = SelectedObjects();
    if (!listed.empty() && listed.front() == m_objects.front().get())
        listed.erase(listed.begin());
    TextObject* clicked = hit ? hit : hitSelected;

    // The change marks of the CAM pane.
    if (listed.size() == 1) {
        if (m_frame)
            m_frame->MarkChangedCamParams(false, false, false, false, false, false, false, false);
        m_selectionDiffers = false;
    } else {
        std::array<bool, 8> f{};
        m_selectionDiffers = CompareSelectionFormat(f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7]);
        if (m_frame)
            m_frame->MarkChangedCamParams(f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7]);
    }
    if (listed.size() < 2 || !clicked)
        return nullptr;

    // Track.
    platform::EventSource& events = view.events();
    events.captureMouse();
    Point last = point;
    bool moved = false;
    platform::DrawSurface& dc = view.acquireSurface();
    std::vector<SavedFrame> saved;
    for (TextObject* object : listed) {
        object->SettleLayout();
        object->frame.Backup();
        saved.push_back(SavedFrame{object->frame.centre, object->frame.centreWorld});
        object->frame.windowRect = view.windowRect();
    }
    std::optional<CDoublePoint> shown;
    // The outlines of the texts are drawn once, where the frames are at the
    // press, into the window's overlay, which then moves as one picture by
    // the group's shift in whole pixels; a move costs what the screen holds,
    // not the number of texts. A text whose outline would cross the left or
    // top edge (where the truncation to pixels turns), or every text when
    // the drag goes beyond what the overlay holds, erases and draws its own
    // outline at each move.
    // Made at the first move, so that a click without a move draws nothing.
    platform::DrawSurface* overlay = nullptr;
    std::vector<TextObject*> own;                          // the texts that draw their own outlines
    std::vector<std::pair<TextObject*, CDoublePoint>> carried; // the others, with their outlines' least X and Y
    CDoublePoint least(DBL_MAX, DBL_MAX);
    auto beginOverlay = [&] {
        overlay = view.BeginOverlay();
        for (TextObject* object : listed) {
            const CDoublePoint leftTop = object->frame.OutlineLeftTop();
            if (overlay && leftTop.x >= 0 && leftTop.y >= 0) {
                carried.emplace_back(object, leftTop);
                object->frame.DrawFeedbackOutline(*overlay);
                least = CDoublePoint(std::min(least.x, leftTop.x), std::min(least.y, leftTop.y));
            } else {
                own.push_back(object);
            }
        }
        if (overlay && carried.empty()) {
            view.EndOverlay();
            overlay = nullptr;
        }
    };
    // Texts leave the overlay: each outline takes the group's shift so far
    // and is drawn by itself; the overlay is drawn anew with the rest.
    auto leaveOverlay = [&](Point shift, double dx, double dy, bool all) {
        std::vector<std::pair<TextObject*, CDoublePoint>> staying;
        least = CDoublePoint(DBL_MAX, DBL_MAX);
        for (const auto& [object, leftTop] : carried) {
            if (!all && leftTop.x + shift.x >= 0 && leftTop.y + shift.y >= 0) {
                staying.emplace_back(object, leftTop);
                least = CDoublePoint(std::min(least.x, leftTop.x), std::min(least.y, leftTop.y));
                continue;
            }
            object->BeginDragFeedback(dc, dx, dy);
            own.push_back(object);
        }
        carried.swap(staying);
        if (carried.empty()) {
            view.EndOverlay();
            overlay = nullptr;
            return;
        }
        overlay = view.BeginOverlay();
        for (const auto& [object, leftTop] : carried)
            object->frame.DrawFeedbackOutline(*overlay);
        view.MoveOverlay(shift);
    };
    bool released = false;
    for (bool running = true; running;) {
        const platform::LoopEvent e = events.nextEvent();
        switch (e.kind) {
        case LoopEventKind::MouseMove: {
            int32_t x = e.x, y = e.y;
            theDisplay.SnapDevicePoint(x, y);
            if (x != last.x || y != last.y) {
                if (!shown)
                    beginOverlay();
                if (ShowGroupFeedback(dc, own, *clicked, Point{x - point.x, y - point.y}, shown) && overlay) {
                    const double sc = theDisplay.scale;
                    const CDoublePoint d = *shown;
                    const Point shift{static_cast<int32_t>(std::lround(d.x * sc)),
                                      static_cast<int32_t>(std::lround(-d.y * sc))};
                    if (!view.MoveOverlay(shift))
                        leaveOverlay(shift, d.x * sc, -d.y * sc, true);
                    else if (least.x + shift.x < 0 || least.y + shift.y < 0)
                        leaveOverlay(shift, d.x * sc, -d.y * sc, false);
                }
                moved = true;
                last = Point{x, y};
            }
            events.dispatch(e);
            break;
        }
        case LoopEventKind::Escape:
        case LoopEventKind::CaptureLost:
        case LoopEventKind::Quit:
            moved = false;
            running = false;
            break;
        case LoopEventKind::LeftButtonUp:
            released = true;
            running = false;
            break;
        case LoopEventKind::ModalOpened:
            // As if the button had come up where it went down.
            moved = false;
            released = true;
            running = false;
            break;
        case LoopEventKind::LeftButtonDown:
        case LoopEventKind::RightButtonDown:
        case LoopEventKind::RightButtonUp:
            break;
        default:
            events.dispatch(e);
            break;
        }
    }

    // A click without movement chooses among the selection.
    int count = static_cast<int>(listed.size());
    if (released && !moved) {
        if (!ctrl) {
            RedrawView(&view, clicked);
            count = 1;
        } else if (hit) {
            view.InvalidateObject(*clicked);
        }
    }

    // Finish: outlines away, the frames put back, then the objects moved
    // together by the way the pointer went.
    for (size_t i = 0; i < listed.size(); ++i) {
        TextObject* object = listed[i];
        object->frame.DrawTrackingFrame(dc, 0);
        object->frame.Restore();
        object->frame.centre = saved[i].centre;
        object->frame.centreWorld = saved[i].centreWorld;
    }
    if (moved) {
        for (TextObject* object : listed)
            view.InvalidateObject(*object);
        MoveGroupBy(listed, *clicked, Point{last.x - point.x, last.y - point.y});
        for (TextObject* object : listed)
            view.InvalidateObject(*object);
    }

    // The panes.
    if (m_frame) {
        m_frame->SetSelectionCount(count);
        if (count > 1) {
            m_frame->EnablePropertiesControls(false);
            if (PaneControls* pane = m_frame->PropertiesControls()) {
                pane->EnableItem(1011, true);
                pane->EnableItem(1012, true);
            }
        } else {
            m_frame->EnablePropertiesControls(true);
            m_frame->UpdatePropertiesPane(clicked);
            m_frame->SetPaneModified(0);
        }
    }
    if (overlay)
        view.EndOverlay();
    if (moved)
        SetModifiedFlag(true);

    view.releaseSurface(dc);
    events.releaseCapture();
    return clicked;
}
