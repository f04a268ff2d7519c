// The align commands of the Edit category and the transfer and comparison of
// the milling parameters of the selected texts. The reference is the view's
// current text; the targets are the other selected objects from element 1 on.
#include "document/CTarnvik4Doc.h"

#include "document/CTarnvik4View.h"
#include "model/PlaneGeometry.h"
#include "platform/MessageHook.h"
#include "shared/LangText.h"

#include <algorithm>
#include <functional>

namespace {

std::function<void()>& alignInfoRunner()
{
    static std::function<void()> runner;
    return runner;
}

// World extents of an object as left by its last layout (Y up).
double extLeft(const TextObject& o) { return std::min(o.measuredExtents.left, o.measuredExtents.right); }
double extRight(const TextObject& o) { return std::max(o.measuredExtents.left, o.measuredExtents.right); }
double extBottom(const TextObject& o) { return std::min(o.measuredExtents.top, o.measuredExtents.bottom); }
double extTop(const TextObject& o) { return std::max(o.measuredExtents.top, o.measuredExtents.bottom); }

// From an object's position to the middle of its frame, in world units: an
// arc text's position is the arc's centre already.
double centreOffsetX(const TextObject& o) { return o.onArc ? 0.0 : o.FrameCentreOffset().x; }
double centreOffsetY(const TextObject& o) { return o.onArc ? 0.0 : o.FrameCentreOffset().y; }

// The position that brings an edge of the target onto the same edge of the
// reference: the reference's own position, shifted by how far the two
// edges lie from their positions (equal shapes: exactly the reference's).
double placeOnto(double refPos, double refEdge, double pos, double edge)
{
    return KeptDecimals(refPos + ((refEdge - refPos) - (edge - pos)));
}

void showReferenceMessage(const char* key)
{
    platform::showMessageBoxA(GetLangText(key), "", platform::MB_OK | platform::MB_ICONINFORMATION);
}

} // namespace

void CTarnvik4Doc::SetAlignInfoDialogRunner(std::function<void()> runner) { alignInfoRunner() = std::move(runner); }

void CTarnvik4Doc::OnEditBtnAligninfo()
{
    if (alignInfoRunner())
        alignInfoRunner()();
}

int CTarnvik4Doc::CountSelectedForAlign() const
{
    if (!m_view || !m_view->m_currentObject)
        return 0;
    const TextObject* current = m_view->m_currentObject;
    int n = 1;
    for (size_t i = 1; i < m_objects.size(); ++i)
        if (m_objects[i]->selected && m_objects[i].get() != current)
            ++n;
    return n;
}

namespace {

// The frame of the align commands: every target changed in array order; the
// command as a whole is one undo snapshot.
template <typename Change>
void alignTargets(CTarnvik4Doc& doc, const TextObject* reference, Change change)
{
    auto& objects = doc.Objects();
    bool changed = false;
    for (size_t i = 1; i < objects.size(); ++i) {
        TextObject& target = *objects[i];
        if (!target.selected || &target == reference)
            continue;
        // Repainted where it was and where it went.
        if (doc.GetView())
            doc.GetView()->InvalidateObject(target);
        change(target);
        if (doc.GetView())
            doc.GetView()->InvalidateObject(target);
        changed = true;
    }
    if (changed)
        doc.SetModifiedFlag(true);
}

} // namespace

namespace {

// Left, Right, Top, Bottom, Height and Width: with the current text alone,
// the workpiece is the reference; null without a current object.
const TextObject* boxReference(CTarnvik4Doc& doc)
{
    CTarnvik4View* view = doc.GetView();
    if (!view || !view->m_currentObject)
        return nullptr;
    return doc.CountSelectedForAlign() == 1 ? doc.Objects().front().get() : view->m_currentObject;
}

} // namespace

void CTarnvik4Doc::AlignLeft()
{
    const TextObject* ref = boxReference(*this);
    if (!ref)
        return;
    alignTargets(*this, ref, [&](TextObject& t) { t.MoveTo(placeOnto(ref->X, extLeft(*ref), t.X, extLeft(t)), t.Y); });
}

void CTarnvik4Doc::AlignRight()
{
    const TextObject* ref = boxReference(*this);
    if (!ref)
        return;
    alignTargets(*this, ref, [&](TextObject& t) { t.MoveTo(placeOnto(ref->X, extRight(*ref), t.X, extRight(t)), t.Y); });
}

void CTarnvik4Doc::AlignTop()
{
    const TextObject* ref = boxReference(*this);
    if (!ref)
        return;
    alignTargets(*this, ref, [&](TextObject& t) { t.MoveTo(t.X, placeOnto(ref->Y, extTop(*ref), t.Y, extTop(t))); });
}

void CTarnvik4Doc::AlignBottom()
{
    const TextObject* ref = boxReference(*this);
    if (!ref)
        return;
    alignTargets(*this, ref, [&](TextObject& t) { t.MoveTo(t.X, placeOnto(ref->Y, extBottom(*ref), t.Y, extBottom(t))); });
}

void CTarnvik4Doc::AlignHeight()
{
    const TextObject* ref = boxReference(*this);
    if (!ref)
        return;
    double refW = 0.0, refH = 0.0;
    ref->GetSize(refW, refH);
    alignTargets(*this, ref, [&](TextObject& t) {
        double w = 0.0, h = 0.0;
        t.GetSize(w, h);
        t.SetSize(w, refH);
    });
}

void CTarnvik4Doc::AlignWidth()
{
    const TextObject* ref = boxReference(*this);
    if (!ref)
        return;
    double refW = 0.0, refH = 0.0;
    ref->GetSize(refW, refH);
    alignTargets(*this, ref, [&](TextObject& t) {
        double w = 0.0, h = 0.0;
        t.GetSize(w, h);
        t.SetSize(refW, h);
    });
}

void CTarnvik4Doc::AlignAngle()
{
    if (!m_view || !m_view->m_currentObject)
        return;
    if (CountSelectedForAlign() == 1) {
        showReferenceMessage("You have to select a text object as reference for Angle Align");
        OnEditBtnAligninfo();
        return;
    }
    const TextObject* ref = m_view->m_currentObject;
    const double a = ref->angle;
    alignTargets(*this, ref, [a](TextObject& t) { t.SetAngleKeepCenter(a); });
}

void CTarnvik4Doc::AlignRadius()
{
    if (!m_view || !m_view->m_currentObject)
        return;
    if (CountSelectedForAlign() == 1) {
        showReferenceMessage("You have to select a text object as reference for Radius Align");
        OnEditBtnAligninfo();
        return;
    }
    const TextObject* ref = m_view->m_currentObject;
    if (!ref->onArc)
        return;
    const double r = ref->radius;
    auto& objects = m_objects;
    bool changed = false;
    for (size_t i = 1; i < objects.size(); ++i) {
        TextObject& t = *objects[i];
        if (!t.selected || &t == ref || !t.onArc)
            continue;
        m_view->InvalidateObject(t);
        t.SetRadius(r);
        m_view->InvalidateObject(t);
        changed = true;
    }
    if (changed)
        SetModifiedFlag(true);
}

namespace {

// Center X and Center Y share their steps; the axis picks the coordinate.
// Everything is computed from the world values the texts keep, so that a
// centred text is centred at every zoom.
struct Axis {
    double TextObject::*pos;
    double (*centreOffset)(const TextObject&);
    double (*extMin)(const TextObject&);
    double (*extMax)(const TextObject&);
};

void alignCentre(CTarnvik4Doc& doc, const Axis& axis)
{
    CTarnvik4View* view = doc.GetView();
    if (!view || !view->m_currentObject)
        return;
    TextObject* ref = view->m_currentObject;
    auto& objects = doc.Objects();
    // (When every text lies on an arc, the centres are the positions.)
    // The object's frame centre onto the reference's: the reference's
    // position shifted by the difference of the two offsets, so that a text
    // of the reference's shape gets the reference's very position.
    auto centreOn = [&](TextObject& t, double pos, double offset) {
        double x = t.X, y = t.Y;
        (axis.pos == &TextObject::X ? x : y) = KeptDecimals(pos + (offset - axis.centreOffset(t)));
        t.MoveTo(x, y);
    };
    bool anyTarget = false;
    for (size_t i = 1; i < objects.size(); ++i) {
        TextObject& t = *objects[i];
        if (!t.selected || &t == ref)
            continue;
        anyTarget = true;
        view->InvalidateObject(t);
        centreOn(t, ref->*axis.pos, axis.centreOffset(*ref));
        view->InvalidateObject(t);
    }
    if (anyTarget) {
        doc.SetModifiedFlag(true);
        return;
    }
    const TextObject& workpiece = *objects.front();
    const double middle = axis.extMin(workpiece) + (axis.extMax(workpiece) - axis.extMin(workpiece)) * 0.5;
    view->InvalidateObject(*ref);
    centreOn(*ref, middle, 0.0);
    view->InvalidateObject(*ref);
    doc.SetModifiedFlag(true);
}

} // namespace

void CTarnvik4Doc::AlignCenterX() { alignCentre(*this, Axis{&TextObject::X, centreOffsetX, extLeft, extRight}); }

void CTarnvik4Doc::AlignCenterY() { alignCentre(*this, Axis{&TextObject::Y, centreOffsetY, extBottom, extTop}); }

void CTarnvik4Doc::MoveSelection(double dx, double dy, bool mark)
{
    bool moved = false;
    for (size_t i = m_objects.size(); i-- > 1;) {
        TextObject& o = *m_objects[i];
        if (o.selected && o.groupSelected) {
            o.MoveTo(o.X + dx, o.Y + dy);
            moved = true;
        }
    }
    if (moved && mark)
        SetModifiedFlag(true);
}

namespace {

// The selected object without the co-selected flag nearest the end of the
// array (element 0 not included); null when there is none.
TextObject* formatReference(const std::vector<TextObject*>& selected, const TextObject* workpiece)
{
    for (size_t i = selected.size(); i-- > 0;)
        if (selected[i] != workpiece && !selected[i]->groupSelected)
            return selected[i];
    return nullptr;
}

} // namespace

void CTarnvik4Doc::CopyFormatToSelection()
{
    const std::vector<TextObject*> selected = SelectedObjects();
    const TextObject* workpiece = m_objects.empty() ? nullptr : m_objects.front().get();
    const TextObject* ref = formatReference(selected, workpiece);
    if (!ref)
        return;
    const CFrasParams& p = ref->params;
    for (TextObject* o : selected) {
        if (o == workpiece || o == ref)
            continue;
        o->params.ToolDia = p.ToolDia;
        o->params.DepthZ = p.DepthZ;
        o->params.FeedXY = p.FeedXY;
        o->params.FeedZ = p.FeedZ;
        o->params.FastHeightZ = p.FastHeightZ;
        o->params.CharSpace = p.CharSpace;
        o->params.Speed = p.Speed;
        o->params.ToolNr = p.ToolNr;
    }
    SetModifiedFlag(true);
}

bool CTarnvik4Doc::CompareSelectionFormat(bool& toolDia, bool& depthZ, bool& feedXY, bool& feedZ, bool& fastHeightZ,
                                          bool& rotation, bool& speed, bool& toolNr)
{
    toolDia = depthZ = feedXY = feedZ = fastHeightZ = rotation = speed = toolNr = false;
    const std::vector<TextObject*> selected = SelectedObjects();
    const TextObject* workpiece = m_objects.empty() ? nullptr : m_objects.front().get();
    const TextObject* ref = formatReference(selected, workpiece);
    if (!ref)
        return false;
    const CFrasParams& r = ref->params;
    for (const TextObject* o : selected) {
        if (o == workpiece || o == ref)
            continue;
        const CFrasParams& p = o->params;
        toolDia = toolDia || p.ToolDia != r.ToolDia;
        depthZ = depthZ || p.DepthZ != r.DepthZ;
        feedXY = feedXY || p.FeedXY != r.FeedXY;
        feedZ = feedZ || p.FeedZ != r.FeedZ;
        fastHeightZ = fastHeightZ || p.FastHeightZ != r.FastHeightZ;
        rotation = rotation || (p.Speed < 0 && r.Speed > 0) || (p.Speed > 0 && r.Speed < 0);
        speed = speed || (p.Speed != r.Speed && p.Speed != -r.Speed);
        toolNr = toolNr || p.ToolNr != r.ToolNr;
    }
    return toolDia || depthZ || feedXY || feedZ || fastHeightZ || rotation || speed || toolNr;
}
