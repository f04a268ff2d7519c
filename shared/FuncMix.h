#pragma once
// FuncMix: the shared checks and conversions of numeric entry, the program and
// temporary folders, file names and lists, and the program launcher.
//
// Narrow texts are Windows-1252 bytes (field texts) or UTF-8 (paths); wide
// texts are std::wstring. Messages go through the message-box hook of
// platform/ and, where they are looked up, through GetLangText.

#include <cstdint>
#include <string>
#include <vector>

namespace platform {
class DialogItems;
class RibbonEdits;
}

namespace FuncMix {

// ---- numeric entry ----

// The shared number checks. Double form: digits, one decimal separator ("," is
// taken as ".") and a minus sign only in front; int form: digits and minus signs,
// of which only a second one is refused (so "5-3" reads as 5). An empty text is 0.
// On a refusal one message box is shown and the out value is left unchanged.
bool CheckNumberStr(const std::string& text, double* value);
bool CheckNumberStr(const std::string& text, int* value);

// Field checks: the text of the edit, messages naming the text of the label.
bool CheckDlgNumberStr(const platform::DialogItems& dialog, int editId, int labelId, double* value);
bool CheckDlgNumberStrNotEmpty(const platform::DialogItems& dialog, int editId, int labelId, double* value);
bool CheckDlgIntStrNotEmpty(const platform::DialogItems& dialog, int editId, int labelId, int* value);
bool CheckRibbonNumberStr(const platform::RibbonEdits& ribbon, int commandId, double* value);

// min <= value <= max. Limits that mean "none" are replaced: the smallest
// positive normal double by -99999.9999 and the largest double by 99999.9999;
// for the int form INT_MIN by -999999 and INT_MAX by 999999.
bool InRange(double value, double min, double max);
bool InRange(int value, double min, double max);

// Field readers within a range; out value 0 and false on every failure.
bool GetDlgDouble(const platform::DialogItems& dialog, int editId, int labelId, double* value);
bool GetDlgDoubleInRange(const platform::DialogItems& dialog, int editId, int labelId, double min,
                         double max, double* value);
bool GetWndDoubleInRange(const platform::DialogItems& dialog, int editId, int labelId, double min,
                         double max, double* value);
bool GetDlgInt(const platform::DialogItems& dialog, int editId, int labelId, int* value);
bool GetDlgIntInRange(const platform::DialogItems& dialog, int editId, int labelId, int min, int max, int* value);
bool GetRibbonDouble(const platform::RibbonEdits& ribbon, int commandId, double min, double max,
                     double* value);

// Trims a number text in place: trailing zeros and a trailing separator go,
// at most maxDecimals decimals stay (cut, not rounded). A text without a
// digit (a value that is no number: "inf", "nan") becomes empty.
void FormatNumber(std::string& text, int maxDecimals);
void SetDlgDouble(platform::DialogItems& dialog, int id, double value);
void SetDlgInt(platform::DialogItems& dialog, int id, int value);
void SetRibbonDouble(platform::RibbonEdits& ribbon, int commandId, int maxDecimals, double value);

// Clockwise degrees of the user interface <-> counter-clockwise radians of the
// model; a negative result is lifted once by a full turn.
double CwDegToRad(double degrees);
double CwRadToDeg(double radians);
// |a - b| < 0.001.
bool NearlyEqual(double a, double b);

// How the number messages name a field: the label in quotes ("\" label \""),
// and with the pointer before it ("   --> \" label \" ").
std::string QuotedLabel(const std::string& label);
std::string LabelPointer(const std::string& label);

// The value one spin step further (1, 0.1, 0.01 or 0.001 depending on the value).
double SpinStep(double value, bool down);

// Replaces the create-NC dialog's post-processor list (1352) with an editable
// drop-down combo box (id 0x9867A1).
void ReplaceWithComboBox(platform::DialogItems& dialog);

// ---- folders and texts ----

// The folder of the running program, without a trailing separator; true.
bool GetExeFolder(std::string& folder);
bool GetExeFolderW(std::wstring& folder);

// Every character below 256 kept as its low byte, any other replaced; true.
bool ToNarrow(const std::wstring& text, char replacement, std::string& out);

// The control's text, at most 1999 characters.
void GetWindowTextW(const platform::DialogItems& dialog, int id, std::wstring& text);

// Our private temporary folder, ending in '/'. When there is none: the
// message "Can not find windows temp directory." (translated) and false,
// the text unchanged.
bool GetTempFolder(std::string& folder);

// ---- file names and lists ----

// In place: the text after the last separator ('\' or '/'). False, path
// unchanged, when it is shorter than 2 characters or holds no separator.
bool FileNameOf(std::string& path);
bool FileNameOfW(std::wstring& path);

// Replaces the extension of the last path component (from its last '.' to the
// end) by the new one, a '.' put in front when it has none. False, path
// unchanged, when the last component has no such dot.
bool ChangeExtension(std::wstring& path, std::wstring extension);

// Appends folder + "/" + name for every entry of the folder matching the
// pattern ('*' and '?', letter case ignored); the number appended.
int ListFiles(const std::string& folder, const std::string& pattern, std::vector<std::string>& out);
int ListFilesW(const std::wstring& folder, const std::wstring& pattern, std::vector<std::wstring>& out);

// ---- launchers ----

// Starts the program with the parameters (one argument when not empty; no
// shell, nothing expanded); the file's own folder is the working folder when
// the file names one. wait 1: waits for the end and stores the exit code,
// wait 0: returns at once. 1 when started; 0 with the start-failure message
// otherwise. Any other wait value starts nothing and gives 0. A positive
// timeoutMilliseconds bounds the wait: past it the program is ended and the exit
// code is kRunTimedOut. Given userWaits, the program is asked to tell when it
// waits for its user (platform::StartOptions::tellsUserWaits): the bound does
// not run meanwhile, and the number of those waits that ended (boxes answered)
// is stored.
int RunProgram(const std::string& file, const std::string& parameters, int wait,
               std::uint32_t* exitCode, int timeoutMilliseconds = 0, int* userWaits = nullptr);

// The exit code of a waited-for program that ran past its time (WAIT_TIMEOUT).
inline constexpr std::uint32_t kRunTimedOut = 258;

// Shows the character map with the font (empty: "Arial") and waits; the
// font becomes the one the character map stored last, or stays as written.
void ShowCharacterMap(std::string& font);

} // namespace FuncMix
