// Undo snapshots: files kept, their rotation, what Undo brings back, the
// recording switch and the folder problems.

#include "DocTestEnv.h"

#include "model/CMMDisplay.h"
#include "model/StdText.h"
#include "platform/CommandDispatcher.h"
#include "platform/KnownFolders.h"
#include "platform/TextCodec.h"

#include <filesystem>
#include <set>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class UndoTest : public doctest::DocEnv {
protected:
    std::unique_ptr<Program> startWithFont()
    {
        useStrokeFont();
        auto p = start();
        p->doc->m_undoRecording = true;
        return p;
    }

    TextObject* addText(Program& p, const char* text, double x)
    {
        auto t = std::make_unique<StdText>(*p.doc->StrokeFonts().front(), text, &p.doc->m_defaultParams);
        t->MoveTo(x, 10.0);
        t->SetSize(20.0, 10.0);
        TextObject* raw = t.get();
        p.doc->AddObject(std::move(t));
        p.doc->SetModifiedFlag(true);
        return raw;
    }

    // A folder with something in it where that snapshot's file belongs: not
    // even root replaces it. The file's path.
    std::string blockSnapshot(const Program& p, int serial)
    {
        const std::string blocked = CTarnvik4Doc::UndoFilePath(p.doc->UndoFolder(), serial);
        fs::create_directories(blocked + "/inside");
        return blocked;
    }

    // The snapshot files once every one asked for is written.
    std::set<int> snapshotNumbers(const Program& p)
    {
        p.doc->FinishUndoWrites();
        std::set<int> numbers;
        for (const auto& entry : fs::directory_iterator(p.doc->UndoFolder())) {
            const std::string name = entry.path().filename().string();
            EXPECT_EQ(name.rfind("QO_Undo_", 0), 0u) << name;
            EXPECT_EQ(name.substr(name.size() - 5), ".vrl5") << name;
            numbers.insert(std::stoi(name.substr(8)));
        }
        return numbers;
    }

    static std::vector<uint8_t> stored(Program& p)
    {
        platform::Archive ar = platform::Archive::forStoring();
        p.doc->Serialize(ar);
        return ar.takeBytes();
    }

    bool undoEnabled(Program& p)
    {
        platform::CommandUI ui;
        p.doc->OnUpdateEditUndo(ui);
        return ui.enabled;
    }
};

TEST_F(UndoTest, ThirtyChangesKeepTheNewestTwentyFiveAndAllowTwentyFourUndos)
{
    auto p = startWithFont();
    EXPECT_EQ(p->doc->UndoFolder(), *platform::privateTempFolder() + "/_Tarnvik_Undo");
    TextObject* text = addText(*p, "A", 0.0);
    for (int i = 1; i < 30; ++i) {
        text->MoveTo(double(i), 10.0);
        p->doc->SetModifiedFlag(true);
    }
    EXPECT_EQ(p->doc->m_undoSerial, 30);
    EXPECT_EQ(p->doc->m_undoCount, 25);
    std::set<int> expected;
    for (int n = 6; n <= 30; ++n)
        expected.insert(n);
    EXPECT_EQ(snapshotNumbers(*p), expected);

    for (int i = 0; i < 24; ++i) {
        ASSERT_TRUE(undoEnabled(*p)) << i;
        p->doc->OnEditUndo();
    }
    EXPECT_EQ(p->doc->m_undoCount, 1);
    EXPECT_FALSE(undoEnabled(*p));
    ASSERT_EQ(p->doc->GetObjectCount(), 2);
    EXPECT_DOUBLE_EQ(p->doc->GetObjectAt(1)->X, 5.0); // the state of snapshot 6
    EXPECT_EQ(snapshotNumbers(*p), std::set<int>{6});

    // A 25th Undo (Ctrl+Z with a count of 1) does nothing and shows nothing.
    p->doc->OnEditUndo();
    EXPECT_EQ(p->doc->m_undoCount, 1);
    EXPECT_EQ(p->doc->m_undoSerial, 6);
    EXPECT_DOUBLE_EQ(p->doc->GetObjectAt(1)->X, 5.0);
    EXPECT_TRUE(hook.boxes().empty());
}

// Deleting or cutting many texts is one command: one snapshot, and one Undo
// brings them all back; the history before it stays.
TEST_F(UndoTest, DeletingThirtyTextsIsOneStepOfTheHistory)
{
    useStrokeFont();
    for (auto command : {&CTarnvik4Doc::DeleteSelected, &CTarnvik4Doc::OnEditCut}) {
        auto p = start();
        p->doc->m_undoRecording = true;
        p->doc->SaveUndoSnapshot();
        // Thirty texts placed in one go (one change), then a second change.
        p->doc->m_undoRecording = false;
        for (int i = 0; i < 30; ++i)
            addText(*p, "A", 3.0 * i)->selected = 1;
        p->doc->m_undoRecording = true;
        p->doc->SetModifiedFlag(true);
        ASSERT_EQ(p->doc->m_undoCount, 2);
        (p->doc.get()->*command)();
        ASSERT_EQ(p->doc->GetObjectCount(), 1);
        EXPECT_EQ(p->doc->m_undoCount, 3);
        p->doc->Undo();
        EXPECT_EQ(p->doc->GetObjectCount(), 31);
        p->doc->Undo();
        EXPECT_EQ(p->doc->GetObjectCount(), 1);
    }
}

// Each Undo brings back the document as it was stored after the change
// before, byte for byte, however fast the changes came.
TEST_F(UndoTest, EachUndoRestoresTheDocumentStoredBeforeByteForByte)
{
    auto p = startWithFont();
    auto stored = [&p] { return UndoTest::stored(*p); };
    std::vector<std::vector<uint8_t>> states;
    TextObject* a = addText(*p, "AB", 5.0);
    states.push_back(stored());
    TextObject* b = addText(*p, "BA", 40.0);
    states.push_back(stored());
    a->MoveTo(12.0, 30.0);
    p->doc->SetModifiedFlag(true);
    states.push_back(stored());
    b->SetSize(35.0, 12.0);
    p->doc->SetModifiedFlag(true);
    states.push_back(stored());
    p->doc->GetObjectAt(0)->SetSize(150.0, 90.0);
    p->doc->SetModifiedFlag(true);
    states.push_back(stored());
    // A zoom between two changes: the texts that do not change keep the
    // records stored at the mapping before.
    p->view.ZoomIn();
    b->MoveTo(45.0, 50.0);
    p->doc->SetModifiedFlag(true);
    states.push_back(stored());
    // A selected text moved, then its text alone changed, then deselected.
    b->selected = 1;
    b->MoveTo(45.0, 52.0);
    p->doc->SetModifiedFlag(true);
    b->selected = 0;
    states.push_back(stored());
    b->selected = 1;
    static_cast<StdText*>(b)->SetText("BB");
    p->doc->SetModifiedFlag(true);
    b->selected = 0;
    states.push_back(stored());
    // A deletion changes the order of what follows (Undo brings back no
    // selection: the text the deletion selected is not).
    a->selected = 1;
    p->doc->DeleteSelected();
    b->selected = 0;
    states.push_back(stored());
    addText(*p, "A", 70.0);
    for (size_t k = states.size(); k-- > 0;) {
        p->doc->Undo();
        EXPECT_EQ(stored(), states[k]) << k;
    }
}

// The folder keeps the newest snapshots that fit its budget together (the
// newest two always): older ones are deleted and cannot be undone any more.
TEST_F(UndoTest, TheFolderKeepsWhatFitsItsBudget)
{
    auto p = startWithFont();
    TextObject* text = addText(*p, "A", 0.0);
    p->doc->FinishUndoWrites();
    const uint64_t size = fs::file_size(CTarnvik4Doc::UndoFilePath(p->doc->UndoFolder(), 1));
    p->doc->m_undoFolderBudget = size * 3 + size / 2;
    for (int i = 1; i < 6; ++i) {
        text->MoveTo(double(i), 10.0);
        p->doc->SetModifiedFlag(true);
    }
    EXPECT_EQ(snapshotNumbers(*p), (std::set<int>{4, 5, 6}));
    EXPECT_EQ(p->doc->m_undoCount, 3);
    p->doc->Undo();
    p->doc->Undo();
    EXPECT_DOUBLE_EQ(p->doc->GetObjectAt(1)->X, 3.0);
    EXPECT_FALSE(undoEnabled(*p));
    p->doc->m_undoFolderBudget = 1;
    text = p->doc->GetObjectAt(1);
    for (int i = 0; i < 3; ++i) {
        text->MoveTo(double(i), 10.0);
        p->doc->SetModifiedFlag(true);
    }
    EXPECT_EQ(snapshotNumbers(*p), (std::set<int>{6, 7}));
}

// A snapshot whose file cannot be written is reported once the writes are
// done (before an Undo at the latest); the change stands, the history holds
// what was written.
TEST_F(UndoTest, ASnapshotThatCannotBeWrittenIsReported)
{
    auto p = startWithFont();
    TextObject* text = addText(*p, "A", 0.0);
    addText(*p, "B", 20.0);
    const std::string blocked = blockSnapshot(*p, 3);
    text->MoveTo(9.0, 10.0);
    p->doc->SetModifiedFlag(true);
    EXPECT_TRUE(hook.boxes().empty());
    p->doc->Undo();
    ASSERT_EQ(hook.boxTexts().size(), 1u);
    EXPECT_NE(hook.boxTexts()[0].find(platform::utf8ToWide(blocked)), std::wstring::npos);
    // The Undo goes back from the state written last: to the text alone.
    EXPECT_EQ(p->doc->GetObjectCount(), 2);
    EXPECT_EQ(p->doc->m_undoCount, 1);
    EXPECT_EQ(p->doc->m_undoSerial, 1);
}

// A snapshot behind the newest that could not be written ends the history
// there: Undo never stops at a file that is not there, and the older files go.
TEST_F(UndoTest, ASnapshotBehindTheNewestThatCannotBeWrittenEndsTheHistory)
{
    auto p = startWithFont();
    TextObject* text = addText(*p, "A", 0.0);
    addText(*p, "B", 20.0);
    const std::string blocked = blockSnapshot(*p, 3);
    text->MoveTo(9.0, 10.0);
    p->doc->SetModifiedFlag(true);
    text->MoveTo(12.0, 10.0);
    p->doc->SetModifiedFlag(true);
    text->MoveTo(15.0, 10.0);
    p->doc->SetModifiedFlag(true);

    p->doc->Undo();
    ASSERT_EQ(hook.boxTexts().size(), 1u);
    EXPECT_NE(hook.boxTexts()[0].find(platform::utf8ToWide(blocked)), std::wstring::npos);
    // Back one step, to the state of snapshot 4; no further.
    ASSERT_EQ(p->doc->GetObjectCount(), 3);
    EXPECT_DOUBLE_EQ(p->doc->GetObjectAt(1)->X, 12.0);
    EXPECT_EQ(p->doc->m_undoSerial, 4);
    EXPECT_EQ(p->doc->m_undoCount, 1);
    EXPECT_FALSE(undoEnabled(*p));
    fs::remove_all(blocked);
    // File 2 stays: it holds the record of text B, which snapshot 4 reads.
    EXPECT_EQ(snapshotNumbers(*p), (std::set<int>{2, 4}));
    p->doc->Undo();
    EXPECT_EQ(hook.boxTexts().size(), 1u);
}

TEST_F(UndoTest, UndoRestoresTextsWorkpieceAndViewMapping)
{
    auto p = startWithFont();
    addText(*p, "A", 5.0);
    const double x0 = theDisplay.x0, width = theDisplay.width;
    p->doc->GetObjectAt(0)->SetSize(120.0, 80.0);
    addText(*p, "B", 40.0);
    theDisplay.x0 = x0 + 17.0;
    theDisplay.width = width * 2;
    p->doc->GetObjectAt(0)->SetSize(50.0, 50.0);
    p->doc->SetModifiedFlag(true);
    ASSERT_EQ(p->doc->m_undoCount, 3);

    p->view.m_currentObject = p->doc->GetObjectAt(2);
    p->doc->Undo();
    // The text shown before is gone: the workpiece is current.
    EXPECT_EQ(p->view.m_currentObject, p->doc->GetObjectAt(0));
    ASSERT_EQ(p->doc->GetObjectCount(), 3);
    EXPECT_STREQ(p->doc->GetObjectAt(2)->GetText(), "B");
    EXPECT_DOUBLE_EQ(p->doc->GetObjectAt(0)->W, 120.0);
    EXPECT_DOUBLE_EQ(theDisplay.x0, x0);
    EXPECT_DOUBLE_EQ(theDisplay.width, width);

    p->doc->Undo();
    ASSERT_EQ(p->doc->GetObjectCount(), 2);
    EXPECT_STREQ(p->doc->GetObjectAt(1)->GetText(), "A");
    EXPECT_DOUBLE_EQ(p->doc->GetObjectAt(1)->X, 5.0);
    // Undo leaves the modified flag as it was and takes no snapshot.
    EXPECT_TRUE(p->doc->IsModified());
    EXPECT_EQ(p->doc->m_undoCount, 1);
}

TEST_F(UndoTest, RecordingOffTakesNoSnapshotAndNewStartsAHistoryThatCannotBeUndone)
{
    useStrokeFont();
    auto p = start();
    addText(*p, "A", 0.0);
    EXPECT_TRUE(p->doc->IsModified());
    EXPECT_EQ(p->doc->m_undoCount, 0);
    EXPECT_FALSE(fs::exists(p->doc->UndoFolder()));

    p->doc->m_undoRecording = true;
    p->doc->OnNewDocument();
    addText(*p, "B", 0.0);
    EXPECT_EQ(p->doc->m_undoCount, 1);
    EXPECT_FALSE(undoEnabled(*p));
    addText(*p, "C", 30.0);
    EXPECT_TRUE(undoEnabled(*p));
}

TEST_F(UndoTest, OpenEmptiesTheFolderAndTakesTheFirstSnapshot)
{
    auto p = startWithFont();
    addText(*p, "A", 0.0);
    addText(*p, "B", 30.0);
    const std::string file = root + "/saved.vrl5";
    ASSERT_TRUE(p->doc->OnSaveDocument(file));
    addText(*p, "C", 60.0);
    doctest::writeBytes(p->doc->UndoFolder() + "/stray.txt", "x");

    ASSERT_TRUE(p->doc->OnOpenDocument(file));
    EXPECT_EQ(p->doc->m_undoCount, 1);
    EXPECT_EQ(p->doc->m_undoSerial, 1);
    EXPECT_EQ(snapshotNumbers(*p), std::set<int>{1});
    // It holds the state read: a change and its Undo bring that back.
    const std::vector<uint8_t> opened = stored(*p);
    addText(*p, "D", 90.0);
    p->doc->Undo();
    EXPECT_EQ(stored(*p), opened);
}

TEST_F(UndoTest, ABrokenSnapshotLeavesTextsAndHistoryAlone)
{
    auto p = startWithFont();
    addText(*p, "A", 0.0);
    addText(*p, "B", 30.0);
    // Unreadable, and a null reference where the workpiece belongs.
    for (const std::string& bytes : {std::string("broken"), std::string("\1\0\0\0", 4) + std::string(64, '\0')}) {
        hook.clear();
        p->doc->FinishUndoWrites();
        doctest::writeBytes(CTarnvik4Doc::UndoFilePath(p->doc->UndoFolder(), 1), bytes);
        p->doc->Undo();
        ASSERT_EQ(p->doc->GetObjectCount(), 3);
        EXPECT_EQ(p->doc->GetObjectAt(0)->kind, TextObject::KindMaterial);
        EXPECT_EQ(p->doc->m_undoCount, 2);
        EXPECT_EQ(p->doc->m_undoSerial, 2);
        EXPECT_EQ(hook.boxes().size(), 1u);
    }
}

TEST_F(UndoTest, AFolderThatCannotBeEmptiedIsReportedAndTriedAgainAtTheNextChange)
{
    // A temporary folder with a letter beyond ASCII, which the message shows as written.
    const std::string temp = root + "/temp \xC3\xA5";
    fs::create_directories(temp);
    ::setenv("TARNVIK_TMPDIR", temp.c_str(), 1);
    auto p = startWithFont();
    // An old snapshot folder holding a tree deeper than any path may be long:
    // not even root can empty it by path. It is built in two halves, each of
    // a length the system takes, and the lower half moved under the upper.
    const std::string folder = p->doc->UndoFolder();
    const std::string level(200, 'd');
    std::string upper = folder, lower = *platform::privateTempFolder() + "/lower";
    for (int i = 0; i < 12; ++i)
        upper += "/" + level;
    std::string deepest = lower;
    for (int i = 0; i < 12; ++i)
        deepest += "/" + level;
    fs::create_directories(upper);
    fs::create_directories(deepest);
    doctest::writeBytes(folder + "/QO_Undo_3.vrl5", "old");
    fs::rename(lower, upper + "/lower");

    addText(*p, "A", 0.0);
    p->doc->SetModifiedFlag(true);
    EXPECT_EQ(p->doc->m_undoSerial, 0);
    EXPECT_TRUE(p->doc->IsModified());
    const std::wstring message = L"Can't delete undo directory\n" + platform::utf8ToWide(root)
                                 + L"/temp \u00E5/tarnvik-" + std::to_wstring(::getuid()) + L"/_Tarnvik_Undo";
    EXPECT_EQ(hook.boxTexts(), (std::vector<std::wstring>{message, message}));

    // Within reach again, the folder is emptied at the next change.
    fs::rename(upper + "/lower", lower);
    fs::remove_all(lower);
    p->doc->SetModifiedFlag(true);
    EXPECT_EQ(p->doc->m_undoSerial, 1);
    EXPECT_EQ(snapshotNumbers(*p), std::set<int>{1});
}

} // namespace
