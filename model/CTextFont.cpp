/*
 * Loads a stroke font from a token file and checks it, maps character codes to the glyphs that
 * stand for them, and lays text out along a line or a circle through each glyph's Render,
 * gathering ink extents when measuring. LoadFontText fills glyphs, firstCode and lineHeight, then
 * appends one fallback glyph. Every lookup goes MapChar, then GlyphFor, then GlyphAt, with the
 * fallback last. Single-line texts share one copy made by SharedCopy; each text brings its own
 * changed glyphs in through UseAs and records them through KeepChanged.
 */
#include "model/CTextFont.h"

#include "model/DocumentServices.h"
#include "model/FontTokenReader.h"
#include "model/PlaneGeometry.h"
#include "platform/MessageHook.h"
#include "platform/TextCodec.h"
#include "platform/WaitCursor.h"

#include <cfloat>
#include <cmath>
#include <cstring>

// The glyphs are made with the flag set, which per the header shares the source's strokes, so the
// glyph vector is the only part copied in depth.
CTextFont::CTextFont(const CTextFont& other)
    : path(other.path),
      firstCode(other.firstCode),
      glyphCount(other.glyphCount),
      scaleX(other.scaleX),
      scaleY(other.scaleY),
      spacing(other.spacing),
      lineHeight(other.lineHeight),
      angle(other.angle),
      arcsFound(other.usesArcs),
      usesArcs(other.usesArcs),
      mirrorY(other.mirrorY),
      mirrorX(other.mirrorX),
      dxfTarget(other.dxfTarget),
      ritTarget(other.ritTarget),
      pathTarget(other.pathTarget),
      measurePass(other.measurePass),
      extents(other.extents),
      depthZ(other.depthZ),
      beaPass(other.beaPass),
      beaTarget(other.beaTarget)
{
    // The block is sized once, so emplace_back never reallocates while the copy is built.
    glyphs.reserve(other.glyphs.size());
    for (const CFontTecken& g : other.glyphs)
        glyphs.emplace_back(g, true);
}

namespace {

// A font error: the translated text filled with the character and the path.
void showFontError(const std::string& translated, int32_t code, const std::string& fontPath)
{
    // Only the first %c and the first %s are filled; any later ones stay in the text as they are.
    // The character is the low byte of code.
    const std::wstring text = platform::cp1252ToWide(translated);
    const char ch = static_cast<char>(code & 0xFF);
    std::wstring out;
    bool charDone = false, pathDone = false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'%' && i + 1 < text.size()) {
            if (text[i + 1] == L'c' && !charDone) {
                out += platform::cp1252ToWide(std::string(1, ch));
                charDone = true;
                ++i;
                continue;
            }
            if (text[i + 1] == L's' && !pathDone) {
                out += platform::utf8ToWide(fontPath);
                pathDone = true;
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    platform::showMessageBox(out, {}, platform::MB_OK);
}

void showGlyphError(int32_t code, const std::string& fontPath)
{
    // Both messages go through LangText first, so the placeholders must survive translation.
    showFontError(model::LangText("Error read font character (%c) in file %s"), code, fontPath);
}

void showRangeError(int32_t code, const std::string& fontPath)
{
    showFontError(model::LangText("The numbers of character (%c) in the font file %s lie outside the range a machine "
                                  "can reach. The font is not used."),
                  code, fontPath);
}

bool inRange(double v)
{
    // fabs of a NaN never compares <= the limit, so a NaN coordinate fails as well.
    return std::fabs(v) <= CTextFont::kCoordinateLimit;
}

// Whether every number of the glyph lies in the workable range.
bool glyphInRange(const CFontTecken& g)
{
    if (!inRange(g.width))
        return false;
    for (const auto& s : g.strokes)
        if (!inRange(s->x) || !inRange(s->y) || (s->IsArc() && (!inRange(s->cx) || !inRange(s->cy))))
            return false;
    return true;
}

} // namespace

int32_t CTextFont::LoadFont(const std::string& fontPath, platform::FileError* why)
{
    // The wait cursor stays up for the read and the parse, until the scope ends.
    platform::WaitCursor wait;
    std::string bytes;
    platform::FileError failure;
    if (!platform::readFileBytes(fontPath, bytes, kMaxFileSize, &failure)) {
        // Too large is a damaged font, as LoadFontText tells it; a pipe or a device is no font file.
        if (failure.kind == platform::FileError::Kind::TooLarge)
            showGlyphError('?', fontPath);
        // why is filled only when the read fails; the parse below never touches it.
        if (why)
            *why = failure;
        return 0;
    }
    return LoadFontText(std::move(bytes), fontPath);
}

int32_t CTextFont::LoadFontText(std::string bytes, const std::string& fontPath)
{
    // The stamp is renewed even when the load fails.
    stamp_ = model::NextLayoutStamp();
    if (bytes.size() > kMaxFileSize) {
        showGlyphError('?', fontPath);
        return 0;
    }
    FontTokenReader in(std::move(bytes));
    int32_t count = 0, first = 0;
    // Every glyph record takes at least one token, so a count beyond the file's
    // size cannot be met and is refused before anything is made.
    if (!in.Int(count) || !in.Int(first) || count < 0 || static_cast<uint64_t>(count) > kMaxFileSize ||
        static_cast<int64_t>(first) + count > INT32_MAX - 1) {
        showGlyphError('?', fontPath);
        return 0;
    }
    glyphCount = count;
    firstCode = first;
    for (int32_t i = 0; i < count; ++i) {
        // Glyphs are appended, not assigned, so indexes follow codes: glyph i holds code firstCode
        // + i.
        CFontTecken& g = glyphs.emplace_back(firstCode + i, 0.0);
        if (!g.Read(in)) {
            showGlyphError(firstCode + i, fontPath);
            return 0;
        }
        if (!glyphInRange(g)) {
            showRangeError(firstCode + i, fontPath);
            return 0;
        }
        // The scan stops at the first stroke whose type is above Line (an arc), and once arcsFound
        // is set no further glyph is scanned.
        if (!arcsFound && !g.empty) {
            for (const auto& s : g.strokes) {
                if (s->type > CFontLines::Line) {
                    arcsFound = 1;
                    break;
                }
            }
        }
    }
    path = fontPath;
    // Every size of a text derives from the height of 'A': a font without it
    // cannot be laid out.
    const CFontTecken* a = GlyphAt('A');
    if (!a || a->empty || a->strokes.empty()) {
        showGlyphError('A', fontPath);
        return 0;
    }
    lineHeight = GetLineHeight(*a);
    // Every scale is a size over the height of 'A': below the floor no size
    // the program takes gives numbers a machine can reach.
    if (!(lineHeight >= kMinLineHeight)) {
        showRangeError('A', fontPath);
        return 0;
    }
    usesArcs = arcsFound;
    // The fallback is kept last and is counted in glyphCount, so GlyphFor can take glyphs.back()
    // as the fallback.
    glyphs.emplace_back(-1, 0.0).MakeFallbackGlyph(lineHeight);
    glyphCount = glyphCount + 1;
    return 1;
}

std::string CTextFont::FileName() const
{
    return platform::wideToCp1252(platform::utf8ToWide(model::FileNameOf(path)));
}

CFontTecken* CTextFont::GlyphAt(int32_t code) const
{
    // Done in 64 bits, so a code far below firstCode gives a negative index rather than wrapping.
    const int64_t index = static_cast<int64_t>(code) - firstCode;
    if (index < 0 || index >= glyphCount || index >= static_cast<int64_t>(glyphs.size()))
        return nullptr;
    return const_cast<CFontTecken*>(&glyphs[static_cast<size_t>(index)]);
}

CTextFont::GlyphState CTextFont::StateOf(const CFontTecken& g)
{
    return GlyphState{g.width, g.height, g.scaleX, g.scaleY, g.angle, g.offsetX, g.offsetY, g.mirrorX, g.mirrorY};
}

void CTextFont::SetState(CFontTecken& g, const GlyphState& s)
{
    g.width = s.width;
    g.height = s.height;
    g.scaleX = s.scaleX;
    g.scaleY = s.scaleY;
    g.angle = s.angle;
    g.offsetX = s.offsetX;
    g.offsetY = s.offsetY;
    g.mirrorX = s.mirrorX;
    g.mirrorY = s.mirrorY;
}

std::shared_ptr<CTextFont> CTextFont::SharedCopy() const
{
    // The copy is made once and cached in shared_; loaded_ records each glyph's state at that
    // moment, and UseAs and KeepChanged compare against it.
    if (!shared_) {
        shared_ = std::make_shared<CTextFont>(*this);
        shared_->loaded_.reserve(glyphs.size());
        for (const CFontTecken& g : glyphs)
            shared_->loaded_.push_back(StateOf(g));
    }
    return shared_;
}

void CTextFont::UseAs(const void* user, const OwnGlyphs& own)
{
    // The same user asks again: its glyphs are already in place, and any later changes of its own
    // stay.
    if (user_ == user)
        return;
    // Each glyph that the previous user changed goes back to its loaded state before this user's
    // glyphs are applied. The indexes are not bounds-checked; they come from KeepChanged, which
    // checks them.
    for (int32_t i : changed_)
        SetState(glyphs[static_cast<size_t>(i)], loaded_[static_cast<size_t>(i)]);
    changed_.clear();
    for (const auto& [i, state] : own) {
        SetState(glyphs[static_cast<size_t>(i)], state);
        changed_.push_back(i);
    }
    user_ = user;
}

void CTextFont::Release(const void* user)
{
    // Only the current holder lets go; for anyone else the call does nothing.
    if (user_ == user)
        user_ = nullptr;
}

void CTextFont::KeepChanged(const std::vector<int32_t>& indexes, OwnGlyphs& own)
{
    for (int32_t i : indexes) {
        const auto at = static_cast<size_t>(i);
        if (at >= glyphs.size() || at >= loaded_.size())
            continue;
        const GlyphState state = StateOf(glyphs[at]);
        auto it = std::find_if(own.begin(), own.end(), [i](const auto& entry) { return entry.first == i; });
        // A glyph back at its loaded state leaves own. It stays in changed_, which is harmless,
        // because restoring it only rewrites the same values.
        if (state == loaded_[at]) {
            if (it != own.end())
                own.erase(it);
            continue;
        }
        if (it != own.end())
            it->second = state;
        else
            own.emplace_back(i, state);
        // changed_ holds each index once.
        if (std::find(changed_.begin(), changed_.end(), i) == changed_.end())
            changed_.push_back(i);
    }
}

bool CTextFont::isPresent(int32_t code) const
{
    const CFontTecken* g = GlyphAt(code);
    return g && !g->empty;
}

void CTextFont::MapChar(int32_t& c) const
{
    // Only the low byte of c counts. When it has no glyph, six codes have a substitute. For
    // example, 229 becomes 134; if 134 is missing too, the second step turns it into 143. 'b'
    // missing becomes 'B'.
    int32_t code = c & 0xFF;
    bool lowerReplaced = false;
    if (!isPresent(code)) {
        switch (code) {
        case 229: code = 134; lowerReplaced = true; break;
        case 228: code = 132; lowerReplaced = true; break;
        case 246: code = 148; lowerReplaced = true; break;
        case 197: code = 143; break;
        case 196: code = 142; break;
        case 214: code = 153; break;
        default: break;
        }
    }
    const bool asciiLower = code >= 'a' && code <= 'z';
    if ((asciiLower || lowerReplaced) && !isPresent(code)) {
        if (lowerReplaced) {
            code = code == 134 ? 143 : code == 132 ? 142 : 153;
        } else {
            code = code - 'a' + 'A';
        }
    }
    c = code;
}

double CTextFont::GetTextWidth(const char* text) const
{
    double sum = 0.0;
    // A null text gives 0.
    for (const char* p = text; p && *p; ++p) {
        int32_t code = static_cast<unsigned char>(*p);
        MapChar(code);
        if (const CFontTecken* g = GlyphFor(code))
            sum += g->width;
    }
    return sum;
}

double CTextFont::GetTextExtentExact(const char* text) const
{
    double sum = 0.0;
    for (const char* p = text; p && *p; ++p) {
        int32_t code = static_cast<unsigned char>(*p);
        MapChar(code);
        const CFontTecken* found = GlyphFor(code);
        if (!found)
            continue;
        double w, h;
        found->GetExtents(w, h);
        // A glyph without strokes (a blank) keeps its stored advance.
        sum += found->strokes.empty() ? found->width : w;
    }
    return sum;
}

CFontTecken* CTextFont::GetCharacter(char ch) const
{
    int32_t code = static_cast<unsigned char>(ch);
    MapChar(code);
    return GlyphFor(code);
}

CFontTecken* CTextFont::GlyphFor(int32_t code) const
{
    if (isPresent(code))
        return GlyphAt(code);
    // For a present code this is the same glyph as GlyphAt. Otherwise it is the last glyph, which
    // after a load is the fallback.
    return glyphs.empty() ? nullptr : const_cast<CFontTecken*>(&glyphs.back());
}

double CTextFont::GetLineHeight(const CFontTecken& glyph)
{
    // With no strokes the result stays -DBL_MAX; LoadFontText refuses 'A' in that case before it
    // gets here.
    double h = -DBL_MAX;
    for (const auto& s : glyph.strokes) {
        h = std::max(h, s->y);
        if (s->type == CFontLines::ArcCW || s->type == CFontLines::ArcCCW)
            h = std::max(h, s->cy);
    }
    return h;
}

void CTextFont::setRenderState(CFontTecken& g) const
{
    g.mirrorY = mirrorY;
    g.mirrorX = mirrorX;
    g.scaleX = scaleX;
    g.scaleY = scaleY;
    g.height = lineHeight;
    g.dxfTarget = dxfTarget;
    // Only one output mode is set, in this priority: measure, rit, path, bea. With none of them
    // set, the glyph keeps ModeScreen, left there by the last render.
    if (measurePass) {
        g.mode = CFontTecken::ModeMeasure;
    } else if (ritTarget) {
        g.mode = CFontTecken::ModeRit;
        g.ritTarget = ritTarget;
    } else if (pathTarget) {
        g.mode = CFontTecken::ModePath;
        g.pathTarget = pathTarget;
    } else if (beaPass) {
        g.mode = CFontTecken::ModeBea;
        g.beaTarget = beaTarget;
    }
}

void CTextFont::addMeasured(const CFontTecken& g)
{
    // Whatever its advance, a glyph adds the ink it drew; an empty one none.
    if (!measurePass || g.empty || g.extents.left == DBL_MAX)
        return;
    CDoubleRect r = g.extents;
    r.Normalize();
    // A rectangle of all zeros, set at the start of each line, means nothing has been measured
    // yet, so the first ink is taken as it is.
    if (extents.left == 0.0 && extents.right == 0.0)
        extents = r;
    else
        extents = CDoubleRect::Union(extents, r);
}

CFontTecken* CTextFont::glyphToRender(int32_t character) const
{
    int32_t code = character;
    MapChar(code);
    return GlyphFor(code);
}

double CTextFont::GetLineAdvance(const char* text) const
{
    double sum = 0.0;
    for (const char* p = text; p && *p; ++p) {
        // Empty glyphs, the fallback among them, add only spacing; a missing glyph adds spacing as
        // well, just as RenderChar returns it.
        const CFontTecken* g = glyphToRender(static_cast<unsigned char>(*p));
        if (g && !g->empty)
            sum += g->width * scaleX;
        sum += spacing;
    }
    return sum;
}

double CTextFont::RenderChar(platform::DrawSurface* dc, int32_t character, double x, double y)
{
    CFontTecken* g = glyphToRender(character);
    if (!g)
        return spacing;
    setRenderState(*g);
    // The glyph takes the font's angle, wrapped.
    g->angle = WrapClosedTurn(angle);
    const double advance = g->Render(dc, x, y, depthZ) + spacing;
    addMeasured(*g);
    // The glyph goes back to screen mode and loses its stream, so the next plain draw of this
    // shared glyph writes nothing to that stream.
    g->mode = CFontTecken::ModeScreen;
    g->dxfTarget = nullptr;
    return advance;
}

void CTextFont::RenderTextLine(const char* text, platform::DrawSurface* dc, double x, double y, double d)
{
    const size_t n = text ? std::strlen(text) : 0;
    if (measurePass)
        extents = CDoubleRect(0, 0, 0, 0);
    // The start moves by the offset (d/2, d/2) turned through angle about (x - d/2, y - d/2). For
    // example, at angle 0 it stays where it is; at angle pi/2 it goes to (x - d, y).
    if (d > 0.0) {
        const double px = x - d / 2.0, py = y - d / 2.0;
        const double dx = x - px, dy = y - py;
        x = px + dx * std::cos(angle) - dy * std::sin(angle);
        y = py + dx * std::sin(angle) + dy * std::cos(angle);
    }
    for (size_t i = 0; i < n; ++i) {
        // With mirrorX the characters are drawn last to first.
        const char ch = text[mirrorX ? n - 1 - i : i];
        const double advance = RenderChar(dc, static_cast<unsigned char>(ch), x, y);
        x += advance * std::cos(angle);
        y += advance * std::sin(angle);
        // The pen is lifted after every character, so the strokes of neighbouring characters are
        // never joined in the output.
        if (dxfTarget)
            dxfTarget->PenUp(2.0);
    }
}

void CTextFont::RenderTextOnArc(const char* text, platform::DrawSurface* dc, double cx, double cy, double a0,
                                double r, double d)
{
    const size_t n = text ? std::strlen(text) : 0;
    if (measurePass)
        extents = CDoubleRect(0, 0, 0, 0);
    // A circle without a radius has no place for a character.
    if (!(r != 0.0) || !std::isfinite(r))
        return;
    // Angles fall as theta grows (psi = -phi), so the text runs clockwise. The offset d is first
    // turned into an angle, d / r.
    double theta = a0 + d / r;
    for (size_t i = 0; i < n; ++i) {
        int32_t code = static_cast<unsigned char>(text[mirrorX ? n - 1 - i : i]);
        MapChar(code);
        CFontTecken* g = GlyphFor(code);
        if (!g)
            continue;
        setRenderState(*g);
        const double w = g->width * g->scaleX;
        // phi is the angle at the middle of the glyph. The glyph's origin is the circle point at
        // psi, moved back half a width along the tangent and d outward, and the glyph is turned to
        // psi - pi/2.
        const double phi = theta + (w / 2.0) / r;
        const double psi = -phi;
        const double p0x = cx + r * std::cos(psi), p0y = cy + r * std::sin(psi);
        const double gx = p0x + (w / 2.0) * std::cos(kHalfPi - phi) + d * std::cos(psi);
        const double gy = p0y + (w / 2.0) * std::sin(kHalfPi - phi) + d * std::sin(psi);
        g->angle = WrapClosedTurn(psi - kHalfPi);
        g->Render(dc, gx, gy, depthZ);
        if (dxfTarget)
            dxfTarget->PenUp(2.0);
        addMeasured(*g);
        // Each glyph uses up (spacing + w) / r radians. For example, with r = 10, w = 2 and
        // spacing 0, the angle grows by 0.2 for each glyph.
        theta += (spacing + w) / r;
        g->mode = CFontTecken::ModeScreen;
        g->dxfTarget = nullptr;
    }
}

void CTextFont::Serialize(platform::Archive& ar)
{
    // An older archive leaves the font untouched, stamp included.
    if (ar.isLoading() && ar.version < 2000)
        return;
    if (ar.isLoading())
        stamp_ = model::NextLayoutStamp();
    // The render targets and the target pointers are not written; a loaded font starts with
    // whatever they held before.
    ar.io(path).io(firstCode).io(glyphCount).io(scaleX).io(scaleY).io(spacing).io(lineHeight).io(angle);
    ar.io(arcsFound).io(usesArcs).io(mirrorY).io(mirrorX).io(measurePass).io(depthZ);
    if (ar.isStoring())
        ar.writeValueArray(glyphs);
    else
        ar.readValueArray(glyphs, CFontTecken::kMinRecordSize);
    // After a load, glyphCount follows the glyphs actually read, so GlyphAt never indexes past the
    // vector.
    if (ar.isLoading() && glyphCount != static_cast<int32_t>(glyphs.size()))
        glyphCount = static_cast<int32_t>(glyphs.size());
}
