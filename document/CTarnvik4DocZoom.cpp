// The document's view commands: Zoom Fit and Zoom Out, the grid steps and
// snap of the ribbon, the grid display, and the scaling of the selected texts.
#include "document/CTarnvik4Doc.h"

#include "document/CTarnvik4View.h"
#include "document/DocumentFrame.h"
#include "model/CMMDisplay.h"
#include "model/PlaneGeometry.h"
#include "platform/CommandDispatcher.h"
#include "platform/DialogItems.h"
#include "shared/FuncMix.h"
#include "shared/SettingsFile.h"
#include "shared/SettingsStore.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int kGridEditX = 32796; // ID_VIEW_SPIN_GRIDX
constexpr int kGridEditY = 32798; // ID_VIEW_SPIN_GRIDY

// One grid step edit: the typed value, or the edit's value one step further
// the way the pressed arrow points, becomes the grid step.
void changeGridStep(DocumentFrame* frame, int editId, const char* settingKey, double& step, CTarnvik4View* view)
{
    platform::RibbonEdits* ribbon = frame ? frame->Ribbon() : nullptr;
    if (!ribbon)
        return;
    double value = 0.0;
    if (!FuncMix::GetRibbonDouble(*ribbon, editId, -100.0, 100.0, &value)) {
        FuncMix::SetRibbonDouble(*ribbon, editId, CTarnvik4Doc::kGridStepDecimals, step);
        return;
    }
    const int arrow = ribbon->PressedSpinArrow(editId);
    double newStep = value;
    if (arrow != platform::RibbonEdits::kSpinNone)
        newStep = FuncMix::SpinStep(value, arrow == platform::RibbonEdits::kSpinDown);
    else if (std::fabs(value - step) < 0.001)
        return;
    // No step of 0 or below is kept (nor stored: the start would not read it).
    if (newStep < 0.0001)
        newStep = 1.0;
    {
        shared::SettingsAction action("The grid step was not saved.");
        WriteSettingDouble(1, settingKey, newStep);
    }
    FuncMix::SetRibbonDouble(*ribbon, editId, CTarnvik4Doc::kGridStepDecimals, newStep);
    step = newStep;
    if (view && view->m_gridShown)
        view->Invalidate();
}

} // namespace

void CTarnvik4Doc::ZoomFit()
{
    double minX = std::numeric_limits<double>::max(), minY = std::numeric_limits<double>::max();
    double maxX = std::numeric_limits<double>::lowest(), maxY = std::numeric_limits<double>::lowest();
    for (auto& object : m_objects) {
        // An object unchanged since its last measure pass (a zoom changes
        // nothing it measures) would measure the same again.
        if (!object->ExtentsCurrent())
            object->MeasureExtents();
        const CDoubleRect& e = object->measuredExtents;
        minX = std::min({minX, e.left, e.right});
        maxX = std::max({maxX, e.left, e.right});
        minY = std::min({minY, e.top, e.bottom});
        maxY = std::max({maxY, e.top, e.bottom});
    }
    if (m_objects.empty())
        return;
    theDisplay.ZoomToBox(minX, minY, maxX, maxY);
    UpdateAllObjects();
    if (m_view)
        m_view->Invalidate();
}

void CTarnvik4Doc::ZoomOut()
{
    theDisplay.ZoomOut();
    UpdateAllObjects();
    if (m_view)
        m_view->Invalidate();
}

void CTarnvik4Doc::OnViewSpinGridx()
{
    changeGridStep(m_frame, kGridEditX, "ID_VIEW_SPIN_GRIDX", theDisplay.gridX, m_view);
}

void CTarnvik4Doc::OnViewSpinGridy()
{
    changeGridStep(m_frame, kGridEditY, "ID_VIEW_SPIN_GRIDY", theDisplay.gridY, m_view);
}

void CTarnvik4Doc::OnViewChkGridsnap()
{
    m_gridSnap = m_gridSnap == 1 ? 0 : 1;
    theDisplay.snap = m_gridSnap;
    shared::SettingsAction action("The choice Snap was not saved.");
    WriteSettingInt(1, "ID_VIEW_CHK_GRIDSNAP", m_gridSnap);
}

void CTarnvik4Doc::OnUpdateViewChkGridsnap(platform::CommandUI& ui) { ui.SetCheck(m_gridSnap == 1 ? 1 : 0); }

void CTarnvik4Doc::OnViewChkGridshow()
{
    if (!m_view)
        return;
    m_view->m_gridShown = m_view->m_gridShown == 1 ? 0 : 1;
    m_view->Invalidate();
}

void CTarnvik4Doc::OnUpdateViewChkGridshow(platform::CommandUI& ui)
{
    ui.SetCheck(m_view && m_view->m_gridShown == 1 ? 1 : 0);
}

int CTarnvik4Doc::ScaleSelection(double percent)
{
    if (percent == 0.0)
        return 1;
    if (percent < 0.0)
        return 0;
    // The fixed point is the current text (the selected one without the
    // co-selected flag) that lies lowest in the array; the others keep their
    // places about it, scaled. Its anchor may sit on an axis: scaling about
    // it works the same there.
    double fixedX = 0.0, fixedY = 0.0;
    for (size_t i = m_objects.size(); i-- > 1;) {
        const TextObject& o = *m_objects[i];
        if (o.selected && !o.groupSelected) {
            fixedX = o.X;
            fixedY = o.Y;
        }
    }
    for (size_t i = m_objects.size(); i-- > 1;) {
        TextObject& o = *m_objects[i];
        if (!o.selected)
            continue;
        double w = 0.0, h = 0.0;
        o.GetSize(w, h);
        // By the percent itself (60 at 110 % is 66, not 66.00000000000001).
        auto scaled = [percent](double v) { return KeptDecimals(v * percent / 100.0); };
        o.SetSize(scaled(w), scaled(h));
        // The current text stays exactly where it is; nothing goes to the grid.
        o.MoveTo(o.X == fixedX ? fixedX : KeptDecimals(fixedX + scaled(o.X - fixedX)),
                 o.Y == fixedY ? fixedY : KeptDecimals(fixedY + scaled(o.Y - fixedY)));
        if (o.onArc) {
            const double r = scaled(o.radius);
            if (r != 0.0)
                o.radius = r;
            o.GetSize(w, h);
            o.SetSize(w, h);
        }
    }
    return 1;
}
