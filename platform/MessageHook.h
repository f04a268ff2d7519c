#pragma once
// Message boxes and file dialogs go through one hook: the program installs its
// Qt dialogs, tests install a ScriptedMessageHook, and without either the
// default hook writes the box to stderr and answers its default button (so a
// batch run never blocks).
//
// Button sets, icons and answers keep the Windows numbers, so code that
// compares them reads as the program always did:
//
//   if (platform::showMessageBox(L"Save changes?", L"Tarnvik5",
//                                platform::MB_YESNO | platform::MB_ICONQUESTION) == platform::IDYES) ...
//
// Texts are wide; paths are UTF-8.

#include <deque>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Button sets (the low four bits of the flags).
inline constexpr unsigned MB_OK = 0x0;
inline constexpr unsigned MB_OKCANCEL = 0x1;
inline constexpr unsigned MB_ABORTRETRYIGNORE = 0x2;
inline constexpr unsigned MB_YESNOCANCEL = 0x3;
inline constexpr unsigned MB_YESNO = 0x4;
inline constexpr unsigned MB_RETRYCANCEL = 0x5;
inline constexpr unsigned MB_CANCELTRYCONTINUE = 0x6;
inline constexpr unsigned MB_TYPEMASK = 0xF;
// Icons.
inline constexpr unsigned MB_ICONHAND = 0x10;
inline constexpr unsigned MB_ICONSTOP = 0x10;
inline constexpr unsigned MB_ICONERROR = 0x10;
inline constexpr unsigned MB_ICONQUESTION = 0x20;
inline constexpr unsigned MB_ICONEXCLAMATION = 0x30;
inline constexpr unsigned MB_ICONWARNING = 0x30;
inline constexpr unsigned MB_ICONASTERISK = 0x40;
inline constexpr unsigned MB_ICONINFORMATION = 0x40;
inline constexpr unsigned MB_ICONMASK = 0xF0;
// Default button.
inline constexpr unsigned MB_DEFBUTTON1 = 0x000;
inline constexpr unsigned MB_DEFBUTTON2 = 0x100;
inline constexpr unsigned MB_DEFBUTTON3 = 0x200;
inline constexpr unsigned MB_DEFBUTTON4 = 0x300;
inline constexpr unsigned MB_DEFMASK = 0xF00;
// Modality and placement (recorded, otherwise ignored here).
inline constexpr unsigned MB_APPLMODAL = 0x0000;
inline constexpr unsigned MB_SYSTEMMODAL = 0x1000;
inline constexpr unsigned MB_TASKMODAL = 0x2000;
inline constexpr unsigned MB_SETFOREGROUND = 0x10000;
inline constexpr unsigned MB_TOPMOST = 0x40000;

// Answers.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;
inline constexpr int IDTRYAGAIN = 10;
inline constexpr int IDCONTINUE = 11;

// The answers of a button set in button order ({IDYES, IDNO} for MB_YESNO).
std::vector<int> buttonsOf(unsigned flags);
// The answer of the default button of the flags (MB_DEFBUTTONn, clamped to
// the buttons the set has).
int defaultAnswer(unsigned flags);

struct MessageBoxRequest {
    std::wstring text;
    std::wstring caption; // empty: the program's own title
    unsigned flags = MB_OK;
};

struct FileDialogRequest {
    bool save = false;             // false: open an existing file
    std::wstring title;            // empty: the dialog's standard title
    // Filter in the framework's form: pairs of description and patterns,
    // separated and ended by "|": L"Tarnvik (*.vrl5)|*.vrl5|All files (*.*)|*.*||".
    std::wstring filter;
    std::wstring defaultExtension; // without the dot, added when the user types none
    std::string initialFolder;     // UTF-8
    std::string initialName;       // UTF-8, file name or full path
    bool overwritePrompt = true;   // save: ask before replacing a file
    bool fileMustExist = true;     // open: only existing files
};

class MessageHook {
public:
    virtual ~MessageHook() = default;
    // Shows the box and returns the answer (IDOK, IDCANCEL, IDYES, ...).
    virtual int messageBox(const MessageBoxRequest& request) = 0;
    // Shows the dialog; the chosen path (UTF-8) or nothing when cancelled.
    virtual std::optional<std::string> fileDialog(const FileDialogRequest& request) = 0;
};

// The stand-alone hook: writes each box to stderr as "caption: text" and
// answers defaultAnswer(flags); file dialogs are cancelled.
class StderrMessageHook : public MessageHook {
public:
    int messageBox(const MessageBoxRequest& request) override;
    std::optional<std::string> fileDialog(const FileDialogRequest& request) override;
};

// Installs the hook for the whole process (not owned; it must outlive its use);
// null goes back to the stderr hook. Returns the hook installed before (null
// when that was the stderr hook).
MessageHook* setMessageHook(MessageHook* hook);
// The hook in use.
MessageHook& messageHook();
// True when a hook other than the stderr one is installed (the program's
// windows, or a test's script).
bool hasMessageHook();

// Shortcuts through the hook in use.
int showMessageBox(std::wstring_view text, std::wstring_view caption = {}, unsigned flags = MB_OK);
// Narrow texts hold Windows-1252 bytes.
int showMessageBoxA(std::string_view text, std::string_view caption = {}, unsigned flags = MB_OK);
std::optional<std::string> showFileDialog(const FileDialogRequest& request);

// Test double: installs itself on construction and puts the previous hook back
// on destruction. Answers come from queues; when a queue is empty a box gets
// its default answer and a file dialog is cancelled. Every box and dialog is
// recorded.
class ScriptedMessageHook : public MessageHook {
public:
    ScriptedMessageHook();
    ~ScriptedMessageHook() override;
    ScriptedMessageHook(const ScriptedMessageHook&) = delete;
    ScriptedMessageHook& operator=(const ScriptedMessageHook&) = delete;

    // Queues answers for the next boxes, in order.
    void answerBoxes(std::initializer_list<int> answers);
    // Queues results for the next file dialogs (nothing = cancel).
    void answerFileDialogs(std::initializer_list<std::optional<std::string>> results);

    int messageBox(const MessageBoxRequest& request) override;
    std::optional<std::string> fileDialog(const FileDialogRequest& request) override;

    // Everything shown so far, in order.
    const std::vector<MessageBoxRequest>& boxes() const { return boxes_; }
    const std::vector<FileDialogRequest>& dialogs() const { return dialogs_; }
    // Texts of the boxes shown, in order.
    std::vector<std::wstring> boxTexts() const;
    // Answers still queued (a test may check that all were used).
    size_t pendingBoxAnswers() const { return boxAnswers_.size(); }
    size_t pendingDialogAnswers() const { return dialogAnswers_.size(); }
    void clear();

private:
    MessageHook* previous_ = nullptr;
    std::deque<int> boxAnswers_;
    std::deque<std::optional<std::string>> dialogAnswers_;
    std::vector<MessageBoxRequest> boxes_;
    std::vector<FileDialogRequest> dialogs_;
};

} // namespace platform
