// The document's clipboard and the commands around it: Copy, Cut, Delete,
// Paste with its placement loop, and the plain removal that Undo uses.

#include "document/CTarnvik4Doc.h"
#include "document/CTarnvik4View.h"
#include "document/DocumentFrame.h"
#include "model/CMMDisplay.h"
#include "model/TextObject.h"
#include "platform/EventSource.h"

#include <algorithm>

using platform::LoopEventKind;
using platform::Point;

// Keeps a copy list of the selected texts and moves texts between it and the document's array, in
// which element 0 is the workpiece and is never copied, erased or removed. Copy refills the list
// from the selection. Cut copies before it deletes, since deletion erases the originals. Delete
// and the plain removal both erase the selected texts walking backwards; Delete then marks the
// document modified and picks a new current text. Paste turns each list entry into a new object,
// lets the cursor carry the group in a modal event loop, and appends the copies to the array.
void CTarnvik4Doc::CopySelection()
{
    m_copyList.RemoveAll();
    // Walks from the end down to element 1, so the list holds the selection in reverse array order
    // and never the workpiece.
    for (size_t i = m_objects.size(); i-- > 1;) {
        if (m_objects[i]->selected)
            m_copyList.Copy(*m_objects[i]);
    }
}

void CTarnvik4Doc::OnEditCut()
{
    CopySelection();
    DeleteSelected();
}

void CTarnvik4Doc::DeleteSelected()
{
    // Cleared first so the view holds no pointer to a text that is about to be erased.
    if (m_view)
        m_view->m_currentObject = nullptr;
    TextObject* candidate = nullptr;
    bool deleted = false;
    // Backwards, so an erase shifts only elements already visited; candidate ends as the
    // unselected text of lowest index above 0.
    for (size_t i = m_objects.size(); i-- > 1;) {
        if (!m_objects[i]->selected) {
            candidate = m_objects[i].get();
            continue;
        }
        const platform::Rect area = m_objects[i]->RepaintRect();
        m_objects.erase(m_objects.begin() + static_cast<std::ptrdiff_t>(i));
        if (m_view)
            m_view->InvalidateRect(area, true);
        deleted = true;
    }
    // One command, one undo snapshot however many texts it took.
    if (deleted)
        SetModifiedFlag(true);
    TextObject* current = candidate;
    if (!current) {
        // No text is left: the workpiece takes the place.
        current = m_objects.front().get();
        RedrawView(m_view, current);
    }
    current->selected = 1;
    current->groupSelected = 1;
    if (m_view) {
        m_view->SetCurrentObject(current);
        m_view->InvalidateObject(*current);
    }
}

void CTarnvik4Doc::RemoveSelected()
{
    if (m_view)
        m_view->m_currentObject = nullptr;
    for (size_t i = m_objects.size(); i-- > 1;) {
        if (!m_objects[i]->selected)
            continue;
        const platform::Rect area = m_objects[i]->RepaintRect();
        m_objects.erase(m_objects.begin() + static_cast<std::ptrdiff_t>(i));
        if (m_view)
            m_view->InvalidateRect(area, true);
    }
}

void CTarnvik4Doc::PasteSelection()
{
    RedrawView(m_view, nullptr);
    if (!m_view)
        return;
    CTarnvik4View& view = *m_view;

    std::vector<std::unique_ptr<TextObject>> placing;
    for (size_t i = 0; i < m_copyList.GetCount(); ++i) {
        // An entry that MakeCopy cannot turn into an object is skipped and never placed.
        if (std::unique_ptr<TextObject> copy = CCopyList::MakeCopy(m_copyList.GetAt(i))) {
            // The frame in today's display mapping.
            copy->UpdateRect();
            placing.push_back(std::move(copy));
        }
    }

    platform::EventSource& events = view.events();
    events.captureMouse();
    platform::DrawSurface& dc = view.acquireSurface();

    // The group is carried by the middle of its frame bodies.
    platform::Rect box{};
    bool first = true;
    for (const auto& copy : placing) {
        if (!copy->frame.bodyRegion)
            continue;
        const platform::Rect r = copy->frame.bodyRegion->boundingBox();
        if (first) {
            box = r;
            first = false;
        } else {
            box.left = std::min(box.left, r.left);
            box.top = std::min(box.top, r.top);
            box.right = std::max(box.right, r.right);
            box.bottom = std::max(box.bottom, r.bottom);
        }
    }
    // Summed in 64 bits so two large coordinates cannot overflow, then halved by integer division:
    // left 10 and right 31 give 20. With no body region at all the box stays zero and the anchor
    // is the origin.
    const Point anchor{static_cast<int32_t>((int64_t(box.left) + box.right) / 2),
                       static_cast<int32_t>((int64_t(box.top) + box.bottom) / 2)};
    std::vector<TextObject*> group;
    for (auto& copy : placing)
        group.push_back(copy.get());
    // The copy of the text that was current leads the group onto the grid.
    const auto lead = std::ranges::find_if(group, [](const TextObject* o) { return o->groupSelected == 0; });
    const TextObject* reference = lead != group.end() ? *lead : group.empty() ? nullptr : group.front();
    std::optional<CDoublePoint> shown;
    Point last = view.cursorPosition();
    // The group is shown shifted by cursor minus anchor, so the anchor sits under the cursor.
    if (reference)
        ShowGroupFeedback(dc, group, *reference, Point{last.x - anchor.x, last.y - anchor.y}, shown);

    // Any button or Esc puts the group down where it is; a modal window
    // puts nothing down.
    bool interrupted = false;
    for (bool placingNow = true; placingNow;) {
        const platform::LoopEvent e = events.nextEvent();
        switch (e.kind) {
        case LoopEventKind::MouseMove: {
            int32_t x = e.x, y = e.y;
            theDisplay.SnapDevicePoint(x, y);
            // Only a snapped position that differs from the last one redraws the feedback.
            if (x != last.x || y != last.y) {
                last = Point{x, y};
                if (reference)
                    ShowGroupFeedback(dc, group, *reference, Point{last.x - anchor.x, last.y - anchor.y}, shown);
            }
            events.dispatch(e);
            break;
        }
        case LoopEventKind::LeftButtonDown:
        case LoopEventKind::LeftButtonUp:
        case LoopEventKind::RightButtonDown:
        case LoopEventKind::RightButtonUp:
        case LoopEventKind::Escape:
        case LoopEventKind::CaptureLost:
        case LoopEventKind::Quit:
            placingNow = false;
            break;
        case LoopEventKind::ModalOpened:
            placingNow = false;
            interrupted = true;
            break;
        // The wheel is swallowed here rather than dispatched while the group is being placed.
        case LoopEventKind::Wheel:
            break;
        default:
            events.dispatch(e);
            break;
        }
    }

    // Place: the group keeps its arrangement and its sizes.
    view.m_currentObject = nullptr;
    for (TextObject* copy : group)
        copy->frame.DrawTrackingFrame(dc, 0);
    if (interrupted) {
        // Emptying placing leaves nothing to append, so the copies are destroyed and the document
        // is not marked modified.
        group.clear();
        placing.clear();
    } else if (reference) {
        MoveGroupBy(group, *reference, Point{last.x - anchor.x, last.y - anchor.y});
    }
    TextObject* firstPlaced = nullptr;
    for (auto& copy : placing) {
        TextObject* object = copy.get();
        view.InvalidateObject(*object);
        m_objects.push_back(std::move(copy));
        if (!firstPlaced)
            firstPlaced = object;
        // Each copy whose groupSelected is 0 becomes current in turn and deselects the one before,
        // so the last such copy in list order wins.
        if (object->groupSelected == 0) {
            object->selected = 1;
            if (TextObject* former = view.m_currentObject) {
                former->selected = 0;
                former->frame.mode = 0;
                former->groupSelected = 0;
            }
            view.m_currentObject = object;
        }
    }
    // When no copy had that flag clear, the first appended copy becomes current.
    if (!view.m_currentObject && firstPlaced) {
        firstPlaced->selected = 1;
        view.m_currentObject = firstPlaced;
    }

    // The surface and the mouse capture are given back in the reverse order of acquiring them.
    view.releaseSurface(dc);
    events.releaseCapture();
    view.SetCurrentObject(view.m_currentObject);
    if (firstPlaced)
        SetModifiedFlag(true);
}
