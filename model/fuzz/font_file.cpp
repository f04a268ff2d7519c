// Reads arbitrary bytes as a stroke font file; a font that loads is measured
// and rendered. A broken file must give 0 with its message, never a crash. A
// font that loads lies in the workable range: drawn at the largest size the
// program takes, every number it gives is finite, and the measure of a
// glyph takes in every point the toolpath stream is sent.

#include "model/CTextFont.h"
#include "platform/MessageHook.h"
#include "shared/EntryLimits.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// The end points a stream is sent; none may be beyond the measure.
class EndPoints : public COutputStream {
public:
    CDoubleRect box{0, 0, 0, 0};
    bool any = false;
    void SetFeeds(double, double, double) override {}
    void SetTool(int32_t) override {}
    void PenUp(double) override {}
    void PenDown(double) override {}
    void MoveTo(double x, double y) override { at(x, y, false); }
    void LineTo(double x, double y) override { at(x, y, true); }
    void ArcCW(double x, double y, double i, double j) override { arc(-1.0, x, y, i, j); }
    void ArcCCW(double x, double y, double i, double j) override { arc(1.0, x, y, i, j); }

private:
    // Points along the arc from the pen in its direction (the whole circle
    // when it ends where it starts).
    void arc(double dir, double x, double y, double i, double j)
    {
        if (!std::isfinite(i) || !std::isfinite(j))
            std::abort();
        const double cx = penX + i, cy = penY + j, r = std::hypot(i, j), a0 = std::atan2(-j, -i);
        const double twoPi = 2.0 * std::acos(-1.0);
        double sweep = std::atan2(y - cy, x - cx) - a0;
        if (x == penX && y == penY)
            sweep = dir * twoPi;
        else if (dir > 0 && sweep <= 0)
            sweep += twoPi;
        else if (dir < 0 && sweep >= 0)
            sweep -= twoPi;
        for (int k = 1; k < 64; ++k)
            add(cx + r * std::cos(a0 + sweep * k / 64), cy + r * std::sin(a0 + sweep * k / 64));
        at(x, y, true);
    }
    void at(double x, double y, bool drawn)
    {
        if (!std::isfinite(x) || !std::isfinite(y))
            std::abort();
        if (drawn)
            add(penX, penY);
        penX = x;
        penY = y;
        if (drawn)
            add(x, y);
    }
    void add(double x, double y)
    {
        if (!any)
            box = CDoubleRect(x, y, x, y);
        box = CDoubleRect(std::min(box.left, x), std::min(box.top, y), std::max(box.right, x),
                          std::max(box.bottom, y));
        any = true;
    }
    double penX = 0.0, penY = 0.0;
};

void requireFinite(const CDoubleRect& r)
{
    if (!std::isfinite(r.left) || !std::isfinite(r.right) || !std::isfinite(r.top) || !std::isfinite(r.bottom))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    platform::ScriptedMessageHook quiet;
    CTextFont font;
    if (font.LoadFontText(std::string(reinterpret_cast<const char*>(data), size), "fuzz.fnt") != 1)
        return 0;
    CTextFont copy(font);
    copy.measurePass = 1;
    copy.RenderTextLine("AB ab\xe5\xc5~", nullptr, 0, 0, 0.5);
    copy.RenderTextOnArc("AB ab\xe5", nullptr, 0, 0, 0.3, 50, 0.25);
    (void)copy.GetTextExtentExact("AB\xf6");
    (void)copy.GetTextWidth("AB\xf6");

    // The largest scale a size can give: the widest entry over the height of 'A'.
    const double scale = shared::kLargestEntry / font.lineHeight;
    for (int code = 0; code < 256; ++code) {
        const std::string one(1, static_cast<char>(code));
        CTextFont big(font);
        big.scaleX = big.scaleY = scale;
        big.angle = 0.7;
        big.measurePass = 1;
        big.RenderTextLine(one.c_str(), nullptr, shared::kLargestEntry, -shared::kLargestEntry, 0.0);
        big.measurePass = 0;
        requireFinite(big.extents);
        const CDoubleRect measured = big.extents;
        EndPoints stream;
        big.dxfTarget = &stream;
        big.RenderTextLine(one.c_str(), nullptr, shared::kLargestEntry, -shared::kLargestEntry, 0.0);
        if (!stream.any)
            continue;
        const double slack = 1e-9 * (std::fabs(measured.left) + std::fabs(measured.right) +
                                     std::fabs(measured.top) + std::fabs(measured.bottom) + 1.0);
        if (stream.box.left < measured.left - slack || stream.box.right > measured.right + slack ||
            stream.box.top < measured.top - slack || stream.box.bottom > measured.bottom + slack)
            std::abort();
    }
    return 0;
}
