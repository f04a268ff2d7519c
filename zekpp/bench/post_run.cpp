// Posting a machining file of one million moves with the shipped Fanuc
// definition, against a plain C loop that writes the same number of
// formatted NC lines. Both are timed in the same iteration; the counter
// "ratio" (post time / loop time) is the figure to keep at or below 2.
//
// The file is read into the list of the post-processing exports once, outside
// the timing; the timed part drives CPostProc over it as the exports do.

#include "zekpp/bea/BeaReader.h"
#include "zekpp/bea/CMyBeaList.h"
#include "zekpp/exports/BeaExports.h"
#include "zekpp/post/CPostProc.h"

#include <benchmark/benchmark.h>

#include <chrono>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kMoves = 1000000;

std::string TempPath(const char* suffix)
{
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp && *tmp ? tmp : "/tmp") + "/post_bench_" + std::to_string(::getpid()) + suffix;
}

// The shipped definition in the stage folder beside the benchmark's folder.
std::string DefinitionPath()
{
    char exe[4096] = {};
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    std::string path(exe, n > 0 ? static_cast<std::size_t>(n) : 0);
    path = path.substr(0, path.rfind('/'));
    return path.substr(0, path.rfind('/')) + "/stage/PP/Fanuc_mm.fgf";
}

// Characters of ten moves each, as the main program writes them: the
// character's tool record, a rapid to its start, lines and arcs.
void WriteMachiningFile(const std::string& path)
{
    CreateBeaFileExt(path.c_str(), "1", "BENCH", 1000, 1000, 10, 0, 0, 50, 0);
    WriteBeaToolText("TOOL 1");
    WriteBeaParam(6, 1);
    WriteBeaParam(7, 0.5);
    WriteBeaParam(0, 400);
    WriteBeaParam(1, 80);
    WriteBeaParam(2, 15000);
    WriteBeaParam(14, 3);
    WriteBeaParam(15, -0.3);
    for (int i = 0; i < kMoves; ++i) {
        const double x = (i % 1000) * 0.5;
        const double y = (i / 1000) * 0.5;
        if (i % 10 == 0) {
            WriteBeaText("A");
            WriteBeaFastTravel(x, y, -0.3);
        } else if (i % 2 == 0) {
            WriteBeaLine(x, y, -0.3);
        } else {
            WriteBeaArc_XYZ(x, y, -0.3, x - 0.25, y, i % 4 == 1);
        }
    }
    CloseBeaFile();
}

zekpp::CMyBeaList& List()
{
    static zekpp::CMyBeaList list;
    if (!list.IsEmpty())
        return list;
    const std::string bea = TempPath(".bea");
    WriteMachiningFile(bea);
    int code = 0;
    if (auto reader = zekpp::BeaOpenRead(bea.c_str(), code)) {
        zekpp::FillBeaList(list, *reader, false);
        zekpp::BeaCloseRead(std::move(reader));
    }
    std::remove(bea.c_str());
    return list;
}

long CountLines(const std::string& path)
{
    long lines = 0;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        std::vector<char> block(1 << 16);
        std::size_t n;
        while ((n = std::fread(block.data(), 1, block.size(), f)) > 0)
            for (std::size_t i = 0; i < n; ++i)
                lines += block[i] == '\n';
        std::fclose(f);
    }
    return lines;
}

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

// The same number of NC lines, formatted and written by a plain C loop.
void PlainCLoop(const std::string& path, long lines)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return;
    for (long i = 0; i < lines; ++i)
        std::fprintf(f, "X%.3f Y%.3f\r\n", static_cast<double>(i % 1000) * 0.5, static_cast<double>(i / 1000) * 0.5);
    std::fclose(f);
}

void BM_PostAgainstPlainCLoop(benchmark::State& state)
{
    zekpp::CMyBeaList& list = List();
    const std::string nc = TempPath(".nc");
    const std::string plain = TempPath(".txt");
    long lines = 0;
    double post = 0.0;
    double loop = 0.0;
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        zekpp::CPostProc engine(false);
        if (engine.Load(DefinitionPath())) {
            state.SkipWithError("definition not found");
            return;
        }
        if (auto failure = engine.Run(nc, list)) {
            state.SkipWithError(failure->c_str());
            return;
        }
        engine.CloseNcFile();
        const Clock::time_point t1 = Clock::now();
        if (lines == 0)
            lines = CountLines(nc);
        const Clock::time_point t2 = Clock::now();
        PlainCLoop(plain, lines);
        const Clock::time_point t3 = Clock::now();
        post += Seconds(t0, t1);
        loop += Seconds(t2, t3);
    }
    std::remove(nc.c_str());
    std::remove(plain.c_str());
    const double runs = static_cast<double>(state.iterations());
    state.counters["nc_lines"] = static_cast<double>(lines);
    state.counters["post_lines_per_s"] = static_cast<double>(lines) * runs / post;
    state.counters["plain_lines_per_s"] = static_cast<double>(lines) * runs / loop;
    state.counters["ratio"] = post / loop;
}
BENCHMARK(BM_PostAgainstPlainCLoop)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
