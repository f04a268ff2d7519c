// A document file of any content read into the document: never a crash,
// and the document keeps its workpiece at element 0.
#include "document/fuzz/FuzzDocument.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static fuzzsupport::FuzzDocument reader("tvdocfuzz");
    reader.doc->OnOpenDocument(reader.Write(data, size, "input.vrl5"));
    if (reader.doc->GetObjectCount() < 1 || reader.doc->Objects().front()->kind != TextObject::KindMaterial)
        std::abort();
    return 0;
}
