/*
 * Runs the CAM-parameter dialog: a fixed control table with two pictures, seven value fields and a
 * two-entry rotation list. RunCamParamDialog copies the parameters into the public members, sets
 * m_valuesPending and calls DoDataExchange before the modal run, so the fields show those values
 * when the dialog opens. OK checks every field, turns the rotation choice into the sign of the
 * speed, stores the values as defaults and ends with 1. Only after that are the members copied
 * back into the parameters.
 */
#include "shell/CCamParamDlg2.h"

#include "shell/DialogPictures.h"
#include "shell/WizardTables.h"

#include "platform/CommandDispatcher.h"
#include "platform/qt/ModalActivation.h"
#include "platform/qt/QtText.h"
#include "shared/FuncMix.h"
#include "shared/LangText.h"
#include "shared/SettingsStore.h"

#include <cfloat>

namespace {

using K = platform::ControlKind;

// Ids of the value controls. In OnBnClickedOk each numeric field is paired with its label id,
// which is seven higher (1074 with 1081, 1079 with 1086).
constexpr int kToolNr = 1073, kToolDia = 1074, kFastZ = 1075, kDepthZ = 1076, kFeedXY = 1077, kFeedZ = 1078,
              kSpeed = 1079, kRotation = 1117;

} // namespace

// Rows with id 0 are the A, B and C letters beside the fields. The constructor hands this whole
// table to the dialog with a size of 310 by 213.
const std::vector<platform::ControlSpec>& CCamParamDlg2::Controls()
{
    static const std::vector<platform::ControlSpec> table = {
        {kToolNr, K::Edit, "", 10, 10, 50, 14, ""},
        {1080, K::Static, "Tool number", 66, 12, 120, 10, "IDC_CAMDLG_STAT_TOOLNR"},
        {1087, K::Picture, "", 190, 32, 110, 66, ""},
        {kToolDia, K::Edit, "", 10, 34, 50, 14, ""},
        {0, K::Static, "A", 64, 36, 8, 10, ""},
        {1081, K::Static, "Tool diameter", 76, 36, 110, 10, "IDC_CAMDLG_STAT_TOOLD"},
        {kFastZ, K::Edit, "", 10, 54, 50, 14, ""},
        {0, K::Static, "B", 64, 56, 8, 10, ""},
        {1082, K::Static, "Rapid height", 76, 56, 110, 10, "IDC_CAMDLG_STAT_FASTZ"},
        {kDepthZ, K::Edit, "", 10, 74, 50, 14, ""},
        {0, K::Static, "C", 64, 76, 8, 10, ""},
        {1083, K::Static, "Cutting depth", 76, 76, 110, 10, "IDC_CAMDLG_STAT_DEPTHZ"},
        {1088, K::Picture, "", 190, 104, 110, 66, ""},
        {kFeedXY, K::Edit, "", 10, 106, 50, 14, ""},
        {0, K::Static, "A", 64, 108, 8, 10, ""},
        {1084, K::Static, "Feed XY", 76, 108, 110, 10, "IDC_CAMDLG_STAT_FEEDXY"},
        {kFeedZ, K::Edit, "", 10, 126, 50, 14, ""},
        {0, K::Static, "B", 64, 128, 8, 10, ""},
        {1085, K::Static, "Feed Z", 76, 128, 110, 10, "IDC_CAMDLG_STAT_FEEDZ"},
        {kSpeed, K::Edit, "", 10, 146, 50, 14, ""},
        {0, K::Static, "C", 64, 148, 8, 10, ""},
        {1086, K::Static, "Spindle speed", 76, 148, 110, 10, "IDC_CAMDLG_STAT_SPEED"},
        {kRotation, K::DropList, "", 10, 172, 100, 40, ""},
        {1118, K::Static, "Spindle rotation", 116, 174, 110, 10, "IDC_CAMDLG_STAT_ROT"},
        {1, K::DefButton, "OK", 196, 192, 50, 14, ""},
        {2, K::Button, "Cancel", 252, 192, 50, 14, ""},
    };
    return table;
}

CCamParamDlg2::CCamParamDlg2(QWidget* parent) : m_dialog(Controls(), 310, 213, parent)
{
    wizard::ShowPicture(m_dialog.panel(), 1087, dialogs::kCamCutting);
    wizard::ShowPicture(m_dialog.panel(), 1088, dialogs::kCamMotions);
    // Only a click on id 1 (OK) is taken here. Returning false passes every other notification on,
    // Cancel included.
    m_dialog.setHandler([this](int id, int code, int) {
        if (id == 1 && code == platform::kNotifyClicked) {
            OnBnClickedOk();
            return true;
        }
        return false;
    });
}

void CCamParamDlg2::FillFields()
{
    platform::ControlPanel& panel = m_dialog.panel();
    FuncMix::SetDlgDouble(panel, kToolNr, m_toolNr);
    FuncMix::SetDlgDouble(panel, kToolDia, m_toolDia);
    FuncMix::SetDlgDouble(panel, kFastZ, m_fastHeightZ);
    FuncMix::SetDlgDouble(panel, kDepthZ, m_depthZ);
    FuncMix::SetDlgDouble(panel, kFeedXY, m_feedXY);
    FuncMix::SetDlgDouble(panel, kFeedZ, m_feedZ);
    const double speed = m_speed;
    // The list is filled only while it is empty, so calling FillFields again does not add the two
    // entries a second time.
    if (panel.GetCount(kRotation) == 0) {
        panel.AddString(kRotation, GetLangText("IDC_CAMDLG_COMBO_ROT_CWTXT"));
        panel.AddString(kRotation, GetLangText("IDC_CAMDLG_COMBO_ROT_CCWTXT"));
        panel.SetCurSel(kRotation, 0);
    }
    // The sign of m_speed carries the direction. For example, 1200 shows 1200 with entry 0, and
    // -1200 shows 1200 with entry 1.
    if (speed > 0) {
        FuncMix::SetDlgDouble(panel, kSpeed, speed);
        panel.SetCurSel(kRotation, 0);
    } else {
        FuncMix::SetDlgDouble(panel, kSpeed, 0.0 - speed);
        panel.SetCurSel(kRotation, 1);
    }
}

void CCamParamDlg2::DoDataExchange()
{
    // Fields are written from the members only on the first call after m_valuesPending is set.
    // Later calls refresh the texts and title without overwriting what the user typed.
    if (m_valuesPending) {
        FillFields();
        m_valuesPending = false;
    }
    platform::ControlPanel& panel = m_dialog.panel();
    for (const auto& [id, key] :
         {std::pair{1080, "IDC_CAMDLG_STAT_TOOLNR"}, std::pair{1081, "IDC_CAMDLG_STAT_TOOLD"},
          std::pair{1082, "IDC_CAMDLG_STAT_FASTZ"}, std::pair{1083, "IDC_CAMDLG_STAT_DEPTHZ"},
          std::pair{1084, "IDC_CAMDLG_STAT_FEEDXY"}, std::pair{1085, "IDC_CAMDLG_STAT_FEEDZ"},
          std::pair{1086, "IDC_CAMDLG_STAT_SPEED"}, std::pair{1118, "IDC_CAMDLG_STAT_ROT"}})
        panel.SetItemText(id, GetLangText(key));
    m_dialog.setWindowTitle(platform::fromAnsi(GetLangText("IDD_CAMPARAM_DLG2")));
}

void CCamParamDlg2::OnBnClickedOk()
{
    platform::ControlPanel& panel = m_dialog.panel();
    // Any refused field returns before a member changes, so the dialog stays open and the members
    // keep their old values.
    int toolNr = 0;
    // Whole numbers from -999999 to 999999.
    if (!FuncMix::GetDlgInt(panel, kToolNr, 1080, &toolNr))
        return;
    double values[6] = {};
    const int fields[6][2] = {{kToolDia, 1081}, {kFastZ, 1082}, {kDepthZ, 1083},
                              {kFeedXY, 1084},  {kFeedZ, 1085}, {kSpeed, 1086}};
    // The lower bound DBL_MIN is the smallest positive double, so zero and negative entries are
    // refused. The sign of the speed therefore comes only from the rotation list.
    for (int i = 0; i < 6; ++i)
        if (!FuncMix::GetDlgDoubleInRange(panel, fields[i][0], fields[i][1], DBL_MIN, DBL_MAX, &values[i]))
            return;
    m_toolNr = toolNr;
    m_toolDia = values[0];
    m_fastHeightZ = values[1];
    m_depthZ = values[2];
    m_feedXY = values[3];
    m_feedZ = values[4];
    m_speed = values[5];
    // Entry 1 is the counter-clockwise text. For example, 1500 entered with it selected is kept as
    // -1500.
    if (panel.GetCurSel(kRotation) == 1)
        m_speed = -m_speed;
    // The defaults are written before the dialog closes, with the speed already carrying its sign.
    WriteDefaultCamParams(m_toolNr, m_toolDia, m_fastHeightZ, m_depthZ, m_feedXY, m_feedZ, m_speed);
    m_dialog.EndDialog(1);
}

int CCamParamDlg2::DoModal() { return m_dialog.DoModal(); }

// Returns 1 only when DoModal yields 1. On cancel, params is left exactly as it came in.
int RunCamParamDialog(CFrasParams& params)
{
    CCamParamDlg2 dialog(platform::dialogOwner());
    dialog.m_toolNr = params.ToolNr;
    dialog.m_toolDia = params.ToolDia;
    dialog.m_fastHeightZ = params.FastHeightZ;
    dialog.m_depthZ = params.DepthZ;
    dialog.m_feedXY = params.FeedXY;
    dialog.m_feedZ = params.FeedZ;
    dialog.m_speed = params.Speed;
    // The order matters: the members come first, then the pending flag, then DoDataExchange before
    // DoModal, so the fields are filled from these values.
    dialog.m_valuesPending = true;
    dialog.DoDataExchange();
    if (dialog.DoModal() != 1)
        return 0;
    // What the user confirmed reaches the text from here, whatever the store kept.
    params.ToolNr = dialog.m_toolNr;
    params.ToolDia = dialog.m_toolDia;
    params.FastHeightZ = dialog.m_fastHeightZ;
    params.DepthZ = dialog.m_depthZ;
    params.FeedXY = dialog.m_feedXY;
    params.FeedZ = dialog.m_feedZ;
    params.Speed = dialog.m_speed;
    return 1;
}
