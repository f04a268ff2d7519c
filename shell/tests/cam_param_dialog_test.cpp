// The CAM-parameter dialog: filled with the values it is given, checked and
// stored on OK; and the align help's texts.
#include "shell/tests/ShellTestEnv.h"

#include "shared/SettingsFile.h"
#include "shared/SettingsStore.h"
#include "shell/CAlignInfoDlg.h"
#include "shell/CCamParamDlg2.h"

#include <QDialog>

using shelltest::ShellEnv;

namespace {

struct Stored {
    int toolNr = 0;
    double toolDia = 0, depthZ = 0, fastZ = 0, feedXY = 0, feedZ = 0, speed = 0;
};

Stored readStored()
{
    Stored s;
    ReadDefaultCamParams(&s.toolNr, &s.toolDia, &s.depthZ, &s.fastZ, &s.feedXY, &s.feedZ, &s.speed);
    return s;
}

// Opened as the wizard opens it, with the document's defaults (here the store's own).
void open(CCamParamDlg2& dialog, const Stored& v = {1, 0.5, -1, 2, 200, 100, 2000})
{
    dialog.m_toolNr = v.toolNr;
    dialog.m_toolDia = v.toolDia;
    dialog.m_depthZ = v.depthZ;
    dialog.m_fastHeightZ = v.fastZ;
    dialog.m_feedXY = v.feedXY;
    dialog.m_feedZ = v.feedZ;
    dialog.m_speed = v.speed;
    dialog.m_valuesPending = true;
    dialog.DoDataExchange();
}

} // namespace

using CamParamDialog = ShellEnv;

TEST_F(CamParamDialog, FilledWithTheValuesItIsGiven)
{
    CCamParamDlg2 dialog;
    open(dialog);
    platform::ControlPanel& p = dialog.Dialog().panel();
    EXPECT_EQ(p.GetItemText(1073), "1");
    EXPECT_EQ(p.GetItemText(1074), "0.5");
    EXPECT_EQ(p.GetItemText(1075), "2");
    EXPECT_EQ(p.GetItemText(1076), "-1");
    EXPECT_EQ(p.GetItemText(1077), "200");
    EXPECT_EQ(p.GetItemText(1078), "100");
    EXPECT_EQ(p.GetItemText(1079), "2000");
    EXPECT_EQ(p.GetCurSel(1117), 0);
    ASSERT_EQ(p.GetCount(1117), 2);
    EXPECT_EQ(p.GetLBText(1117, 0), "Clockwise");
    EXPECT_EQ(p.GetLBText(1117, 1), "Counter-clockwise");
    EXPECT_EQ(p.GetItemText(1080), "Tool number");
    EXPECT_EQ(p.GetItemText(1118), "Spindle rotation");
    EXPECT_EQ(dialog.Dialog().windowTitle(), QStringLiteral("CAM parameters"));
    EXPECT_FALSE(dialog.m_valuesPending);
}

TEST_F(CamParamDialog, CounterClockwiseSpeedRoundTrips)
{
    CCamParamDlg2 dialog;
    open(dialog, {4, 3.175, -0.25, 5, 600, 150, -3000});
    platform::ControlPanel& p = dialog.Dialog().panel();
    EXPECT_EQ(p.GetItemText(1079), "3000");
    EXPECT_EQ(p.GetCurSel(1117), 1);
    EXPECT_EQ(p.GetItemText(1074), "3.175");
    p.Click(1);
    EXPECT_EQ(dialog.Dialog().result(), QDialog::Accepted);
    const Stored s = readStored();
    EXPECT_EQ(s.toolNr, 4);
    EXPECT_DOUBLE_EQ(s.toolDia, 3.175);
    EXPECT_DOUBLE_EQ(s.fastZ, 5);
    EXPECT_DOUBLE_EQ(s.depthZ, -0.25);
    EXPECT_DOUBLE_EQ(s.feedXY, 600);
    EXPECT_DOUBLE_EQ(s.feedZ, 150);
    EXPECT_DOUBLE_EQ(s.speed, -3000);
}

TEST_F(CamParamDialog, FieldChecksOnOk)
{
    struct Case {
        const char* name;
        int field;
        const char* typed;
        int rotation;
        bool accepted;
        double speed;   // stored speed when accepted
        double feedXY;  // stored feed XY when accepted
        int toolNr;     // stored tool number when accepted
    };
    const Case cases[] = {
        {"comma decimal", 1077, "12,5", 0, true, 2000, 12.5, 1},
        {"letter", 1077, "12a", 0, false, 0, 0, 0},
        {"tool number too large", 1073, "1000000", 0, false, 0, 0, 0},
        {"largest tool number", 1073, "999999", 0, true, 2000, 200, 999999},
        {"speed zero shows counter-clockwise", 1079, "0", 1, true, 0, 200, 1},
        {"negative speed counter-clockwise", 1079, "-500", 1, true, 500, 200, 1},
        {"negative speed clockwise", 1079, "-500", 0, true, -500, 200, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteDefaultCamParams(1, 0.5, 2, -1, 200, 100, 2000);
        hook.clear();
        CCamParamDlg2 dialog;
        open(dialog);
        platform::ControlPanel& p = dialog.Dialog().panel();
        p.Type(c.field, c.typed);
        p.SetCurSel(1117, c.rotation);
        dialog.Dialog().setResult(0);
        p.Click(1);
        const Stored s = readStored();
        if (c.accepted) {
            EXPECT_EQ(dialog.Dialog().result(), QDialog::Accepted);
            EXPECT_TRUE(hook.boxes().empty());
            EXPECT_DOUBLE_EQ(s.speed, c.speed);
            EXPECT_DOUBLE_EQ(s.feedXY, c.feedXY);
            EXPECT_EQ(s.toolNr, c.toolNr);
        } else {
            EXPECT_NE(dialog.Dialog().result(), QDialog::Accepted);
            EXPECT_EQ(hook.boxes().size(), 1u);
            EXPECT_DOUBLE_EQ(s.feedXY, 200);
            EXPECT_EQ(s.toolNr, 1);
        }
    }
}

TEST_F(CamParamDialog, RangeMessageForTheToolNumberAndCancelStoresNothing)
{
    CCamParamDlg2 dialog;
    open(dialog);
    platform::ControlPanel& p = dialog.Dialog().panel();
    p.Type(1073, "1000000");
    p.Click(1);
    ASSERT_EQ(hook.boxes().size(), 1u);
    EXPECT_EQ(hook.boxes()[0].text, L"The value is outside the limits of min - max");
    p.Type(1073, "7");
    p.Click(2);
    EXPECT_EQ(dialog.Dialog().result(), QDialog::Rejected);
    int toolNr = 0;
    EXPECT_FALSE(ReadSettingInt(1, "Param.ToolNr", &toolNr));
}

// The help texts come from the language file in the user's language (the
// English texts are also the template's, so Swedish shows the lookup).
TEST_F(CamParamDialog, AlignHelpTexts)
{
    const struct {
        const char* language;
        const char* texts[4]; // Windows-1252
        QString title;
    } cases[] = {
        {"ENG",
         {"Click the text to be used as the reference text for align operation.", "Hold down the Ctrl key.",
          "Click on the texts that you want to mark as a target for an Align operation.",
          "Click the Align operation you want to perform"},
         QStringLiteral("How to align texts")},
        {"SVE",
         {"Klicka p\xe5 den text som ska vara referens f\xf6r justeringen.", "H\xe5ll ned Ctrl-tangenten.",
          "Klicka p\xe5 de texter som ska justeras.", "Klicka p\xe5 den justering du vill utf\xf6ra"},
         QString::fromUtf8("S\u00e5 justerar du texter")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        WriteSettingString(1, "Language", c.language);
        CAlignInfoDlg dialog;
        platform::ControlPanel& p = dialog.Dialog().panel();
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(p.GetItemText(1187 + i), c.texts[i]);
        EXPECT_EQ(dialog.Dialog().windowTitle(), c.title);
    }
}
