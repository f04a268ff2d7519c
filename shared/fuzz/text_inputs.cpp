// Texts that come from files: translations filled as messages, stored numbers,
// stored paths split and resolved.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/MessageHook.h"
#include "platform/TextCodec.h"
#include "platform/fuzz/FuzzSupport.h"
#include "shared/CPath.h"
#include "shared/CPathW.h"
#include "shared/FuncMix.h"
#include "shared/TextFormat.h"

namespace {

// The messages look up their texts, which reads the language setting: every
// settings folder is kept in a sandbox of its own, never the real home.
const fuzzsupport::Sandbox& sandbox()
{
    static const fuzzsupport::Sandbox folder("fuzz_text_inputs");
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static platform::ScriptedMessageHook* hook = [] {
        sandbox();
        return new platform::ScriptedMessageHook();
    }();
    const std::string text(reinterpret_cast<const char*>(data), size);

    (void)shared::FormatText(text, {"value", 12, 'c', 0.5});
    (void)shared::FormatTextW(platform::cp1252ToWide(text), {L"value", 12, L'c', 0.5});

    double real = 0;
    int number = 0;
    (void)FuncMix::CheckNumberStr(text, &real);
    (void)FuncMix::CheckNumberStr(text, &number);
    std::string trimmed = text;
    FuncMix::FormatNumber(trimmed, 4);

    const CPath path(text);
    (void)path.GetAbsolutePath("/base/folder");
    const CPathW wide(platform::cp1252ToWide(text));
    (void)wide.GetFileName();
    std::wstring changed = platform::cp1252ToWide(text);
    (void)FuncMix::ChangeExtension(changed, L"pellor");

    hook->clear();
    return 0;
}
