// The favourites dialog on a store of 1,000 favourites, against the store
// file read and parsed once, both sides in one run: listing (the list loaded
// and shown in the dialog's combo box, offscreen), listing under a damaged
// count, and OK with a new text, which makes the change to the store as it is
// then, against one write of the file.
//
// Counters: list_ms (or save_ms), file_ms, ratio = list_ms / file_ms.

#include "document/bench/BenchDocument.h"

#include "document/FavoritesStore.h"
#include "platform/IniProfile.h"
#include "platform/TextCodec.h"
#include "shared/SettingsFile.h"
#include "shared/SettingsStore.h"
#include "shell/CSpeedTxtDlg.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

using docbench::Clock;
using docbench::Seconds;

constexpr int kFavorites = 1000;

struct Store {
    docbench::Program program;
    std::string file;
    std::string error;
};

// The store of 1,000 favourites made from the document benchmarks' texts
// (every second one TrueType, one in five on an arc), written in one go.
std::unique_ptr<Store> store;

Store& TheStore()
{
    if (store)
        return *store;
    store = std::make_unique<Store>();
    store->error = docbench::BuildDocument(store->program, kFavorites);
    if (!store->error.empty())
        return *store;
    // The keys as adding each text as a favourite writes them, in one write.
    CTarnvik4Doc& doc = store->program.doc;
    shared::SettingsValues values{{L"SPEEDTXT.NrOfTexts", std::to_wstring(doc.GetObjectCount() - 1)}};
    for (int i = 1; i < doc.GetObjectCount(); ++i)
        for (const auto& [name, value] : FavoriteKeysOf(*doc.GetObjectAt(i)))
            values.emplace_back(L"SPEEDTXT." + std::to_wstring(i) + L"." + platform::cp1252ToWide(name), value);
    RewriteIniValuesW(shared::kStoreAllUsers, nullptr, values);
    shared::SettingsFilePath(shared::kStoreAllUsers, store->file);
    if (GetFavoriteCount() != kFavorites)
        store->error = "the store does not hold the favourites";
    return *store;
}

// The file as it stands now, read and parsed once.
double ParseOnce(const std::string& file)
{
    const Clock::time_point t0 = Clock::now();
    std::string bytes;
    platform::readFileBytes(file, bytes);
    const auto sections = platform::parseProfileText(bytes);
    benchmark::DoNotOptimize(sections.data());
    return Seconds(t0, Clock::now());
}

// Another value of a key no favourite reads, so that the next read of the
// store finds new bytes and parses them (not timed).
void Touch(int n)
{
    WriteSettingInt(shared::kStoreAllUsers, "Bench.Touch", n);
}

void Report(benchmark::State& state, const char* name, double dialog, double file, int n)
{
    state.counters[name] = 1000.0 * dialog / n;
    state.counters["file_ms"] = 1000.0 * file / n;
    state.counters["ratio"] = file > 0 ? dialog / file : 0.0;
}

// The list as the dialog loads it when it opens; the count as stored
// (range 0) or damaged to the largest int (range 1).
void BM_ListFavorites(benchmark::State& state)
{
    Store& s = TheStore();
    if (!s.error.empty())
        return state.SkipWithError(s.error.c_str());
    WriteSettingString(shared::kStoreAllUsers, "SPEEDTXT.NrOfTexts", state.range(0) ? "2147483647" : "1000");
    double list = 0, file = 0;
    int n = 0;
    for (auto _ : state) {
        Touch(n);
        file += ParseOnce(s.file);
        Touch(n + 1000000);
        CSpeedTxtDlg dlg(s.program.doc);
        const Clock::time_point t0 = Clock::now();
        dlg.DoDataExchange();
        list += Seconds(t0, Clock::now());
        if (dlg.m_Favorites.size() != kFavorites)
            return state.SkipWithError("the dialog did not list every favourite");
        ++n;
    }
    Report(state, "list_ms", list, file, n);
    WriteSettingString(shared::kStoreAllUsers, "SPEEDTXT.NrOfTexts", "1000");
}

// OK on the dialog's first favourite with a new text: it goes into the
// document, and the store as it is then gets the change (the favourite found
// by its keys, the list written back); against one write of the file as it
// stands.
void BM_SaveFavorites(benchmark::State& state)
{
    Store& s = TheStore();
    if (!s.error.empty())
        return state.SkipWithError(s.error.c_str());
    double save = 0, file = 0;
    int n = 0;
    for (auto _ : state) {
        std::string bytes;
        platform::readFileBytes(s.file, bytes);
        Clock::time_point t0 = Clock::now();
        platform::replaceFileAtomically(s.file, bytes);
        file += Seconds(t0, Clock::now());
        CSpeedTxtDlg dlg(s.program.doc);
        dlg.DoDataExchange();
        // A new text, so that OK has a change to store.
        dlg.Panel().Type(CSpeedTxtDlg::IDC_COMBO, n % 2 ? "AB" : "BA");
        t0 = Clock::now();
        dlg.Panel().Click(1);
        save += Seconds(t0, Clock::now());
        if (dlg.Result() != 1 || GetFavoriteCount() != kFavorites)
            return state.SkipWithError("OK did not write the list back");
        s.program.doc.Objects().pop_back();
        ++n;
    }
    Report(state, "save_ms", save, file, n);
}

BENCHMARK(BM_ListFavorites)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SaveFavorites)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    docbench::Sandbox sandbox;
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    store.reset();
    return 0;
}
