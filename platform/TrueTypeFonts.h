#pragma once
// TrueType fonts of the machine, on fontconfig and FreeType: the list of
// installed scalable TrueType families with their text metrics, a face opened
// at a logical size with bold and italic, the advance of one character and the
// native outline of one character.
//
// The native outline is the buffer the program has always read: per contour a
// polygon header followed by curve records, all little-endian, coordinates in
// 16.16 fixed point relative to the pen origin on the baseline, Y up:
//
//   polygon header  uint32 cb (bytes of the header and its records),
//                   uint32 type (24), int32 x, int32 y (the start point)
//   curve record    uint16 type (1 line, 2 quadratic spline), uint16 count,
//                   count points of int32 x, int32 y
//
// A contour starts on an on-curve point, or on the midpoint of its last and
// first points when both are off the curve. A run of on-curve points is one
// line record; a run of off-curve points is one spline record that ends with
// the on-curve point after the run (the on-curve points between two off-curve
// ones are implied midpoints). The closing line back to the start point is
// implied and not written.
//
// Face names are narrow Windows-1252 texts, as the program keeps them.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// Font-type bits of an enumerated font.
inline constexpr int32_t kRasterFontType = 0x1;
inline constexpr int32_t kDeviceFontType = 0x2;
inline constexpr int32_t kTrueTypeFontType = 0x4;

// Character sets of the metrics.
inline constexpr uint8_t kAnsiCharset = 0;
inline constexpr uint8_t kDefaultCharset = 1;
inline constexpr uint8_t kSymbolCharset = 2;

// Weights.
inline constexpr int32_t kWeightNormal = 400;
inline constexpr int32_t kWeightBold = 700;

// The result of a failed outline or size query.
inline constexpr uint32_t kGlyphOutlineError = 0xFFFFFFFFu;

// Native outline constants.
inline constexpr uint32_t kPolygonTypeTrueType = 24;
inline constexpr uint16_t kCurveLine = 1;
inline constexpr uint16_t kCurveQuadSpline = 2;
inline constexpr uint16_t kCurveCubicSpline = 3;

// Text metrics of a font family as the enumeration reports them, in font
// design units (ntmSizeEM units per em). Field names as the program reads them.
struct FontMetrics {
    int32_t tmHeight = 0;
    int32_t tmAscent = 0;
    int32_t tmDescent = 0;
    int32_t tmInternalLeading = 0;
    int32_t tmExternalLeading = 0;
    int32_t tmAveCharWidth = 0;
    int32_t tmMaxCharWidth = 0;
    int32_t tmWeight = kWeightNormal;
    int32_t tmOverhang = 0;
    int32_t tmDigitizedAspectX = 96;
    int32_t tmDigitizedAspectY = 96;
    uint8_t tmFirstChar = 0x20;
    uint8_t tmLastChar = 0xFF;
    uint8_t tmDefaultChar = 0x1F;
    uint8_t tmBreakChar = 0x20;
    uint8_t tmItalic = 0;
    uint8_t tmUnderlined = 0;
    uint8_t tmStruckOut = 0;
    uint8_t tmPitchAndFamily = 0;
    uint8_t tmCharSet = kAnsiCharset;
    uint32_t ntmFlags = 0;
    uint32_t ntmSizeEM = 0;
    uint32_t ntmCellHeight = 0;
    uint32_t ntmAvgWidth = 0;
};

// ntmFlags bits.
inline constexpr uint32_t kNtmItalic = 0x01;
inline constexpr uint32_t kNtmBold = 0x20;
inline constexpr uint32_t kNtmRegular = 0x40;
// tmPitchAndFamily bits.
inline constexpr uint8_t kTmpfVariablePitch = 0x01;
inline constexpr uint8_t kTmpfVector = 0x02;
inline constexpr uint8_t kTmpfTrueType = 0x04;

struct FontFamily {
    std::string faceName; // Windows-1252
    FontMetrics metrics;  // of the family's regular style
    int32_t fontType = kTrueTypeFontType;
};

// The installed scalable TrueType families (fonts in another outline format
// left out), one entry per family, sorted by face name without regard to
// letter case. Families whose name Windows-1252 cannot hold are left out.
std::vector<FontFamily> EnumerateTrueTypeFamilies();

// The TrueType family that fontconfig uses for a face name (its substitutes:
// Liberation Sans for Arial, Liberation Serif for Times New Roman, Liberation
// Mono for Courier New, ...); the name itself when it is installed; empty when
// no TrueType family matches or fontconfig knows no substitute for the name
// (it would only give its catch-all font).
std::string SubstituteFontFamily(const std::string& faceName);

// Logical pixels per inch of the screen, vertically (the device the program
// measures its TrueType fonts on).
int32_t ScreenLogPixelsY();

// a * b / c rounded half away from zero, as the Windows helper computes it;
// -1 when c is 0.
int32_t MulDiv(int32_t a, int32_t b, int32_t c);

// The request for a face, as a logical font of the program gives it.
struct FontRequest {
    std::string faceName; // Windows-1252
    // Negative: the character (em) height in pixels; positive: the cell
    // height (ascent plus descent); 0: 12 points on the screen.
    int32_t height = 0;
    int32_t weight = 0; // 0 or below 550: normal; from 550: bold
    bool italic = false;
    uint8_t charSet = kAnsiCharset;
};

// Where a face reads its outlines from: the native outline of one character
// (a Unicode code point). Implemented by TrueTypeFace; tests give hand-built buffers.
class GlyphOutlineSource {
public:
    virtual ~GlyphOutlineSource() = default;
    // With buffer null (or size 0) returns the size of the outline; otherwise
    // fills buffer with it when size is at least that, and returns the size.
    // 0 for a character without outline; kGlyphOutlineError on failure.
    virtual uint32_t GetNativeOutline(uint32_t character, uint8_t* buffer, uint32_t size) = 0;
};

// One face opened at one size. Not copyable; single-threaded.
class TrueTypeFace : public GlyphOutlineSource {
public:
    ~TrueTypeFace() override;
    TrueTypeFace(const TrueTypeFace&) = delete;
    TrueTypeFace& operator=(const TrueTypeFace&) = delete;

    // Opens the face that fontconfig matches to the request (a missing face
    // name goes through its substitutes); null with a reason in error when
    // nothing usable matches.
    static std::unique_ptr<TrueTypeFace> Open(const FontRequest& request, std::string* error = nullptr);

    // The family actually opened (Windows-1252) and the file it came from.
    const std::string& familyName() const { return family_; }
    const std::string& filePath() const { return path_; }
    // True when the opened family is not the one requested.
    bool substituted() const { return substituted_; }
    // Bold or italic drawn by slanting or thickening a face that lacks them.
    bool syntheticBold() const { return syntheticBold_; }
    bool syntheticItalic() const { return syntheticItalic_; }
    // Pixels per em of the opened size.
    double pixelsPerEm() const { return pixelsPerEm_; }

    // The advance of the one-character string in whole pixels (a character
    // the face lacks gets the advance of its missing-character glyph); -1 on
    // failure.
    int32_t CharAdvance(uint32_t character);

    uint32_t GetNativeOutline(uint32_t character, uint8_t* buffer, uint32_t size) override;
    // The outline as a vector (empty for a character without outline and on failure).
    std::vector<uint8_t> NativeOutline(uint32_t character);

private:
    struct Impl;
    explicit TrueTypeFace(std::unique_ptr<Impl> impl);
    bool loadGlyph(uint32_t character);
    bool buildOutline(uint32_t character, std::vector<uint8_t>& out);

    std::unique_ptr<Impl> impl_;
    std::string family_;
    std::string path_;
    bool substituted_ = false;
    bool syntheticBold_ = false;
    bool syntheticItalic_ = false;
    double pixelsPerEm_ = 0.0;
    // The last outline built, kept for the fill call after the size query.
    int64_t cachedCharacter_ = -1;
    std::vector<uint8_t> cachedOutline_;
};

// Builds the native outline buffer from the raw points of an outline: per
// contour, the points from the index after the previous contour's end up to
// and including contourEnds[i]; onCurve tells the on-curve points; x and y in
// 16.16 fixed point. False (out left empty) when a contour end is out of range
// or out of order, or a point is a cubic control point (cubic[i] set).
struct RawOutline {
    std::vector<int32_t> x;
    std::vector<int32_t> y;
    std::vector<uint8_t> onCurve;
    std::vector<uint8_t> cubic;
    std::vector<int32_t> contourEnds;
};
bool BuildNativeOutline(const RawOutline& raw, std::vector<uint8_t>& out);

} // namespace platform
