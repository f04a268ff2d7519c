#pragma once
// Numbers for what a text's layout reads besides plain values (a font, the
// strokes of a glyph): each takes a new number when it is made or changed.
// The numbers come from one count for the whole process and are never given
// twice, so a key made of them cannot match something freed and made anew
// in the same place, as a key made of addresses could.

#include <cstdint>

namespace model {

// A number no one had before (never 0).
uint64_t NextLayoutStamp();

} // namespace model
