#pragma once
// The view's background drawing commands: "Load background" reads a drawing
// file (dxf, rit; dwg is refused by the library) through the drawing-file
// library "Korsbeld.dll" into a CTextRitFile, "View background" shows or
// hides it, "Set background origin" moves it so that the clicked point lands
// on the world origin. The document stores the drawing: loading or moving it
// marks the document modified.

#include <string>

class CTarnvik4View;
class CTextRitFile;
namespace platform {
struct CommandUI;
}

namespace background {

// The whole command: the open dialog (program folder first), then the load.
void LoadBackgroundDrawing(CTarnvik4View& view);
// The load of a chosen file. False when nothing was loaded (library or export
// missing, the file does not open), after the message; the drawing shown so
// far stays.
bool LoadBackgroundFile(CTarnvik4View& view, const std::string& path);

// The view's background drawing as a CTextRitFile (null when there is none).
CTextRitFile* Drawing(CTarnvik4View& view);

// "View background": shown flag toggled, the view repainted.
void OnViewChkShowBkgrnd(CTarnvik4View& view);
void OnUpdateViewChkShowBkgrnd(CTarnvik4View& view, platform::CommandUI& ui);
// "Set background origin": the next left press in mode 15 calls SetOriginAt.
void OnViewBtnRitbkgrndorigin(CTarnvik4View& view);
void OnUpdateViewBtnRitbkgrndorigin(CTarnvik4View& view, platform::CommandUI& ui);
// The press of the pending "Set background origin" at world point (x, y).
void SetOriginAt(CTarnvik4View& view, double x, double y);

// Tests: the next load looks for the library in the program folder again
// (the one loaded so far stays mapped).
void ForgetLibraryForTests();

// Puts the three commands on the program's command route (view target).
void RegisterCommands(CTarnvik4View& view);

} // namespace background
