// The Qt layer: the painter surface's pixel rules, panels addressed by
// control id, the ribbon, file filters and the command route.
#include <gtest/gtest.h>

#include "platform/CommandDispatcher.h"
#include "platform/qt/ControlPanel.h"
#include "platform/qt/PainterSurface.h"
#include "platform/qt/PrintSupport.h"
#include "platform/qt/QtMessageHook.h"
#include "platform/qt/RibbonBar.h"

#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <QTimer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QTest>
#include <QTextLayout>

#include <algorithm>
#include <cstdlib>

namespace {

// Returns the one QApplication of the test program, made on the first call and never deleted.
// Every test that makes widgets, images or painters calls it first; the dispatcher test needs no
// application and skips it.
QApplication& qtApp()
{
    // argc and argv are static because QApplication keeps references to them for as long as it
    // lives, so locals would dangle after the first call returns.
    static int argc = 1;
    static char name[] = "platform_qt_tests";
    static char* argv[] = {name, nullptr};
    // The lambda runs once, when the function-local static is first initialised, so later calls
    // reuse the same application.
    static QApplication* app = [] {
        // The platform plugin is chosen when QApplication is constructed, so the variable must be
        // set before that. A value already in the environment is kept; otherwise the offscreen
        // plugin lets the tests run without a display.
        if (!std::getenv("QT_QPA_PLATFORM"))
            ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        return new QApplication(argc, argv);
    }();
    return *app;
}

// An RGB32 image filled white, so an untouched pixel compares equal to qRgb(255, 255, 255) in the
// pixel checks.
QImage whiteImage(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

} // namespace

// A line from (2,3) to (8,3) colours x = 2 through 7 only: the end point is left out, and nothing
// spills before the start at x = 1.
TEST(PainterSurface, LinesLeaveOutTheirEndPixel)
{
    qtApp();
    QImage image = whiteImage(20, 10);
    {
        // The surface lives only in this scope, so the pixels are read after it has been
        // destroyed.
        platform::PainterSurface s(image);
        s.selectPen(platform::Pen{platform::PenStyle::Solid, 1, platform::Rgb(255, 0, 0)});
        s.moveTo(2, 3);
        s.lineTo(8, 3);
    }
    for (int x = 2; x < 8; ++x)
        EXPECT_EQ(image.pixel(x, 3), qRgb(255, 0, 0)) << x;
    EXPECT_EQ(image.pixel(8, 3), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(1, 3), qRgb(255, 255, 255));
}

// The green rectangle is drawn by its own surface first, so the saved copy holds it. Each pass
// then inverts the same outline, and the second pass must restore every pixel.
TEST(PainterSurface, InvertedDrawingTwiceLeavesTheImage)
{
    qtApp();
    QImage image = whiteImage(40, 30);
    {
        platform::PainterSurface s(image);
        s.fillRect(platform::Rect{5, 5, 25, 20}, platform::Rgb(10, 200, 30));
    }
    // copy() takes a separate snapshot, so later drawing into image cannot change before.
    const QImage before = image.copy();
    for (int pass = 0; pass < 2; ++pass) {
        platform::PainterSurface s(image);
        s.setRasterOp(platform::RasterOp::Not);
        // The outline closes back on (1,1). With end pixels left out, the last segment does not
        // touch (1,1) again, so the corner is inverted once per pass and turns black after the
        // first pass.
        const platform::Point outline[] = {{1, 1}, {30, 2}, {28, 25}, {3, 22}, {1, 1}};
        s.polyline(outline);
        if (pass == 0) {
            EXPECT_NE(image, before);
            EXPECT_EQ(image.pixel(1, 1), qRgb(0, 0, 0)); // white inverted
        }
    }
    EXPECT_EQ(image, before);
}

// A dotted black pen (colour 0) from (0,1) to (10,1) sets x = 0, 2, 4, 6, 8 and leaves the odd
// pixels white; x = 10 is the end point and is not checked.
TEST(PainterSurface, DottedPenSetsEverySecondPixel)
{
    qtApp();
    QImage image = whiteImage(20, 4);
    {
        platform::PainterSurface s(image);
        s.selectPen(platform::Pen{platform::PenStyle::Dot, 1, 0});
        s.moveTo(0, 1);
        s.lineTo(10, 1);
    }
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(image.pixel(x, 1), x % 2 == 0 ? qRgb(0, 0, 0) : qRgb(255, 255, 255)) << x;
}

// A printed page on the layouts a user's printer may have: the picture gets the printable area's
// size, and a picture that runs past it on every side leaves ink on the whole printable area
// and nowhere else on the sheet.
TEST(PrintPage, NothingIsDrawnOutsideThePrintableArea)
{
    const struct {
        const char* name;
        QPageSize::PageSizeId size;
        QPageLayout::Orientation orientation;
        double marginMm; // < 0: the printer's own
    } cases[] = {
        {"Letter landscape", QPageSize::Letter, QPageLayout::Landscape, -1},
        {"A4 landscape", QPageSize::A4, QPageLayout::Landscape, -1},
        {"A3 landscape", QPageSize::A3, QPageLayout::Landscape, -1},
        {"Letter portrait", QPageSize::Letter, QPageLayout::Portrait, -1},
        {"A4 with margins of 40 mm", QPageSize::A4, QPageLayout::Landscape, 40},
        {"Letter with margins of 3.3 mm", QPageSize::Letter, QPageLayout::Landscape, 3.3},
    };
    qtApp();
    // At 72 dpi one pixel is one point, which keeps the sheet images small; an A3 landscape sheet
    // is about 1191 by 842 pixels.
    const int dpi = 72;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The printer is never painted on. It only supplies the page layout, the sheet and
        // printable rectangles, for each size, orientation and margin.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setPageSize(QPageSize(c.size));
        printer.setPageOrientation(c.orientation);
        // A negative margin leaves the printer's default margins in place.
        if (c.marginMm >= 0)
            printer.setPageMargins(QMarginsF(c.marginMm, c.marginMm, c.marginMm, c.marginMm),
                                   QPageLayout::Millimeter);
        const QPageLayout layout = printer.pageLayout();
        const QRect sheet = layout.fullRectPixels(dpi);
        const QRect printable = layout.paintRectPixels(dpi);
        ASSERT_TRUE(sheet.contains(printable));
        // The image covers the whole sheet, so ink that lands in the margins can be counted.
        QImage page(sheet.size(), QImage::Format_RGB32);
        page.fill(Qt::white);
        platform::PrintDeviceCaps caps;
        platform::PrintCallbacks callbacks;
        // begin records the caps PrintPage hands over. page then fills 50 pixels past every edge
        // of that area and draws a line just above its top, reaching past both sides, so every
        // stroke runs outside the printable area.
        callbacks.begin = [&](const platform::PrintDeviceCaps& given) { caps = given; };
        callbacks.page = [&](platform::DrawSurface& surface) {
            surface.fillRect({-50, -50, caps.horzRes + 50, caps.vertRes + 50}, platform::Rgb(0, 0, 0));
            surface.moveTo(-3, -2);
            surface.lineTo(caps.horzRes + 3, -2);
        };
        {
            QPainter painter(&page);
            // A printer's painter starts at the printable area's corner.
            painter.translate(printable.topLeft());
            platform::PrintPage(painter, layout, dpi, callbacks);
        }
        // The caps given to the callbacks are the printable area's size, not the sheet's.
        EXPECT_EQ(caps.horzRes, printable.width());
        EXPECT_EQ(caps.vertRes, printable.height());
        // outside counts inked pixels in the margins; blankInside counts white pixels within the
        // printable area. Both must be zero: the fill reached every printable pixel, and clipping
        // kept everything else off the sheet.
        int outside = 0, blankInside = 0;
        for (int y = 0; y < page.height(); ++y) {
            for (int x = 0; x < page.width(); ++x) {
                const bool ink = page.pixel(x, y) != qRgb(255, 255, 255);
                if (printable.contains(x, y))
                    blankInside += !ink;
                else
                    outside += ink;
            }
        }
        EXPECT_EQ(outside, 0);
        EXPECT_EQ(blankInside, 0);
    }
}

TEST(ControlPanel, ControlsByIdAndTheirNotifications)
{
    qtApp();
    using K = platform::ControlKind;
    const std::vector<platform::ControlSpec> table = {
        {10, K::Static, "Label", 0, 0, 40, 10, "KEY_LABEL"},
        {11, K::Edit, "", 0, 12, 40, 12, ""},
        {12, K::DropList, "", 0, 26, 40, 40, ""},
        {13, K::Radio, "A", 0, 40, 20, 10, "", true},
        {14, K::Radio, "B", 20, 40, 20, 10, ""},
        {15, K::Check, "C", 0, 52, 40, 10, ""},
        {16, K::Button, "Go", 0, 64, 40, 14, ""},
    };
    platform::ControlPanel panel(table);
    std::vector<std::pair<int, int>> seen;
    // Records each notification as an (id, code) pair; the third argument is ignored.
    panel.setNotify([&seen](int id, int code, int) { seen.emplace_back(id, code); });

    // A text set by code changes the edit just as typing does.
    panel.SetItemText(11, "12,5");
    // The byte 0xE5 is read back unchanged as narrow text and as U+00E5 as wide text.
    panel.Type(11, "\xe5");
    EXPECT_EQ(panel.GetItemText(11), "\xe5");
    EXPECT_EQ(panel.GetItemTextW(11), L"\u00e5");
    // The two notifications are one from SetItemText and one from Type; seen[0] is the code-set
    // text's.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], std::make_pair(11, platform::kNotifyEditChange));

    // Adding entries selects none; choosing one notifies, selecting by code does not.
    seen.clear();
    panel.AddString(12, "zero");
    panel.AddString(12, "one");
    // -1 means no entry is selected after the two AddString calls.
    EXPECT_EQ(panel.GetCurSel(12), -1);
    EXPECT_EQ(panel.GetCount(12), 2);
    // SetCurSel changes the selection silently; only Choose, the user's pick, sends
    // kNotifySelChange.
    panel.SetCurSel(12, 0);
    EXPECT_TRUE(seen.empty());
    panel.Choose(12, 1);
    EXPECT_EQ(panel.GetCurSel(12), 1);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], std::make_pair(12, platform::kNotifySelChange));

    // Radio buttons of one group exclude each other; a disabled button sends nothing.
    panel.Click(13);
    // Clicking 14 clears 13, so the two radios form one group.
    panel.Click(14);
    EXPECT_EQ(panel.IsChecked(13), 0);
    EXPECT_EQ(panel.IsChecked(14), 1);
    seen.clear();
    // The disabled button's click must record nothing; after enabling, the same click sends
    // kNotifyClicked exactly once.
    panel.EnableItem(16, false);
    panel.Click(16);
    EXPECT_TRUE(seen.empty());
    panel.EnableItem(16, true);
    panel.Click(16);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], std::make_pair(16, platform::kNotifyClicked));

    // ApplyTexts replaces a control's text with the function's result for its key, so the label
    // keyed KEY_LABEL reads "KEY_LABEL!". An id with no control, such as 99, gives an empty
    // string.
    panel.ApplyTexts([](const std::string& key) { return key + "!"; });
    EXPECT_EQ(panel.GetItemText(10), "KEY_LABEL!");
    EXPECT_EQ(panel.GetItemText(99), "");
    panel.ShowItem(15, false);
    EXPECT_FALSE(panel.IsItemVisible(15));
}

// A label's mnemonic moves to the control after it in the template that Tab
// stops at (not a label, a picture or a control without a tab stop); the
// mark shows as an underline, not as an "&", and "&&" stays one "&".
TEST(ControlPanel, LabelMnemonicsMoveToTheNextTabStop)
{
    qtApp();
    using K = platform::ControlKind;
    const std::vector<platform::ControlSpec> table = {
        {10, K::Static, "&Length", 0, 0, 40, 10, ""},
        {11, K::Edit, "", 0, 12, 40, 12, ""},
        {12, K::Static, "W&idth", 0, 26, 40, 10, ""},
        {13, K::Static, "Note", 0, 38, 40, 10, ""},
        {14, K::Edit, "", 0, 50, 40, 12, ""},
        {15, K::Edit, "", 0, 64, 40, 12, ""},
        {16, K::Static, "&Tool && size", 0, 78, 60, 10, ""},
        {17, K::Picture, "", 0, 90, 20, 10, ""},
        {18, K::Edit, "", 0, 102, 40, 12, ""},
        {1, K::DefButton, "OK", 50, 0, 40, 14, ""},
    };
    platform::ControlDialog dialog(table, 100, 120);
    dialog.panel().SetNoTabStop(14);
    dialog.show();
    dialog.activateWindow();
    // Key clicks go to the active window, so the test waits until the dialog is active before
    // pressing anything.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    struct Case {
        Qt::Key key;
        int focused;
    } cases[] = {{Qt::Key_I, 15}, {Qt::Key_L, 11}, {Qt::Key_T, 18}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.focused);
        // Sending the key to the window handle makes it go through Qt's shortcut handling, as a
        // typed key would.
        QTest::keyClick(dialog.windowHandle(), c.key, Qt::AltModifier);
        EXPECT_EQ(QApplication::focusWidget(), dialog.panel().control(c.focused));
        // Every target is an edit, so the cast holds. An empty text shows that the Alt+letter
        // moved the focus without also being typed into the edit.
        EXPECT_EQ(dynamic_cast<QLineEdit*>(QApplication::focusWidget())->text(), "") << "the letter was typed";
    }
    // The mark is an underline: the picture differs from the plain text's.
    auto* label = static_cast<QLabel*>(dialog.panel().control(16));
    const QImage marked = label->grab().toImage();
    // "Tool && size" shows the same characters with no mnemonic, so any pixel that differs between
    // the two grabs comes from the underline.
    label->setText("Tool && size");
    const QImage plain = label->grab().toImage();
    int differing = 0;
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x)
            differing += marked.pixel(x, y) != plain.pixel(x, y);
    EXPECT_GT(differing, 0) << "no letter underlined";
}

TEST(RibbonBar, ElementsByCommandIdAndTheRoute)
{
    qtApp();
    platform::CommandDispatcher d;
    // Command 100 gets three elements: a large button in each category and a quick-access button.
    platform::RibbonBar ribbon(d);
    ribbon.AddCategory("Home");
    ribbon.AddPanel("p");
    ribbon.AddLargeButton(100, "Zoom");
    ribbon.AddCheckBox(101, "Snap");
    ribbon.AddEdit(102, "Grid X", 60, true);
    ribbon.AddCategory("View");
    ribbon.AddPanel("p");
    ribbon.AddLargeButton(100, "Zoom");
    ribbon.AddQuickAccess(100, "Zoom", QIcon());

    // SetElementText and SetElementToolTip change every element with the id. The tooltip is
    // checked on all three, the text only on the two large buttons.
    ribbon.SetElementText(100, "Zooma");
    ribbon.SetElementToolTip(100, "tip");
    const auto zoom = ribbon.FindByCommand(100);
    ASSERT_EQ(zoom.size(), 3u);
    for (const platform::RibbonElement* e : zoom)
        EXPECT_EQ(e->tooltip, "tip");
    EXPECT_EQ(zoom[0]->text, "Zooma");
    EXPECT_EQ(zoom[1]->text, "Zooma");

    int zooms = 0, snaps = 0;
    bool snap = false;
    // Handlers for 100 are registered on two targets. A count of 10 rather than 11 shows that only
    // one target runs per dispatch.
    d.on(platform::CommandTarget::Document, 100, [&] { ++zooms; });
    d.on(platform::CommandTarget::View, 100, [&] { zooms += 10; });
    d.on(platform::CommandTarget::App, 101, [&] {
        ++snaps;
        snap = !snap;
    });
    // The update handler reports the check from snap. After one press snap is true, so query(101)
    // gives check 1.
    d.onUpdate(platform::CommandTarget::App, 101, [&](platform::CommandUI& ui) { ui.SetCheck(snap); });
    EXPECT_TRUE(ribbon.Press(100));
    EXPECT_EQ(zooms, 10); // the view comes first on the route
    EXPECT_TRUE(ribbon.Press(101));
    EXPECT_EQ(snaps, 1);
    EXPECT_EQ(d.query(101).check, 1);
    // An id with no handler on any target is reported disabled.
    EXPECT_FALSE(d.query(555).enabled);

    // Spin arrows send the command with the pressed arrow known to it; Enter
    // sends it with none.
    std::vector<int> arrows;
    // The handler records the pressed arrow while the command runs. It gives up, down and then
    // none for Enter; outside a dispatch the value is kSpinNone again.
    d.on(platform::CommandTarget::Document, 102, [&] { arrows.push_back(ribbon.PressedSpinArrow(102)); });
    ribbon.SetEditText(102, "5");
    ribbon.SpinStep(102, -1);
    ribbon.SpinStep(102, 1);
    // One step up and one step down leave the edit reading "5".
    EXPECT_EQ(ribbon.GetEditText(102), "5");
    EXPECT_EQ(ribbon.PressedSpinArrow(102), platform::RibbonEdits::kSpinNone);
    // Enter is sent to the edit widget itself, the first element with id 102.
    QTest::keyClick(ribbon.FindByCommand(102).front()->widget, Qt::Key_Return);
    EXPECT_EQ(arrows, (std::vector<int>{platform::RibbonEdits::kSpinUp, platform::RibbonEdits::kSpinDown,
                                        platform::RibbonEdits::kSpinNone}));
    EXPECT_TRUE(ribbon.HasElement(102));
    EXPECT_EQ(ribbon.GetLabel(102), "Grid X");

    // RecentFiles returns the list as stored, one entry per path given.
    ribbon.SetRecentFiles({"/a/one.vrl5", "/b/two.vrl5"});
    EXPECT_EQ(ribbon.RecentFiles().size(), 2u);
}

TEST(CommandDispatcher, NotificationsAndRemovedTargets)
{
    platform::CommandDispatcher d;
    int frame = 0, view = 0;
    // A notify handler is keyed by id and notification code together.
    d.onNotify(platform::CommandTarget::Frame, 1005, platform::kNotifyEditChange, [&](int, int, int) { ++frame; });
    d.onNotify(platform::CommandTarget::View, 1010, platform::kNotifyClicked, [&](int, int, int) { ++view; });
    EXPECT_TRUE(d.notify(1005, platform::kNotifyEditChange));
    EXPECT_FALSE(d.notify(1010, platform::kNotifyEditChange)); // same id, other code
    EXPECT_TRUE(d.notify(1010, platform::kNotifyClicked));
    EXPECT_EQ(frame, 1);
    EXPECT_EQ(view, 1);
    // A range handler covers 205 through 219 and receives the dispatched id, so frame becomes 216.
    d.onRange(platform::CommandTarget::Frame, 205, 219, [&](int id) { frame = id; });
    EXPECT_TRUE(d.dispatch(216));
    EXPECT_EQ(frame, 216);
    // Removing the Frame target drops all of its handlers: the range handler and the notify
    // handler for 1005 both stop answering.
    d.removeTarget(platform::CommandTarget::Frame);
    EXPECT_FALSE(d.dispatch(216));
    EXPECT_FALSE(d.notify(1005, platform::kNotifyEditChange));
}

// A message box wraps its lines only at spaces: the pointer and the quoted
// field name that end a number message stay together at every width, and the
// text keeps every character as given.
TEST(QtMessageHook, LinesWrapOnlyAtSpaces)
{
    qtApp();
    // The parts of the trailing pointer group are joined by no-break spaces, so the only breakable
    // spaces come before it.
    const std::wstring message = L"Inmatningsf\u00e4lt avsedd f\u00f6r numeriskt v\u00e4rde inneh\u00e5ller "
                                 L"otil\u00e5tet tecken.   -->\u00a0\"\u00a0Zero\u00a0point\u00a0X\u00a0\" ";
    const QString text = platform::messageBoxText(message);
    EXPECT_EQ(text, QString::fromStdWString(message));
    // pointer runs from the first '-' to the last '"', which is the whole "-->" group without the
    // final plain space.
    const QString pointer = text.mid(text.indexOf(QLatin1Char('-')), text.lastIndexOf(QLatin1Char('"')) + 1 - text.indexOf(QLatin1Char('-')));
    const QFontMetricsF metrics(QApplication::font());
    // Widths start just past the pointer's own width, so the group always fits on one line.
    // Joining the lines with one space must give the text back, so each break uses up exactly one
    // space and drops nothing else.
    for (int width = static_cast<int>(metrics.horizontalAdvance(pointer)) + 1; width <= 800; width += 3) {
        const QStringList lines = platform::messageBoxLines(text, metrics, width);
        EXPECT_EQ(lines.join(QLatin1Char(' ')), text) << width;
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const QString& l) { return l.contains(pointer); }))
            << width << ": " << lines.join(QLatin1Char('|')).toStdString();
        for (const QString& line : lines)
            EXPECT_LE(metrics.horizontalAdvance(line), width) << line.toStdString();
    }
    // A word wider than the line breaks where it reaches the edge; paragraphs stay apart.
    const QString word = QStringLiteral("/a/very/long/path/without/any/space");
    const qreal narrow = metrics.horizontalAdvance(QStringLiteral("/a/very/lo"));
    const QStringList broken = platform::messageBoxLines(QStringLiteral("one\n") + word, metrics, narrow);
    ASSERT_GE(broken.size(), 4);
    EXPECT_EQ(broken.front(), QStringLiteral("one"));
    EXPECT_EQ(broken.mid(1).join(QString()), word);
    for (const QString& line : broken)
        EXPECT_LE(metrics.horizontalAdvance(line), narrow) << line.toStdString();
    // CRLF and a lone CR both become a single LF.
    EXPECT_EQ(platform::messageBoxText(L"one\r\ntwo\rthree"), QStringLiteral("one\ntwo\nthree"));
}

// The box shows the text as given, wrapped at spaces only, and copies it
// (Ctrl+C) as given.
TEST(QtMessageHook, BoxShowsAndCopiesTheTextAsGiven)
{
    qtApp();
    const std::wstring message = L"The value of the field is outside the limits of min - max, and the field "
                                 L"keeps what was typed until it is mended -->\u00a0\"\u00a0Zero\u00a0point\u00a0X\u00a0\"";
    const QString text = QString::fromStdWString(message);
    platform::QtMessageHook hook(QStringLiteral("Tarnvik5"));
    QString shown;
    QStringList lines;
    QString copied;
    // The zero-delay timer fires inside the modal loop that messageBox runs, so the box is the
    // active modal widget when the lambda inspects it.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        shown = box->text();
        // The text is looked up by its object name as a child widget; it must be visible and
        // narrower than the unwrapped text.
        auto* widget = box->findChild<QWidget*>(QStringLiteral("tarnvik_msgbox_text"));
        ASSERT_NE(widget, nullptr);
        EXPECT_TRUE(widget->isVisible());
        EXPECT_LT(widget->width(), QFontMetricsF(widget->font()).horizontalAdvance(text)); // it wraps
        // The lines are computed for the widget's content width. The widget must be at least as
        // tall as that many lines times the line spacing, so no line is cut off.
        lines = platform::messageBoxLines(text, QFontMetricsF(widget->font()), widget->contentsRect().width());
        // Every line is seen whole: the text's height is the lines'.
        EXPECT_GE(widget->height(), static_cast<int>(QFontMetricsF(widget->font()).lineSpacing() * lines.size()));
        QApplication::clipboard()->clear();
        // Ctrl+C must put the whole text on the cleared clipboard. Return then closes the box, so
        // messageBox returns IDOK.
        QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
        copied = QApplication::clipboard()->text();
        QTest::keyClick(box, Qt::Key_Return);
    });
    platform::MessageBoxRequest request;
    request.text = message;
    request.flags = platform::MB_OK;
    EXPECT_EQ(hook.messageBox(request), platform::IDOK);
    EXPECT_EQ(shown, text);
    // At least two lines, joined back to the text, with the last ending in the whole pointer
    // group: the group was never split.
    EXPECT_GE(lines.size(), 2);
    EXPECT_EQ(lines.join(QLatin1Char(' ')), text);
    EXPECT_TRUE(lines.back().endsWith(QStringLiteral("-->\u00a0\"\u00a0Zero\u00a0point\u00a0X\u00a0\""))) << lines.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(copied, text);
}

TEST(QtMessageHook, FileFiltersInQtForm)
{
    qtApp();
    // A pattern list such as "desc|pattern|...||" becomes Qt's form. A description that already
    // has a parenthesised pattern keeps it, "; " inside it becomes a space, a bare "All" gets
    // "(*.*)" appended, entries are joined by ";;", and an empty string gives an empty QString.
    EXPECT_EQ(platform::qtFileFilter(L"Tarnvik5 Files (*.vrl5)|*.vrl5||"), QStringLiteral("Tarnvik5 Files (*.vrl5)"));
    EXPECT_EQ(platform::qtFileFilter(L"Drawing (*.dxf; *.rit)|*.dxf;*.rit|All|*.*||"),
              QStringLiteral("Drawing (*.dxf *.rit);;All (*.*)"));
    EXPECT_EQ(platform::qtFileFilter(L""), QString());
}
