#pragma once
// The application object: the start-up order, the two choices that last for
// a run ("Tool width" and "Default windows positions on next start"), About,
// New and Print Setup, the recent-file list, and the end of the run.

#include <memory>
#include <string>
#include <vector>

class CTarnvik4Doc;
class CTarnvik4View;
class CMainFrame;
class CViewWindow;
namespace platform {
class QtMessageHook;
}

class CTarnvik4App {
public:
    // Reads "ID_VIEW_CHK_OUTLINE" into the show-tool-width flag.
    CTarnvik4App();
    ~CTarnvik4App();
    CTarnvik4App(const CTarnvik4App&) = delete;
    CTarnvik4App& operator=(const CTarnvik4App&) = delete;

    // The start of the run (a QApplication exists): layout reset, profile,
    // document, frame, view, first new document, the window shown, the
    // command line (one optional document path). False when the run must end.
    bool InitInstance(const std::vector<std::string>& arguments);
    int ExitInstance();

    // Message boxes through Qt (the program installs it; tests do not).
    void InstallQtMessageHook();

    void OnAppAbout();
    void OnFileNew();
    void OnFilePrintSetup();
    void OnViewChkOutline() { ToggleShowToolWidth(); }
    void ToggleShowToolWidth();
    void OnViewChkDefWinPos() { m_deleteWorkspace = m_deleteWorkspace ? 0 : 1; }

    // The recent-file list (four entries, newest first), kept in the profile.
    void AddToRecentFileList(const std::string& path);
    std::vector<std::string> RecentFiles() const;
    void OpenRecentFile(const std::string& path);

    CTarnvik4Doc* Document() const { return m_doc.get(); }
    CTarnvik4View* View() const { return m_view.get(); }
    CMainFrame* MainFrame() const { return m_frame.get(); }
    const std::string& AppName() const { return m_appName; }

    int m_deleteWorkspace = 0;
    int m_hiColorIcons = 1;
    int m_showToolWidth = 0;
    int m_look = 219;
    // The steps of the start, in order, for a look at what happened.
    std::vector<std::string> m_startLog;

    static constexpr const char* kAppTitle = "Tarnvik4";

private:
    void RegisterCommands();

    std::unique_ptr<CTarnvik4Doc> m_doc;
    std::unique_ptr<CTarnvik4View> m_view;
    std::unique_ptr<CMainFrame> m_frame;
    std::unique_ptr<platform::QtMessageHook> m_hook;
    std::string m_appName = kAppTitle;
};
