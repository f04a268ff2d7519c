// Every window of the program as a user sees it at the start size, in English
// and in Swedish: no two visible controls overlap (a group box holds what lies
// in it), every control lies inside its window, every text fits its control
// in the control's own font, closed combo boxes are one line high and hold
// each of their entries, ribbon buttons show their whole labels, every drawn
// picture and icon of a window keeps its ink a margin inside its control, the
// font lists' previews show each font whole, Tab walks the controls in the
// template's order, a label stands level with what its template puts beside
// it, an up-down control sits on its field, and the wizard keeps its size from
// page to page. LAYOUT_SCREENSHOT_DIR names a folder that gets a picture of
// every window (without it nothing is written).

#include "ShellTestEnv.h"

#include "document/CTarnvik4View.h"
#include "platform/CommandDispatcher.h"
#include "platform/TextCodec.h"
#include "platform/qt/ControlPanel.h"
#include "platform/qt/QtMessageHook.h"
#include "platform/qt/RibbonBar.h"
#include "platform/qt/tests/SystemLanguage.h"
#include "shared/SettingsStore.h"
#include "shell/CAlignInfoDlg.h"
#include "shell/CCamParamDlg2.h"
#include "shell/CCreateCncDlg.h"
#include "shell/CMainFrame.h"
#include "shell/CSelectMmInchDlg.h"
#include "shell/CSettingsDlg.h"
#include "shell/CSpeedTxtDlg.h"
#include "shell/CTarnvik4App.h"
#include "shell/CFontCombo.h"
#include "shell/CWizPageTxtAndFnt.h"
#include "shell/CWizardSheet.h"
#include "shell/PaneTables.h"
#include "shell/CommandIds.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using shelltest::ShellEnv;
using platform::ControlKind;
using platform::ControlSpec;

void pump()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

// What is wrong with one window, one line a fault.
class LayoutCheck {
public:
    LayoutCheck(std::string language, std::string window)
        : where_(std::move(language) + " " + std::move(window))
    {
    }

    void panel(const platform::ControlPanel& panel, const QWidget& window)
    {
        // Every control, also those that share an id (the fixed statics have 0).
        std::vector<QWidget*> shown;
        for (QWidget* w : panel.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (w->isVisibleTo(&window))
                shown.push_back(w);
        }
        const QRect inside = QRect(panel.mapTo(&window, QPoint(0, 0)), panel.size()).intersected(window.rect());
        for (size_t i = 0; i < shown.size(); ++i) {
            QWidget* w = shown[i];
            const QRect r = w->geometry();
            const QRect onWindow(w->mapTo(&window, QPoint(0, 0)), w->size());
            if (!inside.contains(onWindow))
                fault(*w, "lies outside its window");
            text(*w);
            picture(*w);
            entries(*w);
            if (auto* c = qobject_cast<QComboBox*>(w); c && r.height() != c->sizeHint().height())
                fault(*w, "is a closed combo box " + std::to_string(r.height()) + " pixels high, one line is " +
                              std::to_string(c->sizeHint().height()));
            for (size_t j = i + 1; j < shown.size(); ++j) {
                const QRect o = shown[j]->geometry();
                if (!r.intersects(o))
                    continue;
                const bool held = (qobject_cast<QGroupBox*>(w) && r.contains(o)) ||
                                  (qobject_cast<QGroupBox*>(shown[j]) && o.contains(r));
                if (!held)
                    fault(*w, "overlaps " + name(*shown[j]));
            }
        }
    }

    // A ribbon tab: every button shows its whole label, every label and combo its whole text.
    void ribbonPage(const QWidget& page)
    {
        for (const QToolButton* b : page.findChildren<QToolButton*>()) {
            if (b->isVisibleTo(&page) && !b->text().isEmpty() && b->width() < b->sizeHint().width())
                fault(b->text(), "button is elided");
        }
        for (const QLabel* l : page.findChildren<QLabel*>()) {
            if (l->isVisibleTo(&page) && l->width() < QFontMetrics(l->font()).horizontalAdvance(l->text()))
                fault(l->text(), "label is cut");
        }
        for (const QComboBox* c : page.findChildren<QComboBox*>()) {
            if (c->isVisibleTo(&page)) {
                comboText(c->currentText(), *c);
                entries(*c);
            }
        }
        ribbonUpDowns(page);
    }

    // Tab from the first control walks every control that takes the focus
    // by Tab in the template's order: real key presses, as a user makes them.
    void tabOrder(const platform::ControlPanel& panel, const QWidget& window)
    {
        std::vector<QWidget*> expected;
        for (const auto& [w, spec] : panel.Places()) {
            const QWidget* taker = w->focusProxy() ? w->focusProxy() : w;
            // Of a group of radio buttons only the checked one is a tab stop.
            const auto* radio = qobject_cast<const QRadioButton*>(w);
            const QButtonGroup* group = radio ? radio->group() : nullptr;
            const bool passed = group && group->checkedButton() && group->checkedButton() != radio;
            if (w->isVisibleTo(&window) && w->isEnabled() && !passed &&
                (taker->focusPolicy() & Qt::TabFocus) == Qt::TabFocus)
                expected.push_back(w);
        }
        if (expected.empty())
            return;
        QWidget* top = window.window();
        expected.front()->setFocus(Qt::TabFocusReason);
        std::vector<QWidget*> walked{expected.front()};
        for (int press = 0; press < 1000; ++press) {
            QWidget* before = top->focusWidget();
            QTest::keyClick(before, Qt::Key_Tab);
            QWidget* now = top->focusWidget();
            if (now == before)
                break; // something keeps the Tab key
            QWidget* control = controlOf(panel, now);
            if (control == expected.front())
                break;
            if (control && control != walked.back())
                walked.push_back(control);
        }
        if (walked != expected)
            out_ << where_ << ": Tab walks " << names(walked) << " where the template has " << names(expected) << "\n";
    }

    // Whatever the template puts on one line stands level: the first line of
    // a label within 2 pixels of the middle of the field beside it, or of the
    // first line of the label beside it.
    void levels(const platform::ControlPanel& panel, const QWidget& window)
    {
        const auto& places = panel.Places();
        for (size_t i = 0; i < places.size(); ++i) {
            const auto& [label, l] = places[i];
            if (l.kind != ControlKind::Static || !label->isVisibleTo(&window))
                continue;
            for (size_t j = 0; j < places.size(); ++j) {
                const auto& [other, o] = places[j];
                if (j == i || (o.kind == ControlKind::Static && j < i) || !other->isVisibleTo(&window) ||
                    !lineMate(o, *other) || !oneLine(l, o))
                    continue;
                const int off = lineMiddle(*label) - lineMiddle(*other);
                if (std::abs(off) > 2)
                    fault(*label, "stands " + std::to_string(off) + " pixels off the line of " + name(*other));
            }
        }
    }

    // An up-down control that its template puts right after a field sits on
    // the field: no gap, the field's height.
    void upDowns(const platform::ControlPanel& panel, const QWidget& window)
    {
        for (const auto& [spin, s] : panel.Places()) {
            if (s.kind != ControlKind::Spin || !spin->isVisibleTo(&window))
                continue;
            for (const auto& [field, f] : panel.Places()) {
                if (f.kind == ControlKind::Edit && field->isVisibleTo(&window) && oneLine(s, f) &&
                    s.x >= f.x + f.cx && s.x <= f.x + f.cx + 2)
                    attached(*spin, *field);
            }
        }
    }

    // A drawn picture, a button's icon: the ink keeps a margin from the edges
    // of its control, drawn at the size the control has.
    void picture(const QWidget& w)
    {
        if (auto* b = qobject_cast<const QAbstractButton*>(&w); b && !b->icon().isNull()) {
            // An icon drawn on a card of its own keeps its ink inside the card;
            // one without lies in the middle of its button.
            const QImage icon = b->icon().pixmap(b->iconSize()).toImage();
            if (qAlpha(icon.pixel(kMargin, kMargin)) > 128)
                inkInside(icon, w, "its icon");
            else if (icon.width() + 2 * kMargin > w.width() || icon.height() + 2 * kMargin > w.height())
                fault(w, "is too small for its icon");
        }
        if (auto* shown = w.findChild<QLabel*>(); shown && shown->objectName().startsWith(QLatin1String("Picture")))
            inkInside(const_cast<QWidget&>(w).grab().toImage(), w, "its picture");
    }

    // Every entry of a list fits its control in the control's font, not only
    // the one shown; a font list's pop-up preview and sample area show each
    // font whole.
    void entries(const QWidget& w)
    {
        auto* c = qobject_cast<const QComboBox*>(&w);
        if (!c)
            return;
        auto* fonts = dynamic_cast<CFontCombo*>(const_cast<QComboBox*>(c));
        for (int i = 0; i < c->count(); ++i) {
            if (c->itemText(i) == c->currentText())
                continue; // as shown, checked with the texts
            const int picture = fonts && fonts->GetItemType(i) != CFontCombo::TypeHeader ? 20 : 0;
            comboText(c->itemText(i), *c, picture);
        }
        if (!fonts || !w.isEnabled())
            return;
        const int selected = fonts->currentIndex();
        fonts->OnDropDown();
        for (int i = 0; i < fonts->count(); ++i) {
            if (fonts->GetItemType(i) == CFontCombo::TypeHeader)
                continue;
            fonts->OnHighlight(i);
            const QString row = fonts->itemText(i);
            framedInkInside(fonts->PreviewImage(), fonts->PreviewImage().width(), fonts->m_previewHeight, w,
                            "its preview of " + row.toStdString());
            if (fonts->m_sampleArea)
                framedInkInside(*fonts->m_sampleArea, fonts->m_maxPreviewWidth, fonts->m_previewHeight, w,
                                "its sample of " + row.toStdString());
        }
        fonts->OnCloseUp();
        fonts->SelectIndex(selected);
        if (fonts->m_sampleArea)
            for (int i = 0; i < fonts->count(); ++i) {
                if (fonts->GetItemType(i) == CFontCombo::TypeHeader)
                    continue;
                fonts->SelectIndex(i);
                fonts->ClearSample();
                fonts->DrawSample();
                framedInkInside(*fonts->m_sampleArea, fonts->m_maxPreviewWidth, fonts->m_previewHeight, w,
                                "its sample of the chosen " + fonts->itemText(i).toStdString());
            }
        fonts->SelectIndex(selected);
        fonts->ClearSample();
        fonts->DrawSample();
    }

    std::string faults() const { return out_.str(); }

private:
    static std::string name(const QWidget& w)
    {
        QString text;
        if (auto* l = qobject_cast<const QLabel*>(&w))
            text = l->text();
        else if (auto* b = qobject_cast<const QAbstractButton*>(&w))
            text = b->text();
        else if (auto* g = qobject_cast<const QGroupBox*>(&w))
            text = g->title();
        return std::string(w.metaObject()->className()) + " \"" + text.toStdString() + "\" at " +
               std::to_string(w.x()) + "," + std::to_string(w.y()) + " " + std::to_string(w.width()) + "x" +
               std::to_string(w.height());
    }
    void fault(const QWidget& w, const std::string& what) { out_ << where_ << ": " << name(w) << " " << what << "\n"; }
    void fault(const QString& text, const std::string& what)
    {
        out_ << where_ << ": \"" << text.toStdString() << "\" " << what << "\n";
    }

    // The edit's arrows sit on the edit, its height, and keep their distance to the next element.
    void ribbonUpDowns(const QWidget& page)
    {
        for (const QToolButton* up : page.findChildren<QToolButton*>()) {
            if (up->arrowType() != Qt::UpArrow || !up->isVisibleTo(&page))
                continue;
            const QWidget& arrows = *up->parentWidget();
            const QLineEdit* edit = arrows.parentWidget()->findChild<QLineEdit*>();
            if (!edit)
                continue;
            attached(arrows, *edit);
            const QRect a(arrows.mapTo(&page, QPoint(0, 0)), arrows.size());
            for (const QWidget* w : page.findChildren<QWidget*>()) {
                const QRect r(w->mapTo(&page, QPoint(0, 0)), w->size());
                if (w->isVisibleTo(&page) && !w->isAncestorOf(&arrows) && !arrows.isAncestorOf(w) && w != &arrows &&
                    r.left() > a.right() && r.left() - a.right() <= 6 && r.top() <= a.bottom() && r.bottom() >= a.top())
                    fault(*w, "crowds the arrows of " + name(*edit));
            }
        }
    }

    void attached(const QWidget& spin, const QWidget& field)
    {
        const QRect s(spin.mapTo(field.window(), QPoint(0, 0)), spin.size());
        const QRect f(field.mapTo(field.window(), QPoint(0, 0)), field.size());
        if (s.left() != f.right() + 1 || s.top() != f.top() || s.height() != f.height())
            fault(spin, "is not on its field " + name(field));
    }

    // The control of the panel that holds the widget.
    static QWidget* controlOf(const platform::ControlPanel& panel, QWidget* w)
    {
        for (; w; w = w->parentWidget()) {
            if (w->parentWidget() == &panel)
                return w;
        }
        return nullptr;
    }

    static std::string names(const std::vector<QWidget*>& controls)
    {
        std::string out;
        for (const QWidget* w : controls) {
            out += out.empty() ? "" : ", ";
            out += name(*w);
        }
        return out;
    }

    // What a label lines up with: a field, another label, a check box or
    // radio button without a text of its own.
    static bool lineMate(const ControlSpec& spec, const QWidget& w)
    {
        switch (spec.kind) {
        case ControlKind::Static:
        case ControlKind::Edit:
        case ControlKind::DropList:
        case ControlKind::DropEdit:
        case ControlKind::Spin: return true;
        case ControlKind::Check:
        case ControlKind::Radio: return static_cast<const QAbstractButton&>(w).text().isEmpty();
        default: return false;
        }
    }

    // The template's line of a control in dialog units: a label's first line
    // (a character is 8 units high), a combo box's closed box.
    static std::pair<int, int> templateLine(const ControlSpec& c)
    {
        if (c.kind == ControlKind::Static)
            return {c.y, c.y + 8};
        if (c.kind == ControlKind::DropList || c.kind == ControlKind::DropEdit)
            return {c.y, c.y + 12};
        return {c.y, c.y + c.cy};
    }

    // Side by side, the middle of the shorter line within the other.
    static bool oneLine(const ControlSpec& a, const ControlSpec& b)
    {
        if (!(a.x + a.cx <= b.x || b.x + b.cx <= a.x))
            return false;
        const auto [a0, a1] = templateLine(a);
        const auto [b0, b1] = templateLine(b);
        const bool aShorter = a1 - a0 <= b1 - b0;
        const int middle2 = aShorter ? a0 + a1 : b0 + b1;
        return aShorter ? middle2 >= 2 * b0 && middle2 <= 2 * b1 : middle2 >= 2 * a0 && middle2 <= 2 * a1;
    }

    // The middle of a label's first line as it is drawn, or of any other control, on the window.
    static int lineMiddle(const QWidget& w)
    {
        const int top = w.mapTo(w.window(), QPoint(0, 0)).y();
        if (auto* l = qobject_cast<const QLabel*>(&w)) {
            const QFontMetrics fm(l->font());
            const int flags = int(l->alignment()) | (l->wordWrap() ? int(Qt::TextWordWrap) : 0);
            const QRect drawn = fm.boundingRect(l->contentsRect(), flags, l->text());
            return top + drawn.top() + fm.height() / 2;
        }
        return top + w.height() / 2;
    }

    void comboText(const QString& text, const QComboBox& c, int picture = 0)
    {
        const int arrow = c.style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        if (QFontMetrics(c.font()).horizontalAdvance(text) + picture + arrow + 6 > c.width())
            fault(text, "does not fit its combo box");
    }

    // How close ink may come to the edge of its control, in pixels.
    static constexpr int kMargin = 3;

    // Paper: white, the window's colour, or nothing (also as the style greys a disabled picture).
    static bool paper(QRgb p, QRgb window)
    {
        auto near = [p](QRgb q) {
            return std::abs(qRed(p) - qRed(q)) <= 40 && std::abs(qGreen(p) - qGreen(q)) <= 40 &&
                   std::abs(qBlue(p) - qBlue(q)) <= 40;
        };
        return qAlpha(p) < 64 || near(qRgb(255, 255, 255)) || near(window);
    }

    // The first ink within the margin of the rectangle, as "x,y"; empty when there is none.
    static std::string inkInBorder(const QImage& image, const QRect& area, QRgb window)
    {
        const QImage im = image.convertToFormat(QImage::Format_ARGB32);
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const bool border = x < area.left() + kMargin || x > area.right() - kMargin ||
                                    y < area.top() + kMargin || y > area.bottom() - kMargin;
                if (border && !paper(im.pixel(x, y), window))
                    return std::to_string(x - area.left()) + "," + std::to_string(y - area.top());
            }
        return {};
    }

    void inkInside(const QImage& image, const QWidget& w, const std::string& what)
    {
        const std::string at = inkInBorder(image, image.rect(), w.palette().color(QPalette::Window).rgb());
        if (!at.empty())
            fault(w, "has ink of " + what + " at its edge (" + at + ")");
    }

    // A box drawn with a one-pixel frame: the ink stays inside the frame with the margin.
    void framedInkInside(const QImage& image, int width, int height, const QWidget& w, const std::string& what)
    {
        const QRect inside = QRect(0, 0, width, height).intersected(image.rect()).adjusted(1, 1, -1, -1);
        const std::string at = inkInBorder(image, inside, qRgb(255, 255, 255));
        if (!at.empty())
            fault(w, "has ink of " + what + " at the edge of its frame (" + at + ")");
    }

    void text(const QWidget& w)
    {
        const QFontMetrics fm(w.font());
        const QStyle& style = *w.style();
        int need = 0;
        QString t;
        if (auto* l = qobject_cast<const QLabel*>(&w)) {
            t = l->text();
            const QRect b = fm.boundingRect(QRect(0, 0, w.width(), 10000),
                                            l->wordWrap() ? int(Qt::TextWordWrap) : 0, t);
            if (!t.isEmpty() && (b.width() > w.width() || b.height() > w.height()))
                fault(w, "does not hold its text");
            // Its ink as drawn in the label's own place for it.
            const int flags = int(l->alignment()) | (l->wordWrap() ? int(Qt::TextWordWrap) : 0);
            const QRect block = fm.boundingRect(l->contentsRect(), flags, t);
            inkCut(w, t, block.top() + fm.ascent(), block.bottom() + 1 - fm.descent());
            return;
        }
        if (auto* b = qobject_cast<const QPushButton*>(&w)) {
            // As it shows: the mnemonic's mark is an underline.
            t = b->text();
            t.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(QLatin1Char('&')).replace(QChar(1), QLatin1Char('&'));
            need = fm.horizontalAdvance(t) + 2 * style.pixelMetric(QStyle::PM_ButtonMargin);
        } else if (qobject_cast<const QCheckBox*>(&w) || qobject_cast<const QRadioButton*>(&w)) {
            t = static_cast<const QAbstractButton&>(w).text();
            need = fm.horizontalAdvance(t) + style.pixelMetric(QStyle::PM_IndicatorWidth) +
                   style.pixelMetric(QStyle::PM_CheckBoxLabelSpacing);
        } else if (auto* g = qobject_cast<const QGroupBox*>(&w)) {
            t = g->title();
            need = fm.horizontalAdvance(t) + 8;
        } else if (auto* c = qobject_cast<const QComboBox*>(&w)) {
            if (!c->currentText().isEmpty())
                comboText(c->currentText(), *c, dynamic_cast<const CFontCombo*>(c) ? 20 : 0);
            return;
        }
        if (!t.isEmpty() && need > w.width())
            fault(w, "does not hold its text (" + std::to_string(need) + " pixels)");
        // A button's line stands in the middle of the button.
        if (!t.isEmpty() && (qobject_cast<const QAbstractButton*>(&w))) {
            const int baseline = (w.height() - fm.height()) / 2 + fm.ascent();
            inkCut(w, t, baseline, baseline);
        }
    }

    // The ink of a text whose first line stands on the first baseline and
    // its last on the last: accents and ascenders above, descenders below,
    // all inside the control.
    void inkCut(const QWidget& w, const QString& text, int firstBaseline, int lastBaseline)
    {
        QString shown = text;
        shown.remove(QLatin1Char('&')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        if (shown.trimmed().isEmpty())
            return;
        const QRect ink = QFontMetrics(w.font()).tightBoundingRect(shown);
        if (firstBaseline + ink.top() < 0)
            fault(w, "cuts the top of its text by " + std::to_string(-(firstBaseline + ink.top())) + " pixels");
        if (lastBaseline + ink.bottom() >= w.height())
            fault(w, "cuts the bottom of its text by " + std::to_string(lastBaseline + ink.bottom() - w.height() + 1) +
                         " pixels");
    }

    std::string where_;
    std::ostringstream out_;
};

class Layout : public ShellEnv {
protected:
    void check(const std::string& language, const std::string& name, QWidget& window,
               const std::vector<const platform::ControlPanel*>& panels)
    {
        pump();
        LayoutCheck c(language, name);
        for (const platform::ControlPanel* p : panels) {
            c.panel(*p, window);
            tabsAndLevels(c, *p, window);
        }
        faults += c.faults();
        shoot(language, name, window);
    }

    // Tab order, levels and up-down controls of one panel.
    static void tabsAndLevels(LayoutCheck& c, const platform::ControlPanel& panel, const QWidget& window)
    {
        c.tabOrder(panel, window);
        c.levels(panel, window);
        c.upDowns(panel, window);
    }

    // A docked pane scrolls its panel: the panel is the window its controls must lie in.
    void pane(const std::string& language, const std::string& name, QDockWidget& dock, platform::ControlPanel& panel)
    {
        dock.show();
        dock.raise();
        pump();
        LayoutCheck c(language, name);
        c.panel(panel, panel);
        tabsAndLevels(c, panel, panel);
        faults += c.faults();
        if (dock.width() < panel.width())
            faults += language + " " + name + ": the pane is narrower than its panel\n";
        shoot(language, name, dock);
    }

    void shoot(const std::string& language, const std::string& name, QWidget& window)
    {
        if (const char* dir = std::getenv("LAYOUT_SCREENSHOT_DIR"))
            window.grab().save(QString::fromStdString(std::string(dir) + "/" + language + "_" + name + ".png"));
    }

    // The dialog as the program shows it: texts set, then shown.
    template <class Dialog>
    void dialog(const std::string& language, const std::string& name, Dialog& d)
    {
        d.DoDataExchange();
        d.Dialog().show();
        check(language, name, d.Dialog(), {&d.Dialog().panel()});
        d.Dialog().hide();
    }

    // Back and Next again and again: the wizard keeps the size it opened with.
    void keepsItsSize(const std::string& language, const std::string& name, CWizardSheet& sheet, QSize size)
    {
        std::string sizes;
        bool kept = true;
        for (int step = 0;; ++step) {
            kept = kept && sheet.size() == size;
            sizes += " " + std::to_string(sheet.width()) + "x" + std::to_string(sheet.height());
            if (step == 6)
                break;
            if (step % 2 == 0)
                sheet.PressBack();
            else
                sheet.PressNext();
            pump();
        }
        if (!kept)
            faults += language + " " + name + ": opened at " + std::to_string(size.width()) + "x" +
                      std::to_string(size.height()) + ", then Next, Back, ..." + sizes + "\n";
    }

    std::string faults;
};

TEST_F(Layout, EveryWindowInBothLanguages)
{
    millimetres();
    std::ofstream(programDir + "/FONTS/Lines.fnt") << shelltest::lineFont();
    for (const std::string language : {"ENG", "SVE"}) {
        WriteLanguage(language);
        // The system's own texts as a user of that language sees them.
        systemlanguage::SystemLocale system(language == "SVE" ? "sv_SE.UTF-8" : "en_US.UTF-8");
        CTarnvik4App app;
        ASSERT_TRUE(app.InitInstance({"Tarnvik5"}));
        CMainFrame& frame = *app.MainFrame();
        frame.resize(1280, 800);
        pump();

        // The panes, and the ribbon's tabs one by one.
        pane(language, "pane_newtext", *frame.NewTextDock(), *frame.NewTextPane());
        pane(language, "pane_properties", *frame.PropertiesDock(), *frame.PropertiesPane());
        pane(language, "pane_camparam", *frame.CamParamDock(), *frame.CamParamPane());
        platform::RibbonBar& ribbon = *frame.RibbonBar();
        for (int i = 0; i < ribbon.CategoryCount(); ++i) {
            ribbon.SetActiveCategory(i);
            pump();
            LayoutCheck c(language, "ribbon tab " + std::to_string(i));
            c.ribbonPage(*ribbon.CategoryPage(i));
            faults += c.faults();
            shoot(language, "ribbon_" + std::to_string(i), frame);
        }

        // The dialogs.
        {
            // With the definitions of the program's folder in its list.
            std::filesystem::create_directories(programDir + "/PP");
            platform::writeFileBytes(programDir + "/PP/Fanuc.fgf", "F\n");
            std::string progNr = "1000", comment = "Tarnvik";
            CCreateCncDlg d(&app.Document()->m_inOut);
            d.SetValues(0, 0, &progNr, &comment, "Fanuc.fgf", programDir + "/PP", 100, 50, 5, 90, 10, 45, 5, 100, 0,
                        50, 0);
            dialog(language, "create_nc", d);
        }
        {
            CCamParamDlg2 d;
            dialog(language, "cam_parameters", d);
        }
        {
            CAlignInfoDlg d;
            dialog(language, "align_help", d);
        }
        {
            CSelectMmInchDlg d;
            dialog(language, "unit", d);
        }
        {
            CSettingsDlg d;
            dialog(language, "settings", d);
        }
        {
            CSpeedTxtDlg d(*app.Document());
            dialog(language, "favourites", d);
        }
        // The About box as its command shows it.
        QTimer::singleShot(0, [&] {
            auto* about = dynamic_cast<platform::ControlDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(about, nullptr);
            check(language, "about", *about, {&about->panel()});
            about->reject();
        });
        app.OnAppAbout();

        ASSERT_FALSE(app.Document()->TrueTypeFonts().empty());
        // The new-text wizard of each kind: the text page, then the layout page, then the text it makes.
        for (int kind = 1; kind <= 4; ++kind) {
            CWizardSheet::Script() = [&, kind](CWizardSheet& sheet) {
                pump();
                auto* page = dynamic_cast<CWizPageTxtAndFnt*>(sheet.currentPage());
                ASSERT_NE(page, nullptr);
                page->Panel().Type(1088, "Tarnvik");
                page->m_ComboTrueType->SelectFont(app.Document()->TrueTypeFonts().back()->faceName);
                page->OnSelchangeComboTrueType();
                pump();
                if (kind == 1) {
                    check(language, "wizard_text", sheet, {&page->Panel()});
                    // The TrueType list open, with its preview of the chosen font.
                    CFontCombo& fonts = *page->m_ComboTrueType;
                    fonts.showPopup();
                    pump();
                    shoot(language, "wizard_fontlist", *fonts.view()->window());
                    shoot(language, "wizard_fontpreview", *fonts.PreviewWindow());
                    fonts.hidePopup();
                    pump();
                }
                const QSize size = sheet.size();
                sheet.PressNext();
                pump();
                check(language, "wizard_layout_" + std::to_string(kind), sheet,
                      {sheet.currentPage()->findChild<platform::ControlPanel*>()});
                keepsItsSize(language, "wizard " + std::to_string(kind), sheet, size);
                sheet.PressFinish();
            };
            app.View()->NewTextWizard(kind);
            // The properties pane of the text the wizard made.
            pane(language, "pane_properties_" + std::to_string(kind), *frame.PropertiesDock(), *frame.PropertiesPane());
        }
        CWizardSheet::Script() = nullptr;
    }
    EXPECT_EQ(faults, "");
}

} // namespace

namespace {

TEST_F(Layout, CamPaneFieldsInTheTableOrderEachLabelToItsRight)
{
    platform::ControlPanel pane(panes::CamParamPane());
    const std::pair<int, int> rows[] = {{1089, 1039}, {1005, 1038}, {1006, 1037}, {1007, 1036},
                                        {1008, 1035}, {1009, 1034}, {1010, 1033}, {1114, 1115}};
    int above = -1;
    for (const auto& [field, label] : rows) {
        const QRect f = pane.control(field)->geometry(), l = pane.control(label)->geometry();
        EXPECT_GT(f.top(), above) << field;
        EXPECT_GE(l.left(), f.right()) << label;
        EXPECT_TRUE(l.center().y() >= f.top() && l.center().y() <= f.bottom()) << label;
        above = f.bottom();
    }
    // The image buttons at the bottom right, Cancel left of Apply.
    const QRect cancel = pane.control(1091)->geometry(), apply = pane.control(1090)->geometry();
    EXPECT_GT(cancel.top(), above);
    EXPECT_EQ(cancel.top(), apply.top());
    EXPECT_LT(cancel.right(), apply.left());
    EXPECT_GT(apply.right(), pane.control(1033)->geometry().center().x());
}

} // namespace

namespace {

// Every text a user reads on a window: its title, labels, buttons with their tips, the entries
// of its lists and the headers of its columns.
QStringList readableTexts(const QWidget& window)
{
    QStringList texts{window.windowTitle()};
    for (const QLabel* l : window.findChildren<QLabel*>()) {
        if (l->isVisibleTo(&window))
            texts << l->text();
    }
    for (const QAbstractButton* b : window.findChildren<QAbstractButton*>()) {
        if (b->isVisibleTo(&window))
            texts << b->text() << b->toolTip();
    }
    for (const QAbstractItemView* v : window.findChildren<QAbstractItemView*>()) {
        const QAbstractItemModel* model = v->model();
        if (!model || !v->isVisibleTo(&window))
            continue;
        for (int column = 0; column < model->columnCount(v->rootIndex()); ++column) {
            texts << model->headerData(column, Qt::Horizontal).toString();
            for (int row = 0; row < model->rowCount(v->rootIndex()); ++row)
                texts << model->index(row, column, v->rootIndex()).data().toString();
        }
    }
    return texts;
}

// Under a Swedish locale the texts the system gives the program speak Swedish: the question
// before a changed document is closed and its buttons, the file dialogs, the wizard's buttons.
TEST_F(Layout, SwedishWherePlatformSpeaks)
{
    millimetres();
    WriteLanguage("SVE");
    std::filesystem::create_directories(programDir + "/Ordner");
    systemlanguage::SystemLocale swedish("sv_SE.UTF-8");
    platform::QtMessageHook boxes;
    platform::setMessageHook(&boxes);
    CTarnvik4App app;
    ASSERT_TRUE(app.InitInstance({"Tarnvik5"}));
    app.MainFrame()->show();
    pump();

    std::string english;
    auto read = [&](const std::string& what, QWidget& window) {
        for (const QString& text : readableTexts(window)) {
            const QStringList words = systemlanguage::englishWords(text);
            if (!words.isEmpty())
                english += what + ": \"" + text.toStdString() + "\" holds " + words.join(", ").toStdString() + "\n";
        }
        shoot("SVE", "system_" + what, window);
    };
    // Reads the modal window the command opens once its contents are there, then closes it.
    auto whenOpen = [&](const std::string& what, int command) {
        bool seen = false;
        QTimer::singleShot(0, [&] {
            QWidget* window = QApplication::activeModalWidget();
            ASSERT_NE(window, nullptr) << what;
            seen = true;
            shelltest::handlePendingEvents();
            read(what, *window);
            QTest::keyClick(window, Qt::Key_Escape);
        });
        platform::commands().dispatch(command);
        EXPECT_TRUE(seen) << what;
    };

    app.Document()->SetModifiedFlag(true);
    QString question;
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            question = box->text();
    });
    whenOpen("question", ids::ID_FILE_NEW);
    EXPECT_TRUE(question.startsWith(QStringLiteral("Vill du spara"))) << question.toStdString();
    whenOpen("file_open", ids::ID_FILE_OPEN);
    whenOpen("file_save", ids::ID_FILE_SAVE_AS);
    CWizardSheet::Script() = [&](CWizardSheet& sheet) {
        pump();
        read("wizard", sheet);
        sheet.reject();
    };
    app.View()->NewTextWizard(1);
    CWizardSheet::Script() = nullptr;
    platform::setMessageHook(&hook);
    EXPECT_EQ(english, "");
}

// The favourites dialog's delete and make-NC buttons are bitmap buttons: each shows its
// picture, whole, and no text.
TEST_F(Layout, FavouritesButtonsShowTheirPictures)
{
    millimetres();
    CTarnvik4App app;
    ASSERT_TRUE(app.InitInstance({"Tarnvik5"}));
    CSpeedTxtDlg d(*app.Document());
    dialog("ENG", "favourites_buttons", d);
    d.Dialog().show();
    pump();
    for (int id : {CSpeedTxtDlg::IDC_BTN_DELETE, CSpeedTxtDlg::IDC_BTN_CREATENC}) {
        auto* button = qobject_cast<QPushButton*>(d.Panel().control(id));
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->text().isEmpty()) << id;
        const QImage picture = button->icon().pixmap(button->iconSize()).toImage();
        ASSERT_FALSE(picture.isNull()) << id;
        int ink = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                ink += qAlpha(picture.pixel(x, y)) > 0 ? 1 : 0;
        EXPECT_GT(ink, picture.width() * picture.height() / 20) << id;
        EXPECT_LE(button->iconSize().height() + 4, button->height()) << id;
        EXPECT_LE(button->iconSize().width() + 4, button->width()) << id;
    }
}

} // namespace
