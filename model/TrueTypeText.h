#pragma once
// A placed text in an installed TrueType font (text kind 1). Every character
// becomes a glyph of straight strokes built from the outline of the font at
// 500 points; the glyphs are laid out stretched, as box text or keeping their
// aspect, along a straight baseline or a circle, and drawn or sent to an
// output pass through the glyph renderer.
//
// The text refers to its entry of the document's font list; a text loaded
// without its font keeps the glyphs it was stored with and the stored face
// name, and refuses every rebuild of its glyphs (a text change, an aspect
// query) until it gets a font again.

#include "model/CFontList.h"
#include "model/CFontTecken.h"
#include "model/TextObject.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TrueTypeText : public TextObject {
public:
    // The point size of the font the outlines are read from.
    static constexpr int32_t kOutlinePointSize = 500;

    // For loading: everything comes from the record.
    TrueTypeText();
    // A stretched text (layout flags 1) from a narrow (Windows-1252) text.
    TrueTypeText(CFontList* font, const char* text, int32_t linesPerSpline, const CFrasParams* params);
    // A text of the given layout and box width, size 0 x 0.
    TrueTypeText(CFontList* font, const std::wstring& text, int32_t linesPerSpline, const CFrasParams* params,
                 int32_t layoutFlags, double boxWidth);
    // A deep copy with frame regions of its own.
    TrueTypeText(const TrueTypeText& other);
    TrueTypeText& operator=(const TrueTypeText&) = delete;
    ~TrueTypeText() override = default;

    const char* className() const override { return "TrueTypeText"; }
    // The base record, then maxGlyphHeight, "W_" and the narrow text, the face
    // name, linesPerSpline, the wide text and the glyphs.
    void Serialize(platform::Archive& ar) override;

    void Draw(platform::DrawSurface* dc) override { DrawOrOutput(dc); }
    void SetSize(double w, double h) override { Layout(w, h); }
    void SetAngle(double a) override;
    // The text as 8-bit characters ('?' for a character from 256 on); null
    // for an empty text.
    const char* GetText() const override;
    double GetAspectForHeight(double h) override;
    double GetAspectForWidth(double w) override;
    int32_t GetTextLength() const override { return static_cast<int32_t>(text.size()); }
    std::wstring GetTextW() const override { return text; }

    // A new text: rebuilds the glyphs and lays the text out again. False (and
    // nothing changed) when the text has no font to build its glyphs from.
    bool SetText(const char* narrowText);
    bool SetTextW(const std::wstring& wideText);

    // Replaces the glyphs with new ones from the font, unlaid-out. False (the
    // glyphs kept) when the text has no font or the font cannot be opened.
    bool BuildGlyphs();
    void Layout(double w, double h);
    void DrawOrOutput(platform::DrawSurface* dc);

    // Measuring, in font units.
    double ShiftToFirstInk();
    double SetTightAdvances();
    double SetExtentAdvances();
    int32_t MeasureGlyphs(double& sum, double& maxExtentHeight);

    // The face name the text is stored with: its font's, or the one read from
    // the file when the font was missing.
    std::string FaceName() const { return font ? font->faceName : faceName; }

    double maxGlyphHeight = 0.0;
    std::vector<std::unique_ptr<CFontTecken>> glyphs;
    mutable std::string ansiText;
    std::wstring text;
    CFontList* font = nullptr;
    int32_t linesPerSpline = 0;

protected:
    uint64_t MeasureInputs() const override;

private:
    bool buildGlyphsFor(const std::wstring& characters);
    // The natural width of the text for the stretched and aspect layouts.
    double naturalWidth();
    void layoutStretched(double w, double h, double sp);
    void layoutBox(double w, double h, double sp);
    void layoutAspect(double w, double h, double sp);
    double extraSpace() const;

    // The face name read from the file, stored again as it was read (also
    // when a substitute draws the text or the font is missing).
    std::string faceName;
};
