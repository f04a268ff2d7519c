#include "platform/qt/ControlPanel.h"

#include "platform/CommandDispatcher.h"
#include "platform/qt/EditableCombo.h"
#include "platform/qt/QtText.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {
// How far a panel widens at most for its texts.
constexpr double kMostWidening = 1.8;

// A text as it shows: "&" marks the next letter as the mnemonic and "&&" stands for "&".
QString shownText(const QString& text)
{
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && ++i == text.size())
            break;
        shown += text[i];
    }
    return shown;
}
} // namespace

ControlPanel::ControlPanel(const std::vector<ControlSpec>& table, QWidget* parent)
    : QWidget(parent)
{
    // Radio groups: every radio button that follows another one without a
    // group start belongs to its group (automatic radio buttons).
    QButtonGroup* group = nullptr;
    for (const ControlSpec& spec : table) {
        QWidget* w = create(spec);
        if (!w)
            continue;
        if (spec.kind == ControlKind::Radio) {
            if (!group || spec.groupStart) {
                group = new QButtonGroup(this);
                group->setExclusive(true);
            }
            group->addButton(static_cast<QRadioButton*>(w));
        } else if (spec.kind != ControlKind::Group && spec.kind != ControlKind::Static) {
            group = nullptr;
        }
        if (spec.id != -1) // -1: a control no one addresses (a frame)
            controls_[spec.id] = w;
        places_.emplace_back(w, spec);
        if (!spec.key.empty())
            keys_[spec.id] = spec.key;
    }
    // Group boxes stay behind the controls they hold.
    for (const auto& [w, spec] : places_) {
        if (spec.kind == ControlKind::Group)
            w->lower();
    }
    orderTabs();
    FitToTexts();
}

void ControlPanel::giveLabelsBuddies()
{
    // A label's mnemonic moves the focus to the control that follows it in
    // the template and takes the focus, as a static's mnemonic does.
    for (auto it = places_.begin(); it != places_.end(); ++it) {
        auto* label = qobject_cast<QLabel*>(it->first);
        if (!label)
            continue;
        const auto next = std::find_if(it + 1, places_.end(), [](const auto& place) {
            return (place.first->focusPolicy() & Qt::TabFocus) && !place.first->isHidden();
        });
        if (next != places_.end())
            label->setBuddy(next->first);
    }
}

void ControlPanel::orderTabs()
{
    // Tab follows the template's order, also through the controls that took
    // a place later (Qt would put them last).
    QWidget* previous = nullptr;
    for (const auto& [w, spec] : places_) {
        if (w->focusPolicy() == Qt::NoFocus)
            continue;
        if (previous)
            QWidget::setTabOrder(previous, w);
        previous = w;
    }
    giveLabelsBuddies();
}

void ControlPanel::FitToTexts()
{
    // The dialog unit of the panel's font, as the dialog manager derives it:
    // the average width of the 52 letters and the character height.
    QFontMetrics fm(font());
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    unitX_ = std::max(4, (fm.horizontalAdvance(letters) / 26 + 1) / 2);
    unitY_ = std::max(8, fm.height());
    // Where our font needs more room than the template gives, the whole panel
    // widens (the templates keep their proportions) until every text fits.
    scale_ = 1.0;
    for (int round = 0; round < 40; ++round) {
        placeControls();
        double need = 1.0;
        for (const auto& [w, spec] : places_) {
            if (w->isHidden() || w->width() <= 0)
                continue;
            const int wanted = NeededWidth(w);
            if (wanted > w->width())
                need = std::max(need, double(wanted) / w->width());
        }
        if (need <= 1.0 || scale_ >= kMostWidening)
            break;
        scale_ = std::min(kMostWidening, scale_ * (need + 0.01));
    }
    setMinimumSize(preferred_);
    if (fitted_)
        fitted_();
}

void ControlPanel::placeControls()
{
    // A frame that no one addresses shows while something it holds shows.
    for (const auto& [frame, outer] : places_) {
        if (outer.id != -1 || outer.kind != ControlKind::Group)
            continue;
        const QRect area(outer.x, outer.y, outer.cx, outer.cy);
        bool holds = false;
        for (const auto& [w, spec] : places_)
            holds = holds || (w != frame && !w->isHidden() && area.contains(QRect(spec.x, spec.y, spec.cx, spec.cy)));
        frame->setHidden(!holds);
    }
    int right = 0, bottom = 0;
    for (const auto& [w, spec] : places_) {
        QRect r = toPixels(spec.x, spec.y, spec.cx, spec.cy);
        if (auto* combo = qobject_cast<QComboBox*>(w)) {
            // A combo box's template height is that of its open list; the
            // closed box is one line high.
            const int closed = combo->sizeHint().height();
            const int item = std::max(1, QFontMetrics(combo->font()).height() + 2);
            combo->setMaxVisibleItems(std::max(3, (r.height() - closed) / item));
            r.setHeight(closed);
        }
        if (auto* label = qobject_cast<QLabel*>(w)) {
            // A label draws from its top, and in some fonts the marks over
            // capitals (the dots of an Ö, the ring of an Å) reach above
            // the font's ascent: the box of a text that has them reaches up
            // over the first line by that much, and the text stays where it
            // was (at the top of the panel the box grows down instead).
            const QFontMetrics fm(label->font());
            const QString text = label->text().simplified();
            const int over = text.isEmpty() ? 0 : std::max(0, -(fm.ascent() + fm.tightBoundingRect(text).top()));
            const int up = std::min(over, std::max(0, r.top()));
            label->setContentsMargins(0, over, 0, 0);
            r.setTop(r.top() - up);
            r.setHeight(r.height() + over - up);
        }
        w->setGeometry(r);
        right = std::max(right, r.right());
        bottom = std::max(bottom, r.bottom());
    }
    levelLabels();
    preferred_ = QSize(right + unitX_, bottom + unitY_ / 2).expandedTo(
        toPixels(0, 0, templateSize_.width(), templateSize_.height()).size());
}

namespace {

// Adds entries to a combo box and selects nothing new (Qt would select the
// first one), with no change notification.
void addKeepingSelection(QComboBox* c, const QStringList& texts)
{
    const bool blocked = c->blockSignals(true);
    const int previous = c->currentIndex();
    const QString editText = c->currentText();
    c->addItems(texts);
    c->setCurrentIndex(previous);
    if (c->isEditable())
        c->setEditText(editText);
    c->blockSignals(blocked);
}

// The line a control's text stands on, in dialog units: a label's first line
// (a character is 8 units high), a combo box's closed box, a field's height.
std::pair<int, int> textLine(const ControlSpec& c)
{
    switch (c.kind) {
    case ControlKind::Static: return {c.y, c.y + 8};
    case ControlKind::DropList:
    case ControlKind::DropEdit: return {c.y, c.y + std::min(c.cy, 12)};
    default: return {c.y, c.y + c.cy};
    }
}

// A control a label stands beside: a field, or a check box or radio button
// without a text of its own.
bool labelled(const ControlSpec& c)
{
    switch (c.kind) {
    case ControlKind::Edit:
    case ControlKind::DropList:
    case ControlKind::DropEdit:
    case ControlKind::Spin: return true;
    case ControlKind::Check:
    case ControlKind::Radio: return c.text.empty() && c.key.empty();
    default: return false;
    }
}

} // namespace

void ControlPanel::levelLabels()
{
    // The templates were drawn for another font and put some labels a unit
    // or two off their fields; a label whose first line the template puts
    // beside a field has the middle of that line on the middle of the
    // field. Statics draw from the top, as the Windows ones do.
    for (const auto& [label, l] : places_) {
        if (l.kind != ControlKind::Static)
            continue;
        const auto [top, bottom] = textLine(l);
        const QWidget* nearest = nullptr;
        int gap = 0;
        for (const auto& [field, f] : places_) {
            const auto [fieldTop, fieldBottom] = textLine(f);
            const int apart = std::max(f.x - (l.x + l.cx), l.x - (f.x + f.cx));
            if (!labelled(f) || apart < 0 || top + bottom < 2 * fieldTop || top + bottom > 2 * fieldBottom)
                continue;
            if (!nearest || apart < gap) {
                nearest = field;
                gap = apart;
            }
        }
        if (!nearest)
            continue;
        const QRect field = nearest->geometry();
        QRect r = label->geometry();
        r.moveTop(field.top() + field.height() / 2 - QFontMetrics(label->font()).height() / 2 -
                  label->contentsMargins().top());
        label->setGeometry(r);
    }
}

int ControlPanel::NeededWidth(const QWidget* w)
{
    const QFontMetrics fm(w->font());
    const QStyle* style = w->style();
    if (auto* l = qobject_cast<const QLabel*>(w)) {
        const QString text = l->buddy() ? shownText(l->text()) : l->text();
        if (text.isEmpty())
            return 0;
        const int lines = std::max(1, w->height() / fm.lineSpacing());
        const int single = fm.horizontalAdvance(text) + 1;
        if (lines == 1 || !l->wordWrap())
            return single;
        // The narrowest width at which the wrapped text takes no more lines than there is room for.
        int low = 1, high = single;
        while (low < high) {
            const int mid = (low + high) / 2;
            const QRect b = fm.boundingRect(QRect(0, 0, mid, 100000), Qt::TextWordWrap, text);
            if (b.width() <= mid && b.height() <= w->height())
                high = mid;
            else
                low = mid + 1;
        }
        return low;
    }
    if (auto* b = qobject_cast<const QPushButton*>(w)) {
        if (b->text().isEmpty())
            return 0;
        return fm.horizontalAdvance(shownText(b->text())) + 2 * style->pixelMetric(QStyle::PM_ButtonMargin) +
               2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth);
    }
    if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w)) {
        const auto* b = static_cast<const QAbstractButton*>(w);
        return b->text().isEmpty() ? 0 : b->sizeHint().width();
    }
    if (auto* g = qobject_cast<const QGroupBox*>(w))
        return g->title().isEmpty() ? 0 : fm.horizontalAdvance(shownText(g->title())) + 4 * unitOf(fm);
    if (auto* c = qobject_cast<const QComboBox*>(w)) {
        // Any entry may be the one shown: the widest decides.
        int widest = fm.horizontalAdvance(c->currentText());
        for (int i = 0; i < c->count(); ++i)
            widest = std::max(widest, fm.horizontalAdvance(c->itemText(i)));
        if (widest == 0)
            return 0;
        return widest + style->pixelMetric(QStyle::PM_ScrollBarExtent) + 12;
    }
    return 0;
}

QRect ControlPanel::toPixels(int x, int y, int cx, int cy) const
{
    // A dialog unit is a quarter of the average character width across and
    // an eighth of the character height down; the width scales with the
    // panel's widening.
    const double ux = unitX_ * scale_ / 4.0;
    const int left = int(std::lround(x * ux));
    const int width = int(std::lround((x + cx) * ux)) - left;
    return QRect(left, y * unitY_ / 8, std::max(1, width), std::max(1, cy * unitY_ / 8));
}

int ControlPanel::unitOf(const QFontMetrics& fm) { return std::max(2, fm.averageCharWidth() / 2); }

QWidget* ControlPanel::create(const ControlSpec& spec)
{
    // An "&" in a text makes the next letter the control's mnemonic, as in the templates.
    const QString text = fromAnsi(spec.text);
    const int id = spec.id;
    switch (spec.kind) {
    case ControlKind::Static: {
        auto* l = new QLabel(text, this);
        l->setWordWrap(true);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return l;
    }
    case ControlKind::Edit: {
        auto* e = new QLineEdit(text, this);
        connect(e, &QLineEdit::textChanged, this, [this, id] { send(id, kNotifyEditChange); });
        return e;
    }
    case ControlKind::Button:
    case ControlKind::DefButton: {
        // In a dialog every push button takes Enter while it has the focus
        // (Qt's automatic default inside a dialog), the default one otherwise.
        auto* b = new QPushButton(text, this);
        b->setDefault(spec.kind == ControlKind::DefButton);
        connect(b, &QPushButton::clicked, this, [this, id] { send(id, kNotifyClicked); });
        return b;
    }
    case ControlKind::Check: {
        auto* c = new QCheckBox(text, this);
        connect(c, &QCheckBox::clicked, this, [this, id] { send(id, kNotifyClicked); });
        return c;
    }
    case ControlKind::Radio: {
        auto* r = new QRadioButton(text, this);
        r->setAutoExclusive(false);
        connect(r, &QRadioButton::clicked, this, [this, id] { send(id, kNotifyClicked); });
        return r;
    }
    case ControlKind::Group:
        return new QGroupBox(text, this);
    case ControlKind::DropList:
    case ControlKind::DropEdit: {
        auto* c = new QComboBox(this);
        if (spec.kind == ControlKind::DropEdit)
            makeEditable(*c);
        connect(c, &QComboBox::activated, this, [this, id] { send(id, kNotifySelChange); });
        if (c->isEditable())
            connect(c, &QComboBox::editTextChanged, this, [this, id] { send(id, kNotifyEditChange); });
        return c;
    }
    case ControlKind::ListBox: {
        auto* l = new QListWidget(this);
        connect(l, &QListWidget::currentRowChanged, this, [this, id] { send(id, kNotifySelChange); });
        return l;
    }
    case ControlKind::Spin: {
        auto* frame = new QWidget(this);
        auto* lay = new QVBoxLayout(frame);
        lay->setContentsMargins(0, 0, 0, 0);
        lay->setSpacing(0);
        auto* up = new QToolButton(frame);
        up->setArrowType(Qt::UpArrow);
        auto* down = new QToolButton(frame);
        down->setArrowType(Qt::DownArrow);
        up->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        down->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        // The arrows are no tab stops; with the arrow keys the control itself is one.
        up->setFocusPolicy(Qt::NoFocus);
        down->setFocusPolicy(Qt::NoFocus);
        lay->addWidget(up);
        lay->addWidget(down);
        connect(up, &QToolButton::clicked, this, [this, id] { send(id, kNotifyDeltaPos, -1); });
        connect(down, &QToolButton::clicked, this, [this, id] { send(id, kNotifyDeltaPos, 1); });
        return frame;
    }
    case ControlKind::Picture: {
        auto* f = new QFrame(this);
        f->setFrameShape(QFrame::Box);
        return f;
    }
    }
    return nullptr;
}

void ControlPanel::send(int id, int code, int detail)
{
    if (notify_)
        notify_(id, code, detail);
}

QWidget* ControlPanel::control(int id) const
{
    auto it = controls_.find(id);
    return it == controls_.end() ? nullptr : it->second;
}

std::vector<int> ControlPanel::ids() const
{
    std::vector<int> out;
    for (const auto& [id, w] : controls_)
        out.push_back(id);
    return out;
}

std::wstring ControlPanel::GetItemTextW(int id) const
{
    QWidget* w = control(id);
    if (!w)
        return {};
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return toWide(e->text());
    if (auto* c = qobject_cast<QComboBox*>(w))
        return toWide(c->currentText());
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        return toWide(b->text());
    if (auto* l = qobject_cast<QLabel*>(w))
        return toWide(l->text());
    if (auto* g = qobject_cast<QGroupBox*>(w))
        return toWide(g->title());
    if (auto* l = qobject_cast<QListWidget*>(w))
        return l->currentItem() ? toWide(l->currentItem()->text()) : std::wstring();
    return {};
}

std::string ControlPanel::GetItemText(int id) const { return wideToCp1252Text(GetItemTextW(id)); }

void ControlPanel::SetItemText(int id, const std::string& text) { SetItemTextW(id, toWideFromAnsi(text)); }

void ControlPanel::SetItemTextW(int id, const std::wstring& text)
{
    QWidget* w = control(id);
    if (!w)
        return;
    const QString t = fromWide(text);
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        e->setText(t); // sends the edit-changed notification, as a Windows edit does
        e->setCursorPosition(0);
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
        if (c->isEditable())
            c->setEditText(t);
        else
            c->setCurrentIndex(c->findText(t));
    } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        b->setText(t);
        refit();
    } else if (auto* l = qobject_cast<QLabel*>(w)) {
        l->setText(t);
        refit();
    } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
        g->setTitle(t);
        refit();
    }
}

void ControlPanel::refit()
{
    if (holdFit_ == 0)
        FitToTexts();
}

void ControlPanel::SetTemplateSize(int cx, int cy)
{
    templateSize_ = QSize(cx, cy);
    refit();
}

void ControlPanel::showEvent(QShowEvent* event)
{
    // The style's font is known only now.
    FitToTexts();
    QWidget::showEvent(event);
}

void ControlPanel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        refit();
    QWidget::changeEvent(event);
}

void ControlPanel::ApplyTexts(const std::function<std::string(const std::string&)>& lookup)
{
    ApplyTexts(lookup, std::string());
}

void ControlPanel::ApplyTexts(const std::function<std::string(const std::string&)>& lookup,
                              const std::string& prefix)
{
    ++holdFit_;
    for (const auto& [id, key] : keys_) {
        if (key.compare(0, prefix.size(), prefix) != 0)
            continue;
        QWidget* w = control(id);
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w))
            continue; // fields keep their values; their keys name only tooltips
        SetItemText(id, lookup(key));
    }
    --holdFit_;
    refit();
}

void ControlPanel::SetToolTip(int id, const std::string& text)
{
    tooltips_[id] = text;
    if (QWidget* w = control(id))
        w->setToolTip(fromAnsi(text));
}

std::string ControlPanel::ToolTip(int id) const
{
    auto it = tooltips_.find(id);
    return it == tooltips_.end() ? std::string() : it->second;
}

void ControlPanel::ReplaceWithEditableCombo(int oldId, int newId)
{
    QWidget* old = control(oldId);
    if (!old)
        return;
    if (auto* c = qobject_cast<QComboBox*>(old))
        c->clear();
    else if (auto* l = qobject_cast<QListWidget*>(old))
        l->clear();
    auto* combo = new QComboBox(this);
    makeEditable(*combo);
    ControlSpec moved = Place(oldId);
    moved.id = newId;
    standIn(old, combo, moved);
    placeControls();
    combo->show();
    connect(combo, &QComboBox::activated, this, [this, newId] { send(newId, kNotifySelChange); });
    connect(combo, &QComboBox::editTextChanged, this, [this, newId] { send(newId, kNotifyEditChange); });
    controls_[newId] = combo;
}

void ControlPanel::AddControl(QWidget* control, const ControlSpec& place)
{
    control->setParent(this);
    standIn(place.id > 0 ? this->control(place.id) : nullptr, control, place);
    refit();
}

void ControlPanel::standIn(QWidget* old, QWidget* replacement, const ControlSpec& place)
{
    // It hides the control of the table and takes its turn, in the tab order too.
    const auto it = std::find_if(places_.begin(), places_.end(), [&](const auto& p) { return old && p.first == old; });
    if (it != places_.end()) {
        old->hide();
        places_.insert(it + 1, {replacement, place});
    } else {
        places_.emplace_back(replacement, place);
    }
    orderTabs();
}

ControlSpec ControlPanel::Place(int id) const
{
    for (const auto& [w, spec] : places_)
        if (spec.id == id)
            return spec;
    return {};
}

void ControlPanel::SetNoTabStop(int id)
{
    if (QWidget* w = control(id))
        w->setFocusPolicy(Qt::ClickFocus);
    giveLabelsBuddies();
}

void ControlPanel::SetArrowKeys(int spinId, int fieldId)
{
    QWidget* field = control(fieldId);
    if (!control(spinId) || !field)
        return;
    field->installEventFilter(this);
    arrowSpins_[field] = spinId;
}

bool ControlPanel::eventFilter(QObject* watched, QEvent* event)
{
    auto it = arrowSpins_.find(watched);
    if (it != arrowSpins_.end() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            send(it->second, kNotifyDeltaPos, key == Qt::Key_Up ? -1 : 1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ControlPanel::EnableItem(int id, bool enabled)
{
    if (QWidget* w = control(id))
        w->setEnabled(enabled);
}

bool ControlPanel::IsItemEnabled(int id) const
{
    QWidget* w = control(id);
    return w && w->isEnabled();
}

void ControlPanel::ShowItem(int id, bool visible)
{
    if (QWidget* w = control(id); w && w->isHidden() == visible) {
        w->setVisible(visible);
        refit();
    }
}

bool ControlPanel::IsItemVisible(int id) const
{
    QWidget* w = control(id);
    return w && !w->isHidden();
}

void ControlPanel::CheckItem(int id, int state)
{
    auto* b = qobject_cast<QAbstractButton*>(control(id));
    if (!b)
        return;
    // As CheckDlgButton: a radio button cleared by code is cleared, also the
    // checked one of its group, which Qt would otherwise keep checked.
    QButtonGroup* group = b->group();
    const bool release = state == 0 && group && group->exclusive();
    if (release)
        group->setExclusive(false);
    b->setChecked(state != 0);
    if (release)
        group->setExclusive(true);
}

int ControlPanel::IsChecked(int id) const
{
    auto* b = qobject_cast<QAbstractButton*>(control(id));
    return b && b->isChecked() ? 1 : 0;
}

void ControlPanel::ResetContent(int id)
{
    QWidget* w = control(id);
    if (auto* c = qobject_cast<QComboBox*>(w))
        c->clear();
    else if (auto* l = qobject_cast<QListWidget*>(w))
        l->clear();
}

int ControlPanel::AddString(int id, const std::string& text) { return AddStringW(id, toWideFromAnsi(text)); }

void ControlPanel::AddStringsW(int id, const std::vector<std::wstring>& texts)
{
    // The control is fitted to its widest entry once, not after each.
    ++holdFit_;
    if (auto* c = qobject_cast<QComboBox*>(control(id))) {
        QStringList list;
        list.reserve(static_cast<qsizetype>(texts.size()));
        for (const std::wstring& text : texts)
            list.push_back(fromWide(text));
        addKeepingSelection(c, list);
    } else {
        for (const std::wstring& text : texts)
            AddStringW(id, text);
    }
    --holdFit_;
    refit();
}

int ControlPanel::AddStringW(int id, const std::wstring& wide)
{
    const QString text = fromWide(wide);
    QWidget* w = control(id);
    if (auto* c = qobject_cast<QComboBox*>(w)) {
        addKeepingSelection(c, {text});
        refit(); // the control holds its widest entry
        return c->count() - 1;
    }
    if (auto* l = qobject_cast<QListWidget*>(w)) {
        const bool blocked = l->blockSignals(true);
        l->addItem(text);
        l->blockSignals(blocked);
        return l->count() - 1;
    }
    return -1;
}

int ControlPanel::GetCount(int id) const
{
    QWidget* w = control(id);
    if (auto* c = qobject_cast<QComboBox*>(w))
        return c->count();
    if (auto* l = qobject_cast<QListWidget*>(w))
        return l->count();
    return 0;
}

std::string ControlPanel::GetLBText(int id, int index) const
{
    QWidget* w = control(id);
    if (auto* c = qobject_cast<QComboBox*>(w))
        return index >= 0 && index < c->count() ? toAnsi(c->itemText(index)) : std::string();
    if (auto* l = qobject_cast<QListWidget*>(w))
        return index >= 0 && index < l->count() ? toAnsi(l->item(index)->text()) : std::string();
    return {};
}

int ControlPanel::GetCurSel(int id) const
{
    QWidget* w = control(id);
    if (auto* c = qobject_cast<QComboBox*>(w))
        return c->currentIndex();
    if (auto* l = qobject_cast<QListWidget*>(w))
        return l->currentRow();
    return -1;
}

void ControlPanel::SetCurSel(int id, int index)
{
    // A selection made by code sends no notification (as CB_SETCURSEL).
    QWidget* w = control(id);
    if (auto* c = qobject_cast<QComboBox*>(w)) {
        const bool blocked = c->blockSignals(true);
        c->setCurrentIndex(index);
        c->blockSignals(blocked);
    } else if (auto* l = qobject_cast<QListWidget*>(w)) {
        const bool blocked = l->blockSignals(true);
        l->setCurrentRow(index);
        l->blockSignals(blocked);
    }
}

void ControlPanel::Click(int id)
{
    if (auto* b = qobject_cast<QAbstractButton*>(control(id))) {
        if (b->isEnabled())
            b->click();
    }
}

void ControlPanel::Type(int id, const std::string& text)
{
    QWidget* w = control(id);
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setText(fromAnsi(text));
    else if (auto* c = qobject_cast<QComboBox*>(w); c && c->isEditable())
        c->setEditText(fromAnsi(text));
}

void ControlPanel::Choose(int id, int index)
{
    QWidget* w = control(id);
    if (qobject_cast<QComboBox*>(w)) {
        SetCurSel(id, index);
        send(id, kNotifySelChange);
    } else if (auto* l = qobject_cast<QListWidget*>(w)) {
        l->setCurrentRow(index);
    }
}

void ControlPanel::Spin(int id, int detail) { send(id, kNotifyDeltaPos, detail); }

ControlDialog::ControlDialog(const std::vector<ControlSpec>& table, int cx, int cy, QWidget* parent)
    : QDialog(parent)
{
    panel_ = new ControlPanel(table, this);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(panel_);
    // The dialog keeps the size of its panel, which grows with its texts.
    panel_->SetFitted([this] { setFixedSize(panel_->minimumSize()); });
    panel_->SetTemplateSize(cx, cy);
    panel_->setNotify([this](int id, int code, int detail) {
        if (handler_ && handler_(id, code, detail))
            return;
        if (code == kNotifyClicked && id == 1)
            EndDialog(1);
        else if (code == kNotifyClicked && id == 2)
            EndDialog(2);
    });
}

int ControlDialog::DoModal() { return exec() == QDialog::Accepted ? 1 : 2; }

void ControlDialog::EndDialog(int result)
{
    if (result == 1)
        accept();
    else
        reject();
}

} // namespace platform
