// The server's texts are outside input: the update list, the requirements and the self-check answer.
#include "update/Crc32.h"
#include "update/PathFields.h"
#include "update/UpdateList.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const update::ListParse parse = update::ParseUpdateList(text, "zek");
    for (const update::UpdateEntry& entry : parse.entries) {
        // Each server-chosen remote path is resolved against the root "\\" and then URL-encoded,
        // as a download would use it, so neither may crash on any text.
        const std::string cleaned = update::ResolveRelativePath("\\", entry.remotePath);
        (void)update::UrlEncode(cleaned);
        (void)update::ParseListedCrc(entry.crc);
        // Traps when an accepted entry carries a file name or target folder the safety checks
        // reject, so the fuzzer reports any parse that lets an unsafe path through.
        if (!update::IsSafeFileName(entry.fileName) || !update::IsSafeTargetFolder(entry.targetFolder))
            __builtin_trap();
    }
    (void)update::ParseRequirements(text);
    (void)update::ParseSelfCheckAnswer(text);
    (void)update::ResolveRelativePath("C:\\p\\", text);
    return 0;
}
