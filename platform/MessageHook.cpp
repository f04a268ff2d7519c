/*
 * Sends every message box and file dialog through one process-wide hook, held in an atomic
 * pointer; while that pointer is null a single stderr hook, made on first use, answers instead.
 * The show functions look the hook up on each call, so a newly installed hook takes effect from
 * the next call. ScriptedMessageHook installs itself when constructed and puts back the hook it
 * displaced when destroyed, so nested test hooks unwind properly only when destroyed in the
 * reverse order of their construction.
 */
#include "platform/MessageHook.h"

#include "platform/TextCodec.h"

#include <atomic>
#include <cstdio>

namespace platform {

std::vector<int> buttonsOf(unsigned flags)
{
    // The low four bits pick the button set; MB_OK and any value 0x7 to 0xF give a lone OK button.
    switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE:
        return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL:
        return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO:
        return {IDYES, IDNO};
    case MB_RETRYCANCEL:
        return {IDRETRY, IDCANCEL};
    case MB_CANCELTRYCONTINUE:
        return {IDCANCEL, IDTRYAGAIN, IDCONTINUE};
    default:
        return {IDOK};
    }
}

int defaultAnswer(unsigned flags)
{
    std::vector<int> buttons = buttonsOf(flags);
    // Bits 8 to 11 give a zero-based button index: MB_YESNOCANCEL | MB_DEFBUTTON2 gives index 1,
    // which is IDNO, while MB_YESNO | MB_DEFBUTTON3 gives index 2, one past the two buttons.
    size_t index = (flags & MB_DEFMASK) >> 8;
    if (index >= buttons.size())
        index = 0; // Windows falls back to the first button
    return buttons[index];
}

int StderrMessageHook::messageBox(const MessageBoxRequest& request)
{
    int answer = defaultAnswer(request.flags);
    std::string caption = wideToUtf8(request.caption);
    std::string text = wideToUtf8(request.text);
    // Printed as "caption: text", or just the text when the caption is empty.
    std::fprintf(stderr, "%s%s%s\n", caption.c_str(), caption.empty() ? "" : ": ", text.c_str());
    return answer;
}

std::optional<std::string> StderrMessageHook::fileDialog(const FileDialogRequest& request)
{
    std::string title = wideToUtf8(request.title);
    std::fprintf(stderr, "%s dialog%s%s: cancelled (no dialogs in this run)\n", request.save ? "Save" : "Open",
                 title.empty() ? "" : " ", title.c_str());
    // Always reports a cancel, so callers take the same path as when a user closes the dialog.
    return std::nullopt;
}

namespace {

StderrMessageHook& stderrHook()
{
    static StderrMessageHook hook;
    return hook;
}

std::atomic<MessageHook*> currentHook{nullptr};

} // namespace

MessageHook* setMessageHook(MessageHook* hook)
{
    // The swap is atomic, so the hook it returns is exactly the one this call replaced.
    return currentHook.exchange(hook);
}

MessageHook& messageHook()
{
    MessageHook* hook = currentHook.load();
    return hook ? *hook : stderrHook();
}

bool hasMessageHook()
{
    return currentHook.load() != nullptr;
}

int showMessageBox(std::wstring_view text, std::wstring_view caption, unsigned flags)
{
    return messageHook().messageBox(MessageBoxRequest{std::wstring(text), std::wstring(caption), flags});
}

int showMessageBoxA(std::string_view text, std::string_view caption, unsigned flags)
{
    return showMessageBox(cp1252ToWide(text), cp1252ToWide(caption), flags);
}

std::optional<std::string> showFileDialog(const FileDialogRequest& request)
{
    return messageHook().fileDialog(request);
}

// ---- scripted test double ---------------------------------------------------

ScriptedMessageHook::ScriptedMessageHook()
{
    // previous_ may be null, meaning the stderr hook; restoring null brings that hook back.
    previous_ = setMessageHook(this);
}

ScriptedMessageHook::~ScriptedMessageHook()
{
    setMessageHook(previous_);
}

void ScriptedMessageHook::answerBoxes(std::initializer_list<int> answers)
{
    boxAnswers_.insert(boxAnswers_.end(), answers.begin(), answers.end());
}

void ScriptedMessageHook::answerFileDialogs(std::initializer_list<std::optional<std::string>> results)
{
    dialogAnswers_.insert(dialogAnswers_.end(), results.begin(), results.end());
}

int ScriptedMessageHook::messageBox(const MessageBoxRequest& request)
{
    boxes_.push_back(request);
    // The request is recorded before it is answered; once the queue runs out, boxes get their
    // default answer, as in a batch run.
    if (boxAnswers_.empty())
        return defaultAnswer(request.flags);
    int answer = boxAnswers_.front();
    boxAnswers_.pop_front();
    return answer;
}

std::optional<std::string> ScriptedMessageHook::fileDialog(const FileDialogRequest& request)
{
    dialogs_.push_back(request);
    if (dialogAnswers_.empty())
        return std::nullopt;
    std::optional<std::string> result = dialogAnswers_.front();
    dialogAnswers_.pop_front();
    return result;
}

std::vector<std::wstring> ScriptedMessageHook::boxTexts() const
{
    std::vector<std::wstring> texts;
    for (const auto& box : boxes_)
        texts.push_back(box.text);
    return texts;
}

// Drops queued answers and recorded requests but leaves this hook installed.
void ScriptedMessageHook::clear()
{
    boxAnswers_.clear();
    dialogAnswers_.clear();
    boxes_.clear();
    dialogs_.clear();
}

} // namespace platform
