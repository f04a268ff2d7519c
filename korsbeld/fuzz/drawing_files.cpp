// Drawing files from outside: both readers on the same bytes, and the chords
// of every ellipse that was read.
#include "korsbeld/DrawingFile.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::vector<korsbeld::DrawingObject> objects;
    std::string error;
    korsbeld::ReadRit(bytes, objects, error);
    korsbeld::ReadDxf(bytes, objects, error);
    // A few ellipses' chords: a drawing runs out of them as it would at the
    // library's bound, without an input lasting seconds on the way there.
    size_t chordsLeft = 20'000;
    for (const auto& o : objects)
        if (o.kind == korsbeld::KindEllipse && korsbeld::EllipseSegments(o, 0.2, chordsLeft).empty())
            break;
    return 0;
}
