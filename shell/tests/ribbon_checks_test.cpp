// Every command whose state has a check mark shows it on each of its ribbon
// elements, whatever their kind: check boxes, the large buttons "Set Origin"
// and "Rotate" (pressed while checked) and the look entries of the "Style"
// menu, under real clicks in the running program.
#include "RunningProgram.h"

#include "document/CTarnvik4View.h"
#include "platform/CommandDispatcher.h"
#include "platform/qt/RibbonBar.h"
#include "shell/CMainFrame.h"
#include "shell/CommandIds.h"

#include <QAbstractButton>
#include <QAction>
#include <QTest>

#include <functional>

using shelltest::RunningProgram;

namespace {

class RibbonChecks : public RunningProgram {
protected:
    void SetUp() override
    {
        RunningProgram::SetUp();
        start();
    }

    // What the element shows; -1 for one that cannot show a check.
    static int shown(const platform::RibbonElement& e)
    {
        if (e.action)
            return e.action->isCheckable() ? e.action->isChecked() : -1;
        if (auto* b = qobject_cast<QAbstractButton*>(e.widget))
            return b->isCheckable() ? b->isChecked() : -1;
        return -1;
    }

    // Every element of the command shows the check its update gives.
    void expectShown(int id)
    {
        const int check = platform::commands().query(id).check;
        for (platform::RibbonElement* e : frame->RibbonBar()->FindByCommand(id))
            EXPECT_EQ(shown(*e), check) << "kind " << static_cast<int>(e->kind);
    }

    void click(platform::RibbonElement& e)
    {
        if (e.action) {
            e.action->trigger();
            return;
        }
        frame->RibbonBar()->SetActiveCategory(e.category);
        ASSERT_TRUE(e.widget->isEnabled());
        // A check box takes clicks on its box and text only, at its left.
        const bool box = e.kind == platform::RibbonElementKind::Check;
        QTest::mouseClick(e.widget, Qt::LeftButton, {}, box ? QPoint(6, e.widget->height() / 2) : QPoint());
    }
};

TEST_F(RibbonChecks, EveryCommandsCheckIsShownOnEachOfItsElements)
{
    StdText* text = addText(10, 20);
    const struct {
        const char* name;
        int id;
        std::function<void(RibbonChecks&)> arrange;
    } cases[] = {
        {"Tool width", ids::ID_VIEW_CHK_OUTLINE, nullptr},
        {"Snap", ids::ID_VIEW_CHK_GRIDSNAP, nullptr},
        {"Show", ids::ID_VIEW_CHK_GRIDSHOW, nullptr},
        {"Show Properties", ids::ID_VIEW_CHK_SHOW_PROPPANE, nullptr},
        {"Show CAM Param", ids::ID_VIEW_CHK_SHOW_CAMPARAM, nullptr},
        {"Show New Text", ids::ID_VIEW_CHK_SHOW_ADDNEWTXT, nullptr},
        {"Default windows positions", ids::ID_VIEW_CHK_DEFWINPOS, nullptr},
        {"Style: Office 2007 Black", ids::ID_VIEW_APPLOOK_OFF_2007_BLACK, nullptr},
        {"Style: Windows 7", ids::ID_VIEW_APPLOOK_WINDOWS_7, nullptr},
        {"Rotate", ids::ID_EDIT_BTN_ROTATE,
         [text](RibbonChecks& t) { shelltest::markSelected(*t.app->View(), *t.frame, {text}); }},
        {"Set Origin", ids::ID_EDIT_BTN_SETORIGIN, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.arrange)
            c.arrange(*this);
        platform::RibbonBar& ribbon = *frame->RibbonBar();
        ribbon.UpdateCommandUI();
        expectShown(c.id);
        // Each element in turn, twice: the check comes (and, for a switch, goes).
        bool seenChecked = false;
        for (platform::RibbonElement* e : ribbon.FindByCommand(c.id)) {
            for (int n = 0; n < 2; ++n) {
                click(*e);
                shelltest::settle();
                expectShown(c.id);
                seenChecked = seenChecked || shown(*e) == 1;
            }
        }
        EXPECT_TRUE(seenChecked);
    }
}

} // namespace
