// Loads arbitrary bytes as a document-shaped archive: an object array of
// placed-object-like records (strings, wide strings, nested object arrays),
// eight doubles, a flag and a list of drawing elements. Every malformed input
// must end in platform::ArchiveError, never in a read out of range.

#include "platform/Archive.h"

#include <cstddef>
#include <cstdint>

namespace {

using platform::Archive;
using platform::Persistent;

// The order of the io calls is the record's byte layout: an int32 type, then the four doubles x,
// y, cx and cy.
struct FuzzStroke : Persistent {
    int32_t type = 0;
    double x = 0, y = 0, cx = 0, cy = 0;
    const char* className() const override { return "CFontLines"; }
    void Serialize(Archive& ar) override { ar.io(type).io(x).io(y).io(cx).io(cy); }
};

struct FuzzGlyph : Persistent {
    int32_t code = 0;
    double width = 0;
    std::vector<std::unique_ptr<FuzzStroke>> strokes;
    const char* className() const override { return "CFontTecken"; }
    void Serialize(Archive& ar) override
    {
        ar.io(code).io(width);
        // Each glyph holds its own object array, so a record can nest further records.
        ar.objectArray(strokes);
    }
};

struct FuzzText : Persistent {
    int32_t rect[4] = {};
    int32_t kind = 0;
    std::string text, face;
    std::wstring wide;
    std::vector<std::unique_ptr<FuzzGlyph>> glyphs;
    const char* className() const override { return "TrueTypeText"; }
    void Serialize(Archive& ar) override
    {
        // Sixteen raw bytes fill the four rectangle ints before kind and the two strings are read.
        ar.readBytes(rect, sizeof rect);
        ar.io(kind).io(text).io(face);
        // The wide string is read only when text begins with "W_", so the input's own bytes decide
        // the layout of what follows; a text shorter than two characters skips the comparison.
        if (text.size() >= 2 && text.compare(0, 2, "W_") == 0)
            ar.io(wide);
        ar.objectArray(glyphs);
    }
};

struct FuzzMaterial : Persistent {
    int32_t kind = 0, visible = 0, shape = 0;
    const char* className() const override { return "TextMaterial"; }
    void Serialize(Archive& ar) override
    {
        ar.io(kind).io(visible);
        // Under this condition kind 1025 reads three ints and kind 1024 reads two.
        if (kind > 1024)
            ar.io(shape);
    }
};

struct FuzzElement : Persistent {
    uint32_t type = 0;
    double values[7] = {};
    const char* className() const override { return "CRitData"; }
    void Serialize(Archive& ar) override
    {
        ar.io(type);
        for (double& v : values)
            ar.io(v);
    }
};

// These registrations use the names that className returns, so records naming these classes are
// built instead of failing as unknown.
const platform::RegisterClass<FuzzStroke> r1("CFontLines");
const platform::RegisterClass<FuzzGlyph> r2("CFontTecken");
const platform::RegisterClass<FuzzText> r3("TrueTypeText");
const platform::RegisterClass<FuzzMaterial> r4("TextMaterial");
const platform::RegisterClass<FuzzElement> r5("CRitData");

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Archive ar = Archive::forLoading(std::vector<uint8_t>(data, data + size));
    // Only ArchiveError is caught, so any other exception escapes the target and counts as a
    // failure.
    try {
        std::vector<std::unique_ptr<Persistent>> objects;
        ar.readObjectArray(objects);
        // Eight doubles and an int32 sit between the two object arrays; their values are
        // discarded, because the reads themselves are what is exercised.
        for (int i = 0; i < 8; ++i)
            ar.readDouble();
        ar.readInt32();
        std::vector<std::unique_ptr<FuzzElement>> elements;
        ar.readObjectArray(elements);
        ar.readDouble();
        ar.readDouble();
    } catch (const platform::ArchiveError&) {
    }
    return 0;
}
