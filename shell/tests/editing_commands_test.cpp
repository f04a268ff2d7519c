// The zoom, grid, scale and align commands reach their handlers through the
// ribbon and the command route of the running program.
#include "shell/tests/ShellTestEnv.h"

#include "document/CTarnvik4View.h"
#include "model/CMMDisplay.h"
#include "platform/CommandDispatcher.h"
#include "platform/qt/RibbonBar.h"
#include "shared/SettingsStore.h"
#include "shell/CMainFrame.h"
#include "shell/CTarnvik4App.h"
#include "shell/CommandIds.h"

using shelltest::ShellEnv;

using EditingCommands = ShellEnv;

TEST_F(EditingCommands, RibbonRoutesZoomGridScaleAndAlign)
{
    millimetres();
    CTarnvik4App app;
    ASSERT_TRUE(app.InitInstance({"Tarnvik5"}));
    platform::RibbonBar& ribbon = *app.MainFrame()->RibbonBar();
    auto& route = platform::commands();

    const double width = theDisplay.width;
    ASSERT_TRUE(ribbon.Press(ids::ID_VIEW_BTN_ZOOMOUT));
    EXPECT_DOUBLE_EQ(theDisplay.width, width * 1.25);
    ASSERT_TRUE(ribbon.Press(ids::ID_VIEW_BTN_ZOOMIN));
    EXPECT_DOUBLE_EQ(theDisplay.width, width * 1.25 * 0.8);

    // A typed grid step, stored and shown with at most three decimals.
    ribbon.SetEditText(ids::ID_VIEW_SPIN_GRIDX, "2.5");
    route.dispatch(ids::ID_VIEW_SPIN_GRIDX);
    EXPECT_DOUBLE_EQ(theDisplay.gridX, 2.5);
    double stored = 0;
    ASSERT_TRUE(ReadSettingDouble(1, "ID_VIEW_SPIN_GRIDX", &stored));
    EXPECT_DOUBLE_EQ(stored, 2.5);

    const int snap = route.query(ids::ID_VIEW_CHK_GRIDSNAP).check;
    route.dispatch(ids::ID_VIEW_CHK_GRIDSNAP);
    EXPECT_EQ(route.query(ids::ID_VIEW_CHK_GRIDSNAP).check, snap ? 0 : 1);
    const int shown = route.query(ids::ID_VIEW_CHK_GRIDSHOW).check;
    route.dispatch(ids::ID_VIEW_CHK_GRIDSHOW);
    EXPECT_EQ(route.query(ids::ID_VIEW_CHK_GRIDSHOW).check, shown ? 0 : 1);

    // The scale combo picks the mode; the controls follow the view's switch.
    ribbon.ComboSelectItem(ids::ID_EDIT_COMBO_SCALE_TXT, 2);
    route.dispatch(ids::ID_EDIT_COMBO_SCALE_TXT);
    EXPECT_EQ(app.View()->m_scaleMode, 2);
    app.View()->m_scalingEnabled = false;
    EXPECT_FALSE(route.query(ids::ID_EDIT_BTN_SCALE).enabled);
    app.View()->m_scalingEnabled = true;
    EXPECT_TRUE(route.query(ids::ID_EDIT_EDIT_SCALEVALUE).enabled);

    // Align needs a current text; the help is always there.
    app.View()->m_currentObject = nullptr;
    for (int id : {ids::ID_EDIT_BTN_ALIGNLEFT, ids::ID_EDIT_BTN_ALIGNRADIE, ids::ID_EDIT_BTN_ALIGNCENTERY})
        EXPECT_FALSE(route.query(id).enabled) << id;
    EXPECT_TRUE(route.query(ids::ID_EDIT_BTN_ALIGNINFO).enabled);
}
