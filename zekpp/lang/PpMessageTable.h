#pragma once
// The message table of a post run: the caller's 22 narrow (Windows-1252)
// format texts in a fixed order. Every entry point of the library sets the
// table of its call first; the language engine formats its errors from it.
// The library's own English and Swedish tables are here as well.

#include <cstddef>
#include <initializer_list>
#include <string>
#include <variant>

namespace zekpp {

// Pointer to the caller's 22 texts; the caller keeps them for the call.
using PpMessageTable = const char* const*;

inline constexpr int kPpMessageCount = 22;

// Entries of the table, in their fixed order.
enum PpMessage : int {
    kMsgCannotOpenDefinition = 0,
    kMsgNoMemory = 1,
    kMsgUnknownVariableName = 2,
    kMsgDivisionByZero = 3,
    kMsgExpressionMissing = 4,
    kMsgCalledMacroMissing = 5,
    kMsgRequiredMacroMissing = 6,
    kMsgTooManyCalls = 7,
    kMsgExpectedFV0 = 8,
    kMsgUnknownCharacter = 9,
    kMsgUnknownOption = 10,
    kMsgNumberMissing = 11,
    kMsgTooManyLoops = 12,
    kMsgExpectedCharacter = 13,
    kMsgFlagMissing = 14,
    kMsgVariableMissing = 15,
    kMsgLoopLimit = 16,
    kMsgCannotWriteNc = 17,
    kMsgCannotOpenBea = 18,
    kMsgBeaNoMemory = 19,
    kMsgReserved = 20,
    kMsgBeaVersion = 21,
};

// Sets the table of the running call; null returns to the library's English table.
void SetMessageTable(PpMessageTable table);
// The table of the running call (the English table when none was set).
PpMessageTable GetMessageTable();

PpMessageTable EnglishMessageTable();
PpMessageTable SwedishMessageTable();

// The text of one entry of the running table ("" for a null entry or a
// number outside the table).
const char* MessageText(int entry);

// Messages the 22 entries have no place for (the table's size is fixed for
// every caller): the library's own texts, in the language of the running
// table -- Swedish when its texts are the library's Swedish ones, else English.
enum LibraryMessage : int {
    kLibWorkLimit,    // the run's whole work is used up (macro, the bound)
    kLibNotFinite,    // #X of a value that is not a finite number (macro)
    kLibOutOfReach,   // a number of the machining file out of reach (object number, the reach)
    kLibCancelled,    // the run was cancelled (none)
};
const char* LibraryText(LibraryMessage message);

// One argument of a message: an int ("%d"), an unsigned ("%u"), a text ("%s")
// or a character ("%c").
using MessageArg = std::variant<long long, unsigned long long, std::string, char>;

// printf-style formatting of a message from a format text that comes from the
// caller. Each conversion takes the next argument and prints it in the
// conversion's own type, so a table whose conversions do not match the
// arguments can never read a wrong type; a missing argument prints nothing,
// "%n" and "*" widths are never honoured. The result is cut to maxLength bytes.
std::string FormatMessage(const char* format, std::initializer_list<MessageArg> args,
                          std::size_t maxLength);

} // namespace zekpp
