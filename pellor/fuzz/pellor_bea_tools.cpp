// Fuzzes the reading of a machining file's tool records through the staged
// libzekpp.so: the input is the machining file.

#include "pellor/CPellorDll.h"

#include "platform/ProgramFolder.h"
#include "platform/TextCodec.h"
#include "platform/fuzz/FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string path = [] {
        if (!std::filesystem::exists(TARNVIK_STAGE_DIR "/libzekpp.so"))
            std::abort();
        platform::setProgramFolderForTests(TARNVIK_STAGE_DIR);
        static const fuzzsupport::Sandbox sandbox("fuzz_bea_tools");
        return sandbox.path("tools.bea");
    }();
    if (!platform::writeFileBytes(path, std::string_view(reinterpret_cast<const char*>(data), size)))
        return 0;
    static CPellorDll reader;
    std::vector<BeaParam> params;
    if (reader.GetBeaParams(path, params) == 1)
        for (const BeaParam& p : params)
            if (::memchr(p.toolText, 0, sizeof p.toolText) == nullptr)
                __builtin_trap(); // the tool text keeps its terminator
    std::vector<int> indexes;
    bool isTurn = false;
    reader.GetToolIndexInBea(path, indexes, &isTurn);
    return 0;
}
