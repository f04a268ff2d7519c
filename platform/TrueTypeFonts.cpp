/*
 * Lists the installed TrueType families with their text metrics, maps face names to the families
 * fontconfig substitutes, and opens a face at a requested size to give one character's advance and
 * native outline. Fontconfig chooses the font, and FreeType loads the file, scales it and supplies
 * the outline points. Open sets the match, charmap, pixel size and synthetic styles once.
 * loadGlyph then shears and emboldens each glyph before CharAdvance or buildOutline reads it.
 * buildOutline turns FreeType's 26.6 points into a RawOutline for BuildNativeOutline, and
 * GetNativeOutline caches the result so a size query and the following fill build it only once.
 */
#include "platform/TrueTypeFonts.h"

#include "platform/TextCodec.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>

namespace platform {

namespace {

// ---- small helpers ---------------------------------------------------------------

// Our own fontconfig configuration, loaded once and released at exit (the
// library's default one is never released).
FcConfig* fontConfig()
{
    // The function-local static is built on the first call. If loading fails, config stays null,
    // and each public entry point checks for null before using it.
    struct Holder {
        FcConfig* config = FcInitLoadConfigAndFonts();
        ~Holder()
        {
            if (config)
                FcConfigDestroy(config);
        }
    };
    static Holder holder;
    return holder.config;
}

// Only an explicit false for outline or scalable rejects a TrueType font; a pattern that lacks
// either property is accepted.
bool isTrueTypeFormat(FcPattern* font)
{
    FcChar8* format = nullptr;
    if (FcPatternGetString(font, FC_FONTFORMAT, 0, &format) != FcResultMatch || !format)
        return false;
    if (std::strcmp(reinterpret_cast<const char*>(format), "TrueType") != 0)
        return false;
    FcBool outline = FcFalse;
    if (FcPatternGetBool(font, FC_OUTLINE, 0, &outline) == FcResultMatch && !outline)
        return false;
    FcBool scalable = FcFalse;
    if (FcPatternGetBool(font, FC_SCALABLE, 0, &scalable) == FcResultMatch && !scalable)
        return false;
    return true;
}

// A UTF-8 name as Windows-1252; false when the code page cannot hold it.
bool toCp1252(const char* utf8, std::string& out)
{
    // An empty conversion counts as failure, so no family is given an empty face name.
    std::wstring wide = utf8ToWide(utf8);
    if (wide.empty())
        return false;
    // One character outside the code page rejects the whole name instead of converting it with
    // losses.
    for (wchar_t ch : wide)
        if (!isCp1252Representable(ch))
            return false;
    out = wideToCp1252(wide);
    return true;
}

// The family names of a font, preferring the English ones.
std::vector<std::string> familyNames(FcPattern* font)
{
    std::vector<std::string> all;
    std::vector<std::string> english;
    // FC_FAMILY and FC_FAMILYLANG are indexed in parallel, so language i belongs to name i. The
    // language test is a prefix match, so both "en" and "en-us" count as English.
    for (int i = 0;; ++i) {
        FcChar8* name = nullptr;
        if (FcPatternGetString(font, FC_FAMILY, i, &name) != FcResultMatch || !name)
            break;
        all.emplace_back(reinterpret_cast<const char*>(name));
        FcChar8* lang = nullptr;
        if (FcPatternGetString(font, FC_FAMILYLANG, i, &lang) == FcResultMatch && lang &&
            std::strncmp(reinterpret_cast<const char*>(lang), "en", 2) == 0)
            english.push_back(all.back());
    }
    // When no name is tagged English, all names are returned, so the result is empty only for a
    // pattern with no family.
    return english.empty() ? all : english;
}

// The name the font is listed under: its last (English) family name, which is
// the legacy family name of the font's naming table (the typographic family,
// when the font has one, comes first).
std::string listedFamily(FcPattern* font)
{
    std::vector<std::string> names = familyNames(font);
    return names.empty() ? std::string() : names.back();
}

bool equalsNoCaseUtf8(const std::string& a, const std::string& b)
{
    return equalsNoCase(utf8ToWide(a), utf8ToWide(b));
}

uint8_t charsetOf(FcPattern* font, FT_Face face)
{
    // A Microsoft symbol charmap settles the charset before any coverage test. Without a face,
    // only fontconfig's charset is consulted.
    if (face) {
        for (int i = 0; i < face->num_charmaps; ++i)
            if (face->charmaps[i]->encoding == FT_ENCODING_MS_SYMBOL)
                return kSymbolCharset;
    }
    FcCharSet* set = nullptr;
    if (FcPatternGetCharSet(font, FC_CHARSET, 0, &set) != FcResultMatch || !set)
        return kAnsiCharset;
    // A font that covers both Latin letter probes and the accented one is ANSI, even when it also
    // covers other scripts.
    if (FcCharSetHasChar(set, 'A') && FcCharSetHasChar(set, 'z') && FcCharSetHasChar(set, 0xE9))
        return kAnsiCharset;
    struct Probe {
        FcChar32 ch;
        uint8_t charset;
    };
    static const Probe probes[] = {
        {0x0410, 204}, // Cyrillic
        {0x0391, 161}, // Greek
        {0x05D0, 177}, // Hebrew
        {0x0627, 178}, // Arabic
        {0x0E01, 222}, // Thai
        {0x3042, 128}, // Japanese
        {0xAC00, 129}, // Korean
        {0x4E00, 134}, // Chinese
    };
    // The first probe the font covers wins, so the table order decides for fonts with several
    // scripts. For example, a font with both kana and ideographs reports the Japanese value.
    for (const Probe& p : probes)
        if (FcCharSetHasChar(set, p.ch))
            return p.charset;
    return kAnsiCharset;
}

int fcWeightToWindows(int fcWeight)
{
    // Converts from fontconfig's weight scale to the OpenType 1 to 1000 scale, so FC_WEIGHT_BOLD
    // becomes 700. A non-positive result falls back to normal.
    int w = FcWeightToOpenType(fcWeight);
    return w > 0 ? w : kWeightNormal;
}

FontMetrics metricsOf(FcPattern* font, FT_Face face)
{
    FontMetrics m;
    int fcWeight = FC_WEIGHT_REGULAR;
    FcPatternGetInteger(font, FC_WEIGHT, 0, &fcWeight);
    int slant = FC_SLANT_ROMAN;
    FcPatternGetInteger(font, FC_SLANT, 0, &slant);
    m.tmWeight = fcWeightToWindows(fcWeight);
    // Any slant other than roman counts as italic, oblique included.
    m.tmItalic = slant != FC_SLANT_ROMAN ? 1 : 0;
    m.tmCharSet = charsetOf(font, face);
    m.tmPitchAndFamily = kTmpfVector | kTmpfTrueType;
    // Without a face the pitch cannot be checked, so the font is reported as variable pitch.
    if (!face || !FT_IS_FIXED_WIDTH(face))
        m.tmPitchAndFamily |= kTmpfVariablePitch;
    // The regular bit needs both upright and below 700. A 600-weight upright font is therefore
    // regular, not bold.
    m.ntmFlags = (m.tmItalic ? kNtmItalic : 0u) | (m.tmWeight >= kWeightBold ? kNtmBold : 0u);
    if (!m.tmItalic && m.tmWeight < kWeightBold)
        m.ntmFlags |= kNtmRegular;
    if (m.tmCharSet == kSymbolCharset) {
        m.tmFirstChar = 0x20;
        m.tmLastChar = 0xFF;
        m.tmDefaultChar = 0x1F;
        m.tmBreakChar = 0x20;
    }
    if (!face)
        return m;
    m.ntmSizeEM = face->units_per_EM;
    int32_t ascent = face->ascender;
    int32_t descent = -face->descender;
    // The hhea line gap. FreeType's height is ascender minus descender plus the gap, and its
    // descender is negative.
    int32_t lineGap = face->height - (face->ascender - face->descender);
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    // FreeType marks a missing OS/2 table with version 0xFFFF. Only a real table replaces the hhea
    // ascent and descent with the Windows ones.
    if (os2 && os2->version != 0xFFFF) {
        ascent = os2->usWinAscent;
        descent = os2->usWinDescent;
        m.tmAveCharWidth = os2->xAvgCharWidth;
        if (os2->usWeightClass > 0)
            m.tmWeight = os2->usWeightClass;
    }
    m.tmAscent = ascent;
    m.tmDescent = descent;
    m.tmHeight = ascent + descent;
    // Example: 2048 units per em, hhea 1854/-434/2355, and Windows ascent and descent of 1854 and
    // 434 give height 2288, internal leading 240 and external leading 67.
    m.tmInternalLeading = std::max(0, m.tmHeight - static_cast<int32_t>(face->units_per_EM));
    int32_t hheaHeight = face->ascender - face->descender;
    m.tmExternalLeading = std::max(0, lineGap - (m.tmHeight - hheaHeight));
    m.tmMaxCharWidth = face->max_advance_width;
    // Half the widest advance stands in when the OS/2 table is missing or reports zero.
    if (m.tmAveCharWidth == 0)
        m.tmAveCharWidth = m.tmMaxCharWidth / 2;
    m.ntmCellHeight = static_cast<uint32_t>(m.tmHeight);
    m.ntmAvgWidth = static_cast<uint32_t>(m.tmAveCharWidth);
    return m;
}

// The fonts fontconfig sorts for a pattern, best first, left to the caller to destroy.
FcFontSet* sortedFonts(FcPattern* pattern)
{
    // Both substitutions change the caller's pattern in place. firstTrueType later prepares each
    // candidate with this same pattern.
    FcConfigSubstitute(fontConfig(), pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // With trim false, every font stays in the sorted set, not only those that add coverage.
    return FcFontSort(fontConfig(), pattern, FcFalse, nullptr, &result);
}

// The first TrueType font of a sorted set, rendered with the pattern; the
// font's own weight and slant (before any synthetic bold or italic the
// rendering asks for) in weight and slant.
FcPattern* firstTrueType(FcPattern* pattern, FcFontSet* set, int* weight = nullptr, int* slant = nullptr)
{
    if (!set)
        return nullptr;
    for (int i = 0; i < set->nfont; ++i) {
        // The prepared pattern is new. It is either returned for the caller to destroy, or
        // destroyed before the next candidate.
        FcPattern* prepared = FcFontRenderPrepare(fontConfig(), pattern, set->fonts[i]);
        if (!prepared)
            continue;
        if (isTrueTypeFormat(prepared)) {
            if (weight)
                FcPatternGetInteger(set->fonts[i], FC_WEIGHT, 0, weight);
            if (slant)
                FcPatternGetInteger(set->fonts[i], FC_SLANT, 0, slant);
            return prepared;
        }
        FcPatternDestroy(prepared);
    }
    return nullptr;
}

// The name by which a matched font is known to the program: the requested
// name when the font carries it, else its listed family.
std::string knownName(FcPattern* font, const std::string& requestedUtf8)
{
    // English names are tried first, so the preferred spelling wins. The second loop reaches names
    // in other languages, which familyNames drops whenever an English name exists.
    for (const std::string& name : familyNames(font))
        if (equalsNoCaseUtf8(name, requestedUtf8))
            return name;
    for (int i = 0;; ++i) {
        FcChar8* name = nullptr;
        if (FcPatternGetString(font, FC_FAMILY, i, &name) != FcResultMatch || !name)
            break;
        if (equalsNoCaseUtf8(reinterpret_cast<const char*>(name), requestedUtf8))
            return reinterpret_cast<const char*>(name);
    }
    return listedFamily(font);
}

struct FreeTypeLibrary {
    FT_Library library = nullptr;
    // On failure library stays null, and callers check it before creating faces.
    FreeTypeLibrary() { FT_Init_FreeType(&library); }
    ~FreeTypeLibrary()
    {
        if (library)
            FT_Done_FreeType(library);
    }
};

int64_t clampedFixed(int64_t v26dot6)
{
    // Multiplying by 1024 moves from 6 to 16 fraction bits: 640 (10 pixels) becomes 655360. Values
    // beyond about 32767 pixels saturate instead of wrapping.
    int64_t v = v26dot6 * 1024; // 26.6 to 16.16
    v = std::min<int64_t>(v, std::numeric_limits<int32_t>::max());
    v = std::max<int64_t>(v, std::numeric_limits<int32_t>::min());
    return v;
}

void putU16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void putU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Patches four bytes that were already written, little-endian; at + 4 must not exceed the size.
void setU32(std::vector<uint8_t>& out, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

} // namespace

// ---- enumeration and substitutes -------------------------------------------------------

std::vector<FontFamily> EnumerateTrueTypeFamilies()
{
    std::vector<FontFamily> families;
    if (!fontConfig())
        return families;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // The object set names every property read later: file and index to open the face, and charset
    // for charsetOf. Properties left out would be missing from the listed patterns.
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, FC_STYLE, FC_WEIGHT, FC_SLANT, FC_FILE,
                                            FC_INDEX, FC_FONTFORMAT, FC_OUTLINE, FC_SCALABLE, FC_CHARSET,
                                            static_cast<char*>(nullptr));
    FcFontSet* set = FcFontList(fontConfig(), pattern, objects);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    if (!set)
        return families;

    // The regular style of every family: the weight nearest to regular, upright first.
    struct Best {
        FcPattern* font = nullptr;
        int score = std::numeric_limits<int>::max();
    };
    std::map<std::wstring, std::pair<std::string, Best>> byName; // folded name -> (name, best)
    for (int i = 0; i < set->nfont; ++i) {
        FcPattern* font = set->fonts[i];
        if (!isTrueTypeFormat(font))
            continue;
        std::string name;
        if (!toCp1252(listedFamily(font).c_str(), name))
            continue;
        int weight = FC_WEIGHT_REGULAR;
        FcPatternGetInteger(font, FC_WEIGHT, 0, &weight);
        int slant = FC_SLANT_ROMAN;
        FcPatternGetInteger(font, FC_SLANT, 0, &slant);
        // Slanted styles carry a 1000 penalty so that upright ones are preferred. Among those, the
        // style nearest regular weight wins; regular upright scores 0.
        int score = std::abs(weight - FC_WEIGHT_REGULAR) + (slant != FC_SLANT_ROMAN ? 1000 : 0);
        // The key folds case, so spellings that differ only in case merge into one entry and the
        // map orders families case-insensitively. The first spelling seen becomes the face name.
        std::wstring key;
        for (wchar_t ch : cp1252ToWide(name))
            key.push_back(foldCase(ch));
        auto& entry = byName[key];
        if (entry.first.empty())
            entry.first = name;
        // The comparison is strict, so on a tie the font listed first is kept.
        if (score < entry.second.score)
            entry.second = Best{font, score};
    }

    // One library serves every face here. Each face is closed as soon as its metrics are read.
    FreeTypeLibrary ft;
    for (auto& [key, entry] : byName) {
        FontFamily family;
        family.faceName = entry.first;
        family.fontType = kTrueTypeFontType;
        FcPattern* font = entry.second.font;
        FT_Face face = nullptr;
        FcChar8* file = nullptr;
        int index = 0;
        FcPatternGetInteger(font, FC_INDEX, 0, &index);
        if (ft.library && FcPatternGetString(font, FC_FILE, 0, &file) == FcResultMatch && file)
            FT_New_Face(ft.library, reinterpret_cast<const char*>(file), index & 0xFFFF, &face);
        family.metrics = metricsOf(font, face);
        if (face)
            FT_Done_Face(face);
        families.push_back(std::move(family));
    }
    // The set is destroyed only now because each Best points into it.
    FcFontSetDestroy(set);
    return families;
}

namespace {

// The family fontconfig picks for a face name as it stands (may be the
// machine's catch-all for a name it knows nothing of); empty when none.
std::string matchedFamily(const std::string& utf8)
{
    FcPattern* pattern = FcPatternCreate();
    // No weight or slant is added, so the result reflects only family matching and aliasing.
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(utf8.c_str()));
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcFontSet* set = sortedFonts(pattern);
    FcPattern* font = firstTrueType(pattern, set);
    std::string result;
    if (font) {
        result = knownName(font, utf8);
        FcPatternDestroy(font);
    }
    if (set)
        FcFontSetDestroy(set);
    FcPatternDestroy(pattern);
    return result;
}

} // namespace

std::string SubstituteFontFamily(const std::string& faceName)
{
    if (faceName.empty() || !fontConfig())
        return {};
    // Face names are Windows-1252, but fontconfig takes UTF-8.
    const std::string utf8 = wideToUtf8(cp1252ToWide(faceName));
    const std::string family = matchedFamily(utf8);
    // A match that equals the requested name needs no probe. Any other match is compared with what
    // fontconfig gives for a name no font carries, and equality with that catch-all yields empty.
    if (family.empty())
        return {};
    // fontconfig answers every name with some font; what it gives for a name
    // no font or alias can carry is its catch-all, not a substitute.
    if (!equalsNoCaseUtf8(family, utf8) && family == matchedFamily("Tarnvik-catch-all-probe-0x7f3a"))
        return {};
    // A substitute whose name Windows-1252 cannot hold is dropped instead of being returned in
    // lossy form.
    std::string name;
    return toCp1252(family.c_str(), name) ? name : std::string();
}

int32_t ScreenLogPixelsY()
{
    return 96;
}

int32_t MulDiv(int32_t a, int32_t b, int32_t c)
{
    if (c == 0)
        return -1;
    // The product is taken in 64 bits, so a * b cannot overflow before the division.
    int64_t p = static_cast<int64_t>(a) * b;
    int64_t q = p / c;
    // Division truncates toward zero, so r takes the sign of p. For example, MulDiv(5, 1, 2) gives
    // q 2 and r 1, then 3; MulDiv(-5, 1, 2) gives -2 and -1, then -3; MulDiv(12, 96, 72) gives
    // exactly 16.
    int64_t r = p % c;
    // Round half away from zero.
    if (2 * std::llabs(r) >= std::llabs(static_cast<int64_t>(c)))
        q += ((p < 0) != (c < 0)) ? -1 : 1;
    // Out-of-range results return -1, the same value a zero divisor gives.
    if (q > std::numeric_limits<int32_t>::max() || q < std::numeric_limits<int32_t>::min())
        return -1;
    return static_cast<int32_t>(q);
}

// ---- native outline -----------------------------------------------------------------------

bool BuildNativeOutline(const RawOutline& raw, std::vector<uint8_t>& out)
{
    // The output is cleared here and again on every failure, so a false return always leaves it
    // empty.
    out.clear();
    const size_t n = raw.x.size();
    // An empty cubic means no cubic points. Any other length that differs from x rejects the
    // input.
    if (raw.y.size() != n || raw.onCurve.size() != n || (!raw.cubic.empty() && raw.cubic.size() != n))
        return false;
    struct Record {
        uint16_t type;
        std::vector<std::pair<int32_t, int32_t>> points;
    };
    // first is the index where the current contour starts. Points past the last end are ignored,
    // and with no contour ends the result is true with an empty buffer.
    size_t first = 0;
    for (int32_t endIndex : raw.contourEnds) {
        // This check guarantees that count is at least 1, so at(count - 1) below stays in range.
        if (endIndex < 0 || static_cast<size_t>(endIndex) < first || static_cast<size_t>(endIndex) >= n) {
            out.clear();
            return false;
        }
        const size_t last = static_cast<size_t>(endIndex);
        const size_t count = last - first + 1;
        // A cubic control point anywhere in the contour rejects the whole outline, since only
        // lines and quadratic splines are written.
        for (size_t i = first; i <= last; ++i)
            if (!raw.cubic.empty() && raw.cubic[i]) {
                out.clear();
                return false;
            }
        auto at = [&](size_t k) { return std::make_pair(raw.x[first + k], raw.y[first + k]); };
        auto on = [&](size_t k) { return raw.onCurve[first + k] != 0; };

        std::pair<int32_t, int32_t> start;
        size_t seqBegin = 0;
        size_t seqEnd = count; // exclusive
        // A real start point is removed from the visited run so that no point is visited twice.
        // When both ends are off the curve, the start is their midpoint, summed in 64 bits.
        if (on(0)) {
            start = at(0);
            seqBegin = 1;
        } else if (on(count - 1)) {
            start = at(count - 1);
            seqEnd = count - 1;
        } else {
            auto a = at(count - 1);
            auto b = at(0);
            start = {static_cast<int32_t>((static_cast<int64_t>(a.first) + b.first) / 2),
                     static_cast<int32_t>((static_cast<int64_t>(a.second) + b.second) / 2)};
        }

        std::vector<Record> records;
        size_t current = SIZE_MAX; // the open record, SIZE_MAX when none
        // An on-curve point after off-curve ones ends the open spline. A run of on-curve points
        // extends one line record. Example: on, off, on gives start at point 0 and one spline of
        // points 1 and 2.
        auto visit = [&](std::pair<int32_t, int32_t> p, bool onCurve, bool closing) {
            const bool openSpline = current != SIZE_MAX && records[current].type == kCurveQuadSpline;
            const bool openLine = current != SIZE_MAX && records[current].type == kCurveLine;
            if (onCurve) {
                if (openSpline) {
                    records[current].points.push_back(p);
                    current = SIZE_MAX;
                } else if (closing) {
                    // the line back to the start is implied
                } else if (openLine) {
                    records[current].points.push_back(p);
                } else {
                    records.push_back(Record{kCurveLine, {p}});
                    current = records.size() - 1;
                }
            } else if (openSpline) {
                records[current].points.push_back(p);
            } else {
                records.push_back(Record{kCurveQuadSpline, {p}});
                current = records.size() - 1;
            }
        };
        for (size_t k = seqBegin; k < seqEnd; ++k)
            visit(at(k), on(k), false);
        // The closing visit ends an open spline at the start point, which is how a contour of only
        // off-curve points closes. If a line is open, the line back to the start stays implied.
        visit(start, true, true);

        // cb is written as 0 and patched after the records. Coordinates go out as unsigned bit
        // patterns, so negative values stay in two's complement.
        const size_t headerAt = out.size();
        putU32(out, 0);
        putU32(out, kPolygonTypeTrueType);
        putU32(out, static_cast<uint32_t>(start.first));
        putU32(out, static_cast<uint32_t>(start.second));
        for (const Record& r : records) {
            if (r.points.size() > 0xFFFF) {
                out.clear();
                return false;
            }
            putU16(out, r.type);
            putU16(out, static_cast<uint16_t>(r.points.size()));
            for (const auto& p : r.points) {
                putU32(out, static_cast<uint32_t>(p.first));
                putU32(out, static_cast<uint32_t>(p.second));
            }
        }
        // cb covers the 16-byte header and this contour's records; one line record with one point
        // gives 16 + 4 + 8 = 28.
        setU32(out, headerAt, static_cast<uint32_t>(out.size() - headerAt));
        first = last + 1;
    }
    return true;
}

// ---- faces ---------------------------------------------------------------------------------------

struct TrueTypeFace::Impl {
    // ~Impl's body closes the face before the ft member releases the library.
    FreeTypeLibrary ft;
    FT_Face face = nullptr;
    // Set only when the face has no Unicode charmap but does have a symbol one; loadGlyph uses it
    // to retry lookups.
    bool symbol = false;
    // Zero unless bold is synthetic. Open then sets ppem * 64 / 24, which is 64 (one pixel) at 24
    // pixels per em.
    FT_Pos boldStrength = 0; // 26.6
    ~Impl()
    {
        if (face)
            FT_Done_Face(face);
    }
};

TrueTypeFace::TrueTypeFace(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

TrueTypeFace::~TrueTypeFace() = default;

std::unique_ptr<TrueTypeFace> TrueTypeFace::Open(const FontRequest& request, std::string* error)
{
    auto fail = [&](const std::string& why) -> std::unique_ptr<TrueTypeFace> {
        if (error)
            *error = why;
        return nullptr;
    };
    if (!fontConfig())
        return fail("fontconfig cannot be initialised");
    // From 550 the pattern asks fontconfig for bold; below that it asks for regular.
    const bool bold = request.weight >= 550;
    std::string utf8 = wideToUtf8(cp1252ToWide(request.faceName));
    FcPattern* pattern = FcPatternCreate();
    // An empty face name adds no family, so fontconfig picks its default.
    if (!utf8.empty())
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(utf8.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, request.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcFontSet* set = sortedFonts(pattern);
    int weight = FC_WEIGHT_REGULAR;
    int slant = FC_SLANT_ROMAN;
    FcPattern* font = firstTrueType(pattern, set, &weight, &slant);
    if (set)
        FcFontSetDestroy(set);
    FcPatternDestroy(pattern);
    if (!font)
        return fail("no TrueType font matches \"" + utf8 + "\"");

    FcChar8* file = nullptr;
    int index = 0;
    // These results are not checked. A missing file leaves path empty, which is caught below, and
    // a missing index stays 0.
    FcPatternGetString(font, FC_FILE, 0, &file);
    FcPatternGetInteger(font, FC_INDEX, 0, &index);
    std::string path = file ? reinterpret_cast<const char*>(file) : "";
    // The name and path are copied before the pattern that holds them is destroyed.
    std::string known = knownName(font, utf8);
    FcPatternDestroy(font);
    if (path.empty())
        return fail("the font for \"" + utf8 + "\" has no file");

    auto impl = std::make_unique<Impl>();
    if (!impl->ft.library)
        return fail("FreeType cannot be initialised");
    // A face created here is released by ~Impl even on the failure returns that follow.
    if (FT_New_Face(impl->ft.library, path.c_str(), index & 0xFFFF, &impl->face) != 0 || !impl->face)
        return fail("cannot open the font file " + path);
    FT_Face face = impl->face;
    if (!FT_IS_SCALABLE(face))
        return fail("the font file " + path + " has no outlines");
    // Unicode is preferred, with the symbol charmap as fallback. A face with neither keeps the
    // charmap FreeType chose.
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) {
        if (FT_Select_Charmap(face, FT_ENCODING_MS_SYMBOL) == 0)
            impl->symbol = true;
    }

    double ppem = 0.0;
    if (request.height < 0) {
        ppem = -static_cast<double>(request.height);
    } else if (request.height > 0) {
        // A positive height is a cell height. For example, 20 with 2048 units per em and a Windows
        // ascent plus descent of 2288 gives about 17.9 pixels per em.
        double cell = face->ascender - face->descender;
        auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0)
            cell = os2->usWinAscent + os2->usWinDescent;
        if (cell <= 0)
            cell = face->units_per_EM;
        ppem = request.height * static_cast<double>(face->units_per_EM) / cell;
    } else {
        // Height 0 means 12 points at 96 dpi: MulDiv(12, 96, 72) gives 16 pixels per em.
        ppem = MulDiv(12, ScreenLogPixelsY(), 72);
    }
    ppem = std::clamp(ppem, 1.0, 16000.0);
    // At 72 dpi a point equals a pixel, so the 26.6 size is the pixel size; 16 ppem becomes 1024.
    if (FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(ppem * 64.0)), 72, 72) != 0)
        return fail("cannot scale the font file " + path);

    std::unique_ptr<TrueTypeFace> result(new TrueTypeFace(std::move(impl)));
    result->path_ = path;
    result->pixelsPerEm_ = ppem;
    std::string family;
    // When Windows-1252 cannot hold the name, the lossy conversion still gives the face some
    // family name.
    if (!toCp1252(known.c_str(), family))
        family = wideToCp1252(utf8ToWide(known));
    result->family_ = family;
    // A request that differs only in case, or an empty request, is not a substitution.
    result->substituted_ =
        !request.faceName.empty() && !equalsNoCase(cp1252ToWide(request.faceName), cp1252ToWide(family));
    // Synthetic bold applies only when the matched font is lighter than demibold. Synthetic italic
    // applies only when the font is upright, so an oblique font counts as slanted.
    result->syntheticBold_ = bold && weight < FC_WEIGHT_DEMIBOLD;
    result->syntheticItalic_ = request.italic && slant == FC_SLANT_ROMAN;
    if (result->syntheticBold_)
        result->impl_->boldStrength = static_cast<FT_Pos>(std::lround(ppem * 64.0 / 24.0));
    return result;
}

bool TrueTypeFace::loadGlyph(uint32_t character)
{
    FT_Face face = impl_->face;
    // Symbol fonts keep their characters at 0xF000 plus the code, so 0x41 is retried as 0xF041. A
    // glyph still at 0 loads the missing-character glyph.
    FT_UInt glyph = FT_Get_Char_Index(face, character);
    if (glyph == 0 && impl_->symbol && character < 0x100)
        glyph = FT_Get_Char_Index(face, 0xF000u | character);
    // Without hinting, the outline stays at exactly the scale Open set, which matches the linear
    // advance.
    if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING) != 0)
        return false;
    if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return false;
    FT_Outline* outline = &face->glyph->outline;
    // In 16.16, the shear adds a fixed fraction of y to x, so points slant right in proportion to
    // their height above the baseline.
    if (syntheticItalic_) {
        FT_Matrix shear{0x10000, 0x0366A, 0, 0x10000}; // about 12 degrees
        FT_Outline_Transform(outline, &shear);
    }
    // Glyphs without contours, such as a space, skip emboldening. The shear runs first, so the
    // thickening follows the slanted outline.
    if (impl_->boldStrength > 0 && outline->n_contours > 0) {
        FT_Outline_Embolden(outline, impl_->boldStrength);
    }
    return true;
}

int32_t TrueTypeFace::CharAdvance(uint32_t character)
{
    if (!loadGlyph(character))
        return -1;
    // linearHoriAdvance is the unhinted advance in 16.16 pixels. The 26.6 bold strength is added
    // because emboldening widens the glyph; 655360 with no bold is 10 pixels.
    double advance = static_cast<double>(impl_->face->glyph->linearHoriAdvance) / 65536.0;
    advance += static_cast<double>(impl_->boldStrength) / 64.0;
    return static_cast<int32_t>(std::lround(advance));
}

bool TrueTypeFace::buildOutline(uint32_t character, std::vector<uint8_t>& out)
{
    out.clear();
    if (!loadGlyph(character))
        return false;
    const FT_Outline& outline = impl_->face->glyph->outline;
    RawOutline raw;
    const size_t n = outline.n_points > 0 ? static_cast<size_t>(outline.n_points) : 0;
    raw.x.reserve(n);
    raw.y.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        // Points come in 26.6 pixels relative to the pen origin with Y up; clampedFixed turns them
        // into 16.16.
        raw.x.push_back(static_cast<int32_t>(clampedFixed(outline.points[i].x)));
        raw.y.push_back(static_cast<int32_t>(clampedFixed(outline.points[i].y)));
        const int tag = FT_CURVE_TAG(outline.tags[i]);
        raw.onCurve.push_back(tag == FT_CURVE_TAG_ON ? 1 : 0);
        raw.cubic.push_back(tag == FT_CURVE_TAG_CUBIC ? 1 : 0);
    }
    for (int c = 0; c < outline.n_contours; ++c)
        raw.contourEnds.push_back(outline.contours[c]);
    return BuildNativeOutline(raw, out);
}

uint32_t TrueTypeFace::GetNativeOutline(uint32_t character, uint8_t* buffer, uint32_t size)
{
    // The cache is reset before building, so a failed build never pairs an old character with a
    // buffer that buildOutline has already cleared.
    if (cachedCharacter_ != character) {
        cachedCharacter_ = -1;
        if (!buildOutline(character, cachedOutline_))
            return kGlyphOutlineError;
        cachedCharacter_ = character;
    }
    // This bound keeps the size from overflowing the return value or equalling kGlyphOutlineError.
    if (cachedOutline_.size() > std::numeric_limits<uint32_t>::max() - 1)
        return kGlyphOutlineError;
    const auto needed = static_cast<uint32_t>(cachedOutline_.size());
    if (needed == 0 || buffer == nullptr || size == 0)
        return needed;
    // A buffer that is too small fails without being written, but the outline stays cached for a
    // retry.
    if (size < needed)
        return kGlyphOutlineError;
    std::memcpy(buffer, cachedOutline_.data(), needed);
    return needed;
}

std::vector<uint8_t> TrueTypeFace::NativeOutline(uint32_t character)
{
    std::vector<uint8_t> out;
    // The call with no buffer builds and caches the outline, and the cache is then copied out.
    if (GetNativeOutline(character, nullptr, 0) == kGlyphOutlineError)
        return out;
    return cachedOutline_;
}

} // namespace platform
