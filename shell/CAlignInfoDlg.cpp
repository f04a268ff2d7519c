/*
 * Shows a three-step help dialog on choosing align reference and target texts. A fixed control
 * table lays out numbered labels, instruction texts and pictures; the constructor fills the five
 * picture controls, then replaces the four instruction texts and the title with their texts looked
 * up by key. DoModal runs the dialog and returns its result.
 */
#include "shell/CAlignInfoDlg.h"

#include "platform/qt/QtText.h"
#include "shared/LangText.h"
#include "shell/DialogPictures.h"
#include "shell/WizardTables.h"

namespace {
using K = platform::ControlKind;
} // namespace

const std::vector<platform::ControlSpec>& CAlignInfoDlg::Controls()
{
    // Built once on the first call and kept for the program's life, so the reference handed to the
    // dialog stays valid. The last field of each row is its language key; rows with an empty key
    // keep their English text.
    static const std::vector<platform::ControlSpec> table = {
        {0, K::Static, "1.", 7, 8, 10, 10, ""},
        {1187, K::Static, "Click the text to be used as the reference text for align operation.", 20, 8, 300, 18,
         "IDC_ALIGNINFO_TXT1_1"},
        {1181, K::Picture, "", 20, 28, 150, 60, ""},
        {0, K::Static, "2.", 7, 96, 10, 10, ""},
        {1185, K::Picture, "", 20, 96, 30, 30, ""},
        {1188, K::Static, "Hold down the Ctrl key.", 56, 96, 260, 10, "IDC_ALIGNINFO_TXT2_1"},
        {1189, K::Static, "Click on the texts that you want to mark as a target for an Align operation.", 56, 108,
         260, 18, "IDC_ALIGNINFO_TXT2_2"},
        {1182, K::Picture, "", 20, 132, 150, 60, ""},
        {0, K::Static, "3.", 7, 200, 10, 10, ""},
        {1186, K::Picture, "", 20, 200, 30, 30, ""},
        {1190, K::Static, "Click the Align operation you want to perform", 56, 200, 260, 18, "IDC_ALIGNINFO_TXT3_1"},
        {1183, K::Picture, "", 20, 236, 150, 60, ""},
        {1, K::DefButton, "OK", 270, 288, 50, 14, ""},
    };
    return table;
}

CAlignInfoDlg::CAlignInfoDlg(QWidget* parent) : m_dialog(Controls(), 328, 308, parent)
{
    // These ids must match the Picture rows of the table.
    for (const auto& [id, bitmap] : {std::pair{1181, dialogs::kAlignReference}, std::pair{1182, dialogs::kAlignTargets},
                                     std::pair{1183, dialogs::kAlignOperation}, std::pair{1185, dialogs::kAlignCtrlKey},
                                     std::pair{1186, dialogs::kAlignClick}})
        wizard::ShowPicture(m_dialog.panel(), id, bitmap);
    // Called from the constructor, so the texts are in place before DoModal shows the dialog.
    DoDataExchange();
}

void CAlignInfoDlg::DoDataExchange()
{
    platform::ControlPanel& panel = m_dialog.panel();
    // These pairs repeat the table's keys. A keyed text added to the table needs a pair here too,
    // or it stays in English.
    for (const auto& [id, key] : {std::pair{1187, "IDC_ALIGNINFO_TXT1_1"}, std::pair{1188, "IDC_ALIGNINFO_TXT2_1"},
                                  std::pair{1189, "IDC_ALIGNINFO_TXT2_2"}, std::pair{1190, "IDC_ALIGNINFO_TXT3_1"}})
        panel.SetItemText(id, GetLangText(key));
    // The title goes through fromAnsi before it is set, while the item texts are passed on as they
    // come.
    m_dialog.setWindowTitle(platform::fromAnsi(GetLangText("IDD_ALIGN_SELECTINFO_DLG")));
}

int CAlignInfoDlg::DoModal() { return m_dialog.DoModal(); }
