// The direct actions on a large document against the same actions on a small
// one, both documents open in the same process and timed in the same
// iteration: an Apply of X in the properties pane (through the view's Apply,
// with the panes' fields as the main window keeps them), the Undo of that
// Apply, the first undo snapshot (what the first click into the view adds)
// and File Open. The counter "ratio" is large time / small time. Peak memory
// per text is measured apart, on the large document alone.

#include "BenchDocument.h"

#include "document/DocumentFrame.h"
#include "platform/FileList.h"
#include "shared/FuncMix.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>

namespace {

using docbench::Clock;
using docbench::ResetResidentPeak;
using docbench::Seconds;
using docbench::StatusMegabytes;

constexpr int kSmall = 100;
constexpr int kLarge = 10000;

// The main window as far as the view's Apply reaches it.
class Frame : public DocumentFrame {
public:
    void SetFrameTitle(const std::wstring&) override {}
    void UpdateCamParamPane(TextObject*) override {}
    void UpdatePropertiesPane(TextObject*) override {}
    void FillPropertiesFontList(CTarnvik4Doc&) override {}
    platform::RibbonEdits* Ribbon() override { return nullptr; }
    void UpdateLanguageTexts() override {}
    void SetStatusPosition(double, double) override {}
    void InvalidateView() override {}
    PaneControls* PropertiesControls() override { return &properties; }
    PaneControls* CamControls() override { return &cam; }
    int GetSelectionCount() const override { return 1; }

    docbench::PaneFields properties;
    docbench::PaneFields cam;
};

// A document of some texts with the view, its frame and the first undo
// snapshot taken as the first click into the view takes it; the text acted
// on is one in the middle, current in the view.
struct Side {
    explicit Side(int texts)
    {
        // Each side its own temporary folder, so that the undo folders of
        // the two documents stay apart as those of two programs would not.
        const char* root = std::getenv("TARNVIK_TMPDIR");
        tmp = std::string(root ? root : "/tmp") + "/side" + std::to_string(texts);
        std::filesystem::create_directories(tmp);
        Enter();
        program.view.AttachFrame(&frame);
        program.doc.AttachFrame(&frame);
        failure = docbench::BuildDocument(program, texts);
        if (!failure.empty())
            return;
        CTarnvik4Doc& doc = program.doc;
        doc.m_undoRecording = true;
        doc.SaveUndoSnapshot();
        text = doc.GetObjectAt(doc.GetObjectCount() / 2 + 1); // a single-line text
        for (auto& object : doc.Objects())
            object->selected = 0;
        text->selected = 1;
        program.view.SetCurrentObject(text);
        FillPanes();
    }

    void Enter() const { ::setenv("TARNVIK_TMPDIR", tmp.c_str(), 1); }

    // The fields as the panes show the current text (Cancel writes them).
    void FillPanes() { docbench::FillPanes(program.view, frame.properties); }

    // Types X (the other fields as the panes show the text).
    void TypeX(double x)
    {
        FillPanes();
        FuncMix::SetDlgDouble(frame.properties, 1011, x);
    }
    // Applies; false when the text did not move to x.
    bool Apply(double x)
    {
        program.view.OnApplyParams();
        return std::fabs(program.view.m_currentObject->X - x) < 1e-3;
    }
    bool ApplyX(double x)
    {
        TypeX(x);
        return Apply(x);
    }

    std::string tmp;
    Frame frame;
    docbench::Program program;
    std::string failure;
    TextObject* text = nullptr;
    std::string path; // the saved document Open reads
};

struct Fixture {
    Fixture()
    {
        if (sandbox.root.empty()) {
            failure = "no temporary folder for the sandbox";
            return;
        }
        small = std::make_unique<Side>(kSmall);
        large = std::make_unique<Side>(kLarge);
        failure = !small->failure.empty() ? small->failure : large->failure;
    }

    docbench::Sandbox sandbox;
    std::unique_ptr<Side> small;
    std::unique_ptr<Side> large;
    std::string failure;
};

Fixture& TheFixture()
{
    static Fixture fixture;
    return fixture;
}

// Times the step on the small and the large side in each iteration.
template <class Step>
void Measure(benchmark::State& state, const char* name, Step step)
{
    Fixture& f = TheFixture();
    if (!f.failure.empty()) {
        state.SkipWithError(f.failure.c_str());
        return;
    }
    double small = 0.0, large = 0.0;
    int n = 0;
    for (auto _ : state) {
        ++n;
        double t = 0.0;
        f.small->Enter();
        if (!step(*f.small, n, t)) {
            state.SkipWithError((std::string(name) + " did not run through (small): " + f.sandbox.Messages()).c_str());
            return;
        }
        small += t;
        f.large->Enter();
        if (!step(*f.large, n, t)) {
            state.SkipWithError((std::string(name) + " did not run through (large): " + f.sandbox.Messages()).c_str());
            return;
        }
        large += t;
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["small_ms"] = 1e3 * small / runs;
    state.counters["large_ms"] = 1e3 * large / runs;
    state.counters["ratio"] = large / small;
}

// Apply of a new X.
void BM_ApplyX(benchmark::State& state)
{
    Measure(state, "Apply", [](Side& side, int n, double& t) {
        const double x = 100.0 + (n % 50);
        side.TypeX(x);
        const Clock::time_point t0 = Clock::now();
        const bool moved = side.Apply(x);
        t = Seconds(t0, Clock::now());
        return moved;
    });
}
BENCHMARK(BM_ApplyX)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Undo of an Apply of X: one Undo brings the text back.
void BM_UndoApply(benchmark::State& state)
{
    Measure(state, "Undo", [](Side& side, int n, double& t) {
        const double before = side.program.view.m_currentObject->X;
        if (!side.ApplyX(before + 1.0 + (n % 7)))
            return false;
        const Clock::time_point t0 = Clock::now();
        // As many Undos as it takes to bring the text back (one step per Apply).
        for (int i = 0; i < 3 && side.program.doc.GetObjectAt(side.program.doc.GetObjectCount() / 2 + 1)->X != before; ++i)
            side.program.doc.OnEditUndo();
        t = Seconds(t0, Clock::now());
        TextObject* back = side.program.doc.GetObjectAt(side.program.doc.GetObjectCount() / 2 + 1);
        // The text current again, for the next iteration.
        back->selected = 1;
        side.program.view.SetCurrentObject(back);
        return back->X == before;
    });
}
BENCHMARK(BM_UndoApply)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Delete of one text (the Delete command with it selected) and the Undo
// that brings it back: the array changes its order under both.
void BM_DeleteAndUndo(benchmark::State& state)
{
    Measure(state, "Delete and Undo", [](Side& side, int, double& t) {
        CTarnvik4Doc& doc = side.program.doc;
        const int count = doc.GetObjectCount();
        TextObject* text = doc.GetObjectAt(count / 2 + 1);
        for (TextObject* selected : doc.SelectedObjects())
            selected->selected = 0;
        text->selected = 1;
        side.program.view.SetCurrentObject(text);
        const Clock::time_point t0 = Clock::now();
        doc.DeleteSelected();
        doc.OnEditUndo();
        t = Seconds(t0, Clock::now());
        side.text = doc.GetObjectAt(count / 2 + 1);
        side.text->selected = 1;
        side.program.view.SetCurrentObject(side.text);
        return doc.GetObjectCount() == count;
    });
}
BENCHMARK(BM_DeleteAndUndo)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// File Open of the document (the read, the after-read layout, the first
// undo snapshot).
void BM_Open(benchmark::State& state)
{
    Measure(state, "Open", [](Side& side, int, double& t) {
        CTarnvik4Doc& doc = side.program.doc;
        if (side.path.empty()) {
            side.path = TheFixture().sandbox.root + "/side" + std::to_string(doc.GetObjectCount()) + ".vrl5";
            if (!doc.OnSaveDocument(side.path))
                return false;
        }
        const int objects = doc.GetObjectCount();
        const Clock::time_point t0 = Clock::now();
        const bool opened = doc.OpenDocumentFile(side.path);
        t = Seconds(t0, Clock::now());
        side.text = doc.GetObjectAt(objects / 2 + 1);
        side.text->selected = 1;
        side.program.view.SetCurrentObject(side.text);
        return opened && doc.GetObjectCount() == objects;
    });
}
BENCHMARK(BM_Open)->Unit(benchmark::kMillisecond)->Iterations(3);

// The peak of resident memory per text of a document of 10,000 texts over
// what the process held before it: while it is built, opened from its file
// and taken back by an Undo after an Apply (in KB per text; each step has its
// peak of its own). Run it alone (--benchmark_filter=Peak): memory the other
// benchmarks freed would hide its growth.
void BM_PeakMemoryPerText(benchmark::State& state)
{
    docbench::Sandbox sandbox;
    if (sandbox.root.empty()) {
        state.SkipWithError("no temporary folder for the sandbox");
        return;
    }
    for (auto _ : state) {
        ResetResidentPeak();
        const double before = StatusMegabytes("VmRSS");
        auto side = std::make_unique<Side>(kLarge);
        const double built = StatusMegabytes("VmHWM");
        const double held = StatusMegabytes("VmRSS");
        const std::string path = sandbox.root + "/peak.vrl5";
        if (!side->failure.empty() || !side->program.doc.OnSaveDocument(path)) {
            state.SkipWithError("the document could not be built or saved");
            return;
        }
        ResetResidentPeak();
        side->program.doc.OpenDocumentFile(path);
        const double opened = StatusMegabytes("VmHWM");
        side->text = side->program.doc.GetObjectAt(kLarge / 2 + 1);
        side->text->selected = 1;
        side->program.view.SetCurrentObject(side->text);
        side->ApplyX(side->text->X + 1.0);
        ResetResidentPeak();
        side->program.doc.OnEditUndo();
        const double undone = StatusMegabytes("VmHWM");
        const double kb = 1024.0 / kLarge;
        state.counters["held_KB_per_text"] = (held - before) * kb;
        state.counters["build_peak_KB_per_text"] = (built - before) * kb;
        state.counters["open_peak_KB_per_text"] = (opened - before) * kb;
        state.counters["undo_peak_KB_per_text"] = (undone - before) * kb;
        state.counters["process_peak_MB"] = std::max({built, opened, undone});
    }
}
BENCHMARK(BM_PeakMemoryPerText)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
