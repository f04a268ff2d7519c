/*
 * Checks the message-box layer: flag words map to button sets and default answers, and each box or
 * file dialog goes to the current hook. A ScriptedMessageHook is that hook while it lives, hands
 * out queued answers in order, falls back to defaults once a queue runs dry, and records each
 * request. Hooks nest like scopes, and the default hook answers at once on stderr.
 */
#include "platform/MessageHook.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(MessageHookTest, ButtonSetsAndDefaultAnswers)
{
    const struct {
        unsigned flags;
        std::vector<int> buttons;
        int answer;
    } cases[] = {
        {MB_OK, {IDOK}, IDOK},
        {MB_OK | MB_DEFBUTTON2, {IDOK}, IDOK},
        {MB_OKCANCEL, {IDOK, IDCANCEL}, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, {IDOK, IDCANCEL}, IDCANCEL},
        {MB_YESNO | MB_ICONQUESTION, {IDYES, IDNO}, IDYES},
        {MB_YESNO | MB_DEFBUTTON2, {IDYES, IDNO}, IDNO},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, {IDYES, IDNO, IDCANCEL}, IDCANCEL},
        {MB_RETRYCANCEL | MB_ICONERROR, {IDRETRY, IDCANCEL}, IDRETRY},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, {IDABORT, IDRETRY, IDIGNORE}, IDRETRY},
        {MB_CANCELTRYCONTINUE, {IDCANCEL, IDTRYAGAIN, IDCONTINUE}, IDCANCEL},
    };
    // A default button past the set, as MB_DEFBUTTON2 on a lone OK, falls back to the first
    // button.
    for (const auto& c : cases) {
        EXPECT_EQ(buttonsOf(c.flags), c.buttons) << c.flags;
        EXPECT_EQ(defaultAnswer(c.flags), c.answer) << c.flags;
    }
    // The Windows numbers the program compares against.
    EXPECT_EQ(MB_YESNO | MB_ICONINFORMATION, 0x44u);
    // Callers compare a box's result against these numbers.
    EXPECT_EQ(IDYES, 6);
    EXPECT_EQ(IDNO, 7);
}

TEST(MessageHookTest, ScriptedHookAnswersAndRecords)
{
    ScriptedMessageHook script;
    // Two answers for three boxes, so the third takes MB_DEFBUTTON2's IDNO.
    script.answerBoxes({IDNO, IDCANCEL});
    script.answerFileDialogs({std::string("/tmp/a.vrl5"), std::nullopt});

    EXPECT_EQ(showMessageBox(L"New updates found.", L"Tarnvik5", MB_YESNO | MB_ICONINFORMATION), IDNO);
    // The narrow text is not UTF-8; the hook records it widened, as the boxTexts check shows.
    EXPECT_EQ(showMessageBoxA("\xC5ngstr\xF6m \x80", "", MB_OKCANCEL), IDCANCEL);
    EXPECT_EQ(showMessageBox(L"Queue empty", L"", MB_YESNO | MB_DEFBUTTON2), IDNO); // default answer

    FileDialogRequest open;
    open.filter = L"Tarnvik (*.vrl5)|*.vrl5||";
    open.defaultExtension = L"vrl5";
    EXPECT_EQ(showFileDialog(open), std::optional<std::string>("/tmp/a.vrl5"));
    EXPECT_EQ(showFileDialog(open), std::nullopt);
    EXPECT_EQ(showFileDialog(open), std::nullopt); // queue empty: cancelled

    // Boxes and dialogs answered by default are recorded too, so each count is three.
    ASSERT_EQ(script.boxes().size(), 3u);
    EXPECT_EQ(script.boxes()[0].caption, L"Tarnvik5");
    EXPECT_EQ(script.boxes()[0].flags, MB_YESNO | MB_ICONINFORMATION);
    EXPECT_EQ(script.boxTexts()[1], L"\u00C5ngstr\u00F6m \u20AC");
    ASSERT_EQ(script.dialogs().size(), 3u);
    EXPECT_EQ(script.dialogs()[0].defaultExtension, L"vrl5");
    EXPECT_EQ(script.pendingBoxAnswers(), 0u);
    EXPECT_EQ(script.pendingDialogAnswers(), 0u);
}

TEST(MessageHookTest, ScriptedHooksNestAndRestore)
{
    MessageHook* before = &messageHook();
    {
        ScriptedMessageHook outer;
        EXPECT_EQ(&messageHook(), &outer);
        {
            ScriptedMessageHook inner;
            EXPECT_EQ(&messageHook(), &inner);
            // This box is recorded by the inner hook only.
            showMessageBox(L"inner");
        }
        EXPECT_EQ(&messageHook(), &outer);
        EXPECT_TRUE(outer.boxes().empty());
    }
    EXPECT_EQ(&messageHook(), before);
}

TEST(MessageHookTest, DefaultHookWritesToStderrAndNeverBlocks)
{
    ::testing::internal::CaptureStderr();
    // With no scripted hook, the box gets its flags' default, IDCANCEL here, and the dialog counts
    // as cancelled.
    EXPECT_EQ(showMessageBox(L"Can not run the updater.", L"Tarnvik5", MB_OKCANCEL | MB_DEFBUTTON2), IDCANCEL);
    EXPECT_EQ(showMessageBox(L"\u00C5 text"), IDOK);
    FileDialogRequest save;
    save.save = true;
    EXPECT_EQ(showFileDialog(save), std::nullopt);
    std::string err = ::testing::internal::GetCapturedStderr();
    // The caption comes first, followed by a colon.
    EXPECT_NE(err.find("Tarnvik5: Can not run the updater.\n"), std::string::npos) << err;
    EXPECT_NE(err.find("\xC3\x85 text\n"), std::string::npos) << err;
}
