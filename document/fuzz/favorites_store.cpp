// The all-users settings file of any content read as the favourites, each
// entry made into the text of its kind and font (as the favourites window
// does) and laid out: a damaged entry gives a text or none, never a crash or hang.

#include "document/FavoritesStore.h"
#include "model/CFontList.h"
#include "model/CFrasParams.h"
#include "model/CMMDisplay.h"
#include "model/CTextFont.h"
#include "model/StdText.h"
#include "model/TrueTypeText.h"
#include "platform/MessageHook.h"
#include "platform/RasterSurface.h"
#include "platform/TextCodec.h"
#include "platform/fuzz/FuzzSupport.h"
#include "shared/SettingsFile.h"
#include "shared/SettingsStore.h"

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

struct Fonts {
    Fonts()
    {
        platform::ScriptedMessageHook quiet;
        stroke.LoadFontText("3 65 3 8 A 0 0 0 1 4 10 1 8 0 3 6 B 0 0 0 1 0 10 3 0 0 0 5 0 6 blank", "/FONTS/Test.fnt");
        std::string folder;
        if (!shared::SettingsFolder(shared::kStoreAllUsers, folder) || !CreateSettingsFolder(folder) ||
            !shared::SettingsFilePath(shared::kStoreAllUsers, file))
            std::abort();
    }
    fuzzsupport::Sandbox sandbox{"tvfavfuzz"};
    CTextFont stroke;
    CFontList trueType{"DejaVu Sans", platform::FontMetrics{}, platform::kTrueTypeFontType};
    CFrasParams params;
    std::string file;
};

std::string Setting(int n, const char* name)
{
    std::string value;
    ReadSettingString(shared::kStoreAllUsers, "SPEEDTXT." + std::to_string(n) + "." + name, value);
    return value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Fonts fonts;
    platform::ScriptedMessageHook quiet;
    if (!platform::writeFileBytes(fonts.file, std::string_view(reinterpret_cast<const char*>(data), size)))
        return 0;
    theDisplay = CMMDisplay();
    theDisplay.SetClientSize(200, 150);
    platform::RasterSurface surface(200, 150);
    // A damaged count is bounded by the entries a file of this size can hold.
    const int count = std::min(GetFavoriteCount(), 64);
    for (int n = 1; n <= count; ++n) {
        const std::string text = Setting(n, "Text");
        std::unique_ptr<TextObject> object;
        int isStd = 0;
        ReadSettingInt(shared::kStoreAllUsers, "SPEEDTXT." + std::to_string(n) + ".IsStd", &isStd);
        if (isStd != 0)
            object = std::make_unique<StdText>(fonts.stroke, text.c_str(), &fonts.params);
        else
            object = std::make_unique<TrueTypeText>(&fonts.trueType, text.c_str(), 4, &fonts.params);
        ReadFavorite(n, object.get());
        object->Relayout();
        object->Draw(&surface);
        (void)ReadFavoriteKeys(n);
    }
    return 0;
}
