// Loads arbitrary bytes as a document file of a workpiece and single-line
// texts (object array, display, background block) and lays the texts out.
// Every malformed input must end in platform::ArchiveError.

#include "model/CMMDisplay.h"
#include "model/CTextFont.h"
#include "model/DocumentServices.h"
#include "model/ModelClasses.h"
#include "model/StdText.h"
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

class FuzzElement : public platform::Persistent {
public:
    const char* className() const override { return "CRitData"; }
    void Serialize(platform::Archive& ar) override
    {
        ar.io(type);
        for (double& v : values)
            ar.io(v);
    }
    uint32_t type = 0;
    double values[7] = {};
};

class FuzzDocument : public model::DocumentServices {
public:
    FuzzDocument()
    {
        platform::ScriptedMessageHook quiet;
        font.LoadFontText("3 65 3 8 A 0 0 0 1 4 10 1 8 0 3 6 B 0 0 0 1 0 10 3 0 0 0 5 0 6 blank", "/FONTS/Test.fnt");
    }
    int GetFileVersion() const override { return version; }
    void SetFileVersion(int v) override { version = v; }
    const CTextFont* FindFontByFile(const std::string& name) const override
    {
        return name == "Test.fnt" ? &font : nullptr;
    }
    CFontList* FindFontByName(const std::string&) const override { return nullptr; }
    void SetModifiedFlag(bool) override {}
    int version = 0;
    CTextFont font;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    model::RegisterClasses();
    // The background block's elements belong to the document library: a stand-in of their record.
    platform::ClassRegistry::add<FuzzElement>("CRitData");
    fuzzsupport::RequireRegistered({"TextMaterial", "StdText", "CFontTecken", "CFontLines", "CMMDisplay"});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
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
        theDisplay.Serialize(ar);
        if (ar.version >= 2000) {
            int32_t show = ar.readInt32();
            (void)show;
            std::vector<std::unique_ptr<FuzzElement>> elements;
            ar.readObjectArray(elements);
            ar.readDouble();
            ar.readDouble();
        }
    } catch (const platform::ArchiveError&) {
        return 0;
    }
    for (auto& object : objects) {
        if (!object)
            continue; // a null reference in the array
        // The frame rebuilds itself in pixels: sizes no screen can show are left alone.
        bool plausible = true;
        for (double v : {object->X, object->Y, object->W, object->H, object->radius, object->angle, object->endAngle,
                         object->boxWidth, object->params.ToolDia, object->params.CharSpace})
            plausible = plausible && std::isfinite(v) && std::fabs(v) < 1e5;
        if (plausible)
            object->Relayout();
        platform::Archive out = platform::Archive::forStoring();
        object->Serialize(out);
    }
    return 0;
}
