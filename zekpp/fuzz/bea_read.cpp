// Reads arbitrary bytes as a machining file: into the object list, and record by record.

#include "zekpp/bea/BeaReader.h"
#include "zekpp/bea/CMyBeaIterator.h"
#include "zekpp/bea/CMyBeaList.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // Each input runs twice, once without and once with keepFilterMark, so both fill paths see the
    // same bytes.
    for (bool keepFilterMark : {false, true}) {
        // A new memory stream per pass starts each read from the first byte again.
        std::FILE* f = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
        if (!f)
            return 0;
        int code = -1;
        auto reader = zekpp::BeaOpenReadStream(f, code);
        // An input the reader refuses skips only this pass; the other pass still runs.
        if (!reader)
            continue;
        zekpp::CMyBeaList list;
        zekpp::FillBeaList(list, *reader, keepFilterMark);
        zekpp::BeaCloseRead(std::move(reader));

        auto* it = list.CreateIterator();
        std::size_t texts = 0;
        // Summing tool-name lengths reads back every record's optional name, so each record built
        // from the bytes is touched; the sum itself is discarded.
        for (const zekpp::BeaRecord* r = it->First(); r; r = it->Next())
            texts += r->Tool().name ? r->Tool().name->size() : 0;
        list.ReleaseIterator(it);
        (void)texts;
    }
    return 0;
}
