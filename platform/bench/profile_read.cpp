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
// BM_RegistryStoreRead and BM_SettingsStoreRead: the first read of a store of
// N and of 10 N values or keys (N = 4,000), small_ms and large_ms the
// quickest of each side in processor time, ratio = large / small (target
// about 10: a read in proportion to the store); BM_RegistryStoreAtTheBound:
// the first read of a registry store of 64 MiB. Figures in README.md.

#include "platform/IniProfile.h"
#include "platform/ProfileCache.h"
#include "platform/RegistryStore.h"
#include "platform/TextCodec.h"

#include <benchmark/benchmark.h>

#include <algorithm>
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

// A fresh folder for the files of the run, removed with them at the end.
const std::string& benchFolder()
{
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
    return folder.path;
}

// The settings section, after padding lines of another section up to padTo bytes.
std::string settingsFile(const std::string& name, std::size_t padTo)
{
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
    const std::string path = benchFolder() + "/" + name;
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

// ---- reads in proportion to a store's size ----
//
// Each side is read as at a start after the file changed: the bytes change
// (outside the time taken), then the first read parses the store. A side
// ten times the other takes about ten times as long (ratio); a step that
// compares each name with every other makes it a hundred.

// A registry store of `values` values in one key, as the window layout's
// keys hold them: a text, a number and a blob a third each.
std::string registryStore(const std::string& name, std::size_t values)
{
    std::string bytes = "; Tarnvik settings store\r\n\r\n[Software\\QuarvelBrisendal\\Tarnvik4\\Workspace]\r\n";
    for (std::size_t i = 0; i < values; ++i) {
        const std::string value = "\"Value" + std::to_string(i) + "\"=";
        switch (i % 3) {
        case 0: bytes += value + "\"C:\\\\Users\\\\me\\\\Documents\\\\sign" + std::to_string(i) + ".vrl5\"\r\n"; break;
        case 1: bytes += value + "dword:0000002a\r\n"; break;
        default: bytes += value + "hex:0a,ff,00,10,20,30,40,50\r\n";
        }
    }
    const std::string path = benchFolder() + "/" + name;
    platform::writeFileBytes(path, bytes);
    return path;
}

// A settings store (UTF-16LE with the mark) of `keys` keys, shaped as the
// favourites are: entries of 25 keys "SPEEDTXT.<n>.<name>".
std::string favouritesStore(const std::string& name, std::size_t keys)
{
    static const char* const kNames[] = {"Text",  "Font",     "IsStd",   "IsArc",  "X",     "Y",      "W",
                                         "H",     "A",        "A1",      "A2",     "R",     "IsClockwise",
                                         "Method", "BoxWidth", "ToolDia", "ToolNr", "DepthZ", "FastZ", "FeedXY",
                                         "FeedZ", "Speed",    "CharSpace", "MirrorX", "MirrorY"};
    std::wstring text = L"[LAST_USED_VALUES]\r\nSPEEDTXT.NrOfTexts=" + std::to_wstring(keys / 25) + L"\r\n";
    for (std::size_t i = 0; i < keys; ++i)
        text += L"SPEEDTXT." + std::to_wstring(i / 25 + 1) + L"." + platform::cp1252ToWide(kNames[i % 25]) + L"=" +
                std::to_wstring(i) + L".500000\r\n";
    const std::string path = benchFolder() + "/" + name;
    platform::writeFileBytes(path, std::string(platform::kUtf16leBom) + platform::wideToUtf16le(text));
    return path;
}

// The processor time of this thread: the machine these run on is shared, and
// time spent waiting for a processor is no work of the read.
double threadMs()
{
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The processor time of a read of the store after its bytes change: the
// first byte of the file's last line turns to another letter and back, in place.
template <typename Read>
double readAfterChangeMs(const std::string& path, off_t at, bool& flip, Read read)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    flip = !flip;
    const char byte = flip ? 'X' : 'Y';
    const bool changed = fd >= 0 && ::pwrite(fd, &byte, 1, at) == 1;
    if (fd >= 0)
        ::close(fd);
    if (!changed)
        return 0;
    const double start = threadMs();
    read();
    return threadMs() - start;
}

// The quickest read of each side, each after a change of one byte at its
// offset, and their ratio: others' work on the machine only ever adds.
template <typename Read>
void bothSides(benchmark::State& state, const std::string& small, off_t smallAt, const std::string& large,
               off_t largeAt, Read read)
{
    // Kept from run to run of the benchmark, which writes its files afresh:
    // each read finds other bytes than the read before it parsed.
    static bool smallFlip = false;
    static bool largeFlip = false;
    double smallMs = 1e12;
    double largeMs = 1e12;
    for (auto _ : state) {
        smallMs = std::min(smallMs, readAfterChangeMs(small, smallAt, smallFlip, [&] { read(small); }));
        largeMs = std::min(largeMs, readAfterChangeMs(large, largeAt, largeFlip, [&] { read(large); }));
    }
    state.counters["small_ms"] = smallMs;
    state.counters["large_ms"] = largeMs;
    state.counters["ratio"] = largeMs / smallMs;
}

// The first read of a registry store of N and of 10 N values (N = range(0)):
// one value looked up, the whole store parsed.
void BM_RegistryStoreRead(benchmark::State& state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    const std::string small = registryStore("registry-small.ini", n);
    const std::string large = registryStore("registry-large.ini", 10 * n);
    // The 'V' of "Value..." on the last line.
    const auto lastName = [](const std::string& path) {
        std::string bytes;
        platform::readFileBytes(path, bytes);
        return static_cast<off_t>(bytes.rfind("\"Value") + 1);
    };
    bothSides(state, small, lastName(small), large, lastName(large), [](const std::string& path) {
        benchmark::DoNotOptimize(platform::RegistryStore(path).getInt(L"Software\\QuarvelBrisendal\\Tarnvik4\\Workspace", L"Value1"));
    });
}
BENCHMARK(BM_RegistryStoreRead)->Arg(4000)->MinTime(2)->Unit(benchmark::kMillisecond);

// The first read of a settings store of N and of 10 N keys, every key of it
// looked up in one snapshot of the section, as the favourites are read.
void BM_SettingsStoreRead(benchmark::State& state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    const std::string small = favouritesStore("settings-small.ini", n);
    const std::string large = favouritesStore("settings-large.ini", 10 * n);
    const auto readAll = [](const std::string& path) {
        const platform::ProfileSectionSnapshot section(L"LAST_USED_VALUES", path);
        for (const std::wstring_view key : section.keys())
            benchmark::DoNotOptimize(section.getString(key, L""));
    };
    // The 'S' of "SPEEDTXT" on the last line, in UTF-16LE.
    const auto lastLine = [](const std::string& path) {
        std::string bytes;
        platform::readFileBytes(path, bytes);
        return static_cast<off_t>(bytes.rfind(platform::wideToUtf16le(L"\nSPEEDTXT")) + 2);
    };
    bothSides(state, small, lastLine(small), large, lastLine(large), readAll);
}
BENCHMARK(BM_SettingsStoreRead)->Arg(4000)->MinTime(2)->Unit(benchmark::kMillisecond);

// The first read of a registry store at the reader's bound (64 MiB, about
// two million values): about a second.
void BM_RegistryStoreAtTheBound(benchmark::State& state)
{
    // Sized from a store of a million values, then trimmed until within the bound.
    const std::string path = registryStore("registry-bound.ini", 1000000);
    auto values = static_cast<std::size_t>(0.98 * static_cast<double>(platform::kMaxTextFileBytes) /
                                           static_cast<double>(std::filesystem::file_size(path)) * 1e6);
    while (std::filesystem::file_size(registryStore("registry-bound.ini", values)) > platform::kMaxTextFileBytes)
        values -= values / 50;
    std::string bytes;
    platform::readFileBytes(path, bytes);
    const off_t at = static_cast<off_t>(bytes.rfind("\"Value") + 1);
    bytes = {};
    bool flip = false;
    for (auto _ : state) {
        const double ms = readAfterChangeMs(path, at, flip, [&] {
            if (!platform::RegistryStore(path).getInt(L"Software\\QuarvelBrisendal\\Tarnvik4\\Workspace", L"Value1"))
                state.SkipWithError("the store was not read");
        });
        state.SetIterationTime(ms / 1000);
    }
    state.counters["megabytes"] = static_cast<double>(std::filesystem::file_size(path)) / (1 << 20);
    state.counters["values"] = static_cast<double>(values);
}
BENCHMARK(BM_RegistryStoreAtTheBound)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
