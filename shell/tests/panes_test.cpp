// The CAM-parameter and properties panes: filling them from the workpiece
// and from texts of every layout, their labels, and the change marks.
#include "RunningProgram.h"
#include "ShellTestEnv.h"

#include "model/StdText.h"
#include "model/TextMaterial.h"
#include "model/TrueTypeText.h"
#include "platform/CNumber.h"
#include "platform/CommandDispatcher.h"
#include "platform/TextCodec.h"
#include "document/CTarnvik4View.h"
#include "shared/FuncMix.h"
#include "shared/LangText.h"
#include "shared/SettingsStore.h"
#include "shell/CFontCombo.h"
#include "shell/CMainFrame.h"
#include "shell/CPropertiesPane.h"
#include "shell/CTarnvik4App.h"
#include "shell/CommandIds.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>

using shelltest::ShellEnv;
using shelltest::lineFont;

namespace {

// Reads the whole file as raw bytes; a file that cannot be opened yields an empty string, because
// the stream iterators start at end.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Binary mode keeps bytes such as the CRLF line ends of language.ini unchanged, and trunc drops
// any old content before the new bytes go in.
void writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Each test gets a fresh application started in the directory ShellEnv prepares. cam and prop are
// panes owned by the main frame, so they stay valid only until TearDown resets app.
class Panes : public ShellEnv {
protected:
    void SetUp() override
    {
        ShellEnv::SetUp();
        // Runs before InitInstance, so whatever it sets is in place when the application starts.
        millimetres();
        // The fonts are written before the application starts so its font list can hold them. All
        // three share the same single-line bytes, so only their names differ: basic.fnt and
        // Lines.fnt test case-blind sorting, and Other.fnt is a second font to switch to.
        writeFile(programDir + "/FONTS/Lines.fnt", lineFont());
        writeFile(programDir + "/FONTS/Other.fnt", lineFont());
        writeFile(programDir + "/FONTS/basic.fnt", lineFont());
        app = std::make_unique<CTarnvik4App>();
        // An ASSERT in SetUp ends the test on failure, so no test body runs against a half-started
        // application.
        ASSERT_TRUE(app->InitInstance({"Tarnvik5"}));
        frame = app->MainFrame();
        cam = frame->CamParamPane();
        prop = frame->PropertiesPane();
    }
    void TearDown() override
    {
        // The application is destroyed before ShellEnv::TearDown, while the environment it started
        // in still exists.
        app.reset();
        ShellEnv::TearDown();
    }

    // A single-line text in "Lines.fnt", placed, current and shown in both panes.
    StdText* addText(int32_t flags, const char* text = "AB")
    {
        CTarnvik4Doc& doc = *app->Document();
        const CTextFont* font = doc.FindFontByFile("Lines.fnt");
        // Every text made here uses Lines.fnt, so later checks that the font list shows
        // "Lines.fnt" depend on this lookup.
        EXPECT_NE(font, nullptr);
        CFrasParams params;
        auto t = std::make_unique<StdText>(*font, text, flags, &params, 2.0);
        // Position (10, 20) and size 30 by 10 are the values later tests expect back, for example
        // X shown as "10" after a refused or cancelled edit.
        t->MoveTo(10, 20);
        t->SetSize(30, 10);
        StdText* made = t.get();
        // The document takes ownership; the raw pointer stays usable only while the document keeps
        // this object, and a font change replaces it.
        doc.AddObject(std::move(t));
        makeCurrent(made);
        return made;
    }
    // Mirrors what a click does. It clears the old current object's selection, selects only o,
    // sets the selection count to one, and fills both panes from o.
    void makeCurrent(TextObject* o)
    {
        CTarnvik4View& view = *app->View();
        if (view.m_currentObject)
            view.m_currentObject->selected = 0;
        o->selected = 1;
        o->groupSelected = 0;
        view.m_currentObject = o;
        frame->m_selectionCount = 1;
        frame->UpdatePropertiesPane(o);
        frame->UpdateCamParamPane(o);
        // Drops message boxes recorded so far, so a test sees only those raised by its own steps.
        hook.clear();
    }
    // The user's click: the button is enabled by the pane-modified flag.
    void apply()
    {
        // The buttons are refreshed from m_paneModified first; without this, Apply keeps whatever
        // enabled state the last refresh left it in.
        frame->UpdatePaneButtons();
        prop->Click(ids::IDC_APPLY);
    }

    std::unique_ptr<CTarnvik4App> app;
    CMainFrame* frame = nullptr;
    platform::ControlPanel* cam = nullptr;
    platform::ControlPanel* prop = nullptr;
};

// Builds a text with no font and not in the document, setting fields directly. The fractions in Y,
// H and CharSpace show how the pane formats decimals, and boxWidth 4 is the value the box-width
// field should show.
std::unique_ptr<StdText> strokeText(int32_t flags, int32_t onArc = 0)
{
    auto t = std::make_unique<StdText>();
    t->kind = TextObject::KindStdText;
    t->text = "AB";
    t->layoutFlags = flags;
    t->onArc = onArc;
    t->X = 10;
    t->Y = 20.5;
    t->W = 30;
    t->H = 2.25;
    t->boxWidth = 4;
    t->params.CharSpace = 0.75;
    return t;
}

// Collects every control id of the pane that is visible now, so a test can compare the full set
// against what one layout should show.
std::set<int> visibleIds(const platform::ControlPanel& pane)
{
    std::set<int> shown;
    for (int id : pane.ids())
        if (pane.IsItemVisible(id))
            shown.insert(id);
    return shown;
}

} // namespace

TEST_F(Panes, CamPaneShowsParameters)
{
    // Each case gives a signed speed, the text the speed field should show, and the expected index
    // of the rotation list.
    struct Case {
        double speed;
        const char* shown;
        int rotation;
    };
    // The sign of Speed chooses the direction: -1500 shows as "1500.000" with rotation index 1,
    // while 0 and 2000 give index 0. The CAM pane always writes three decimals.
    const Case cases[] = {{-1500, "1500.000", 1}, {0, "0.000", 0}, {2000, "2000.000", 0}};
    for (const Case& c : cases) {
        // A stack object that is not in the document: the fill only reads the object it is given.
        StdText t;
        t.params.Speed = c.speed;
        t.params.ToolNr = 7;
        t.params.DepthZ = -0.25;
        t.params.FeedXY = 2000;
        frame->UpdateCamParamPane(&t);
        EXPECT_EQ(cam->GetItemText(1009), c.shown);
        EXPECT_EQ(cam->GetCurSel(1114), c.rotation);
        EXPECT_EQ(cam->GetItemText(1089), "7");
        EXPECT_EQ(cam->GetItemText(1005), "-0.250");
        EXPECT_EQ(cam->GetItemText(1007), "2000.000");
        // Tool diameter is not set here, so "0.500" is the value a fresh parameter set carries.
        EXPECT_EQ(cam->GetItemText(1010), "0.500");
        // Writing the fields raised their changes, yet Apply and Cancel are off.
        EXPECT_EQ(frame->m_paneModified, 0);
        EXPECT_FALSE(cam->IsItemEnabled(ids::IDC_APPLY));
        EXPECT_FALSE(prop->IsItemEnabled(ids::IDC_CANCEL_CHANGES));
    }
    // The workpiece shows its own parameters.
    TextObject* material = app->Document()->GetObjectAt(0);
    material->params.FeedZ = 123.5;
    frame->UpdateCamParamPane(material);
    EXPECT_EQ(cam->GetItemText(1008), "123.500");
}

TEST_F(Panes, RotationListKeepsItsOrderAndTranslationKeepsTheDirection)
{
    // A translation whose clockwise text sorts last.
    const std::string languageFile = programDir + "/language.ini";
    // Putting "zz " in front of the English clockwise text makes it sort after the
    // counter-clockwise one. A sorted list would then swap the two entries, and the selected index
    // would point at the wrong direction.
    std::string bytes = readFile(languageFile);
    const std::string section = "[IDC_CAMPANE_COMBO_ROT_CWTXT]\r\nENG=";
    const size_t at = bytes.find(section);
    ASSERT_NE(at, std::string::npos);
    // Inserted right after "ENG=", so only the English value changes and the section header still
    // matches.
    bytes.insert(at + section.size(), "zz ");
    writeFile(languageFile, bytes);
    // Confirms the edited file is what GetLangText now reads before the pane is translated.
    ASSERT_EQ(GetLangText("IDC_CAMPANE_COMBO_ROT_CWTXT").substr(0, 3), "zz ");
    StdText t;
    t.params.Speed = -10;
    frame->UpdateCamParamPane(&t);
    // A negative speed selects index 1, the counter-clockwise entry.
    ASSERT_EQ(cam->GetCurSel(1114), 1);
    frame->TranslateCamParamPane();
    // Translation refills the two entries in place: clockwise stays at 0 despite its new text, and
    // the selection stays at 1.
    ASSERT_EQ(cam->GetCount(1114), 2);
    EXPECT_EQ(cam->GetLBText(1114, 0), GetLangText("IDC_CAMPANE_COMBO_ROT_CWTXT"));
    EXPECT_EQ(cam->GetLBText(1114, 1), GetLangText("IDC_CAMPANE_COMBO_ROT_CCWTXT"));
    EXPECT_EQ(cam->GetCurSel(1114), 1);
    EXPECT_EQ(cam->GetItemText(1039), GetLangText("IDC_CAMPANE_STAT_TOOLNR"));
    EXPECT_EQ(cam->GetItemText(1115), GetLangText("IDC_CAMPANE_STAT_ROT"));
}

// A counter-clockwise text, the language changed, X typed and Apply clicked:
// the text turns the way it did.
TEST_F(Panes, LanguageChangeThenApplyKeepsTheSpindleDirection)
{
    // This goes through real widgets. The frame is shown, the X edit gets focus, its "10" is
    // selected, and typed keys replace it with "12" before a mouse click on Apply.
    StdText* t = addText(TextObject::LayoutStretch);
    t->params.Speed = -1500;
    frame->UpdateCamParamPane(t);
    // The language refresh rebuilds the rotation list's texts; the checks below show that Apply
    // afterwards still reads index 1 as counter-clockwise.
    frame->UpdateLanguageTexts();
    frame->show();
    auto* x = qobject_cast<QLineEdit*>(prop->control(1011));
    auto* applyButton = qobject_cast<QAbstractButton*>(prop->control(ids::IDC_APPLY));
    ASSERT_TRUE(x && applyButton);
    x->setFocus();
    x->selectAll();
    QTest::keyClicks(x, "12");
    frame->UpdatePaneButtons();
    QTest::mouseClick(applyButton, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(t->X, 12.0);
    // X was the only field typed, and the speed keeps its negative sign through the refreshed
    // list.
    EXPECT_EQ(t->params.Speed, -1500);
    EXPECT_EQ(cam->GetCurSel(1114), 1);
}

TEST_F(Panes, ChangeMarksOnCamLabels)
{
    // Listed in the order of MarkChangedCamParams' eight arguments, so the n-th flag stars the
    // n-th label.
    const int labels[] = {1033, 1038, 1036, 1035, 1037, 1115, 1034, 1039};
    std::vector<std::string> plain;
    for (int id : labels)
        plain.push_back(cam->GetItemText(id));
    // Zeroed so the test can see that marking a change sets the flag.
    frame->m_paneModified = 0;
    frame->MarkChangedCamParams(true, false, true, false, false, true, false, true);
    for (size_t i = 0; i < 8; ++i) {
        // The flags true, false, true, false, false, true, false, true map to indices 0, 2, 5 and
        // 7.
        const bool marked = i == 0 || i == 2 || i == 5 || i == 7;
        EXPECT_EQ(cam->GetItemText(labels[i]), marked ? plain[i] + "*" : plain[i]) << labels[i];
    }
    EXPECT_EQ(frame->m_paneModified, 1);
    // Marking again adds no second star; clearing takes every star away but
    // leaves the flag as it was.
    frame->MarkChangedCamParams(true, false, false, false, false, false, false, false);
    EXPECT_EQ(cam->GetItemText(1033), plain[0] + "*");
    EXPECT_EQ(cam->GetItemText(1036), plain[2]);
    // Stars in the middle of a label are stripped as well: clearing turns "Depth**x*" into
    // "Depthx", not just dropping a trailing star.
    cam->SetItemText(1038, "Depth**x*");
    frame->MarkChangedCamParams(false, false, false, false, false, false, false, false);
    EXPECT_EQ(cam->GetItemText(1033), plain[0]);
    EXPECT_EQ(cam->GetItemText(1038), "Depthx"); // every star goes
    EXPECT_EQ(frame->m_paneModified, 1);
    // An empty label stays empty when its mark is cleared through the static helper.
    cam->SetItemText(1038, "");
    CMainFrame::SetChangedMarker(*cam, 1038, false);
    EXPECT_EQ(cam->GetItemText(1038), "");
}

TEST_F(Panes, EnablePropertiesControlsLeavesLabelsAndShapeList)
{
    // With false, every edit, check box and spin listed next is disabled. The material-type list
    // and the two labels checked after it stay enabled.
    frame->EnablePropertiesControls(false);
    CPropertiesPane& pane = *frame->PropertiesPaneControls();
    for (int id : {1021, 1010, 1011, 1012, 1014, 1015, 1016, 1017, 1018, 1065, 1091, 1090, 1191, 1135, 1136, 1137,
                   1138, 1006, 1140, 1019, 1020, 1004, 1005})
        EXPECT_FALSE(pane.IsItemEnabled(id)) << id;
    for (int id : {1093, 1024, 1022})
        EXPECT_TRUE(pane.IsItemEnabled(id)) << id;
    // One control stands for the whole group to show that true turns the controls back on.
    frame->EnablePropertiesControls(true);
    EXPECT_TRUE(pane.IsItemEnabled(1016));
}

TEST_F(Panes, MaterialTypeListTakesTheStoredShape)
{
    // The stored shape index 1 is written before the list is filled, so the fill must take its
    // selection from the setting rather than default to 0.
    WriteSettingInt(1, "IDC_PROPPANE_COMBO_MATERIAL_TYPE", 1);
    frame->PropertiesPaneControls()->FillMaterialTypes(GetLangText("IDC_PROPPANE_COMBO_MATERIAL_TYPE1"),
                                                       GetLangText("IDC_PROPPANE_COMBO_MATERIAL_TYPE2"));
    ASSERT_EQ(prop->GetCount(1093), 2);
    EXPECT_EQ(prop->GetLBText(1093, 0), GetLangText("IDC_PROPPANE_COMBO_MATERIAL_TYPE1"));
    EXPECT_EQ(prop->GetCurSel(1093), 1);
}

TEST_F(Panes, WorkpieceFill)
{
    // A stack workpiece starts as a rectangle, and the fill shows its position, size and shape
    // controls.
    TextMaterial m;
    m.X = -5;
    m.Y = 2.5;
    m.W = 300;
    m.H = 200.123456;
    frame->UpdatePropertiesPane(&m);
    // A rectangle shows eleven controls: the shape list, X, Y, width and height, their labels, and
    // two more.
    EXPECT_EQ(visibleIds(*prop), (std::set<int>{1093, 1011, 1012, 1015, 1014, 1024, 1025, 1027, 1026, 1090, 1091}));
    EXPECT_EQ(prop->GetItemText(1011), "-5");
    EXPECT_EQ(prop->GetItemText(1012), "2.5");
    EXPECT_EQ(prop->GetItemText(1014), "300");
    // 200.123456 becomes "200.1234": at most four decimals are kept and the fifth is cut, not
    // rounded, which would give 200.1235. Whole or short numbers lose trailing zeros, as "-5",
    // "2.5" and "300" show.
    EXPECT_EQ(prop->GetItemText(1015), "200.1234");
    EXPECT_EQ(prop->GetItemText(1026), GetLangText("IDC_PROPPANE_STAT_WIDTH"));
    // m_lastArc holds 2 after a rectangle and 3 after a circle; the fill records which kind of
    // object it last showed.
    EXPECT_EQ(frame->m_lastArc, 2);
    m.SetShape(TextMaterial::ShapeCircle);
    frame->UpdatePropertiesPane(&m);
    // A circle keeps only the shape list, one size edit with its label, and the two further
    // controls, and the width label is re-keyed to the diameter text.
    EXPECT_EQ(visibleIds(*prop), (std::set<int>{1093, 1014, 1026, 1090, 1091}));
    EXPECT_EQ(prop->GetItemText(1026), GetLangText("IDC_PROPPANE_STAT_DIAMETER"));
    EXPECT_EQ(frame->m_lastArc, 3);
    // The fill clears m_filling when it ends, so later user edits are not mistaken for pane
    // filling.
    EXPECT_FALSE(frame->m_filling);
}

// A text whose size or place is no number (a font no machine can reach made
// it so) shows empty fields, never "inf" or "nan".
TEST_F(Panes, AValueThatIsNoNumberShowsAsAnEmptyField)
{
    // Flag 1 is the stretched layout, so width, height and angle are all shown as editable fields
    // here.
    auto t = strokeText(1);
    t->X = -std::numeric_limits<double>::infinity();
    t->Y = std::nan("");
    t->W = std::numeric_limits<double>::infinity();
    t->H = 20.5;
    t->angle = std::nan("");
    frame->UpdatePropertiesPane(t.get());
    EXPECT_EQ(prop->GetItemText(1011), "");
    EXPECT_EQ(prop->GetItemText(1012), "");
    EXPECT_EQ(prop->GetItemText(1014), "");
    // A finite neighbour still shows normally, so only the non-finite values are blanked.
    EXPECT_EQ(prop->GetItemText(1015), "20.5");
    EXPECT_EQ(prop->GetItemText(1016), "");
}

TEST_F(Panes, StraightTextFillByLayout)
{
    struct Case {
        int32_t flags;
        int32_t usesArcs;
        // Each case says which size edits are enabled, how the aspect lock and its two radios
        // look, and whether the box-width field shows. toWidth and toHeight are the expected radio
        // states, or -1 when not checked.
        bool widthOn, heightOn, lockShown, lockChecked, lockOn, radiosOn, boxShown;
        int toWidth, toHeight;
    };
    const Case cases[] = {
        // stretched: both edits, lock unchecked, radios off
        {1, 0, true, true, true, false, true, false, false, -1, -1},
        // aspect by width
        {4, 0, true, false, true, true, true, true, false, 1, 0},
        // a font with arcs, stretched and kept by height
        {1 | 8, 1, false, true, true, true, false, true, false, 0, 1},
        // box text
        {2, 0, false, true, false, false, true, false, true, -1, -1},
    };
    for (const Case& c : cases) {
        // usesArcs is set per case; with arcs, the height-kept text shows the lock ticked but
        // disabled, so the user cannot untick it.
        auto t = strokeText(c.flags);
        t->usesArcs = c.usesArcs;
        frame->UpdatePropertiesPane(t.get());
        SCOPED_TRACE(c.flags);
        EXPECT_EQ(prop->IsItemEnabled(1014), c.widthOn);
        EXPECT_EQ(prop->IsItemEnabled(1015), c.heightOn);
        EXPECT_EQ(prop->IsItemVisible(1136), c.lockShown);
        EXPECT_EQ(prop->IsChecked(1136), c.lockChecked ? 1 : 0);
        EXPECT_EQ(prop->IsItemEnabled(1136), c.lockOn);
        EXPECT_EQ(prop->IsItemEnabled(1137), c.radiosOn);
        EXPECT_EQ(prop->IsItemVisible(1006), c.boxShown);
        // Height stays visible in every straight layout, while radius (1017) and the shape list
        // (1093) stay hidden for a text.
        EXPECT_EQ(prop->IsItemVisible(1015), true);
        EXPECT_FALSE(prop->IsItemVisible(1017));
        EXPECT_FALSE(prop->IsItemVisible(1093));
        if (c.toWidth >= 0) {
            EXPECT_EQ(prop->IsChecked(1137), c.toWidth);
            EXPECT_EQ(prop->IsChecked(1138), c.toHeight);
        }
        if (c.boxShown) {
            // boxWidth 4 from strokeText shows as "4" only when the layout is a box.
            EXPECT_EQ(prop->GetItemText(1006), "4");
        }
        EXPECT_EQ(prop->GetItemText(1021), "AB");
        // CharSpace 0.75 from strokeText keeps both decimals, since it has fewer than four.
        EXPECT_EQ(prop->GetItemText(1018), "0.75");
        EXPECT_EQ(prop->GetItemText(1024), GetLangText("IDC_PROPPANE_STAT_XSTART"));
    }
    // No layout flag 1, 2, 4 or 8: neither the lock group nor the box width.
    auto plain = strokeText(0x10);
    frame->UpdatePropertiesPane(plain.get());
    EXPECT_FALSE(prop->IsItemVisible(1136));
    EXPECT_FALSE(prop->IsItemVisible(1006));
    // The lock is cleared as well as hidden, and both radios are disabled, so no state is left
    // from the box case before.
    EXPECT_EQ(prop->IsChecked(1136), 0);
    EXPECT_FALSE(prop->IsItemEnabled(1137));
    EXPECT_FALSE(prop->IsItemEnabled(1138));
    EXPECT_EQ(prop->IsChecked(1135), 0); // flag 0x10: the font's spacing is off
}

TEST_F(Panes, AnglesAndCheckBoxes)
{
    struct Case {
        double angle;
        const char* shown;
    };
    // The shown angle is the negated angle in degrees, brought into 0 to 360: pi/2 gives -90 and
    // so 270, while -pi/2 gives 90.
    const Case cases[] = {{M_PI / 2, "270"}, {-M_PI / 2, "90"}, {0.0, "0"}};
    for (const Case& c : cases) {
        // Adding 0x40 to the stretched flag ticks both 1135 and 1191 in the fill. mirrorX ticks
        // 1019 only, and 1020 stays clear.
        auto t = strokeText(1 | 0x40);
        t->angle = c.angle;
        t->mirrorX = 1;
        frame->UpdatePropertiesPane(t.get());
        EXPECT_EQ(prop->GetItemText(1016), c.shown);
        EXPECT_EQ(prop->IsChecked(1019), 1);
        EXPECT_EQ(prop->IsChecked(1020), 0);
        EXPECT_EQ(prop->IsChecked(1135), 1);
        EXPECT_EQ(prop->IsChecked(1191), 1);
    }
}

TEST_F(Panes, ArcTextFill)
{
    // An arc text shows radius, start angle and height fields in place of the straight width and
    // height.
    auto t = strokeText(1 | 8, 1);
    t->usesArcs = 1;
    t->angle = M_PI / 2;
    t->endAngle = 7.0;
    t->radius = 50;
    frame->UpdatePropertiesPane(t.get());
    EXPECT_TRUE(prop->IsItemVisible(1017));
    EXPECT_EQ(prop->GetItemText(1017), "50");
    EXPECT_TRUE(prop->IsItemVisible(1004));
    EXPECT_TRUE(prop->IsItemVisible(1005));
    EXPECT_FALSE(prop->IsItemVisible(1015));
    EXPECT_FALSE(prop->IsItemVisible(1014));
    // The start angle uses the same mapping as a straight angle: pi/2 shows as 270.
    EXPECT_EQ(prop->GetItemText(1004), "270");
    // 57.2957... is 180/pi. The end angle 7.0 minus 2 pi is about 0.7168 rad, or 41.07 degrees;
    // negated and plus 360 that is about 318.93. The result is cut to four decimals as the pane
    // does.
    std::string expected = platform::cFormat("%f", -(7.0 - 2 * M_PI) * 57.29577951308232 + 360.0);
    FuncMix::FormatNumber(expected, 4);
    EXPECT_EQ(prop->GetItemText(1016), expected);
    // On an arc the height field takes H, 2.25 from strokeText.
    EXPECT_EQ(prop->GetItemText(1005), "2.25");
    EXPECT_TRUE(prop->IsItemEnabled(1016));
    EXPECT_EQ(prop->GetItemText(1024), GetLangText("IDC_PROPPANE_STAT_XSTART_ARCMODE"));
    EXPECT_EQ(prop->GetItemText(1028), GetLangText("IDC_PROPPANE_STAT_A2_ARCMODE"));
    EXPECT_FALSE(prop->IsItemVisible(1006));
    // Box text on an arc: the end angle is fixed, the labels take their box keys.
    auto box = strokeText(2, 1);
    frame->UpdatePropertiesPane(box.get());
    EXPECT_FALSE(prop->IsItemEnabled(1016));
    EXPECT_TRUE(prop->IsItemVisible(1006));
    EXPECT_EQ(prop->GetItemText(1030), GetLangText("IDC_PROPPANE_STAT_CHARSPACE_ANGLE"));
    EXPECT_EQ(prop->GetItemText(1141), GetLangText("IDC_PROPPANE_STAT_BOXWIDTH_ANGLE"));
    // The next straight text puts the plain keys back.
    auto straight = strokeText(2);
    // Labels are re-keyed on every fill, so a straight box text right after an arc box gets the
    // plain keys back.
    frame->UpdatePropertiesPane(straight.get());
    EXPECT_EQ(prop->GetItemText(1030), GetLangText("IDC_PROPPANE_STAT_CHARSPACE"));
    EXPECT_EQ(prop->GetItemText(1024), GetLangText("IDC_PROPPANE_STAT_XSTART"));
}

TEST_F(Panes, SameObjectTwiceKeepsVisibilityAndMissingFontClearsTheList)
{
    auto t = strokeText(1);
    // The first fill of this object; the next fill of the same pointer is the case under test.
    frame->UpdatePropertiesPane(t.get());
    // A control shown by hand stays shown: the hiding step is spared.
    prop->ShowItem(1017, true);
    frame->UpdatePropertiesPane(t.get());
    EXPECT_TRUE(prop->IsItemVisible(1017));
    // A single-line text without its font shows no font, not the one before.
    CFontCombo& fonts = frame->PropertiesPaneControls()->FontCombo();
    // Leaves another font in the list so the next fill must actively clear it.
    fonts.SelectFont("Other.fnt");
    ASSERT_EQ(fonts.FieldText(), "Other.fnt");
    // strokeText has no font, so the fill empties the field and sets the index to -1 instead of
    // keeping "Other.fnt".
    frame->UpdatePropertiesPane(t.get());
    EXPECT_EQ(fonts.FieldText(), "");
    EXPECT_EQ(fonts.currentIndex(), -1);
    // A TrueType text shows its wide text.
    TrueTypeText tt;
    tt.kind = TextObject::KindTrueType;
    // Read back with GetItemTextW, the wide text must arrive unchanged.
    tt.text = L"\x20ac\x0141x";
    tt.layoutFlags = 1;
    frame->UpdatePropertiesPane(&tt);
    EXPECT_EQ(prop->GetItemTextW(1021), L"\x20ac\x0141x");
    // m_filling is cleared after a TrueType fill too.
    EXPECT_FALSE(frame->m_filling);
}

// ---- editing ---------------------------------------------------------------------------------

TEST_F(Panes, RefusedFieldsAreRestoredWithTheirMessage)
{
    // Each case types a refused value, clicks Apply and expects a message starting with its
    // localized text. The field must show the object's value again, the object must stay
    // unchanged, and the modified flag must be cleared.
    StdText* t = addText(TextObject::LayoutStretch);
    t->params.ToolNr = 7;
    frame->UpdateCamParamPane(t);
    // The keys are the English texts; GetLangTextW gives the current language's wording, which the
    // recorded box text is compared against.
    const std::wstring illegal = GetLangTextW(L"Edit box designed for numeric value contains illegal characters.");
    const std::wstring empty = GetLangTextW(L"Edit box designed for numeric value is empty");
    const std::wstring outside = GetLangTextW(L"The value is outside the limits of min - max");
    struct Case {
        bool camPane;
        int edit;
        const char* typed;
        std::wstring message; // the start of the message
        std::string restored;
    };
    // Captured before any edit, as the width field shows it after addText.
    const std::string width = prop->GetItemText(1014);
    // Restored values trace back to setup: X 10 from addText, tool number 7 set above, FeedXY 300
    // and speed 2000, the values the text showed in its CAM fields before the edit.
    const Case cases[] = {
        {false, 1014, "0", outside, width},
        {false, 1011, "", empty, "10"},
        {false, 1016, "400", outside, "0"},
        {true, 1089, "1.5", illegal, "7"},
        {true, 1007, "12a", illegal, "300"},
        {true, 1009, "100000", outside, "2000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edit);
        platform::ControlPanel* pane = c.camPane ? cam : prop;
        // Both panes are refilled each round, so one case's refused value cannot leak into the
        // next, and the kept values are read after the fill.
        frame->UpdatePropertiesPane(t);
        frame->UpdateCamParamPane(t);
        const double keptX = t->X, keptW = t->W;
        const CFrasParams keptParams = t->params;
        pane->Type(c.edit, c.typed);
        // Clears the boxes typing may have raised, so the check below sees only Apply's message.
        hook.clear();
        apply();
        ASSERT_GE(hook.boxes().size(), 1u);
        EXPECT_EQ(hook.boxes().front().text.substr(0, c.message.size()), c.message);
        // The field shows the object's value again (the fill after Apply writes it in the pane's own format).
        EXPECT_EQ(platform::cParseDouble(pane->GetItemText(c.edit), nullptr), platform::cParseDouble(c.restored, nullptr));
        EXPECT_EQ(t->X, keptX);
        EXPECT_EQ(t->W, keptW);
        EXPECT_EQ(t->params, keptParams);
        EXPECT_EQ(frame->m_paneModified, 0);
    }
    // The illegal-characters message names the field's label.
    cam->Type(1089, "x");
    hook.clear();
    apply();
    ASSERT_EQ(hook.boxes().size(), 1u);
    // The label is stored in single-byte text, so it is widened from cp1252 before it is searched
    // for between the arrow and quote marks of the message.
    const std::wstring label = platform::cp1252ToWide(cam->GetItemText(1039));
    EXPECT_NE(hook.boxes()[0].text.find(L"   --> \" " + label + L" \" "), std::wstring::npos);
}

TEST_F(Panes, ApplyMovesTheSelectionAndStoresDefaults)
{
    // Three texts, each made current in turn, so c is current when the loop below adds a and b to
    // the selection.
    StdText* a = addText(TextObject::LayoutStretch);
    StdText* b = addText(TextObject::LayoutStretch);
    StdText* c = addText(TextObject::LayoutStretch);
    TextObject* material = app->Document()->GetObjectAt(0);
    const double materialX = material->X;
    // c is current; a and b are co-selected.
    for (StdText* other : {a, b}) {
        other->selected = 1;
        other->groupSelected = 1;
        // a goes to X 50 and b to X 70, so the move can be traced: c goes from 10 to 25, a shift
        // of 15, and a and b follow to 65 and 85.
        other->MoveTo(other == a ? 50 : 70, 5);
    }
    frame->m_selectionCount = 3;
    prop->Type(1011, "25");
    cam->Type(1007, "450");
    // Answers the one expected question with No, so the CAM change reaches only the current text.
    hook.answerBoxes({platform::IDNO});
    apply();
    EXPECT_EQ(c->X, 25);
    EXPECT_EQ(a->X, 65);
    EXPECT_EQ(b->X, 85);
    // The workpiece is not selected, so moving the selection leaves it where it was.
    EXPECT_EQ(material->X, materialX);
    // A CAM field changed with several texts selected: the question comes.
    ASSERT_EQ(hook.boxes().size(), 1u);
    EXPECT_EQ(hook.boxes()[0].text, GetLangTextW(L"Do you want to change parameters for all selected texts"));
    EXPECT_EQ(a->params.FeedXY, 300); // answered No
    EXPECT_EQ(c->params.FeedXY, 450);
    double stored = 0;
    // Applied CAM values become defaults in both the settings store and the document, even when
    // answered No.
    ASSERT_TRUE(ReadSettingDouble(1, "Param.FeedXY", &stored));
    EXPECT_EQ(stored, 450);
    EXPECT_EQ(app->Document()->m_defaultParams.FeedXY, 450);
    EXPECT_TRUE(app->Document()->IsModified());
    EXPECT_EQ(frame->m_paneModified, 0);
    // Yes copies the format to the whole selection and takes the marks away.
    frame->MarkChangedCamParams(false, false, true, false, false, false, false, false);
    app->Document()->m_selectionDiffers = true;
    // Yes copies FeedXY 450 to a and b, and the star on the third label, set by the third flag
    // above, is removed.
    hook.answerBoxes({platform::IDYES});
    apply();
    EXPECT_EQ(a->params.FeedXY, 450);
    EXPECT_EQ(b->params.FeedXY, 450);
    EXPECT_EQ(cam->GetItemText(1036).back() == '*', false);
}

TEST_F(Panes, TextSizeLeavesTheWorkpieceBoxAndAspectByWidthIgnoresHeight)
{
    CTarnvik4Doc& doc = *app->Document();
    // Saved first to show that resizing a text never writes into the workpiece size kept by the
    // document.
    const double boxW = doc.m_materialWidth, boxH = doc.m_materialHeight;
    StdText* t = addText(TextObject::LayoutAspectByWidth);
    prop->Type(1014, "60");
    // With aspect by width, the typed height is ignored. The height follows from the new width,
    // and the field shows that derived value cut to four decimals.
    prop->Type(1015, "99");
    apply();
    EXPECT_EQ(t->W, 60);
    EXPECT_NE(t->H, 99);
    EXPECT_EQ(prop->GetItemText(1015), [&] {
        std::string h = platform::cFormat("%f", t->H);
        FuncMix::FormatNumber(h, 4);
        return h;
    }());
    // A stretched text takes the typed height as is.
    StdText* u = addText(TextObject::LayoutStretch);
    prop->Type(1015, "7");
    apply();
    EXPECT_EQ(u->H, 7);
    // What Create NC proposes and the next start reads stays the workpiece's.
    EXPECT_EQ(doc.m_materialWidth, boxW);
    EXPECT_EQ(doc.m_materialHeight, boxH);
    double stored = 0;
    ASSERT_TRUE(ReadSettingDouble(1, "Material.Width", &stored));
    EXPECT_EQ(stored, boxW);
    ASSERT_TRUE(ReadSettingDouble(1, "Material.Height", &stored));
    EXPECT_EQ(stored, boxH);
}

TEST_F(Panes, AngleZeroIsAppliedAgainAndThreeSixtyIsZero)
{
    StdText* t = addText(TextObject::LayoutStretch);
    // 90 degrees maps to the negated angle, -90, stored as 3 pi/2.
    prop->Type(1016, "90");
    apply();
    EXPECT_NEAR(t->angle, 3 * M_PI / 2, 1e-12);
    // 360 lands on a multiple of 2 pi, which need not be exactly 0.
    prop->Type(1016, "360");
    apply();
    EXPECT_NEAR(std::fmod(t->angle, 2 * M_PI), 0.0, 1e-12);
    // Typing 0 after 360 must still be applied and set the angle to exactly 0.0, though both mean
    // the same direction.
    prop->Type(1016, "0");
    apply();
    EXPECT_EQ(t->angle, 0.0);
}

TEST_F(Panes, WorkpieceApplyIgnoresCamFieldsAndCircleIgnoresHeight)
{
    TextMaterial* material = static_cast<TextMaterial*>(app->Document()->GetObjectAt(0));
    // With no current object, RefreshPanes picks the workpiece as the one to show.
    app->View()->m_currentObject = nullptr;
    // Without a current object Apply first makes the workpiece current.
    app->View()->RefreshPanes();
    EXPECT_EQ(app->View()->m_currentObject, material);
    const CFrasParams kept = material->params;
    // The CAM edit is typed alongside a width change so both reach one Apply; only the width is
    // taken.
    cam->Type(1007, "999");
    prop->Type(1014, "120");
    apply();
    EXPECT_EQ(material->params, kept);
    // The pane shows what the workpiece has, not a value that Apply passed over.
    EXPECT_EQ(platform::cParseDouble(cam->GetItemText(1007), nullptr), kept.FeedXY);
    EXPECT_EQ(material->W, 120);
    // A workpiece width goes to the object, to the document's material width and to the settings.
    EXPECT_EQ(app->Document()->m_materialWidth, 120);
    double stored = 0;
    ASSERT_TRUE(ReadSettingDouble(1, "Material.Width", &stored));
    EXPECT_EQ(stored, 120);
    material->SetShape(TextMaterial::ShapeCircle);
    makeCurrent(material);
    // Height is typed and its field forced visible, yet a circle keeps H equal to its diameter,
    // 120, not 40.
    prop->Type(1015, "40");
    prop->ShowItem(1015, true);
    apply();
    EXPECT_EQ(material->H, 120);
}

TEST_F(Panes, RevertShowsTheObjectsOwnValues)
{
    StdText* t = addText(TextObject::LayoutStretch);
    // The fill shows FeedXY 300 and speed -1200 before the edits that Cancel should undo.
    t->params.FeedXY = 300;
    t->params.Speed = -1200;
    frame->UpdateCamParamPane(t);
    cam->Type(1007, "5");
    cam->Type(1009, "7");
    // Index 0 picks the other direction than the negative speed gives.
    cam->Choose(1114, 0);
    prop->Type(1011, "77");
    EXPECT_EQ(frame->m_paneModified, 1);
    frame->MarkChangedCamParams(true, false, false, false, false, false, false, false);
    frame->UpdatePaneButtons();
    // Cancel refills both panes from the object. Speed -1200 shows as 1200 with rotation index 1,
    // and X goes back to 10.
    prop->Click(ids::IDC_CANCEL_CHANGES);
    EXPECT_EQ(cam->GetItemText(1007), "300");
    EXPECT_EQ(cam->GetItemText(1009), "1200");
    EXPECT_EQ(cam->GetCurSel(1114), 1);
    EXPECT_EQ(prop->GetItemText(1011), "10");
    EXPECT_EQ(frame->m_paneModified, 0);
    // Cancel clears m_paneModified but leaves the star marks set above.
    EXPECT_EQ(cam->GetItemText(1033).back(), '*'); // the marks stay
}

TEST_F(Panes, LetterSpacingLiveAndThroughApply)
{
    StdText* t = addText(TextObject::LayoutStretch);
    CTarnvik4Doc& doc = *app->Document();
    // Cleared so the check below proves that the live change itself marks the document.
    doc.SetModifiedFlag(false);
    // The live handler takes 50, a change to save ...
    prop->Type(1018, "50");
    EXPECT_EQ(t->params.CharSpace, 50);
    EXPECT_TRUE(doc.IsModified());
    double stored = 0;
    ASSERT_TRUE(ReadSettingDouble(1, "Param.CharSpace", &stored));
    EXPECT_EQ(stored, 50);
    // ... and ignores what lies outside Apply's 0 to 100.
    prop->Type(1018, "150");
    EXPECT_EQ(t->params.CharSpace, 50);
    ASSERT_TRUE(ReadSettingDouble(1, "Param.CharSpace", &stored));
    EXPECT_EQ(stored, 50);
    EXPECT_TRUE(hook.boxes().empty());
    // Apply (enabled by another edit) refuses it and writes the text's value back.
    frame->m_paneModified = 1;
    apply();
    ASSERT_EQ(hook.boxes().size(), 1u);
    EXPECT_EQ(prop->GetItemText(1018), "50");
    // The spin goes down to 0 and stays there.
    prop->Type(1018, "0.001");
    // Spinning down from 0.001 lands on 0, further steps down stay at 0, and the text's spacing
    // follows live.
    prop->Spin(1065, 1);
    EXPECT_EQ(prop->GetItemText(1018), "0");
    prop->Spin(1065, 5);
    EXPECT_EQ(prop->GetItemText(1018), "0");
    EXPECT_EQ(t->params.CharSpace, 0);
    prop->Spin(1065, -1);
    EXPECT_EQ(prop->GetItemText(1018), "0.001");
}

TEST_F(Panes, TextEditKeepsHeightAndClearsTheFlag)
{
    // Aspect by height, so a longer text must keep its height and widen.
    StdText* t = addText(TextObject::LayoutAspectByHeight);
    const double h = t->H;
    const double w = t->W;
    // An unapplied CAM edit sets m_paneModified, and the text change below must clear it.
    cam->Type(1007, "1"); // an unapplied edit
    EXPECT_EQ(frame->m_paneModified, 1);
    CTarnvik4Doc& doc = *app->Document();
    // Undo recording is turned on so the snapshot count can show one snapshot per change.
    doc.m_undoRecording = true;
    const int snapshots = doc.m_undoCount;
    prop->Type(1021, "ABAB");
    EXPECT_EQ(doc.m_undoCount, snapshots + 1); // one change, one snapshot
    EXPECT_EQ(t->text, "ABAB");
    EXPECT_DOUBLE_EQ(t->H, h);
    EXPECT_GT(t->W, w);
    // The width field is refilled with the new width, cut to four decimals.
    std::string shown = platform::cFormat("%f", t->W);
    FuncMix::FormatNumber(shown, 4);
    EXPECT_EQ(prop->GetItemText(1014), shown);
    EXPECT_EQ(frame->m_paneModified, 0);
    EXPECT_TRUE(app->View()->m_scalingEnabled);
}

TEST_F(Panes, CheckBoxesAndSizeMode)
{
    StdText* t = addText(TextObject::LayoutStretch);
    // Every toggle that changes the text is one change to save and to undo.
    CTarnvik4Doc& doc = *app->Document();
    doc.m_undoRecording = true;
    int seen = doc.m_undoCount;
    // Returns the snapshots taken since its last call and moves the baseline, so each click's
    // count is checked on its own.
    auto snapshots = [&] {
        const int n = doc.m_undoCount - seen;
        seen = doc.m_undoCount;
        return n;
    };
    prop->Click(1019);
    EXPECT_EQ(t->mirrorX, 1);
    EXPECT_EQ(snapshots(), 1);
    // 1135 starts ticked from the fill; unticking it sets LayoutTight.
    prop->Click(1135); // ticked by the fill: now empty, the tight spacing
    EXPECT_TRUE(t->layoutFlags & TextObject::LayoutTight);
    EXPECT_EQ(snapshots(), 1);
    // Locking the aspect with no radio chosen follows the height.
    prop->Click(1136);
    EXPECT_EQ(t->layoutFlags & 0xF, TextObject::LayoutAspectByHeight);
    EXPECT_FALSE(prop->IsItemEnabled(1014));
    EXPECT_TRUE(prop->IsItemEnabled(1137));
    EXPECT_EQ(snapshots(), 1);
    // Choosing the width radio switches to aspect by width and disables the height edit instead.
    prop->Click(1137);
    EXPECT_EQ(t->layoutFlags & 0xF, TextObject::LayoutAspectByWidth);
    EXPECT_FALSE(prop->IsItemEnabled(1015));
    EXPECT_EQ(snapshots(), 1);
    // Unticking the lock also clears a box text.
    t->layoutFlags |= TextObject::LayoutBox;
    prop->Click(1136);
    EXPECT_EQ(t->layoutFlags & 0xF, TextObject::LayoutStretch);
    EXPECT_FALSE(prop->IsItemEnabled(1138));
    EXPECT_EQ(snapshots(), 1);
    // The tool diameter in the spacing, kept by height: the width grows by
    // (characters - 1) x diameter.
    t->layoutFlags = TextObject::LayoutAspectByHeight;
    t->params.ToolDia = 0.5;
    // The refill makes the check boxes match the layout set by hand before 1191 is clicked.
    frame->UpdatePropertiesPane(t);
    const double w = t->W;
    snapshots();
    prop->Click(1191);
    EXPECT_TRUE(t->layoutFlags & TextObject::LayoutSpaceWithTool);
    // "AB" has two characters, so the width grows by (2 - 1) x 0.5 = 0.5.
    EXPECT_NEAR(t->W, w + 0.5, 1e-9);
    EXPECT_EQ(snapshots(), 1);
}

TEST_F(Panes, WorkpieceShapeAndFontChange)
{
    TextMaterial* material = static_cast<TextMaterial*>(app->Document()->GetObjectAt(0));
    makeCurrent(material);
    const double w = material->W;
    // Choosing the circle centres the workpiece and makes it square. A width of 300, for example,
    // gives X -150 and H 300.
    prop->Choose(1093, 1);
    EXPECT_EQ(material->shape, TextMaterial::ShapeCircle);
    EXPECT_EQ(material->X, -w / 2);
    EXPECT_EQ(material->H, w);
    int stored = -1;
    ASSERT_TRUE(ReadSettingInt(1, "IDC_PROPPANE_COMBO_MATERIAL_TYPE", &stored));
    EXPECT_EQ(stored, 1);
    EXPECT_EQ(prop->GetItemText(1026), GetLangText("IDC_PROPPANE_STAT_DIAMETER"));
    // Back to a rectangle, the width is kept as it was.
    prop->Choose(1093, 0);
    EXPECT_EQ(material->shape, TextMaterial::ShapeRectangle);
    EXPECT_EQ(material->W, w);

    // A single-line font from the list replaces the text at its place.
    StdText* t = addText(TextObject::LayoutStretch);
    // A second text follows, so the one being replaced is not the last object; index 1 because the
    // workpiece sits at 0.
    addText(TextObject::LayoutStretch);
    makeCurrent(t);
    const int index = 1;
    ASSERT_EQ(app->Document()->GetObjectAt(index), t);
    // The list shows the text's own font.
    CFontCombo& fonts = frame->PropertiesPaneControls()->FontCombo();
    EXPECT_EQ(fonts.FieldText(), "Lines.fnt");
    const int row = fonts.FindFont("Other.fnt");
    ASSERT_GE(row, 0);
    fonts.SelectIndex(row);
    // The change handler is called directly, as the list would call it after a choice.
    fonts.m_onSelChange();
    TextObject* replaced = app->Document()->GetObjectAt(index);
    ASSERT_NE(replaced, nullptr);
    // The object at the same index is a new StdText using Other.fnt. It becomes current and keeps
    // its X of 10.
    ASSERT_NE(dynamic_cast<StdText*>(replaced), nullptr);
    EXPECT_EQ(static_cast<StdText*>(replaced)->FontFileName(), "Other.fnt");
    EXPECT_EQ(app->View()->m_currentObject, replaced);
    EXPECT_EQ(replaced->X, 10);
}

TEST_F(Panes, ArcFieldsAndCopyDiameterToSpacing)
{
    StdText* t = addText(TextObject::LayoutStretch);
    t->onArc = 1;
    // Placing the text on an arc and refilling shows the radius, start-angle and height fields
    // used below.
    t->SetArcGeometry(0, 0, 30, 5, 0.0, M_PI, 40);
    makeCurrent(t);
    prop->Type(1017, "55");
    prop->Type(1004, "90");
    // All three arc fields are applied together, and none raises a message.
    prop->Type(1005, "6");
    apply();
    EXPECT_EQ(t->radius, 55);
    // A start angle of 90 is stored negated, as 3 pi/2, like a straight angle.
    EXPECT_NEAR(t->angle, 3 * M_PI / 2, 1e-12);
    EXPECT_EQ(t->H, 6);
    EXPECT_TRUE(hook.boxes().empty());
    // A refused radius comes back as the object's own.
    prop->Type(1017, "0");
    apply();
    EXPECT_EQ(prop->GetItemText(1017), "55");

    // The tool diameter of the CAM pane, one and a half times, becomes the letter spacing.
    cam->Type(1010, "2");
    // The command must be handled, which dispatch reports by returning true.
    ASSERT_TRUE(platform::commands().dispatch(32813));
    EXPECT_EQ(t->params.CharSpace, 3);
    EXPECT_EQ(prop->GetItemText(1018), "3");
}

namespace {

// Compares characters after tolower. The unsigned char cast keeps each argument in the range
// tolower accepts for bytes above 127.
bool caselessLess(const std::string& a, const std::string& b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
    });
}

} // namespace

// The pane's font list: TrueType and single-line fonts in one list sorted
// without regard to case, previewed 70 pixels high to the left of the list.
TEST_F(Panes, FontListIsSortedAndPreviewsToTheLeft)
{
    CFontCombo& fonts = frame->PropertiesPaneControls()->FontCombo();
    EXPECT_TRUE(std::is_sorted(fonts.m_names.begin(), fonts.m_names.end(), caselessLess));
    // In plain byte order "Lines.fnt" would come first because 'L' sorts before 'b'; case-blind
    // sorting puts basic.fnt first.
    EXPECT_LT(fonts.FindFont("basic.fnt"), fonts.FindFont("Lines.fnt"));
    // A current text gives the preview something to show when the list opens.
    addText(TextObject::LayoutStretch);
    fonts.showPopup();
    const QLabel* preview = fonts.PreviewWindow();
    EXPECT_TRUE(preview->isVisible());
    EXPECT_EQ(preview->height(), 70);
    EXPECT_LE(preview->width(), 470);
    // QRect::right is the last pixel inside, so right() + 1 equal to the combo's left edge means
    // the preview touches the list without overlapping.
    EXPECT_EQ(preview->geometry().right() + 1, fonts.mapToGlobal(QPoint(0, 0)).x());
    QTest::keyClick(fonts.view(), Qt::Key_Escape);
    EXPECT_FALSE(preview->isVisible());
}

// Only a font chosen in the open list changes the text: the list closed with
// Esc or a click outside, the highlight moved or not, changes nothing.
TEST_F(Panes, FontListClosedWithoutAChoiceChangesNothing)
{
    CFontCombo& fonts = frame->PropertiesPaneControls()->FontCombo();
    struct Case {
        const char* name;
        bool moveHighlight;
        std::function<void()> close;
        bool changes;
    };
    // Builds a close action that presses one key in the open list; fonts is captured by reference
    // and the key by value.
    auto key = [&](Qt::Key k) { return [&fonts, k] { QTest::keyClick(fonts.view(), k); }; };
    const Case cases[] = {
        {"Esc", false, key(Qt::Key_Escape), false},
        {"highlight moved, Esc", true, key(Qt::Key_Escape), false},
        {"highlight moved, click outside", true,
         [&] { QTest::mouseClick(fonts.view()->window(), Qt::LeftButton, {}, QPoint(-30, -30)); }, false},
        {"highlight moved, Enter", true, key(Qt::Key_Return), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new text each round, the current one and the last in the document, so its index is the
        // object count minus one.
        StdText* t = addText(TextObject::LayoutStretch);
        CTarnvik4Doc& doc = *app->Document();
        doc.SetModifiedFlag(false);
        const int index = doc.GetObjectCount() - 1;
        fonts.showPopup();
        if (c.moveHighlight)
            QTest::keyClick(fonts.view(), Qt::Key_Down);
        c.close();
        // Lets the queued closing and any font change run before the checks.
        QCoreApplication::processEvents();
        EXPECT_FALSE(fonts.view()->isVisible());
        // A change shows as a different object at the text's index and as a modified document;
        // otherwise the field still names the text's font.
        EXPECT_EQ(doc.GetObjectAt(index) != t, c.changes);
        EXPECT_EQ(doc.IsModified(), c.changes);
        if (!c.changes) {
            EXPECT_EQ(fonts.FieldText(), "Lines.fnt");
        }
    }
}

// The language switched in Settings while an object is on show: its labels
// are its kind's, in the new language, both ways, as a fresh fill gives them.
TEST_F(Panes, LanguageSwitchKeepsTheLabelsOfTheKindOnShow)
{
    using Keys = std::array<const char*, 6>; // 1024, 1025, 1028, 1026, 1030, 1141
    // The six keys in each set line up with the six ids below.
    const Keys plain = {"IDC_PROPPANE_STAT_XSTART", "IDC_PROPPANE_STAT_YSTART", "IDC_PROPPANE_STAT_A2",
                        "IDC_PROPPANE_STAT_WIDTH",  "IDC_PROPPANE_STAT_CHARSPACE", "IDC_PROPPANE_STAT_BOXWIDTH"};
    const Keys arc = {"IDC_PROPPANE_STAT_XSTART_ARCMODE", "IDC_PROPPANE_STAT_YSTART_ARCMODE",
                      "IDC_PROPPANE_STAT_A2_ARCMODE", plain[3], plain[4], plain[5]};
    // Only a box on an arc re-keys the spacing and box-width labels to their angle texts.
    const Keys arcBox = {arc[0], arc[1], arc[2], plain[3], "IDC_PROPPANE_STAT_CHARSPACE_ANGLE",
                         "IDC_PROPPANE_STAT_BOXWIDTH_ANGLE"};
    const Keys circle = {plain[0], plain[1], plain[2], "IDC_PROPPANE_STAT_DIAMETER", plain[4], plain[5]};
    const int ids[] = {1024, 1025, 1028, 1026, 1030, 1141};
    const struct Case {
        const char* name;
        std::function<TextObject*()> show;
        Keys keys;
    } cases[] = {
        {"horizontal", [this]() -> TextObject* { return addText(TextObject::LayoutStretch); }, plain},
        {"vertical",
         [this]() -> TextObject* {
             StdText* s = addText(TextObject::LayoutStretch);
             s->SetAngle(M_PI / 2);
             return s;
         },
         plain},
        {"angle",
         [this]() -> TextObject* {
             StdText* s = addText(TextObject::LayoutStretch);
             s->SetAngle(0.5);
             return s;
         },
         plain},
        {"box", [this]() -> TextObject* { return addText(TextObject::LayoutBox); }, plain},
        {"arc",
         [this]() -> TextObject* {
             StdText* s = addText(TextObject::LayoutStretch);
             s->onArc = 1;
             return s;
         },
         arc},
        {"box on an arc",
         [this]() -> TextObject* {
             StdText* s = addText(TextObject::LayoutBox);
             s->onArc = 1;
             return s;
         },
         arcBox},
        {"workpiece", [this]() -> TextObject* { return app->Document()->Objects().front().get(); }, plain},
        {"round workpiece",
         [this]() -> TextObject* {
             auto* m = dynamic_cast<TextMaterial*>(app->Document()->Objects().front().get());
             m->SetShape(TextMaterial::ShapeCircle);
             return m;
         },
         circle},
        {"none after an arc",
         [this]() -> TextObject* {
             StdText* s = addText(TextObject::LayoutStretch);
             s->onArc = 1;
             makeCurrent(s);
             frame->ClearPanes();
             return nullptr;
         },
         arc},
    };
    // Settings opened from the ribbon, the other language chosen, OK.
    auto switchTo = [this](const char* language) {
        shelltest::later({[language] {
            auto* dialog = dynamic_cast<platform::ControlDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            dialog->panel().Choose(1098, std::string(language) == "SVE" ? 1 : 0);
            dialog->panel().Click(1);
        }});
        ASSERT_TRUE(platform::commands().dispatch(ids::ID_SETTINGS_BTN));
        // After the dialog closes, the known translation of the angle label proves the language
        // really switched.
        ASSERT_EQ(GetLangText("IDC_PROPPANE_STAT_A2"), std::string(language) == "SVE" ? "Vinkel" : "Angle");
    };
    frame->show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both directions per case, ending in English, so every case starts from the same
        // language.
        for (const char* language : {"SVE", "ENG"}) {
            SCOPED_TRACE(language);
            // The "none" case returns null and does its own showing and clearing, so nothing is
            // made current here.
            if (TextObject* o = c.show())
                makeCurrent(o);
            switchTo(language);
            for (size_t i = 0; i < std::size(ids); ++i)
                EXPECT_EQ(prop->GetItemText(ids[i]), GetLangText(c.keys[i])) << ids[i];
        }
    }
}
