#pragma once
// The one view of the main program, without its window: what it draws
// (workpiece, background drawing, grid, axes, texts) through the display
// mapping, its resize, the print page, and the view state that the mouse
// handling and the commands read. The window around it (shell) feeds it
// sizes and surfaces.

#include "document/CTextRitFile.h"
#include "platform/Archive.h"
#include "platform/DrawSurface.h"
#include "document/CCrossHair.h"
#include "model/ObjectView.h"
#include "platform/RecordingSurface.h"

#include <functional>
#include <memory>
#include <span>
#include <string>

class CTarnvik4Doc;
class DocumentFrame;
class PaneControls;
class TextObject;
class ViewWindowHost;
namespace platform {
struct CommandUI;
}

class CTarnvik4View : public model::ObjectView {
public:
    // Reads the grid values of the profile section "Version 4.0" into the
    // display and the favourites count from the all-users settings.
    CTarnvik4View();
    ~CTarnvik4View() override;

    void AttachDocument(CTarnvik4Doc* document) { m_document = document; }
    CTarnvik4Doc* GetDocument() const { return m_document; }
    void AttachFrame(DocumentFrame* frame) { m_frame = frame; }

    // The paint, on screen or (printing true) on the print page.
    // The paint. With an area, only what can reach it is drawn: the objects
    // whose device rectangles meet it (the surface keeps to the area).
    void OnDraw(platform::DrawSurface& dc, bool printing, const platform::Rect* area = nullptr);
    // The screen's paint of several areas at once (each object is looked at
    // once); clipTo keeps the surface to the area drawn next.
    void DrawAreas(platform::DrawSurface& dc, std::span<const platform::Rect> areas,
                   const std::function<void(const platform::Rect&)>& clipTo);
    void OnSize(int cx, int cy);
    // The print drawing rectangle: A4 landscape at 23 pixels per millimetre.
    static constexpr int kPrintWidth = 6831;
    static constexpr int kPrintHeight = 4830;
    // The page size from the device: the pixels of the printable area
    // (HORZRES, VERTRES).
    void OnBeginPrinting(int horzRes, int vertRes);

    // The background block of the document file (show flag, drawing, offsets).
    void SerializeBackground(platform::Archive& ar);
    // Loading into a drawing that is taken only when the whole file was read.
    struct LoadedBackground {
        int32_t shown = 0;
        std::unique_ptr<CTextRitFile> drawing;
    };
    static void LoadBackground(platform::Archive& ar, LoadedBackground& loaded);
    // Stores the background block; without a drawing, the placeholder line.
    static void StoreBackground(platform::Archive& ar, int32_t shown, CTextRitFile* drawing);
    void TakeBackground(LoadedBackground& loaded);
    void DeleteBackground();
    bool HasBackground() const { return m_background != nullptr; }

    // Repaint request to the window.
    void Invalidate();

    // ---- the properties and CAM-parameter panes (CTarnvik4ViewPanes.cpp) ----
    // Registers the handlers of the panes' controls on the command route.
    void RegisterPaneHandlers();
    // The one place where the current object (null: none) and the selection
    // are shown: the selection count follows the selected texts, both panes
    // show the object with the fields it allows (or are emptied), and the
    // command states follow, all at once. Every command that changes the
    // current object or the selection ends here.
    void SetCurrentObject(TextObject* object);
    // The workpiece becomes the current object and both panes show it.
    void RefreshPanes();
    // The document's objects changed (CTarnvik4Doc::UpdateAllViews): the
    // selected objects repaint, and both panes show the current object's
    // values again, once the input under way is done, so that no later Apply
    // writes values back that the object no longer has. A change made with
    // the panes' own controls leaves the panes as the user has them, unless
    // it put another object in the current one's place.
    void OnUpdate();
    // A text just added to the document becomes the only selected object and
    // the current one.
    void SelectNewText(TextObject* text);
    // Apply (1090) and Cancel (1091) of either pane.
    void OnApplyParams();
    void OnRevertParams();
    // Copies the current text's milling parameters to the whole selection
    // and takes the change marks away.
    void ClearChangeMarks();
    void OnConsiderToolDiam();
    void OnChangeLetterSpacing();
    void OnCopyDiameterToSpacing();
    void OnChangeTextEdit();
    void ApplyText();
    void OnSelchangeFontCombo();
    void OnDeltaposLetterSpacing(int delta);
    void OnDeltaposBoxWidth(int delta);
    void OnMirrorX();
    void OnMirrorY();
    void ApplyMirrorCheck(int checkId, int32_t TextObject::*flag);
    void OnFontSpacing();
    void OnLockAspect();
    void OnSizeMode();
    void OnSelchangeMaterialType();

    // ---- new-text wizard ----
    // Runs the wizard of a text kind (1 horizontal, 2 vertical, 3 on an arc,
    // 4 at an angle) and creates the text after Finish (the program's window side).
    void NewTextWizard(int kind);
    // A new text with the document's default milling parameters, appended to
    // the document and made the current text; angles in counter-clockwise
    // radians. False when the font is missing: nothing is made. The caller
    // marks the document modified (one undo snapshot for the whole command).
    bool CreateWizardText(const std::wstring& text, const std::string& fontName, int fontType, int layoutFlags,
                          bool bold, bool italic, double x, double y, double height, double width, double angle);
    // The size CreateWizardText would give the text: of a text that keeps
    // its aspect, the size it follows from the one it is sized by. False
    // when the font is missing (the sizes stay as given).
    bool WizardTextSize(const std::wstring& text, const std::string& fontName, int fontType, int layoutFlags,
                        bool bold, bool italic, double& height, double& width);
    bool CreateWizardArcText(const std::wstring& text, const std::string& fontName, int fontType, bool clockwise,
                             int layoutFlags, bool bold, bool italic, double centreX, double centreY, double radius,
                             double letterHeight, double startAngle, double endAngle);

    // ---- zoom in and the scale controls (CTarnvik4ViewScale.cpp) ----
    void OnViewBtnZoomin() { ZoomIn(); }
    void ZoomIn();
    void SetScaleModePercent();
    void SetScaleModeWidth();
    void SetScaleModeHeight();
    // The scale combo's selected item (0 percent, 1 width, 2 height; -1 none).
    void OnEditComboScaleTxt(int selectedItem);
    void ApplyScaleLabel();
    void OnEditBtnScale();
    void OnUpdateScaleControls(platform::CommandUI& ui);
    // The ten align commands and the format transfer: a text is current.
    void OnUpdateAlign(platform::CommandUI& ui);

    // ---- mouse, wheel and keys (CTarnvik4ViewInput.cpp) ----
    // The window around the view (null without one: loops end at once,
    // drawing goes nowhere, repaints go to the frame).
    void AttachWindow(ViewWindowHost* window) { m_window = window; }
    ViewWindowHost* Window() const { return m_window; }
    // Flags of a mouse message: the left button and the Ctrl key are down.
    static constexpr unsigned kMkLButton = 0x0001;
    static constexpr unsigned kMkControl = 0x0008;
    // Flags of a key message: the key was already down (auto-repeat).
    static constexpr unsigned kKeyRepeated = 0x4000;
    // Key codes of the key messages.
    static constexpr unsigned kVkEscape = 0x1B;
    static constexpr unsigned kVkSpace = 0x20;
    static constexpr unsigned kVkDelete = 0x2E;
    void OnLButtonDown(unsigned flags, platform::Point point);
    void OnMouseMove(unsigned flags, platform::Point point);
    void OnLButtonUp(unsigned flags, platform::Point point);
    // The pointer left the view: no crosshair stays behind.
    void OnMouseLeave();
    // False when the wheel was left unhandled.
    bool OnMouseWheel(unsigned flags, int delta, platform::Point screenPoint);
    // False when the key goes on to the default handling.
    bool OnKeyDown(unsigned key, unsigned repeatCount, unsigned flags);
    bool OnKeyUp(unsigned key, unsigned repeatCount, unsigned flags);
    // The pointer over the view: the current text's frame sets the shape of
    // the handle under the pointer (true), else the window shows the shape of
    // the cursor kind.
    bool OnSetCursor();
    void OnEditBtnSetorigin();
    void OnUpdateEditBtnSetorigin(platform::CommandUI& ui);
    void OnEditBtnRotate();
    void OnUpdateEditBtnRotate(platform::CommandUI& ui);
    // The object becomes the current one, selected; the former one is deselected.
    void SetCurrentText(TextObject* object);
    // Registers the view's commands (set origin, rotate) on the command route.
    void RegisterInputCommands();
    // Marks an object's device rectangle for repainting. The workpiece lies
    // under everything and fills most of the view: while it looks as the
    // picture shows it, only the band of its frame is repainted (its
    // selection is all that can have changed), else where it was and where it is.
    void InvalidateObject(const TextObject& object);

    // ---- model::ObjectView: what the frames' and the document's loops use ----
    platform::EventSource& events() override;
    platform::DrawSurface& acquireSurface() override;
    void releaseSurface(platform::DrawSurface& surface) override;
    platform::Rect windowRect() const override;
    platform::Point cursorPosition() const override;
    void setCursor(model::FrameCursor cursor) override;
    void InvalidateRect(const platform::Rect& rect, bool erase) override;
    // The window's moving overlay (see ViewWindowHost); null without a window that has one.
    platform::DrawSurface* BeginOverlay();
    bool MoveOverlay(platform::Point offset);
    void EndOverlay();

    CCrossHair m_crossHair;
    // Whether the picture on the screen shows the grid somewhere (a pan
    // moves the picture only once the grid has left it).
    bool m_gridInPicture = true;

    // ---- state ----
    TextObject* m_currentObject = nullptr;
    int32_t m_gridShown = 1;
    std::unique_ptr<CTextRitFile> m_background;
    int32_t m_cursorKind = 0;
    int32_t m_mode = 0;
    int32_t m_previousMode = 0;
    int32_t m_backgroundShown = 0;
    platform::Point m_lastPointer{};
    int32_t m_pendingRotate = 0;
    double m_printPageWidth = 0.0;
    double m_printPageHeight = 0.0;
    std::string m_scaleLabel = "Scale up/down by  percentage value";
    int32_t m_scaleMode = 0;
    std::string m_scaleValue = "100";
    bool m_scalingEnabled = false;
    int32_t m_favouritesCount = 0;
    bool m_pendingZoomFit = true;
    int32_t m_clientWidth = 0;
    int32_t m_clientHeight = 0;

    // The view's palette.
    static constexpr platform::ColorRef kPalette[7] = {
        platform::Rgb(224, 224, 224), platform::Rgb(245, 245, 245), platform::Rgb(31, 31, 31),
        platform::Rgb(10, 10, 10),    platform::Rgb(130, 130, 130), platform::Rgb(255, 255, 204),
        platform::Rgb(0, 0, 255)};
    // Colours of the drawing.
    static constexpr platform::ColorRef kBackgroundColour = platform::Rgb(230, 230, 230);
    static constexpr platform::ColorRef kGridColour = platform::Rgb(210, 210, 210);
    static constexpr platform::ColorRef kTextColour = platform::Rgb(0, 0, 128);

private:
    // The workpiece's place and look on the screen; selected, it is lighter
    // and has its frame.
    struct WorkpieceLook {
        platform::Rect rect{};
        int32_t shape = -1;
        int32_t visible = 0;
        platform::ColorRef colour = 0;
        bool selected = false;
        bool SamePlace(const WorkpieceLook& o) const
        {
            return rect == o.rect && shape == o.shape && visible == o.visible && colour == o.colour;
        }
    };
    static WorkpieceLook LookOf(const TextObject& workpiece);
    void invalidateWorkpiece(const TextObject& workpiece);
    // The workpiece as the picture last drew it (shape -1: not yet).
    WorkpieceLook m_workpieceShown;

    // What lies under the texts (workpiece, background drawing, grid, axes),
    // once for each area; clipArea(k) clips to area k.
    void drawUnderTexts(platform::DrawSurface& dc, size_t areaCount, const std::function<void(size_t)>& clipArea);
    void drawPicture(platform::DrawSurface& dc, bool printing, std::span<const platform::Rect> areas,
                     const std::function<void(const platform::Rect&)>& clipTo);

    // The numeric fields of the two panes, rows of kPaneFields.
    struct PaneField;
    enum PaneFieldId {
        FieldX, FieldY, FieldWidth, FieldHeight, FieldAngle, FieldStartAngle, FieldRadius, FieldCharHeight,
        FieldLetterSpacing, FieldBoxWidth, FieldToolNr, FieldDepthZ, FieldFastHeightZ, FieldFeedXY, FieldFeedZ,
        FieldSpeed, FieldToolDia, PaneFieldCount
    };
    static const PaneField kPaneFields[];
    PaneControls* PaneOf(const PaneField& field) const;
    // The object's value as the field shows it.
    double ShownValue(PaneFieldId id, const TextObject& o) const;
    // Writes the current object's value into the field.
    void ShowPaneField(PaneFieldId id);
    // Checks the field: a rejected entry is replaced by the object's value, an
    // accepted changed one is applied. True when it changed the object.
    bool ApplyPaneField(PaneFieldId id);

    // One field each; the CAM fields tell whether they changed the object.
    void ApplyFieldX();
    void ApplyFieldY();
    void ApplyFieldWidth();
    void ApplyFieldHeight();
    void ApplyFieldAngle();
    void ApplyFieldStartAngle();
    void ApplyFieldRadius();
    void ApplyFieldCharHeight();
    void ApplyFieldLetterSpacing();
    void ApplyFieldBoxWidth();
    bool ApplyFieldToolNr();
    bool ApplyFieldDepthZ();
    bool ApplyFieldFastHeightZ();
    bool ApplyFieldFeedXY();
    bool ApplyFieldFeedZ();
    bool ApplyFieldSpeed();
    bool ApplyFieldToolDia();
    void ShowFieldAngle();
    void ShowFieldStartAngle();
    void ShowFieldRadius();
    // The shown angle of the angle field: the end angle of an arc text.
    double ShownAngleDegrees() const;
    void SetSizeModeEnabling();
    // A toggle of the pane changed the document when the value changed.
    void MarkIfChanged(int32_t before, int32_t after);
    void StepSpin(int editId, int labelId, int delta);

    // What OnUpdate left for the end of the input.
    void UpdateAfterInput();
    // Runs a handler of the panes' own controls.
    void RunPaneEdit(void (CTarnvik4View::*handler)());

    void BeginPan();
    bool SelectAt(unsigned flags, platform::Point point);
    void LeaveWheelAndPanModes();

    CTarnvik4Doc* m_document = nullptr;
    DocumentFrame* m_frame = nullptr;
    ViewWindowHost* m_window = nullptr;
    // An update waits for the end of the input; with or without the panes.
    bool m_updatePending = false;
    bool m_refillPending = false;
    // Depth of the handlers of the panes' own controls under way.
    int m_paneEdits = 0;
    // Stand-ins while the view has no window.
    platform::RecordingSurface m_noWindowSurface;
};

// A grid step of the profile text: its leading number, or the default when
// the text holds no number or one not above 0.
double ParseGridStep(const std::wstring& text, double defaultValue);
