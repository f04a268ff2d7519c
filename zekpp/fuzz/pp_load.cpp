// Fuzz target: the post-processor definition loader on any bytes, followed by
// a short run of the first macros so every table the loader built is used.

#include "zekpp/lang/CPPTolk.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

const char* const kNumbers[] = {"feed", "xstopa", "bnum", ""};
const char* const kTexts[] = {"tooltxt", ""};

class FuzzEngine : public zekpp::CPPTolk {
public:
    FuzzEngine()
        : CPPTolk(kNumbers, kTexts)
    {
    }
    bool SetInfo(int, const std::string&) override { return true; }
    double GetNumber(int index) override { return index * 1.5; }
    std::optional<std::string> GetText(int) override { return std::string("T"); }
    bool IsCancelled() override { return ++m_checks > 50; }
    void WriteOutput(std::string_view text) override { m_written += text.size(); }

private:
    int m_checks = 0;
    std::size_t m_written = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzEngine engine;
    engine.SetLoopLimit(4);
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (engine.LoadText(bytes))
        return 0;
    for (const auto& macro : engine.Macros()) {
        engine.CallMacro(macro.id, false);
        if (engine.WasCancelled())
            break;
    }
    return 0;
}
