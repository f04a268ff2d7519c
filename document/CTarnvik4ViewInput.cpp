// The view under the mouse, the wheel and three keys: selection, tracking,
// panning, wheel zoom, the origin clicks with their crosshair, Space for the
// rotation handles, Esc and Delete; and the view as the drag loops see it.

#include "document/BackgroundDrawing.h"
#include "document/CTarnvik4Doc.h"
#include "document/CTarnvik4View.h"
#include "document/DocumentFrame.h"
#include "document/ViewWindowHost.h"
#include "model/CMMDisplay.h"
#include "model/PlaneGeometry.h"
#include "model/TextMaterial.h"
#include "model/TextObject.h"
#include "platform/CommandDispatcher.h"

#include <algorithm>
#include <cstdint>

using platform::Point;
using platform::Rect;

namespace {

constexpr int kEditBtnSetorigin = 32784; // ID_EDIT_BTN_SETORIGIN
constexpr int kEditBtnRotate = 32785;    // ID_EDIT_BTN_ROTATE

// The events of a view without a window: every loop ends at once.
class NoWindowEvents : public platform::EventSource {
public:
    void captureMouse() override {}
    void releaseCapture() override {}
    // Every call reports a lost capture, so a drag loop that waits for a release ends on its first
    // event when the view has no window.
    platform::LoopEvent nextEvent() override { return platform::LoopEvent{platform::LoopEventKind::CaptureLost}; }
    void dispatch(const platform::LoopEvent&) override {}
};

// A null pointer counts as no text, so callers can pass m_currentObject without checking it first.
bool isText(const TextObject* object) { return object && object->IsText(); }

} // namespace

// ---- the view as the loops see it --------------------------------------------------------------

platform::EventSource& CTarnvik4View::events()
{
    // The instance has no fields, so all views without a window share it.
    static NoWindowEvents none;
    return m_window ? m_window->events() : none;
}

platform::DrawSurface& CTarnvik4View::acquireSurface()
{
    if (m_window)
        return m_window->acquireSurface();
    m_noWindowSurface.clear();
    return m_noWindowSurface;
}

void CTarnvik4View::releaseSurface(platform::DrawSurface& surface)
{
    if (m_window && &surface != &m_noWindowSurface)
        m_window->releaseSurface(surface);
}

platform::Rect CTarnvik4View::windowRect() const
{
    // Without a window the rectangle is the last size OnSize recorded, placed at the origin.
    return m_window ? m_window->windowRect() : platform::Rect{0, 0, m_clientWidth, m_clientHeight};
}

// Without a window this is the last pointer point OnMouseMove stored: snapped unless panning.
Point CTarnvik4View::cursorPosition() const { return m_window ? m_window->cursorPosition() : m_lastPointer; }

void CTarnvik4View::setCursor(model::FrameCursor cursor)
{
    if (m_window)
        m_window->setCursor(cursor);
}

void CTarnvik4View::InvalidateRect(const platform::Rect& rect, bool erase)
{
    // Without a window the rectangle cannot be passed on, so the whole view is repainted through
    // the frame.
    if (m_window)
        m_window->InvalidateRect(rect, erase);
    else
        Invalidate();
}

// While an object tracks its own frame it is skipped here. Only the document's first object counts
// as the workpiece, and only when it is of the material kind. Any other object repaints just its
// RepaintRect.
void CTarnvik4View::InvalidateObject(const TextObject& object)
{
    // While an object tracks its own frame, its picture is the frame's business.
    if (object.tracking)
        return;
    if (object.kind == TextObject::KindMaterial && m_document && !m_document->Objects().empty()
        && m_document->Objects().front().get() == &object) {
        invalidateWorkpiece(object);
        return;
    }
    InvalidateRect(object.RepaintRect(), true);
}

CTarnvik4View::WorkpieceLook CTarnvik4View::LookOf(const TextObject& workpiece)
{
    // The rectangle as the workpiece draws it.
    WorkpieceLook look;
    // The two corners are mapped one by one and rounded. NormalizeRect then puts them in order,
    // whichever way the display mapping turns the axes.
    Rect r{RoundToInt(theDisplay.ToDeviceX(workpiece.X)), RoundToInt(theDisplay.ToDeviceY(workpiece.Y)),
           RoundToInt(theDisplay.ToDeviceX(workpiece.X + workpiece.W)),
           RoundToInt(theDisplay.ToDeviceY(workpiece.Y + workpiece.H))};
    NormalizeRect(r);
    look.rect = r;
    // A workpiece that is no TextMaterial keeps shape -1, so invalidateWorkpiece repaints it whole
    // every time.
    if (const auto* material = dynamic_cast<const TextMaterial*>(&workpiece)) {
        look.shape = material->shape;
        look.visible = material->visible;
        look.colour = material->brush ? material->brush->colour : 0;
    }
    // A hidden workpiece counts as unselected, so hiding a selected one changes its look.
    look.selected = workpiece.selected && workpiece.shown;
    return look;
}

void CTarnvik4View::invalidateWorkpiece(const TextObject& workpiece)
{
    const WorkpieceLook now = LookOf(workpiece);
    // The frame's outline and the light area's edge lie within a pixel of
    // the edges: a band this narrow reaches hardly a text on the plate.
    const int32_t reach = 2;
    // A workpiece far outside the view has coordinates at the ends of int.
    auto by = [](int32_t v, int32_t d) {
        // Example: a left edge of INT32_MIN grown by -2 stays at INT32_MIN instead of wrapping
        // round to a large positive value.
        return static_cast<int32_t>(std::clamp<int64_t>(int64_t{v} + d, INT32_MIN, INT32_MAX));
    };
    auto grown = [&](const Rect& r) {
        return Rect{by(r.left, -reach), by(r.top, -reach), by(r.right, reach), by(r.bottom, reach)};
    };
    // This covers the first call (nothing shown yet, shape -1) and any change of rectangle, shape,
    // visibility or colour. Both the old and the new place are grown by the band and repainted, as
    // is the object's own repaint rectangle. The new look is then recorded as shown.
    if (now.shape < 0 || !now.SamePlace(m_workpieceShown)) {
        if (m_workpieceShown.shape >= 0)
            InvalidateRect(grown(m_workpieceShown.rect), true);
        InvalidateRect(grown(now.rect), true);
        InvalidateRect(workpiece.RepaintRect(), true);
        m_workpieceShown = now;
        return;
    }
    // Past this point only the selection can differ from what the picture shows.
    if (now.selected == m_workpieceShown.selected)
        return; // it looks as shown
    const bool wasSelected = m_workpieceShown.selected;
    // The new selection is recorded at once, so the next call compares against it even when the
    // patching below falls back to a repaint.
    m_workpieceShown.selected = now.selected;
    if (!now.visible)
        return; // neither look is drawn
    // Other shapes, or a view without a window to patch, get the whole grown rectangle repainted.
    if (now.shape != TextMaterial::ShapeRectangle || !m_window) {
        InvalidateRect(grown(now.rect), true);
        return;
    }
    // The frame's outline and the edge of the light area are turned from
    // the one look into the other in the picture drawn, the texts over them
    // left as drawn; the strips do not overlap.
    const Rect& r = now.rect;
    // Example: with r = {10,20,110,70} the strips are top {8,18,112,22}, bottom {8,68,112,72},
    // left {8,22,12,68} and right {108,22,112,68}. The side strips start and stop where the top
    // and bottom strips end.
    const Rect band[] = {{by(r.left, -reach), by(r.top, -reach), by(r.right, reach), by(r.top, reach)},
                         {by(r.left, -reach), by(r.bottom, -reach), by(r.right, reach), by(r.bottom, reach)},
                         {by(r.left, -reach), by(r.top, reach), by(r.left, reach), by(r.bottom, -reach)},
                         {by(r.right, -reach), by(r.top, reach), by(r.right, reach), by(r.bottom, -reach)}};
    // The selected flag is switched only for the length of one layer drawing, so drawUnderTexts
    // draws the old or the new look. It is set back before the lambda returns.
    auto& plate = const_cast<TextObject&>(workpiece);
    const bool keptSelected = plate.selected;
    auto drawLayer = [&](platform::DrawSurface& dc, bool asNow) {
        plate.selected = asNow ? keptSelected : wasSelected;
        plate.SettleLayout();
        drawUnderTexts(dc, 1, [](size_t) {});
        plate.selected = keptSelected;
    };
    // If the window cannot redraw the strips, the whole grown rectangle is repainted instead.
    if (!m_window->ReplaceUnderTexts(band, drawLayer)) {
        InvalidateRect(grown(now.rect), true);
        return;
    }
    // Inside the band only the colour of the plate changes under what lies
    // on it: it is swapped in the picture drawn.
    const platform::ColorRef plain = now.colour == TextMaterial::kFillColour ? kPalette[1] : now.colour;
    const platform::ColorRef from = wasSelected ? CRotateBox::kWorkpieceFill : plain;
    const platform::ColorRef to = now.selected ? CRotateBox::kWorkpieceFill : plain;
    // If the swap fails, the whole grown rectangle is repainted.
    if (!m_window->SwapColour(now.rect, from, to))
        InvalidateRect(grown(now.rect), true);
}

platform::DrawSurface* CTarnvik4View::BeginOverlay() { return m_window ? m_window->BeginOverlay() : nullptr; }

bool CTarnvik4View::MoveOverlay(Point offset) { return m_window && m_window->MoveOverlay(offset); }

void CTarnvik4View::EndOverlay()
{
    if (m_window)
        m_window->EndOverlay();
}

// ---- modes ---------------------------------------------------------------------------------------

void CTarnvik4View::LeaveWheelAndPanModes()
{
    // Modes 10 and 11 are the wheel modes and 12 is the pan. The mode steps back once to the mode
    // saved before. If that is still one of them (a pan begun while a wheel mode was on), both the
    // mode and the saved mode drop to 0.
    auto passing = [](int mode) { return mode == 10 || mode == 11 || mode == 12; };
    if (passing(m_mode))
        m_mode = m_previousMode;
    if (passing(m_mode)) {
        m_previousMode = 0;
        m_mode = 0;
    }
}

void CTarnvik4View::BeginPan()
{
    // The mode is saved so the release can return to it. Cursor kind 3 is what OnLButtonUp looks
    // for to end the pan.
    m_previousMode = m_mode;
    m_mode = 12;
    m_cursorKind = 3;
    if (m_window)
        m_window->ShowCursorKind(3);
}

// ---- left press ------------------------------------------------------------------------------------

void CTarnvik4View::OnLButtonDown(unsigned flags, Point point)
{
    CTarnvik4Doc* doc = m_document;
    if (!doc)
        return;
    // A snapshot is taken only while the document is not already recording. Presses made while the
    // flag stays set add none.
    if (!doc->m_undoRecording) {
        doc->m_undoRecording = true;
        doc->SaveUndoSnapshot();
    }
    // Any wheel or pan mode still left over ends here, so the tests below see the mode the user
    // chose.
    LeaveWheelAndPanModes();

    const double worldX = theDisplay.ToWorldX(point.x);
    const double worldY = theDisplay.ToWorldY(point.y);
    if (m_mode == 13) {
        // If the saved mode was also 13 (the command given twice), the view goes back to 0 rather
        // than staying in 13.
        m_mode = m_previousMode == 13 ? 0 : m_previousMode;
        m_cursorKind = 0;
        // With snapping on the origin goes to the grid point the crosshair
        // showed: the texts on the grid stay on it, at the values the fields show.
        double originX = worldX, originY = worldY;
        theDisplay.SnapToGrid(originX, originY);
        doc->SetOrigin(originX, originY);
        doc->UpdateAllObjects();
        Invalidate();
    }
    // Mode 15 places the origin of the background drawing at the pressed world point, in the same
    // way as mode 13.
    if (m_mode == 15) {
        m_mode = m_previousMode == 15 ? 0 : m_previousMode;
        m_cursorKind = 0;
        background::SetOriginAt(*this, worldX, worldY);
        doc->UpdateAllObjects();
        Invalidate();
    }
    // The origin branches may just have set the mode back to 0. In that case the same press then
    // goes on through selection.
    if (m_mode == 0) {
        // A false result means the press was dealt with, and no capture is taken.
        if (!SelectAt(flags, point))
            return;
    }
    // Any other mode, and a pan begun on empty space: the press holds the mouse.
    int32_t x = point.x, y = point.y;
    theDisplay.SnapDevicePoint(x, y);
    if (m_window)
        m_window->SetCapture();
    // The crosshair is erased so that none stays behind while the mouse is captured.
    if (m_crossHair.shown) {
        platform::DrawSurface& dc = acquireSurface();
        m_crossHair.Erase(dc);
        releaseSurface(dc);
    }
}

// The selection steps of a press in mode 0; true when a pan on empty space began.
bool CTarnvik4View::SelectAt(unsigned flags, Point point)
{
    CTarnvik4Doc& doc = *m_document;
    const bool ctrl = (flags & kMkControl) != 0;

    // A press that moved the selection ends here. If the current object is selected, another moved
    // object joins its group. Otherwise the moved object becomes current on its own.
    if (TextObject* moved = doc.TrackMoveSelection(*this, point, flags)) {
        if (m_currentObject && m_currentObject->selected) {
            if (moved != m_currentObject) {
                moved->groupSelected = 1;
                InvalidateObject(*moved);
            }
        } else {
            m_currentObject = moved;
            moved->groupSelected = 0;
            InvalidateObject(*moved);
        }
        SetCurrentObject(m_currentObject);
        return false;
    }

    TextObject* hit = nullptr;
    // With no current object, or with the workpiece current, a plain hit test decides. Otherwise
    // the current object's frame gets the press first.
    if (!m_currentObject || m_currentObject == doc.GetObjectAt(0)) {
        hit = doc.HitTest(*this, point);
    } else {
        int32_t changed = 0;
        TextObject* current = m_currentObject;
        current->SettleLayout();
        // Track returning false means the press missed the frame. A change means the frame was
        // dragged, and the object stays the one hit. Ctrl without a change deselects the current
        // object and leaves none current. Otherwise the frame's box is tested.
        if (!current->Track(point, *this, changed)) {
            hit = doc.HitTest(*this, point);
        } else if (changed) {
            hit = current;
        } else if (ctrl) {
            doc.Select(*current, false);
            current->frame.mode = 0;
            current->groupSelected = 0;
            InvalidateObject(*current);
            SetCurrentObject(nullptr);
            return false;
        } else {
            hit = doc.HitTestBox(point);
        }
    }

    // A press on empty space starts a pan and is the only case that returns true.
    if (!hit) {
        BeginPan();
        return true;
    }
    // With Ctrl the object hit joins the group but the current object stays. Without Ctrl it
    // becomes the current object.
    if (hit != m_currentObject) {
        doc.Select(*hit, true);
        if (!ctrl) {
            doc.RedrawView(this, hit);
            m_currentObject = hit;
        } else {
            hit->groupSelected = 1;
        }
    }
    SetCurrentObject(m_currentObject);
    InvalidateObject(*hit);
    // A press on the workpiece also starts a pan but returns false, so OnLButtonDown takes no
    // capture for it.
    if (hit == doc.GetObjectAt(0)) {
        BeginPan();
    } else if (m_pendingRotate) {
        hit->frame.mode = 1;
        m_pendingRotate = 0;
    }
    return false;
}

// ---- mouse move, release, wheel ------------------------------------------------------------------------

void CTarnvik4View::OnMouseMove(unsigned, Point point)
{
    if (!m_document)
        return;
    // While there is no current object, every move refreshes the panes so they show the workpiece.
    if (!m_currentObject)
        RefreshPanes();
    int32_t x = point.x, y = point.y;
    // Only the pan keeps the raw points; every other mode moves on snapped points.
    if (m_mode != 12)
        theDisplay.SnapDevicePoint(x, y);
    // Snapping is off during the wheel and pan modes. Otherwise it follows the document's grid
    // snap.
    if (m_mode == 10 || m_mode == 11 || m_mode == 12)
        theDisplay.snap = 0;
    else
        theDisplay.snap = m_document->m_gridSnap;
    // The status position is skipped while the scale is 0.
    if (m_frame && theDisplay.scale != 0)
        m_frame->SetStatusPosition(theDisplay.ToWorldX(x), theDisplay.ToWorldY(y));
    // Cursor kind 1 is set by the set-origin command. Its crosshair follows the snapped pointer.
    if (m_cursorKind == 1) {
        platform::DrawSurface& dc = acquireSurface();
        m_crossHair.Move(dc, Point{x, y});
        releaseSurface(dc);
    }
    // The display origin moves against the world distance the pointer covered since the last move.
    if (m_mode == 12 && theDisplay.scale != 0) {
        const double dx = theDisplay.ToWorldX(x) - theDisplay.ToWorldX(m_lastPointer.x);
        const double dy = theDisplay.ToWorldY(y) - theDisplay.ToWorldY(m_lastPointer.y);
        theDisplay.x0 -= dx;
        theDisplay.y0 -= dy;
        m_document->UpdateAllObjects();
        // The drawing follows the pointer: once the grid has left the
        // picture, the picture drawn moves along and only what comes into
        // view is drawn.
        if (m_gridInPicture || !m_window || !m_window->ScrollPicture(x - m_lastPointer.x, y - m_lastPointer.y))
            Invalidate();
    }
    // The stored point is the pan's anchor and the wheel zoom's centre. It is also the cursor
    // position of a view without a window.
    m_lastPointer = Point{x, y};
}

void CTarnvik4View::OnLButtonUp(unsigned, Point)
{
    // Cursor kind 3 marks a pan started by BeginPan. Its end restores the cursor and repaints the
    // whole view.
    if (m_cursorKind == 3) {
        m_cursorKind = 0;
        if (m_window)
            m_window->ShowCursorKind(0);
        if (m_document)
            m_document->UpdateAllObjects();
        Invalidate();
    }
    LeaveWheelAndPanModes();
    if (m_window)
        m_window->ReleaseCapture();
}

void CTarnvik4View::OnMouseLeave()
{
    if (!m_crossHair.shown)
        return;
    platform::DrawSurface& dc = acquireSurface();
    m_crossHair.Erase(dc);
    releaseSurface(dc);
}

bool CTarnvik4View::OnMouseWheel(unsigned flags, int delta, Point)
{
    // A negative stored pointer position, or the left button held down, leaves the wheel
    // unhandled.
    if (m_lastPointer.x < 0 || m_lastPointer.y < 0 || (flags & kMkLButton))
        return false;
    const int wheelMode = delta >= 0 ? 10 : 11;
    // The previous mode is saved only when no wheel mode is already on. A run of wheel steps
    // therefore keeps the mode from before the first step.
    if (m_mode != 10 && m_mode != 11)
        m_previousMode = m_mode;
    m_mode = wheelMode;
    if (delta >= 0)
        theDisplay.ZoomInAt(m_lastPointer.x, m_lastPointer.y);
    else
        theDisplay.ZoomOutAt(m_lastPointer.x, m_lastPointer.y);
    if (m_document)
        m_document->UpdateAllObjects();
    Invalidate();
    return true;
}

bool CTarnvik4View::OnSetCursor()
{
    // The frame sets the cursor only in mode 0 with a current object that is not the workpiece.
    // Everything else returns false.
    if (m_mode != 0 || !m_currentObject || !m_document || m_currentObject == m_document->GetObjectAt(0))
        return false;
    m_currentObject->SettleLayout();
    return m_currentObject->frame.SetCursorForHit(*this, 1) != 0;
}

// ---- keys ------------------------------------------------------------------------------------------------

bool CTarnvik4View::OnKeyDown(unsigned key, unsigned, unsigned flags)
{
    const bool repeated = (flags & kKeyRepeated) != 0;
    // A view without a frame counts as having no selection.
    const int selectionCount = m_frame ? m_frame->GetSelectionCount() : 0;
    switch (key) {
    case kVkSpace:
        // Auto-repeat is ignored. Holding Space puts a lone current object's frame in mode 1, and
        // OnKeyUp sets it back.
        if (repeated)
            return false;
        if (selectionCount <= 1 && m_currentObject && m_currentObject->frame.mode == 0) {
            m_currentObject->frame.mode = 1;
            InvalidateObject(*m_currentObject);
        }
        return true;
    case kVkEscape:
        // A held Esc (auto-repeat) drops any mode, cursor and capture. A single press only returns
        // the current frame to mode 0 and refreshes the panes.
        if (repeated) {
            m_cursorKind = 0;
            m_mode = 0;
            if (m_window) {
                m_window->ShowCursorKind(0);
                m_window->ReleaseCapture();
            }
            return true;
        }
        if (m_currentObject) {
            m_currentObject->frame.mode = 0;
            InvalidateObject(*m_currentObject);
            RefreshPanes();
        }
        return true;
    case kVkDelete:
        if (m_document)
            m_document->DeleteSelected();
        return true;
    default:
        return false;
    }
}

bool CTarnvik4View::OnKeyUp(unsigned key, unsigned, unsigned)
{
    if (key != kVkSpace)
        return false;
    // Releasing Space ends the rotation frame that OnKeyDown turned on.
    if (m_currentObject && m_currentObject->frame.mode != 0) {
        m_currentObject->frame.mode = 0;
        InvalidateObject(*m_currentObject);
    }
    return true;
}

// ---- commands ------------------------------------------------------------------------------------------

void CTarnvik4View::OnEditBtnSetorigin()
{
    // The saved mode is what a press in mode 13 returns to.
    m_previousMode = m_mode;
    m_mode = 13;
    m_cursorKind = 1;
    if (m_window)
        m_window->ShowCursorKind(1);
}

void CTarnvik4View::OnUpdateEditBtnSetorigin(platform::CommandUI& ui) { ui.SetCheck(m_mode == 13 ? 1 : 0); }

void CTarnvik4View::OnEditBtnRotate()
{
    // For a selected current text that is not the workpiece, the rotation frame toggles at once.
    // Otherwise the request waits for the next press (see SelectAt).
    if (m_currentObject && m_currentObject->selected && m_document
        && m_currentObject != m_document->GetObjectAt(0)) {
        m_currentObject->frame.mode = m_currentObject->frame.mode ? 0 : 1;
        m_pendingRotate = 0;
        Invalidate();
    } else {
        m_pendingRotate = 1;
    }
}

void CTarnvik4View::OnUpdateEditBtnRotate(platform::CommandUI& ui)
{
    // With no current object the command's state is left as it was.
    if (!m_currentObject)
        return;
    if (m_frame && m_frame->GetSelectionCount() > 1) {
        ui.Enable(false);
        return;
    }
    if (isText(m_currentObject)) {
        ui.Enable(true);
        ui.SetCheck(m_currentObject->frame.mode != 0 ? 1 : 0);
    } else {
        ui.Enable(false);
    }
}

void CTarnvik4View::SetCurrentText(TextObject* object)
{
    // Without a document, only the object's flag changes.
    auto select = [this](TextObject& o, bool on) {
        if (m_document)
            m_document->Select(o, on);
        else
            o.selected = on ? 1 : 0;
    };
    if (object)
        select(*object, true);
    // The former current object is deselected and its frame and group mark are reset, but only
    // when it differs. Passing the current object again keeps it selected.
    if (m_currentObject && m_currentObject != object) {
        select(*m_currentObject, false);
        m_currentObject->frame.mode = 0;
        m_currentObject->groupSelected = 0;
    }
    SetCurrentObject(object);
}

void CTarnvik4View::RegisterInputCommands()
{
    using platform::CommandTarget;
    auto& d = platform::commands();
    // Each handler captures this, so the command route calls into this view for as long as the
    // registration stands.
    d.on(CommandTarget::View, kEditBtnSetorigin, [this] { OnEditBtnSetorigin(); });
    d.onUpdate(CommandTarget::View, kEditBtnSetorigin, [this](platform::CommandUI& ui) { OnUpdateEditBtnSetorigin(ui); });
    d.on(CommandTarget::View, kEditBtnRotate, [this] { OnEditBtnRotate(); });
    d.onUpdate(CommandTarget::View, kEditBtnRotate, [this](platform::CommandUI& ui) { OnUpdateEditBtnRotate(ui); });
}
