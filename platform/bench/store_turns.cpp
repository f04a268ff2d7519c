// Writers of one settings store taking turns: eight processes adding 300
// keys each to a store that already holds 2,500 keys, all at the same
// moment, as eight copies of the program saving at once; and the same 2,400
// keys added by one process alone, in the same run.
//
//   build/platform/bench_store_turns
//
// Counters: refused (writes told as failed, a busy store among them; target
// 0), lost (keys a write said it kept that the file does not hold; target
// 0), longest_ms (the longest single write of the eight), at_once_s and
// alone_s (the whole of each side) and ratio = at_once / alone (the cost of
// the turns themselves: near 1, since the writes of one store are one after
// another either way). Last figures (load average about 30 on the 8 cores):
// refused 0, lost 0, longest_ms 2,788, at_once_s 26.5, alone_s 27.4, ratio
// 0.96; the writer that polled every 10 ms before: refused 3, longest_ms
// 5,011. README.md holds them too.

#include "platform/IniProfile.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kStoreKeys = 2500;
constexpr int kWriters = 8;
constexpr int kKeysEach = 300;

const std::wstring kSection = L"LAST_USED_VALUES";

std::string freshFolder()
{
    const char* tmp = std::getenv("TMPDIR");
    std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/tarnvik-bench-XXXXXX";
    return ::mkdtemp(path.data()) ? path : std::string();
}

// A store of 2,500 keys, written in one go.
void fillStore(const std::string& store)
{
    std::vector<std::pair<std::wstring, std::wstring>> values;
    for (int i = 0; i < kStoreKeys; ++i)
        values.emplace_back(L"Old." + std::to_wstring(i), L"value number " + std::to_wstring(i));
    platform::rewriteProfileSection(kSection, nullptr, values, store);
}

std::wstring key(int writer, int n) { return L"W" + std::to_wstring(writer) + L"." + std::to_wstring(n); }

// What a side's writers report: writes refused, and the longest write.
struct Outcome {
    std::atomic<int> refused{0};
    std::atomic<long long> longestUs{0};
};

// One writer adding its keys, one write each.
void addKeys(const std::string& store, int writer, Outcome& outcome)
{
    for (int n = 0; n < kKeysEach; ++n) {
        const auto start = Clock::now();
        const bool written = platform::writeProfileString(std::wstring_view(kSection), std::wstring_view(key(writer, n)),
                                                          std::wstring_view(L"1"), store);
        const long long us = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
        if (!written)
            ++outcome.refused;
        for (long long was = outcome.longestUs.load(); us > was && !outcome.longestUs.compare_exchange_weak(was, us);) {
        }
    }
}

// Keys said to be written that the store does not hold.
int lostKeys(const std::string& store, int writers, int refused)
{
    const std::size_t have = platform::getProfileKeys(kSection, store).size();
    return static_cast<int>(kStoreKeys + writers * kKeysEach - refused) - static_cast<int>(have);
}

void BM_EightWritersAtOnce(benchmark::State& state)
{
    const std::string folder = freshFolder();
    if (folder.empty()) {
        state.SkipWithError("no folder for the stores");
        return;
    }
    // Shared with the writer processes.
    auto* outcome = new (::mmap(nullptr, sizeof(Outcome), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0))
        Outcome;
    double atOnce = 0, alone = 0;
    int refused = 0, lost = 0;
    for (auto _ : state) {
        const std::string shared = folder + "/at-once.ini";
        const std::string single = folder + "/alone.ini";
        std::filesystem::remove(shared);
        std::filesystem::remove(single);
        fillStore(shared);
        fillStore(single);
        outcome->refused = 0;
        outcome->longestUs = 0;

        auto start = Clock::now();
        std::vector<pid_t> writers;
        for (int w = 0; w < kWriters; ++w) {
            const pid_t pid = ::fork();
            if (pid == 0) {
                addKeys(shared, w, *outcome);
                ::_exit(0);
            }
            writers.push_back(pid);
        }
        for (const pid_t pid : writers)
            ::waitpid(pid, nullptr, 0);
        atOnce = std::chrono::duration<double>(Clock::now() - start).count();
        refused = outcome->refused.load();
        lost = lostKeys(shared, kWriters, refused);
        const long long longestUs = outcome->longestUs.load();

        Outcome quiet;
        start = Clock::now();
        for (int w = 0; w < kWriters; ++w)
            addKeys(single, w, quiet);
        alone = std::chrono::duration<double>(Clock::now() - start).count();
        state.counters["longest_ms"] = static_cast<double>(longestUs) / 1000.0;
    }
    state.counters["refused"] = refused;
    state.counters["lost"] = lost;
    state.counters["at_once_s"] = atOnce;
    state.counters["alone_s"] = alone;
    state.counters["ratio"] = alone > 0 ? atOnce / alone : 0;
    outcome->~Outcome();
    ::munmap(outcome, sizeof(Outcome));
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_EightWritersAtOnce)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
