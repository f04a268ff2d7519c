// Undo snapshots: files kept, their rotation, what Undo brings back, the
// recording switch and the folder problems.

#include "DocTestEnv.h"

#include "document/UndoWriter.h"
#include "model/CMMDisplay.h"
#include "model/StdText.h"
#include "platform/CommandDispatcher.h"
#include "platform/KnownFolders.h"
#include "platform/ReplacingFile.h"
#include "platform/TextCodec.h"

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <filesystem>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <csignal>
#include <functional>
#include <sys/wait.h>
#include <set>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Sets or clears the immutable mark of a file; false where the file system has none.
bool setImmutable(const std::string& path, bool on)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return ok;
}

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
    TextObject* text = addText(*p, "A", 0.0);
    EXPECT_EQ(fs::path(p->doc->UndoFolder()).parent_path(), *platform::privateTempFolder() + "/_Tarnvik_Undo");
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

// Whatever went wrong on the way (a snapshot file that could not be written,
// the folder removed, a new history begun with a write pending), each Undo
// takes back exactly one action, bringing back the document stored after the
// one before byte for byte, or says it cannot and changes nothing.
TEST_F(UndoTest, EveryUndoTakesBackOneActionOrSaysItCannot)
{
    const std::wstring notWritten = L"An undo step could not be written: the earlier undo steps may be lost.";
    const std::wstring cannot = L"This change cannot be undone: its undo step is lost.";
    const std::wstring folderGone = L"The undo folder was removed: the earlier undo steps are lost.";
    struct Case {
        const char* name;
        // The actions; `states` gets the document stored after each step of the history.
        std::function<void(Program&, std::vector<std::vector<uint8_t>>&)> run;
        size_t undos;                      // how many Undos go back
        std::vector<std::wstring> boxes;   // what was said, in order (each box's first line)
    };
    auto step = [](Program& p, std::vector<std::vector<uint8_t>>& states) { states.push_back(stored(p)); };
    auto move = [step](Program& p, std::vector<std::vector<uint8_t>>& states, size_t object, double x) {
        p.doc->GetObjectAt(object)->MoveTo(x, 10.0);
        p.doc->SetModifiedFlag(true);
        step(p, states);
    };
    // Undo brings back no selection of texts (the workpiece is current
    // afterwards): the text a deletion selects is left as Undo leaves it.
    auto remove = [step](Program& p, std::vector<std::vector<uint8_t>>& states, size_t object) {
        p.doc->GetObjectAt(object)->selected = 1;
        p.doc->DeleteSelected();
        p.view.RefreshPanes();
        step(p, states);
    };
    // Texts A and B added, one step each.
    auto twoTexts = [this, step](Program& p, std::vector<std::vector<uint8_t>>& states) {
        addText(p, "A", 0.0), step(p, states);
        addText(p, "B", 20.0), step(p, states);
    };
    const std::vector<Case> cases = {
        {"the newest snapshot's file fails",
         [&](Program& p, auto& states) {
             twoTexts(p, states);
             blockSnapshot(p, 3);
             move(p, states, 1, 9.0);
         },
         2, {}},
        {"a file that later snapshots read from fails",
         [&](Program& p, auto& states) {
             twoTexts(p, states);
             blockSnapshot(p, 3);
             move(p, states, 2, 30.0); // B: its record is in the file that fails
             move(p, states, 1, 9.0);
             move(p, states, 1, 12.0);
         },
         1, {cannot}},
        {"a file fails, the Undo before it is taken, then the history goes on",
         [&](Program& p, auto& states) {
             twoTexts(p, states);
             blockSnapshot(p, 3);
             move(p, states, 1, 9.0);
             p.doc->Undo();
             states.pop_back();
             fs::remove_all(CTarnvik4Doc::UndoFilePath(p.doc->UndoFolder(), 3));
             move(p, states, 2, 40.0);
             move(p, states, 1, 5.0);
         },
         3, {}},
        {"an Undo refused, then the disk works again",
         [&](Program& p, auto& states) {
             twoTexts(p, states);
             addText(p, "C", 40.0), step(p, states);
             addText(p, "D", 60.0), step(p, states);
             // Texts deleted while no snapshot file can be written.
             blockSnapshot(p, 5);
             blockSnapshot(p, 6);
             remove(p, states, 3);
             remove(p, states, 3);
             const std::vector<uint8_t> before = stored(p);
             p.doc->Undo();
             EXPECT_EQ(stored(p), before);
             // The history starts again from the document as it is.
             states.erase(states.begin(), states.end() - 1);
             remove(p, states, 2);
             remove(p, states, 1);
         },
         2, {cannot}},
        {"the folder removed",
         [&](Program& p, auto& states) {
             twoTexts(p, states);
             p.doc->FinishUndoWrites();
             fs::remove_all(p.doc->UndoFolder());
             move(p, states, 1, 9.0); // the history starts again here
             states.erase(states.begin(), states.end() - 1);
             move(p, states, 2, 30.0);
         },
         1, {folderGone}},
        {"the folder removed, then Undo",
         [&](Program& p, auto& states) {
             twoTexts(p, states);
             p.doc->FinishUndoWrites();
             fs::remove_all(p.doc->UndoFolder());
             const std::vector<uint8_t> before = stored(p);
             p.doc->Undo();
             EXPECT_EQ(stored(p), before);
             states.erase(states.begin(), states.end() - 1);
             move(p, states, 1, 9.0);
         },
         1, {folderGone}},
        {"New with a write pending",
         [&](Program& p, auto& states) {
             addText(p, "A", 0.0);
             blockSnapshot(p, 2);
             addText(p, "B", 20.0);
             p.doc->OnNewDocument();
             ASSERT_TRUE(p.doc->OnSaveDocument(root + "/new.vrl5"));
             EXPECT_FALSE(undoEnabled(p));
             addText(p, "C", 0.0), step(p, states);
             addText(p, "D", 20.0), step(p, states);
         },
         1, {}},
        {"Open with a write pending",
         [&](Program& p, auto& states) {
             addText(p, "A", 0.0);
             ASSERT_TRUE(p.doc->OnSaveDocument(root + "/a.vrl5"));
             blockSnapshot(p, 2);
             addText(p, "B", 20.0);
             ASSERT_TRUE(p.doc->OpenDocumentFile(root + "/a.vrl5"));
             step(p, states);
             EXPECT_FALSE(undoEnabled(p));
             move(p, states, 1, 9.0);
         },
         1, {}},
        {"Save with a write pending",
         [&](Program& p, auto& states) {
             addText(p, "A", 0.0), step(p, states);
             blockSnapshot(p, 2);
             addText(p, "B", 20.0), step(p, states);
             ASSERT_TRUE(p.doc->OnSaveDocument(root + "/b.vrl5"));
             addText(p, "C", 40.0), step(p, states);
         },
         0, {notWritten, cannot}},
    };
    useStrokeFont();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hook.clear();
        auto p = start();
        p->doc->m_undoRecording = true;
        std::vector<std::vector<uint8_t>> states;
        c.run(*p, states);
        size_t at = states.size() - 1;
        ASSERT_EQ(stored(*p), states[at]);
        size_t undone = 0;
        while (undoEnabled(*p)) {
            const std::vector<uint8_t> before = stored(*p);
            p->doc->Undo();
            if (stored(*p) == before) {
                EXPECT_FALSE(undoEnabled(*p)); // nothing further back can be reached
                break;
            }
            ASSERT_GT(at, 0u);
            EXPECT_EQ(stored(*p), states[--at]) << "Undo " << undone;
            ++undone;
        }
        EXPECT_EQ(undone, c.undos);
        std::vector<std::wstring> said;
        for (const std::wstring& text : hook.boxTexts())
            said.push_back(text.substr(0, text.find(L'\n')));
        EXPECT_EQ(said, c.boxes);
        // Nothing of the blocked files is left to trip the next start.
        p->doc->FinishUndoWrites(false);
    }
}

// An Undo refused while the folder cannot be emptied (as one that is not
// writable): the document as it was then waits in memory, is written once the
// folder works again, and every change after it is undone.
TEST_F(UndoTest, AnUndoRefusedWhileTheFolderFailsLeavesEveryLaterChangeUndoable)
{
    auto p = startWithFont();
    addText(*p, "A", 0.0);
    addText(*p, "B", 20.0);
    addText(*p, "C", 40.0);
    blockSnapshot(*p, 4);
    blockSnapshot(*p, 5);
    addText(*p, "D", 60.0);
    p->doc->GetObjectAt(4)->MoveTo(70.0, 10.0);
    p->doc->SetModifiedFlag(true);
    const std::string stuck = p->doc->UndoFolder() + "/stuck";
    doctest::writeBytes(stuck, "x");
    if (!setImmutable(stuck, true))
        GTEST_SKIP() << "the file system of " << p->doc->UndoFolder() << " has no immutable files";
    const std::vector<uint8_t> refused = stored(*p);
    p->doc->Undo();
    setImmutable(stuck, false);
    EXPECT_EQ(stored(*p), refused);
    EXPECT_FALSE(undoEnabled(*p));
    EXPECT_EQ(hook.boxTexts(),
              std::vector<std::wstring>{L"This change cannot be undone: its undo step is lost.\n"
                                        + platform::utf8ToWide(CTarnvik4Doc::UndoFilePath(p->doc->UndoFolder(), 4))
                                        + L"\n\nCan't delete undo directory\n" + platform::utf8ToWide(stuck) + L": "
                                        + platform::utf8ToWide(std::strerror(EPERM))});

    std::vector<std::vector<uint8_t>> states{refused};
    for (size_t object : {4, 2}) {
        p->doc->GetObjectAt(object)->selected = 1;
        p->doc->DeleteSelected();
        p->view.RefreshPanes();
        states.push_back(stored(*p));
    }
    for (size_t k = states.size() - 1; k-- > 0;) {
        ASSERT_TRUE(undoEnabled(*p)) << k;
        p->doc->Undo();
        EXPECT_EQ(stored(*p), states[k]) << k;
    }
    EXPECT_FALSE(undoEnabled(*p));
    EXPECT_EQ(hook.boxes().size(), 1u);
}

// Each failure of the undo folder is said once, when it is found, and what
// one command finds comes in one box.
TEST_F(UndoTest, FailedSnapshotWritesAreSaidOnceInOneBox)
{
    auto p = startWithFont();
    addText(*p, "A", 0.0);
    const std::string second = blockSnapshot(*p, 2), third = blockSnapshot(*p, 3);
    addText(*p, "B", 20.0);
    addText(*p, "C", 40.0);
    ASSERT_TRUE(p->doc->OnSaveDocument(root + "/c.vrl5"));
    EXPECT_EQ(hook.boxTexts(),
              std::vector<std::wstring>{L"An undo step could not be written: the earlier undo steps may be lost.\n"
                                        + platform::utf8ToWide(second) + L"\n" + platform::utf8ToWide(third)});
    ASSERT_TRUE(p->doc->OnSaveDocument(root + "/c.vrl5"));
    EXPECT_EQ(hook.boxes().size(), 1u);

    // With the disk working again, the snapshots read nothing from the files
    // never written: C, whose record is in one of them, is stored with B's
    // move, and the move of C after it is undone.
    p->doc->GetObjectAt(2)->MoveTo(60.0, 10.0);
    p->doc->SetModifiedFlag(true);
    const std::vector<uint8_t> moved = stored(*p);
    p->doc->GetObjectAt(3)->MoveTo(80.0, 10.0);
    p->doc->SetModifiedFlag(true);
    p->doc->Undo();
    EXPECT_EQ(stored(*p), moved);
    EXPECT_EQ(hook.boxes().size(), 1u);
}

// A snapshot file that was never written is not deleted, whatever stands at
// its name; a delete that is refused is said once.
TEST_F(UndoTest, ASnapshotNeverWrittenIsNotDeletedAndARefusedDeleteIsSaidOnce)
{
    auto p = startWithFont();
    addText(*p, "A", 0.0);
    addText(*p, "B", 20.0);
    p->doc->FinishUndoWrites();
    const std::string written = CTarnvik4Doc::UndoFilePath(p->doc->UndoFolder(), 2);
    const std::string inTheWay = CTarnvik4Doc::UndoFilePath(p->doc->UndoFolder(), 3);
    // An immutable file at the third snapshot's name: its write cannot
    // replace it, and not even root can delete it or the second one.
    doctest::writeBytes(inTheWay, "not a snapshot");
    if (!setImmutable(inTheWay, true) || !setImmutable(written, true))
        GTEST_SKIP() << "the file system of " << p->doc->UndoFolder() << " has no immutable files";
    addText(*p, "C", 40.0);
    p->doc->Undo(); // from the snapshot never written
    p->doc->Undo(); // from the second, which cannot be deleted
    ASSERT_TRUE(p->doc->OnSaveDocument(root + "/a.vrl5"));
    ASSERT_TRUE(p->doc->OnSaveDocument(root + "/a.vrl5"));
    setImmutable(inTheWay, false);
    setImmutable(written, false);
    EXPECT_EQ(hook.boxTexts(),
              std::vector<std::wstring>{L"Can't delete undo file. Access Denied.\n" + platform::utf8ToWide(written)});
    EXPECT_EQ(doctest::readBytes(inTheWay), "not a snapshot");
    EXPECT_EQ(p->doc->GetObjectCount(), 2);
}

// The writer alone: a delete of a snapshot whose latest write failed leaves
// whatever stands at its name; once written again, it is deleted.
TEST_F(UndoTest, TheWriterDeletesNoSnapshotItCouldNotWrite)
{
    const std::string folder = root + "/later";
    const std::string path = folder + "/QO_Undo_4.vrl5";
    UndoWriter writer;
    writer.Begin(4, path); // into a folder not yet there
    writer.Append({1, 2, 3});
    writer.End();
    std::vector<UndoWriter::Failure> failures = writer.Finish();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_FALSE(failures[0].deleting);
    EXPECT_EQ(failures[0].serial, 4);

    fs::create_directories(folder);
    doctest::writeBytes(path, "someone else's");
    writer.Delete(4, path);
    EXPECT_TRUE(writer.Finish().empty());
    EXPECT_EQ(doctest::readBytes(path), "someone else's");

    writer.Write(4, path, std::make_shared<const std::vector<uint8_t>>(std::vector<uint8_t>{1, 2, 3}));
    writer.Delete(4, path);
    EXPECT_TRUE(writer.Finish().empty());
    EXPECT_FALSE(fs::exists(path));
}

// Two documents side by side (as two copies of the program) keep their
// snapshots apart: neither's first snapshot empties the other's folder, and
// each Undo brings back the document's own state before.
TEST_F(UndoTest, TwoDocumentsSideBySideEachUndoTheirOwnChanges)
{
    auto a = startWithFont();
    auto b = start();
    b->doc->m_undoRecording = true;
    std::vector<std::vector<uint8_t>> statesA, statesB;
    for (int i = 0; i < 5; ++i) {
        addText(*a, "A", 10.0 * i);
        statesA.push_back(stored(*a));
    }
    for (int i = 0; i < 3; ++i) {
        addText(*b, "B", 5.0 + 20.0 * i);
        statesB.push_back(stored(*b));
    }
    EXPECT_NE(a->doc->UndoFolder(), b->doc->UndoFolder());
    a->doc->GetObjectAt(2)->selected = 1;
    a->doc->DeleteSelected();
    statesA.push_back(stored(*a));
    b->doc->GetObjectAt(1)->selected = 1;
    b->doc->DeleteSelected();
    statesB.push_back(stored(*b));
    // In turns, each document back to its first state.
    for (size_t k = 1; k < statesA.size(); ++k) {
        a->doc->Undo();
        EXPECT_EQ(stored(*a), statesA[statesA.size() - 1 - k]) << k;
        if (k < statesB.size()) {
            b->doc->Undo();
            EXPECT_EQ(stored(*b), statesB[statesB.size() - 1 - k]) << k;
        }
    }
    EXPECT_TRUE(hook.boxes().empty());
    // A document's folder goes with it; the other's stays.
    const std::string folderA = a->doc->UndoFolder();
    a.reset();
    EXPECT_FALSE(fs::exists(folderA));
    EXPECT_TRUE(fs::exists(b->doc->UndoFolder()));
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

// A step file that another program removed, cut short or spoilt is a lost
// step: said once with its path, the texts stay, and a new history begins
// from them, so the next change is undone again.
TEST_F(UndoTest, AStepFileRemovedOrSpoiltIsALostStepAndTheHistoryStartsAgain)
{
    struct Case {
        const char* name;
        std::function<void(const std::string&)> spoil;
    };
    const Case cases[] = {
        {"removed", [](const std::string& file) { fs::remove(file); }},
        {"cut short", [](const std::string& file) { fs::resize_file(file, 10); }},
        {"not a snapshot", [](const std::string& file) { doctest::writeBytes(file, "broken"); }},
        {"a null reference where the workpiece belongs",
         [](const std::string& file) { doctest::writeBytes(file, std::string("\1\0\0\0", 4) + std::string(64, '\0')); }},
        {"a pipe",
         [](const std::string& file) {
             fs::remove(file);
             EXPECT_EQ(::mkfifo(file.c_str(), 0600), 0);
         }},
        {"a folder",
         [](const std::string& file) {
             fs::remove(file);
             fs::create_directories(file + "/inside");
         }},
    };
    useStrokeFont();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hook.clear();
        auto p = start();
        p->doc->m_undoRecording = true;
        addText(*p, "A", 0.0);
        addText(*p, "B", 30.0);
        addText(*p, "C", 60.0);
        p->doc->FinishUndoWrites();
        // The workpiece of the state before the newest is read from its file.
        const std::string file = CTarnvik4Doc::UndoFilePath(p->doc->UndoFolder(), 2);
        c.spoil(file);
        const std::vector<uint8_t> before = stored(*p);
        p->doc->Undo();
        EXPECT_EQ(stored(*p), before);
        EXPECT_FALSE(undoEnabled(*p));
        EXPECT_EQ(hook.boxTexts(), std::vector<std::wstring>{L"This change cannot be undone: its undo step is lost.\n"
                                                             + platform::utf8ToWide(file)});
        p->doc->GetObjectAt(1)->MoveTo(9.0, 10.0);
        p->doc->SetModifiedFlag(true);
        p->doc->Undo();
        EXPECT_EQ(stored(*p), before);
        EXPECT_EQ(hook.boxes().size(), 1u);
    }
}

// The temporary folder or the undo folder replaced by a plain file, as
// another program may leave it: one message naming the path and the reason,
// the history starts again, and the first change once the folder can be made
// again is undone.
TEST_F(UndoTest, AFolderReplacedByAFileIsSaidOnceAndUndoWorksAsSoonAsTheFolderDoes)
{
    const std::wstring removed = L"The undo folder was removed: the earlier undo steps are lost.\n\n";
    struct Case {
        const char* name;
        bool undoFolder;  // else the temporary folder
        bool withHistory; // two changes were made before
        int changes;      // made while it lasts, then an Undo
    };
    const Case cases[] = {
        {"the temporary folder, with a history", false, true, 3},
        {"the temporary folder, before the first snapshot", false, false, 3},
        {"the temporary folder, Undo at once", false, true, 0},
        {"the undo folder, with a history", true, true, 3},
        {"the undo folder, before the first snapshot", true, false, 3},
        {"the undo folder, Undo at once", true, true, 0},
    };
    useStrokeFont();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hook.clear();
        auto p = start();
        const std::string temp = *platform::privateTempFolder();
        p->doc->m_undoRecording = c.withHistory;
        addText(*p, "A", 0.0);
        if (c.withHistory)
            addText(*p, "B", 30.0), p->doc->FinishUndoWrites();
        p->doc->m_undoRecording = true;
        const std::string plainFile = c.undoFolder ? temp + "/_Tarnvik_Undo" : temp;
        fs::remove_all(plainFile);
        doctest::writeBytes(plainFile, "someone else's");

        for (int i = 0; i < c.changes; ++i) {
            p->doc->GetObjectAt(1)->MoveTo(5.0 * i, 10.0);
            p->doc->SetModifiedFlag(true);
            EXPECT_FALSE(undoEnabled(*p));
        }
        const std::vector<uint8_t> failing = stored(*p);
        p->doc->Undo();
        EXPECT_EQ(stored(*p), failing);
        EXPECT_FALSE(undoEnabled(*p));
        const std::wstring message = std::wstring(c.withHistory ? removed : L"") + L"Can't create undo directory\n"
                                     + (c.undoFolder ? L"not a folder: " + platform::utf8ToWide(plainFile)
                                                     : L"the temporary folder " + platform::utf8ToWide(temp)
                                                           + L" is not a folder; refusing to use it");
        EXPECT_EQ(hook.boxTexts(), std::vector<std::wstring>{message});

        // The file taken away: the next change is undone, back to the state
        // the document had while the folder failed.
        fs::remove(plainFile);
        p->doc->GetObjectAt(1)->MoveTo(40.0, 10.0);
        p->doc->SetModifiedFlag(true);
        ASSERT_TRUE(undoEnabled(*p));
        p->doc->Undo();
        EXPECT_EQ(stored(*p), failing);
        EXPECT_FALSE(undoEnabled(*p));
        EXPECT_EQ(hook.boxes().size(), 1u);
    }
}

// A box is a loop of its own: none opens while an exception leaves an undo
// step. What the step had to say is told by the next change.
TEST_F(UndoTest, NoBoxOpensWhileAnExceptionLeavesAnUndoStep)
{
    auto p = startWithFont();
    const std::string undoFolder = *platform::privateTempFolder() + "/_Tarnvik_Undo";
    doctest::writeBytes(undoFolder, "someone else's");
    try {
        CTarnvik4Doc::UndoStep step(*p->doc);
        addText(*p, "A", 0.0);
        throw std::runtime_error("a command that fails half way");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(hook.boxes().empty());
    addText(*p, "B", 30.0);
    EXPECT_EQ(hook.boxTexts(), std::vector<std::wstring>{L"Can't create undo directory\nnot a folder: "
                                                         + platform::utf8ToWide(undoFolder)});
}

TEST_F(UndoTest, AFolderThatCannotBeEmptiedIsReportedAndTriedAgainAtTheNextChange)
{
    // A temporary folder with a letter beyond ASCII, which the message shows as written.
    const std::string temp = root + "/temp \xC3\xA5";
    fs::create_directories(temp);
    ::setenv("TARNVIK_TMPDIR", temp.c_str(), 1);
    auto p = startWithFont();
    addText(*p, "A", 0.0);
    // When a new history begins, the folder holds a file marked immutable:
    // not even root can delete it.
    const std::string folder = p->doc->UndoFolder();
    const std::string stuck = folder + "/stuck";
    doctest::writeBytes(stuck, "x");
    if (!setImmutable(stuck, true))
        GTEST_SKIP() << "the file system of " << folder << " has no immutable files";

    p->doc->OnNewDocument();
    addText(*p, "B", 0.0);
    p->doc->SetModifiedFlag(true);
    setImmutable(stuck, false);
    EXPECT_EQ(p->doc->m_undoSerial, 0);
    EXPECT_TRUE(p->doc->IsModified());
    // Said once, naming what stays and why.
    const std::wstring message = L"Can't delete undo directory\n" + platform::utf8ToWide(stuck) + L": "
                                 + platform::utf8ToWide(std::strerror(EPERM));
    EXPECT_EQ(message.find(platform::utf8ToWide(root) + L"/temp \u00E5/tarnvik-" + std::to_wstring(::getuid())
                           + L"/_Tarnvik_Undo/"),
              std::string("Can't delete undo directory\n").size());
    EXPECT_EQ(hook.boxTexts(), (std::vector<std::wstring>{message}));

    // Within reach again, the folder is emptied at the next change, and
    // that change is undone.
    const std::vector<uint8_t> failing = stored(*p);
    p->doc->GetObjectAt(1)->MoveTo(30.0, 10.0);
    p->doc->SetModifiedFlag(true);
    EXPECT_EQ(p->doc->m_undoSerial, 2);
    EXPECT_EQ(snapshotNumbers(*p), (std::set<int>{1, 2}));
    p->doc->Undo();
    EXPECT_EQ(stored(*p), failing);
    EXPECT_EQ(hook.boxes().size(), 1u);
}

// A signal that ends the program takes its undo folder along: the copy of
// this process (the program with its handlers) is ended with the snapshots
// of its document in the folder.
TEST_F(UndoTest, ASignalThatEndsTheProgramRemovesItsUndoFolder)
{
    auto p = startWithFont();
    addText(*p, "A", 0.0);
    ASSERT_FALSE(snapshotNumbers(*p).empty());
    const std::string folder = p->doc->UndoFolder();
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t program = ::fork();
    ASSERT_GE(program, 0);
    if (program == 0) {
        ::signal(SIGTERM, SIG_DFL);
        platform::removeWriteFilesOnSignals();
        (void)!::write(ready[1], "r", 1);
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char c = 0;
    EXPECT_EQ(::read(ready[0], &c, 1), 1);
    ::close(ready[0]);
    ::kill(program, SIGTERM);
    int status = 0;
    ASSERT_EQ(::waitpid(program, &status, 0), program);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    EXPECT_FALSE(fs::exists(folder));
}

} // namespace
