// How the view answers the hand on a document of many texts, against the
// same action on a small document, both sides in one run: a click that
// selects a text, one frame of a pan, one frame of a drag of every text, a
// Zoom In and a wheel step. Each side is a document, its view and the
// program's own view window (offscreen), the same mapping for both; the
// small document's texts are the large one's topmost, so a click finds the
// same text on both sides. A further benchmark sets the paint after a zoom
// against the same line segments drawn by one QPainter into an image of the
// same size. On the whole plate of 100 and of 10,000 texts: Apply of X, the
// Undo of such an Apply, a wheel step and Zoom Fit, each with the paint it
// causes and the number of paints.
//
// Counters: small_ms and large_ms per action, ratio = large / small.

#include "document/bench/BenchDocument.h"

#include "document/CTarnvik4Doc.h"
#include "document/CTarnvik4View.h"
#include "document/DocumentFrame.h"
#include "model/CMMDisplay.h"
#include "model/TextObject.h"
#include "platform/RecordingSurface.h"
#include "platform/qt/PainterSurface.h"
#include "shared/FuncMix.h"
#include "shell/CViewWindow.h"
#include "shell/tests/PaintCounter.h"

#include <QApplication>
#include <QEventLoop>
#include <QPainter>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>

namespace {

using docbench::Clock;
using docbench::Seconds;
using platform::LoopEvent;
using platform::LoopEventKind;
using platform::Point;
using shelltest::PaintCounter;

constexpr int kWidth = 1400;
constexpr int kHeight = 900;

// The events of a modal mouse loop come from a script; each time the loop
// asks for the next one, what it drew reaches the screen first, as the
// program's own loop does it.
class ScriptedEvents : public platform::EventSource {
public:
    explicit ScriptedEvents(QWidget& window) : window_(window) {}
    void captureMouse() override {}
    void releaseCapture() override {}
    LoopEvent nextEvent() override
    {
        window_.update();
        QApplication::processEvents();
        if (onEvent)
            onEvent();
        if (queue.empty())
            return LoopEvent{LoopEventKind::LeftButtonUp};
        LoopEvent e = queue.front();
        queue.pop_front();
        return e;
    }
    void dispatch(const LoopEvent&) override {}

    std::deque<LoopEvent> queue;
    std::function<void()> onEvent;

private:
    QWidget& window_;
};

class BenchWindow : public CViewWindow {
public:
    explicit BenchWindow(CTarnvik4View& view) : CViewWindow(view), script(*this) {}
    platform::EventSource& events() override { return script; }
    ScriptedEvents script;
};

// The main window as the view sees it: no panes, the view's repaints and
// the count of selected texts.
class BareFrame : public DocumentFrame {
public:
    void SetFrameTitle(const std::wstring&) override {}
    void UpdateCamParamPane(TextObject*) override {}
    void UpdatePropertiesPane(TextObject*) override {}
    void FillPropertiesFontList(CTarnvik4Doc&) override {}
    platform::RibbonEdits* Ribbon() override { return nullptr; }
    void UpdateLanguageTexts() override {}
    void SetStatusPosition(double, double) override {}
    void InvalidateView() override
    {
        if (window)
            window->InvalidateAll();
    }
    int GetSelectionCount() const override { return selectionCount; }
    void SetSelectionCount(int count) override { selectionCount = count; }
    // The panes' fields, for Apply.
    PaneControls* PropertiesControls() override { return &properties; }
    PaneControls* CamControls() override { return &cam; }

    CViewWindow* window = nullptr;
    int selectionCount = 0;
    docbench::PaneFields properties;
    docbench::PaneFields cam;
};

// Every object laid out at the present mapping.
void settleLayouts(CTarnvik4Doc& doc)
{
    for (auto& object : doc.Objects())
        object->SettleLayout();
}

// The sandbox's folder.
std::string sandboxRoot = "/tmp";

// A document with its view and window. Each side keeps its undo snapshots
// in a temporary folder of its own (two programs would share one).
struct Side {
    CTarnvik4Doc doc;
    CTarnvik4View view;
    BareFrame frame;
    std::unique_ptr<BenchWindow> window;
    std::unique_ptr<PaintCounter> paints;
    std::string error;
    std::string tmp;

    void Enter() const { ::setenv("TARNVIK_TMPDIR", tmp.c_str(), 1); }
};

// Texts on a grid of columns x rows, 9.8 apart, the first `topmost` of them
// added last; every second one in TrueType, one in five on an arc, one in
// seven turned, one in eleven mirrored, as the document benchmarks make them.
std::string AddTexts(CTarnvik4Doc& doc, int count, int columns, int topmost)
{
    CFontList* trueType = doc.FindFontByName(docbench::kTrueTypeFace);
    const CTextFont* stroke = doc.FindFontByFile("HersheySans.fnt");
    if (!trueType || !stroke)
        return "fonts missing (DejaVu Sans through fontconfig, the staged HersheySans.fnt)";
    doc.GetObjectAt(0)->SetSize(1000.0, 1000.0);
    auto make = [&](int i) {
        docbench::AddText(doc, i, trueType, *stroke, 10.0 + 9.8 * (i % columns), 10.0 + 9.8 * (i / columns));
    };
    for (int i = topmost; i < count; ++i)
        make(i);
    for (int i = 0; i < topmost && i < count; ++i)
        make(i);
    return {};
}

// The mapping both sides share: the world box fitted into the window.
struct Mapping {
    double x1, y1, x2, y2;
};

void Fit(const Mapping& m)
{
    theDisplay.snap = 0;
    theDisplay.SetClientSize(kWidth, kHeight);
    theDisplay.ZoomToBox(m.x1, m.y1, m.x2, m.y2);
}

std::unique_ptr<Side> MakeSide(int count, int columns, int topmost, const Mapping& m)
{
    auto side = std::make_unique<Side>();
    side->tmp = sandboxRoot + "/side" + std::to_string(count) + "_" + std::to_string(topmost);
    std::filesystem::create_directories(side->tmp);
    side->view.AttachDocument(&side->doc);
    side->doc.AttachView(&side->view);
    side->window = std::make_unique<BenchWindow>(side->view);
    side->frame.window = side->window.get();
    side->view.AttachFrame(&side->frame);
    side->paints = std::make_unique<PaintCounter>(*side->window);
    side->window->resize(kWidth, kHeight);
    side->window->show();
    QApplication::processEvents();
    side->doc.OnNewDocument();
    side->error = AddTexts(side->doc, count, columns, topmost);
    side->doc.m_undoRecording = true; // the undo snapshot of the first click is not the view's
    side->view.m_gridShown = 1;
    side->doc.m_gridSnap = 0; // the drag follows every pixel
    Fit(m);
    side->doc.UpdateAllObjects();
    settleLayouts(side->doc); // the frames where the benchmarks press
    side->view.m_pendingZoomFit = false;
    side->window->InvalidateAll();
    side->window->repaint();
    return side;
}

// The time of one action, the side's mapping set up first.
double Time(Side& side, const Mapping& m, const std::function<void()>& action)
{
    side.Enter();
    Fit(m);
    side.doc.UpdateAllObjects();
    side.window->InvalidateAll();
    side.window->repaint();
    settleLayouts(side.doc);
    const Clock::time_point t0 = Clock::now();
    action();
    return Seconds(t0, Clock::now());
}

// Both sides made; else the benchmark stops with the first side's error.
bool Ready(benchmark::State& state, Side* const (&sides)[2])
{
    for (Side* s : sides)
        if (!s->error.empty()) {
            state.SkipWithError(s->error.c_str());
            return false;
        }
    return true;
}

void Report(benchmark::State& state, double small, double large, int n)
{
    state.counters["small_ms"] = 1000.0 * small / n;
    state.counters["large_ms"] = 1000.0 * large / n;
    state.counters["ratio"] = small > 0 ? large / small : 0.0;
}

// ---- the sides ---------------------------------------------------------------------------

const Mapping kWhole{0.0, 0.0, 1000.0, 1000.0};      // the whole workpiece
const Mapping kCorner{0.0, 0.0, 100.0, 40.0};        // the texts in the lower left corner

// The sides made, small and large; taken down before the application goes.
std::unique_ptr<Side> plates[2];
std::unique_ptr<Side> cornerPlates[2];

Side& Plates(int count)
{
    std::unique_ptr<Side>& side = plates[count == 100 ? 0 : 1];
    if (!side)
        side = MakeSide(count, 100, 100, kWhole);
    return *side;
}

Side& CornerPlates(int count)
{
    std::unique_ptr<Side>& side = cornerPlates[count == 30 ? 0 : 1];
    if (!side)
        side = MakeSide(count, 100, count == 30 ? 30 : 0, kCorner);
    return *side;
}

Point CentreOf(const TextObject& t)
{
    const CDoublePoint c = t.frame.GetCenter();
    return Point{static_cast<int32_t>(c.x), static_cast<int32_t>(c.y)};
}

// A point on the body of the text's frame (not on a handle).
Point BodyPointOf(const TextObject& t)
{
    const platform::Rect r = t.boundingRect;
    for (int32_t y = r.top; y < r.bottom; ++y)
        for (int32_t x = r.left; x < r.right; ++x)
            if (t.frame.HitTest(Point{x, y}) == CRotateBox::HitBody)
                return Point{x, y};
    return CentreOf(t);
}

// A point where the text is the topmost object.
Point TopmostPointOf(Side& side, TextObject& t)
{
    const platform::Rect r = t.boundingRect;
    for (int32_t y = (r.top + r.bottom) / 2; y < r.bottom; ++y)
        for (int32_t x = (r.left + r.right) / 2; x < r.right; ++x)
            if (side.doc.HitTestBox(Point{x, y}) == &t)
                return Point{x, y};
    return CentreOf(t);
}

// The last text added is the first of the grid.
TextObject& Topmost(Side& side, int fromTop)
{
    return *side.doc.GetObjectAt(side.doc.GetObjectCount() - 1 - fromTop);
}

// ---- benchmarks --------------------------------------------------------------------------------

// A click on a text that selects it (and leaves the one before): press and
// release, the screen brought up to date.
void BM_ClickSelects(benchmark::State& state)
{
    Side* sides[] = {&Plates(100), &Plates(10000)};
    if (!Ready(state, sides))
        return;
    double t[2] = {};
    int n = 0;
    for (auto _ : state) {
        for (int k = 0; k < 2; ++k) {
            Side& s = *sides[k];
            TextObject& target = Topmost(s, 50 * (n % 2));
            const Point p = TopmostPointOf(s, target);
            const Clock::time_point t0 = Clock::now();
            s.view.OnLButtonDown(0, p);
            s.view.OnLButtonUp(0, p);
            QApplication::processEvents();
            t[k] += Seconds(t0, Clock::now());
            if (s.view.m_currentObject != &target)
                return state.SkipWithError("the click did not select the text");
        }
        ++n;
    }
    Report(state, t[0], t[1], n);
}

// One mouse move of a pan begun on empty space left of the workpiece; the
// first move after the press is not counted.
void BM_PanFrame(benchmark::State& state)
{
    Side* sides[] = {&Plates(100), &Plates(10000)};
    if (!Ready(state, sides))
        return;
    double t[2] = {};
    int n = 0;
    constexpr int kMoves = 50;
    for (auto _ : state) {
        for (int k = 0; k < 2; ++k) {
            Side& s = *sides[k];
            Point p{100, 450};
            Time(s, kWhole, [] {});
            s.view.OnMouseMove(0, p);
            s.view.OnLButtonDown(0, p);
            p.x += 4;
            s.view.OnMouseMove(CTarnvik4View::kMkLButton, p);
            s.window->repaint();
            const Clock::time_point t0 = Clock::now();
            for (int i = 0; i < kMoves; ++i) {
                p.x += i % 2 ? -7 : 6;
                p.y += i % 2 ? -3 : 3;
                s.view.OnMouseMove(CTarnvik4View::kMkLButton, p);
                QApplication::processEvents();
            }
            t[k] += Seconds(t0, Clock::now());
            s.view.OnLButtonUp(0, p);
            s.window->repaint();
        }
        n += kMoves;
    }
    Report(state, t[0], t[1], n);
}

// One mouse move of a drag of every text; the first move is not counted.
void BM_DragFrameOfAll(benchmark::State& state)
{
    Side* sides[] = {&Plates(100), &Plates(10000)};
    if (!Ready(state, sides))
        return;
    double t[2] = {};
    int n = 0;
    constexpr int kMoves = 10;
    for (auto _ : state) {
        for (int k = 0; k < 2; ++k) {
            Side& s = *sides[k];
            for (int i = 1; i < s.doc.GetObjectCount(); ++i) {
                s.doc.GetObjectAt(i)->selected = 1;
                s.doc.GetObjectAt(i)->groupSelected = 1;
            }
            TextObject& grabbed = Topmost(s, 1);
            grabbed.groupSelected = 0;
            s.view.SetCurrentObject(&grabbed);
            Time(s, kWhole, [] {});
            const Point p = BodyPointOf(grabbed);
            ScriptedEvents& script = s.window->script;
            script.queue.clear();
            script.queue.push_back(LoopEvent{LoopEventKind::MouseMove, p.x + 5, p.y + 3});
            for (int i = 0; i < kMoves; ++i)
                script.queue.push_back(LoopEvent{LoopEventKind::MouseMove, p.x + (i % 2 ? 5 : 11), p.y + (i % 2 ? 3 : 7)});
            script.queue.push_back(LoopEvent{LoopEventKind::Escape});
            // The time from the first counted move to the Esc.
            Clock::time_point t0{};
            int asked = 0;
            script.onEvent = [&] {
                if (++asked == 2)
                    t0 = Clock::now();
                else if (asked == kMoves + 2)
                    t[k] += Seconds(t0, Clock::now());
            };
            s.view.OnLButtonDown(0, p);
            s.view.OnLButtonUp(0, p);
            script.onEvent = nullptr;
            if (asked < kMoves + 2)
                return state.SkipWithError("the drag did not begin");
            s.doc.RedrawView(&s.view, nullptr);
            s.view.SetCurrentObject(nullptr);
        }
        n += kMoves;
    }
    Report(state, t[0], t[1], n);
}

// Zoom In and a wheel step on a view of the 30 texts of the lower left
// corner, with and without 2,970 more texts beyond the view.
void ZoomBench(benchmark::State& state, const std::function<void(Side&)>& zoom)
{
    Side* sides[] = {&CornerPlates(30), &CornerPlates(3000)};
    if (!Ready(state, sides))
        return;
    double t[2] = {};
    int n = 0;
    for (auto _ : state) {
        for (int k = 0; k < 2; ++k) {
            Side& s = *sides[k];
            t[k] += Time(s, kCorner, [&] {
                zoom(s);
                QApplication::processEvents();
            });
        }
        ++n;
    }
    Report(state, t[0], t[1], n);
}

void BM_ZoomIn(benchmark::State& state)
{
    ZoomBench(state, [](Side& s) { s.view.OnViewBtnZoomin(); });
}

void BM_WheelStep(benchmark::State& state)
{
    ZoomBench(state, [](Side& s) {
        s.view.OnMouseMove(0, Point{500, 400});
        s.view.OnMouseWheel(0, 120, Point{500, 400});
    });
}

// The paint of the whole view after a Zoom In on the 3,000 texts, against the
// line segments it draws, drawn by one QPainter with a cosmetic pen into an
// image of the same size (the plain loop of the platform).
void BM_ZoomPaintAgainstQPainter(benchmark::State& state)
{
    Side& s = CornerPlates(3000);
    if (!s.error.empty())
        return state.SkipWithError(s.error.c_str());
    Fit(kCorner);
    s.view.OnViewBtnZoomin();
    s.window->repaint();
    platform::RecordingSurface recorder;
    s.view.OnDraw(recorder, false);
    std::vector<QLine> segments;
    for (const auto& call : recorder.calls()) {
        if (call.kind == platform::RecordingSurface::Kind::Line)
            segments.emplace_back(call.points[0].x, call.points[0].y, call.points[1].x, call.points[1].y);
        else if (call.kind == platform::RecordingSurface::Kind::Polyline)
            for (size_t i = 1; i < call.points.size(); ++i)
                segments.emplace_back(call.points[i - 1].x, call.points[i - 1].y, call.points[i].x, call.points[i].y);
    }
    QImage ours(kWidth, kHeight, QImage::Format_RGB32);
    QImage plain(kWidth, kHeight, QImage::Format_RGB32);
    double paint = 0.0, qpainter = 0.0;
    for (auto _ : state) {
        Clock::time_point t0 = Clock::now();
        {
            platform::PainterSurface surface(ours);
            surface.fillRect(platform::Rect{0, 0, kWidth, kHeight}, CTarnvik4View::kBackgroundColour);
            s.view.OnDraw(surface, false);
        }
        paint += Seconds(t0, Clock::now());
        t0 = Clock::now();
        {
            QPainter painter(&plain);
            painter.fillRect(plain.rect(), QColor(230, 230, 230));
            painter.setPen(QPen(QColor(0, 0, 128), 0));
            for (const QLine& line : segments)
                painter.drawLine(line);
        }
        qpainter += Seconds(t0, Clock::now());
    }
    state.counters["segments"] = static_cast<double>(segments.size());
    int inView = 0;
    for (int i = 1; i < s.doc.GetObjectCount(); ++i)
        inView += intersects(s.doc.GetObjectAt(i)->boundingRect, platform::Rect{0, 0, kWidth, kHeight});
    state.counters["texts_in_view"] = inView;
    state.counters["paint_ms"] = 1000.0 * paint / static_cast<double>(state.iterations());
    state.counters["qpainter_ms"] = 1000.0 * qpainter / static_cast<double>(state.iterations());
    state.counters["ratio"] = qpainter > 0 ? paint / qpainter : 0.0;
}

// ---- one command on the whole plate, its paint included -----------------------------------

// A command timed on both sides: made ready (not timed, its paint done),
// then run and painted, then checked (not timed). Also counts the most
// paints of the view that one run caused and the time of the paint alone
// (paint_small_ms, paint_large_ms). A command with a rest lets the window
// rest that long after the picture (not timed) and reports the processor
// time the program spends in it (idle_small_ms, idle_large_ms) and the
// layouts of texts made in it (idle_layouts_small, idle_layouts_large):
// the work that keeps the processor busy once the screen shows the picture.
struct Command {
    std::function<bool(Side&, int)> prepare;
    std::function<void(Side&)> run;
    std::function<bool(Side&)> done;
    int restMs = 0;
};

// The processor time of this thread (the view's, where its timers run).
double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Runs the window's events for the rest; the processor time they took.
double Rest(int ms)
{
    const double cpu = ThreadSeconds();
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    return ThreadSeconds() - cpu;
}

void CommandBench(benchmark::State& state, int small, int large, const Command& command)
{
    Side* sides[] = {&Plates(small), &Plates(large)};
    if (!Ready(state, sides))
        return;
    double t[2] = {}, idle[2] = {}, paint[2] = {};
    uint64_t idleLayouts[2] = {};
    int n = 0, most = 0;
    for (auto _ : state) {
        for (int k = 0; k < 2; ++k) {
            Side& s = *sides[k];
            s.Enter();
            if (!command.prepare(s, n))
                return state.SkipWithError("the command could not be made ready");
            QApplication::processEvents();
            const int before = s.paints->paints;
            Clock::time_point t0 = Clock::now();
            command.run(s);
            const Clock::time_point t1 = Clock::now();
            QApplication::processEvents();
            t[k] += Seconds(t0, Clock::now());
            paint[k] += Seconds(t1, Clock::now());
            most = std::max(most, s.paints->paints - before);
            if (command.restMs > 0) {
                const uint64_t layouts = TextObject::LayoutsMade();
                idle[k] += Rest(command.restMs);
                idleLayouts[k] += TextObject::LayoutsMade() - layouts;
            }
            if (!command.done(s))
                return state.SkipWithError("the command did not do its work");
        }
        ++n;
    }
    Report(state, t[0], t[1], n);
    state.counters["paints"] = most;
    state.counters["paint_small_ms"] = 1000.0 * paint[0] / n;
    state.counters["paint_large_ms"] = 1000.0 * paint[1] / n;
    if (command.restMs > 0) {
        state.counters["idle_small_ms"] = 1000.0 * idle[0] / n;
        state.counters["idle_large_ms"] = 1000.0 * idle[1] / n;
        state.counters["idle_layouts_small"] = static_cast<double>(idleLayouts[0]) / n;
        state.counters["idle_layouts_large"] = static_cast<double>(idleLayouts[1]) / n;
    }
}

// The text that Apply and Undo change: one in the middle of the plate.
TextObject& Middle(Side& s) { return *s.doc.GetObjectAt(s.doc.GetObjectCount() / 2); }

// The text alone selected and current, the panes showing it.
void MakeCurrent(Side& s, TextObject& t)
{
    s.view.SelectNewText(&t);
    docbench::FillPanes(s.view, s.frame.properties);
}

// Apply of a new X through the view's Apply, as the pane's button runs it.
void ApplyX(Side& s, double x)
{
    FuncMix::SetDlgDouble(s.frame.properties, 1011, x);
    s.view.OnApplyParams();
}

// The plate fitted, every layout made and the whole view painted.
bool FittedPlate(Side& s)
{
    Fit(kWhole);
    s.doc.UpdateAllObjects();
    settleLayouts(s.doc);
    s.window->InvalidateAll();
    s.window->repaint();
    return true;
}

// What a command is to leave, for its check: a text's X, the visible width.
std::map<const Side*, double> expected;

void BM_ApplyXPainted(benchmark::State& state)
{
    CommandBench(state, 100, 10000,
                 {[](Side& s, int n) {
                      MakeCurrent(s, Middle(s));
                      expected[&s] = Middle(s).X + (n % 2 ? -1.0 : 1.0);
                      return true;
                  },
                  [](Side& s) { ApplyX(s, expected[&s]); },
                  [](Side& s) { return std::fabs(Middle(s).X - expected[&s]) < 1e-3; }});
}

void BM_UndoApplyPainted(benchmark::State& state)
{
    CommandBench(state, 100, 10000,
                 {[](Side& s, int n) {
                      // The history's first snapshot, as the first click into the view takes it.
                      if (s.doc.m_undoCount == 0)
                          s.doc.SaveUndoSnapshot();
                      MakeCurrent(s, Middle(s));
                      expected[&s] = Middle(s).X;
                      ApplyX(s, expected[&s] + 1.0 + n % 7);
                      return Middle(s).X != expected[&s] && s.doc.m_undoCount > 1;
                  },
                  [](Side& s) { s.doc.OnEditUndo(); }, [](Side& s) { return Middle(s).X == expected[&s]; }});
}

// Long enough for the window to have done whatever it does once it rests
// (laying out 10,000 texts took about 100 ms there).
constexpr int kPlateRestMs = 200;

void BM_WheelStepPlate(benchmark::State& state)
{
    CommandBench(state, 100, 10000,
                 {[](Side& s, int) {
                      FittedPlate(s);
                      expected[&s] = theDisplay.width;
                      return true;
                  },
                  [](Side& s) {
                      s.view.OnMouseMove(0, Point{700, 450});
                      s.view.OnMouseWheel(0, 120, Point{700, 450});
                  },
                  [](Side& s) { return theDisplay.width < expected[&s]; }, kPlateRestMs});
}

void BM_ZoomFitPlate(benchmark::State& state)
{
    CommandBench(state, 100, 10000,
                 {[](Side& s, int) {
                      FittedPlate(s);
                      s.view.OnMouseMove(0, Point{700, 450});
                      s.view.OnMouseWheel(0, 120, Point{700, 450});
                      QApplication::processEvents();
                      expected[&s] = theDisplay.width;
                      return true;
                  },
                  [](Side& s) { s.doc.ZoomFit(); }, [](Side& s) { return theDisplay.width > expected[&s]; },
                  kPlateRestMs});
}

BENCHMARK(BM_ClickSelects)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PanFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DragFrameOfAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZoomIn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WheelStep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZoomPaintAgainstQPainter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ApplyXPainted)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_UndoApplyPainted)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_WheelStepPlate)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ZoomFitPlate)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    docbench::Sandbox sandbox;
    if (!sandbox.root.empty())
        sandboxRoot = sandbox.root;
    QApplication app(argc, argv);
    // --write-document PATH COUNT: a document of COUNT texts of the same kind
    // on a grid of 60 columns, for trying the program by hand.
    if (argc == 4 && std::string(argv[1]) == "--write-document") {
        Side side;
        side.view.AttachDocument(&side.doc);
        side.doc.AttachView(&side.view);
        side.view.OnSize(kWidth, kHeight);
        side.doc.OnNewDocument();
        side.error = AddTexts(side.doc, std::atoi(argv[3]), 60, 0);
        if (!side.error.empty() || !side.doc.OnSaveDocument(argv[2])) {
            fprintf(stderr, "not written: %s\n", side.error.c_str());
            return 1;
        }
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (auto* sides : {&plates, &cornerPlates})
        for (auto& side : *sides)
            side.reset();
    return 0;
}
