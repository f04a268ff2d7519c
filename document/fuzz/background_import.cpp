// A drawing file of any content loaded as the background: the walk over the
// exports of the staged drawing-file library into the document's drawing, then
// drawn and stored with the document's background block and read back.

#include "document/BackgroundDrawing.h"
#include "document/CTextRitFile.h"
#include "document/fuzz/FuzzDocument.h"
#include "model/CMMDisplay.h"
#include "platform/Archive.h"
#include "platform/RasterSurface.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static fuzzsupport::FuzzDocument reader("tvbkgfuzz", TARNVIK_STAGE_DIR);
    static const bool staged = std::filesystem::exists(TARNVIK_STAGE_DIR "/libKorsbeld.so") || (std::abort(), false);
    (void)staged;
    // The library picks its reader by the contents for a name of no known kind.
    const std::string file = reader.Write(data, size, "input.drawing");
    reader.view.m_background.reset();
    if (!background::LoadBackgroundFile(reader.view, file))
        return 0;
    CTextRitFile* drawing = background::Drawing(reader.view);
    if (!drawing)
        std::abort();
    platform::RasterSurface surface(320, 240);
    theDisplay.SetClientSize(320, 240);
    drawing->Draw(surface);
    platform::Archive out = platform::Archive::forStoring();
    drawing->SerializeElements(out);
    platform::Archive in = platform::Archive::forLoading(out.bytes());
    CRitFile again;
    again.SerializeElements(in);
    if (again.GetCount() != drawing->GetCount())
        std::abort();
    return 0;
}
