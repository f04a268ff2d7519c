// The all-users settings file of any content read as the favourites, each
// entry made into the text of its kind and font as the favourites window
// makes it: a damaged entry gives a text or none, never a crash or hang.

#include "document/FavoritesStore.h"
#include "model/CFontList.h"
#include "model/CFrasParams.h"
#include "model/CMMDisplay.h"
#include "model/CTextFont.h"
#include "model/DocumentServices.h"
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

// Every entry finds a font of its kind, whatever name it holds.
struct Fonts : model::DocumentServices {
    Fonts()
    {
        platform::ScriptedMessageHook quiet;
        stroke.LoadFontText("3 65 3 8 A 0 0 0 1 4 10 1 8 0 3 6 B 0 0 0 1 0 10 3 0 0 0 5 0 6 blank", "/FONTS/Test.fnt");
        std::string folder;
        if (!shared::SettingsFolder(shared::kStoreAllUsers, folder) || !CreateSettingsFolder(folder) ||
            !shared::SettingsFilePath(shared::kStoreAllUsers, file))
            std::abort();
    }
    int GetFileVersion() const override { return 0; }
    void SetFileVersion(int) override {}
    const CTextFont* FindFontByFile(const std::string&) const override { return &stroke; }
    CFontList* FindFontByName(const std::string&) const override { return &trueType; }
    void SetModifiedFlag(bool) override {}

    fuzzsupport::Sandbox sandbox{"tvfavfuzz"};
    CTextFont stroke;
    mutable CFontList trueType{"DejaVu Sans", platform::FontMetrics{}, platform::kTrueTypeFontType};
    CFrasParams params;
    std::string file;
};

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
    const SettingsSnapshot store(2);
    const int count = std::min(GetFavoriteCount(store), 64);
    for (int n = 1; n <= count; ++n) {
        if (std::unique_ptr<TextObject> object = MakeFavorite(store, n, fonts, 4, fonts.params))
            object->Draw(&surface);
        (void)ReadFavoriteKeys(store, n);
    }
    return 0;
}
