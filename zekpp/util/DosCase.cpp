#include "zekpp/util/DosCase.h"

namespace zekpp {

namespace {

struct LetterPair {
    int lower;
    int upper;
};

// ü, ä, å, æ, ö, ø in the DOS code page.
constexpr LetterPair kDosLetters[] = {
    {129, 154}, {132, 142}, {134, 143}, {145, 146}, {148, 153}, {155, 157},
};

} // namespace

int ToUpperDos(int c)
{
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 'A';
    for (const LetterPair& p : kDosLetters)
        if (c == p.lower)
            return p.upper;
    return c;
}

int ToLowerDos(int c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 'a';
    for (const LetterPair& p : kDosLetters)
        if (c == p.upper)
            return p.lower;
    return c;
}

} // namespace zekpp
