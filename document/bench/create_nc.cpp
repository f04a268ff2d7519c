// The whole Create NC road after the dialogs: the temporary machining file,
// the post run with the shipped Fanuc_mm.fgf through the staged zekpp, then
// the simulator's start script, pellor's definition script and the load
// list; the calls Create NC makes once the create-NC dialog and the save
// dialog are confirmed. On documents of 300 and of 10,000 texts (about 2.6
// million records in the machining file).
// Reported in NC lines per second over the whole road, with the share of
// each stage; there is no baseline, the figure to watch is nc_lines_per_s.
// The peak of the process's resident memory during the road, over what it
// held before, shows what the machining file costs the post run.

#include "BenchDocument.h"

#include "document/NcOutput.h"
#include "document/PPObj.h"
#include "platform/TextCodec.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using docbench::Clock;
using docbench::ResetResidentPeak;
using docbench::Seconds;
using docbench::StatusMegabytes;

void BM_CreateNcRoad(benchmark::State& state)
{
    const int texts = static_cast<int>(state.range(0));
    docbench::Sandbox sandbox;
    if (sandbox.root.empty()) {
        state.SkipWithError("no temporary folder for the sandbox");
        return;
    }
    docbench::Program program;
    const std::string failure = docbench::BuildDocument(program, texts);
    if (!failure.empty()) {
        state.SkipWithError(failure.c_str());
        return;
    }
    const std::string definitionPath = docbench::StageFolder() + "/PP/Fanuc_mm.fgf";
    if (!std::filesystem::exists(definitionPath)) {
        state.SkipWithError(("the definition is not staged: " + definitionPath).c_str());
        return;
    }
    CTarnvik4Doc& doc = program.doc;
    // What the create-NC dialog's OK leaves in the document.
    doc.m_partSizeX = 1000.0;
    doc.m_partSizeY = 1000.0;
    doc.m_partSizeZ = 2.0;
    doc.m_zeroX = 0.0;
    doc.m_zeroY = 0.0;
    const std::wstring definition = platform::utf8ToWide(definitionPath);
    const std::string ncPath = sandbox.root + "/bench.nc";
    const std::wstring nc = platform::utf8ToWide(ncPath);
    const std::wstring script = platform::utf8ToWide(sandbox.root + "/bench.pellor");

    double bea = 0.0;
    double post = 0.0;
    double simulator = 0.0;
    long lines = 0;
    double peak = 0.0;
    for (auto _ : state) {
        std::filesystem::remove(sandbox.root + "/bench.pellor");
        const double before = StatusMegabytes("VmRSS");
        ResetResidentPeak();
        const Clock::time_point t0 = Clock::now();
        const std::string beaPath = doc.WriteTempBea();
        const Clock::time_point t1 = Clock::now();
        std::wstring secondNc;
        const int result = beaPath.empty()
                               ? 0
                               : PPObj::PostW(definition, platform::utf8ToWide(beaPath), nc, 0, 0, secondNc, 1);
        const Clock::time_point t2 = Clock::now();
        WriteSimulatorScriptW(nc, false, doc.m_partSizeX, doc.m_partSizeY, doc.m_partSizeZ, doc.m_zeroX, doc.m_zeroY);
        WriteSimulatorDefinition(script, platform::utf8ToWide(beaPath), doc.m_partSizeX, doc.m_partSizeY,
                                 doc.m_partSizeZ, doc.m_zeroX, doc.m_zeroY);
        const bool loadList = WriteAutoloadFile(nc, "VeltrupMill.cMachine");
        const Clock::time_point t3 = Clock::now();
        peak = std::max(peak, StatusMegabytes("VmHWM") - before);
        if (result != 1 || !loadList || !sandbox.hook.boxes().empty()
            || !std::filesystem::exists(sandbox.root + "/bench.pellor")) {
            state.SkipWithError(("the road did not run through (post result " + std::to_string(result)
                                 + "): " + sandbox.Messages())
                                    .c_str());
            return;
        }
        bea += Seconds(t0, t1);
        post += Seconds(t1, t2);
        simulator += Seconds(t2, t3);
        if (lines == 0) {
            std::string bytes;
            platform::readFileBytes(ncPath, bytes);
            lines = std::count(bytes.begin(), bytes.end(), '\n');
        }
    }
    const double runs = static_cast<double>(state.iterations());
    const double total = bea + post + simulator;
    state.counters["texts"] = texts;
    state.counters["nc_lines"] = static_cast<double>(lines);
    state.counters["nc_lines_per_s"] = static_cast<double>(lines) * runs / total;
    state.counters["share_bea"] = bea / total;
    state.counters["share_post"] = post / total;
    state.counters["share_simulator"] = simulator / total;
    state.counters["peak_extra_mb"] = peak;
}
BENCHMARK(BM_CreateNcRoad)->Arg(300)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
