#include "document/BackgroundDrawing.h"

#include "document/CTarnvik4Doc.h"
#include "document/CTarnvik4View.h"
#include "document/CTextRitFile.h"
#include "platform/CommandDispatcher.h"
#include "platform/DynamicLibrary.h"
#include "platform/MessageHook.h"
#include "platform/ProgramFolder.h"
#include "shared/LangText.h"
#include "shared/Messages.h"

#include <memory>

namespace {

constexpr int ID_VIEW_BTN_RITBKGRND = 32815;
constexpr int ID_VIEW_CHK_SHOW_BKGRND = 32816;
constexpr int ID_VIEW_BTN_RITBKGRNDORIGIN = 32826;

// The exports of the drawing-file library, looked up by name.
struct Korsbeld {
    int (*OpenFile)(const char*) = nullptr;
    int (*GetNextObj)() = nullptr;
    int (*GetObjType)() = nullptr;
    int (*GetLineObj)(double*, double*, double*, double*, double*, double*) = nullptr;
    int (*GetPointObj)(double*, double*, double*) = nullptr;
    int (*GetArcObj)(double*, double*, double*, double*, double*, double*, int*) = nullptr;
    int (*GetCircleObj)(double*, double*, double*, double*, int*) = nullptr;
    int (*GetEllipseObj)(double*, double*, double*, double*, double*, double*, double*, int*, double) = nullptr;
    int (*GetEllipseLineSegment)(int, double*, double*, double*, double*) = nullptr;
    int (*SetSplineSettings)(int) = nullptr;
    // Optional: the reason a file did not open.
    int (*GetLastError)(char*, int) = nullptr;
};

void Message(const std::string& text) { platform::showMessageBoxA(text); }

// The document stores its background drawing: a new or moved one is a change
// to save and to undo.
void MarkModified(CTarnvik4View& view)
{
    if (CTarnvik4Doc* doc = view.GetDocument())
        doc->SetModifiedFlag(true);
}

// The library of the run: none until the first load succeeds, then kept (it
// is never unloaded) for every later load.
std::unique_ptr<platform::DynamicLibrary>& LoadedLibrary()
{
    static std::unique_ptr<platform::DynamicLibrary> library;
    return library;
}

// Loads the library (once per run; a failed load is tried again next time)
// and looks the exports up in the order the load names them.
bool BindKorsbeld(Korsbeld& k)
{
    auto& lib = LoadedLibrary();
    if (!lib) {
        auto loaded = std::make_unique<platform::DynamicLibrary>();
        if (!loaded->load("Korsbeld.dll")) {
            Message("Can't load Korsbeld.dll");
            return false;
        }
        lib = std::move(loaded);
    }
    struct Entry {
        const char* name;
        void** slot;
    };
    const Entry entries[] = {
        {"AllDrawOpenFile", reinterpret_cast<void**>(&k.OpenFile)},
        {"AllDrawGetNextObj", reinterpret_cast<void**>(&k.GetNextObj)},
        {"AllDrawGetObjType", reinterpret_cast<void**>(&k.GetObjType)},
        {"AllDrawGetLineObj", reinterpret_cast<void**>(&k.GetLineObj)},
        {"AllDrawGetPointObj", reinterpret_cast<void**>(&k.GetPointObj)},
        {"AllDrawGetArcObj", reinterpret_cast<void**>(&k.GetArcObj)},
        {"AllDrawGetCircleObj", reinterpret_cast<void**>(&k.GetCircleObj)},
        {"AllDrawGetEllipseObj", reinterpret_cast<void**>(&k.GetEllipseObj)},
        {"AllDrawGetEllipseLineSegment", reinterpret_cast<void**>(&k.GetEllipseLineSegment)},
        {"AllDrawSetSplineSettings", reinterpret_cast<void**>(&k.SetSplineSettings)},
    };
    for (const Entry& e : entries) {
        *e.slot = lib->symbol(e.name);
        if (!*e.slot) {
            Message(std::string("Can't load function ") + e.name + "() from Korsbeld.dll");
            return false;
        }
    }
    k.GetLastError = lib->function<int (*)(char*, int)>("AllDrawGetLastError");
    return true;
}

// Whether the library tells a reason for its last failure.
bool HasReason(const Korsbeld& k) { return k.GetLastError && k.GetLastError(nullptr, 0) > 0; }

// Reads every object of the open file into the drawing; true when any
// element was added. complete turns false when the library refused the
// drawing's ellipses as a whole.
bool ReadObjects(const Korsbeld& k, CTextRitFile& drawing, bool& complete)
{
    bool added = false;
    complete = true;
    do {
        switch (k.GetObjType()) {
        case 1: {
            double x1, y1, z1, x2, y2, z2;
            if (k.GetLineObj(&x1, &y1, &z1, &x2, &y2, &z2) == 1) {
                drawing.AddLine(CDoublePoint(x1, y1), CDoublePoint(x2, y2));
                added = true;
            }
            break;
        }
        case 2: {
            double cx, cy, cz, r;
            int dir = 0;
            if (k.GetCircleObj(&cx, &cy, &cz, &r, &dir) == 1) {
                drawing.AddCircle(dir != 0, CDoublePoint(cx, cy), r);
                added = true;
            }
            break;
        }
        case 3: {
            double cx, cy, cz, a1, a2, r;
            int dir = 0;
            if (k.GetArcObj(&cx, &cy, &cz, &a1, &a2, &r, &dir) == 1) {
                drawing.AddArcByAngles(dir != 0 ? 1 : 0, CDoublePoint(cx, cy), a1, a2, r);
                added = true;
            }
            break;
        }
        case 4: {
            double x, y, z;
            if (k.GetPointObj(&x, &y, &z) == 1) {
                drawing.AddPoint(CDoublePoint(x, y));
                added = true;
            }
            break;
        }
        case 6: {
            double unused[7];
            int count = 0;
            if (k.GetEllipseObj(&unused[0], &unused[1], &unused[2], &unused[3], &unused[4], &unused[5], &unused[6],
                                &count, 0.2) != 1) {
                // Beyond the library's bound on the lines of all ellipses, which it
                // names; any other ellipse it cannot give is passed over.
                if (HasReason(k)) {
                    complete = false;
                    return added;
                }
                break;
            }
            for (int i = 0; i < count; ++i) {
                double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
                k.GetEllipseLineSegment(i, &x1, &y1, &x2, &y2);
                drawing.AddLine(CDoublePoint(x1, y1), CDoublePoint(x2, y2));
                added = true;
            }
            break;
        }
        default:
            break;
        }
    } while (k.GetNextObj() != -1);
    return added;
}

// "Can't open drawing file." with the library's reason, when it gives one (a DWG drawing, a
// damaged file, a drawing too large to show), in the user's language.
std::string CantOpenText(const Korsbeld& k)
{
    std::string text = "Can't open drawing file.";
    if (k.GetLastError) {
        char reason[512] = {};
        if (k.GetLastError(reason, sizeof reason) > 0)
            text += "\n" + GetLangTextOrKey(reason);
    }
    return text;
}

} // namespace

namespace background {

void ForgetLibraryForTests() { LoadedLibrary().reset(); }

CTextRitFile* Drawing(CTarnvik4View& view) { return view.m_background.get(); }

void LoadBackgroundDrawing(CTarnvik4View& view)
{
    CTarnvik4Doc* doc = view.GetDocument();
    if (!doc)
        return;
    if (!doc->m_inOut.ShowOpenFileDlg("Select drawing file (dxf, dwg or rit)", platform::programFolder(), "",
                                      "Drawing (*.dxf; *.rit; *.dwg)|*.dxf;*.rit;*.dwg||"))
        return;
    LoadBackgroundFile(view, doc->m_inOut.FullPath());
}

bool LoadBackgroundFile(CTarnvik4View& view, const std::string& path)
{
    Korsbeld k;
    if (!BindKorsbeld(k))
        return false;
    if (k.OpenFile(path.c_str()) != 1) {
        Message(CantOpenText(k));
        return false;
    }
    auto drawing = std::make_unique<CTextRitFile>();
    bool complete = true;
    const bool added = ReadObjects(k, *drawing, complete);
    if (!complete) {
        // Part of the drawing cannot be shown: the earlier background stays.
        Message(CantOpenText(k));
        return false;
    }
    view.m_background = std::move(drawing);
    if (added)
        view.m_backgroundShown = 1;
    view.Invalidate();
    MarkModified(view);
    return true;
}

void OnViewChkShowBkgrnd(CTarnvik4View& view)
{
    view.m_backgroundShown = view.m_backgroundShown == 1 ? 0 : 1;
    view.Invalidate();
}

void OnUpdateViewChkShowBkgrnd(CTarnvik4View& view, platform::CommandUI& ui)
{
    ui.SetCheck(view.m_backgroundShown != 0 ? 1 : 0);
    ui.Enable(view.m_background != nullptr);
}

void OnViewBtnRitbkgrndorigin(CTarnvik4View& view)
{
    view.m_previousMode = view.m_mode;
    view.m_mode = 15;
    view.m_cursorKind = 1;
}

void OnUpdateViewBtnRitbkgrndorigin(CTarnvik4View& view, platform::CommandUI& ui)
{
    ui.Enable(view.m_background != nullptr);
}

void SetOriginAt(CTarnvik4View& view, double x, double y)
{
    if (!view.m_background)
        return;
    view.m_background->MoveOriginTo(x, y);
    view.Invalidate();
    MarkModified(view);
}

void RegisterCommands(CTarnvik4View& view)
{
    using platform::CommandTarget;
    auto& d = platform::commands();
    d.on(CommandTarget::View, ID_VIEW_BTN_RITBKGRND, [&view] { LoadBackgroundDrawing(view); });
    d.on(CommandTarget::View, ID_VIEW_CHK_SHOW_BKGRND, [&view] { OnViewChkShowBkgrnd(view); });
    d.onUpdate(CommandTarget::View, ID_VIEW_CHK_SHOW_BKGRND,
               [&view](platform::CommandUI& ui) { OnUpdateViewChkShowBkgrnd(view, ui); });
    d.on(CommandTarget::View, ID_VIEW_BTN_RITBKGRNDORIGIN, [&view] { OnViewBtnRitbkgrndorigin(view); });
    d.onUpdate(CommandTarget::View, ID_VIEW_BTN_RITBKGRNDORIGIN,
               [&view](platform::CommandUI& ui) { OnUpdateViewBtnRitbkgrndorigin(view, ui); });
}

} // namespace background
