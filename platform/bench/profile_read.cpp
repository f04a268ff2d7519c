// Reading settings keys through the profile functions: 1,000 keys of a
// settings file (UTF-16LE with the mark, as the wide writer makes it) from a
// small file, from the same file padded to 16 MiB before its section, and
// from one of 8 MiB dated a year ahead, in one run; and the first read of a
// padded file (16 and 64 MiB: the reader's bound) after a change of its
// bytes, with the 1,000 keys after it, as at the program's start.
//
//   build/platform/bench_profile_read
//   build/platform/bench_profile_read --benchmark_filter='ThousandKeys'   # the look-up sides alone
//   /usr/bin/time -v build/platform/bench_profile_read --benchmark_filter='First.*/64' # peak memory
//
// Counters of BM_ThousandKeys: small_ms, large_ms, ahead_ms, ratio = large /
// small and ratio_ahead = ahead / small (target <= 2 for both: a look-up
// costs a few system calls and no read, whatever the file's size or dates).
// Last figures (8 cores shared with other builds, RelWithDebInfo):
// BM_ThousandKeys small_ms 2.0, large_ms 2.0, ahead_ms 2.0, ratio 1.00,
// ratio_ahead 1.00 (the reader before this one: small_ms 1.5, ratio 1.10,
// ahead_ms 2,080, ratio_ahead 1,354: the dated file was read at every key);
// BM_FirstReadAndThousandKeys/16 56 ms, /64 300 ms; peak 162 MB for /64.
// BM_ThousandKeysWithoutProbe: settled_ms (the file system's clock known,
// no read) and unprobed_ms (a folder where no probe can be made: read and
// hashed at every key), ratio_unprobed = unprobed / settled; figures in
// README.md.

#include "platform/IniProfile.h"
#include "platform/ProfileCache.h"
#include "platform/TextCodec.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kKeys = 1000;

std::wstring keyName(int i)
{
    return L"Key." + std::to_wstring(i);
}

// The settings section, after padding lines of another section up to padTo bytes.
std::string settingsFile(const std::string& name, std::size_t padTo)
{
    // A fresh folder, removed with the files at the end of the run.
    static const struct Folder {
        std::string path;
        Folder()
        {
            const char* tmp = std::getenv("TMPDIR");
            path = std::string(tmp && *tmp ? tmp : "/tmp") + "/tarnvik-bench-XXXXXX";
            if (!::mkdtemp(path.data()))
                path.clear();
        }
        ~Folder()
        {
            std::error_code ec;
            if (!path.empty())
                std::filesystem::remove_all(path, ec);
        }
    } folder;
    // The section takes about 30 KB, so the largest file stays within the reader's bound.
    const std::size_t padding = padTo > (64u << 10) ? padTo - (64u << 10) : 0;
    std::string bytes(platform::kUtf16leBom);
    auto add = [&](const std::wstring& line) { bytes += platform::wideToUtf16le(line + L"\r\n"); };
    add(L"[PADDING]");
    for (int i = 0; bytes.size() < padding; ++i)
        add(L"Pad." + std::to_wstring(i) + L"=" + std::wstring(60, L'x'));
    add(L"[LAST_USED_VALUES]");
    for (int i = 0; i < kKeys; ++i)
        add(keyName(i) + L"=" + std::to_wstring(i) + L".000000");
    const std::string path = folder.path + "/" + name;
    platform::writeFileBytes(path, bytes);
    return path;
}

double readKeysMs(const std::string& path)
{
    const auto start = Clock::now();
    for (int i = 0; i < kKeys; ++i)
        benchmark::DoNotOptimize(platform::getProfileString(L"LAST_USED_VALUES", keyName(i), L"", path));
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void BM_ThousandKeys(benchmark::State& state)
{
    static const std::string small = settingsFile("small.ini", 0);
    static const std::string large = settingsFile("large.ini", 16u << 20);
    // Dated a year ahead, as a copy that kept another machine's time may be.
    static const std::string ahead = [] {
        const std::string path = settingsFile("ahead.ini", 8u << 20);
        timespec times[2]{};
        ::clock_gettime(CLOCK_REALTIME, &times[0]);
        times[0].tv_sec += 365 * 24 * 3600;
        times[1] = times[0];
        ::utimensat(AT_FDCWD, path.c_str(), times, 0);
        return path;
    }();
    readKeysMs(small);
    readKeysMs(large); // the parse is not what is measured here
    readKeysMs(ahead);
    double smallMs = 0;
    double largeMs = 0;
    double aheadMs = 0;
    for (auto _ : state) {
        smallMs += readKeysMs(small);
        largeMs += readKeysMs(large);
        aheadMs += readKeysMs(ahead);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["small_ms"] = smallMs / n;
    state.counters["large_ms"] = largeMs / n;
    state.counters["ahead_ms"] = aheadMs / n;
    state.counters["ratio"] = largeMs / smallMs;
    state.counters["ratio_ahead"] = aheadMs / smallMs;
}
BENCHMARK(BM_ThousandKeys)->Unit(benchmark::kMillisecond);

// The small file's 1,000 keys where the file system's clock is known (the
// file settled: no read) and in a folder where no probe can be made (the
// bytes read and compared at every key, parsed once), in one run.
void BM_ThousandKeysWithoutProbe(benchmark::State& state)
{
    static const std::string small = settingsFile("unprobed.ini", 0);
    platform::ProfileCache::System probed = platform::ProfileCache::System::real();
    platform::ProfileCache::System unprobed = probed;
    unprobed.probe = [](const std::string&, struct stat&) { return false; };
    double settledMs = 0;
    double unprobedMs = 0;
    for (auto _ : state) {
        // A new system drops the parse; the first keys after it are not measured.
        platform::profileFileCache().setSystem(probed);
        readKeysMs(small);
        settledMs += readKeysMs(small);
        platform::profileFileCache().setSystem(unprobed);
        readKeysMs(small);
        unprobedMs += readKeysMs(small);
    }
    platform::profileFileCache().setSystem(probed);
    const double n = static_cast<double>(state.iterations());
    state.counters["settled_ms"] = settledMs / n;
    state.counters["unprobed_ms"] = unprobedMs / n;
    state.counters["ratio_unprobed"] = unprobedMs / settledMs;
}
BENCHMARK(BM_ThousandKeysWithoutProbe)->Unit(benchmark::kMillisecond);

void BM_FirstReadAndThousandKeys(benchmark::State& state)
{
    const std::string path = settingsFile("first" + std::to_string(state.range(0)) + ".ini",
                                          static_cast<std::size_t>(state.range(0)) << 20);
    // The last digit of the last value ("...000000\r\n" as UTF-16LE): a change
    // of the bytes in place, so the file is read and parsed again.
    const off_t lastDigit = static_cast<off_t>(std::filesystem::file_size(path)) - 6;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    int tick = 0;
    for (auto _ : state) {
        const char digit[2] = {static_cast<char>('0' + ++tick % 10), 0};
        if (::pwrite(fd, digit, 2, lastDigit) != 2)
            state.SkipWithError("the file cannot be changed");
        const auto start = Clock::now();
        readKeysMs(path);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    ::close(fd);
}
BENCHMARK(BM_FirstReadAndThousandKeys)->Arg(16)->Arg(64)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
