// Drawing 2,000 characters of a stroke font on the raster surface, against
// drawing 2,000 plain lines of the same length as a character on it, both
// timed in the same iteration. The counter "ratio" is characters time / lines
// time; "ink" counts the pixels the characters changed, so a font that failed
// to load shows at once.

#include "model/CMMDisplay.h"
#include "model/CTextFont.h"
#include "platform/RasterSurface.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <unistd.h>

namespace {

constexpr int kCharacters = 2000;
constexpr int kPerRow = 50;

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

// The staged font beside the benchmark's folder.
std::string FontPath()
{
    char exe[4096] = {};
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    std::string path(exe, n > 0 ? static_cast<std::size_t>(n) : 0);
    path = path.substr(0, path.rfind('/'));
    return path.substr(0, path.rfind('/')) + "/stage/FONTS/HersheySans.fnt";
}

void BM_CharactersAgainstLines(benchmark::State& state)
{
    CTextFont font;
    if (font.LoadFont(FontPath()) != 1) {
        state.SkipWithError("font not found");
        return;
    }
    std::string row;
    for (int i = 0; i < kPerRow; ++i)
        row += static_cast<char>('A' + i % 26);
    const int rows = kCharacters / kPerRow;
    // One world unit to a pixel over the whole image.
    theDisplay.SetClientSize(1400, 900);
    theDisplay.ZoomToBox(0.0, 0.0, 1400.0, 900.0);
    double characters = 0.0;
    double lines = 0.0;
    std::size_t ink = 0;
    for (auto _ : state) {
        platform::RasterSurface text(1400, 900);
        platform::RasterSurface plain(1400, 900);
        const Clock::time_point t0 = Clock::now();
        for (int r = 0; r < rows; ++r)
            font.RenderTextLine(row.c_str(), &text, 10.0, 20.0 + 20.0 * r, 0.0);
        const Clock::time_point t1 = Clock::now();
        for (int i = 0; i < kCharacters; ++i) {
            const double x = 10.0 + 25.0 * (i % kPerRow);
            const double y = 20.0 + 20.0 * (i / kPerRow);
            theDisplay.DrawLine(plain, x, y, x + 15.0, y + 15.0);
        }
        const Clock::time_point t2 = Clock::now();
        characters += Seconds(t0, t1);
        lines += Seconds(t1, t2);
        ink = text.pixels().size() - text.count(0xFFFFFF);
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["characters_per_s"] = kCharacters * runs / characters;
    state.counters["lines_per_s"] = kCharacters * runs / lines;
    state.counters["ink"] = static_cast<double>(ink);
    state.counters["ratio"] = characters / lines;
}
BENCHMARK(BM_CharactersAgainstLines)->Unit(benchmark::kMillisecond);

} // namespace
