/*
 * Checks a number text for the registry's point values and converts it. The text is first held to
 * a length limit, then every comma becomes a dot, then each character is scanned. Only a text that
 * passes reaches the C library conversion. Each refusal goes through Refuse, which shows the
 * reason in a message box and gives false.
 */
#include "pellor/CStaticFuncMix.h"

#include "pellor/PellorMessages.h"

#include "platform/CNumber.h"

namespace {

// A text of this length or more is refused before any scan, so 99 characters is the longest
// accepted.
constexpr std::size_t kMaxNumberText = 100;

bool Refuse(const char* reason)
{
    pellor::ShowMessage(reason);
    return false;
}

} // namespace

bool CStaticFuncMix::CheckNumberStr(const std::string& text, double& value)
{
    if (text.size() >= kMaxNumberText)
        return Refuse("CStaticFuncMix::CheckNumberStr() To long string to translate.");

    // The text is copied so the caller's string keeps its comma.
    std::string number = text;
    for (char& c : number) {
        if (c == ',')
            c = '.';
    }
    bool seenDot = false;
    for (std::size_t i = 0; i < number.size(); ++i) {
        const char c = number[i];
        if (c == '-' && i != 0)
            return Refuse("Incorrect minus (-) sign");
        if (c == '+' && i != 0)
            return Refuse("Incorrect plus (+) sign");
        if (c == '.') {
            if (seenDot)
                return Refuse("More then one decimal dot.");
            seenDot = true;
            continue;
        }
        if (c != '-' && c != '+' && (c < '0' || c > '9'))
            return Refuse("Incorrect numeric value, only plus (+), minus (-), decimal (, or .) and 0-9 allowed.");
    }
    value = platform::cAtof(number);
    return true;
}
