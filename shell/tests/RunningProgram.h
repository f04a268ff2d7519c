#pragma once
// The main program running in the sandbox as a user starts it, its window
// active, for tests that drive it with real mouse and key events.

#include "ShellTestEnv.h"

#include "model/CMMDisplay.h"
#include "model/StdText.h"
#include "shell/CFontCombo.h"
#include "shell/CMainFrame.h"
#include "shell/CPropertiesPane.h"
#include "shell/CTarnvik4App.h"
#include "shell/CViewWindow.h"
#include "platform/qt/RibbonBar.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCoreApplication>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <vector>

namespace shelltest {

// Presses OK of the modal dialog that the next step opens, as the user does.
inline void pressOkOfTheNextDialog()
{
    whenModalOpens([](QWidget* dialog) {
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            if (button->text() == "OK")
                QTest::mouseClick(button, Qt::LeftButton);
    });
}

// The pixels in which two pictures differ (as pixel() reads them); -1 for
// pictures of other sizes.
inline int differingPixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return -1;
    // 32 bits a pixel; the alpha of an opaque format is no part of it.
    const bool opaque = a.format() == QImage::Format_RGB32 && b.format() == QImage::Format_RGB32;
    const QImage x = opaque ? a : a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = opaque ? b : b.convertToFormat(QImage::Format_ARGB32);
    const QRgb mask = opaque ? 0x00FFFFFFu : 0xFFFFFFFFu;
    const size_t rowBytes = static_cast<size_t>(x.width()) * sizeof(QRgb);
    int n = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        if (std::memcmp(p, q, rowBytes) != 0)
            for (int col = 0; col < x.width(); ++col)
                n += ((p[col] ^ q[col]) & mask) != 0;
    }
    return n;
}

// The picture a paint of the whole view draws, with every text laid out.
inline QImage wholePaint(CViewWindow& view, CTarnvik4Doc& doc)
{
    for (auto& object : doc.Objects())
        object->SettleLayout();
    view.InvalidateAll();
    return view.Picture().copy();
}

// What a widget shows on the screen (the flushed backing store), not what it
// would paint if asked now.
inline QImage onScreen(QWidget& w)
{
    const QPoint at = w.mapTo(w.window(), QPoint(0, 0));
    return w.screen()
        ->grabWindow(w.window()->winId(), at.x(), at.y(), w.width(), w.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

class RunningProgram : public ShellEnv {
public:
    void SetUp() override
    {
        ShellEnv::SetUp();
        millimetres();
        std::ofstream(programDir + "/FONTS/Lines.fnt", std::ios::binary) << lineFont();
    }
    void TearDown() override
    {
        settle(); // the steps left run in the program they were meant for
        app.reset();
        ShellEnv::TearDown();
    }

    // A fresh start, snapping off.
    void start()
    {
        settle();
        app.reset();
        app = std::make_unique<CTarnvik4App>();
        ASSERT_TRUE(app->InitInstance({"Tarnvik5"}));
        frame = app->MainFrame();
        view = frame->ViewWindow();
        doc = app->Document();
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
        doc->m_gridSnap = 0;
        theDisplay.snap = 0;
        settle();
    }

    // A single-line text (default "AB") at (x, y), 30 x 10.
    StdText* addText(double x, double y, const CFrasParams& params = CFrasParams())
    {
        const CTextFont* font = doc->FindFontByFile("Lines.fnt");
        EXPECT_NE(font, nullptr);
        auto t = std::make_unique<StdText>(*font, "AB", TextObject::LayoutStretch, &params, 2.0);
        t->MoveTo(x, y);
        t->SetSize(30, 10);
        StdText* made = t.get();
        doc->AddObject(std::move(t));
        doc->UpdateAllObjects();
        return made;
    }

    // A click on the command's ribbon button, its category in front.
    void clickRibbon(int id)
    {
        platform::RibbonBar& ribbon = *frame->RibbonBar();
        platform::RibbonElement* element = ribbon.FindByCommand(id).front();
        ribbon.SetActiveCategory(element->category);
        ribbon.UpdateCommandUI();
        ASSERT_TRUE(element->widget->isEnabled());
        QTest::mouseClick(element->widget, Qt::LeftButton);
    }

    // The font below the current text's own in the properties pane's list,
    // chosen with the keys.
    void chooseFontBelow()
    {
        CFontCombo& fonts = frame->PropertiesPaneControls()->FontCombo();
        fonts.showPopup();
        QTest::keyClick(fonts.view(), Qt::Key_Down);
        QTest::keyClick(fonts.view(), Qt::Key_Return);
        QCoreApplication::processEvents();
    }

    std::unique_ptr<CTarnvik4App> app;
    CMainFrame* frame = nullptr;
    CViewWindow* view = nullptr;
    CTarnvik4Doc* doc = nullptr;
};

} // namespace shelltest
