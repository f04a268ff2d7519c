// FuncMix: number checks of texts, fields and ribbon edits, range readers,
// number trimming, angles and the spin steps of the grid edits.

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>

#include "platform/CNumber.h"
#include "platform/DialogItems.h"
#include "shared/FuncMix.h"
#include "shared/EntryLimits.h"
#include "shared/LangText.h"
#include "shared/Messages.h"
#include "shared/TextFormat.h"

namespace FuncMix {

namespace {

// Why a number text was refused.
enum class Fault { None, SecondSeparator, SecondMinus, MisplacedMinus, IllegalChar };

// The double rules: digits, one separator ("," taken as "."), "-" only first.
// On success text holds the separator as ".".
Fault scanDouble(std::string& text, char* offending)
{
    bool dot = false;
    bool minus = false;
    // Each "," is rewritten to "." in place before it is tested, so "1,5" leaves as "1.5"; a
    // refused text may be only partly rewritten. An empty text, a lone "." or a lone "-" passes
    // this scan.
    for (std::size_t i = 0; i < text.size(); ++i) {
        char& ch = text[i];
        if (ch == ',')
            ch = '.';
        if (ch == '.') {
            if (dot)
                return Fault::SecondSeparator;
            dot = true;
        } else if (ch == '-') {
            if (minus)
                return Fault::SecondMinus;
            if (i != 0)
                return Fault::MisplacedMinus;
            minus = true;
        } else if (ch < '0' || ch > '9') {
            *offending = ch;
            // Only this fault fills offending, and detailedForm reads it for IllegalChar alone.
            return Fault::IllegalChar;
        }
    }
    return Fault::None;
}

// The int rules of the field checks: digits and "-" only first.
Fault scanIntField(const std::string& text, char* offending)
{
    // No separator is allowed here: "1.5" fails at "." as an illegal character. "-12" passes,
    // while "1-2" is a misplaced minus.
    bool minus = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        if (ch == '-') {
            if (minus)
                return Fault::SecondMinus;
            if (i != 0)
                return Fault::MisplacedMinus;
            minus = true;
        } else if (ch < '0' || ch > '9') {
            *offending = ch;
            return Fault::IllegalChar;
        }
    }
    return Fault::None;
}

// These texts are also the keys looked up in language.ini through GetLangText at each use.
const char* const kNotANumber = "Incorrect numeric value, only plus (+) minus (-) and 0-9 allowed.";
const char* const kIllegal = "Edit box designed for numeric value contains illegal characters.";
const char* const kEmpty = "Edit box designed for numeric value is empty";
const char* const kOutside = "The value is outside the limits of min - max";
const char* const kNoElement = "FuncMix::CheckNumberStr(). Component ID can not be found in CMFCRibbonBar";

// first sentence   --> " label "
std::string shortForm(const std::string& first, const std::string& label)
{
    // For example, shortForm("Empty", "Depth") gives the sentence followed by three blanks, an
    // arrow, and the label framed by quotes and blanks.
    return first + FuncMix::LabelPointer(label);
}

// first sentence   " label " reason (the reason is not translated)
std::string detailedForm(const std::string& label, Fault fault, char offending)
{
    std::string reason;
    switch (fault) {
    case Fault::SecondSeparator:
        reason = "More than one decimal point sign: ( . or , )";
        break;
    case Fault::SecondMinus:
        reason = "More than one minus sign: ( - )";
        break;
    case Fault::MisplacedMinus:
        reason = "Improper placement of the minus sign: ( - )";
        break;
    case Fault::IllegalChar:
        reason = shared::FormatText("Illegal character: ( %c )", {offending});
        break;
    case Fault::None:
        break;
    }
    // The reasons stay in English whatever the language. Three blanks separate the translated
    // sentence from the quoted label.
    return GetLangText(kIllegal) + "   " + FuncMix::QuotedLabel(label) + " " + reason;
}

// FormatNumber turns a longer text into "0".
constexpr std::size_t kLongestNumberText = platform::kLongestFieldNumberText;

// A checked text holds only digits, one point and a leading minus, so a number
// that is not finite has more digits than a double holds. A field keeps it as
// the infinity it stands for: the range readers then name the limits.
double toDouble(const std::string& checked)
{
    bool overflow = false;
    const double value = platform::cParseDouble(checked, nullptr, &overflow);
    // For example, "-1" followed by 400 digits overflows and comes back as -HUGE_VAL. An
    // overflowing text without a leading "-" gives +HUGE_VAL.
    if (overflow)
        return !checked.empty() && checked[0] == '-' ? -HUGE_VAL : HUGE_VAL;
    return value;
}

} // namespace

bool CheckNumberStr(const std::string& text, double* value)
{
    // The scan rewrites its text, so it runs on a copy: "1,5" is parsed as 1.5 while the caller's
    // text stays unchanged.
    std::string copy = text;
    char offending = 0;
    switch (scanDouble(copy, &offending)) {
    case Fault::None: {
        bool notFinite = false;
        const double number = platform::cParseDouble(copy, nullptr, &notFinite);
        // A number the fields and the settings cannot write back as it is (more
        // digits than a double holds, also when the read limit of the settings
        // cut the text short) is as damaged as one with a wrong character: its
        // reader keeps its default instead of a workpiece no view can draw and
        // no field can show.
        if (notFinite || !platform::cFitsNumberField(number))
            break;
        *value = number;
        return true;
    }
    case Fault::SecondSeparator:
        shared::ShowMessage(GetLangText("More then one decimal dot."));
        return false;
    case Fault::SecondMinus:
    case Fault::MisplacedMinus:
        shared::ShowMessage(GetLangText("Incorrect minus (-) sign"));
        return false;
    case Fault::IllegalChar:
        break;
    }
    // An illegal character and a parsed number that is not finite or does not fit a field both end
    // here with the same message, and value stays untouched.
    shared::ShowMessage(GetLangText(kNotANumber));
    return false;
}

bool CheckNumberStr(const std::string& text, int* value)
{
    // This scan refuses only a second minus, not a minus after the first place. It has no
    // separator rule, so "1.5" fails at ".".
    bool minus = false;
    for (const char ch : text) {
        if (ch == '-') {
            if (minus) {
                shared::ShowMessage(GetLangText("Incorrect minus (-) sign"));
                return false;
            }
            minus = true;
        } else if (ch < '0' || ch > '9') {
            shared::ShowMessage(GetLangText(kNotANumber));
            return false;
        }
    }
    bool overflow = false;
    // An int overflow gets the same message as a wrong character, and value is written only on
    // success.
    const int number = platform::cParseInt(text, nullptr, &overflow);
    if (overflow) {
        shared::ShowMessage(GetLangText(kNotANumber));
        return false;
    }
    *value = number;
    return true;
}

bool CheckDlgNumberStr(const platform::DialogItems& dialog, int editId, int labelId, double* value)
{
    std::string text = dialog.GetItemText(editId);
    char offending = 0;
    const Fault fault = scanDouble(text, &offending);
    if (fault != Fault::None) {
        shared::ShowMessage(detailedForm(dialog.GetItemText(labelId), fault, offending));
        return false;
    }
    *value = toDouble(text);
    return true;
}

bool CheckDlgNumberStrNotEmpty(const platform::DialogItems& dialog, int editId, int labelId, double* value)
{
    std::string text = dialog.GetItemText(editId);
    char offending = 0;
    // Empty is tested first so that it gets its own message. Both empty and illegal texts get the
    // short form without the reason.
    if (text.empty() || scanDouble(text, &offending) != Fault::None) {
        shared::ShowMessage(shortForm(GetLangText(text.empty() ? kEmpty : kIllegal), dialog.GetItemText(labelId)));
        return false;
    }
    *value = toDouble(text);
    return true;
}

bool CheckDlgIntStrNotEmpty(const platform::DialogItems& dialog, int editId, int labelId, int* value)
{
    const std::string text = dialog.GetItemText(editId);
    char offending = 0;
    if (text.empty() || scanIntField(text, &offending) != Fault::None) {
        shared::ShowMessage(shortForm(GetLangText(text.empty() ? kEmpty : kIllegal), dialog.GetItemText(labelId)));
        return false;
    }
    *value = platform::cAtoi(text);
    return true;
}

bool CheckRibbonNumberStr(const platform::RibbonEdits& ribbon, int commandId, double* value)
{
    // A missing command id is told with its own message before any text is read.
    if (!ribbon.HasElement(commandId)) {
        shared::ShowMessage(GetLangText(kNoElement));
        return false;
    }
    std::string text = ribbon.GetEditText(commandId);
    char offending = 0;
    if (scanDouble(text, &offending) != Fault::None) {
        shared::ShowMessage(shortForm(GetLangText(kIllegal), ribbon.GetLabel(commandId)));
        return false;
    }
    *value = toDouble(text);
    return true;
}

bool InRange(double value, double min, double max)
{
    // DBL_MIN and DBL_MAX act as markers for "no limit" and become ±kLargestEntry. GetDlgDouble
    // passes them, so it still refuses a value beyond kLargestEntry.
    if (min == DBL_MIN)
        min = -shared::kLargestEntry;
    if (max == DBL_MAX)
        max = shared::kLargestEntry;
    return min <= value && value <= max;
}

bool InRange(int value, double min, double max)
{
    // INT_MIN and INT_MAX likewise mean "no limit" and become ±999999. GetDlgInt passes them, so a
    // value of 1000000 read there counts as outside the range.
    if (min == static_cast<double>(INT_MIN))
        min = -999999;
    if (max == static_cast<double>(INT_MAX))
        max = 999999;
    return min <= value && value <= max;
}

namespace {

// The common tail of the range readers: 0 and false on every failure.
bool withinRange(bool read, double number, double min, double max, double* value)
{
    // A failed read has already shown its own message, so only an out-of-range value is told here.
    // In both cases value becomes 0.
    if (read && InRange(number, min, max)) {
        *value = number;
        return true;
    }
    if (read)
        shared::ShowMessage(GetLangText(kOutside));
    *value = 0.0;
    return false;
}

} // namespace

bool GetDlgDouble(const platform::DialogItems& dialog, int editId, int labelId, double* value)
{
    double number = 0.0;
    const bool read = CheckDlgNumberStr(dialog, editId, labelId, &number);
    return withinRange(read, number, DBL_MIN, DBL_MAX, value);
}

bool GetDlgDoubleInRange(const platform::DialogItems& dialog, int editId, int labelId, double min,
                         double max, double* value)
{
    double number = 0.0;
    // The not-empty check is the only difference from GetWndDoubleInRange, which reads through
    // CheckDlgNumberStr and so lets an empty edit through.
    const bool read = CheckDlgNumberStrNotEmpty(dialog, editId, labelId, &number);
    return withinRange(read, number, min, max, value);
}

bool GetWndDoubleInRange(const platform::DialogItems& dialog, int editId, int labelId, double min,
                         double max, double* value)
{
    double number = 0.0;
    const bool read = CheckDlgNumberStr(dialog, editId, labelId, &number);
    return withinRange(read, number, min, max, value);
}

bool GetDlgInt(const platform::DialogItems& dialog, int editId, int labelId, int* value)
{
    return GetDlgIntInRange(dialog, editId, labelId, INT_MIN, INT_MAX, value);
}

bool GetDlgIntInRange(const platform::DialogItems& dialog, int editId, int labelId, int min, int max, int* value)
{
    int number = 0;
    if (CheckDlgIntStrNotEmpty(dialog, editId, labelId, &number)) {
        // A read failure has shown its own message. Only a value outside min..max adds kOutside,
        // and value becomes 0 on any failure.
        if (InRange(number, min, max)) {
            *value = number;
            return true;
        }
        shared::ShowMessage(GetLangText(kOutside));
    }
    *value = 0;
    return false;
}

bool GetRibbonDouble(const platform::RibbonEdits& ribbon, int commandId, double min, double max,
                     double* value)
{
    double number = 0.0;
    const bool read = CheckRibbonNumberStr(ribbon, commandId, &number);
    return withinRange(read, number, min, max, value);
}

void FormatNumber(std::string& text, int maxDecimals)
{
    // A value that is no number ("inf", "nan") shows as an empty field, never as a word.
    if (text.find_first_of("0123456789") == std::string::npos) {
        text.clear();
        return;
    }
    // An overlong text becomes "0" before any trimming is tried.
    if (text.size() > kLongestNumberText) {
        text = "0";
        return;
    }
    // Trailing zeros are trimmed only when there is a separator, so "100" keeps its zeros. Two or
    // more separators give "0".
    std::size_t separators = 0;
    for (const char ch : text)
        if (ch == '.' || ch == ',')
            ++separators;
    if (separators == 0)
        return;
    if (separators > 1) {
        text = "0";
        return;
    }
    // Trace of "12.345000" with maxDecimals 2: the zeros go, leaving "12.345". The loop below then
    // copies "12.34" and stops, so extra digits are cut, not rounded.
    while (!text.empty() && text.back() == '0')
        text.pop_back();
    // "-0.000" trims to "-0." and shows as "0". "5.000" trims to "5.", and the separator is
    // dropped just below.
    if (text == "-0.") {
        text = "0";
        return;
    }
    if (text.back() == '.' || text.back() == ',') {
        text.pop_back();
        return;
    }
    std::string out;
    bool afterSeparator = false;
    int decimals = 0;
    // The copy stops at the first character past maxDecimals decimals. With maxDecimals 0, "1.5"
    // copies "1." and then drops the separator. Any character other than a digit, "-" or a
    // separator turns the whole text into "0".
    for (const char ch : text) {
        if (afterSeparator && decimals >= maxDecimals)
            break;
        if (ch == '.' || ch == ',') {
            afterSeparator = true;
        } else if ((ch >= '0' && ch <= '9') || ch == '-') {
            if (afterSeparator)
                ++decimals;
        } else {
            text = "0";
            return;
        }
        out += ch;
    }
    // With no decimals left to keep, the separator goes too.
    if (!out.empty() && (out.back() == '.' || out.back() == ','))
        out.pop_back();
    text = out;
}

void SetDlgDouble(platform::DialogItems& dialog, int id, double value)
{
    // Dialog fields show at most four decimals, cut by FormatNumber.
    std::string text = platform::cFormatFixed(value);
    FormatNumber(text, 4);
    dialog.SetItemText(id, text);
}

void SetDlgInt(platform::DialogItems& dialog, int id, int value)
{
    dialog.SetItemText(id, platform::cFormatInt(value));
}

void SetRibbonDouble(platform::RibbonEdits& ribbon, int commandId, int maxDecimals, double value)
{
    // As in CheckRibbonNumberStr, a missing command id shows kNoElement and leaves the ribbon
    // unchanged.
    if (!ribbon.HasElement(commandId)) {
        shared::ShowMessage(GetLangText(kNoElement));
        return;
    }
    std::string text = platform::cFormatFixed(value);
    FormatNumber(text, maxDecimals);
    ribbon.SetEditText(commandId, text);
}

double CwDegToRad(double degrees)
{
    // (From 0 - the product: a turn of 0 is 0, never -0.)
    double radians = 0.0 - degrees * 0.017453292519943295;
    // The product is negated, and a negative result is moved up by a full turn: 90 degrees gives
    // -1.5708 + 6.2832 = 4.7124.
    if (radians < 0)
        radians += 6.283185307179586;
    return radians;
}

double CwRadToDeg(double radians)
{
    // The same mapping in reverse: 4.7124 radians gives -270 + 360 = 90 degrees, and 0 stays 0.
    double degrees = 0.0 - radians * 57.29577951308232;
    if (degrees < 0)
        degrees += 360.0;
    return degrees;
}

std::string QuotedLabel(const std::string& label)
{
    // The label is framed by a double quote and one blank on each side.
    return "\" " + label + " \"";
}

std::string LabelPointer(const std::string& label)
{
    // Three blanks and an arrow come before the quoted label, and one blank follows it.
    return "   --> " + QuotedLabel(label) + " ";
}

bool NearlyEqual(double a, double b)
{
    // An absolute tolerance of 0.001, whatever the size of the two values.
    return std::fabs(a - b) < 1.0 / 1000.0;
}

double SpinStep(double value, bool down)
{
    // Traces: 5 up gives 6. 1 up steps by 1 to 2, but 1 down steps by 0.1 to 0.9. 0.1 falls in the
    // lower band, so 0.1 down gives 0.09 and 0.1 up gives 0.11. 0.01 down steps by 0.001 to 0.009.
    // Values within 0.001 of 0.1 or 0.01 count as those bounds.
    double step = 0.001;
    if (value > 1 || (value == 1 && !down))
        step = 1;
    else if (value > 0.1 && !NearlyEqual(value, 0.1))
        step = 0.1;
    else if (value > 0.01 && !NearlyEqual(value, 0.01))
        step = 0.01;
    return down ? value - step : value + step;
}

void ReplaceWithComboBox(platform::DialogItems& dialog)
{
    dialog.ReplaceWithEditableCombo(1352, 0x9867A1);
}

} // namespace FuncMix
