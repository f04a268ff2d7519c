#include "platform/qt/ControlPanel.h"

#include "platform/CommandDispatcher.h"
#include "platform/qt/QtText.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace platform {

ControlPanel::ControlPanel(const std::vector<ControlSpec>& table, QWidget* parent)
    : QWidget(parent)
{
    QFontMetrics fm(font());
    unitX_ = std::max(4, fm.averageCharWidth());
    unitY_ = std::max(8, fm.height());
    int right = 0, bottom = 0;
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
        const QRect r = toPixels(spec.x, spec.y, spec.cx, spec.cy);
        w->setGeometry(r);
        right = std::max(right, r.right());
        bottom = std::max(bottom, r.bottom());
        controls_[spec.id] = w;
        if (!spec.key.empty())
            keys_[spec.id] = spec.key;
    }
    // Group boxes stay behind the controls they hold.
    for (const ControlSpec& spec : table) {
        if (spec.kind == ControlKind::Group && controls_.count(spec.id))
            controls_[spec.id]->lower();
    }
    preferred_ = QSize(right + unitX_, bottom + unitY_ / 2);
    setMinimumSize(preferred_);
}

QRect ControlPanel::toPixels(int x, int y, int cx, int cy) const
{
    // A dialog unit is a quarter of the average character width across and
    // an eighth of the character height down.
    return QRect(x * unitX_ / 4, y * unitY_ / 8, std::max(1, cx * unitX_ / 4), std::max(1, cy * unitY_ / 8));
}

QWidget* ControlPanel::create(const ControlSpec& spec)
{
    const QString text = fromAnsi(spec.text).remove(QLatin1Char('&'));
    const int id = spec.id;
    switch (spec.kind) {
    case ControlKind::Static: {
        auto* l = new QLabel(text, this);
        l->setWordWrap(true);
        l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        return l;
    }
    case ControlKind::Edit: {
        auto* e = new QLineEdit(text, this);
        connect(e, &QLineEdit::textChanged, this, [this, id] { send(id, kNotifyEditChange); });
        return e;
    }
    case ControlKind::Button:
    case ControlKind::DefButton: {
        auto* b = new QPushButton(text, this);
        b->setDefault(spec.kind == ControlKind::DefButton);
        b->setAutoDefault(spec.kind == ControlKind::DefButton);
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
        c->setEditable(spec.kind == ControlKind::DropEdit);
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
        b->setText(QString(t).remove(QLatin1Char('&')));
    } else if (auto* l = qobject_cast<QLabel*>(w)) {
        l->setText(t);
    } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
        g->setTitle(t);
    }
}

void ControlPanel::ApplyTexts(const std::function<std::string(const std::string&)>& lookup)
{
    ApplyTexts(lookup, std::string());
}

void ControlPanel::ApplyTexts(const std::function<std::string(const std::string&)>& lookup,
                              const std::string& prefix)
{
    for (const auto& [id, key] : keys_) {
        if (key.compare(0, prefix.size(), prefix) != 0)
            continue;
        QWidget* w = control(id);
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w))
            continue; // fields keep their values; their keys name only tooltips
        SetItemText(id, lookup(key));
    }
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
    old->hide();
    auto* combo = new QComboBox(this);
    combo->setEditable(true);
    combo->setGeometry(old->geometry());
    combo->show();
    connect(combo, &QComboBox::activated, this, [this, newId] { send(newId, kNotifySelChange); });
    connect(combo, &QComboBox::editTextChanged, this, [this, newId] { send(newId, kNotifyEditChange); });
    controls_[newId] = combo;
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
    if (QWidget* w = control(id))
        w->setVisible(visible);
}

bool ControlPanel::IsItemVisible(int id) const
{
    QWidget* w = control(id);
    return w && !w->isHidden();
}

void ControlPanel::CheckItem(int id, int state)
{
    if (auto* b = qobject_cast<QAbstractButton*>(control(id))) {
        b->setChecked(state != 0);
    }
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

int ControlPanel::AddString(int id, const std::string& text)
{
    QWidget* w = control(id);
    if (auto* c = qobject_cast<QComboBox*>(w)) {
        // Adding an entry selects nothing (Qt would select the first one).
        const bool blocked = c->blockSignals(true);
        const int previous = c->currentIndex();
        const QString editText = c->currentText();
        c->addItem(fromAnsi(text));
        c->setCurrentIndex(previous);
        if (c->isEditable())
            c->setEditText(editText);
        c->blockSignals(blocked);
        return c->count() - 1;
    }
    if (auto* l = qobject_cast<QListWidget*>(w)) {
        const bool blocked = l->blockSignals(true);
        l->addItem(fromAnsi(text));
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
    const QRect r = panel_->toPixels(0, 0, cx, cy);
    panel_->setMinimumSize(r.size().expandedTo(panel_->preferredSize()));
    setFixedSize(panel_->minimumSize());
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
