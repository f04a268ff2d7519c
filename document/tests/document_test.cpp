// The document and its view: first start in either unit, defaults, New,
// caption, print page, grid steps, open and save.
#include "DocTestEnv.h"

#include "model/CMMDisplay.h"
#include "model/StdText.h"
#include "model/TextMaterial.h"
#include "model/TrueTypeText.h"
#include "platform/Archive.h"
#include "platform/RasterSurface.h"
#include "platform/RecordingSurface.h"
#include "platform/StoreLock.h"
#include "platform/TextCodec.h"
#include "platform/tests/ChildProcess.h"
#include "shared/LangText.h"
#include "shared/SettingsStore.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <span>
#include <sys/stat.h>
#include <unistd.h>

using doctest::DocEnv;

namespace {

double settingDouble(const char* key)
{
    double v = -12345;
    ReadSettingDouble(1, key, &v);
    return v;
}

bool hasSetting(const char* key)
{
    double v = 0;
    return ReadSettingDouble(1, key, &v);
}

} // namespace

TEST_F(DocEnv, FirstStartInMillimetres)
{
    answerUnits(platform::IDOK, 1);
    auto p = start();
    EXPECT_EQ(unitQuestions, 1);
    int useInch = -1;
    ASSERT_TRUE(ReadSettingInt(1, "Settings.UseInch", &useInch));
    EXPECT_EQ(useInch, 0);
    CTarnvik4Doc& doc = *p->doc;
    EXPECT_EQ(doc.m_postFileName, "Fanuc_mm.fgf");
    EXPECT_DOUBLE_EQ(doc.m_defaultParams.ToolDia, 0.5);
    EXPECT_DOUBLE_EQ(doc.m_defaultParams.DepthZ, -1.0);
    EXPECT_EQ(doc.m_linesBezier, 3);
    TextObject* wp = doc.GetObjectAt(0);
    ASSERT_NE(wp, nullptr);
    EXPECT_EQ(wp->kind, TextObject::KindMaterial);
    EXPECT_DOUBLE_EQ(wp->W, 300.0);
    EXPECT_DOUBLE_EQ(wp->H, 200.0);
    EXPECT_EQ(wp->movable, 0);
    // Seeded keys: the grid steps as whole numbers, the wizard's values, and
    // none of the "Param." keys.
    const std::string text = settingsText();
    EXPECT_NE(text.find("ID_VIEW_SPIN_GRIDX=5\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("IDC_ARCTXT_EDIT_A1=135.000000"), std::string::npos);
    EXPECT_NE(text.find("IDC_HORZTXT_RADIO_MODE=1\r\n"), std::string::npos);
    EXPECT_NE(text.find("WizPageTxtAndFnt.ShowVerticalFonts=0"), std::string::npos);
    EXPECT_FALSE(hasSetting("Param.ToolDia"));
    EXPECT_FALSE(hasSetting("Material.Width"));
}

TEST_F(DocEnv, FirstStartInInches)
{
    answerUnits(platform::IDOK, 2);
    auto p = start();
    int useInch = -1;
    ASSERT_TRUE(ReadSettingInt(1, "Settings.UseInch", &useInch));
    EXPECT_EQ(useInch, 1);
    CTarnvik4Doc& doc = *p->doc;
    EXPECT_EQ(doc.m_postFileName, "Fanuc_inch.fgf");
    EXPECT_DOUBLE_EQ(doc.m_defaultParams.ToolDia, 0.05);
    EXPECT_DOUBLE_EQ(doc.m_defaultParams.DepthZ, -0.1);
    EXPECT_EQ(doc.m_linesBezier, 15);
    EXPECT_DOUBLE_EQ(doc.GetObjectAt(0)->W, 10.0);
    EXPECT_DOUBLE_EQ(doc.GetObjectAt(0)->H, 10.0);
    const std::string text = settingsText();
    EXPECT_NE(text.find("ID_VIEW_SPIN_GRIDX=0.200000"), std::string::npos) << text;
    EXPECT_DOUBLE_EQ(settingDouble("IDC_VERTTXT_EDIT_X"), 1.4);
    EXPECT_FALSE(hasSetting("IDC_HORZTXT_RADIO_MODE"));
    EXPECT_FALSE(hasSetting("IDC_ARCTXT_EDIT_A1"));
    // The document took the stored grid steps at its first New.
    EXPECT_DOUBLE_EQ(theDisplay.gridX, 0.2);
}

// The unit answered at the first start holds for the run whatever the store
// keeps of it (a file with no write bit, bytes in no text form): the
// defaults, the workpiece and the definition are the inch ones.
TEST_F(DocEnv, TheUnitAnsweredHoldsWhenTheStoreKeepsNothing)
{
    std::string file;
    ASSERT_TRUE(shared::SettingsFilePath(1, file));
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    for (const std::string& bytes : {std::string("\xFF\xFE", 2), std::string("\xFE\xFF\0[\0L\0]\0\r\0\n", 12)}) {
        SCOPED_TRACE(bytes.size());
        std::filesystem::remove(file);
        doctest::writeBytes(file, bytes);
        ::chmod(file.c_str(), 0444);
        answerUnits(platform::IDOK, 2);
        auto p = start();
        CTarnvik4Doc& doc = *p->doc;
        EXPECT_EQ(doc.m_useInch, 1);
        EXPECT_EQ(doc.m_postFileName, "Fanuc_inch.fgf");
        EXPECT_DOUBLE_EQ(doc.m_defaultParams.ToolDia, 0.05);
        EXPECT_DOUBLE_EQ(doc.m_defaultParams.DepthZ, -0.1);
        EXPECT_DOUBLE_EQ(doc.GetObjectAt(0)->W, 10.0);
        EXPECT_EQ(doctest::readBytes(file), bytes);
        ::chmod(file.c_str(), 0644);
    }
}

TEST_F(DocEnv, FirstStartCancelledAsksAgain)
{
    answerUnits(platform::IDCANCEL, 2);
    {
        auto p = start();
        EXPECT_EQ(p->doc->m_postFileName, "Fanuc_mm.fgf");
        EXPECT_DOUBLE_EQ(p->doc->GetObjectAt(0)->W, 300.0);
    }
    EXPECT_FALSE(hasSetting("Settings.UseInch"));
    auto again = start();
    EXPECT_EQ(unitQuestions, 2);
}

TEST_F(DocEnv, StoredKeysWinAndBrokenOnesFallBack)
{
    WriteSettingInt(1, "Settings.UseInch", 0);
    WriteSettingDouble(1, "IDC_HORZTXT_EDIT_W", 77.0);
    WriteSettingString(1, "Param.FeedXY", "abc");
    WriteSettingDouble(1, "Param.ToolDia", 1.25);
    auto p = start();
    EXPECT_EQ(unitQuestions, 0);
    EXPECT_DOUBLE_EQ(settingDouble("IDC_HORZTXT_EDIT_W"), 77.0);
    EXPECT_DOUBLE_EQ(p->doc->m_defaultParams.FeedXY, 200.0);
    EXPECT_DOUBLE_EQ(p->doc->m_defaultParams.ToolDia, 1.25);
    // The store named the key it could not read.
    bool named = false;
    for (const std::wstring& t : hook.boxTexts())
        named = named || t.find(L"Param.FeedXY") != std::wstring::npos;
    EXPECT_TRUE(named);
}

// The workpiece of a start whose stored box is not finite is the default one,
// in either unit; the keys stay as they are until the defaults are saved.
TEST_F(DocEnv, StoredNumbersThatAreNotFiniteFallBack)
{
    const std::string hugeDigits = "1" + std::string(400, '0');
    for (const int inches : {0, 1}) {
        for (const std::string& stored : {hugeDigits, "-" + hugeDigits, std::string("1e400"), std::string("nan"),
                                          std::string("inf"), std::string("-inf")}) {
            SCOPED_TRACE(stored + (inches ? " inches" : " millimetres"));
            WriteSettingInt(1, "Settings.UseInch", inches);
            for (const char* key : {"Material.Width", "Material.Height", "Material.Xpos", "Param.ToolDia",
                                    "Settings.LinesBezier"})
                WriteSettingString(1, key, stored);
            hook.clear();
            auto p = start();
            const TextObject& workpiece = *p->doc->GetObjectAt(0);
            EXPECT_EQ(workpiece.W, inches ? 10.0 : 300.0);
            EXPECT_EQ(workpiece.H, inches ? 10.0 : 200.0);
            EXPECT_EQ(workpiece.X, 0.0);
            EXPECT_EQ(p->doc->m_defaultParams.ToolDia, inches ? 0.05 : 0.5);
            EXPECT_EQ(p->doc->m_linesBezier, inches ? 15 : 3);
            int named = 0;
            for (const std::wstring& t : hook.boxTexts())
                named += t.find(L"Settingvalue Material.") == 0;
            EXPECT_EQ(named, 3);
            std::string kept; // as a read returns it: at most 254 characters
            EXPECT_TRUE(ReadSettingString(1, "Material.Width", kept));
            EXPECT_EQ(kept, stored.substr(0, 254));
        }
    }
}

// A stored number is read as it is, also one the field showing it would
// refuse; only a size or a grid step that is not above 0 is refused: the
// store's message names the key, and the value is the default (a seeded key is
// written again with it).
TEST_F(DocEnv, StoredValuesAreReadWhateverTheirFieldsLimits)
{
    using Doc = CTarnvik4Doc;
    struct Case {
        const char* key;
        const char* stored;
        bool inches;
        double (*value)(Doc&);
        double expected;
    };
    const auto width = [](Doc& d) { return d.GetObjectAt(0)->W; };
    const auto gridX = [](Doc&) { return theDisplay.gridX; };
    const Case refused[] = {
        {"Material.Width", "0", false, width, 300.0},
        {"Material.Width", "-0", false, width, 300.0},
        {"Material.Width", "-100", false, width, 300.0},
        {"Material.Height", "-100", false, [](Doc& d) { return d.GetObjectAt(0)->H; }, 200.0},
        {"IDC_HORZTXT_EDIT_W", "0", false, [](Doc&) { return settingDouble("IDC_HORZTXT_EDIT_W"); }, 30.0},
        {"IDC_ANGTXT_EDIT_H", "-1", true, [](Doc&) { return settingDouble("IDC_ANGTXT_EDIT_H"); }, 1.0},
        {"ID_VIEW_SPIN_GRIDX", "0", false, gridX, 5.0},
        {"ID_VIEW_SPIN_GRIDY", "-5", true, [](Doc&) { return theDisplay.gridY; }, 0.2},
    };
    const Case read[] = {
        {"Material.Width", "100000", false, width, 100000.0},
        {"Material.Width", "0.009", true, width, 0.009},
        {"Material.Xpos", "100000", false, [](Doc& d) { return d.GetObjectAt(0)->X; }, 100000.0},
        {"Material.Ypos", "-100000", false, [](Doc& d) { return d.GetObjectAt(0)->Y; }, -100000.0},
        {"Param.CharSpace", "101", false, [](Doc& d) { return d.m_defaultParams.CharSpace; }, 101.0},
        {"Param.CharSpace", "-1", true, [](Doc& d) { return d.m_defaultParams.CharSpace; }, -1.0},
        {"Settings.LinesBezier", "0", false, [](Doc& d) { return double(d.m_linesBezier); }, 0.0},
        {"Settings.LinesBezier", "101", true, [](Doc& d) { return double(d.m_linesBezier); }, 101.0},
        {"Param.FeedXY", "150000", false, [](Doc& d) { return d.m_defaultParams.FeedXY; }, 150000.0},
        {"Param.DepthZ", "-100000", false, [](Doc& d) { return d.m_defaultParams.DepthZ; }, -100000.0},
        {"IDC_ARCTXT_EDIT_A1", "361", false, [](Doc&) { return settingDouble("IDC_ARCTXT_EDIT_A1"); }, 361.0},
        {"ID_VIEW_SPIN_GRIDX", "101", false, gridX, 101.0},
        {"ID_VIEW_SPIN_GRIDX", "0.0001", false, gridX, 0.0001},
    };
    auto settingMessages = [this] {
        std::vector<std::wstring> texts;
        for (const std::wstring& t : hook.boxTexts())
            if (t.starts_with(L"Settingvalue"))
                texts.push_back(t);
        return texts;
    };
    for (const auto& cases : {std::span<const Case>(refused), std::span<const Case>(read)}) {
        for (const Case& c : cases) {
            const bool isRefused = cases.data() == refused;
            SCOPED_TRACE(std::string(c.key) + "=" + c.stored + (c.inches ? " inches" : " millimetres"));
            DeleteSettingsFile(1);
            WriteSettingInt(1, "Settings.UseInch", c.inches ? 1 : 0);
            WriteSettingString(1, c.key, c.stored);
            hook.clear();
            auto p = start();
            EXPECT_EQ(c.value(*p->doc), c.expected);
            if (isRefused) {
                EXPECT_EQ(settingMessages(), std::vector<std::wstring>{L"Settingvalue " + platform::cp1252ToWide(c.key)
                                                                       + L". incorrect numeric value"});
            } else {
                EXPECT_TRUE(settingMessages().empty());
                // What was read stays in the store as it was.
                EXPECT_NE(settingsText().find(std::string(c.key) + "=" + c.stored + "\r\n"), std::string::npos)
                    << settingsText();
            }
        }
    }
}

TEST_F(DocEnv, SaveDefaultsWritesConsiderToolDiamOnlyWhenMissing)
{
    WriteSettingInt(1, "Settings.UseInch", 0);
    auto p = start();
    p->doc->SaveDefaults();
    int consider = -1;
    ASSERT_TRUE(ReadSettingInt(1, "Param.CharSpace.ConsiderToolDiam", &consider));
    EXPECT_EQ(consider, 1);
    WriteSettingInt(1, "Param.CharSpace.ConsiderToolDiam", 0);
    p->doc->SaveDefaults();
    ReadSettingInt(1, "Param.CharSpace.ConsiderToolDiam", &consider);
    EXPECT_EQ(consider, 0);
    EXPECT_DOUBLE_EQ(settingDouble("Material.Width"), 300.0);
}

// Saving the defaults writes those changed here since they were read: a
// default another window of the program saved meanwhile stays.
TEST_F(DocEnv, SaveDefaultsKeepsADefaultSavedElsewhereMeanwhile)
{
    WriteSettingInt(1, "Settings.UseInch", 0);
    auto p = start();
    p->doc->SaveDefaults();
    WriteSettingDouble(1, "Material.Width", 123.0);
    WriteSettingDouble(1, "Param.FeedXY", 345.0);
    p->doc->m_defaultParams.ToolDia = 0.75;
    p->doc->SaveDefaults();
    EXPECT_DOUBLE_EQ(settingDouble("Param.ToolDia"), 0.75);
    EXPECT_DOUBLE_EQ(settingDouble("Material.Width"), 123.0);
    EXPECT_DOUBLE_EQ(settingDouble("Param.FeedXY"), 345.0);
}

TEST_F(DocEnv, NewKeepsTheWorkpieceBoxAndShape)
{
    WriteSettingInt(1, "Settings.UseInch", 0);
    auto p = start();
    TextObject* wp = p->doc->GetObjectAt(0);
    wp->MoveTo(12.5, -4.0);
    wp->SetSize(80.0, 60.0);
    p->doc->AddObject(std::make_unique<TrueTypeText>());
    p->doc->OnNewDocument();
    ASSERT_EQ(p->doc->GetObjectCount(), 1);
    auto* fresh = dynamic_cast<TextMaterial*>(p->doc->GetObjectAt(0));
    ASSERT_NE(fresh, nullptr);
    EXPECT_DOUBLE_EQ(fresh->X, 12.5);
    EXPECT_DOUBLE_EQ(fresh->Y, -4.0);
    EXPECT_DOUBLE_EQ(fresh->W, 80.0);
    EXPECT_DOUBLE_EQ(fresh->H, 60.0);
    EXPECT_EQ(fresh->shape, 0);
    EXPECT_EQ(fresh->movable, 0);
    // The box went to the profile as well.
    EXPECT_EQ(AppProfile::GetString(L"Version 4.0", L"MaterialX", L""), L"12.500000");
    // The shape last chosen in the properties pane (which keeps it in the
    // document as well as in the store): a circle of the width.
    p->doc->m_workpieceShape = 1;
    p->doc->OnNewDocument();
    auto* circle = dynamic_cast<TextMaterial*>(p->doc->GetObjectAt(0));
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(circle->shape, 1);
    EXPECT_DOUBLE_EQ(circle->W, 80.0);
    // Every New shows its workpiece in the panes; the font list is filled once.
    EXPECT_EQ(p->frame.camFills, 3);
    EXPECT_EQ(p->view.m_currentObject, circle);
    EXPECT_EQ(p->frame.fontFills, 1);
}

TEST_F(DocEnv, CaptionOfANewAndOfASavedDocument)
{
    WriteSettingInt(1, "Settings.UseInch", 0);
    auto p = start();
    EXPECT_EQ(p->frame.title, L"Tarnvik [5.45.0.0]   -   Untitled");
    WriteLanguage("SVE");
    p->doc->OnNewDocument();
    EXPECT_EQ(p->frame.title, L"Tarnvik [5.45.0.0]   -   Namnl\u00f6s");
    // Save As proposes the title as a file name, a path in UTF-8.
    EXPECT_FALSE(p->doc->OnFileSaveAs());
    ASSERT_FALSE(hook.dialogs().empty());
    EXPECT_EQ(hook.dialogs().back().initialName, "Namnl\xc3\xb6s");
    WriteLanguage("ENG");
    ASSERT_TRUE(p->doc->OnSaveDocument(root + "/plate.vrl5"));
    EXPECT_EQ(p->frame.title, L"Tarnvik [5.45.0.0]   -   plate.vrl5");
}

TEST_F(DocEnv, StrokeFontsLoadAndAreFoundByFileName)
{
    WriteSettingInt(1, "Settings.UseInch", 0);
    useStrokeFont();
    auto p = start();
    ASSERT_EQ(p->doc->StrokeFonts().size(), 1u);
    EXPECT_NE(p->doc->FindFontByFile("SMALL.FNT"), nullptr);
    EXPECT_EQ(p->doc->FindFontByFile("other.fnt"), nullptr);
}

TEST_F(DocEnv, TrueTypeListPutsVerticalFontsLast)
{
    WriteSettingInt(1, "Settings.UseInch", 0);
    auto p = start();
    std::vector<std::unique_ptr<CFontList>> families;
    for (const char* name : {"@Vert", "Alpha", "Beta", "@Vert2", "Gamma"})
        families.push_back(std::make_unique<CFontList>(name, platform::FontMetrics{}, platform::kTrueTypeFontType));
    CTarnvik4Doc& doc = *p->doc;
    const size_t before = doc.TrueTypeFonts().size();
    doc.EnumerateFonts(std::move(families));
    const auto& list = doc.TrueTypeFonts();
    ASSERT_EQ(list.size(), before + 5);
    EXPECT_EQ(list[0]->faceName, "Gamma");
    EXPECT_EQ(list[1]->faceName, "Beta");
    EXPECT_EQ(list[2]->faceName, "Alpha");
    EXPECT_EQ(list[list.size() - 2]->faceName, "@Vert");
    EXPECT_EQ(list.back()->faceName, "@Vert2");
    EXPECT_EQ(doc.FindFontByName("bEtA"), list[1].get());
}

TEST_F(DocEnv, LanguageChangeRefreshesAndAsksForLayoutReset)
{
    WriteSettingInt(1, "Settings.UseInch", 0);
    auto p = start();
    p->doc->ApplyLanguage("ENG", "ENG", nullptr);
    EXPECT_EQ(p->frame.languageRefreshes, 0);
    int flag = 0;
    EXPECT_FALSE(ReadSettingInt(1, "DeleteWinPosRegKeyOnNextStart_ToLangChange", &flag));
    p->doc->ApplyLanguage("SVE", "ENG", nullptr);
    EXPECT_EQ(p->frame.languageRefreshes, 1);
    ASSERT_TRUE(ReadSettingInt(1, "DeleteWinPosRegKeyOnNextStart_ToLangChange", &flag));
    EXPECT_EQ(flag, 1);
}

TEST(ViewGrid, GridStepTexts)
{
    struct Case {
        const wchar_t* text;
        double step;
    } cases[] = {{L"10", 10}, {L"2.5", 2.5}, {L"7mm", 7}, {L"abc", 10}, {L"0", 10}, {L"-3", 10}, {L"", 10}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(ParseGridStep(c.text, 10.0), c.step) << platform::wideToUtf8(c.text);
}

TEST_F(DocEnv, PaintAndResizeFollowTheDisplayMapping)
{
    WriteSettingInt(1, "Settings.UseInch", 0);
    auto p = start();
    CTarnvik4View& view = p->view;
    // A document that is reading its file paints nothing and keeps the fit for later.
    p->doc->m_ready = 0;
    platform::RasterSurface idle(200, 100);
    view.OnDraw(idle, false);
    EXPECT_TRUE(view.m_pendingZoomFit);
    EXPECT_EQ(idle.count(0xFFFFFF), 200u * 100u);
    p->doc->m_ready = 1;
    // Not the current object: the workpiece without its selection look.
    p->doc->RedrawView(&view, nullptr);
    platform::RasterSurface surface(800, 600);
    view.OnDraw(surface, false);
    EXPECT_FALSE(view.m_pendingZoomFit);
    EXPECT_GT(surface.count(CTarnvik4View::kPalette[1]), 0u); // the workpiece
    EXPECT_GT(surface.count(0), 0u);                          // the axes

    // A width of 0 keeps the scale.
    const double scale = theDisplay.scale;
    view.OnSize(0, 300);
    EXPECT_DOUBLE_EQ(theDisplay.scale, scale);
    EXPECT_DOUBLE_EQ(theDisplay.height, 300 / scale);

    // A file read into a window of another width keeps its visible width.
    view.OnSize(800, 600);
    const double width = theDisplay.width;
    const std::string path = root + "/w.vrl5";
    ASSERT_TRUE(p->doc->OnSaveDocument(path));
    view.OnSize(400, 300);
    ASSERT_TRUE(p->doc->OnOpenDocument(path));
    EXPECT_DOUBLE_EQ(theDisplay.width, width);
    EXPECT_DOUBLE_EQ(theDisplay.scale, 400 / width);
    EXPECT_DOUBLE_EQ(theDisplay.clientWidth, 400);
}

// A printed page shows all that the view shows. A page taller in proportion
// than the view maps the view's visible width onto its width; a page wider in
// proportion (the usual landscape sheet before a tall window) maps the visible
// height onto its height, so the top of the workpiece is not lost. A device
// that reports no printable area prints on a whole A4 landscape sheet at 600
// dots per inch.
TEST_F(DocEnv, APrintedPageShowsAllThatTheViewShows)
{
    WriteSettingInt(1, "Settings.UseInch", 0);
    auto p = start();
    // The workpiece's face as it is filled, the first thing drawn: left, top, right, bottom in pixels.
    auto workpiece = [](const platform::RecordingSurface& surface) {
        const auto fills = surface.callsOf(platform::RecordingSurface::Kind::FillRect);
        EXPECT_FALSE(fills.empty());
        return fills.empty() ? std::array<int, 4>{}
                             : std::array<int, 4>{fills.front().points[0].x, fills.front().points[0].y,
                                                  fills.front().points[1].x, fills.front().points[1].y};
    };
    const struct {
        const char* name;
        int viewWidth, viewHeight;
        int pageWidth, pageHeight; // what the device reports
        double usedWidth, usedHeight; // the page the picture is laid on
    } cases[] = {
        {"A4 on a tall view: the height fits", 758, 628, 6851, 4792, 6851, 4792},
        {"Legal on a tall view: the height fits", 758, 628, 8151, 4792, 8151, 4792},
        {"a page taller than the view: the width fits", 800, 300, 6400, 4400, 6400, 4400},
        {"the view's proportions: both fit", 640, 440, 6400, 4400, 6400, 4400},
        {"no area from the device: A4 at 600 dpi", 758, 628, 0, 0, 6831, 4830},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        p->view.OnSize(c.viewWidth, c.viewHeight);
        p->doc->ZoomFit();
        const double width = theDisplay.width, scale = theDisplay.scale;
        platform::RecordingSurface screen;
        p->view.OnDraw(screen, false);
        p->view.OnBeginPrinting(c.pageWidth, c.pageHeight);
        platform::RecordingSurface page;
        p->view.OnDraw(page, true);
        const auto onScreen = workpiece(screen), onPage = workpiece(page);
        // Fitted into the view, the workpiece lies inside it and inside the page.
        ASSERT_GE(onScreen[1], 0);
        ASSERT_LE(onScreen[3], c.viewHeight);
        EXPECT_GE(onPage[0], 0);
        EXPECT_GE(onPage[1], 0);
        EXPECT_LE(onPage[2], c.usedWidth);
        EXPECT_LE(onPage[3], c.usedHeight);
        // Enlarged by the fitting side's factor.
        const double factor = std::min(c.usedWidth / c.viewWidth, c.usedHeight / c.viewHeight);
        EXPECT_NEAR(onPage[2] - onPage[0], (onScreen[2] - onScreen[0]) * factor, 2 * factor);
        EXPECT_NEAR(onPage[3] - onPage[1], (onScreen[3] - onScreen[1]) * factor, 2 * factor);
        // After the page the screen mapping is as before.
        EXPECT_DOUBLE_EQ(theDisplay.width, width);
        EXPECT_DOUBLE_EQ(theDisplay.scale, scale);
        EXPECT_DOUBLE_EQ(theDisplay.clientWidth, c.viewWidth);
        EXPECT_DOUBLE_EQ(theDisplay.clientHeight, c.viewHeight);
    }
}

TEST_F(DocEnv, ClosingStartsTheUpdaterOnceWhenAsked)
{
    WriteSettingInt(1, "Settings.UseInch", 0);
    const std::string marker = root + "/updater-ran";
    const std::string updater = platform::programFilePath("Update.exe");
    doctest::writeBytes(updater, "#!/bin/sh\necho \"$1\" > '" + marker + "'\n");
    std::filesystem::permissions(updater, std::filesystem::perms::owner_all);
    auto p = start();
    p->doc->OnCloseDocument();
    EXPECT_FALSE(std::filesystem::exists(marker)); // nobody asked for it
    WriteSettingInt(2, "RunUpdaterOnNextStart", 1);
    p->doc->OnCloseDocument();
    int flag = -1;
    ASSERT_TRUE(ReadSettingInt(2, "RunUpdaterOnNextStart", &flag));
    EXPECT_EQ(flag, 0);
    // Started without waiting: its file is whole once it has ended.
    ASSERT_TRUE(platform::test::startedProgramsEnded()) << "the updater still runs";
    EXPECT_EQ(doctest::readBytes(marker), "/update\n");
}

// A registry store another program is changing refuses what the program
// keeps there (the recent files, the workpiece, the window layout) with a
// box naming it, once for each user action and for each write of none;
// free again, it keeps the next write.
TEST_F(DocEnv, ARegistryStoreAnotherProgramHoldsIsSaidAtEachAction)
{
    const std::string file = AppProfile::Store().file();
    platform::StoreLock::SetWaitForTests(200);
    auto held = std::make_unique<platform::StoreLock>(file);
    ASSERT_TRUE(held->ok());
    hook.clear();
    {
        shared::SettingsAction action("The settings could not be saved.");
        AppProfile::WriteInt(L"Workspace", L"Left", 1);
        AppProfile::WriteInt(L"Workspace", L"Top", 2);
    }
    AppProfile::WriteString(L"Recent File List", L"File1", L"a.rit");
    held.reset();
    platform::StoreLock::SetWaitForTests(-1);
    const std::wstring busy = L"\n" + platform::utf8ToWide(file) + L" is being changed by another program, which holds its lock "
                              + platform::utf8ToWide(root + "/.registry.ini.lock") + L". Nothing was changed; try again.";
    EXPECT_EQ(hook.boxTexts(), (std::vector<std::wstring>{L"The settings could not be saved." + busy,
                                                          L"A setting you changed was not saved." + busy}));
    EXPECT_EQ(AppProfile::GetInt(L"Workspace", L"Left", 0), 0);
    EXPECT_EQ(AppProfile::GetString(L"Recent File List", L"File1", L""), L"");
    AppProfile::WriteInt(L"Workspace", L"Left", 3);
    EXPECT_EQ(AppProfile::GetInt(L"Workspace", L"Left", 0), 3);
    EXPECT_EQ(hook.boxTexts().size(), 2u);
}
