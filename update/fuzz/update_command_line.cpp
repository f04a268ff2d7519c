// The updater's command line from whoever starts it: the input's lines are the arguments.

#include "update/UpdateCommandLine.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::string> args(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == '\n')
            args.emplace_back();
        else
            args.back() += static_cast<char>(data[i]);
    }
    const update::UpdateCommandLine line = update::ParseCommandLine(args);
    if (line.debug && (args.empty() || args.front() != "/debug"))
        __builtin_trap();
    return 0;
}
