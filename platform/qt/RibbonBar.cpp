/*
 * Builds a ribbon widget: a quick-access row, a tab row with the application button, and a stacked
 * page for each category, switched by the tabs. Building runs in order: AddCategory, then
 * AddPanel, then the Add calls that fill the panel's grid. Small items stack three to a column;
 * large buttons and separators take a whole column. Each element is kept as a RibbonElement under
 * its command id. Clicks go through fire to the dispatcher, and UpdateCommandUI asks the
 * dispatcher for every element's enabled and checked state. The query functions act on the first,
 * or on every, element with an id.
 */
#include "platform/qt/RibbonBar.h"

#include "platform/qt/EditableCombo.h"
#include "platform/qt/QtText.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStackedWidget>
#include <QTabBar>
#include <QApplication>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <cstdlib>

namespace platform {

namespace {

// Every ampersand is removed, and the rest is decoded from Windows-1252.
QString plain(const std::string& ansi)
{
    // The design texts carry key-tip ampersands.
    QString t = fromAnsi(ansi);
    t.remove(QLatin1Char('&'));
    return t;
}

// The number of small items stacked in one column of a panel.
constexpr int kSmallRows = 3;

// A large button's label: on two lines at the space nearest its middle, as
// ribbons show them, so that the button is no wider than the longer half.
QString largeLabel(const std::string& ansi)
{
    QString t = plain(ansi);
    int best = -1;
    for (int i = 0; i < t.size(); ++i) {
        if (t[i] == QLatin1Char(' ') && (best < 0 || std::abs(t.size() - 2 * i) < std::abs(t.size() - 2 * best)))
            best = i;
    }
    if (best > 0)
        t[best] = QLatin1Char('\n');
    return t;
}

} // namespace

// The constructor lays out the quick-access row, the tab row and the stack of pages. The
// recent-files menu is created only by the first SetRecentFiles call.
RibbonBar::RibbonBar(CommandDispatcher& dispatcher, QWidget* parent)
    : QWidget(parent)
    , dispatcher_(dispatcher)
{
    setObjectName(QStringLiteral("RibbonBar"));
    setAttribute(Qt::WA_StyledBackground, true);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // Quick-access toolbar above the tabs.
    auto* quick = new QWidget(this);
    quick->setObjectName(QStringLiteral("RibbonQuickAccess"));
    quickRow_ = new QHBoxLayout(quick);
    quickRow_->setContentsMargins(4, 2, 4, 2);
    quickRow_->setSpacing(2);
    quickRow_->addStretch(1);
    outer->addWidget(quick);

    // Tab row: application button, tabs, then the tab-row elements.
    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("RibbonTabRow"));
    tabRow_ = new QHBoxLayout(row);
    tabRow_->setContentsMargins(0, 0, 4, 0);
    tabRow_->setSpacing(2);
    appButton_ = new QToolButton(row);
    appButton_->setObjectName(QStringLiteral("RibbonApplicationButton"));
    appButton_->setText(QStringLiteral("File"));
    appButton_->setPopupMode(QToolButton::InstantPopup);
    appButton_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    appMenu_ = new QMenu(appButton_);
    appButton_->setMenu(appMenu_);
    tabRow_->addWidget(appButton_);
    tabs_ = new QTabBar(row);
    tabs_->setObjectName(QStringLiteral("RibbonTabs"));
    tabs_->setDrawBase(false);
    tabs_->setExpanding(false);
    tabRow_->addWidget(tabs_);
    tabRow_->addStretch(1);
    outer->addWidget(row);

    pages_ = new QStackedWidget(this);
    pages_->setObjectName(QStringLiteral("RibbonPages"));
    // The panels use a slightly smaller font than the windows, as ribbons do.
    QFont small = pages_->font();
    // Fonts sized in pixels report a point size of −1 and keep their size.
    if (small.pointSizeF() > 0)
        small.setPointSizeF(small.pointSizeF() * 0.9);
    pages_->setFont(small);
    outer->addWidget(pages_);
    // Tab and page indices match because AddCategory adds one of each.
    connect(tabs_, &QTabBar::currentChanged, pages_, &QStackedWidget::setCurrentIndex);

    recentMenu_ = nullptr;
}

RibbonBar::~RibbonBar() = default;

// Returns the new tab's index. The trailing stretch keeps panels packed to the left. currentGrid_
// is cleared, so AddPanel must come before any element is added to this category.
int RibbonBar::AddCategory(const std::string& name)
{
    auto* page = new QWidget(pages_);
    page->setObjectName(QStringLiteral("RibbonCategory"));
    currentPanels_ = new QHBoxLayout(page);
    currentPanels_->setContentsMargins(3, 3, 3, 3);
    currentPanels_->setSpacing(2);
    currentPanels_->addStretch(1);
    pages_->addWidget(page);
    currentGrid_ = nullptr;
    return tabs_->addTab(plain(name));
}

void RibbonBar::AddPanel(const std::string& name)
{
    auto* panel = new QFrame;
    panel->setObjectName(QStringLiteral("RibbonPanel"));
    auto* v = new QVBoxLayout(panel);
    v->setContentsMargins(3, 2, 3, 1);
    v->setSpacing(1);
    auto* body = new QWidget(panel);
    currentGrid_ = new QGridLayout(body);
    currentGrid_->setContentsMargins(0, 0, 0, 0);
    currentGrid_->setHorizontalSpacing(2);
    currentGrid_->setVerticalSpacing(1);
    v->addWidget(body, 1);
    auto* caption = new QLabel(plain(name), panel);
    caption->setObjectName(QStringLiteral("RibbonPanelCaption"));
    caption->setAlignment(Qt::AlignCenter);
    v->addWidget(caption);
    // Before the stretch that ends the row.
    currentPanels_->insertWidget(currentPanels_->count() - 1, panel);
    gridColumn_ = 0;
    gridRow_ = 0;
}

RibbonElement& RibbonBar::add(RibbonElement element)
{
    // Elements are held by unique_ptr, so the pointers FindByCommand hands out stay valid while
    // the vector grows.
    elements_.push_back(std::make_unique<RibbonElement>(std::move(element)));
    return *elements_.back();
}

void RibbonBar::fire(int id, bool typedIn)
{
    // After the command, every element's state is refreshed. Focus returns to the work area only
    // for a click or menu choice (not typed input), when a work-area callback exists, and when no
    // other window is active.
    dispatcher_.dispatch(id);
    UpdateCommandUI();
    // A window of ours left active by the command keeps the keyboard; none
    // active (a dialog just closed) gives it back to this one's work area.
    QWidget* active = QApplication::activeWindow();
    if (typedIn || !workArea_ || (active && active != window()))
        return;
    if (QWidget* area = workArea_())
        area->setFocus(Qt::OtherFocusReason);
}

// A checkable button flips its own check on a click. The handler flips it back, so the click
// leaves the state alone and UpdateCommandUI sets it from the command after fire.
void RibbonBar::sendOnClick(QAbstractButton* button, int id)
{
    // Any button can show its command's check mark (pressed, for a plain
    // one); the command decides it, the click only sends the command.
    button->setCheckable(true);
    connect(button, &QAbstractButton::clicked, this, [this, button, id] {
        button->setChecked(!button->isChecked());
        fire(id);
    });
}

void RibbonBar::AddLargeButton(int id, const std::string& text, const QIcon& icon)
{
    // A partly filled column of small items is closed, so the large button starts a fresh column
    // spanning all three rows.
    if (gridRow_ != 0) {
        ++gridColumn_;
        gridRow_ = 0;
    }
    auto* b = new QToolButton;
    b->setObjectName(QStringLiteral("RibbonLargeButton"));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setIcon(icon);
    b->setIconSize(QSize(32, 32));
    b->setText(largeLabel(text));
    b->setAutoRaise(true);
    // As wide as its label needs: never narrower (no elided labels).
    b->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Expanding);
    b->setMinimumWidth(48);
    sendOnClick(b, id);
    currentGrid_->addWidget(b, 0, gridColumn_, kSmallRows, 1);
    ++gridColumn_;
    // The category index is the last tab added, that is, the category being built.
    add({id, RibbonElementKind::LargeButton, tabs_->count() - 1, b, nullptr, nullptr, text, {}});
}

void RibbonBar::AddSmallButton(int id, const std::string& text, const QIcon& icon)
{
    auto* b = new QToolButton;
    b->setObjectName(QStringLiteral("RibbonSmallButton"));
    b->setToolButtonStyle(icon.isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonTextBesideIcon);
    b->setIcon(icon);
    b->setIconSize(QSize(16, 16));
    b->setText(plain(text));
    b->setAutoRaise(true);
    b->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    sendOnClick(b, id);
    currentGrid_->addWidget(b, gridRow_, gridColumn_);
    // Fills rows 0 to 2 and then moves on. Four small buttons land at (0,c), (1,c), (2,c) and
    // (0,c+1).
    if (++gridRow_ == kSmallRows) {
        gridRow_ = 0;
        ++gridColumn_;
    }
    add({id, RibbonElementKind::SmallButton, tabs_->count() - 1, b, nullptr, nullptr, text, {}});
}

void RibbonBar::AddCheckBox(int id, const std::string& text)
{
    auto* c = new QCheckBox(plain(text));
    c->setObjectName(QStringLiteral("RibbonCheckBox"));
    sendOnClick(c, id);
    currentGrid_->addWidget(c, gridRow_, gridColumn_);
    if (++gridRow_ == kSmallRows) {
        gridRow_ = 0;
        ++gridColumn_;
    }
    add({id, RibbonElementKind::Check, tabs_->count() - 1, c, nullptr, nullptr, text, {}});
}

void RibbonBar::AddEdit(int id, const std::string& label, int width, bool spin)
{
    auto* box = new QWidget;
    auto* h = new QHBoxLayout(box);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(3);
    auto* l = new QLabel(plain(label), box);
    auto* e = new QLineEdit(box);
    e->setObjectName(QStringLiteral("RibbonEdit"));
    e->setFixedWidth(width);
    h->addWidget(l);
    h->addStretch(1);
    h->addWidget(e);
    // Enter fires the command as typed input, so the edit keeps the keyboard.
    connect(e, &QLineEdit::returnPressed, this, [this, id] { fire(id, true); });
    if (spin) {
        // The arrows sit on the edit, as high as it, with room before the next column.
        h->setSpacing(0);
        h->insertSpacing(1, 3);
        h->setContentsMargins(0, 0, 6, 0);
        auto* arrows = new QWidget(box);
        arrows->setFixedSize(16, e->sizeHint().height());
        auto* v = new QVBoxLayout(arrows);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(0);
        auto* up = new QToolButton(arrows);
        up->setArrowType(Qt::UpArrow);
        auto* down = new QToolButton(arrows);
        down->setArrowType(Qt::DownArrow);
        for (QToolButton* arrow : {up, down}) {
            arrow->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
            arrow->setFocusPolicy(Qt::NoFocus);
            v->addWidget(arrow);
        }
        // The arrows take the edit's preferred height and the edit is then fixed to it, so the two
        // line up.
        e->setFixedHeight(arrows->height());
        h->addWidget(arrows);
        // The up arrow steps with −1 and the down arrow with +1.
        connect(up, &QToolButton::clicked, this, [this, id] { SpinStep(id, -1); });
        connect(down, &QToolButton::clicked, this, [this, id] { SpinStep(id, 1); });
    }
    currentGrid_->addWidget(box, gridRow_, gridColumn_);
    if (++gridRow_ == kSmallRows) {
        gridRow_ = 0;
        ++gridColumn_;
    }
    add({id, RibbonElementKind::Edit, tabs_->count() - 1, e, l, nullptr, label, {}});
}

void RibbonBar::SpinStep(int id, int direction)
{
    // The edit's command is sent with the pressed arrow known to its handler,
    // which steps the edit's value the way the arrow points; the edit's text
    // stays for the handler to read and rewrite.
    auto found = FindByCommand(id);
    if (found.empty() || !qobject_cast<QLineEdit*>(found.front()->widget))
        return;
    RibbonElement& spin = *found.front();
    // The mark applies only to the first element for the id, and only when it is an edit. The
    // handler reads it through PressedSpinArrow while fire runs. Clearing it afterwards means a
    // later Enter reads kSpinNone.
    spin.pressedArrow = direction < 0 ? kSpinUp : kSpinDown;
    fire(id, true);
    spin.pressedArrow = kSpinNone;
}

void RibbonBar::AddCombo(int id, const std::string& label, int width, bool editable)
{
    auto* box = new QWidget;
    auto* h = new QHBoxLayout(box);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(3);
    auto* l = new QLabel(plain(label), box);
    auto* c = new QComboBox(box);
    c->setObjectName(QStringLiteral("RibbonCombo"));
    if (editable)
        makeEditable(*c);
    // At least the width asked for, wider where its entries need it.
    c->setMinimumWidth(width);
    c->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    h->addWidget(l);
    h->addWidget(c);
    // activated comes only from the user's choice, so ComboSelectItem does not fire the command.
    connect(c, &QComboBox::activated, this, [this, id] { fire(id, true); });
    currentGrid_->addWidget(box, gridRow_, gridColumn_);
    if (++gridRow_ == kSmallRows) {
        gridRow_ = 0;
        ++gridColumn_;
    }
    add({id, RibbonElementKind::Combo, tabs_->count() - 1, c, l, nullptr, label, {}});
}

void RibbonBar::AddSeparator()
{
    // Like a large button, a separator takes a column of its own, after closing a partly filled
    // one.
    if (gridRow_ != 0) {
        ++gridColumn_;
        gridRow_ = 0;
    }
    auto* line = new QFrame;
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    currentGrid_->addWidget(line, 0, gridColumn_, kSmallRows, 1);
    ++gridColumn_;
}

void RibbonBar::SetApplicationButton(const std::string& text) { appButton_->setText(plain(text)); }

void RibbonBar::AddApplicationMenuItem(int id, const std::string& text, const QIcon& icon)
{
    QAction* a = appMenu_->addAction(icon, plain(text));
    connect(a, &QAction::triggered, this, [this, id] { fire(id); });
    // A tab of −1 marks an element that sits on no category page.
    add({id, RibbonElementKind::MenuItem, -1, nullptr, nullptr, a, text, {}});
}

void RibbonBar::AddApplicationMenuSeparator() { appMenu_->addSeparator(); }

void RibbonBar::SetRecentFiles(const std::vector<std::string>& paths)
{
    recent_ = paths;
    // The submenu is created once; later calls only clear and refill it.
    if (!recentMenu_) {
        appMenu_->addSeparator();
        recentMenu_ = appMenu_->addMenu(QStringLiteral("Recent Documents"));
    }
    recentMenu_->clear();
    int n = 1;
    for (const std::string& path : paths) {
        // Entries are numbered from 1, with the number as the menu accelerator.
        QAction* a = recentMenu_->addAction(QStringLiteral("&%1 %2").arg(n++).arg(QString::fromStdString(path)));
        // The lambda keeps its own copy of the path, and the opener runs through the dispatcher.
        connect(a, &QAction::triggered, this, [this, path] {
            if (opener_)
                dispatcher_.run([this, &path] { opener_(path); }); // an input like a command
        });
    }
    recentMenu_->setEnabled(!paths.empty());
}

void RibbonBar::AddQuickAccess(int id, const std::string& tooltip, const QIcon& icon)
{
    auto* b = new QToolButton;
    b->setObjectName(QStringLiteral("RibbonQuickButton"));
    b->setIcon(icon);
    b->setIconSize(QSize(16, 16));
    b->setAutoRaise(true);
    b->setToolTip(plain(tooltip));
    sendOnClick(b, id);
    // The row starts with only a stretch, so inserting before the last item keeps buttons in order
    // and packed left.
    quickRow_->insertWidget(quickRow_->count() - 1, b);
    add({id, RibbonElementKind::QuickAccess, -1, b, nullptr, nullptr, {}, tooltip});
}

void RibbonBar::AddTabRowMenu(const std::string& text, const std::vector<std::pair<int, std::string>>& entries)
{
    auto* b = new QToolButton;
    b->setObjectName(QStringLiteral("RibbonTabRowButton"));
    b->setText(plain(text));
    b->setPopupMode(QToolButton::InstantPopup);
    b->setAutoRaise(true);
    auto* menu = new QMenu(b);
    for (const auto& [id, entry] : entries) {
        QAction* a = menu->addAction(plain(entry));
        a->setCheckable(true);
        const int cid = id;
        connect(a, &QAction::triggered, this, [this, cid] { fire(cid); });
        add({id, RibbonElementKind::MenuItem, -1, nullptr, nullptr, a, entry, {}});
    }
    // Check marks are refreshed from the commands just before the menu opens.
    connect(menu, &QMenu::aboutToShow, this, [this] { UpdateCommandUI(); });
    b->setMenu(menu);
    tabRow_->addWidget(b);
}

void RibbonBar::AddTabRowButton(int id, const QIcon& icon)
{
    auto* b = new QToolButton;
    b->setObjectName(QStringLiteral("RibbonTabRowButton"));
    b->setIcon(icon);
    b->setAutoRaise(true);
    sendOnClick(b, id);
    tabRow_->addWidget(b);
    add({id, RibbonElementKind::TabRowButton, -1, b, nullptr, nullptr, {}, {}});
}

std::vector<RibbonElement*> RibbonBar::FindByCommand(int id)
{
    std::vector<RibbonElement*> out;
    for (auto& e : elements_) {
        if (e->id == id)
            out.push_back(e.get());
    }
    return out;
}

std::vector<const RibbonElement*> RibbonBar::Elements() const
{
    std::vector<const RibbonElement*> out;
    for (const auto& e : elements_)
        out.push_back(e.get());
    return out;
}

void RibbonBar::SetElementText(int id, const std::string& text)
{
    // Edits and combos change their label and menu items their action. Buttons change their own
    // text, except icon-only quick-access and tab-row buttons; a large button's text is split into
    // two lines again.
    for (RibbonElement* e : FindByCommand(id)) {
        e->text = text;
        const QString t = plain(text);
        if (e->label)
            e->label->setText(t);
        else if (e->action)
            e->action->setText(t);
        else if (auto* b = qobject_cast<QAbstractButton*>(e->widget); b && e->kind != RibbonElementKind::QuickAccess
                                                                    && e->kind != RibbonElementKind::TabRowButton)
            b->setText(e->kind == RibbonElementKind::LargeButton ? largeLabel(text) : t);
    }
}

void RibbonBar::SetElementToolTip(int id, const std::string& tooltip)
{
    // The tooltip is set on every part the element has.
    for (RibbonElement* e : FindByCommand(id)) {
        e->tooltip = tooltip;
        const QString t = plain(tooltip);
        if (e->action)
            e->action->setToolTip(t);
        if (e->widget)
            e->widget->setToolTip(t);
        if (e->label)
            e->label->setToolTip(t);
    }
}

int RibbonBar::CategoryCount() const { return tabs_->count(); }

// Tab texts were stored without ampersands, so none come back here.
std::string RibbonBar::CategoryName(int index) const { return toAnsi(tabs_->tabText(index)); }

void RibbonBar::SetCategoryName(int index, const std::string& name)
{
    if (index >= 0 && index < tabs_->count())
        tabs_->setTabText(index, plain(name));
}

void RibbonBar::SetActiveCategory(int index) { tabs_->setCurrentIndex(index); }

int RibbonBar::ActiveCategory() const { return tabs_->currentIndex(); }

QWidget* RibbonBar::CategoryPage(int index) const { return pages_->widget(index); }

namespace {
// Returns the first element whose widget is a combo, or null.
QComboBox* comboOf(const std::vector<RibbonElement*>& found)
{
    for (RibbonElement* e : found) {
        if (auto* c = qobject_cast<QComboBox*>(e->widget))
            return c;
    }
    return nullptr;
}
} // namespace

void RibbonBar::ComboRemoveAllItems(int id)
{
    if (QComboBox* c = comboOf(FindByCommand(id)))
        c->clear();
}

void RibbonBar::ComboAddItem(int id, const std::string& text)
{
    if (QComboBox* c = comboOf(FindByCommand(id))) {
        // Adding to an empty combo selects the new item. Restoring the old index, −1 there, keeps
        // it unselected.
        const int previous = c->currentIndex();
        c->addItem(fromAnsi(text));
        c->setCurrentIndex(previous);
    }
}

int RibbonBar::ComboCount(int id)
{
    QComboBox* c = comboOf(FindByCommand(id));
    return c ? c->count() : 0;
}

std::string RibbonBar::ComboItem(int id, int index)
{
    QComboBox* c = comboOf(FindByCommand(id));
    return c && index >= 0 && index < c->count() ? toAnsi(c->itemText(index)) : std::string();
}

int RibbonBar::ComboCurSel(int id)
{
    QComboBox* c = comboOf(FindByCommand(id));
    // −1 when there is no such combo or nothing is selected.
    return c ? c->currentIndex() : -1;
}

void RibbonBar::ComboSelectItem(int id, int index)
{
    if (QComboBox* c = comboOf(FindByCommand(id)))
        c->setCurrentIndex(index);
}

bool RibbonBar::HasElement(int commandId) const
{
    for (const auto& e : elements_) {
        if (e->id == commandId)
            return true;
    }
    return false;
}

std::string RibbonBar::GetEditText(int commandId) const
{
    for (const auto& e : elements_) {
        if (e->id != commandId)
            continue;
        // Returns the text of the first edit or combo for the id, and empty text when there is
        // none.
        if (auto* l = qobject_cast<QLineEdit*>(e->widget))
            return toAnsi(l->text());
        if (auto* c = qobject_cast<QComboBox*>(e->widget))
            return toAnsi(c->currentText());
    }
    return {};
}

void RibbonBar::SetEditText(int commandId, const std::string& text)
{
    for (const auto& e : elements_) {
        if (e->id != commandId)
            continue;
        if (auto* l = qobject_cast<QLineEdit*>(e->widget))
            l->setText(fromAnsi(text));
        else if (auto* c = qobject_cast<QComboBox*>(e->widget); c && c->isEditable())
            c->setEditText(fromAnsi(text));
    }
}

// Returns the mark set by SpinStep, which is kSpinNone outside a spin's command.
int RibbonBar::PressedSpinArrow(int commandId) const
{
    for (const auto& e : elements_) {
        if (e->id == commandId)
            return e->pressedArrow;
    }
    return kSpinNone;
}

std::string RibbonBar::GetLabel(int commandId) const
{
    for (const auto& e : elements_) {
        // The stored text, ampersands included.
        if (e->id == commandId)
            return e->text;
    }
    return {};
}

void RibbonBar::UpdateCommandUI()
{
    for (const auto& e : elements_) {
        const CommandUI ui = dispatcher_.query(e->id);
        if (e->action) {
            e->action->setEnabled(ui.enabled);
            // A check other than 0 makes an action checkable, and it stays checkable afterwards.
            if (ui.check != 0)
                e->action->setCheckable(true);
            if (e->action->isCheckable())
                e->action->setChecked(ui.check != 0);
        }
        if (e->widget) {
            // An edit or a combo greys with its label and spin arrows.
            const bool boxed = e->kind == RibbonElementKind::Edit || e->kind == RibbonElementKind::Combo;
            (boxed ? e->widget->parentWidget() : e->widget)->setEnabled(ui.enabled);
            if (auto* b = qobject_cast<QAbstractButton*>(e->widget))
                b->setChecked(ui.check != 0);
        }
    }
}

bool RibbonBar::Press(int id)
{
    // The first element with an action or a button is used. A button's click runs through the
    // sendOnClick handler and so through fire. Returns false when there is neither.
    for (RibbonElement* e : FindByCommand(id)) {
        if (e->action) {
            e->action->trigger();
            return true;
        }
        if (auto* b = qobject_cast<QAbstractButton*>(e->widget)) {
            b->click();
            return true;
        }
    }
    return false;
}

void RibbonBar::RecalcLayout()
{
    // Invalidating first makes updateGeometry's request to the parent use fresh size hints.
    if (layout())
        layout()->invalidate();
    updateGeometry();
}

} // namespace platform
