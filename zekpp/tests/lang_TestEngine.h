/*
 * Implements the engine's callbacks for tests. Variable values come from maps the test fills, with
 * each name's position in the two fixed lists as its index. Info lines and NC text are kept in
 * public members that the test reads afterwards, and the run reports itself cancelled after a
 * settable number of checks.
 */
#pragma once
// A small concrete language engine for the tests: fixed variable names,
// values set by the test, info lines and NC text collected in memory.

#include "zekpp/lang/CPPTolk.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace zekpp::test {

// The position of each name is the index that GetNumber and GetText receive: in the run tests,
// number 0 reads as feed and number 1 as feedz.
inline const char* const kTestNumericNames[] = {"feed", "feedz", "xstopa", "bnum", ""};
inline const char* const kTestTextNames[] = {"tooltxt", "file", ""};

class TestEngine : public CPPTolk {
public:
    TestEngine()
        : CPPTolk(kTestNumericNames, kTestTextNames)
    {
    }

    bool SetInfo(int number, const std::string& text) override
    {
        infos.emplace_back(number, text);
        return true;
    }

    double GetNumber(int index) override
    {
        // An index the test never set reads as 0.0; count is checked first so that operator[]
        // never inserts an entry.
        return numbers.count(index) != 0 ? numbers[index] : 0.0;
    }

    std::optional<std::string> GetText(int index) override
    {
        // An unset index gives no text at all, not an empty one; the run tests print $file as
        // empty because of this.
        if (texts.count(index) == 0)
            return std::nullopt;
        return texts[index];
    }

    bool IsCancelled() override
    {
        // Every check is counted, and the run is cancelled once the count passes cancelAfter: with
        // cancelAfter = 2 the third check cancels.
        return ++cancelChecks > cancelAfter;
    }

    void WriteOutput(std::string_view text) override
    {
        // With capture off the text goes to the base class, which writes it to the output file
        // opened by the output tests.
        if (captureOutput)
            output.append(text);
        else
            CPPTolk::WriteOutput(text);
    }

    std::vector<std::pair<int, std::string>> infos;
    std::map<int, double> numbers;
    std::map<int, std::string> texts;
    std::string output;
    bool captureOutput = true;
    long cancelChecks = 0;
    // That is 2^40 checks, so no run is cancelled unless a test lowers this value.
    long cancelAfter = 1L << 40;
};

} // namespace zekpp::test
