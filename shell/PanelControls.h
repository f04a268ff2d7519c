/*
 * Adapts a platform::ControlPanel to the PaneControls interface, so that pane handlers can read
 * and set controls by id. Every override passes its arguments unchanged to the panel method of the
 * same name, except HasItem, which calls hasControl. The adapter stores only a reference, so the
 * panel has to outlive it.
 */
#pragma once
// A control panel of the main window seen through the pane interface that
// the view's pane handlers use.

#include "document/PaneControls.h"
#include "platform/qt/ControlPanel.h"

class PanelControls : public PaneControls {
public:
    explicit PanelControls(platform::ControlPanel& panel) : m_panel(panel) {}

    // Hands out the wrapped panel itself, for ControlPanel members that PaneControls does not
    // declare.
    platform::ControlPanel& Panel() const { return m_panel; }

    std::string GetItemText(int id) const override { return m_panel.GetItemText(id); }
    std::wstring GetItemTextW(int id) const override { return m_panel.GetItemTextW(id); }
    void SetItemText(int id, const std::string& text) override { m_panel.SetItemText(id, text); }
    void ReplaceWithEditableCombo(int oldId, int newId) override { m_panel.ReplaceWithEditableCombo(oldId, newId); }
    bool HasItem(int id) const override { return m_panel.hasControl(id); }
    void SetItemTextW(int id, const std::wstring& text) override { m_panel.SetItemTextW(id, text); }
    void EnableItem(int id, bool enabled) override { m_panel.EnableItem(id, enabled); }
    bool IsItemEnabled(int id) const override { return m_panel.IsItemEnabled(id); }
    void ShowItem(int id, bool visible) override { m_panel.ShowItem(id, visible); }
    bool IsItemVisible(int id) const override { return m_panel.IsItemVisible(id); }
    void CheckItem(int id, int state) override { m_panel.CheckItem(id, state); }
    int IsChecked(int id) const override { return m_panel.IsChecked(id); }
    int GetCurSel(int id) const override { return m_panel.GetCurSel(id); }
    void SetCurSel(int id, int index) override { m_panel.SetCurSel(id, index); }

private:
    platform::ControlPanel& m_panel;
};
