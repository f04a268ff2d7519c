#pragma once
// The controls of a docked pane as the view's pane handlers address them:
// by numeric id, texts narrow (Windows-1252) or wide, enabled, visible,
// checked, and the selection of a list. The panes of the main window
// implement it; tests may use a plain stand-in.

#include "platform/DialogItems.h"

#include <string>

class PaneControls : public platform::DialogItems {
public:
    virtual bool HasItem(int id) const = 0;
    virtual void SetItemTextW(int id, const std::wstring& text) = 0;
    virtual void EnableItem(int id, bool enabled) = 0;
    virtual bool IsItemEnabled(int id) const = 0;
    virtual void ShowItem(int id, bool visible) = 0;
    virtual bool IsItemVisible(int id) const = 0;
    // 0 unchecked, 1 checked.
    virtual void CheckItem(int id, int state) = 0;
    virtual int IsChecked(int id) const = 0;
    // The selected entry of a list, -1 for none.
    virtual int GetCurSel(int id) const = 0;
    virtual void SetCurSel(int id, int index) = 0;
};
