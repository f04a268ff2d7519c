#pragma once
// The one document of the main program: the placed objects (the workpiece
// first, then the texts), the stroke fonts, the default milling parameters
// and workpiece box, the Create-NC values, the file and its title.
// The same object serves the whole run: New and Open reinitialise it.

#include "document/CCopyList.h"
#include "document/CRitFile.h"
#include "document/CreateNcDialogData.h"
#include "model/CFontList.h"
#include "model/CFrasParams.h"
#include "model/CTextFont.h"
#include "model/DocumentServices.h"
#include "model/TextObject.h"
#include "platform/PixelGeometry.h"
#include "shared/CTarnvInOut.h"
#include "shared/SettingsFile.h"

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <span>
#include <vector>

class CTarnvik4View;
class DocumentFrame;
class UndoWriter;
namespace platform {
class OwnedFolder;
struct CommandUI;
}

class CTarnvik4Doc : public model::DocumentServices {
public:
    // What the construction owes the per-user settings (the unit answer, the
    // seeded last-used values) goes into owedByStart when given, for the
    // start to write with its own in one write; otherwise the construction
    // writes it in one write itself.
    explicit CTarnvik4Doc(shared::SettingsValues* owedByStart = nullptr);
    ~CTarnvik4Doc() override;
    CTarnvik4Doc(const CTarnvik4Doc&) = delete;
    CTarnvik4Doc& operator=(const CTarnvik4Doc&) = delete;

    // The first-start unit question: runs the unit dialog and gives IDOK (1)
    // with the choice (1 millimetres, 2 inches) or IDCANCEL (2). The program
    // installs its dialog; without one the question counts as cancelled.
    using UnitDialogRunner = std::function<int(int* choice)>;
    static void SetUnitDialogRunner(UnitDialogRunner runner);
    static bool HasUnitDialogRunner();

    // The create-NC dialog: IDOK (1) with the data's results filled, or
    // IDCANCEL (2). The program installs its dialog; without one Create NC
    // counts as cancelled.
    using CreateNcDialogRunner = std::function<int(CreateNcDialogData& data)>;
    static void SetCreateNcDialogRunner(CreateNcDialogRunner runner);
    static bool HasCreateNcDialogRunner();

    // The settings dialog of the settings command: IDOK (1) with the data's
    // results filled, or IDCANCEL (2). Without one the command does nothing.
    struct SettingsDialogData {
        int lines = 0;                  // in: lines per spline segment; out: the user's value
        int dynamicWidth = 0;           // in: "Settings.dynamicTextWidth"; out: the user's choice
        std::string language;           // in: the current language code
        std::string chosenLanguage;     // out: the chosen language code
        bool reset = false;             // out: the user asked for the default settings
        platform::FileError saveFailure; // out: why a setting the dialog wrote itself was not kept
    };
    using SettingsDialogRunner = std::function<int(SettingsDialogData& data)>;
    static void SetSettingsDialogRunner(SettingsDialogRunner runner);

    // The version text of the program.
    static constexpr const char* kVersion = "5.45.0.0";

    // ---- views and frame ----
    void AttachView(CTarnvik4View* view) { m_view = view; }
    CTarnvik4View* GetView() const { return m_view; }
    void AttachFrame(DocumentFrame* frame) { m_frame = frame; }
    DocumentFrame* GetFrame() const { return m_frame; }

    // ---- the framework's document ----
    bool OnNewDocument();
    // Reads the file; the current contents stay untouched unless the read succeeds.
    bool OnOpenDocument(const std::string& path);
    bool OnSaveDocument(const std::string& path);
    void OnCloseDocument();
    void DeleteContents();
    // The remembered workpiece box (Create NC's proposal, the stored
    // defaults, the next New) becomes the workpiece as it is now.
    void RememberWorkpiece();
    // A round workpiece's box is its diameter both ways, where the circle
    // lies: the remembered workpiece box (Create NC's proposal, the stored
    // defaults) takes it over. A rectangular workpiece leaves the box alone.
    void RememberRoundWorkpiece();
    // The document's file name (UTF-8) becomes its title; untitled without a path.
    void SetTitle(const std::string& fileName);
    const std::wstring& GetTitle() const { return m_title; }
    const std::string& GetPathName() const { return m_pathName; }
    void SetPathName(const std::string& path) { m_pathName = path; }
    bool IsModified() const { return m_modified; }
    // Marks the document modified (while undo records, an undo snapshot) or
    // saved; a change always ends in UpdateAllViews.
    void SetModifiedFlag(bool modified) override;
    // The one path every change of the objects ends in: the view repaints
    // and both panes show the current object's values again, once the input
    // under way is done (see CTarnvik4View::OnUpdate).
    void UpdateAllViews();
    // Asks whether to save a modified document: false when the user cancels
    // (or a wanted save failed).
    bool SaveModified();
    // The framework's commands.
    void OnFileNew();
    void OnFileOpen();
    bool OnFileSave();
    bool OnFileSaveAs();
    // Opens a file as the framework's document manager does (the recent list,
    // the title); false when it could not be read.
    bool OpenDocumentFile(const std::string& path);
    // Called with every path opened or saved (the recent-file list).
    void SetRecentFileSink(std::function<void(const std::string&)> sink) { m_recentSink = std::move(sink); }

    // ---- document file ----
    // Stores the document (objects, display, background) into the archive.
    void Serialize(platform::Archive& ar);
    // The whole document into a file (not synced).
    bool WriteToFile(const std::string& path);
    // A document file in place of the document: the texts are removed
    // (RemoveSelected), then everything read is taken. False, the document
    // untouched, when the file cannot be read.
    bool ReadFromFile(const std::string& path);

    // ---- undo snapshots (CTarnvik4DocUndo.cpp) ----
    static constexpr int kMaxUndoSnapshots = 25;
    // The decimals the grid step edits show.
    static constexpr int kGridStepDecimals = 3;
    // Line segments per curve of TrueType outlines: fewer than one leaves the
    // outlines without their curves, more than 100 only slows every text.
    static constexpr int kMinLinesBezier = 1;
    static constexpr int kMaxLinesBezier = 100;
    // The document as the newest snapshot. A snapshot's file holds the
    // records of the objects that changed since the snapshot before (each
    // record an archive of its own), the display mapping and the background;
    // the records of the others stay where they were stored, unless that
    // file is known never to have been written. The file is
    // written on a thread of its own; the folder keeps at most 25 snapshots
    // and, beyond the newest two, only as many as fit in m_undoFolderBudget
    // together: older ones are deleted and can no longer be undone (a file
    // goes once no snapshot kept reads from it).
    void SaveUndoSnapshot();
    uint64_t m_undoFolderBudget = uint64_t{1} << 30;
    // Waits until every snapshot file asked for is written (and the old ones
    // deleted): Undo, Save and the first snapshot of a history call it before
    // they touch the folder or the files. A snapshot file that could not be
    // written is marked lost: no later snapshot takes a record from it, it is
    // never deleted, and Undo cannot go to a state that needs a record of it
    // (it says so and begins a new history). Refused deletes are said; the
    // lost files not said before are said too when `report` is set. Each
    // failure is said once, all of one command in one box.
    void FinishUndoWrites(bool report = true);
    // Ends the history of the contents before (New, Open): the writes asked
    // for are finished, its snapshots are gone, and the next snapshot is the
    // first of a new history.
    void ResetUndoHistory();
    // Back to the snapshot before the newest one (nothing with one or none):
    // the objects that differ from it are read back from their records, the
    // others stay as they are.
    void Undo();
    // The view shows the document. The newest snapshot holds the mapping it
    // is first shown with: what a fit or a zoom in the same input made of it
    // (the first paint of a document opened at start, the fit after a new
    // workpiece shape) is what the user saw, and what Undo brings back.
    void UndoStateShown();
    // One user action (an Apply, a command that changes several things):
    // while one is open, the changes it marks take no snapshot each; the
    // action as a whole takes one when it ends, so one Undo takes it back.
    class UndoStep {
    public:
        explicit UndoStep(CTarnvik4Doc& doc) : m_doc(doc) { ++m_doc.m_undoStepDepth; }
        ~UndoStep() { m_doc.EndUndoStep(); }
        UndoStep(const UndoStep&) = delete;
        UndoStep& operator=(const UndoStep&) = delete;

    private:
        CTarnvik4Doc& m_doc;
    };
    void OnEditUndo();
    void OnUpdateEditUndo(platform::CommandUI& ui);
    // Registers the editing commands on the program's command route.
    void RegisterEditCommands();
    // The snapshot folder of this document: a folder of its own in
    // "_Tarnvik_Undo" of the temporary folder, made at the first snapshot and
    // removed with the document ("" while there is none).
    std::string UndoFolder() const;
    static std::string UndoFilePath(const std::string& folder, int serial);
    // Removes the undo folders of copies of the program that no longer run
    // (crashed, killed): for the start, which may never make one of its own.
    static void RemoveAbandonedUndoFolders();

    // ---- selection, hit tests and the drag loop (CTarnvik4DocSelection.cpp) ----
    // Lays every object out again (after a change of the display mapping).
    void UpdateAllObjects();
    // The texts (element 1 on) whose pictures can reach one of the areas at
    // the present mapping, in their order (a superset: PaintRect decides).
    // Looks at a compact copy of the texts' world boxes, made again after any
    // layout or change of the array, by their places, instead of at every text.
    void TextsReaching(std::span<const platform::Rect> areas, std::vector<TextObject*>& out);
    // From the topmost object down: the first whose frame tracked a drag
    // under the point; null when no frame lies under it.
    TextObject* HitTest(CTarnvik4View& view, platform::Point point);
    // The topmost object with any part of its frame under the point, or null.
    TextObject* HitTestBox(platform::Point point);
    // The drag of several selected texts at once; the clicked text when it
    // ran, null when the press is one for a single object.
    TextObject* TrackMoveSelection(CTarnvik4View& view, platform::Point point, unsigned flags);
    // Moves a carried group by the pointer's way (device pixels) as one,
    // the reference snapped to the grid while snapping is on.
    void MoveGroupBy(const std::vector<TextObject*>& group, const TextObject& reference, platform::Point offset);
    // The world shift MoveGroupBy gives for that way of the pointer.
    static CDoublePoint GroupShift(const TextObject& reference, platform::Point offset);
    // Draws the carried group's outlines where MoveGroupBy would put the
    // texts; shown is the shift they show now (none before the first).
    // False when the shift is the one shown, so nothing was drawn.
    static bool ShowGroupFeedback(platform::DrawSurface& dc, const std::vector<TextObject*>& group,
                                  const TextObject& reference, platform::Point offset,
                                  std::optional<CDoublePoint>& shown);
    // Deselects every object but keep (null: every object) and repaints.
    void RedrawView(CTarnvik4View* view, TextObject* keep);
    // The selected objects in array order (the workpiece first when it is
    // one), from a list kept between calls: it is made again from the
    // objects when the array changed or a selected flag was written other
    // than through Select, so it never answers from a stale state.
    std::vector<TextObject*> SelectedObjects();
    // How many texts are selected (the workpiece not counted).
    int CountSelectedTexts();
    // Sets or clears the object's selected flag; the kept list follows.
    void Select(TextObject& object, bool on);

    // ---- clipboard (CTarnvik4DocClipboard.cpp) ----
    void OnEditCopy() { CopySelection(); }
    void OnEditCut();
    void OnEditPaste() { PasteSelection(); }
    void OnEditBtnDelete() { DeleteSelected(); }
    // The selected texts into the clipboard, topmost first.
    void CopySelection();
    // Deletes the selected texts, one undo snapshot each.
    void DeleteSelected();
    // Removes the selected texts without panes or snapshots (Undo).
    void RemoveSelected();
    // New copies of the clipboard, carried by the mouse until a click.
    void PasteSelection();
    CCopyList m_copyList;

    // ---- objects ----
    TextObject* GetObjectAt(int index);
    int GetObjectCount() const { return static_cast<int>(m_objects.size()); }
    void AddObject(std::unique_ptr<TextObject> object);
    std::vector<std::unique_ptr<TextObject>>& Objects() { return m_objects; }

    // ---- fonts (DocumentServices) ----
    int GetFileVersion() const override { return m_fileVersion; }
    void SetFileVersion(int version) override { m_fileVersion = version; }
    const CTextFont* FindFontByFile(const std::string& fileName) const override;
    std::wstring FontFileFailure(const std::string& fileName) const override;
    CFontList* FindFontByName(const std::string& faceName) const override;
    const std::vector<std::unique_ptr<CTextFont>>& StrokeFonts() const { return m_strokeFonts; }
    const std::vector<std::unique_ptr<CFontList>>& TrueTypeFonts() const { return m_trueTypeFonts; }
    // The installed families into the TrueType list: vertical fonts (face
    // names beginning with "@") after all others, the others in reverse order.
    void EnumerateFonts(std::vector<std::unique_ptr<CFontList>> families);

    // ---- grid, zoom and scale (CTarnvik4DocZoom.cpp) ----
    // Fits the workpiece and every text into the window.
    void ZoomFit();
    void ZoomOut();
    void OnViewBtnZoomfit() { ZoomFit(); }
    void OnViewBtnZoomout() { ZoomOut(); }
    // The grid steps typed or stepped in the ribbon's spin edits.
    void OnViewSpinGridx();
    void OnViewSpinGridy();
    void OnViewChkGridsnap();
    void OnUpdateViewChkGridsnap(platform::CommandUI& ui);
    void OnViewChkGridshow();
    void OnUpdateViewChkGridshow(platform::CommandUI& ui);
    // Scales the selected texts about the current text's anchor; 1 done (or
    // nothing to do at 0 %), 0 refused.
    int ScaleSelection(double percent);

    // ---- alignment and format transfer (CTarnvik4DocAlign.cpp) ----
    void AlignLeft();
    void AlignRight();
    void AlignTop();
    void AlignBottom();
    void AlignHeight();
    void AlignWidth();
    void AlignAngle();
    void AlignCenterX();
    void AlignCenterY();
    void AlignRadius();
    void OnEditBtnAligninfo();
    // The align help; the program installs its dialog.
    static void SetAlignInfoDialogRunner(std::function<void()> runner);
    // 0 without a view or current object, else 1 plus the number of targets.
    int CountSelectedForAlign() const;
    // Moves the co-selected objects by (dx, dy) and marks the document
    // modified when it moved something, unless the caller marks the whole
    // change itself (mark false).
    void MoveSelection(double dx, double dy, bool mark = true);
    // The milling parameters of the reference into every other selected text.
    void CopyFormatToSelection();
    // Which of the eight milling parameters the selected texts disagree in
    // (tool diameter, depth, feed XY, feed Z, clearance height, rotation,
    // speed, tool number); true when any.
    bool CompareSelectionFormat(bool& toolDia, bool& depthZ, bool& feedXY, bool& feedZ, bool& fastHeightZ,
                                bool& rotation, bool& speed, bool& toolNr);

    // ---- origin and font change (CTarnvik4DocOrigin.cpp) ----
    // Makes the world point (x, y) the origin; the screen picture stays.
    void SetOrigin(double x, double y);
    // Puts the new text in the place of the view's current text.
    void ApplyPaneToSelection(std::unique_ptr<TextObject> newText);

    // ---- defaults ----
    // Reads the defaults in the unit of m_useInch; the last-used values it
    // seeds go into owed.
    void LoadDefaults(shared::SettingsValues& owed);
    // Writes the defaults that changed here since they were read or saved;
    // false when the store did not take them (they are written again with
    // the next save). A refusal is said, naming the settings not kept.
    bool SaveDefaults();
    // "The setting ... was not saved." naming the settings of the keys by
    // their fields' labels.
    static std::wstring NotSavedText(const std::vector<std::wstring>& keys);
    // A last-used value of the new-text wizard or a grid step from the
    // settings, any number but a size or grid step that is not above 0: false,
    // value unchanged, when it is missing or refused (with the store's message).
    static bool ReadLastUsedValue(const std::string& key, double& value);
    // Whether ReadLastUsedValue takes the value: what it refuses is not stored.
    static bool LastUsedValueFits(const std::string& key, double value);
    // Sets m_useInch from the store, or on the first start from the user's
    // answer, which goes into owed.
    void AskUnitsOnFirstStart(shared::SettingsValues& owed);

    // Settings command: the language switch (the dialog is the settings
    // dialog's business; this is what its OK does with the language). The
    // texts speak the new language whatever the store keeps; false, with the
    // reason, when the store could not keep it.
    bool ApplyLanguage(const std::string& newCode, const std::string& oldCode, platform::FileError* why);
    // The settings command: runs the settings dialog and applies its lines,
    // language and reset request.
    void OnSettingsBtn();

    // ---- outputs: DXF, RIT drawing, machining file, NC (CTarnvik4DocOutputs.cpp) ----
    void OnExportBtnSavedxf() { ExportDxf(); }
    void ExportDxf();
    void OnExportBtnSaverit() { SaveDrawing(); }
    void SaveDrawing();
    // False when the drawing could not be written (told, with the file and the reason).
    bool WriteRitFile(const std::string& path);
    // WriteMachiningFile's result for the document's texts; leftOut, when
    // given, receives the texts left out for having nothing to cut.
    int WriteBeaFile(const std::string& path, std::vector<std::wstring>* leftOut = nullptr);
    // The temporary machining file "tempbea.zek"; its path, or "" when not
    // written. failureShown, when given, tells whether the failure was shown.
    std::string WriteTempBea(std::vector<std::wstring>* leftOut = nullptr, bool* failureShown = nullptr);
    // One box for each single-line font that a text of the document names
    // and the document lacks, with the number of such texts; false when none.
    bool ReportTextsWithoutFont() const;
    // Whether every stroke of the texts lies within a machine's reach
    // (platform/MachineReach.h); when not, the translated
    // kPrintOutOfReachText has been shown.
    bool TextsWithinReach();
    void OnNcCreatenc() { CreateNC(); }
    void CreateNC();
    bool RunCreateNcDialog();
    // The post-processor definition of the last Create NC as
    // "<folder>/<file name>"; before the first one the start values (the
    // stored choice of an earlier run, or the installation's default).
    std::wstring PostDefinition() const;
    void ComputeTextExtents();

    // ---- members ----
    CRitFile m_ritFile;
    CFrasParams m_defaultParams;
    std::string m_postFileName;
    std::string m_postFolder;
    std::string m_defaultPostFolder;
    std::string m_progNr;
    std::string m_comment;
    double m_extMinX = -9999.9999, m_extMinY = -9999.9999, m_extMaxX = -9999.9999, m_extMaxY = -9999.9999;
    double m_extMinZ = -9999.9999, m_extMaxFastZ = -9999.9999;
    double m_partSizeX = 0.0, m_partSizeY = 0.0, m_partSizeZ = 0.0;
    double m_zeroX = 0.0, m_zeroY = 0.0;
    int32_t m_linesBezier = 3;
    double m_materialWidth = 300.0;
    double m_materialHeight = 200.0;
    double m_materialY = 0.0;
    double m_materialX = 0.0;
    // The defaults as the store held them when read or last saved here.
    shared::SettingsValues m_storedDefaults;
    // The defaults as the document last read or tried to save them, and
    // those of them the store refused: what a refusal names.
    shared::SettingsValues m_triedDefaults;
    std::vector<std::wstring> m_refusedDefaults;
    void RememberStoredDefaults();
    int32_t m_ready = 1;
    bool m_undoRecording = false;
    int32_t m_newDocCount = 0;
    CTarnvInOut m_inOut;
    int32_t m_gridSnap = 1;
    int32_t m_undoCount = 0;
    int32_t m_undoSerial = 0;
    int32_t m_fileVersion = 0;
    bool m_selectionDiffers = false;
    // The defaults Apply saves that the store refused: Apply stays enabled
    // so the user can try again.
    bool m_defaultsOwed = false;
    int32_t m_useInch = 0;
    // "Settings.dynamicTextWidth" and the workpiece shape of a new document
    // ("IDC_PROPPANE_COMBO_MATERIAL_TYPE"): from the store at construction,
    // then as the user sets them, whatever the store keeps.
    int32_t m_dynamicTextWidth = 0;
    int32_t m_workpieceShape = 0;
    // The folder File Open was last used in this run (empty before it).
    std::string m_lastOpenFolder;

private:
    // Counts the changes of the array seen: compares it with the copy of
    // its pointers (a short walk over one piece of memory) and takes a new
    // copy when it differs.
    uint64_t ArrayGeneration();
    std::vector<const TextObject*> m_arraySeen;
    uint64_t m_arrayGeneration = 0;
    // The workpiece and the texts that can reach the point, in array order.
    std::vector<TextObject*> ObjectsUnder(platform::Point point);
    // The world boxes of the texts, element 1 on, for the array of m_reachArray.
    struct ReachEntry {
        double box[4];
        double tool;
        double extra;
    };
    std::vector<ReachEntry> m_reach;
    uint64_t m_reachLayouts = UINT64_MAX;
    uint64_t m_reachArray = UINT64_MAX;
    // The same entries by place, made at the third look after m_reach: the
    // world box around all boxes cut into cells, each listing the entries
    // whose box meets it; an entry without a box or over many cells is
    // always looked at.
    struct ReachCells {
        bool made = false;
        int looksBefore = 0; // the looks at the entries before the cells were made
        double left = 0, bottom = 0, width = 1, height = 1;
        int columns = 0, rows = 0;
        std::vector<uint32_t> first; // where each cell's entries begin in `entries`, and the end
        std::vector<uint32_t> entries;
        std::vector<uint32_t> always;
        double tool = 0, extra = 0; // the largest of the entries
        std::vector<uint32_t> seen; // the look that last met each entry
        uint32_t look = 0;
        // The cells from column0 to column1 and row0 to row1.
        struct Span {
            int column0, column1, row0, row1;
            size_t count() const
            {
                return static_cast<size_t>(column1 - column0 + 1) * static_cast<size_t>(row1 - row0 + 1);
            }
        };
        // The cells a world box meets (the nearest ones when it lies outside).
        Span Cover(double left, double bottom, double right, double top) const;
    };
    ReachCells m_reachCells;
    void MakeReachCells();
    // The selected objects' places in the array, in order, for the array of
    // m_selectionArray and the flag writes counted at m_selectionWrites.
    std::vector<size_t> m_selection;
    uint64_t m_selectionArray = UINT64_MAX;
    uint64_t m_selectionWrites = UINT64_MAX;
    bool SelectionKept();
    // The kept list after a step that left no object selected (Undo), without a walk over the objects.
    void KeepSelectionEmpty();
    std::unique_ptr<TextObject> MakeWorkpiece() const;
    // The objects in place of all the document holds (New, a file read): no
    // object is current any more, and the whole view is drawn anew, since
    // nothing of the picture shown belongs to the new objects.
    void ReplaceObjects(std::vector<std::unique_ptr<TextObject>> objects);
    void LoadStrokeFonts();
    void ReadCreateNcValues();
    // The read of Serialize without touching the document; throws on a broken file.
    struct LoadedFile;
    void LoadFile(platform::Archive& ar, LoadedFile& loaded);
    void TakeLoadedFile(LoadedFile& loaded);
    void AfterRead();
    // A stored mapping, keeping its visible width in a window of today's size.
    void TakeMapping(const std::array<double, 8>& mapping);
    // The framework's message of a failed open naming the file, then the reason.
    void ReportOpenFailure(const std::string& path, const std::wstring& reason);
    // The framework's message of a failed read or write (by its English wording), then the detail (UTF-8).
    static void ReportFileFailure(std::string_view message, const std::string& detail);
    static void ReportFileFailure(std::string_view message, const std::wstring& detail);
    UndoWriter& Writer();
    std::unique_ptr<UndoWriter> m_undoWriter;
    // Where a stored record lies: in the file of that snapshot, at offset, length bytes.
    struct UndoPlace {
        int file = 0;
        uint64_t offset = 0;
        uint64_t length = 0;
    };
    struct UndoEntry {
        uint64_t object = 0; // TextObject::undoId
        uint64_t record = 0; // TextObject::undoRecord
        uint64_t fields = 0; // TextObject::StoredHash as it was stored
        UndoPlace place;
    };
    // One snapshot: the records of the objects in their order, the mapping
    // and the background block.
    struct UndoState {
        int serial = 0;
        std::vector<UndoEntry> entries;
        std::array<double, 8> display{};
        UndoPlace background;
        uint64_t backgroundHash = 0;
        std::vector<int> files; // the files it reads from
    };
    struct UndoFile {
        uint64_t size = 0;
        int users = 0; // the snapshots kept that read from it
        bool lost = false; // could not be written: nothing can be read from it
        bool said = false; // its loss was told
    };
    std::deque<UndoState> m_undoStates; // the oldest first
    std::map<int, UndoFile> m_undoFiles;
    uint64_t m_undoBytes = 0;           // the size of the files kept
    uint64_t m_undoRecords = 0;         // numbers the records stored
    int m_undoLostFiles = 0;            // of m_undoFiles, those lost
    void MarkUndoFileLost(int serial);
    bool UndoFileLost(int serial) const;
    // After a step that cannot be undone: a new history from the document as
    // it is, with a whole snapshot that is waited for.
    void RestartUndoHistory();
    // The step's records cannot be read (`path` names its file): said, and a new history begins.
    void LoseUndoStep(const std::string& path);
    // The history ends; the document as it is waits in memory as the first
    // snapshot of the next one, written by the next snapshot taken.
    void OweUndoState();
    void TakeUndoSnapshot();
    void UndoOneStep();
    bool m_undoNewestShown = false;
    // The records of the objects (those that changed since the newest
    // snapshot, or all of them for the first), the mapping and the background
    // as the snapshot `serial`: the bytes go to the writer as they come, the
    // last of them stay in `rest` (all of them without a writer). Its size.
    uint64_t StoreUndoState(int serial, UndoState& state, UndoWriter* writer, std::vector<uint8_t>& rest);
    // The snapshot written (or asked to be) joins the history as its newest.
    void KeepUndoState(UndoState state, uint64_t size);
    // The first snapshot of a new history that could not be written when it
    // was taken: written before the snapshot of the next change.
    struct OwedUndoState {
        UndoState state;
        std::shared_ptr<const std::vector<uint8_t>> bytes;
    };
    std::optional<OwedUndoState> m_undoOwed;
    // What the undo code has to say while one command runs: told in one box
    // when the outermost undo call of the command ends. A text said again
    // with another path adds its path to the same paragraph.
    class UndoNewsScope;
    struct UndoNews {
        std::wstring first;             // the paragraph's first line
        std::vector<std::wstring> paths;
    };
    std::vector<UndoNews> m_undoNews;
    bool m_undoNewsExclamation = false;
    int m_undoNewsDepth = 0;
    void SayUndo(const std::wstring& text, const std::string& path, bool exclamation);
    // A folder failure (`reason` names the path and why): said once, until a
    // snapshot finds the folder working again.
    void SayUndoFolderFailure(const wchar_t* text, const std::string& reason);
    bool m_undoFolderFailing = false;
    std::vector<uint8_t> StoreUndoRecord(TextObject& object);
    std::unique_ptr<TextObject> LoadUndoRecord(std::vector<uint8_t> bytes);
    std::vector<uint8_t> StoredBackground();
    // The snapshot's place in the history ends; files nobody reads any more go.
    void ReleaseUndoState(const UndoState& state);
    void DropUndoStates(size_t first, size_t end);
    // The snapshot folder, made when there is none yet. One that went while
    // the program ran (a cleaner of the temporary folder) took the history
    // with it: said once, and a new folder starts a new history. False when
    // no folder can be had (said once while that lasts).
    bool ReadyUndoFolder();
    std::unique_ptr<platform::OwnedFolder> m_undoFolder;
    // The bytes of the places (all from one file); false when they cannot be read.
    static bool ReadUndoPlaces(const std::string& path, const std::vector<UndoPlace>& places,
                               std::vector<std::vector<uint8_t>>& out);
    void EndUndoStep();
    int m_undoStepDepth = 0;
    bool m_undoStepPending = false;

    std::vector<std::unique_ptr<CFontList>> m_trueTypeFonts;
    std::vector<std::unique_ptr<CTextFont>> m_strokeFonts;
    // The font files that are there but could not be read: file name, reason line.
    std::vector<std::pair<std::string, std::wstring>> m_unreadableFonts;
    std::vector<std::unique_ptr<TextObject>> m_objects;
    // Size of the document file last stored or read.
    size_t m_archiveSize = 0;
    CTarnvik4View* m_view = nullptr;
    DocumentFrame* m_frame = nullptr;
    std::string m_pathName;
    std::wstring m_title;
    bool m_modified = false;
    std::function<void(const std::string&)> m_recentSink;
};
