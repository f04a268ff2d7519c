// Fuzz target: one macro text (statements, expressions, output literals) run
// against a small fixed definition.

#include "zekpp/lang/CPPTolk.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

const char* const kNumbers[] = {"feed", "feedz", "xstopa", "bnum", ""};
const char* const kTexts[] = {"tooltxt", "file", ""};

class FuzzEngine : public zekpp::CPPTolk {
public:
    FuzzEngine()
        : CPPTolk(kNumbers, kTexts)
    {
    }
    // Each index gives a distinct non-integer, e.g. index 0 gives -1.25.
    double GetNumber(int index) override { return index - 1.25; }
    // Only text index 0 has a value; every other index takes the missing-text path.
    std::optional<std::string> GetText(int index) override
    {
        if (index == 0)
            return std::string("Tool");
        return std::nullopt;
    }
    // Reports cancellation from the 51st check on, which bounds every run.
    bool IsCancelled() override { return ++m_checks > 50; }
    void WriteOutput(std::string_view text) override { m_written += text.size(); }

private:
    int m_checks = 0;
    std::size_t m_written = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The fixed definition ends with an open "M1:", so the input becomes the body of macro 1,
    // which the call below runs.
    std::string definition = "F1: 2 3\nF2: 1\nF3:\nV1\nV2\nV3\nM2:\"<#X>\"M3\nM3:[V1+1]$V1[V1+1]\nM1:";
    for (std::size_t i = 0; i < size; ++i) {
        const char c = static_cast<char>(data[i]);
        // Line breaks become spaces so the whole input stays on that single M1 line.
        definition += c == '\n' || c == '\r' ? ' ' : c;
    }
    FuzzEngine engine;
    engine.SetLoopLimit(4);
    // A nonzero load result ends the input without running it.
    if (engine.LoadText(definition))
        return 0;
    engine.CallMacro(1, true);
    return 0;
}
