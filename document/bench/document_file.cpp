// Opening and saving a document of 10,000 texts through the document's own
// read and write paths (the ones File Open and File Save take, the write to
// a temporary file and the rename included), each against a raw read or raw
// write of the same file's bytes from or into memory the benchmark keeps,
// timed in the same iteration. The counter "ratio" is document time / raw
// time; the target is at most 3.

#include "BenchDocument.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <filesystem>
#include <vector>

namespace {

constexpr int kTexts = 10000;

using docbench::Clock;
using docbench::Seconds;

// The benchmark's document, built once, and the file it was saved to.
struct Fixture {
    Fixture()
    {
        if (sandbox.root.empty()) {
            failure = "no temporary folder for the sandbox";
            return;
        }
        failure = docbench::BuildDocument(program, kTexts);
        if (!failure.empty())
            return;
        path = sandbox.root + "/bench.vrl5";
        copy = sandbox.root + "/raw.vrl5";
        if (!program.doc.OnSaveDocument(path))
            failure = "the document could not be saved: " + sandbox.Messages();
        objects = program.doc.GetObjectCount();
        ReadRaw(path, bytes);
        if (failure.empty() && bytes.empty())
            failure = "the saved document is empty";
        readBack.resize(bytes.size());
    }

    // The whole file into data, whose memory is reused from run to run (so
    // the baseline is the read itself, not the making of fresh memory).
    static void ReadRaw(const std::string& file, std::vector<char>& data)
    {
        if (std::FILE* f = std::fopen(file.c_str(), "rb")) {
            std::fseek(f, 0, SEEK_END);
            data.resize(static_cast<std::size_t>(std::ftell(f)));
            std::fseek(f, 0, SEEK_SET);
            if (std::fread(data.data(), 1, data.size(), f) != data.size())
                data.clear();
            std::fclose(f);
        } else {
            data.clear();
        }
    }

    static bool WriteRaw(const std::string& file, const std::vector<char>& data)
    {
        std::FILE* f = std::fopen(file.c_str(), "wb");
        if (f == nullptr)
            return false;
        const bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
        return std::fclose(f) == 0 && ok;
    }

    docbench::Sandbox sandbox;
    docbench::Program program;
    std::string failure;
    std::string path;
    std::string copy;
    int objects = 0;
    std::vector<char> bytes;
    std::vector<char> readBack;
};

Fixture& TheFixture()
{
    static Fixture fixture;
    return fixture;
}

// Times the document's step and the raw step in each iteration; either
// failing stops the benchmark with the messages shown.
// Pages of fresh memory the process touched so far (on a virtual machine
// each costs far more than its copy).
long PageFaults()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

template <class DocumentStep, class RawStep>
void Measure(benchmark::State& state, const std::string& name, DocumentStep documentStep, RawStep rawStep)
{
    Fixture& f = TheFixture();
    if (!f.failure.empty()) {
        state.SkipWithError(f.failure.c_str());
        return;
    }
    double document = 0.0;
    double raw = 0.0;
    double faults = 0.0;
    for (auto _ : state) {
        const long faultsBefore = PageFaults();
        const Clock::time_point t0 = Clock::now();
        const bool documentDone = documentStep(f);
        const Clock::time_point t1 = Clock::now();
        faults += static_cast<double>(PageFaults() - faultsBefore);
        const bool rawDone = rawStep(f);
        const Clock::time_point t2 = Clock::now();
        if (!documentDone || !rawDone) {
            state.SkipWithError(("the " + name + " did not run through: " + f.sandbox.Messages()).c_str());
            return;
        }
        document += Seconds(t0, t1);
        raw += Seconds(t1, t2);
    }
    const double runs = static_cast<double>(state.iterations());
    const double megabytes = static_cast<double>(f.bytes.size()) / 1e6;
    state.counters["texts"] = kTexts;
    state.counters["file_MB"] = megabytes;
    state.counters[name + "_MB_per_s"] = megabytes * runs / document;
    state.counters["raw_MB_per_s"] = megabytes * runs / raw;
    state.counters["ratio"] = document / raw;
    state.counters[name + "_page_faults"] = faults / runs;
}

void BM_OpenAgainstRawRead(benchmark::State& state)
{
    Measure(
        state, "open",
        [](Fixture& f) { return f.program.doc.OpenDocumentFile(f.path) && f.program.doc.GetObjectCount() == f.objects; },
        [](Fixture& f) {
            Fixture::ReadRaw(f.path, f.readBack);
            return f.readBack.size() == f.bytes.size();
        });
}
BENCHMARK(BM_OpenAgainstRawRead)->Unit(benchmark::kMillisecond);

void BM_SaveAgainstRawWrite(benchmark::State& state)
{
    Measure(
        state, "save",
        [](Fixture& f) {
            return f.program.doc.OnSaveDocument(f.path) && std::filesystem::file_size(f.path) == f.bytes.size();
        },
        [](Fixture& f) { return Fixture::WriteRaw(f.copy, f.bytes); });
}
BENCHMARK(BM_SaveAgainstRawWrite)->Unit(benchmark::kMillisecond);

} // namespace
