/*
 * Asks for millimetres or inches in a small dialog whose button 1 starts disabled; clicking radio
 * 1119 or 1120 records 1 or 2 in m_choice and enables that button, so the dialog can be confirmed
 * only after a unit is picked.
 */
#include "shell/CSelectMmInchDlg.h"

#include "platform/CommandDispatcher.h"
#include "platform/qt/QtText.h"
#include "shared/LangText.h"
#include "shell/PaneTables.h"

CSelectMmInchDlg::CSelectMmInchDlg(QWidget* parent)
    : m_dialog(panes::UnitDialog(), 232, 74, parent)
{
    // A thin border and no title bar.
    m_dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint);
    m_dialog.setHandler([this](int id, int code, int) {
        // Only clicks on the two radios change anything.
        if (code != platform::kNotifyClicked)
            return false;
        if (id == 1119)
            OnRadioMm();
        else if (id == 1120)
            OnRadioInch();
        return false;
    });
    DoDataExchange();
}

void CSelectMmInchDlg::DoDataExchange()
{
    platform::ControlPanel& panel = m_dialog.panel();
    panel.EnableItem(1, false);
    // The title and texts come from the language table when the dialog is built.
    m_dialog.setWindowTitle(platform::fromAnsi(GetLangText("IDD_MMINCH_DLG")));
    panel.SetItemText(1121, GetLangText("IDC_MMINCH_GROUP_USE"));
    panel.SetItemText(1119, GetLangText("IDC_MMINCH_RADIO_MM"));
    panel.SetItemText(1120, GetLangText("IDC_MMINCH_RADIO_INCH"));
}

void CSelectMmInchDlg::OnRadioMm()
{
    m_choice = 1;
    m_dialog.panel().EnableItem(1, true);
}

void CSelectMmInchDlg::OnRadioInch()
{
    m_choice = 2;
    m_dialog.panel().EnableItem(1, true);
}

int CSelectMmInchDlg::DoModal() { return m_dialog.DoModal(); }
