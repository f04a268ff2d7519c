#pragma once
// The main window: ribbon, status bar with the cursor position, the docked
// panes (new-text pane on the left, CAM-parameter pane on the right with the
// properties pane as a tab of it, the output pane hidden), the looks, the
// pane-modified flag and the language texts of ribbon and panes.

#include "document/DocumentFrame.h"
#include "platform/qt/ControlPanel.h"
#include "platform/qt/RibbonBar.h"
#include "shared/SettingsFile.h"

#include <QMainWindow>

#include <memory>
#include <optional>
#include <vector>
#include <string>

class CTarnvik4App;
class CPropertiesPane;
class CCamParamPane;
class CViewWindow;
class COutputWnd;
class QDockWidget;
class QLabel;
class QDragEnterEvent;
class QDropEvent;

class CMainFrame : public QMainWindow, public DocumentFrame {
public:
    explicit CMainFrame(CTarnvik4App& app);
    ~CMainFrame() override;

    // Builds look, ribbon, status bar and panes; false when a pane cannot be made.
    // The look it starts with is owed to the settings: into owed when given
    // (the start writes it with the rest), else written at once.
    bool OnCreate(shared::SettingsValues* owed = nullptr);
    // The view window becomes the frame's client area.
    void SetViewWindow(CViewWindow* view);
    CViewWindow* ViewWindow() const { return m_viewWnd; }

    // ---- looks ----
    // The look id from "Main.RibbonStyle" (216 when none is stored).
    static int ReadRibbonStyle();
    // The number "Main.RibbonStyle" keeps for a look.
    static int RibbonStyleOf(int look);
    static void WriteRibbonStyle(int look);
    void OnApplicationLook(int look, shared::SettingsValues* owed = nullptr);
    int Look() const;

    // ---- language texts ----
    void TranslateRibbon();
    void SetRibbonElementTexts(int id, std::string text, std::string tooltip);
    void UpdateLanguageTexts() override;
    void TranslatePropertiesPane();
    // Labels the properties pane's fields as the kind of object last shown has them (an arc's
    // centre and end angle, a round workpiece's diameter), in the language of the texts.
    void LabelPropertiesByKind();
    void TranslateCamParamPane();
    void UpdateNewTextTooltips();

    // ---- DocumentFrame ----
    void SetFrameTitle(const std::wstring& title) override;
    void UpdateCamParamPane(TextObject* object) override;
    void UpdatePropertiesPane(TextObject* object) override;
    void FillPropertiesFontList(CTarnvik4Doc& document) override;
    platform::RibbonEdits* Ribbon() override { return m_ribbon; }
    void SetStatusPosition(double x, double y) override;
    void InvalidateView() override;
    PaneControls* PropertiesControls() override;
    PaneControls* CamControls() override;
    int GetPaneModified() const override { return m_paneModified; }
    void SetPaneModified(int modified) override { m_paneModified = modified; }
    int GetSelectionCount() const override { return m_selectionCount; }
    void SetSelectionCount(int count) override { m_selectionCount = count; }
    bool IsFillingProperties() const override { return m_filling; }
    void MarkChangedCamParams(bool toolDia, bool depth, bool feedXY, bool feedZ, bool fastHeight, bool rotation,
                              bool speed, bool toolNr) override;
    void EnablePropertiesControls(bool enable) override;
    void SelectFontInList(const std::string& name) override;
    int GetSelectedFont(std::string& name, int& kind) const override;
    void FocusView() override;
    void ClearPanes() override;
    bool PanesShow(const TextObject* object) const override
    {
        return object == m_propertiesObject && object == m_camObject;
    }
    void UpdateCommandStates() override;
    // Marks (appends "*") or unmarks (removes every "*") a label's text; the
    // text is written back only when it changes.
    static void SetChangedMarker(platform::ControlPanel& pane, int labelId, bool on);

    // ---- panes ----
    // A user's edit; a fill by program is none.
    void OnPaneValueChanged()
    {
        if (!m_filling)
            m_paneModified = 1;
    }
    void OnViewShowPropertiesPane();
    void OnViewShowCamParamPane();
    void OnViewShowNewTextPane();
    // Enables Apply and Cancel of both panes by the pane-modified flag.
    void UpdatePaneButtons();

    platform::RibbonBar* RibbonBar() { return m_ribbon; }
    platform::ControlPanel* NewTextPane() { return m_newTextPane; }
    platform::ControlPanel* PropertiesPane() { return m_propPane; }
    platform::ControlPanel* CamParamPane() { return m_camPane; }
    CPropertiesPane* PropertiesPaneControls() { return m_propControls.get(); }
    CCamParamPane* CamParamPaneControls() { return m_camControls.get(); }
    QDockWidget* NewTextDock() { return m_newTextDock; }
    QDockWidget* PropertiesDock() { return m_propDock; }
    QDockWidget* CamParamDock() { return m_camDock; }
    COutputWnd* OutputPane() { return m_output; }
    QLabel* PositionPane() { return m_positionPane; }

    // Window and pane layout in the registry store's "Workspace".
    void SaveWorkspace();
    bool LoadWorkspace();
    // Where a window saved at the frame rectangle comes back among the
    // screens' rectangles: where it was while a screen shows any of it, else
    // nowhere (the default place).
    static std::optional<QPoint> RestoredPosition(const QRect& savedFrame, const std::vector<QRect>& screens);

    int m_paneModified = 0;
    int m_selectionCount = 0;
    int m_lastKind = -1;
    int m_lastArc = 0;
    int m_lastLayoutFlags = 0;
    bool m_filling = false;
    // The objects the panes were last filled from (null: emptied).
    const TextObject* m_propertiesObject = nullptr;
    const TextObject* m_camObject = nullptr;
    bool m_statusLayoutDone = false;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void CreateRibbon();
    bool CreateDockingWindows();
    void RegisterCommands();
    void CreateAccelerators();
    QDockWidget* MakePane(platform::ControlPanel* panel, const char* titleKey, int id, const QString& name);

    CTarnvik4App& m_app;
    // The style of the Office 2007 looks' manager (215 Luna blue until one is chosen).
    int m_officeLook = 215;
    platform::RibbonBar* m_ribbon = nullptr;
    QLabel* m_positionPane = nullptr;
    COutputWnd* m_output = nullptr;
    platform::ControlPanel* m_newTextPane = nullptr;
    platform::ControlPanel* m_propPane = nullptr;
    platform::ControlPanel* m_camPane = nullptr;
    std::unique_ptr<CPropertiesPane> m_propControls;
    std::unique_ptr<CCamParamPane> m_camControls;
    QDockWidget* m_newTextDock = nullptr;
    QDockWidget* m_propDock = nullptr;
    QDockWidget* m_camDock = nullptr;
    CViewWindow* m_viewWnd = nullptr;
};
