#pragma once
// A single-line stroke font: the glyphs of one "*.fnt" file in one block,
// last the fallback glyph that stands in for characters the font lacks; the
// character mapping; and the render fields with which its owner draws a text.
//
// The file is a stream of whitespace-separated tokens (C-locale numbers):
//   count firstCode, then count glyph records:
//   -1                      an empty glyph
//   N width word stroke*N   N >= 0 strokes, each "type x y" (type 0 move,
//                           1 line) or "type x y cx cy" (2 clockwise arc,
//                           3 counter-clockwise arc)

#include "model/CBeaElem.h"
#include "model/CDoubleRect.h"
#include "model/CFontTecken.h"
#include "model/LayoutStamp.h"
#include "model/OutputTargets.h"
#include "platform/Archive.h"
#include "platform/DrawSurface.h"
#include "platform/FileRead.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CTextFont {
public:
    CTextFont() = default;
    // A copy whose glyphs are its own but share the source's strokes, which
    // nothing changes once the font is loaded (the copy every single-line text
    // keeps). Sharing is in memory only: every glyph stores its strokes in
    // full, so two texts of one font each carry the whole font in a file.
    CTextFont(const CTextFont& other);
    CTextFont& operator=(const CTextFont&) = delete;
    virtual ~CTextFont() = default;

    // Loads the file (path UTF-8) into this font in its default state.
    // 1 when the whole file was read and the font has strokes for 'A';
    // 0 otherwise. An unreadable file gives 0 silently, with the reason in why
    // (kind None when it was read); a broken one shows "Error read font
    // character (%c) in file %s" first, one beyond the workable range (below)
    // the range message, each naming the first character at fault. A drawn
    // arc whose start, end and centre coincide is left out of its glyph.
    int32_t LoadFont(const std::string& fontPath, platform::FileError* why = nullptr);
    // The same from the file's bytes already read (fontPath names it in the message).
    int32_t LoadFontText(std::string bytes, const std::string& fontPath);

    // Replaces the code by the code of the glyph that stands for it.
    void MapChar(int32_t& c) const;
    // Sum of the unscaled advances of the characters.
    double GetTextWidth(const char* text) const;
    // Sum of the measured widths of the characters' glyphs.
    double GetTextExtentExact(const char* text) const;
    // The glyph drawn for the character (see GlyphFor), or null.
    CFontTecken* GetCharacter(char ch) const;
    // The largest y of a glyph's end points and arc centres.
    static double GetLineHeight(const CFontTecken& glyph);

    // One character with the font's render fields; the advance plus spacing.
    double RenderChar(platform::DrawSurface* dc, int32_t character, double x, double y);
    // The sum of the advances RenderChar gives the characters with the
    // present render fields (spacing included).
    double GetLineAdvance(const char* text) const;
    // The characters along a straight line from (x, y); d is the tool diameter.
    void RenderTextLine(const char* text, platform::DrawSurface* dc, double x, double y, double d);
    // The characters clockwise on the circle around (cx, cy) of radius r from
    // angle a0; d is half the tool diameter.
    void RenderTextOnArc(const char* text, platform::DrawSurface* dc, double cx, double cy, double a0, double r,
                         double d);

    // The font's own record (read only from files of version 2000 on).
    void Serialize(platform::Archive& ar);

    // The glyph of index (code - firstCode) or null when outside the array.
    CFontTecken* GlyphAt(int32_t code) const;
    // The glyph that stands for a mapped code wherever a text is drawn or
    // measured: the code's own when the font has it and it is not empty,
    // else the fallback glyph (null only for a font without glyphs).
    CFontTecken* GlyphFor(int32_t code) const;

    // What a text's layouts and drawings leave in a glyph of its font.
    struct GlyphState {
        double width = 0.0, height = 0.0, scaleX = 1.0, scaleY = 1.0, angle = 0.0, offsetX = 0.0, offsetY = 0.0;
        int32_t mirrorX = 0, mirrorY = 0;
        bool operator==(const GlyphState&) const = default;
    };
    static GlyphState StateOf(const CFontTecken& glyph);
    static void SetState(CFontTecken& glyph, const GlyphState& state);

    // The copy of this font that the single-line texts made from it share
    // (made at the first call, kept with the font). Each text keeps only the
    // glyphs its own layouts and drawings made different and puts them into
    // the shared copy before it uses it (UseAs), so every text works on its
    // own copy as if it had one.
    std::shared_ptr<CTextFont> SharedCopy() const;
    // The state of the glyph of that index when the copy was made.
    const GlyphState& LoadedState(size_t index) const { return loaded_[index]; }
    // The glyphs of a shared copy as user holds them: the glyphs another
    // user changed go back to their loaded state, then user's own are set.
    using OwnGlyphs = std::vector<std::pair<int32_t, GlyphState>>;
    void UseAs(const void* user, const OwnGlyphs& own);
    // user no longer holds the glyphs (it is going away).
    void Release(const void* user);
    // Takes the glyphs of those indexes that differ from their loaded state
    // into own (and those back to it out of own).
    void KeepChanged(const std::vector<int32_t>& indexes, OwnGlyphs& own);

    // The name of the font's file (the part of path after its last separator)
    // as Windows-1252 text: what the font lists show and a document stores. A
    // character the code page lacks becomes '?' (the document lists no font
    // whose name has one).
    std::string FileName() const;

    // The font's number for the layouts of the texts that use it: new with
    // every font made, loaded or read.
    uint64_t Stamp() const { return stamp_; }

    // UTF-8, as every path.
    std::string path;
    // The glyphs in one block (a text's copy of its font makes them all at once).
    std::vector<CFontTecken> glyphs;
    int32_t firstCode = 0;
    int32_t glyphCount = 0;
    double scaleX = 1.0;
    double scaleY = 1.0;
    double spacing = 0.0;
    double lineHeight = 0.0;
    double angle = 0.0;
    int32_t arcsFound = 0;
    int32_t usesArcs = 0;
    int32_t mirrorY = 0;
    int32_t mirrorX = 0;
    COutputStream* dxfTarget = nullptr;
    model::RitTarget* ritTarget = nullptr;
    CBeaElemList* pathTarget = nullptr;
    int32_t measurePass = 0;
    CDoubleRect extents;
    double depthZ = -5.0;
    int32_t beaPass = 0;
    model::BeaTarget* beaTarget = nullptr;

    // Largest font file read.
    static constexpr size_t kMaxFileSize = 16u << 20;
    // The workable range of a font: no number of a glyph beyond this many
    // font units from the origin, and 'A' at least kMinLineHeight high. Sizes
    // are at most 99999.9999 length units and a scale is a size over the
    // height of 'A', so a glyph drawn at any size stays below 1e14 length
    // units (a font is a few dozen to a few thousand units high).
    static constexpr double kCoordinateLimit = 1e6;
    static constexpr double kMinLineHeight = 1e-3;

private:
    uint64_t stamp_ = model::NextLayoutStamp();
    mutable std::shared_ptr<CTextFont> shared_;
    // Of a shared copy: the loaded glyph states, the user whose glyphs it
    // holds and the indexes of the glyphs that differ from the loaded state.
    std::vector<GlyphState> loaded_;
    const void* user_ = nullptr;
    std::vector<int32_t> changed_;

    bool isPresent(int32_t code) const;
    // The glyph RenderChar draws for a character: its own, else the fallback.
    CFontTecken* glyphToRender(int32_t character) const;
    void setRenderState(CFontTecken& glyph) const;
    void addMeasured(const CFontTecken& glyph);
};
