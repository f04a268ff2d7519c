#pragma once
// A placed text in one of the single-line stroke fonts (text kind 4). It owns
// its text (Windows-1252 bytes) and a copy of its font, whose glyph widths
// and offsets its layouts rewrite; the copy is shared with the other texts of
// that font and holds only the glyphs this text changed as its own.

#include "model/CTextFont.h"
#include "model/TextObject.h"

#include <memory>
#include <string>
#include <vector>

class StdText : public TextObject {
public:
    // For loading: empty text, no font.
    StdText();
    // A stretched text (layout flags 1); a font with arcs keeps its aspect in the frame.
    StdText(const CTextFont& font, const char* text, const CFrasParams* params);
    // A text of the given layout (flag 0x10 cleared); a stretched text in a
    // font with arcs keeps its aspect by height instead.
    StdText(const CTextFont& font, const char* text, int32_t flags, const CFrasParams* params, double box);
    StdText(const StdText& other);
    StdText& operator=(const StdText&) = delete;
    ~StdText() override;

    const char* className() const override { return "StdText"; }
    // The base record, then text, xScale, yScale, usesArcs, the font's file
    // name and (from version 2000 on) startOffset. A font that is missing
    // while loading is reported; the text is kept as it was stored (and
    // written back unchanged), but cannot be drawn or laid out until its
    // font is there.
    void Serialize(platform::Archive& ar) override;

    void Draw(platform::DrawSurface* dc) override;
    void SetSize(double w, double h) override;
    void SetWidth(double w) override;
    void SetHeight(double h) override;
    const char* GetText() const override { return text.c_str(); }
    int32_t GetTextLength() const override { return static_cast<int32_t>(text.size()); }
    double GetAspectForHeight(double h) override;
    double GetAspectForWidth(double w) override;

    void SetText(const char* newText);

    // The font copy (null when its font was missing while loading): the copy
    // the texts of that font share, its path and glyph shapes theirs; the
    // glyphs' layout is this text's only while it draws or lays out.
    const CTextFont* Font() const { return font.get(); }
    // The font's file name as stored.
    const std::string& FontFileName() const { return fontFile; }
    // The same name as the user reads it.
    std::wstring FontFileNameW() const;

    std::string text;
    double xScale = 1.0;
    double yScale = 1.0;
    double textWidth = 0.0;
    double startOffset = 0.0;

protected:
    uint64_t MeasureInputs() const override;

private:
    void setFont(const CTextFont& source);
    void layout(double w, double h);
    bool layoutStretched(double w, double h);
    bool layoutBox(double w, double h);
    bool layoutAspect(double w, double h);
    // The advance a glyph without strokes keeps (its width in the font file).
    double blankWidth(const CFontTecken& glyph) const;
    // Writes the glyph measures of every character (of the glyph drawn for
    // it) into the font copy; E is reduced by the left bearings taken off.
    void measureGlyphs(double& E);
    double gaps() const;
    double arcLength(bool wholeCircle) const;

    class FontUse;
    // The glyphs whose state this text's layouts and drawings can change.
    std::vector<int32_t> usedGlyphs() const;

    // The font, shared with the other texts made from the same loaded font;
    // ownGlyphs holds the glyphs of this text's copy that differ from it.
    std::shared_ptr<CTextFont> font;
    CTextFont::OwnGlyphs ownGlyphs;
    std::string fontFile;
};
