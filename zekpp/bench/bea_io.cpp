// Writing and reading back a machining file of one million moves through the
// exports, each against a raw fwrite / fread of the same bytes in the same
// iteration. The counter "ratio" (exports time / raw time) is the figure to
// keep low: at or below 1.5 for the write and 1.2 for the read.

#include "zekpp/exports/BeaExports.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Moves per file. moves_per_s in Report divides by this figure.
constexpr int kMoves = 1000000;
// Block size of the raw fread and fwrite loops, 65536 bytes.
constexpr std::size_t kBlock = 1 << 16;

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

std::string BenchPath(const char* suffix)
{
    const char* tmp = std::getenv("TMPDIR");
    // The process id in the name keeps two simultaneous runs from sharing a file. An unset or
    // empty TMPDIR falls back to /tmp.
    return std::string(tmp && *tmp ? tmp : "/tmp") + "/bea_bench_" + std::to_string(::getpid()) + suffix;
}

// One tool block, then lines and arcs in turn (every hundredth move a rapid).
void WriteFile(const std::string& path)
{
    CreateBeaFileExt(path.c_str(), "BENCH", "One million moves", 1000, 1000, 10, 0, 0, 50, 0);
    WriteBeaText("X");
    WriteBeaParam(6, 1);
    for (int i = 0; i < kMoves; ++i) {
        // Moves lie on a grid 1000 points wide in steps of 0.5. For example, i = 2501 gives x =
        // 250.5 and y = 1.0; it is odd and 2501 % 4 == 1, so it becomes an arc with cw set,
        // centred 0.25 to its left.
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

std::vector<char> ReadBytes(const std::string& path)
{
    std::vector<char> bytes;
    // A file that cannot be opened yields no bytes, and RawWrite then writes an empty file.
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        std::vector<char> block(kBlock);
        std::size_t n;
        while ((n = std::fread(block.data(), 1, block.size(), f)) > 0)
            bytes.insert(bytes.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(n));
        std::fclose(f);
    }
    return bytes;
}

// The raw baseline of writing: the same bytes in blocks.
void RawWrite(const std::string& path, const std::vector<char>& bytes)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return;
    // The last block is shortened to what remains: 300000 bytes make four full blocks of 65536 and
    // one of 37856.
    for (std::size_t at = 0; at < bytes.size(); at += kBlock)
        std::fwrite(bytes.data() + at, 1, std::min(kBlock, bytes.size() - at), f);
    std::fclose(f);
}

// The raw baseline of reading: the same bytes in blocks.
std::size_t RawRead(const std::string& path)
{
    std::size_t total = 0;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        std::vector<char> block(kBlock);
        std::size_t n;
        while ((n = std::fread(block.data(), 1, block.size(), f)) > 0)
            total += n;
        std::fclose(f);
    }
    return total;
}

int ReadThroughExports(const std::string& path)
{
    // The open result is not checked. If no reader is open, ReadBeaGetNextObj returns 0 at once
    // and the count stays 0.
    ReadBeaOpenFile(path.c_str());
    int count = 0;
    double sx, sy, ex, ey;
    // Every record is counted until GetNextObj stops returning 1. Only lines (type 3) also fetch
    // their geometry, so the exports time includes one geometry query per line.
    while (ReadBeaGetNextObj() == 1) {
        if (ReadBeaGetCurType() == 3)
            ReadBeaGetCurLine(&sx, &sy, &ex, &ey);
        ++count;
    }
    ReadBeaCloseFile();
    return count;
}

void Report(benchmark::State& state, double exports, double raw, std::size_t bytes)
{
    const double runs = static_cast<double>(state.iterations());
    // These are totals over all iterations: with 5 runs and 4 s of exports time, moves_per_s is
    // 1000000 * 5 / 4 = 1250000.
    state.counters["moves_per_s"] = kMoves * runs / exports;
    state.counters["raw_MB_per_s"] = static_cast<double>(bytes) * runs / raw / 1e6;
    // Both totals cover the same iterations, so their quotient compares the cost of one run of
    // each.
    state.counters["ratio"] = exports / raw;
}

void BM_WriteAgainstRaw(benchmark::State& state)
{
    const std::string path = BenchPath(".bea");
    const std::string copy = BenchPath(".raw");
    // An untimed first write produces the exact bytes that the raw baseline writes in each round.
    WriteFile(path);
    const std::vector<char> bytes = ReadBytes(path);
    double exports = 0.0;
    double raw = 0.0;
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        // The exports rewrite the same path in every round, while the raw copy goes to its own
        // path so the two files never overwrite each other.
        WriteFile(path);
        const Clock::time_point t1 = Clock::now();
        RawWrite(copy, bytes);
        const Clock::time_point t2 = Clock::now();
        exports += Seconds(t0, t1);
        raw += Seconds(t1, t2);
    }
    std::remove(path.c_str());
    std::remove(copy.c_str());
    Report(state, exports, raw, bytes.size());
}

void BM_ReadAgainstRaw(benchmark::State& state)
{
    const std::string path = BenchPath(".bea");
    WriteFile(path);
    double exports = 0.0;
    double raw = 0.0;
    std::size_t bytes = 0;
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        // DoNotOptimize keeps the record count alive, so the read loop cannot be dropped by the
        // optimiser.
        benchmark::DoNotOptimize(ReadThroughExports(path));
        const Clock::time_point t1 = Clock::now();
        // bytes is the same in every round; the last value feeds raw_MB_per_s.
        bytes = RawRead(path);
        const Clock::time_point t2 = Clock::now();
        exports += Seconds(t0, t1);
        raw += Seconds(t1, t2);
    }
    std::remove(path.c_str());
    Report(state, exports, raw, bytes);
}

}  // namespace

// Each benchmark runs exactly five iterations, and its counters are whole-run totals divided as in
// Report.
BENCHMARK(BM_WriteAgainstRaw)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ReadAgainstRaw)->Unit(benchmark::kMillisecond)->Iterations(5);
