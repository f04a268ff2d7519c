// Fuzzes the turn-tool registry reader: the input is the registry file; every tool index it may
// name is read with its outlines.

#include "pellor/TurnToolRegistry.h"

#include "platform/MessageHook.h"
#include "platform/TextCodec.h"
#include "platform/fuzz/FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace {

// Replaces the platform message hook so the registry's message boxes get their default answer at
// once and file dialogs are cancelled. This keeps each run silent and non-blocking.
class SilentHook : public platform::MessageHook {
public:
    int messageBox(const platform::MessageBoxRequest& request) override { return platform::defaultAnswer(request.flags); }
    std::optional<std::string> fileDialog(const platform::FileDialogRequest&) override { return std::nullopt; }
};

const std::string& RegistryPath()
{
    // The hook and the sandbox are set up once, on the first input, and stay for the rest of the
    // process.
    static const std::string path = [] {
        static SilentHook hook;
        platform::setMessageHook(&hook);
        static const fuzzsupport::Sandbox sandbox("fuzz_turn_tools");
        return sandbox.path("turn_tools.ini");
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string& path = RegistryPath();
    if (!platform::writeFileBytes(path, std::string_view(reinterpret_cast<const char*>(data), size)))
        return 0;
    // Indexes -1 to 3 reach a negative section name, TOOL0 and the first tools. Every code,
    // success included, also goes through the error-text builder.
    for (int index = -1; index <= 3; ++index) {
        pellor::TurnTool tool;
        const int code = pellor::ReadTurnTool(path, index, &tool);
        (void)pellor::GetTurnToolErrorText(path, index, code);
    }
    return 0;
}
