// The element list of a background drawing as the document file holds it:
// any bytes must either load or raise the archive's error, never crash or hang.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "document/CRitFile.h"
#include "platform/Archive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    platform::Archive ar = platform::Archive::forLoading(std::vector<uint8_t>(data, data + size));
    CRitFile rit;
    try {
        rit.SerializeElements(ar);
    } catch (const platform::ArchiveError&) {
        return 0;
    }
    // Whatever loaded can be stored again.
    platform::Archive out = platform::Archive::forStoring();
    rit.SerializeElements(out);
    return 0;
}
