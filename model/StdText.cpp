/*
 * Lays out and draws one text in a single-line stroke font whose glyphs come from a font object
 * shared with other texts. Each layout or drawing routine opens a FontUse, which loads this text's
 * own glyph state into the shared font on entry and keeps the glyphs the text may have changed
 * when it leaves, on every return path. SetSize picks the stretched, box or aspect layout from
 * layoutFlags. Each layout rewrites glyph widths and offsets, sets xScale, yScale, W and H, then
 * calls UpdateRect. Draw pushes the text's placement and pass targets into the font's fields and
 * resets the targets and mirrors afterwards, because other texts share that font.
 */
#include "model/StdText.h"

#include "model/CMMDisplay.h"
#include "model/DocumentServices.h"
#include "model/MissingFontReport.h"
#include "model/PlaneGeometry.h"
#include "platform/MessageHook.h"
#include "platform/TextCodec.h"

#include <algorithm>
#include <cmath>

namespace {

// Length of one degree of arc at radius 1; times the radius it turns degrees into arc length, e.g.
// radius 50 gives about 0.873 per degree.
constexpr double kDegreeArc = kTwoPi / 360.0;

bool usable(double v)
{
    // The guard for every divisor and scale below: NaN, infinities and zero are refused, so a
    // refused layout leaves the text as it was.
    return std::isfinite(v) && v != 0.0;
}

} // namespace

StdText::StdText() = default;

StdText::StdText(const CTextFont& f, const char* t, const CFrasParams* p)
{
    kind = KindStdText;
    layoutFlags = LayoutStretch;
    text = t ? t : "";
    setFont(f);
    usesArcs = font->usesArcs;
    if (usesArcs)
        frame.keepAspect = 1;
    if (p)
        params = *p;
}

StdText::StdText(const CTextFont& f, const char* t, int32_t flags, const CFrasParams* p, double box)
{
    kind = KindStdText;
    // The tight bit cannot come in through this constructor; measureGlyphs is the only reader of
    // it.
    layoutFlags = flags & ~LayoutTight;
    text = t ? t : "";
    setFont(f);
    boxWidth = box;
    if (font->usesArcs) {
        // Neither aspect bit is set here, so adding LayoutAspectByHeight after the mask sets just
        // that bit.
        if ((layoutFlags & LayoutStretch) && !(layoutFlags & (LayoutAspectByWidth | LayoutAspectByHeight)))
            layoutFlags = (layoutFlags & ~(LayoutStretch | LayoutBox | LayoutAspectByWidth)) + LayoutAspectByHeight;
        usesArcs = 1;
        frame.keepAspect = 1;
    } else {
        usesArcs = 0;
    }
    if (p)
        params = *p;
}

StdText::StdText(const StdText& other) : TextObject()
{
    // The base is default-constructed, then its parameters are copied here.
    CopyParamsFrom(other);
    text = other.text;
    xScale = other.xScale;
    yScale = other.yScale;
    textWidth = other.textWidth;
    // Laid out as the other text: the copy stands where the other's layout puts it.
    startOffset = other.startOffset;
    fontFile = other.fontFile;
    // The copy of the font as the other text has it.
    font = other.font;
    ownGlyphs = other.ownGlyphs;
}

StdText::~StdText()
{
    // Every text holding the font releases itself from it, as setFont does before it takes another
    // font.
    if (font)
        font->Release(this);
}

// The font's glyphs as this text has them while it uses the font.
class StdText::FontUse {
public:
    // Ties the font's glyph state to this text for one scope, so early returns in a layout still
    // reach KeepChanged in the destructor.
    explicit FontUse(StdText& text) : text_(text)
    {
        if (text_.font)
            text_.font->UseAs(&text_, text_.ownGlyphs);
    }
    ~FontUse()
    {
        if (text_.font)
            text_.font->KeepChanged(text_.usedGlyphs(), text_.ownGlyphs);
    }
    FontUse(const FontUse&) = delete;
    FontUse& operator=(const FontUse&) = delete;

private:
    StdText& text_;
};

// The indexes can repeat; "aa" yields the same index twice.
std::vector<int32_t> StdText::usedGlyphs() const
{
    // Layouts and drawings change the glyphs of the text's characters as the
    // font maps them, and the fallback glyph.
    std::vector<int32_t> used;
    used.reserve(text.size() + 1);
    for (char ch : text) {
        int32_t code = static_cast<unsigned char>(ch);
        font->MapChar(code);
        // MapChar may change the code, so the index is taken after mapping. It is computed in 64
        // bits so the subtraction cannot overflow, and codes outside the glyph table are skipped.
        const int64_t index = static_cast<int64_t>(code) - font->firstCode;
        if (index >= 0 && index < static_cast<int64_t>(font->glyphs.size()))
            used.push_back(static_cast<int32_t>(index));
    }
    // The last glyph in the table is added as the fallback glyph.
    if (!font->glyphs.empty())
        used.push_back(static_cast<int32_t>(font->glyphs.size() - 1));
    return used;
}

void StdText::setFont(const CTextFont& source)
{
    // The old font is released before the pointer is replaced. The ownGlyphs are cleared because
    // they describe the old font's glyphs.
    if (font)
        font->Release(this);
    font = source.SharedCopy();
    fontFile = font->FileName();
    ownGlyphs.clear();
}

void StdText::SetText(const char* newText)
{
    text = newText ? newText : "";
    Relayout();
}

std::wstring StdText::FontFileNameW() const
{
    // A name Windows-1252 cannot hold stays as an earlier build stored it (UTF-8).
    return platform::utf8Form(fontFile) == platform::Utf8Form::BeyondAscii ? platform::utf8ToWide(fontFile) : platform::cp1252ToWide(fontFile);
}

// ---- the record -----------------------------------------------------------------------------

void StdText::Serialize(platform::Archive& ar)
{
    model::DocumentServices* doc = model::LoadDocument(ar);
    // The message box does not stop loading; without a document no font can be found, so the text
    // takes the missing-font branch.
    if (ar.isLoading() && !doc)
        platform::showMessageBox(L"StdText::Serialize(CArchive &ar) do not get access to m_pMainWnd");
    TextObject::Serialize(ar);
    if (ar.isStoring()) {
        ar << text << xScale << yScale << usesArcs;
        // A text whose font is missing writes back the name it was loaded with.
        ar << (font ? font->FileName() : fontFile);
        ar << startOffset;
        return;
    }
    ar >> text >> xScale >> yScale >> usesArcs >> fontFile;
    fontFile = model::StoredFontName(fontFile);
    ar.requireFinite({xScale, yScale});
    const CTextFont* found = doc ? doc->FindFontByFile(fontFile) : nullptr;
    // setFont puts the font's own file name into fontFile, so the name read from the record is put
    // back afterwards.
    if (found) {
        const std::string storedName = fontFile;
        setFont(*found);
        fontFile = storedName;
    } else {
        if (font)
            font->Release(this);
        font.reset();
        ownGlyphs.clear();
        std::wstring message = L"StdText::Serialize(CArchive &ar) Cant't find font  " + FontFileNameW();
        if (const std::wstring reason = doc ? doc->FontFileFailure(fontFile) : std::wstring(); !reason.empty())
            message += L"\n" + reason;
        model::ReportMissingFont(message);
    }
    // Records older than version 2000 carry no offset; their layout falls back to stretched with
    // no offset.
    if (ar.version >= 2000) {
        ar >> startOffset;
        ar.requireFinite({startOffset});
    } else {
        layoutFlags = LayoutStretch;
        startOffset = 0.0;
    }
}

// ---- drawing --------------------------------------------------------------------------------

void StdText::Draw(platform::DrawSurface* dc)
{
    if (!shown || !font)
        return;
    FontUse use(*this);
    const double T = params.ToolDia;
    // The tool diameter counts as extra spacing only under LayoutSpaceWithTool.
    const double t = (layoutFlags & LayoutSpaceWithTool) ? T : 0.0;
    const double c = params.CharSpace;
    font->mirrorX = mirrorX;
    font->mirrorY = mirrorY;
    font->angle = -angle;
    font->scaleX = xScale;
    font->scaleY = yScale;
    // On an arc in box layout the spacing counts as degrees: CharSpace 2 with no tool, at radius
    // 50, becomes about 1.745 along the arc.
    font->spacing = (onArc && (layoutFlags & LayoutBox)) ? (c + t) * radius * kDegreeArc : c + t;
    font->measurePass = measurePass;
    // Only the first pass flag that is set gives the font a target, checked in the order dxf, rit,
    // path, bea.
    if (dxfPass) {
        font->dxfTarget = dxfTarget;
    } else if (ritPass) {
        font->ritTarget = ritTarget;
    } else if (pathPass) {
        font->pathTarget = pathTarget;
    } else if (beaPass) {
        font->beaPass = beaTarget ? 1 : 0;
        font->beaTarget = beaTarget;
        font->depthZ = params.DepthZ;
    }
    // A screen draw is one made by neither the dxf pass nor any pass inPass reports.
    const bool screen = !dxfPass && !inPass();
    platform::Pen oldPen;
    if (screen && dc) {
        platform::Pen pen;
        if (model::ShowToolWidth()) {
            // With tool widths shown, the pen is the tool diameter in device pixels, truncated
            // toward zero.
            pen.width = TruncToInt(T * theDisplay.scale);
            pen.colour = 0x008000;
        } else {
            pen.width = 1;
            pen.colour = 0x800000;
        }
        oldPen = dc->selectPen(pen);
    }
    if (dxfPass && dxfTarget) {
        dxfTarget->SetFeeds(params.FeedXY, params.FeedZ, params.Speed);
        dxfTarget->SetTool(params.ToolNr);
        font->depthZ = params.DepthZ;
    }
    if (onArc) {
        font->RenderTextOnArc(text.c_str(), dc, X, Y, angle, radius, T / 2.0);
    } else {
        // The line starts at (u, v) of the text's own axes (u along the
        // baseline from (X, Y), v across it), so that the shift to the first
        // ink and the mirrors turn with the text and keep it in its frame.
        double u = startOffset * xScale;
        double v = 0.0;
        if (mirrorX)
            u = MirroredLineStart(W - T, u, font->GetLineAdvance(text.c_str()), font->spacing);
        if (mirrorY)
            v = MirroredLineLift(H - T, font->lineHeight * yScale);
        // (u, v) is turned by the font's angle, which is the text's angle negated. At angle 0 the
        // line starts at (X + u + T/2, Y + v + T/2).
        const double c = std::cos(font->angle), s = std::sin(font->angle);
        font->RenderTextLine(text.c_str(), dc, X + u * c - v * s + T / 2.0, Y + u * s + v * c + T / 2.0, T);
    }
    if (measurePass) {
        measuredExtents = font->extents;
        const platform::Rect r = measuredExtents.ToRect();
        // The device rectangle comes from the extents before they are widened, and it is
        // normalized because the device Y axis may run the other way.
        platform::Rect d{RoundToInt(theDisplay.ToDeviceX(r.left)), RoundToInt(theDisplay.ToDeviceY(r.top)),
                         RoundToInt(theDisplay.ToDeviceX(r.right)), RoundToInt(theDisplay.ToDeviceY(r.bottom))};
        NormalizeRect(d);
        measuredDeviceExtents = d;
        // Each side grows by half the tool diameter, the reach of the tool around the stroke
        // centres.
        measuredExtents.left -= T / 2.0;
        measuredExtents.top -= T / 2.0;
        measuredExtents.right += T / 2.0;
        measuredExtents.bottom += T / 2.0;
    }
    if (screen) {
        // The old pen is restored before the base draws its own parts.
        if (dc)
            dc->selectPen(oldPen);
        TextObject::Draw(dc);
    }
    // Targets and mirrors are cleared so another text sharing this font does not inherit them.
    // Angle, scales and spacing are not reset, since every Draw sets them again.
    font->dxfTarget = nullptr;
    font->ritTarget = nullptr;
    font->pathTarget = nullptr;
    font->mirrorX = 0;
    font->mirrorY = 0;
    font->beaPass = 0;
    font->beaTarget = nullptr;
}

// The font's shapes are the shared copy's; the glyphs' layout is the text's own.
uint64_t StdText::MeasureInputs() const
{
    // Folds in every value the measurement depends on: the base inputs, the font stamp, scales,
    // offset, the text's length and bytes, and each own glyph's layout.
    uint64_t h = Fold(TextObject::MeasureInputs(), font ? font->Stamp() : uint64_t{0});
    for (double v : {xScale, yScale, startOffset})
        h = Fold(h, v);
    h = Fold(h, static_cast<uint64_t>(text.size()));
    for (char c : text)
        h = Fold(h, static_cast<uint64_t>(static_cast<unsigned char>(c)));
    for (const auto& [index, g] : ownGlyphs) {
        h = Fold(h, index);
        for (double v : {g.width, g.height, g.scaleX, g.scaleY, g.angle, g.offsetX, g.offsetY})
            h = Fold(h, v);
        h = Fold(Fold(h, g.mirrorX), g.mirrorY);
    }
    return h;
}

// ---- layouts ----------------------------------------------------------------------------------

double StdText::gaps() const
{
    const double t = (layoutFlags & LayoutSpaceWithTool) ? params.ToolDia : 0.0;
    // For 5 characters, CharSpace 1.5 and tool 2 with the tool flag, this gives 3.5 * 4 = 14. An
    // empty text gives the negative of one spacing.
    return (params.CharSpace + t) * (static_cast<double>(text.size()) - 1.0);
}

double StdText::arcLength(bool wholeCircle) const
{
    double e = endAngle;
    // The end angle is moved up by whole turns until it is at least the start. For start 5 and end
    // 1 it becomes about 7.283, so the arc spans about 2.283 radians.
    if (e < angle && std::isfinite(e) && std::isfinite(angle))
        e += std::ceil((angle - e) / kTwoPi) * kTwoPi;
    // Equal start and end mean a whole circle only when wholeCircle is set; otherwise the length
    // is 0.
    if (wholeCircle && angle == e)
        return kTwoPi * radius;
    return (e - angle) * radius;
}


double StdText::blankWidth(const CFontTecken& glyph) const
{
    // For a glyph inside the font's table, the width is read from the loaded state, because
    // layouts overwrite the glyph's current width.
    const std::ptrdiff_t i = &glyph - font->glyphs.data();
    if (i >= 0 && static_cast<size_t>(i) < font->glyphs.size())
        return font->LoadedState(static_cast<size_t>(i)).width;
    return glyph.width;
}

void StdText::measureGlyphs(double& E)
{
    const bool tight = (layoutFlags & LayoutTight) != 0;
    for (char ch : text) {
        int32_t code = static_cast<unsigned char>(ch);
        font->MapChar(code);
        CFontTecken* g = font->GlyphFor(code);
        if (!g)
            continue;
        if (g->strokes.empty()) {
            // A blank keeps its advance; it has no left bearing.
            g->offsetX = g->offsetY = 0.0;
            g->width = blankWidth(*g);
            continue;
        }
        double wg, hg;
        g->GetExtents(wg, hg);
        const double m = g->GetMinX();
        g->offsetY = 0.0;
        // A tight layout moves each inked glyph left by its minimum X. For example, min X 0.3 and
        // extent 4 give offset -0.3 and width 4.3, and E loses 0.3 per glyph.
        if (tight) {
            g->offsetX = -m;
            g->width = wg - m;
            E -= m;
        } else {
            g->offsetX = 0.0;
            g->width = wg;
        }
    }
    if (tight || text.empty()) {
        startOffset = 0.0;
        return;
    }
    // A layout that is not tight takes off only the first character's bearing, through
    // startOffset, which Draw scales by xScale.
    if (const CFontTecken* first = font->GetCharacter(text[0])) {
        const double m = first->GetMinX();
        startOffset = -m;
        E -= m;
    }
}

void StdText::SetSize(double w, double h)
{
    FontUse use(*this);
    if (!font) {
        UpdateRect();
        return;
    }
    // On an arc, outside box layout, a font with arcs sizes by height alone; any other font
    // stretches over the whole arc.
    if (onArc && !(layoutFlags & LayoutBox)) {
        if (font->usesArcs) {
            SetHeight(h);
            frame.aspectWH = W / H;
            frame.aspectHW = H / W;
            return;
        }
        const double T = params.ToolDia;
        const double g = font->GetTextWidth(text.c_str());
        const double lineH = font->lineHeight;
        double L = arcLength(true);
        // With a dynamic width, the arc length is scaled by the current text width over the width
        // recorded at the last such layout.
        if (dynamicWidth == 1 && textWidth > 0.0)
            L = L * g / textWidth;
        // Without a width or a height of the text there is no scale: the
        // layout is refused and the text stays as it was.
        if (!usable(g) || !usable(lineH) || !std::isfinite(L) || !usable(h))
            return;
        W = L;
        H = h;
        textWidth = g;
        xScale = (W - T - gaps()) / g;
        yScale = (h - T) / lineH;
        UpdateRect();
        frame.aspectWH = W / H;
        frame.aspectHW = H / W;
        return;
    }
    layout(w, h);
}

void StdText::layout(double w, double h)
{
    const double gp = gaps();
    // The width is raised to one past the gaps when it is below them, e.g. gaps 14 and w 10 give
    // 15. A box layout still without a box width is exempt. Non-positive sizes become 1.
    if (!((layoutFlags & LayoutBox) && boxWidth == 0.0)) {
        if (w < gp)
            w = gp + 1.0;
    }
    if (w <= 0.0)
        w = 1.0;
    if (h <= 0.0)
        h = 1.0;
    // Stretch takes precedence over box, and box over aspect; with none of these bits set, nothing
    // is laid out.
    if (layoutFlags & LayoutStretch)
        layoutStretched(w, h);
    else if (layoutFlags & LayoutBox)
        layoutBox(w, h);
    else if (layoutFlags & (LayoutAspectByWidth | LayoutAspectByHeight))
        layoutAspect(w, h);
}

bool StdText::layoutStretched(double w, double h)
{
    const double T = params.ToolDia;
    if (onArc)
        w = arcLength(true);
    double E = font->GetTextExtentExact(text.c_str());
    const double wA = w - T - gaps();
    const double hA = h - T;
    const double lineH = font->lineHeight;
    if (!usable(E) || !usable(lineH) || !usable(w) || !usable(h))
        return false;
    // startOffset is restored when the measured extent becomes unusable; the glyph measures
    // already written are not undone.
    const double savedOffset = startOffset;
    measureGlyphs(E);
    if (!usable(E)) {
        startOffset = savedOffset;
        return false;
    }
    // These recorded ratios are the ones layoutAspect later prefers.
    layoutFlags |= LayoutRatiosValid;
    ratioWH = w / h;
    ratioHW = h / w;
    // With w 100, tool 2, gaps 8 and E 45, this gives xScale 90 / 45 = 2.
    xScale = wA / E;
    yScale = hA / lineH;
    W = w;
    H = h;
    frame.aspectWH = w / h;
    frame.aspectHW = h / w;
    UpdateRect();
    return true;
}

bool StdText::layoutBox(double w, double h)
{
    const double T = params.ToolDia;
    const double n = static_cast<double>(text.size());
    double gp = gaps();
    double cw = boxWidth;
    if (onArc) {
        // On an arc the gaps and the box width count as degrees and become arc lengths.
        gp *= radius * kDegreeArc;
        if (cw != 0.0)
            cw *= radius * kDegreeArc;
    }
    // The first box layout fixes the cell width: the width asked for, or endAngle as stored on an
    // arc.
    if (boxWidth == 0.0) {
        if (onArc) {
            boxWidth = endAngle;
            cw = endAngle * radius * kDegreeArc;
        } else {
            cw = w;
            boxWidth = w;
        }
    }
    std::vector<std::pair<CFontTecken*, double>> cells;
    double maxW = 0.0, maxH = 0.0;
    for (char ch : text) {
        int32_t code = static_cast<unsigned char>(ch);
        font->MapChar(code);
        CFontTecken* g = font->GlyphFor(code);
        if (!g)
            continue;
        double wi, hi;
        if (g->strokes.empty()) {
            wi = blankWidth(*g);
            hi = 0.0;
        } else {
            g->GetExtents(wi, hi);
        }
        g->width = wi;
        cells.emplace_back(g, wi);
        maxW = std::max(maxW, wi);
        maxH = std::max(maxH, hi);
    }
    if (!usable(maxH) || !usable(maxW) || !usable(cw))
        return false;
    // The height fits the tallest glyph. If the widest glyph would then overflow its cell, the
    // width scale fits the cell instead, and fonts with arcs take that same scale for the height,
    // lowering h.
    double sy = (h - T) / maxH;
    double sx;
    if (sy * maxW > cw) {
        sx = cw / maxW;
        if (font->usesArcs) {
            sy = sx;
            h = maxH * sx;
        }
    } else {
        sx = sy;
    }
    if (!usable(sx) || !usable(sy))
        return false;
    for (auto& [g, wi] : cells) {
        // Each glyph is centred in its cell, in glyph units. For cell 10, glyph 4, scale 2 and no
        // tool, the offset is 0.5 and the width is 5, which is 10 once scaled.
        g->offsetX = (cw - wi * sx - T) / (2.0 * sx);
        g->offsetY = 0.0;
        g->scaleX = sx;
        g->scaleY = sy;
        g->width = cw / sx;
    }
    xScale = sx;
    yScale = sy;
    // n counts every character, including those that found no glyph.
    W = cw * n + gp;
    H = h;
    if (onArc && usable(radius))
        endAngle = angle + W / radius;
    UpdateRect();
    return true;
}

bool StdText::layoutAspect(double w, double h)
{
    // A size asked for at a ratio, and the one the layout makes from the
    // other, are the values the fields show, without the sums' last bits.
    w = KeptDecimals(w);
    h = KeptDecimals(h);
    const double T = params.ToolDia;
    const double gp = gaps();
    double E = font->GetTextExtentExact(text.c_str());
    const double lineH = font->lineHeight;
    if (!usable(E) || !usable(lineH))
        return false;
    // The ratio comes from the extent before measureGlyphs removes any bearings.
    const double ratio = lineH / E;
    const double wA = w - T - gp;
    const double hA = h - T;
    const double savedOffset = startOffset;
    measureGlyphs(E);
    if (!usable(E)) {
        startOffset = savedOffset;
        return false;
    }
    const bool byWidth = (layoutFlags & LayoutAspectByWidth) != 0;
    if (font->usesArcs) {
        const double sx = wA / E;
        const double sy = hA / lineH;
        if (byWidth) {
            W = w;
            H = KeptDecimals(ratio * wA);
            xScale = yScale = sx;
        } else {
            H = h;
            xScale = yScale = sy;
            W = KeptDecimals(sy * E + T + gp);
        }
    } else {
        // When both dimensions change, the character spacing follows the width: CharSpace 1.5 at W
        // 100 resized to w 120 becomes 1.8.
        const bool sized = W > 0.0 && H > 0.0 && h != H && w != W;
        if ((layoutFlags & LayoutAspectByHeight) && sized)
            params.CharSpace = params.CharSpace * w / W;
        if (byWidth && sized)
            params.CharSpace = params.CharSpace * w / W;
        // A text without an earlier size (a new one) takes the aspect of the
        // size asked for.
        double r = h / w;
        // The ratio from the last stretched layout wins, then the current size's ratio; a new text
        // takes the ratio of the size asked for.
        if (layoutFlags & LayoutRatiosValid)
            r = ratioHW;
        else if (W > 0.0 && H > 0.0)
            r = H / W;
        xScale = wA / E;
        yScale = hA / lineH;
        if (byWidth) {
            W = w;
            H = KeptDecimals(r * w);
        } else {
            H = h;
            W = KeptDecimals(xScale * E + T + gp);
        }
    }
    frame.aspectWH = w / h;
    frame.aspectHW = h / w;
    UpdateRect();
    return true;
}

void StdText::SetWidth(double w)
{
    FontUse use(*this);
    if (!font) {
        UpdateRect();
        return;
    }
    // On an arc the width is the open arc length, which is 0 when the end equals the start.
    if (onArc)
        w = arcLength(false);
    const double g = font->GetTextWidth(text.c_str());
    if (!usable(g) || !std::isfinite(w))
        return;
    const double s = (w - params.ToolDia - gaps()) / g;
    W = w;
    xScale = yScale = s;
    // One scale serves both axes; the height is the scaled line plus the tool diameter.
    H = s * font->lineHeight + params.ToolDia;
    UpdateRect();
}

void StdText::SetHeight(double h)
{
    FontUse use(*this);
    if (!font || font->lineHeight == 0.0) {
        UpdateRect();
        return;
    }
    const double g = font->GetTextWidth(text.c_str());
    const double T = params.ToolDia;
    // Only fonts with arcs take the tool diameter off the height and add it to the width. With h
    // 12, tool 2 and line height 10, that gives scale 1.0 for them and 1.2 for other fonts.
    if (font->usesArcs) {
        const double s = (h - T) / font->lineHeight;
        xScale = yScale = s;
        H = h;
        W = g * s + T + gaps();
    } else {
        const double s = h / font->lineHeight;
        xScale = yScale = s;
        H = h;
        W = g * s + gaps();
    }
    if (onArc && usable(radius))
        endAngle = angle + W / radius;
    UpdateRect();
}

// ---- aspect queries -----------------------------------------------------------------------------

double StdText::GetAspectForHeight(double h)
{
    FontUse use(*this);
    if (!font)
        return 0.0;
    // Blank glyphs add only their advance; inked glyphs are rewritten to their extents, add their
    // widths and set the tallest height M.
    double S = 0.0, M = 0.0;
    for (char ch : text) {
        int32_t code = static_cast<unsigned char>(ch);
        font->MapChar(code);
        CFontTecken* g = font->GlyphFor(code);
        if (!g)
            continue;
        if (g->strokes.empty()) {
            S += blankWidth(*g);
            continue;
        }
        double wg, hg;
        g->GetExtents(wg, hg);
        g->width = wg;
        S += wg;
        M = std::max(M, hg);
    }
    if (!usable(M) || !usable(h))
        return 0.0;
    // This is the width at height h over h. For S 30, M 10, h 20, gaps 4 and tool 2, the width is
    // 60 + 4 + 2 = 66, giving 3.3.
    return (S * h / M + gaps() + params.ToolDia) / h;
}

double StdText::GetAspectForWidth(double w)
{
    FontUse use(*this);
    if (!font)
        return 0.0;
    double S = 0.0, M = 0.0;
    for (char ch : text) {
        int32_t code = static_cast<unsigned char>(ch);
        font->MapChar(code);
        CFontTecken* g = font->GlyphFor(code);
        if (!g)
            continue;
        if (g->strokes.empty()) {
            S += blankWidth(*g);
            continue;
        }
        double wg, hg;
        g->GetExtents(wg, hg);
        g->width = wg;
        S += wg;
        M = std::max(M, hg);
    }
    const double d = w + gaps() + params.ToolDia;
    if (!usable(S) || !usable(d))
        return 0.0;
    // This is the height the glyphs reach at width w, over w widened by gaps and tool. For M 10, w
    // 60, S 30, gaps 4 and tool 2, that is 20 / 66, about 0.303.
    return (M * w / S) / d;
}
