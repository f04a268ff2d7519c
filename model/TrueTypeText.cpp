/*
 * Turns a wide string into per-character glyph outlines taken from a TrueType face, scales them by
 * one of several layouts, and renders them along a straight baseline or around an arc, either to a
 * drawing surface or to one of the output passes. buildGlyphsFor opens the face from the font list
 * entry, flattens each character into move and line strokes, and only ever raises maxGlyphHeight.
 * Layout then derives per-glyph scales, offsets and widths from the measured widths and that
 * height, and sets W and H. DrawOrOutput walks the text, reversed when mirrored, and advances a
 * pen position by each rendered width. Serialize stores the narrow text, face name, wide text and
 * glyphs, and on loading resolves the face against the document's font list, falling back to a
 * substitute.
 */
#include "model/TrueTypeText.h"

#include "model/CMMDisplay.h"
#include "model/DocumentServices.h"
#include "model/MissingFontReport.h"
#include "model/GlyphOutline.h"
#include "model/PlaneGeometry.h"
#include "platform/MessageHook.h"
#include "platform/TextCodec.h"
#include "platform/TrueTypeFonts.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {


// An angle brought into [0, 2pi] by whole turns; exactly 2pi stays.
double wrapTurn(double a)
{
    // floor of an infinity or NaN would poison the result, so these come back unchanged. For
    // example, -pi/2 becomes 3pi/2 and 5pi becomes pi.
    if (!std::isfinite(a))
        return a;
    if (a < 0.0 || a > kTwoPi)
        a -= std::floor(a / kTwoPi) * kTwoPi;
    return a;
}

// Guards every division by a width, height or scale: zero and non-finite values are rejected.
bool usable(double v)
{
    return std::isfinite(v) && v != 0.0;
}

// The marks above these letters do not count toward the text's height.
bool hasMarkAbove(wchar_t c)
{
    return c == 229 || c == 228 || c == 246 || c == 197 || c == 196 || c == 214;
}

bool isEmptyRect(const platform::Rect& r)
{
    // A rectangle of zero width or height also counts as empty.
    return r.left >= r.right || r.top >= r.bottom;
}

// Windows' UnionRect: an empty rectangle adds nothing.
platform::Rect unionRect(const platform::Rect& a, const platform::Rect& b)
{
    if (isEmptyRect(a))
        return b;
    if (isEmptyRect(b))
        return a;
    return platform::Rect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                          std::max(a.bottom, b.bottom)};
}

// The device rectangle of world extents: each edge truncated to whole length
// units, then converted to pixels rounded half away from zero, normalised.
platform::Rect deviceExtents(const CDoubleRect& extents)
{
    const platform::Rect r = extents.ToRect();
    platform::Rect d{RoundToInt(theDisplay.ToDeviceX(r.left)), RoundToInt(theDisplay.ToDeviceY(r.top)),
                     RoundToInt(theDisplay.ToDeviceX(r.right)), RoundToInt(theDisplay.ToDeviceY(r.bottom))};
    // Orders the edges so that unionRect and isEmptyRect, which treat left >= right as empty, see
    // the rectangle the right way round.
    NormalizeRect(d);
    return d;
}

} // namespace

// ---- construction ------------------------------------------------------------------------

TrueTypeText::TrueTypeText() = default;

// A null text becomes empty. The glyphs are built here but not laid out, and W and H keep their
// defaults until Layout runs.
TrueTypeText::TrueTypeText(CFontList* f, const char* t, int32_t lines, const CFrasParams* p)
{
    kind = KindTrueType;
    text = platform::cp1252ToWide(t ? t : "");
    font = f;
    linesPerSpline = lines;
    BuildGlyphs();
    if (p)
        params = *p;
    layoutFlags = LayoutStretch;
    ratioWH = ratioHW = 1.0;
}

TrueTypeText::TrueTypeText(CFontList* f, const std::wstring& t, int32_t lines, const CFrasParams* p, int32_t flags,
                           double box)
{
    kind = KindTrueType;
    text = t;
    font = f;
    linesPerSpline = lines;
    BuildGlyphs();
    if (p)
        params = *p;
    // A zero W and H make layoutAspect treat the first layout as a new size rather than a resize.
    W = H = 0.0;
    layoutFlags = flags;
    boxWidth = box;
    ratioWH = ratioHW = 1.0;
}

TrueTypeText::TrueTypeText(const TrueTypeText& other) : TextObject()
{
    CopyParamsFrom(other);
    maxGlyphHeight = other.maxGlyphHeight;
    text = other.text;
    font = other.font;
    faceName = other.faceName;
    linesPerSpline = other.linesPerSpline;
    // The glyphs turn the opposite way to the text, as in SetAngle. Here angle is the one
    // CopyParamsFrom just took from the other text.
    const double glyphAngle = wrapTurn(0.0 - angle);
    glyphs.reserve(other.glyphs.size());
    for (const auto& g : other.glyphs) {
        glyphs.push_back(std::make_unique<CFontTecken>(*g, true));
        glyphs.back()->angle = glyphAngle;
    }
    UpdateRect();
    layoutFlags = other.layoutFlags;
}

// ---- text --------------------------------------------------------------------------------------

const char* TrueTypeText::GetText() const
{
    // Returns nullptr rather than an empty string for empty text. The pointer stays valid only
    // until the next call, because ansiText is reused.
    if (text.empty())
        return nullptr;
    ansiText.clear();
    for (wchar_t c : text)
        ansiText.push_back(static_cast<uint32_t>(c) < 256 ? static_cast<char>(static_cast<unsigned char>(c)) : '?');
    return ansiText.c_str();
}

bool TrueTypeText::SetText(const char* narrowText)
{
    return SetTextW(platform::cp1252ToWide(narrowText ? narrowText : ""));
}

bool TrueTypeText::SetTextW(const std::wstring& wideText)
{
    // Without a font nothing changes and the text stays as it was.
    if (!font)
        return false;
    const std::wstring old = text;
    text = wideText;
    // A face that cannot be opened fails before the glyphs are cleared, so restoring the old text
    // leaves text and glyphs matching.
    if (!BuildGlyphs()) {
        text = old;
        return false;
    }
    Relayout();
    return true;
}

void TrueTypeText::SetAngle(double a)
{
    // (An angle of 0 is 0, never -0; so is the glyphs'.)
    angle = a + 0.0;
    frame.SetAngle(angle);
    // Glyphs carry the negated angle, wrapped: a text angle of pi/2 gives glyphs 3pi/2.
    const double glyphAngle = wrapTurn(0.0 - angle);
    for (auto& g : glyphs)
        g->angle = glyphAngle;
}

// ---- glyphs ------------------------------------------------------------------------------------

bool TrueTypeText::BuildGlyphs()
{
    return buildGlyphsFor(text);
}

bool TrueTypeText::buildGlyphsFor(const std::wstring& characters)
{
    if (!font)
        return false;
    platform::FontRequest request;
    request.faceName = font->faceName;
    // Points are converted to pixels as size times DPI over 72. A size of 12 at 96 dpi gives 16,
    // requested as -16.
    request.height = -platform::MulDiv(kOutlinePointSize, platform::ScreenLogPixelsY(), 72);
    // Only exactly the bold weight is passed on; any other weight is requested as 0.
    request.weight = font->metrics.tmWeight == platform::kWeightBold ? platform::kWeightBold : 0;
    request.italic = font->metrics.tmItalic != 0;
    request.charSet = font->metrics.tmCharSet;
    std::unique_ptr<platform::TrueTypeFace> face = platform::TrueTypeFace::Open(request);
    if (!face)
        return false;

    glyphs.clear();
    // A nonpositive line count asks for 0 steps per curve.
    const uint32_t steps = linesPerSpline > 0 ? static_cast<uint32_t>(linesPerSpline) : 0u;
    const double glyphAngle = wrapTurn(0.0 - angle);
    for (wchar_t c : characters) {
        const auto code = static_cast<uint32_t>(c);
        const int32_t advance = face->CharAdvance(code);
        // A negative advance is stored as 0.
        auto glyph = std::make_unique<CFontTecken>(static_cast<int32_t>(code), advance > 0 ? advance : 0.0);
        // empty stays 1 only when the outline call returns points but a count of 0. Spaces and
        // characters without an outline are marked non-empty with no strokes.
        glyph->empty = 1;
        if (c == L' ') {
            glyph->empty = 0;
            glyphs.push_back(std::move(glyph));
            continue;
        }
        int32_t count = 0;
        std::unique_ptr<GlyphOutlinePoint[]> points = GetGlyphPolygon(*face, code, steps, count);
        if (!points) {
            glyph->empty = 0;
        } else {
            // maxGlyphHeight is only raised, never reset, so it holds the tallest outline point of
            // every text built so far.
            const bool countHeight = !hasMarkAbove(c);
            CFontTecken::StrokeList::List& strokes = glyph->strokes.Edit();
            strokes.reserve(strokes.size() + static_cast<size_t>(count));
            for (int32_t i = 0; i < count; ++i) {
                const GlyphOutlinePoint& p = points[i];
                // A point with flag 0 starts a new contour; any other flag continues it with a
                // line.
                strokes.emplace_back(p.flag == 0 ? CFontLines::Move : CFontLines::Line, p.x, p.y);
                glyph->empty = 0;
                if (countHeight && p.y > maxGlyphHeight)
                    maxGlyphHeight = p.y;
            }
            glyph->strokes.ShareEqual();
        }
        glyph->angle = glyphAngle;
        glyphs.push_back(std::move(glyph));
    }
    return true;
}

// ---- measuring ---------------------------------------------------------------------------------

double TrueTypeText::ShiftToFirstInk()
{
    // Every glyph is shifted left by the first glyph's minimum x, which puts the first ink at x =
    // 0.
    const double v = glyphs.empty() ? 0.0 : glyphs.front()->GetMinX();
    for (auto& g : glyphs)
        g->offsetX = -v;
    return v;
}

double TrueTypeText::SetTightAdvances()
{
    double sum = 0.0;
    for (auto& g : glyphs) {
        // Glyphs without strokes keep their advance width, so a space still takes room.
        if (!g->strokes.empty()) {
            double ew, eh;
            g->GetExtents(ew, eh);
            const double m = g->GetMinX();
            // Each inked glyph is moved to its own ink. An extent of 10 with a minimum x of 2
            // gives offset -2 and width 8.
            g->offsetX = -m;
            g->width = ew - m;
        }
        sum += g->width;
    }
    return sum;
}

double TrueTypeText::SetExtentAdvances()
{
    double sum = 0.0;
    for (auto& g : glyphs) {
        if (!g->strokes.empty()) {
            double ew, eh;
            g->GetExtents(ew, eh);
            // Only the width changes; the offsets set by ShiftToFirstInk stay.
            g->width = ew;
        }
        sum += g->width;
    }
    return sum;
}

int32_t TrueTypeText::MeasureGlyphs(double& sum, double& maxExtentHeight)
{
    sum = SetExtentAdvances();
    maxExtentHeight = 0.0;
    for (auto& g : glyphs) {
        if (g->strokes.empty())
            continue;
        double ew, eh;
        g->GetExtents(ew, eh);
        maxExtentHeight = std::max(maxExtentHeight, eh);
    }
    // Returns the number of characters in the text, which can differ from the number of glyphs.
    return static_cast<int32_t>(text.size());
}

double TrueTypeText::naturalWidth()
{
    const double v = ShiftToFirstInk();
    if (layoutFlags & LayoutTight)
        return SetTightAdvances();
    // Without LayoutTight the first glyph's ink shift is taken off the summed extents, so the
    // width runs from the first ink.
    return SetExtentAdvances() - v;
}

double TrueTypeText::extraSpace() const
{
    return (layoutFlags & LayoutSpaceWithTool) ? params.ToolDia : 0.0;
}

// ---- layouts -----------------------------------------------------------------------------------

void TrueTypeText::Layout(double w, double h)
{
    const double n = static_cast<double>(text.size());
    // The spacing falls between characters: 5 characters with CharSpace 2 and no tool spacing give
    // 8. A w below 8 then becomes 9.
    const double sp = (n - 1.0) * (params.CharSpace + extraSpace());
    // A box without a width takes it from w, so only positivity is enforced here.
    if ((layoutFlags & LayoutBox) && boxWidth == 0.0) {
        if (w <= 0.0)
            w = 1.0;
        if (h <= 0.0)
            h = 1.0;
    } else {
        if (w < sp)
            w = sp + 1.0;
        if (w <= 0.0)
            w = 1.0;
        if (h <= 0.0)
            h = 1.0;
    }
    // Only the first matching flag in this order is applied. With none of them set, the glyphs and
    // W and H stay untouched.
    if (layoutFlags & LayoutStretch)
        layoutStretched(w, h, sp);
    else if (layoutFlags & LayoutBox)
        layoutBox(w, h, sp);
    else if (layoutFlags & (LayoutAspectByWidth | LayoutAspectByHeight))
        layoutAspect(w, h, sp);
}

void TrueTypeText::layoutStretched(double w, double h, double sp)
{
    if (onArc) {
        double e = endAngle;
        // The end angle is raised by whole turns to at least the start. From angle 1 and endAngle
        // 0.5, e becomes 0.5 + 2pi and w = (2pi - 0.5) * radius.
        if (e < angle && std::isfinite(e) && std::isfinite(angle))
            e += std::ceil((angle - e) / kTwoPi) * kTwoPi;
        w = (e - angle) * radius;
        // Equal angles mean a full circle.
        if (e == angle)
            w = kTwoPi * radius;
    }
    const double T = naturalWidth();
    const double M = maxGlyphHeight;
    // Without a width or a height of the glyphs there is nothing to scale by:
    // the glyphs keep their scales.
    if (usable(T) && usable(M)) {
        for (auto& g : glyphs) {
            // The natural width is stretched so that ink, spacing and tool fill w. With w 100,
            // ToolDia 2, sp 8 and T 45, scaleX is 2.
            g->scaleX = (w - params.ToolDia - sp) / T;
            g->scaleY = (h - params.ToolDia) / M;
        }
    }
    W = w;
    H = h;
    ratioWH = w / h;
    ratioHW = h / w;
    // The stored ratios and this flag let a later layoutAspect keep this frame aspect.
    layoutFlags |= LayoutRatiosValid;
    frame.aspectWH = w / h;
    frame.aspectHW = h / w;
    UpdateRect();
}

void TrueTypeText::layoutBox(double w, double h, double sp)
{
    const double n = static_cast<double>(text.size());
    // Converts degrees into arc length on this radius; a radius of 90 gives about 1.571 per
    // degree.
    const double k = radius * kTwoPi / 360.0;
    double cell = boxWidth;
    if (onArc) {
        sp *= k;
        // On an arc, boxWidth and the spacing are in degrees: 10 degrees at radius 90 gives a cell
        // of about 15.71.
        cell = boxWidth * k;
    }
    // An unset box width is taken from w, or from endAngle on an arc, and kept for later layouts.
    if (boxWidth == 0.0) {
        if (onArc) {
            boxWidth = endAngle;
            cell = endAngle * k;
        } else {
            boxWidth = w;
            cell = w;
        }
    }
    double maxEW = 0.0, maxEH = 0.0;
    for (auto& g : glyphs) {
        double ew, eh;
        g->GetExtents(ew, eh);
        g->width = ew;
        maxEW = std::max(maxEW, ew);
        maxEH = std::max(maxEH, eh);
    }
    // The tallest extent sets the vertical scale; cellF is the cell in unscaled glyph units. With
    // h 22, ToolDia 2 and maxEH 10, ys is 2.
    const double ys = (h - params.ToolDia) / maxEH;
    const double cellF = cell / ys;
    double xs = ys;
    // The widest glyph must fit the cell. With cell 15 and maxEW 10, 20 > 15, so xs = 1.5.
    if (ys * maxEW > cell)
        xs = cell / maxEW;
    // Glyphs without ink in width or height give no cell scale: the glyphs
    // keep their layout.
    if (usable(ys) && usable(xs) && usable(cellF)) {
        for (auto& g : glyphs) {
            double ew, eh;
            g->GetExtents(ew, eh);
            double s = 1.0;
            // When the width was shrunk, s = cellF / maxEW (7.5 / 10 = 0.75), and width = cellF /
            // s brings the advance back to 10 unscaled units.
            if (xs != ys) {
                s = cellF / maxEW;
                ew *= s;
            }
            const double q = ew + params.ToolDia / xs;
            // Centres the glyph's ink plus tool in its cell.
            g->offsetX = (cellF - q) / 2.0 - g->GetMinX() / 2.0;
            g->offsetY = 0.0;
            g->extents.left += g->offsetX;
            g->extents.right += g->offsetX;
            g->width = cellF / s;
            g->scaleX = xs;
            g->scaleY = ys;
        }
    }
    // W counts whole cells plus spacing; on an arc the spacing was converted to length above.
    W = n * cell + sp;
    H = h;
    if (onArc && usable(radius))
        endAngle = angle + W / radius;
    UpdateRect();
}

void TrueTypeText::layoutAspect(double w, double h, double sp)
{
    // A width that cannot hold the spacing and the tool leaves the text as it
    // is; the user's spacing stays as it was set.
    if (sp + params.ToolDia > w)
        return;
    // A size asked for at a ratio is stored as the fields show it.
    w = KeptDecimals(w);
    h = KeptDecimals(h);
    const double T = naturalWidth();
    const double M = maxGlyphHeight;
    if (usable(T) && usable(M)) {
        for (auto& g : glyphs) {
            g->scaleX = (w - params.ToolDia - sp) / T;
            g->scaleY = (h - params.ToolDia) / M;
        }
    }
    // A resize needs an earlier size and a change in both dimensions. CharSpace then follows the
    // width for either aspect flag: going from W 50 to w 100 turns a CharSpace of 2 into 4.
    const bool resized = W > 0.0 && H > 0.0 && h != H && w != W;
    if (resized && (layoutFlags & LayoutAspectByHeight))
        params.CharSpace = params.CharSpace * w / W;
    if (resized && (layoutFlags & LayoutAspectByWidth))
        params.CharSpace = params.CharSpace * w / W;
    W = w;
    H = h;
    // Ratios from a stretched layout keep the frame's aspect; otherwise it follows the new size.
    if (layoutFlags & LayoutRatiosValid) {
        frame.aspectWH = ratioWH;
        frame.aspectHW = ratioHW;
    } else {
        frame.aspectWH = W / H;
        frame.aspectHW = H / W;
    }
    UpdateRect();
}

// ---- aspect queries ------------------------------------------------------------------------------

double TrueTypeText::GetAspectForHeight(double h)
{
    double T = 0.0, maxEH = 0.0;
    // MeasureGlyphs also rewrites each glyph's width as a side effect; T is measured before the
    // rebuild below.
    const int32_t n = MeasureGlyphs(T, maxEH);
    // Raise the reference height to at least the capital A, then get the
    // glyphs of the text back unlaid-out (a text without font keeps its own).
    if (buildGlyphsFor(L"Ag"))
        buildGlyphsFor(text);
    const double M = maxGlyphHeight;
    // k is glyph units per length unit at height h. With T 60, M 20 and h 10, k = 2 and the ink is
    // 30 wide; 4 characters with spacing 1 add 3, a ToolDia of 2 adds 2, and the result is 35/10 =
    // 3.5.
    const double k = M / h;
    const double result = (T / k + (n - 1) * (params.CharSpace + extraSpace()) + params.ToolDia) / h;
    // A zero height or glyph height yields inf or NaN, reported as 0.
    return std::isfinite(result) ? result : 0.0;
}

double TrueTypeText::GetAspectForWidth(double w)
{
    double T = 0.0, maxEH = 0.0;
    const int32_t n = MeasureGlyphs(T, maxEH);
    if (buildGlyphsFor(L"Ag"))
        buildGlyphsFor(text);
    const double M = maxGlyphHeight;
    // Scaling the glyph height by the same k that maps T onto w gives the height; the result
    // divides it by w plus spacing and tool.
    const double k = T / w;
    const double result = (M / k) / (w + (n - 1) * (params.CharSpace + extraSpace()) + params.ToolDia);
    return std::isfinite(result) ? result : 0.0;
}

uint64_t TrueTypeText::MeasureInputs() const
{
    // Folds every input that changes a measured result into one stamp. The order of folding is
    // part of the value.
    uint64_t h = Fold(Fold(TextObject::MeasureInputs(), font ? font->stamp : uint64_t{0}), maxGlyphHeight);
    h = Fold(h, linesPerSpline);
    h = Fold(h, static_cast<uint64_t>(text.size()));
    for (wchar_t c : text)
        h = Fold(h, static_cast<uint64_t>(c));
    h = Fold(h, static_cast<uint64_t>(glyphs.size()));
    for (const auto& g : glyphs) {
        h = Fold(h, g->strokes.Stamp());
        h = Fold(h, static_cast<uint64_t>(g->strokes.size()));
        for (int32_t v : {g->code, g->empty, g->mirrorX, g->mirrorY})
            h = Fold(h, v);
        for (double v : {g->width, g->height, g->scaleX, g->scaleY, g->angle, g->offsetX, g->offsetY})
            h = Fold(h, v);
    }
    return h;
}

// ---- drawing and passes ----------------------------------------------------------------------

void TrueTypeText::DrawOrOutput(platform::DrawSurface* dc)
{
    // A hidden text neither draws nor resets its measured extents.
    if (!shown)
        return;
    const double t = params.ToolDia / 2.0;
    const double extra = extraSpace();
    // The pen is selected only for screen painting with a surface, never during any pass.
    const bool painting = !dxfPass && !inPass();
    COutputStream* stream = dxfPass ? dxfTarget : nullptr;

    if (stream) {
        stream->SetFeeds(params.FeedXY, params.FeedZ, params.Speed);
        stream->SetTool(params.ToolNr);
    }
    platform::Pen oldPen;
    const bool penSelected = painting && dc;
    if (penSelected) {
        platform::Pen pen;
        if (model::ShowToolWidth()) {
            // The pen is as wide as the tool in device pixels, truncated; otherwise it is 1 pixel.
            pen.width = TruncToInt(params.ToolDia * theDisplay.scale);
            pen.colour = 0x008000;
        } else {
            pen.width = 1;
            pen.colour = 0x800000;
        }
        oldPen = dc->selectPen(pen);
    }
    if (measurePass) {
        // Cleared here so the glyphs below accumulate afresh.
        measuredDeviceExtents = platform::Rect{};
        measuredExtents = CDoubleRect();
    }

    auto render = [&](CFontTecken& g, double x, double y) {
        // Only one pass mode applies, with measure before rit, path and bea.
        if (measurePass) {
            g.mode = CFontTecken::ModeMeasure;
        } else if (ritPass) {
            g.mode = CFontTecken::ModeRit;
            g.ritTarget = ritTarget;
        } else if (pathPass) {
            g.mode = CFontTecken::ModePath;
            g.pathTarget = pathTarget;
        } else if (beaPass) {
            g.mode = CFontTecken::ModeBea;
            g.beaTarget = beaTarget;
        }
        g.mirrorY = mirrorY;
        g.mirrorX = mirrorX;
        g.height = maxGlyphHeight;
        if (dxfPass)
            g.dxfTarget = stream;
        const double r = g.Render(dc, x, y, params.DepthZ);
        if (dxfPass) {
            g.dxfTarget = nullptr;
            if (stream)
                stream->PenUp(2.0);
        }
        // Mode and targets are reset after every glyph so a later screen draw does not write into
        // a pass target.
        g.mode = CFontTecken::ModeScreen;
        g.ritTarget = nullptr;
        g.pathTarget = nullptr;
        g.beaTarget = nullptr;
        return r;
    };
    // Measure pass: the extents of a rendered glyph join the text's. A glyph
    // that rendered nothing (an empty one) keeps extents of an earlier draw,
    // which do not count.
    auto measure = [&](const CFontTecken& g, double r) {
        // A left edge of DBL_MAX marks extents never rendered.
        if (!measurePass || r == 0.0 || g.extents.left == DBL_MAX)
            return;
        CDoubleRect e = g.extents;
        e.Normalize();
        // Zero left and right edges mean nothing has been measured yet.
        if (measuredExtents.left == 0.0 && measuredExtents.right == 0.0)
            measuredExtents = e;
        else
            measuredExtents = CDoubleRect::Union(measuredExtents, e);
        measuredDeviceExtents = unionRect(measuredDeviceExtents, deviceExtents(e));
    };

    const size_t n = text.size();
    // Mirrored text is walked back to front.
    auto indexAt = [&](size_t k) { return mirrorX ? n - 1 - k : k; };
    if (!onArc) {
        double px = X, py = Y;
        const double c = std::cos(-angle), s = std::sin(-angle);
        if (params.ToolDia > 0.0) {
            // Shifts the start by half the tool both along and across the baseline: (t, t) turned
            // by -angle.
            px += t * c - t * s;
            py += t * s + t * c;
        }
        // A mirrored line starts where its ink lands in the frame (the
        // mirrors turn with the text, along and across its baseline).
        const double spacing = params.CharSpace + extra;
        if (mirrorX) {
            double advance = 0.0;
            for (size_t i = 0; i < n && i < glyphs.size(); ++i)
                advance += glyphs[i]->Advance() + spacing;
            const double u = MirroredLineStart(W - params.ToolDia, 0.0, advance, spacing);
            px += u * c;
            py += u * s;
        }
        for (size_t k = 0; k < n; ++k) {
            const size_t i = indexAt(k);
            if (i >= glyphs.size())
                continue;
            CFontTecken& g = *glyphs[i];
            // Under a vertical mirror each glyph is lifted across the baseline by its own scaled
            // height.
            const double v = mirrorY ? MirroredLineLift(H - params.ToolDia, maxGlyphHeight * g.scaleY) : 0.0;
            const double r = render(g, px - v * s, py + v * c);
            // The next glyph starts after the width that Render returned, plus spacing.
            const double a = r + params.CharSpace + extra;
            px += a * c;
            py += a * s;
            measure(g, r);
        }
    } else if (radius != 0.0) {
        // (A circle without a radius has no place for a character.)
        double theta = angle + t / radius;
        for (size_t k = 0; k < n; ++k) {
            const auto code = static_cast<int32_t>(text[indexAt(k)]);
            // On the arc a character draws the first glyph with its code, so a repeated letter
            // uses that one glyph's width and scale.
            auto it = std::find_if(glyphs.begin(), glyphs.end(), [code](const auto& g) { return g->code == code; });
            if (it == glyphs.end())
                continue;
            CFontTecken& g = **it;
            const double gw = g.width * g.scaleX;
            const double half = gw / 2.0;
            // beta is the angle at the glyph's middle; the origin steps back along the tangent by
            // half the width and outward by half the tool.
            const double beta = theta + half / radius;
            const double cx = X + radius * std::cos(-beta);
            const double cy = Y + radius * std::sin(-beta);
            const double ox = cx + half * std::cos(kHalfPi - beta) + t * std::cos(-beta);
            const double oy = cy + half * std::sin(kHalfPi - beta) + t * std::sin(-beta);
            // A non-finite position stops all remaining characters.
            if (!std::isfinite(ox) || !std::isfinite(oy))
                break;
            // Turns the glyph to stand on the tangent.
            g.angle = wrapTurn(-beta - kHalfPi);
            const double r = render(g, ox, oy);
            if (layoutFlags & LayoutBox)
                theta += gw / radius + (params.CharSpace + extra) * kPi / 180.0;
            else
                theta += (gw + params.CharSpace + extra) / radius;
            measure(g, r);
        }
    }

    if (measurePass) {
        // The measured box grows by half the tool on every side.
        measuredExtents.left -= t;
        measuredExtents.top -= t;
        measuredExtents.right += t;
        measuredExtents.bottom += t;
    }
    // Restores the pen before the base class draws; a DXF pass does neither.
    if (!dxfPass) {
        if (penSelected)
            dc->selectPen(oldPen);
        TextObject::Draw(dc);
    }
}

// ---- the record ------------------------------------------------------------------------------

void TrueTypeText::Serialize(platform::Archive& ar)
{
    model::DocumentServices* doc = model::LoadDocument(ar);
    if (ar.isLoading() && !doc)
        platform::showMessageBox(L"StdText::Serialize(CArchive &ar) do not get access to m_pMainWnd");
    TextObject::Serialize(ar);
    // Stored order: height, "W_" plus narrow text, face name, lines per spline, wide text, glyphs.
    // Loading reads the same order.
    if (ar.isStoring()) {
        const char* narrow = GetText();
        ar << maxGlyphHeight;
        ar.writeString(std::string("W_") + (narrow ? narrow : ""));
        // A face drawn by a substitute keeps the name the document gave it.
        ar.writeString(faceName.empty() ? FaceName() : faceName);
        ar << linesPerSpline;
        ar.writeWString(text);
        ar.writeObjectArray(glyphs);
        return;
    }
    ar >> maxGlyphHeight;
    ar.requireFinite({maxGlyphHeight});
    const std::string narrow = ar.readString();
    // Until the wide text is read, text holds the narrow form including its "W_" prefix.
    text = platform::cp1252ToWide(narrow);
    faceName = ar.readString();
    // Without document services the font stays null.
    font = nullptr;
    if (doc) {
        font = doc->FindFontByName(faceName);
        if (!font) {
            // A face this machine lacks: its substitute, when the list has it.
            const std::string substitute = platform::SubstituteFontFamily(faceName);
            if (!substitute.empty())
                font = doc->FindFontByName(substitute);
            std::string message = "TrueTypeText::Serialize(CArchive &ar) Cant't find font  " + faceName;
            if (font)
                message += "\n" + font->faceName + " " + model::LangText("is used in its place.");
            model::ReportMissingFont(platform::cp1252ToWide(message));
        }
    }
    ar >> linesPerSpline;
    // Files of the first version have no wide text, whatever their text begins with.
    if (ar.version != 1 && narrow.size() >= 2 && narrow.compare(0, 2, "W_") == 0)
        text = ar.readWString();
    // Older files are given the stretched layout; newer ones keep whatever layoutFlags held.
    if (ar.version < 2000)
        layoutFlags = LayoutStretch;
    ar.readObjectArray(glyphs);
    // A null reference in the file is no glyph (and no stroke: the glyphs skip those).
    std::erase_if(glyphs, [](const auto& g) { return !g; });
}
