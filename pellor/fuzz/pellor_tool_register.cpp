// Fuzzes the reader of the simulator's tool register: the input is the register file.

#include "pellor/CPellorDll.h"

#include "platform/TextCodec.h"
#include "platform/fuzz/FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The sandbox, its path and the reader are static, so every input rewrites the same file and
    // reuses one CPellorDll.
    static const fuzzsupport::Sandbox sandbox("fuzz_tool_register");
    static const std::string path = sandbox.path("register.txt");
    if (!platform::writeFileBytes(path, std::string_view(reinterpret_cast<const char*>(data), size)))
        return 0;
    static CPellorDll reader;
    std::vector<CPellorDll::ftool> table(CPellorDll::kToolRegisterSize);
    int count = 0;
    reader.GetHovmarkeToolRegister(path, table.data(), &count);
    // The run traps when the returned count is below 1 or above the table size plus one, the range
    // this check requires for any register input.
    if (count < 1 || count > CPellorDll::kToolRegisterSize + 1)
        __builtin_trap();
    return 0;
}
