/*
 * Runs the wizard page that places a text along an arc: it shows four pictures, fills the centre,
 * radius, height and angle fields, and checks each field as it loses focus. The driver may call
 * SetValues before the page opens; OnPageActivated then writes those values into the fields,
 * otherwise fixed default texts. The direction radios 1051 and 1052 choose which picture of each
 * pair is visible. The mode radios 1175 and 1176 decide whether field 1055 holds the second angle
 * or the box angle, and m_RadioMode and m_Flags follow them.
 */
#include "shell/CWizPageArcTxt.h"

#include "platform/CommandDispatcher.h"
#include "shared/EntryLimits.h"
#include "shared/FuncMix.h"
#include "shell/CCamParamDlg2.h"
#include "shared/LangText.h"
#include "shell/CWizPageHorizTxt.h"
#include "shell/WizardTables.h"

#include <QWidget>

namespace {
// The bounds of shared::kAnyNumber, for the centre coordinates, which have no range of their own.
constexpr double kNoLower = shared::kAnyNumber.min;
constexpr double kNoUpper = shared::kAnyNumber.max;
}

CWizPageArcTxt::CWizPageArcTxt()
    : CWizardPage(wizard::ArcPage(), 3)
{
    wizard::ShowPicture(Panel(), 1041, 344);
    wizard::ShowPicture(Panel(), 1058, 345);
    wizard::ShowPicture(Panel(), 1059, 375);
    wizard::ShowPicture(Panel(), 1060, 376);
    DoDataExchange();
}

void CWizPageArcTxt::SetValues(int flags, double x, double y, double r, double h, double a1, double a2,
                               double boxAngle)
{
    m_EditX = x, m_EditY = y, m_EditR = r, m_EditH = h, m_EditA1 = a1, m_EditA2 = a2;
    m_EditBoxW = boxAngle;
    m_Flags = flags;
    // Bit 2 of the flags picks box mode: flags 2 or 3 give mode 2, flags 1 gives mode 1.
    m_RadioMode = (flags & 2) ? 2 : 1;
    // Each call starts at clockwise; only a later click on 1052 clears it.
    m_bClockwise = true;
    m_bValuesSet = true;
}

void CWizPageArcTxt::DoDataExchange()
{
    Panel().ApplyTexts([](const std::string& key) { return GetLangText(key); });
    // The label of field 1055 follows the mode.
    Panel().SetItemText(1056, GetLangText(m_RadioMode == 2 ? "IDC_ARCTXT_STATIC_BOXANG" : "IDC_ARCTXT_STATIC_A2"));
    SetPageTitle(GetLangText("IDD_WIZPAGE_VertTxt"));
}

intptr_t CWizPageArcTxt::OnPageActivated(uintptr_t, intptr_t)
{
    platform::ControlPanel& panel = Panel();
    // The lower bounds OnKillFocus checks radius and height against, set again on each activation.
    m_MinH = 0.001;
    m_MinR = 0.001;
    if (m_bValuesSet && !m_bClockwise) {
        panel.CheckItem(1052, 1);
        OnRadioCCW();
    } else {
        panel.CheckItem(1051, 1);
        OnRadioCW();
    }
    // Runs after the direction handler, rechecks the direction radios and writes A2 or the box
    // angle into field 1055.
    if (m_RadioMode == 1)
        OnRadioModeNormal();
    else
        OnRadioModeBox();
    if (m_bValuesSet) {
        FuncMix::SetDlgDouble(panel, 1043, m_EditX);
        FuncMix::SetDlgDouble(panel, 1045, m_EditY);
        FuncMix::SetDlgDouble(panel, 1047, m_EditR);
        FuncMix::SetDlgDouble(panel, 1049, m_EditH);
        // Field 1055 is left out here because the mode handler just filled it from the member of
        // the current mode.
        FuncMix::SetDlgDouble(panel, 1053, m_EditA1);
    } else {
        // These defaults are only field texts: the members stay 0 until each field is checked, and
        // with m_bValuesSet still false the pictures do not turn.
        const char* texts[] = {"0", "0", "40", "50", "145", "45"};
        const int ids[] = {1043, 1045, 1047, 1049, 1053, 1055};
        for (int k = 0; k < 6; ++k)
            panel.SetItemText(ids[k], texts[k]);
    }
    ShowAngles();
    return 0;
}

void CWizPageArcTxt::ShowAngles()
{
    if (!m_bValuesSet)
        return;
    // All four pictures get their angles whether shown or hidden, so a change of direction shows
    // current values at once.
    for (int id : {1041, 1058})
        wizard::SetPictureValues(Panel(), id, {m_EditA1, m_EditA2});
    for (int id : {1059, 1060})
        wizard::SetPictureValues(Panel(), id, {m_EditA1, m_EditBoxW});
}

void CWizPageArcTxt::OnRadioCW()
{
    platform::ControlPanel& panel = Panel();
    panel.ShowItem(1041, true);
    panel.ShowItem(1059, true);
    panel.ShowItem(1058, false);
    panel.ShowItem(1060, false);
    m_bClockwise = true;
    // The mode radios are set again from m_RadioMode so they stay in step after a direction
    // change.
    panel.CheckItem(m_RadioMode == 1 ? 1175 : 1176, 1);
    panel.CheckItem(m_RadioMode == 1 ? 1176 : 1175, 0);
}

void CWizPageArcTxt::OnRadioCCW()
{
    platform::ControlPanel& panel = Panel();
    panel.ShowItem(1058, true);
    panel.ShowItem(1060, true);
    panel.ShowItem(1041, false);
    panel.ShowItem(1059, false);
    m_bClockwise = false;
    panel.CheckItem(m_RadioMode == 1 ? 1175 : 1176, 1);
    panel.CheckItem(m_RadioMode == 1 ? 1176 : 1175, 0);
}

void CWizPageArcTxt::OnRadioModeNormal()
{
    platform::ControlPanel& panel = Panel();
    m_RadioMode = 1;
    m_Flags = 1;
    panel.CheckItem(1175, 1);
    panel.CheckItem(1176, 0);
    panel.SetItemText(1056, GetLangText("IDC_ARCTXT_STATIC_A2"));
    // Each mode keeps its own member, so switching swaps the value in field 1055: the second angle
    // here, the box angle in OnRadioModeBox.
    FuncMix::SetDlgDouble(panel, 1055, m_EditA2);
    panel.CheckItem(m_bClockwise ? 1051 : 1052, 1);
    panel.CheckItem(m_bClockwise ? 1052 : 1051, 0);
}

void CWizPageArcTxt::OnRadioModeBox()
{
    platform::ControlPanel& panel = Panel();
    m_RadioMode = 2;
    m_Flags = 2;
    panel.CheckItem(1176, 1);
    panel.CheckItem(1175, 0);
    panel.SetItemText(1056, GetLangText("IDC_ARCTXT_STATIC_BOXANG"));
    FuncMix::SetDlgDouble(panel, 1055, m_EditBoxW);
    panel.CheckItem(m_bClockwise ? 1051 : 1052, 1);
    panel.CheckItem(m_bClockwise ? 1052 : 1051, 0);
}

void CWizPageArcTxt::OnButtonMillParam()
{
    auto& dialog = CWizPageHorizTxt::CamParamDialog();
    m_MillParamChanged = dialog ? dialog(m_MillParams) : RunCamParamDialog(m_MillParams);
}

void CWizPageArcTxt::OnNotify(int id, int code)
{
    if (code != platform::kNotifyClicked)
        return;
    switch (id) {
    case 1051: OnRadioCW(); break;
    case 1052: OnRadioCCW(); break;
    case 1175: OnRadioModeNormal(); break;
    case 1176: OnRadioModeBox(); break;
    case 1042: OnButtonMillParam(); break;
    default: break;
    }
}

void CWizPageArcTxt::CheckField(int edit, int label, double min, double max, double& member)
{
    double value = 0.0;
    // A rejected value leaves the member as it was and, below, sends the focus back to the field.
    const bool accepted = FuncMix::GetWndDoubleInRange(Panel(), edit, label, min, max, &value);
    FieldChecked(edit, accepted);
    if (accepted) {
        member = value;
        ShowAngles();
        return;
    }
    if (QWidget* w = Panel().control(edit))
        w->setFocus();
}

void CWizPageArcTxt::OnKillFocus(int id)
{
    switch (id) {
    case 1043: CheckField(1043, 1044, kNoLower, kNoUpper, m_EditX); break;
    case 1045: CheckField(1045, 1046, kNoLower, kNoUpper, m_EditY); break;
    case 1047: CheckField(1047, 1048, m_MinR, kNoUpper, m_EditR); break;
    case 1049: CheckField(1049, 1050, m_MinH, kNoUpper, m_EditH); break;
    case 1053: CheckField(1053, 1054, -180, 360, m_EditA1); break;
    // The conditional yields a reference to the member of the current mode; both angles accept
    // -180 to 360 degrees.
    case 1055: CheckField(1055, 1056, -180, 360, m_RadioMode == 1 ? m_EditA2 : m_EditBoxW); break;
    default: break;
    }
}
