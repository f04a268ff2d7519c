// Undo leaves the view where the user saw it: a snapshot holds the zoom the
// view shows with it, also where a fit in the same input followed the change
// (the first paint of a document given on the command line, the fit after a
// new workpiece shape).
#include "RunningProgram.h"

#include "model/TextMaterial.h"
#include "platform/CommandDispatcher.h"
#include "platform/qt/ControlPanel.h"
#include "shell/CommandIds.h"

#include <QComboBox>
#include <QDockWidget>

#include <cmath>
#include <functional>

using shelltest::later;

namespace {

class UndoView : public shelltest::RunningProgram {
protected:
    // As the user starts the program with the document on the command line.
    void startWith(const std::string& path)
    {
        shelltest::settle();
        app.reset();
        theDisplay = CMMDisplay(); // as a new run finds it
        app = std::make_unique<CTarnvik4App>();
        ASSERT_TRUE(app->InitInstance({"Tarnvik5", path}));
        frame = app->MainFrame();
        view = frame->ViewWindow();
        doc = app->Document();
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
        shelltest::settle();
    }
    void click(QPoint p)
    {
        later({[=, this] { QTest::mouseRelease(view, Qt::LeftButton, {}, p); }});
        QTest::mousePress(view, Qt::LeftButton, {}, p);
        shelltest::settle();
    }
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(view, k, modifiers);
        shelltest::settle();
    }
    static QPoint middleOf(TextObject& t)
    {
        t.SettleLayout();
        const CDoublePoint c = t.frame.GetCenter();
        return QPoint(static_cast<int>(std::lround(c.x)), static_cast<int>(std::lround(c.y)));
    }
    // A point of the plate where no text is.
    QPoint freePlate() const
    {
        const TextObject& plate = *doc->GetObjectAt(0);
        return QPoint(static_cast<int>(std::lround(theDisplay.ToDeviceX(plate.X + plate.W * 0.9))),
                      static_cast<int>(std::lround(theDisplay.ToDeviceY(plate.Y + plate.H * 0.9))));
    }
};

TEST_F(UndoView, UndoLeavesTheZoomTheUserSaw)
{
    // A plate with one text, saved zoomed out: the first paint fits it.
    const std::string path = root + "/plate.vrl5";
    start();
    doc->GetObjectAt(0)->SetSize(200.0, 100.0);
    addText(50.0, 30.0);
    for (int i = 0; i < 3; ++i)
        platform::commands().dispatch(ids::ID_VIEW_BTN_ZOOMOUT);
    ASSERT_TRUE(doc->OnSaveDocument(path));
    doc->SetModifiedFlag(false);

    struct Case {
        const char* name;
        std::function<void()> before; // what the user did first
        std::function<void()> act;    // the action Ctrl+Z takes back
        bool samePicture;             // nothing selected before it nor after Undo
    };
    auto clickText = [this] { click(middleOf(*doc->GetObjectAt(1))); };
    const Case cases[] = {
        {"a click on a text that changes nothing", [] {}, clickText, true},
        {"a change after the fit of a round workpiece",
         [&] {
             click(freePlate());
             ASSERT_EQ(app->View()->m_currentObject, doc->GetObjectAt(0));
             frame->PropertiesDock()->raise();
             auto* shapes = qobject_cast<QComboBox*>(frame->PropertiesPane()->control(1093));
             ASSERT_NE(shapes, nullptr);
             QTest::keyClick(shapes, Qt::Key_Down);
             shelltest::settle();
             ASSERT_EQ(dynamic_cast<TextMaterial&>(*doc->GetObjectAt(0)).shape, TextMaterial::ShapeCircle);
         },
         [&] {
             click(QPoint(3, 3)); // beside the plate: nothing selected
             clickText();
             ASSERT_EQ(app->View()->m_currentObject, doc->GetObjectAt(1));
             key(Qt::Key_Delete);
             ASSERT_EQ(doc->GetObjectCount(), 1);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startWith(path);
        ASSERT_FALSE(app->View()->m_pendingZoomFit);
        c.before();
        const CMMDisplay shown = theDisplay;
        const QImage picture = view->Picture().copy();
        c.act();
        key(Qt::Key_Z, Qt::ControlModifier);
        ASSERT_EQ(doc->GetObjectCount(), 2);
        EXPECT_DOUBLE_EQ(theDisplay.x0, shown.x0);
        EXPECT_DOUBLE_EQ(theDisplay.y0, shown.y0);
        EXPECT_DOUBLE_EQ(theDisplay.scale, shown.scale);
        if (c.samePicture) {
            EXPECT_EQ(shelltest::differingPixels(view->Picture(), picture), 0);
        }
        doc->SetModifiedFlag(false);
    }
}

} // namespace
