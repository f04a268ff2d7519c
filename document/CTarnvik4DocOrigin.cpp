// Two operations that rebuild the placement of objects in one step: moving
// the world origin to a clicked point, and putting a text rebuilt with another
// font in the place of the current text.
#include "document/CTarnvik4Doc.h"

#include "document/CTarnvik4View.h"
#include "model/CMMDisplay.h"

#include <algorithm>

void CTarnvik4Doc::SetOrigin(double x, double y)
{
    // Everything moves by the same offset, the background drawing too, so
    // that nothing moves against anything else; nothing goes to the grid.
    for (auto& object : m_objects) {
        TextObject& o = *object;
        o.MoveBy(-x, -y);
        if (o.kind == TextObject::KindMaterial) {
            m_materialX = o.X;
            m_materialY = o.Y;
        }
    }
    if (m_view && m_view->m_background)
        m_view->m_background->MoveOriginTo(x, y);
    theDisplay.x0 -= x;
    theDisplay.y0 -= y;
    // Every position the file stores has changed: a change to save and to undo.
    SetModifiedFlag(true);
}

void CTarnvik4Doc::ApplyPaneToSelection(std::unique_ptr<TextObject> newText)
{
    // Without a current text there is nothing to replace; the new text goes.
    if (!m_view || !newText || m_objects.empty())
        return;
    TextObject* old = m_view->m_currentObject;
    if (!old || !old->IsText())
        return;
    auto place = std::find_if(m_objects.begin() + 1, m_objects.end(),
                              [old](const std::unique_ptr<TextObject>& o) { return o.get() == old; });
    if (place == m_objects.end())
        return;
    m_view->m_currentObject = nullptr;

    double w = 0.0, h = 0.0;
    old->GetSize(w, h);
    TextObject& text = *newText;
    if (old->angle == 0.0) {
        text.MoveTo(old->X, old->Y);
        text.SetSize(w, h);
    } else {
        text.SetArcGeometry(old->X, old->Y, w, h, old->angle, old->endAngle, old->radius);
        text.SetAngle(old->angle);
    }
    if (old->onArc) {
        text.onArc = 1;
        text.frame.isArc = 1;
        text.SetArcGeometry(old->X, old->Y, w, h, old->angle, old->endAngle, old->radius);
    }
    text.mirrorX = old->mirrorX;
    text.mirrorY = old->mirrorY;
    // A rotation centre the user placed stays, and so do the rotation handles.
    text.frame.mode = old->frame.mode;
    if (old->frame.customCentre == 1 || old->frame.rotated == 1) {
        text.frame.customCentre = old->frame.customCentre;
        text.frame.rotated = old->frame.rotated;
        text.frame.centreWorld = old->frame.centreWorld;
        text.UpdateRect();
    }

    *place = std::move(newText);
    m_view->Invalidate();
    SetModifiedFlag(true);
}
