// The document's clipboard: Copy, Cut, Delete and Paste with its placement loop.

#include "InteractionFixture.h"

using platform::Point;

namespace {

class ClipboardTest : public doctest::InteractionTest {
protected:
    void SetUp() override
    {
        InteractionTest::SetUp();
        for (int i = 0; i < 5; ++i)
            texts.push_back(addText(std::string(1, char('A' + i)).c_str(), i * 60.0, 0));
        doc->m_undoRecording = true;
        doc->SaveUndoSnapshot();
    }

    void select(std::initializer_list<int> which)
    {
        for (int i : which)
            texts[size_t(i)]->selected = 1;
    }

    std::string textsInOrder()
    {
        std::string out;
        for (int i = 1; i < doc->GetObjectCount(); ++i)
            out += doc->GetObjectAt(i)->GetText();
        return out;
    }

    std::vector<TextObject*> texts;
};

TEST_F(ClipboardTest, CopyTakesDeepCopiesOfTheSelectedTextsTopmostFirst)
{
    doc->GetObjectAt(0)->selected = 1;
    doc->CopySelection();
    EXPECT_TRUE(doc->m_copyList.IsEmpty()); // only the workpiece was selected

    select({1, 3});
    texts[1]->groupSelected = 1;
    doc->CopySelection();
    ASSERT_EQ(doc->m_copyList.GetCount(), 2u);
    EXPECT_STREQ(doc->m_copyList.GetAt(0).GetText(), "D");
    EXPECT_STREQ(doc->m_copyList.GetAt(1).GetText(), "B");
    EXPECT_EQ(doc->m_copyList.GetAt(1).groupSelected, 1);
    EXPECT_FALSE(doc->IsModified());

    // The copies keep the state of the moment of Copy.
    texts[3]->MoveTo(500, 500);
    EXPECT_DOUBLE_EQ(doc->m_copyList.GetAt(0).X, 180.0);
}

TEST_F(ClipboardTest, PasteCarriesTheCopiesToTheClickAndCanBeRepeated)
{
    select({1, 3});
    texts[3]->groupSelected = 1; // B is the current one
    view.m_currentObject = texts[1];
    doc->CopySelection();

    // The group comes up centred on the pointer and follows it to the click.
    host.pointer = Point{400, 300};
    host.script.move(420, 300).move(420, 300).add(platform::LoopEvent{platform::LoopEventKind::Wheel, 0, 0, 120});
    host.script.add(platform::LoopEvent{platform::LoopEventKind::LeftButtonDown, 420, 300});
    doc->PasteSelection();
    ASSERT_EQ(doc->GetObjectCount(), 8);
    EXPECT_EQ(textsInOrder(), "ABCDEDB");
    TextObject* pastedD = doc->GetObjectAt(6);
    TextObject* pastedB = doc->GetObjectAt(7);
    // Apart as their sources were, the pair's middle now under (420, 300).
    EXPECT_NEAR(pastedD->X - pastedB->X, texts[3]->X - texts[1]->X, 1e-9);
    const int32_t left = std::min(pastedB->frame.bodyRegion->boundingBox().left, pastedD->frame.bodyRegion->boundingBox().left);
    const int32_t right = std::max(pastedB->frame.bodyRegion->boundingBox().right, pastedD->frame.bodyRegion->boundingBox().right);
    EXPECT_NEAR((left + right) / 2.0, 420.0, 1.5);
    // Only the sources' selection moved over; the copy of the current text is current.
    EXPECT_EQ(texts[1]->selected + texts[3]->selected, 0);
    EXPECT_EQ(view.m_currentObject, pastedB);
    EXPECT_EQ(pastedB->selected, 1);
    EXPECT_EQ(pastedD->selected, 1);
    EXPECT_EQ(doc->m_undoCount, 2);
    EXPECT_EQ(host.script.dispatched().size(), 2u); // the moves, not the wheel
    EXPECT_FALSE(host.script.captured());

    host.script = platform::ScriptedEventSource();
    host.script.add(platform::LoopEvent{platform::LoopEventKind::RightButtonUp, 0, 0});
    doc->PasteSelection();
    EXPECT_EQ(textsInOrder(), "ABCDEDBDB");
    EXPECT_EQ(doc->m_copyList.GetCount(), 2u);
}

TEST_F(ClipboardTest, EscapeDuringPastePlacesTheCopiesLikeAClick)
{
    select({2});
    doc->CopySelection();
    host.pointer = Point{300, 200};
    host.script.move(330, 240).escape();
    doc->PasteSelection();
    ASSERT_EQ(doc->GetObjectCount(), 7);
    TextObject* pasted = doc->GetObjectAt(6);
    EXPECT_STREQ(pasted->GetText(), "C");
    EXPECT_NE(pasted->X, texts[2]->X);
    EXPECT_EQ(view.m_currentObject, pasted);
    EXPECT_TRUE(doc->IsModified());
}

// A modal window while the copies wait for their click puts none of them down.
TEST_F(ClipboardTest, AModalWindowDuringPastePlacesNothing)
{
    select({2});
    doc->CopySelection();
    host.pointer = Point{300, 200};
    host.script.move(330, 240).add(platform::LoopEvent{platform::LoopEventKind::ModalOpened});
    doc->PasteSelection();
    EXPECT_EQ(textsInOrder(), "ABCDE");
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(doc->m_undoCount, 1);
    EXPECT_EQ(doc->m_copyList.GetCount(), 1u);
    EXPECT_FALSE(host.script.captured());
    EXPECT_EQ(host.surfaces, 0);
}

TEST_F(ClipboardTest, PasteOfAnEmptyClipboardOnlyClearsTheSelection)
{
    select({0, 4});
    doc->PasteSelection();
    EXPECT_EQ(doc->GetObjectCount(), 6);
    EXPECT_EQ(texts[0]->selected + texts[4]->selected, 0);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(doc->m_undoCount, 1);
}

TEST_F(ClipboardTest, DeleteMakesTheOldestRemainingTextCurrent)
{
    select({1, 3});
    doc->DeleteSelected();
    EXPECT_EQ(textsInOrder(), "ACE");
    TextObject* current = doc->GetObjectAt(1);
    EXPECT_EQ(view.m_currentObject, current);
    EXPECT_EQ(current->selected, 1);
    EXPECT_EQ(current->groupSelected, 1);
    EXPECT_EQ(frame.propertiesShown, current);
    EXPECT_EQ(frame.camShown, current);
    EXPECT_EQ(doc->m_undoCount, 2); // one command, one snapshot
}

TEST_F(ClipboardTest, DeletingEveryTextLeavesTheWorkpieceCurrent)
{
    select({0, 1, 2, 3, 4});
    doc->DeleteSelected();
    ASSERT_EQ(doc->GetObjectCount(), 1);
    EXPECT_EQ(view.m_currentObject, doc->GetObjectAt(0));
    EXPECT_EQ(doc->GetObjectAt(0)->selected, 1);
    EXPECT_EQ(doc->GetObjectAt(0)->groupSelected, 1);
}

TEST_F(ClipboardTest, CutOfThreeTextsIsUndoneInOneStep)
{
    select({0, 2, 4});
    const int snapshots = doc->m_undoCount;
    doc->OnEditCut();
    EXPECT_EQ(textsInOrder(), "BD");
    EXPECT_EQ(doc->m_copyList.GetCount(), 3u);
    EXPECT_EQ(doc->m_undoCount, snapshots + 1);
    doc->Undo();
    EXPECT_EQ(textsInOrder(), "ABCDE");
}

TEST_F(ClipboardTest, RemoveSelectedTouchesNeitherPanesNorHistory)
{
    select({1, 2});
    view.m_currentObject = texts[1];
    frame.propertiesShown = nullptr;
    doc->RemoveSelected();
    EXPECT_EQ(textsInOrder(), "ADE");
    EXPECT_EQ(view.m_currentObject, nullptr);
    EXPECT_EQ(frame.propertiesShown, nullptr);
    EXPECT_EQ(doc->m_undoCount, 1);
    EXPECT_FALSE(doc->IsModified());
}

// Undo takes the texts away through the plain removal before the snapshot
// comes back: each is repainted where it stood.
// Undo repaints where the text it takes back stood and where it comes back;
// the texts the step did not touch stay as they are.
TEST_F(ClipboardTest, UndoRepaintsWhereTheTextItTakesBackStood)
{
    texts[2]->MoveTo(300, 200);
    doc->SetModifiedFlag(true);
    const platform::Rect stood = texts[2]->boundingRect;
    host.invalidated.clear();
    doc->Undo();
    auto repainted = [this](const platform::Rect& r) {
        return std::find(host.invalidated.begin(), host.invalidated.end(), r) != host.invalidated.end();
    };
    EXPECT_TRUE(repainted(stood));
    EXPECT_TRUE(repainted(doc->GetObjectAt(3)->boundingRect));
    EXPECT_EQ(textsInOrder(), "ABCDE");
    EXPECT_DOUBLE_EQ(doc->GetObjectAt(3)->X, 120.0);
    for (int i : {0, 1, 3, 4}) {
        EXPECT_EQ(doc->GetObjectAt(i + 1), texts[static_cast<size_t>(i)]) << i;
        EXPECT_FALSE(repainted(texts[static_cast<size_t>(i)]->boundingRect)) << i;
    }
}

} // namespace
