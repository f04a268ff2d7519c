// The outline reader over any buffer a face could hand out: it must return
// null or a closed polyline within its count, never read or write out of range.

#include "model/GlyphOutline.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

class FuzzSource : public platform::GlyphOutlineSource {
public:
    FuzzSource(const uint8_t* data, size_t size) : bytes_(data, data + size) {}
    uint32_t GetNativeOutline(uint32_t, uint8_t* out, uint32_t size) override
    {
        const auto n = static_cast<uint32_t>(bytes_.size());
        if (!out)
            return n;
        if (size < n)
            return platform::kGlyphOutlineError;
        if (n)
            std::memcpy(out, bytes_.data(), n);
        return n;
    }

private:
    std::vector<uint8_t> bytes_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte picks the steps per spline (a few values beyond the cap too).
    const uint32_t steps = data[0] < 250 ? data[0] % 9 : 0xFFFFFFF0u + data[0] % 16;
    FuzzSource source(data + 1, size - 1);
    int32_t count = -1;
    auto points = GetGlyphPolygon(source, 'A', steps, count);
    if (points) {
        if (count < 0 || static_cast<size_t>(count) > kMaxGlyphOutlinePoints)
            __builtin_trap();
        double sum = 0.0;
        for (int32_t i = 0; i < count; ++i)
            sum += points[i].x + points[i].y + points[i].flag;
        volatile double sink = sum;
        (void)sink;
    }
    return 0;
}
