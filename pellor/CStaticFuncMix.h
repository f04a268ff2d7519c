#pragma once
// Number check of the turn-tool registry's point values.

#include <string>

class CStaticFuncMix {
public:
    // Checks a number text and converts it. "," counts as decimal point; a "-" or "+" sign only
    // as the first character, one decimal point, otherwise digits only. A refused text (also one
    // of 100 characters or more) shows its reason in a message box, leaves value unchanged and
    // gives false; an accepted text, also an empty one, gives the number the C library reads
    // from it.
    static bool CheckNumberStr(const std::string& text, double& value);
};
