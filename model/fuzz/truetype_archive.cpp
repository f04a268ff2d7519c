// Loads arbitrary bytes as a document file of a workpiece and TrueType texts
// (object array and display) with a font list of one installed face, lays the
// texts out and stores them again. Every malformed input must end in
// platform::ArchiveError.

#include "model/CFontList.h"
#include "model/CMMDisplay.h"
#include "model/DocumentServices.h"
#include "model/ModelClasses.h"
#include "model/TextMaterial.h"
#include "model/TrueTypeText.h"
#include "platform/Archive.h"
#include "platform/MessageHook.h"
#include "platform/fuzz/FuzzSupport.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

// The document the loading records ask for fonts: the face name "DejaVu Sans" gets its one font
// list entry, any other name gets null, and no stroke font file is ever found.
class FuzzDocument : public model::DocumentServices {
public:
    int GetFileVersion() const override { return version; }
    void SetFileVersion(int v) override { version = v; }
    const CTextFont* FindFontByFile(const std::string&) const override { return nullptr; }
    CFontList* FindFontByName(const std::string& name) const override
    {
        return name == "DejaVu Sans" ? &font : nullptr;
    }
    void SetModifiedFlag(bool) override {}
    int version = 0;
    // Mutable because the const lookup above hands out a non-const pointer to this entry.
    mutable CFontList font{"DejaVu Sans", platform::FontMetrics{}, platform::kTrueTypeFontType};
};

// Only finite values below 1e5 in magnitude pass; an object that fails is not laid out but is
// still read as text and stored again.
bool plausible(const TextObject& o)
{
    for (double v : {o.X, o.Y, o.W, o.H, o.radius, o.angle, o.endAngle, o.boxWidth, o.params.ToolDia,
                     o.params.CharSpace})
        if (!std::isfinite(v) || std::fabs(v) >= 1e5)
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    model::RegisterClasses();
    fuzzsupport::RequireRegistered({"TextMaterial", "TrueTypeText", "CFontTecken", "CFontLines"});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Static, so it is built once and shared by every input; its version is reset each run because
    // loading may change it through SetFileVersion.
    static FuzzDocument document;
    platform::ScriptedMessageHook quiet;
    theDisplay = CMMDisplay();
    theDisplay.SetClientSize(800, 600);
    document.version = 0;
    platform::Archive ar = platform::Archive::forLoading(std::vector<uint8_t>(data, data + size));
    model::SetLoadDocument(ar, &document);
    std::vector<std::unique_ptr<TextObject>> objects;
    try {
        ar.readObjectArray(objects);
    } catch (const platform::ArchiveError&) {
        // A malformed array ends the input here, before any object is laid out or stored.
        return 0;
    }
    for (auto& object : objects) {
        if (!object)
            continue;
        if (plausible(*object))
            object->Relayout();
        // Every loaded object, laid out or not, is also asked for its narrow text and then written
        // to a fresh storing archive.
        object->GetText();
        platform::Archive out = platform::Archive::forStoring();
        object->Serialize(out);
    }
    return 0;
}
