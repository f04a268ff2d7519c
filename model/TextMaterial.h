#pragma once
// The workpiece (text kind 2): the outline of the material the texts are
// milled on, a rectangle or the circle inscribed in it, drawn filled behind
// the texts. Always the first object of a document, so its record carries the
// file version. It has no text and takes part in no output pass.

#include "model/TextObject.h"

#include "platform/DrawSurface.h"

#include <cstdint>
#include <memory>

class TextMaterial : public TextObject {
public:
    enum : int32_t { ShapeRectangle = 0, ShapeCircle = 1 };
    // The fill as the program has always made it: palette entry 1 of the
    // default palette.
    static constexpr uint32_t kPaletteBrush = 0x01000001;
    static constexpr platform::ColorRef kFillColour = platform::Rgb(0x80, 0x00, 0x00);

    // A visible rectangle; the document places and sizes it.
    TextMaterial();
    ~TextMaterial() override = default;

    const char* className() const override { return "TextMaterial"; }
    // The base record (its kind written as the file version), then visible
    // and shape (read only from files above version 1024).
    void Serialize(platform::Archive& ar) override;

    void Draw(platform::DrawSurface* dc) override;
    void SetSize(double w, double h) override;
    // The workpiece takes part in no output pass.
    void WriteDxf(COutputStream*) override {}
    void WriteRit(model::RitTarget*) override {}
    void WritePathList(CBeaElemList*) override {}
    void WriteBea(model::BeaTarget*) override {}

    // 1: a circle of diameter W centred on the origin; any other value: the
    // rectangle as it stands. The caller lays the object out afterwards.
    void SetShape(int32_t newShape);

    std::unique_ptr<platform::Brush> brush;
    int32_t visible = 1;
    int32_t shape = ShapeRectangle;
};
