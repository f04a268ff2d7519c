// The favourites dialog by control id and the two ribbon commands: choosing,
// deleting, inserting with a new text, Cancel, entries with a missing font,
// NC straight from a favourite.

#include "RunningProgram.h"
#include "ShellTestEnv.h"

#include "document/CTarnvik4View.h"
#include "document/FavoritesStore.h"
#include "model/CMMDisplay.h"
#include "model/StdText.h"
#include "model/TextMaterial.h"
#include "model/TrueTypeText.h"
#include "platform/CommandDispatcher.h"
#include "platform/TextCodec.h"
#include "shared/SettingsFile.h"
#include "shared/SettingsStore.h"
#include "shared/tests/UnwritableStores.h"
#include "shell/CSpeedTxtDlg.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <cstring>
#include <functional>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;
using shelltest::ShellEnv;

std::string readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class FavoritesDialogTest : public ShellEnv {
protected:
    void SetUp() override
    {
        ShellEnv::SetUp();
        fs::copy_file(std::string(TARNVIK_SOURCE_DIR) + "/document/tests/data/FONTS/small.fnt",
                      programDir + "/FONTS/small.fnt");
        millimetres();
        doc = std::make_unique<CTarnvik4Doc>();
        doc->OnNewDocument();
        ASSERT_FALSE(doc->StrokeFonts().empty());
        keptSnap = theDisplay.snap;
        theDisplay.snap = 0;
    }
    void TearDown() override
    {
        theDisplay.snap = keptSnap;
        doc.reset();
        ShellEnv::TearDown();
    }
    void store(std::initializer_list<const char*> texts)
    {
        double x = 10;
        for (const char* t : texts) {
            StdText text(*doc->StrokeFonts().front(), t, &doc->m_defaultParams);
            text.MoveTo(x, 20);
            text.SetSize(30, 10);
            x += 50;
            AddFavorite(&text);
        }
    }
    std::string storedText(int n)
    {
        std::string text;
        ReadSettingString(2, "SPEEDTXT." + std::to_string(n) + ".Text", text);
        return text;
    }
    std::string allUsersFile()
    {
        std::string file;
        shared::SettingsFilePath(2, file);
        return file;
    }

    std::unique_ptr<CTarnvik4Doc> doc;
    int keptSnap = 0;
};

TEST_F(FavoritesDialogTest, DeletingTheThirdThenTheFirstAndCancelWritesTheRest)
{
    store({"A", "B", "AB"});
    CSpeedTxtDlg dlg(*doc);
    dlg.DoDataExchange();
    auto& p = dlg.Panel();
    ASSERT_EQ(p.GetCount(1095), 3);
    EXPECT_EQ(p.GetItemText(1095), "A");
    p.Choose(1095, 2);
    EXPECT_EQ(dlg.m_nSel, 2);
    hook.answerBoxes({platform::IDYES, platform::IDYES});
    p.Click(1097);
    p.Click(1097);
    ASSERT_EQ(hook.boxes().size(), 2u);
    EXPECT_EQ(hook.boxes()[0].text, L"Are you sure you want to delete the favorite (AB)");
    EXPECT_EQ(hook.boxes()[0].flags, platform::MB_YESNO | platform::MB_ICONINFORMATION);
    EXPECT_EQ(hook.boxes()[1].text, L"Are you sure you want to delete the favorite (A)");
    ASSERT_EQ(p.GetCount(1095), 1);
    EXPECT_EQ(p.GetItemText(1095), "B");
    p.Click(2);
    EXPECT_EQ(dlg.Result(), platform::IDCANCEL);
    EXPECT_EQ(GetFavoriteCount(), 1);
    EXPECT_EQ(storedText(1), "B");
    EXPECT_EQ(doc->GetObjectCount(), 1); // nothing inserted
}

TEST_F(FavoritesDialogTest, DeletingTheOnlyFavouriteDisablesDeleteAndOkRefuses)
{
    store({"A"});
    CSpeedTxtDlg dlg(*doc);
    dlg.DoDataExchange();
    hook.answerBoxes({platform::IDYES});
    dlg.Panel().Click(1097);
    EXPECT_FALSE(dlg.Panel().IsItemEnabled(1097));
    EXPECT_EQ(dlg.Panel().GetItemText(1095), "");
    EXPECT_EQ(dlg.m_pChosen, nullptr);
    hook.clear();
    dlg.Panel().Click(1);
    EXPECT_EQ(dlg.Result(), 0); // stays open
    EXPECT_EQ(hook.boxTexts(), std::vector<std::wstring>{L"The text have been changed to an invalid text format"});
    dlg.Panel().Click(1007);
    EXPECT_EQ(dlg.Result(), 0);
}

TEST_F(FavoritesDialogTest, NewTextOverTheChosenFavouriteIsInsertedAndStored)
{
    store({"A", "B"});
    CSpeedTxtDlg dlg(*doc);
    dlg.DoDataExchange();
    auto& p = dlg.Panel();
    p.Choose(1095, 1);
    p.Type(1095, "BA");
    p.Click(1);
    EXPECT_EQ(dlg.Result(), platform::IDOK);
    ASSERT_EQ(doc->GetObjectCount(), 2);
    EXPECT_STREQ(doc->GetObjectAt(1)->GetText(), "BA");
    EXPECT_DOUBLE_EQ(doc->GetObjectAt(1)->X, 60.0);
    // A new text like any other: marked, with its undo snapshot.
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(doc->m_undoCount, 1);
    EXPECT_EQ(GetFavoriteCount(), 2);
    EXPECT_EQ(storedText(1), "A");
    EXPECT_EQ(storedText(2), "BA");
}

// Enter in the list's edit is the dialog's default button (NC) with the
// chosen favourite and the typed text: the list neither takes the text in nor
// chooses the other favourite that the text names.
TEST_F(FavoritesDialogTest, EnterSendsTheChosenFavouriteWithTheTypedText)
{
    store({"A", "B"});
    CSpeedTxtDlg dlg(*doc);
    dlg.DoDataExchange();
    dlg.Dialog().show();
    auto& p = dlg.Panel();
    p.Choose(1095, 1);
    auto* combo = qobject_cast<QComboBox*>(p.control(1095));
    ASSERT_NE(combo, nullptr);
    QLineEdit* edit = combo->lineEdit();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, "A");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(dlg.Result(), platform::IDOK);
    EXPECT_EQ(combo->count(), 2);
    ASSERT_EQ(doc->GetObjectCount(), 2);
    EXPECT_STREQ(doc->GetObjectAt(1)->GetText(), "A");
    EXPECT_DOUBLE_EQ(doc->GetObjectAt(1)->X, 60.0); // favourite B's place
    EXPECT_EQ(GetFavoriteCount(), 2);
}

TEST_F(FavoritesDialogTest, TrueTypeFavouriteKeepsEveryCharacterThroughStoreAndDialog)
{
    if (doc->TrueTypeFonts().empty())
        GTEST_SKIP() << "no TrueType font installed";
    const std::wstring text = L"10 \u20AC \u201Cx\u201D \u2013 \u0141\u4E2D";
    TrueTypeText tt(doc->TrueTypeFonts().front().get(), text, doc->m_linesBezier, &doc->m_defaultParams,
                    TextObject::LayoutStretch, 0.0);
    tt.SetSize(40, 10);
    AddFavorite(&tt);
    std::wstring stored;
    ASSERT_TRUE(ReadIniValueW(2, L"SPEEDTXT.1.Text", stored));
    EXPECT_EQ(stored, text);

    CSpeedTxtDlg dlg(*doc);
    dlg.DoDataExchange();
    EXPECT_EQ(dlg.Panel().GetItemTextW(1095), text);
    dlg.Panel().Click(1);
    ASSERT_EQ(doc->GetObjectCount(), 2);
    EXPECT_EQ(doc->GetObjectAt(1)->GetTextW(), text);
    ASSERT_TRUE(ReadIniValueW(2, L"SPEEDTXT.1.Text", stored));
    EXPECT_EQ(stored, text); // written back whole
}

TEST_F(FavoritesDialogTest, EmptyTextIsRefusedAndCancelWithoutDeletionWritesNothing)
{
    store({"A"});
    const std::string before = readBytes(allUsersFile());
    CSpeedTxtDlg dlg(*doc);
    dlg.DoDataExchange();
    dlg.Panel().Type(1095, "");
    dlg.Panel().Click(1);
    EXPECT_EQ(dlg.Result(), 0);
    EXPECT_EQ(hook.boxes().size(), 1u);
    dlg.Panel().Click(2);
    EXPECT_EQ(dlg.Result(), platform::IDCANCEL);
    EXPECT_EQ(readBytes(allUsersFile()), before);
}

TEST_F(FavoritesDialogTest, AMissingFontHidesOnlyItsFavouriteWhichKeepsItsPlace)
{
    store({"A", "B", "AB", "BB"});
    WriteSettingString(2, "SPEEDTXT.2.Font", "gone.fnt");
    CSpeedTxtDlg dlg(*doc);
    dlg.DoDataExchange();
    auto& p = dlg.Panel();
    ASSERT_EQ(p.GetCount(1095), 3); // the later favourites show
    EXPECT_TRUE(hook.boxes().empty());
    p.Choose(1095, 1);
    EXPECT_EQ(p.GetItemText(1095), "AB");
    // Deleting the one before it keeps the hidden favourite ahead of "AB".
    p.Choose(1095, 0);
    hook.answerBoxes({platform::IDYES});
    p.Click(1097);
    p.Click(2);
    ASSERT_EQ(GetFavoriteCount(), 3);
    EXPECT_EQ(storedText(1), "B");
    EXPECT_EQ(storedText(2), "AB");
    EXPECT_EQ(storedText(3), "BB");
    std::string font;
    ReadSettingString(2, "SPEEDTXT.1.Font", font);
    EXPECT_EQ(font, "gone.fnt");
}

TEST_F(FavoritesDialogTest, CommandsEnableByCountAndCurrentText)
{
    CTarnvik4View view;
    view.AttachDocument(doc.get());
    doc->AttachView(&view);
    RegisterFavoriteCommands(view, nullptr);
    auto& d = platform::commands();
    EXPECT_FALSE(d.query(32821).enabled);
    EXPECT_FALSE(d.query(32822).enabled);
    view.m_currentObject = doc->GetObjectAt(0); // the workpiece
    EXPECT_FALSE(d.query(32822).enabled);
    doc->AddObject(std::make_unique<StdText>(*doc->StrokeFonts().front(), "AB", &doc->m_defaultParams));
    view.m_currentObject = doc->GetObjectAt(1);
    EXPECT_TRUE(d.query(32822).enabled);
    d.dispatch(32822);
    EXPECT_EQ(hook.boxTexts(), std::vector<std::wstring>{L"Have saved the selected text as a favorite."});
    EXPECT_EQ(view.m_favouritesCount, 1);
    EXPECT_TRUE(d.query(32821).enabled);
    hook.clear();
    AddCurrentToFavorites(doc->GetObjectAt(0));
    EXPECT_EQ(hook.boxTexts(), std::vector<std::wstring>{L"You have to select a text first."});
    d.removeTarget(platform::CommandTarget::View);
}

// A damaged count in the shared store: "Favorites" opens on the favourites
// the store holds, and "Add to favorites" stores the text where the list
// shows it. Both through the view's commands and the dialog's widgets.
TEST_F(FavoritesDialogTest, DamagedCountListsWhatTheStoreHoldsAndTheAddedText)
{
    struct Case {
        const char* count;
        std::vector<const char*> stored;
        std::vector<std::wstring> listed; // after "AB" was added
    } cases[] = {
        {"2147483647", {"A", "B"}, {L"A", L"B", L"AB"}},
        {"-3", {}, {L"AB"}},
        {"9", {"A"}, {L"A", L"AB"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        fs::remove(allUsersFile());
        doc = std::make_unique<CTarnvik4Doc>();
        doc->OnNewDocument();
        for (const char* text : c.stored)
            store({text});
        WriteSettingString(2, "SPEEDTXT.NrOfTexts", c.count);

        CTarnvik4View view;
        view.AttachDocument(doc.get());
        doc->AttachView(&view);
        RegisterFavoriteCommands(view, nullptr);
        auto& d = platform::commands();
        view.m_favouritesCount = GetFavoriteCount();
        EXPECT_EQ(d.query(32821).enabled, !c.stored.empty());
        doc->AddObject(std::make_unique<StdText>(*doc->StrokeFonts().front(), "AB", &doc->m_defaultParams));
        view.m_currentObject = doc->GetObjectAt(doc->GetObjectCount() - 1);
        hook.clear();
        d.dispatch(32822);
        EXPECT_EQ(hook.boxTexts(), std::vector<std::wstring>{L"Have saved the selected text as a favorite."});
        EXPECT_TRUE(d.query(32821).enabled);

        std::vector<std::wstring> shown;
        QTimer::singleShot(0, [&] {
            auto* dialog = dynamic_cast<platform::ControlDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            auto* combo = qobject_cast<QComboBox*>(dialog->panel().control(1095));
            ASSERT_NE(combo, nullptr);
            for (int i = 0; i < combo->count(); ++i)
                shown.push_back(combo->itemText(i).toStdWString());
            QTest::mouseClick(dialog->panel().control(1), Qt::LeftButton);
        });
        d.dispatch(32821);
        EXPECT_EQ(shown, c.listed);
        // OK wrote the list back with a sound count.
        EXPECT_EQ(GetFavoriteCount(), static_cast<int>(c.listed.size()));
        std::string count;
        ReadSettingString(2, "SPEEDTXT.NrOfTexts", count);
        EXPECT_EQ(count, std::to_string(c.listed.size()));
        EXPECT_EQ(storedText(static_cast<int>(c.listed.size())), "AB");
        d.removeTarget(platform::CommandTarget::View);
        view.m_currentObject = nullptr;
        doc->AttachView(nullptr);
    }
}

// Gaps in the numbering (entries deleted under a count that claims more) are
// neither listed nor written back; Cancel without a deletion writes nothing.
TEST_F(FavoritesDialogTest, GapsAreSkippedAndASaveRenumbersWithoutThem)
{
    store({"A", "B", "AB"});
    RewriteIniValuesW(2, [](std::wstring_view key) { return key.starts_with(L"SPEEDTXT.2."); }, {});
    WriteSettingString(2, "SPEEDTXT.NrOfTexts", "9");
    const std::string before = readBytes(allUsersFile());
    {
        CSpeedTxtDlg dlg(*doc);
        dlg.DoDataExchange();
        ASSERT_EQ(dlg.Panel().GetCount(1095), 2);
        dlg.Panel().Click(2);
        EXPECT_EQ(readBytes(allUsersFile()), before);
    }
    CSpeedTxtDlg dlg(*doc);
    dlg.DoDataExchange();
    auto& p = dlg.Panel();
    ASSERT_EQ(p.GetCount(1095), 2);
    EXPECT_EQ(p.GetItemText(1095), "A");
    hook.answerBoxes({platform::IDYES});
    p.Click(1097);
    p.Click(2);
    EXPECT_EQ(GetFavoriteCount(), 1);
    EXPECT_EQ(storedText(1), "AB");
    EXPECT_EQ(GetFavoriteEntries(SettingsSnapshot(2)), std::vector<int>{1});
}

// Another copy of the program (here a second dialog, or "Add to favorites")
// writes the store after the dialog opened and before its changes are saved:
// what the other wrote stays, the dialog's deletions and its new text find
// their favourites by what they are, whatever their numbers have become, and
// a new text for a favourite the other deleted is said, not stored. Driven
// with the mouse and keys on the dialog's widgets.
TEST_F(FavoritesDialogTest, ChangesAreMadeToTheStoreAsItIsWhenSaved)
{
    const auto click = [](CSpeedTxtDlg& dlg, int id) {
        QTest::mouseClick(dlg.Panel().control(id), Qt::LeftButton);
    };
    const auto retype = [](CSpeedTxtDlg& dlg, const char* text) {
        QLineEdit* edit = qobject_cast<QComboBox*>(dlg.Panel().control(1095))->lineEdit();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    };
    const auto addElsewhere = [this](const char* text) { store({text}); };
    // Another copy's dialog deletes the listed favourite at the index.
    const auto deleteElsewhere = [this](int index) {
        CSpeedTxtDlg other(*doc);
        other.DoDataExchange();
        other.Panel().Choose(1095, index);
        hook.answerBoxes({platform::IDYES});
        other.Panel().Click(1097);
        other.Panel().Click(2);
    };
    struct Case {
        const char* name;
        std::vector<const char*> stored;
        std::function<void(CSpeedTxtDlg&)> inDialog, meanwhile, close;
        std::vector<std::string> after;
        std::vector<std::wstring> said; // besides the deletion questions
    } cases[] = {
        {"OK with a new text keeps a favourite added meanwhile", {"A", "B", "AB"},
         [](CSpeedTxtDlg& dlg) { dlg.Panel().Choose(1095, 1); },
         [&](CSpeedTxtDlg&) { addElsewhere("BB"); },
         [&](CSpeedTxtDlg& dlg) { retype(dlg, "BA"); click(dlg, 1); },
         {"A", "BA", "AB", "BB"}, {}},
        {"a deletion finds its favourite after one before it went", {"A", "B", "AB"},
         [&](CSpeedTxtDlg& dlg) { dlg.Panel().Choose(1095, 2); click(dlg, 1097); },
         [&](CSpeedTxtDlg&) { deleteElsewhere(0); },
         [&](CSpeedTxtDlg& dlg) { click(dlg, 2); },
         {"B"}, {}},
        {"Delete all and Cancel keep a favourite added meanwhile", {"A", "B"},
         [&](CSpeedTxtDlg& dlg) { click(dlg, 1097); click(dlg, 1097); },
         [&](CSpeedTxtDlg&) { addElsewhere("BB"); },
         [&](CSpeedTxtDlg& dlg) { click(dlg, 2); },
         {"BB"}, {}},
        {"a new text for a favourite deleted meanwhile is said", {"A", "B", "AB"},
         [](CSpeedTxtDlg& dlg) { dlg.Panel().Choose(1095, 1); },
         [&](CSpeedTxtDlg&) { deleteElsewhere(1); addElsewhere("BB"); },
         [&](CSpeedTxtDlg& dlg) { retype(dlg, "BA"); click(dlg, 1); },
         {"A", "AB", "BB"},
         {L"The favorite (B) was changed or deleted by another user or in another Tarnvik window after this list "
          L"was opened, so its new text was not saved as a favorite."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(allUsersFile());
        for (const char* text : c.stored)
            store({text});
        hook.clear();
        hook.answerBoxes({platform::IDYES, platform::IDYES});
        const int objects = doc->GetObjectCount();
        CSpeedTxtDlg dlg(*doc);
        dlg.DoDataExchange();
        dlg.Dialog().show();
        c.inDialog(dlg);
        c.meanwhile(dlg);
        c.close(dlg);
        EXPECT_NE(dlg.Result(), 0);
        const SettingsSnapshot now(2);
        std::vector<std::string> texts;
        for (const int n : GetFavoriteEntries(now))
            texts.push_back(storedText(n));
        EXPECT_EQ(texts, c.after);
        EXPECT_EQ(GetFavoriteCount(), static_cast<int>(c.after.size()));
        std::vector<std::wstring> said;
        for (const std::wstring& box : hook.boxTexts())
            if (!box.starts_with(L"Are you sure"))
                said.push_back(box);
        EXPECT_EQ(said, c.said);
        // OK inserts the chosen favourite with the typed text, stored or not.
        if (dlg.Result() == platform::IDOK) {
            ASSERT_EQ(doc->GetObjectCount(), objects + 1);
            EXPECT_STREQ(doc->GetObjectAt(objects)->GetText(), "BA");
        }
    }
}

TEST_F(FavoritesDialogTest, NcStraightFromAFavouriteUsesTheChosenDefinitionAndOnePartHeight)
{
    const std::string stage = TARNVIK_STAGE_DIR;
    for (const char* file : {"libzekpp.so", "PP/Fanuc_mm.fgf"})
        ASSERT_TRUE(fs::exists(stage + "/" + file)) << "the build stages " << file;
    fs::copy_file(stage + "/libzekpp.so", programDir + "/libzekpp.so");
    // The last Create NC chose a definition of its own.
    fs::create_directories(root + "/chosen");
    fs::copy_file(stage + "/PP/Fanuc_mm.fgf", root + "/chosen/Mine.fgf");
    doc->m_postFolder = root + "/chosen";
    doc->m_postFileName = "Mine.fgf";
    store({"AB"});
    CSpeedTxtDlg dlg(*doc);
    dlg.DoDataExchange();
    const std::string nc = root + "/prog.nc";
    hook.answerFileDialogs({nc});
    dlg.Panel().Click(1007);
    EXPECT_EQ(dlg.Result(), platform::IDOK);
    EXPECT_EQ(doc->GetObjectCount(), 2); // also placed in the document
    EXPECT_FALSE(readBytes(nc).empty());
    const std::string temp = root + "/tarnvik-" + std::to_string(::getuid());
    const std::string script = readBytes(temp + "/cncScript.zek");
    EXPECT_EQ(script.rfind("$LoadBuffer(\"" + nc + "\") SetPartSize(", 0), 0u) << script;
    EXPECT_NE(script.find(", 20.000000, 1) SetOrigo("), std::string::npos) << script;
    // The machining file's header holds the same part height.
    const std::string bea = readBytes(temp + "/tempbea.zek");
    double partZ = 0;
    ASSERT_GE(bea.size(), 133u);
    std::memcpy(&partZ, bea.data() + 125, sizeof partZ);
    EXPECT_EQ(partZ, 20.0);
    EXPECT_FALSE(fs::exists(temp + "/autoload.temp"));
    EXPECT_EQ(GetFavoriteCount(), 1);
}

// A machining file that cannot be created is told once, naming the file and
// the reason, then the box that says no NC program follows; nothing is posted.
TEST_F(FavoritesDialogTest, NcFromAFavouriteWhoseMachiningFileCannotBeWrittenIsToldOnce)
{
    fs::copy_file(std::string(TARNVIK_STAGE_DIR) + "/libzekpp.so", programDir + "/libzekpp.so");
    const std::string temp = root + "/tarnvik-" + std::to_string(::getuid());
    fs::create_directories(temp + "/tempbea.zek");
    store({"AB"});
    CSpeedTxtDlg dlg(*doc);
    dlg.DoDataExchange();
    dlg.Panel().Click(1007);
    EXPECT_EQ(hook.boxTexts(), (std::vector<std::wstring>{L"PPObj_CreateBeaFileExt() Can't open file.\n"
                                                              + platform::utf8ToWide(temp) + L"/tempbea.zek\nIs a directory",
                                                          L"Could not create temporary BEA file required for postprocessing"}));
    EXPECT_TRUE(hook.dialogs().empty());
}

} // namespace

// Favourites over a store that cannot be written, as root finds it too: "Add
// to favorites" and the dialog's Cancel after a deletion say that nothing was
// saved, naming the file and why, never the success text, and the store is
// left as it was.
TEST_F(FavoritesDialogTest, AStoreThatCannotBeWrittenIsSaidNeverToldAsSaved)
{
    const std::string file = allUsersFile();
    const std::string folder = fs::path(file).parent_path().string();
    CTarnvik4View view;
    view.AttachDocument(doc.get());
    doc->AttachView(&view);
    RegisterFavoriteCommands(view, nullptr);
    doc->AddObject(std::make_unique<StdText>(*doc->StrokeFonts().front(), "AB", &doc->m_defaultParams));
    view.m_currentObject = doc->GetObjectAt(1);
    const auto said = [this](const std::wstring& first, const std::wstring& reason) {
        const std::vector<std::wstring> boxes = hook.boxTexts();
        const std::wstring file = platform::utf8ToWide(allUsersFile());
        return !boxes.empty() && boxes.back().starts_with(first + file + reason) &&
               std::ranges::count_if(boxes, [&file](const std::wstring& box) { return box.find(file) != box.npos; }) == 1 &&
               boxes.back().find(platform::utf8ToWide(allUsersFile())) != std::wstring::npos &&
               std::ranges::none_of(boxes, [](const std::wstring& box) {
                   return box.find(L"Have saved") != std::wstring::npos;
               });
    };
    for (const storetest::UnwritableStore& kind : storetest::unwritableStores()) {
        SCOPED_TRACE(kind.name);
        std::error_code ec;
        fs::remove_all(folder, ec);
        fs::create_directories(folder);
        store({"A", "B"});
        CSpeedTxtDlg dlg(*doc);
        dlg.DoDataExchange();
        ASSERT_EQ(dlg.Panel().GetCount(1095), 2);

        // The store goes bad while the dialog is open.
        kind.make(file);
        const std::string path = kind.at(file);
        const std::wstring reason = kind.reason(file);
        const std::string before = storetest::stateOf(path);
        hook.clear();
        hook.answerBoxes({platform::IDYES, platform::IDOK});
        dlg.Panel().Click(1097);
        dlg.Panel().Click(2);
        // The save says it failed, in the one box that names the store.
        EXPECT_TRUE(said(L"The favorites could not be saved.\n", reason))
            << platform::wideToUtf8(hook.boxTexts().back());
        EXPECT_EQ(storetest::stateOf(path), before);

        hook.clear();
        platform::commands().dispatch(32822);
        EXPECT_TRUE(said(L"The favorite could not be saved.\n", reason))
            << platform::wideToUtf8(hook.boxTexts().back());
        EXPECT_EQ(storetest::stateOf(path), before);
        kind.undo(file);
    }
    platform::commands().removeTarget(platform::CommandTarget::View);
}

namespace {

using FavouritesInTheProgram = shelltest::RunningProgram;

// The favourites store goes bad while the dialog is open (swapped for a
// folder, for bytes in no text form, or its write bit taken): one OK gives
// one box, which says the list could not be saved and names the store and
// why; the chosen favourite is inserted all the same with its new text.
// Driven with the mouse and keys through the ribbon and the dialog.
TEST_F(FavouritesInTheProgram, OneOkGivesOneBoxWhenTheStoreGoesBadWhileTheDialogIsOpen)
{
    std::string file;
    ASSERT_TRUE(shared::SettingsFilePath(2, file));
    for (const storetest::UnwritableStore& kind : storetest::unwritableStores()) {
        SCOPED_TRACE(kind.name);
        ASSERT_TRUE(RewriteIniValuesW(2, nullptr,
                                      {{L"SPEEDTXT.NrOfTexts", L"2"},
                                       {L"SPEEDTXT.1.Text", L"AB"}, {L"SPEEDTXT.1.Font", L"Lines.fnt"}, {L"SPEEDTXT.1.IsStd", L"1"},
                                       {L"SPEEDTXT.2.Text", L"BA"}, {L"SPEEDTXT.2.Font", L"Lines.fnt"}, {L"SPEEDTXT.2.IsStd", L"1"}}));
        start();
        const int before = doc->GetObjectCount();
        hook.clear();
        auto dialog = std::make_shared<QPointer<platform::ControlDialog>>();
        shelltest::later({[dialog] { *dialog = dynamic_cast<platform::ControlDialog*>(QApplication::activeModalWidget()); },
                          [&kind, &file] { kind.make(file); },
                          [dialog] {
                              ASSERT_FALSE(dialog->isNull());
                              // A new text for the favourite, which OK stores.
                              QLineEdit* edit = qobject_cast<QComboBox*>((*dialog)->panel().control(1095))->lineEdit();
                              edit->selectAll();
                              QTest::keyClicks(edit, "BB");
                              QTest::mouseClick((*dialog)->panel().control(1), Qt::LeftButton);
                          },
                          [dialog] {
                              if (!dialog->isNull() && (*dialog)->isVisible()) {
                                  ADD_FAILURE() << "OK left the dialog open";
                                  (*dialog)->reject();
                              }
                          }});
        clickRibbon(32821);
        const std::vector<std::wstring> boxes = hook.boxTexts();
        ASSERT_EQ(boxes.size(), 1u) << platform::wideToUtf8(boxes.empty() ? L"" : boxes.back());
        EXPECT_EQ(boxes[0], L"The favorites could not be saved.\n" + platform::utf8ToWide(file) + kind.reason(file));
        EXPECT_EQ(doc->GetObjectCount(), before + 1);
        kind.undo(file);
    }
}

} // namespace
