#pragma once
// What the document benchmarks share: a sandbox for settings, registry store
// and temporary folder (the user's own are never touched), the staged
// installation as the program folder, and a document of many texts built
// through the document's own classes from the staged stroke fonts and an
// installed TrueType font.

#include "document/AppProfile.h"
#include "document/CTarnvik4Doc.h"
#include "document/CTarnvik4View.h"
#include "document/CTextRitFile.h"
#include "document/PaneControls.h"
#include "model/StdText.h"
#include "model/TrueTypeText.h"
#include "platform/MessageHook.h"
#include "platform/ProgramFolder.h"
#include "platform/TextCodec.h"
#include "shared/FuncMix.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace docbench {

using Clock = std::chrono::steady_clock;

inline double Seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

// The build's stage folder.
inline std::string StageFolder() { return TARNVIK_STAGE_DIR; }

// A "Vm...:" line of /proc/self/status in MB, 0 when there is none.
inline double StatusMegabytes(const std::string& field)
{
    std::string status;
    platform::readFileBytes("/proc/self/status", status);
    const std::size_t at = status.find("\n" + field + ":");
    return at == std::string::npos ? 0.0 : std::strtod(status.c_str() + at + field.size() + 2, nullptr) / 1024.0;
}

// Starts a new peak of the resident memory (VmHWM) at the present size.
inline void ResetResidentPeak()
{
    if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

// The TrueType family the documents use.
inline constexpr const char* kTrueTypeFace = "DejaVu Sans";

// Settings, registry store and temporary folder in a fresh folder below
// TMPDIR; the staged installation is the program folder. Message boxes are
// recorded, so that a benchmark can tell a failure from a fast run.
class Sandbox {
public:
    Sandbox()
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/docbench-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr)
            return;
        root = pattern;
        std::filesystem::create_directories(root + "/common");
        ::setenv("TARNVIK_USER_APPDATA", (root + "/user").c_str(), 1);
        ::setenv("TARNVIK_COMMON_APPDATA", (root + "/common").c_str(), 1);
        ::setenv("TARNVIK_USER_DATA", (root + "/userdata").c_str(), 1);
        ::setenv("TARNVIK_TMPDIR", root.c_str(), 1);
        ::setenv("TEMP", root.c_str(), 1);
        platform::setProgramFolderForTests(StageFolder());
        AppProfile::SetStoreFile(root + "/registry.ini");
    }
    ~Sandbox()
    {
        AppProfile::SetStoreFile("");
        platform::setProgramFolderForTests("");
        if (!root.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(root, ec);
        }
    }
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    // The message boxes shown so far (UTF-8), one a line.
    std::string Messages() const
    {
        std::string all;
        for (const std::wstring& text : hook.boxTexts())
            all += (all.empty() ? "" : "\n") + platform::wideToUtf8(text);
        return all;
    }

    std::string root; // empty when the folder could not be made
    platform::ScriptedMessageHook hook;
};

// Document and view wired as the program wires them.
struct Program {
    Program()
    {
        view.AttachDocument(&doc);
        doc.AttachView(&view);
        view.OnSize(1400, 900);
        doc.OnNewDocument();
    }
    CTarnvik4Doc doc;
    CTarnvik4View view;
};

// Adds text number i at (x, y): "Skylt " and 1000 + i, in TrueType when i
// is even, else in the stroke font; one in five on an arc, one in seven
// turned, one in eleven mirrored.
inline void AddText(CTarnvik4Doc& doc, int i, CFontList* trueType, const CTextFont& stroke, double x, double y)
{
    const std::string text = "Skylt " + std::to_string(1000 + i);
    std::unique_ptr<TextObject> object;
    if (i % 2 == 0)
        object = std::make_unique<TrueTypeText>(trueType, text.c_str(), doc.m_linesBezier, &doc.m_defaultParams);
    else
        object = std::make_unique<StdText>(stroke, text.c_str(), &doc.m_defaultParams);
    if (i % 5 == 0) {
        object->X = x;
        object->Y = y;
        object->onArc = 1;
        object->frame.isArc = 1;
        object->angle = 2.5;
        object->endAngle = 0.6;
        object->radius = 30.0;
        object->SetSize(1.0, 4.0);
    } else {
        object->MoveTo(x, y);
        object->SetSize(40.0, 6.0);
        if (i % 7 == 0)
            object->SetAngle(0.1 * (i % 30));
        if (i % 11 == 0) {
            object->mirrorX = 1;
            object->mirrorY = i % 3 == 0 ? 1 : 0;
            object->SetSize(object->W, object->H);
        }
    }
    doc.AddObject(std::move(object));
}

// Fills the document with the given number of texts, every second one in
// TrueType: one in five on an arc, one in seven turned, one in eleven
// mirrored, spread over a workpiece of 1000 x 1000; the view gets a
// background drawing of 200 lines and arcs. The reason when a font is
// missing, else "".
inline std::string BuildDocument(Program& program, int texts)
{
    CTarnvik4Doc& doc = program.doc;
    CFontList* trueType = doc.FindFontByName(kTrueTypeFace);
    if (trueType == nullptr)
        return std::string("the TrueType font \"") + kTrueTypeFace + "\" is not installed (fontconfig)";
    const std::vector<std::string> strokeNames = {"HersheySans.fnt", "HersheySimplex.fnt", "HersheySerif.fnt",
                                                  "HersheyScript.fnt"};
    std::vector<const CTextFont*> strokeFonts;
    for (const std::string& name : strokeNames) {
        const CTextFont* font = doc.FindFontByFile(name);
        if (font == nullptr)
            return "the stroke font " + name + " is not staged in " + StageFolder() + "/FONTS";
        strokeFonts.push_back(font);
    }
    doc.GetObjectAt(0)->SetSize(1000.0, 1000.0);
    for (int i = 0; i < texts; ++i)
        AddText(doc, i, trueType, *strokeFonts[static_cast<size_t>(i / 2) % strokeFonts.size()],
                10.0 + 9.8 * (i % 100), 10.0 + 9.8 * ((i / 100) % 100));

    CTarnvik4View::LoadedBackground background;
    background.shown = 1;
    background.drawing = std::make_unique<CTextRitFile>();
    for (int i = 0; i < 100; ++i) {
        const double d = 10.0 * i;
        background.drawing->AddLine({d, 0.0}, {d, 1000.0});
        background.drawing->AddArcByAngles(i % 2, {500.0, 500.0}, 0.0, 1.5, 5.0 + d / 2.0);
    }
    program.view.TakeBackground(background);
    return {};
}

// The fields of a pane by control id, as a main window's pane keeps them.
class PaneFields : public PaneControls {
public:
    std::string GetItemText(int id) const override
    {
        const auto it = texts.find(id);
        return it == texts.end() ? std::string() : it->second;
    }
    void SetItemText(int id, const std::string& text) override { texts[id] = text; }
    void ReplaceWithEditableCombo(int, int) override {}
    bool HasItem(int) const override { return true; }
    void SetItemTextW(int id, const std::wstring& text) override { texts[id] = platform::wideToCp1252(text); }
    void EnableItem(int, bool) override {}
    bool IsItemEnabled(int) const override { return true; }
    void ShowItem(int, bool) override {}
    bool IsItemVisible(int) const override { return true; }
    void CheckItem(int id, int state) override { checks[id] = state; }
    int IsChecked(int id) const override
    {
        const auto it = checks.find(id);
        return it == checks.end() ? 0 : it->second;
    }
    int GetCurSel(int) const override { return 0; }
    void SetCurSel(int, int) override {}

    std::map<int, std::string> texts;
    std::map<int, int> checks;
};

// The fields as the panes show the view's current text (Cancel writes most
// of them), so that an Apply takes only what is typed afterwards.
inline void FillPanes(CTarnvik4View& view, PaneFields& properties)
{
    view.OnRevertParams();
    const TextObject* o = view.m_currentObject;
    FuncMix::SetDlgDouble(properties, 1018, o->params.CharSpace);
    FuncMix::SetDlgDouble(properties, 1006, o->boxWidth);
    FuncMix::SetDlgDouble(properties, 1005, o->H);
}

} // namespace docbench
