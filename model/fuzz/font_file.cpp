// Reads arbitrary bytes as a stroke font file; a font that loads is measured
// and rendered. A broken file must give 0 with its message, never a crash.

#include "model/CTextFont.h"
#include "platform/MessageHook.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    platform::ScriptedMessageHook quiet;
    CTextFont font;
    if (font.LoadFontText(std::string(reinterpret_cast<const char*>(data), size), "fuzz.fnt") != 1)
        return 0;
    CTextFont copy(font);
    copy.measurePass = 1;
    copy.RenderTextLine("AB ab\xe5\xc5~", nullptr, 0, 0, 0.5);
    copy.RenderTextOnArc("AB ab\xe5", nullptr, 0, 0, 0.3, 50, 0.25);
    (void)copy.GetTextExtentExact("AB\xf6");
    (void)copy.GetTextWidth("AB\xf6");
    return 0;
}
