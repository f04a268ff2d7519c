#pragma once
// The ribbon of the main window: a row of tabs (categories) with panels of
// large and small buttons, check boxes, edit boxes (optionally with spin
// arrows) and combo boxes; the application menu with the recent-file list;
// the quick-access toolbar; menu buttons on the tab row. Every element sends
// its command id through the command dispatcher, and asks it for enabled and
// checked states. Elements are found by command id, several per id.

#include "platform/CommandDispatcher.h"
#include "platform/DialogItems.h"

#include <QIcon>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QAbstractButton;
class QHBoxLayout;
class QLabel;
class QMenu;
class QStackedWidget;
class QTabBar;
class QToolButton;
class QGridLayout;

namespace platform {

enum class RibbonElementKind { LargeButton, SmallButton, Check, Edit, Combo, MenuItem, QuickAccess, TabRowButton };

struct RibbonElement {
    int id = 0;
    RibbonElementKind kind = RibbonElementKind::LargeButton;
    int category = -1; // -1: application menu, quick-access toolbar or tab row
    QWidget* widget = nullptr;
    QLabel* label = nullptr; // the label of an edit or combo box
    QAction* action = nullptr; // menu entries
    std::string text;    // Windows-1252
    std::string tooltip; // Windows-1252
    int pressedArrow = RibbonEdits::kSpinNone; // the spin arrow whose click is being handled
};

class RibbonBar : public QWidget, public platform::RibbonEdits {
public:
    explicit RibbonBar(CommandDispatcher& dispatcher, QWidget* parent = nullptr);
    ~RibbonBar() override;

    // Building. Texts are Windows-1252.
    int AddCategory(const std::string& name);
    void AddPanel(const std::string& name);
    void AddLargeButton(int id, const std::string& text, const QIcon& icon = {});
    void AddSmallButton(int id, const std::string& text, const QIcon& icon = {});
    void AddCheckBox(int id, const std::string& text);
    void AddEdit(int id, const std::string& label, int width, bool spin);
    void AddCombo(int id, const std::string& label, int width, bool editable);
    void AddSeparator();
    void AddApplicationMenuItem(int id, const std::string& text, const QIcon& icon = {});
    void AddApplicationMenuSeparator();
    void SetApplicationButton(const std::string& text);
    void AddQuickAccess(int id, const std::string& tooltip, const QIcon& icon);
    // A menu button on the tab row (right side) with its entries.
    void AddTabRowMenu(const std::string& text, const std::vector<std::pair<int, std::string>>& entries);
    void AddTabRowButton(int id, const QIcon& icon);

    // The recent files of the application menu; choosing one calls the opener.
    void SetRecentFiles(const std::vector<std::string>& paths);
    void SetRecentFileOpener(std::function<void(const std::string&)> opener) { opener_ = std::move(opener); }
    const std::vector<std::string>& RecentFiles() const { return recent_; }

    // Finding and changing elements.
    std::vector<RibbonElement*> FindByCommand(int id);
    void SetElementText(int id, const std::string& text);
    void SetElementToolTip(int id, const std::string& tooltip);
    int CategoryCount() const;
    std::string CategoryName(int index) const;
    void SetCategoryName(int index, const std::string& name);
    void SetActiveCategory(int index);
    int ActiveCategory() const;
    QWidget* CategoryPage(int index) const;

    // Combo boxes (the first element with the id).
    void ComboRemoveAllItems(int id);
    void ComboAddItem(int id, const std::string& text);
    int ComboCount(int id);
    std::string ComboItem(int id, int index);
    int ComboCurSel(int id);
    void ComboSelectItem(int id, int index);

    // platform::RibbonEdits
    bool HasElement(int commandId) const override;
    std::string GetEditText(int commandId) const override;
    void SetEditText(int commandId, const std::string& text) override;
    int PressedSpinArrow(int commandId) const override;
    std::string GetLabel(int commandId) const override;

    // Every element's text and tooltip, for a look over all labels.
    std::vector<const RibbonElement*> Elements() const;
    // Asks the dispatcher for every element's state now.
    void UpdateCommandUI();
    // The window that has the keyboard after a command of a button, a check
    // box or a menu entry (an edit or a combo box keeps it, being typed in).
    void SetWorkArea(std::function<QWidget*()> workArea) { workArea_ = std::move(workArea); }
    // Clicks the element as a user would (first element with the id).
    bool Press(int id);
    // One spin step of an edit: -1 up, +1 down.
    void SpinStep(int id, int direction);
    void RecalcLayout();

private:
    RibbonElement& add(RibbonElement element);
    void fire(int id, bool typedIn = false);
    void sendOnClick(QAbstractButton* button, int id);

    CommandDispatcher& dispatcher_;
    QTabBar* tabs_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QHBoxLayout* tabRow_ = nullptr;
    QHBoxLayout* quickRow_ = nullptr;
    QToolButton* appButton_ = nullptr;
    QMenu* appMenu_ = nullptr;
    QMenu* recentMenu_ = nullptr;
    QHBoxLayout* currentPanels_ = nullptr;
    QGridLayout* currentGrid_ = nullptr;
    int gridColumn_ = 0;
    int gridRow_ = 0;
    std::vector<std::unique_ptr<RibbonElement>> elements_;
    std::vector<std::string> recent_;
    std::function<void(const std::string&)> opener_;
    std::function<QWidget*()> workArea_;
};

} // namespace platform
