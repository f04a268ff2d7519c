// The product's message boxes and the window-text reader.

#include "FakeDialog.h"
#include "SharedTestEnv.h"
#include "shared/FuncMix.h"
#include "shared/Messages.h"

namespace {

// The shared environment's hook records each message box shown and answers them from the queue
// given to answerBoxes, in order.
class MessagesTest : public sharedtest::SharedEnv {};

TEST_F(MessagesTest, InfoAndYesNoBoxesCarryTheProductCaption)
{
    // Answers are taken in the order the boxes open: OK for the info box, then Yes and No, which
    // AskYesNoW returns as true and false.
    hook.answerBoxes({platform::IDOK, platform::IDYES, platform::IDNO});
    ShowInfoBoxW(L"Saved \u00E5");
    EXPECT_TRUE(AskYesNoW(L"Go on?"));
    EXPECT_FALSE(AskYesNoW(L"Really?"));
    ASSERT_EQ(hook.boxes().size(), 3u);
    EXPECT_EQ(hook.boxes()[0].text, L"Saved \u00E5");
    for (const platform::MessageBoxRequest& box : hook.boxes()) {
        EXPECT_EQ(box.caption, L"Tarnvik");
        EXPECT_EQ(box.flags & platform::MB_ICONMASK, platform::MB_ICONINFORMATION);
    }
    EXPECT_EQ(hook.boxes()[0].flags & platform::MB_TYPEMASK, platform::MB_OK);
    EXPECT_EQ(hook.boxes()[1].flags & platform::MB_TYPEMASK, platform::MB_YESNO);
}

TEST_F(MessagesTest, WindowTextIsCutTo1999Characters)
{
    sharedtest::FakeDialog dialog;
    // 2500 characters come back as the first 1999; the single byte \xF6 widens to U+00F6, so the
    // field is read one byte per character, not as UTF-8.
    dialog.texts[5] = std::string(2500, 'w');
    dialog.texts[6] = "Gr\xF6n";
    std::wstring text;
    FuncMix::GetWindowTextW(dialog, 5, text);
    EXPECT_EQ(text, std::wstring(1999, L'w'));
    FuncMix::GetWindowTextW(dialog, 6, text);
    EXPECT_EQ(text, L"Gr\u00F6n");
}

} // namespace
