// Writing and reading back a machining file of one million moves through the exports.

#include "zekpp/exports/BeaExports.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

constexpr int kMoves = 1000000;

std::string BenchPath()
{
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp && *tmp ? tmp : "/tmp") + "/bea_bench_" + std::to_string(::getpid()) + ".bea";
}

// One tool block, then lines and arcs in turn (every hundredth move a rapid).
void WriteFile(const std::string& path)
{
    CreateBeaFileExt(path.c_str(), "BENCH", "One million moves", 1000, 1000, 10, 0, 0, 50, 0);
    WriteBeaText("X");
    WriteBeaParam(6, 1);
    for (int i = 0; i < kMoves; ++i) {
        const double x = (i % 1000) * 0.5;
        const double y = (i / 1000) * 0.5;
        if (i % 100 == 0)
            WriteBeaFastTravel(x, y, 5);
        else if (i % 2 == 0)
            WriteBeaLine(x, y, -0.5);
        else
            WriteBeaArc_XYZ(x, y, -0.5, x - 0.25, y, i % 4 == 1);
    }
    CloseBeaFile();
}

void BM_WriteMillionMoves(benchmark::State& state)
{
    const std::string path = BenchPath();
    for (auto _ : state)
        WriteFile(path);
    std::remove(path.c_str());
    state.SetItemsProcessed(state.iterations() * kMoves);
}

void BM_ReadMillionMoves(benchmark::State& state)
{
    const std::string path = BenchPath();
    WriteFile(path);
    for (auto _ : state) {
        ReadBeaOpenFile(path.c_str());
        int count = 0;
        double sx, sy, ex, ey;
        while (ReadBeaGetNextObj() == 1) {
            if (ReadBeaGetCurType() == 3)
                ReadBeaGetCurLine(&sx, &sy, &ex, &ey);
            ++count;
        }
        ReadBeaCloseFile();
        benchmark::DoNotOptimize(count);
    }
    std::remove(path.c_str());
    state.SetItemsProcessed(state.iterations() * kMoves);
}

}  // namespace

BENCHMARK(BM_WriteMillionMoves)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadMillionMoves)->Unit(benchmark::kMillisecond);
