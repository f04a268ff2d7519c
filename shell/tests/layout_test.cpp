// Every window of the program as a user sees it at the start size, in English
// and in Swedish: no two visible controls overlap (a group box holds what lies
// in it), every control lies inside its window, every text fits its control
// in the control's own font, closed combo boxes are one line high and hold
// each of their entries, ribbon buttons show their whole labels, every drawn
// picture and icon of a window keeps its ink a margin inside its control, and
// the font lists' previews show each font whole. LAYOUT_SCREENSHOT_DIR names a folder that
// gets a picture of every window (without it nothing is written).

#include "ShellTestEnv.h"

#include "document/CTarnvik4View.h"
#include "platform/qt/ControlPanel.h"
#include "platform/qt/RibbonBar.h"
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

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

using shelltest::ShellEnv;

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
            return;
        }
        if (auto* b = qobject_cast<const QPushButton*>(&w)) {
            t = b->text();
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
        for (const platform::ControlPanel* p : panels)
            c.panel(*p, window);
        faults += c.faults();
        shoot(language, name, window);
    }

    // A docked pane scrolls its panel: the panel is the window its controls must lie in.
    void pane(const std::string& language, const std::string& name, QDockWidget& dock, platform::ControlPanel& panel)
    {
        dock.show();
        dock.raise();
        pump();
        LayoutCheck c(language, name);
        c.panel(panel, panel);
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

    std::string faults;
};

TEST_F(Layout, EveryWindowInBothLanguages)
{
    millimetres();
    std::ofstream(programDir + "/FONTS/Lines.fnt") << shelltest::lineFont();
    for (const std::string language : {"ENG", "SVE"}) {
        WriteLanguage(language);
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
            std::string progNr = "1000", comment = "Tarnvik";
            CCreateCncDlg d(nullptr);
            d.SetValues(0, 0, &progNr, &comment, "Fanuc.fgf", "/pp", 100, 50, 5, 90, 10, 45, 5, 100, 0, 50, 0);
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
        // The new-text wizard of each kind: the text page, then the layout page.
        for (int kind = 1; kind <= 4; ++kind) {
            CWizardSheet::Script() = [&, kind](CWizardSheet& sheet) {
                pump();
                auto* page = dynamic_cast<CWizPageTxtAndFnt*>(sheet.currentPage());
                ASSERT_NE(page, nullptr);
                page->Panel().Type(1088, "Tarnvik");
                page->m_ComboTrueType->SelectFont(app.Document()->TrueTypeFonts().back()->faceName);
                page->OnSelchangeComboTrueType();
                pump();
                if (kind == 1)
                    check(language, "wizard_text", sheet, {&page->Panel()});
                sheet.PressNext();
                pump();
                check(language, "wizard_layout_" + std::to_string(kind), sheet,
                      {sheet.currentPage()->findChild<platform::ControlPanel*>()});
                sheet.reject();
            };
            app.View()->NewTextWizard(kind);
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
