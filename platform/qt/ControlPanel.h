#pragma once
// Dialogs and panes built from a control table: each control has its numeric
// id, its kind, its design text, its language key and its place in dialog
// units. Every control is addressed by id (text, enabled, visible, checked,
// list items, selection), and its notifications (clicked, edit changed,
// selection changed, spin step) go to one handler with the id and the code,
// also when code changes an edit's text, as the Windows controls do.

#include "platform/DialogItems.h"

#include <QDialog>
#include <QWidget>

#include <functional>
#include <map>
#include <string>
#include <vector>

class QFontMetrics;
class QLabel;

namespace platform {

enum class ControlKind {
    Static,      // a label
    Edit,        // one-line edit
    Button,      // push button
    DefButton,   // default push button
    Check,       // automatic check box
    Radio,       // automatic radio button (a group runs until the next group start)
    Group,       // group box
    DropList,    // combo box, list only
    DropEdit,    // combo box with an edit field
    ListBox,
    Spin,        // up/down arrows beside an edit (detail of the notification: -1 up, +1 down)
    Picture,     // an empty frame that the owner draws into
};

struct ControlSpec {
    int id = 0;
    ControlKind kind = ControlKind::Static;
    std::string text; // design text (Windows-1252)
    int x = 0, y = 0, cx = 0, cy = 0; // dialog units
    std::string key;  // language key of the text ("" keeps the design text)
    bool groupStart = false; // a radio button that starts a new group
};

class ControlPanel : public QWidget, public platform::DialogItems {
public:
    using Notify = std::function<void(int id, int code, int detail)>;

    explicit ControlPanel(const std::vector<ControlSpec>& table, QWidget* parent = nullptr);

    void setNotify(Notify notify) { notify_ = std::move(notify); }

    QWidget* control(int id) const;
    bool hasControl(int id) const { return controls_.count(id) != 0; }
    std::vector<int> ids() const;

    // Texts (Windows-1252).
    std::string GetItemText(int id) const override;
    std::wstring GetItemTextW(int id) const override;
    void SetItemText(int id, const std::string& text) override;
    void SetItemTextW(int id, const std::wstring& text);
    void ReplaceWithEditableCombo(int oldId, int newId) override;
    // Sets the text of every control that has a key through the lookup.
    void ApplyTexts(const std::function<std::string(const std::string&)>& lookup);
    // Sets the texts of the controls whose keys begin with the prefix.
    void ApplyTexts(const std::function<std::string(const std::string&)>& lookup, const std::string& prefix);
    void SetToolTip(int id, const std::string& text);
    std::string ToolTip(int id) const;

    // A control made elsewhere that takes a place of the template (it moves
    // with the panel's fits; with the id of a control of the table it stands
    // in for that control, which hides, and takes its turn in the tab order),
    // and the place of a control of the table.
    void AddControl(QWidget* control, const ControlSpec& place);
    ControlSpec Place(int id) const;
    // Every control with its place, in the template's order.
    const std::vector<std::pair<QWidget*, ControlSpec>>& Places() const { return places_; }
    // A control that Tab passes over (a click still gives it the focus).
    void SetNoTabStop(int id);
    // An up-down control without a buddy that steps with the arrow keys: the
    // keys are pressed in the field it stands beside, since the arrows
    // themselves take no focus (Tab goes from the field to the next control).
    void SetArrowKeys(int spinId, int fieldId);

    void EnableItem(int id, bool enabled);
    bool IsItemEnabled(int id) const;
    void ShowItem(int id, bool visible);
    bool IsItemVisible(int id) const;
    void CheckItem(int id, int state);
    int IsChecked(int id) const;

    // Lists and combo boxes.
    void ResetContent(int id);
    int AddString(int id, const std::string& text);
    int AddStringW(int id, const std::wstring& text);
    // Many entries at once, as AddStringW adds each, fitted to them once.
    void AddStringsW(int id, const std::vector<std::wstring>& texts);
    int GetCount(int id) const;
    std::string GetLBText(int id, int index) const;
    int GetCurSel(int id) const;
    void SetCurSel(int id, int index);

    // What a user does, for tests and keyboard handling: a click on a button,
    // check box or radio button, typing into an edit, choosing a list entry,
    // a spin step.
    void Click(int id);
    void Type(int id, const std::string& text);
    void Choose(int id, int index);
    void Spin(int id, int detail);

    // Dialog units to pixels of this panel's font (the widths also with the
    // panel's widening).
    QRect toPixels(int x, int y, int cx, int cy) const;
    QSize preferredSize() const { return preferred_; }
    // The size of the window the template describes (dialog units): the panel is at least as large.
    void SetTemplateSize(int cx, int cy);
    // Places the controls anew: the dialog unit from the panel's font, then
    // the panel widened until every text fits its control; combo boxes one
    // line high. Runs by itself when the panel is shown and when a text changes.
    void FitToTexts();
    // Called after each fit (the dialog around the panel takes its size).
    void SetFitted(std::function<void()> fitted) { fitted_ = std::move(fitted); }
    // The width the control's text needs in the control's own font (0: no text to fit).
    static int NeededWidth(const QWidget* control);

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* create(const ControlSpec& spec);
    void send(int id, int code, int detail = 0);
    void placeControls();
    // A control in the place of the table's control old (none: a place of its own, last).
    void standIn(QWidget* old, QWidget* replacement, const ControlSpec& place);
    void levelLabels();
    void orderTabs();
    void giveLabelsBuddies();
    void refit();
    static int unitOf(const QFontMetrics& fm);

    std::map<int, QWidget*> controls_;
    // Every control with its place (several statics may share id 0).
    std::vector<std::pair<QWidget*, ControlSpec>> places_;
    std::map<QObject*, int> arrowSpins_;
    std::map<int, std::string> keys_;
    std::map<int, std::string> tooltips_;
    Notify notify_;
    int unitX_ = 6;
    int unitY_ = 13;
    double scale_ = 1.0;
    QSize preferred_;
    QSize templateSize_;
    int holdFit_ = 0;
    std::function<void()> fitted_;
};

// A modal dialog around a control panel. Button 1 (OK) accepts and button 2
// (Cancel) rejects, unless the notify handler says it has taken the click.
class ControlDialog : public QDialog {
public:
    ControlDialog(const std::vector<ControlSpec>& table, int cx, int cy, QWidget* parent = nullptr);
    ControlPanel& panel() { return *panel_; }
    // The handler sees every notification first; returning true keeps the
    // default action of OK and Cancel from running.
    void setHandler(std::function<bool(int id, int code, int detail)> handler) { handler_ = std::move(handler); }
    // 1 (IDOK) or 2 (IDCANCEL).
    int DoModal();
    void EndDialog(int result);

private:
    ControlPanel* panel_;
    std::function<bool(int, int, int)> handler_;
};

} // namespace platform
