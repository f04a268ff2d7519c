/*
 * Builds and runs the main window: the ribbon and status bar, the output pane and three docked
 * control panes, and the Frame handlers of the shared command dispatcher. OnCreate must run once
 * after construction. It builds the ribbon before the panes, registers commands after both, and
 * applies the stored look last, since that restyles the ribbon. SetViewWindow supplies the view,
 * which the idle handler, the position display and F6 focus cycling use when it is set. Closing
 * saves the look, layout and other settings, then asks the document before accepting.
 */
#include "shell/CMainFrame.h"

#include "document/AppProfile.h"
#include "document/CTarnvik4Doc.h"
#include "model/TextObject.h"
#include "platform/CNumber.h"
#include "platform/CommandDispatcher.h"
#include "platform/MessageHook.h"
#include "platform/WaitCursor.h"
#include "platform/qt/QtText.h"
#include "shared/LangText.h"
#include "shared/SettingsFile.h"
#include "shared/SettingsStore.h"
#include "shell/COutputWnd.h"
#include "shell/CCamParamPane.h"
#include "shell/CPropertiesPane.h"
#include "shell/CTarnvik4App.h"
#include "shell/CViewWindow.h"
#include "shell/CommandIds.h"
#include "shell/PaneTables.h"
#include "shell/RibbonIcons.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QKeyEvent>
#include <QMimeData>
#include <QShortcut>
#include <QUrl>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>
#include <QStyle>
#include <QStyleFactory>

#include <optional>

#include <algorithm>
#include <cstdint>
#include <cmath>

using platform::CommandTarget;

namespace {

// Colours of one look: the ribbon's title row, its tabs and panels, the window.
struct LookColours {
    // The name of the Qt style that QStyleFactory creates for this look.
    const char* style; // Qt style
    QColor header;     // quick-access and tab row
    QColor headerText;
    QColor page;       // the panels' background
    QColor panelBorder;
    QColor caption;    // panel captions
    QColor window;     // frame and panes
};

// The colours of the looks that set them; the Office 2007 looks' manager
// keeps its style for the ids that name no style (211 to 214 and any id
// outside 205 to 219).
std::optional<LookColours> coloursOf(int look)
{
    switch (look) {
    case 205: return LookColours{"Fusion", QColor(236, 233, 216), Qt::black, QColor(245, 244, 238), QColor(190, 187, 170), QColor(90, 90, 90), QColor(236, 233, 216)};
    case 206: return LookColours{"Fusion", QColor(250, 250, 250), Qt::black, QColor(255, 255, 255), QColor(200, 200, 200), QColor(90, 90, 90), QColor(246, 246, 246)};
    case 207: return LookColours{"Windows", QColor(240, 240, 240), Qt::black, QColor(248, 248, 248), QColor(180, 180, 180), QColor(80, 80, 80), QColor(240, 240, 240)};
    case 208: return LookColours{"Fusion", QColor(158, 190, 245), Qt::black, QColor(227, 239, 255), QColor(122, 150, 223), QColor(21, 66, 139), QColor(216, 231, 252)};
    case 209: return LookColours{"Fusion", QColor(229, 229, 215), Qt::black, QColor(243, 243, 236), QColor(180, 180, 165), QColor(80, 80, 70), QColor(236, 236, 226)};
    case 210: return LookColours{"Fusion", QColor(205, 213, 229), Qt::black, QColor(233, 236, 242), QColor(160, 170, 190), QColor(60, 70, 90), QColor(220, 225, 236)};
    case 216: return LookColours{"Fusion", QColor(83, 83, 83), Qt::white, QColor(219, 219, 219), QColor(160, 160, 160), QColor(70, 70, 70), QColor(201, 201, 201)};
    case 217: return LookColours{"Fusion", QColor(208, 212, 221), Qt::black, QColor(237, 239, 243), QColor(170, 176, 190), QColor(76, 83, 92), QColor(221, 224, 231)};
    case 218: return LookColours{"Fusion", QColor(178, 206, 222), Qt::black, QColor(229, 240, 247), QColor(140, 175, 200), QColor(40, 80, 110), QColor(212, 228, 238)};
    case 219: return LookColours{"Fusion", QColor(255, 255, 255), QColor(30, 57, 91), QColor(245, 246, 247), QColor(218, 219, 220), QColor(90, 100, 110), QColor(233, 236, 241)};
    case 215: return LookColours{"Fusion", QColor(191, 219, 255), QColor(21, 66, 139), QColor(223, 236, 255), QColor(141, 178, 227), QColor(21, 66, 139), QColor(207, 221, 238)};
    // Ids without colours make OnApplicationLook fall back to the colours of m_officeLook.
    default: return std::nullopt;
    }
}

// "#rrggbb" text, for the style-sheet placeholders.
QString css(const QColor& c) { return c.name(QColor::HexRgb); }

// Pane controls whose text edits mark the pane as changed, through OnPaneValueChanged.
constexpr int kPaneValueEdits[] = {1004, 1005, 1006, 1007, 1008, 1009, 1010, 1011, 1012, 1014, 1015, 1016, 1017, 1089};

} // namespace

CMainFrame::CMainFrame(CTarnvik4App& app)
    : m_app(app)
{
    setObjectName(QStringLiteral("MainFrame"));
    setWindowIcon(RibbonIcons::AppIcon());
    // OnApplicationLook replaces this when OnCreate applies the look read from the settings file.
    m_app.m_look = AppProfile::GetInt(L"Workspace", L"ApplicationLook", 219);
    setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowTabbedDocks);
}

CMainFrame::~CMainFrame()
{
    // Drops every Frame handler registered with the dispatcher, so that no lambda holding this
    // window runs after it is gone.
    platform::commands().removeTarget(CommandTarget::Frame);
}

int CMainFrame::Look() const { return m_app.m_look; }

bool CMainFrame::OnCreate(shared::SettingsValues* owed)
{
    // Reset so that the first position shown after creation updates the status bar's geometry
    // again.
    m_statusLayoutDone = false;
    CreateRibbon();
    setMenuWidget(m_ribbon);
    // Status bar with the cursor position on its right.
    statusBar()->setObjectName(QStringLiteral("StatusBar"));
    // Needs the ribbon's categories and elements already built.
    TranslateRibbon();
    m_positionPane = new QLabel(QStringLiteral("X0.000  Y0.000"), this);
    m_positionPane->setObjectName(QStringLiteral("PositionPane"));
    m_positionPane->setMinimumWidth(170);
    m_positionPane->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    statusBar()->addPermanentWidget(m_positionPane);
    // Panes come before RegisterCommands, because its update handlers read m_propDock, m_camDock
    // and m_newTextDock.
    if (!CreateDockingWindows())
        return false;
    m_output->hide();
    RegisterCommands();
    CreateAccelerators();
    // A non-null owed gets the ribbon style setting added to it instead of written now.
    OnApplicationLook(ReadRibbonStyle(), owed);
    // The command states follow every input at once, as the framework's
    // idle update follows every message; a pane shown or hidden by its own
    // buttons is one too.
    platform::commands().onIdle(CommandTarget::Frame, [this] {
        UpdateCommandStates();
        if (m_viewWnd)
            m_viewWnd->KeepPictureCurrent();
    });
    // A dock hidden by its own close button changes the pane check boxes, so the states are
    // refreshed then as well.
    for (QDockWidget* dock : {m_newTextDock, m_camDock, m_propDock})
        connect(dock, &QDockWidget::visibilityChanged, this, [this] { UpdateCommandStates(); });
    // After a command of the ribbon the keyboard is the view's again.
    m_ribbon->SetWorkArea([this] { return static_cast<QWidget*>(m_viewWnd); });
    return true;
}

void CMainFrame::CreateRibbon()
{
    using namespace ids;
    // Every button, check box and edit added below is tied by its command id to the same
    // dispatcher the handlers register with.
    m_ribbon = new platform::RibbonBar(platform::commands(), this);
    auto icon = [](int id, bool large) { return RibbonIcons::ForCommand(id, large); };
    // Application menu and quick-access toolbar.
    m_ribbon->SetApplicationButton("File");
    m_ribbon->AddApplicationMenuItem(ID_FILE_NEW, "&New", icon(ID_FILE_NEW, false));
    m_ribbon->AddApplicationMenuItem(ID_FILE_OPEN, "&Open...", icon(ID_FILE_OPEN, false));
    m_ribbon->AddApplicationMenuItem(ID_FILE_SAVE, "&Save", icon(ID_FILE_SAVE, false));
    m_ribbon->AddApplicationMenuItem(ID_FILE_SAVE_AS, "Save &As...", icon(ID_FILE_SAVE_AS, false));
    m_ribbon->AddApplicationMenuSeparator();
    m_ribbon->AddApplicationMenuItem(ID_APP_EXIT, "E&xit");
    m_ribbon->AddQuickAccess(ID_FILE_NEW, "New", icon(ID_FILE_NEW, false));
    m_ribbon->AddQuickAccess(ID_FILE_OPEN, "Open", icon(ID_FILE_OPEN, false));
    m_ribbon->AddQuickAccess(ID_FILE_SAVE, "Save", icon(ID_FILE_SAVE, false));
    m_ribbon->AddQuickAccess(ID_FILE_PRINT_DIRECT, "Quick Print", icon(ID_FILE_PRINT_DIRECT, false));
    // Menu entries for looks go through the 205 to 219 range handler registered in
    // RegisterCommands.
    m_ribbon->AddTabRowMenu("Style", {{ID_VIEW_APPLOOK_OFF_2007_BLUE, "Office 2007 (&Blue Style)"},
                                      {ID_VIEW_APPLOOK_OFF_2007_BLACK, "Office 2007 (B&lack Style)"},
                                      {ID_VIEW_APPLOOK_OFF_2007_SILVER, "Office 2007 (&Silver Style)"},
                                      {ID_VIEW_APPLOOK_OFF_2007_AQUA, "Office 2007 (&Aqua Style)"},
                                      {ID_VIEW_APPLOOK_WINDOWS_7, "Win&dows 7"}});
    m_ribbon->AddTabRowButton(ID_APP_ABOUT, icon(ID_APP_ABOUT, false));

    // Panels get a blank caption of three spaces.
    const std::string blank = "   ";
    // Home
    m_ribbon->AddCategory("Home");
    m_ribbon->AddPanel(blank);
    m_ribbon->AddLargeButton(ID_EDIT_PASTE, "Paste", icon(ID_EDIT_PASTE, true));
    m_ribbon->AddSmallButton(ID_EDIT_CUT, "Cut", icon(ID_EDIT_CUT, false));
    m_ribbon->AddSmallButton(ID_EDIT_COPY, "Copy", icon(ID_EDIT_COPY, false));
    m_ribbon->AddSmallButton(ID_EDIT_BTN_DELETE, "Delete", icon(ID_EDIT_BTN_DELETE, false));
    m_ribbon->AddPanel(blank);
    // The same command id may appear in several categories, and the dispatcher updates each copy.
    m_ribbon->AddLargeButton(ID_VIEW_BTN_ZOOMFIT, "Zoom Fit", icon(ID_VIEW_BTN_ZOOMFIT, true));
    m_ribbon->AddLargeButton(ID_VIEW_BTN_ZOOMOUT, "Zoom Out", icon(ID_VIEW_BTN_ZOOMOUT, true));
    m_ribbon->AddLargeButton(ID_VIEW_BTN_ZOOMIN, "Zoom In", icon(ID_VIEW_BTN_ZOOMIN, true));
    m_ribbon->AddPanel(blank);
    m_ribbon->AddLargeButton(ID_EDIT_BTN_UNDO, "Undo", icon(ID_EDIT_BTN_UNDO, true));
    m_ribbon->AddPanel(blank);
    m_ribbon->AddLargeButton(ID_EDIT_BTN_SETORIGIN, "Set Origin", icon(ID_EDIT_BTN_SETORIGIN, true));
    m_ribbon->AddPanel(blank);
    m_ribbon->AddLargeButton(ID_EDIT_BTN_ROTATE, "Rotate", icon(ID_EDIT_BTN_ROTATE, true));
    m_ribbon->AddPanel(blank);
    m_ribbon->AddLargeButton(ID_NC_CREATENC, "Create NC", icon(ID_NC_CREATENC, true));
    m_ribbon->AddPanel(blank);
    m_ribbon->AddLargeButton(ID_SETTINGS_BTN, "Settings", icon(ID_SETTINGS_BTN, true));
    m_ribbon->AddPanel(blank);
    m_ribbon->AddLargeButton(ID_ADD_BTN_SPEEDTXT, "Favorites", icon(ID_ADD_BTN_SPEEDTXT, true));
    m_ribbon->AddLargeButton(ID_ADD_BTN_CREATE_SPEEDTXT, "Add to favorites", icon(ID_ADD_BTN_CREATE_SPEEDTXT, true));
    // View
    m_ribbon->AddCategory("View");
    m_ribbon->AddPanel(blank);
    m_ribbon->AddLargeButton(ID_VIEW_BTN_ZOOMFIT, "Zoom Fit", icon(ID_VIEW_BTN_ZOOMFIT, true));
    m_ribbon->AddLargeButton(ID_VIEW_BTN_ZOOMOUT, "Zoom Out", icon(ID_VIEW_BTN_ZOOMOUT, true));
    m_ribbon->AddLargeButton(ID_VIEW_BTN_ZOOMIN, "Zoom In", icon(ID_VIEW_BTN_ZOOMIN, true));
    m_ribbon->AddPanel(blank);
    m_ribbon->AddCheckBox(ID_VIEW_CHK_OUTLINE, "Tool width");
    m_ribbon->AddPanel(blank);
    m_ribbon->AddEdit(ID_VIEW_SPIN_GRIDX, "Grid X", 70, true);
    m_ribbon->AddEdit(ID_VIEW_SPIN_GRIDY, "Grid Y", 70, true);
    m_ribbon->AddCheckBox(ID_VIEW_CHK_GRIDSNAP, "Snap");
    m_ribbon->AddCheckBox(ID_VIEW_CHK_GRIDSHOW, "Show");
    m_ribbon->AddPanel(blank);
    m_ribbon->AddCheckBox(ID_VIEW_CHK_SHOW_PROPPANE, "Show Properties");
    m_ribbon->AddCheckBox(ID_VIEW_CHK_SHOW_CAMPARAM, "Show CAM Param");
    m_ribbon->AddCheckBox(ID_VIEW_CHK_SHOW_ADDNEWTXT, "Show New Text");
    m_ribbon->AddCheckBox(ID_VIEW_CHK_DEFWINPOS, "Default windows positions on next start");
    m_ribbon->AddPanel(blank);
    m_ribbon->AddLargeButton(ID_VIEW_BTN_RITBKGRND, "Load background", icon(ID_VIEW_BTN_RITBKGRND, true));
    m_ribbon->AddLargeButton(ID_VIEW_BTN_RITBKGRNDORIGIN, "Set background origin",
                             icon(ID_VIEW_BTN_RITBKGRNDORIGIN, true));
    m_ribbon->AddCheckBox(ID_VIEW_CHK_SHOW_BKGRND, "View background");
    // NC
    m_ribbon->AddCategory("NC");
    m_ribbon->AddPanel(blank);
    m_ribbon->AddLargeButton(ID_NC_CREATENC, "Create NC", icon(ID_NC_CREATENC, true));
    // Edit
    m_ribbon->AddCategory("Edit");
    m_ribbon->AddPanel(blank);
    m_ribbon->AddLargeButton(ID_EDIT_BTN_SETORIGIN, "Set Origin", icon(ID_EDIT_BTN_SETORIGIN, true));
    m_ribbon->AddPanel(blank);
    m_ribbon->AddLargeButton(ID_EDIT_BTN_ROTATE, "Rotate", icon(ID_EDIT_BTN_ROTATE, true));
    m_ribbon->AddSeparator();
    m_ribbon->AddCombo(ID_EDIT_COMBO_SCALE_TXT, "Scale up/down", 200, true);
    m_ribbon->AddEdit(ID_EDIT_EDIT_SCALEVALUE, "Value:", 70, false);
    m_ribbon->AddSmallButton(ID_EDIT_BTN_SCALE, "Scale text!", icon(ID_EDIT_BTN_SCALE, false));
    m_ribbon->AddPanel(blank);
    m_ribbon->AddSmallButton(ID_EDIT_BTN_ALIGNRIGHT, "Right", icon(ID_EDIT_BTN_ALIGNRIGHT, false));
    m_ribbon->AddSmallButton(ID_EDIT_BTN_ALIGNLEFT, "Left", icon(ID_EDIT_BTN_ALIGNLEFT, false));
    m_ribbon->AddSmallButton(ID_EDIT_BTN_ALIGNTOP, "Top", icon(ID_EDIT_BTN_ALIGNTOP, false));
    m_ribbon->AddSmallButton(ID_EDIT_BTN_ALIGNBOTTON, "Botton", icon(ID_EDIT_BTN_ALIGNBOTTON, false));
    m_ribbon->AddSmallButton(ID_EDIT_BTN_ALIGNANGLE, "Angle", icon(ID_EDIT_BTN_ALIGNANGLE, false));
    m_ribbon->AddSmallButton(ID_EDIT_BTN_ALIGNHEIGHT, "Height", icon(ID_EDIT_BTN_ALIGNHEIGHT, false));
    m_ribbon->AddSmallButton(ID_EDIT_BTN_ALIGNWIDTH, "Width", icon(ID_EDIT_BTN_ALIGNWIDTH, false));
    m_ribbon->AddSmallButton(ID_EDIT_BTN_ALIGNCENTERX, "Center X", icon(ID_EDIT_BTN_ALIGNCENTERX, false));
    m_ribbon->AddSmallButton(ID_EDIT_BTN_ALIGNCENTERY, "Center Y", icon(ID_EDIT_BTN_ALIGNCENTERY, false));
    m_ribbon->AddSmallButton(ID_EDIT_BTN_ALIGNRADIE, "Radie", icon(ID_EDIT_BTN_ALIGNRADIE, false));
    m_ribbon->AddSmallButton(ID_EDIT_BTN_ALIGNINFO, "Text Reference", icon(ID_EDIT_BTN_ALIGNINFO, false));
    m_ribbon->AddPanel(blank);
    m_ribbon->AddLargeButton(ID_EDIT_BTN_UNDO, "Undo", icon(ID_EDIT_BTN_UNDO, true));
    // Export
    m_ribbon->AddCategory("Export");
    m_ribbon->AddPanel(blank);
    m_ribbon->AddLargeButton(ID_EXPORT_BTN_SAVERIT, "Spara som Hovmarke ritning", icon(ID_EXPORT_BTN_SAVERIT, true));
    m_ribbon->AddLargeButton(ID_EXPORT_BTN_SAVEDXF, "Spara som DXF", icon(ID_EXPORT_BTN_SAVEDXF, true));
    // Opens on Home.
    m_ribbon->SetActiveCategory(0);
}

// Wraps a control panel in a dock that can sit on the left or right, float or be closed. The dock
// is titled from the language key and named for saveState.
QDockWidget* CMainFrame::MakePane(platform::ControlPanel* panel, const char* titleKey, int id, const QString& name)
{
    auto* dock = new QDockWidget(platform::fromAnsi(GetLangText(titleKey)), this);
    dock->setObjectName(name);
    dock->setProperty("paneId", id);
    auto* scroll = new QScrollArea(dock);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(panel);
    // The panel keeps its own preferred size, and the scroll area shows scroll bars instead of
    // squeezing it.
    scroll->setWidgetResizable(false);
    dock->setWidget(scroll);
    dock->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    dock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable
                      | QDockWidget::DockWidgetFloatable);
    // The pane is as wide as its panel, which grows with its texts (the scroll bar beside it).
    auto follow = [dock, panel] { dock->setMinimumWidth(panel->preferredSize().width() + 24); };
    panel->SetFitted(follow);
    follow();
    // Pane controls send their notifications along the command route.
    panel->setNotify([](int controlId, int code, int detail) { platform::commands().notify(controlId, code, detail); });
    return dock;
}

bool CMainFrame::CreateDockingWindows()
{
    m_output = new COutputWnd(this);
    addDockWidget(Qt::BottomDockWidgetArea, m_output);

    m_newTextPane = new platform::ControlPanel(panes::NewTextPane());
    for (int kind = 1; kind <= 4; ++kind) {
        // Kinds 1 to 4 map to buttons 1007, 1008, 1010 and 1011, the same ids whose tool tips
        // UpdateNewTextTooltips sets.
        const int id = kind == 1 ? 1007 : kind == 2 ? 1008 : kind == 3 ? 1010 : 1011;
        if (auto* b = qobject_cast<QPushButton*>(m_newTextPane->control(id))) {
            b->setIcon(RibbonIcons::NewText(kind));
            b->setIconSize(QSize(48, 48));
        }
    }
    UpdateNewTextTooltips();
    m_newTextDock = MakePane(m_newTextPane, "IDD_NEWTEXT_PANE", panes::IDD_NEWTEXT_PANE, QStringLiteral("NewTextPane"));
    addDockWidget(Qt::LeftDockWidgetArea, m_newTextDock);

    m_camPane = new platform::ControlPanel(panes::CamParamPane());
    m_camControls = std::make_unique<CCamParamPane>(*m_camPane);
    m_camDock = MakePane(m_camPane, "IDD_CAMPARAM_PANE", panes::IDD_CAMPARAM_PANE, QStringLiteral("CamParamPane"));
    addDockWidget(Qt::RightDockWidgetArea, m_camDock);
    TranslateCamParamPane();

    m_propPane = new platform::ControlPanel(panes::PropertiesPane());
    m_propControls = std::make_unique<CPropertiesPane>(
        *m_propPane, [](int id, int code, int detail) { platform::commands().notify(id, code, detail); });
    // These property-pane controls start hidden.
    for (int hidden : {1023, 1094, 1093, 1108, 1005, 1064, 1004})
        m_propPane->ShowItem(hidden, false);
    m_propDock = MakePane(m_propPane, "IDD_PROPERTIES_PANE", panes::IDD_PROPERTIES_PANE,
                          QStringLiteral("PropertiesPane"));
    addDockWidget(Qt::RightDockWidgetArea, m_propDock);
    // The CAM and properties panes share one tabbed dock on the right, with properties on top.
    tabifyDockWidget(m_camDock, m_propDock);
    m_propDock->raise();
    TranslatePropertiesPane();

    for (platform::ControlPanel* pane : {m_camPane, m_propPane}) {
        if (auto* apply = qobject_cast<QPushButton*>(pane->control(ids::IDC_APPLY)))
            apply->setIcon(RibbonIcons::Apply());
        if (auto* cancel = qobject_cast<QPushButton*>(pane->control(ids::IDC_CANCEL_CHANGES)))
            cancel->setIcon(RibbonIcons::Cancel());
        pane->SetToolTip(ids::IDC_APPLY, GetLangText("IDC_PROPPANE_BTN_APLY_CHANGES_ToolTip"));
        pane->SetToolTip(ids::IDC_CANCEL_CHANGES, GetLangText("IDC_PROPPANE_BTN_CANCEL_CHANGES_ToolTip"));
        // Enter confirms nothing: the Apply button does.
        for (int id : pane->ids())
            pane->control(id)->installEventFilter(this);
    }
    // No step here can fail, so this always returns true.
    return true;
}

void CMainFrame::SetViewWindow(CViewWindow* view)
{
    m_viewWnd = view;
    setCentralWidget(view);
    // The view's cursor position goes to the status bar pane.
    view->SetPositionSink([this](double x, double y) { SetStatusPosition(x, y); });
}

void CMainFrame::RegisterCommands()
{
    using namespace ids;
    auto& d = platform::commands();
    // One handler covers every look id from 205 to 219. Its update makes the current look the
    // checked radio item.
    d.onRange(CommandTarget::Frame, 205, 219, [this](int id) { OnApplicationLook(id); });
    d.onUpdateRange(CommandTarget::Frame, 205, 219,
                    [this](platform::CommandUI& ui) { ui.SetRadio(ui.id == m_app.m_look); });
    d.on(CommandTarget::Frame, ID_VIEW_CHK_SHOW_PROPPANE, [this] { OnViewShowPropertiesPane(); });
    d.on(CommandTarget::Frame, ID_VIEW_CHK_SHOW_CAMPARAM, [this] { OnViewShowCamParamPane(); });
    d.on(CommandTarget::Frame, ID_VIEW_CHK_SHOW_ADDNEWTXT, [this] { OnViewShowNewTextPane(); });
    d.onUpdate(CommandTarget::Frame, ID_VIEW_CHK_SHOW_PROPPANE,
               [this](platform::CommandUI& ui) { ui.SetCheck(!m_propDock->isHidden()); });
    d.onUpdate(CommandTarget::Frame, ID_VIEW_CHK_SHOW_CAMPARAM,
               [this](platform::CommandUI& ui) { ui.SetCheck(!m_camDock->isHidden()); });
    d.onUpdate(CommandTarget::Frame, ID_VIEW_CHK_SHOW_ADDNEWTXT,
               [this](platform::CommandUI& ui) { ui.SetCheck(!m_newTextDock->isHidden()); });
    for (int id : {IDC_APPLY, IDC_CANCEL_CHANGES})
        d.onUpdate(CommandTarget::Frame, id, [this](platform::CommandUI& ui) { ui.Enable(m_paneModified == 1); });
    for (int id : kPaneValueEdits)
        d.onNotify(CommandTarget::Frame, id, platform::kNotifyEditChange, [this](int, int, int) { OnPaneValueChanged(); });
    // A selection change in control 1114 also marks the pane changed.
    d.onNotify(CommandTarget::Frame, 1114, platform::kNotifySelChange, [this](int, int, int) { OnPaneValueChanged(); });
    d.on(CommandTarget::Frame, ID_APP_EXIT, [this] { close(); });
}

void CMainFrame::UpdateCommandStates()
{
    if (m_ribbon)
        m_ribbon->UpdateCommandUI();
    UpdatePaneButtons();
}

void CMainFrame::UpdatePaneButtons()
{
    // The enabled state comes from the IDC_APPLY update handler. Both buttons of both panes mirror
    // it, so Cancel follows Apply.
    const bool enabled = platform::commands().query(ids::IDC_APPLY).enabled;
    for (platform::ControlPanel* pane : {m_camPane, m_propPane}) {
        if (!pane)
            continue;
        pane->EnableItem(ids::IDC_APPLY, enabled);
        pane->EnableItem(ids::IDC_CANCEL_CHANGES, enabled);
    }
}

// ---- looks ----------------------------------------------------------------------------

int CMainFrame::ReadRibbonStyle()
{
    // With no stored value, the look is 216.
    int stored = 0;
    if (!ReadSettingInt(1, "Main.RibbonStyle", &stored))
        return 216;
    // Codes 1 to 11 are style numbers, turned into look ids here. Any other stored value is taken
    // as a look id itself: a stored 206 reads back as 206.
    switch (stored) {
    case 1: return 205;
    case 2: return 206;
    case 3: return 207;
    case 4: return 208;
    case 5: return 209;
    case 6: return 210;
    case 7: return 219;
    case 8: return 215;
    case 9: return 216;
    case 10: return 217;
    case 11: return 218;
    default: return stored;
    }
}

int CMainFrame::RibbonStyleOf(int look)
{
    // The inverse of ReadRibbonStyle for the saved code: look 219 is written as 7, and 7 reads
    // back as 219.
    switch (look) {
    case 205: return 1;
    case 207: return 3;
    case 208: return 4;
    case 209: return 5;
    case 210: return 6;
    case 215: return 8;
    case 216: return 9;
    case 217: return 10;
    case 218: return 11;
    case 219: return 7;
    default: return look; // 206 and every id outside the table as it is
    }
}

void CMainFrame::WriteRibbonStyle(int look) { WriteSettingIntW(L"Main.RibbonStyle", RibbonStyleOf(look)); }

void CMainFrame::OnApplicationLook(int look, shared::SettingsValues* owed)
{
    platform::WaitCursor wait;
    m_app.m_look = look;
    // Remembers the last look in 215 to 218, whose colours stand in for looks that have none.
    if (look >= 215 && look <= 218)
        m_officeLook = look;
    const LookColours c = coloursOf(look).value_or(*coloursOf(m_officeLook));
    // If the style cannot be created, the current application style stays.
    if (QStyle* style = QStyleFactory::create(QString::fromLatin1(c.style)))
        QApplication::setStyle(style);
    // The palette starts from the new style's standard one. Only the window and button roles are
    // replaced.
    QPalette pal = QApplication::style()->standardPalette();
    pal.setColor(QPalette::Window, c.window);
    pal.setColor(QPalette::Button, c.page);
    QApplication::setPalette(pal);
    m_ribbon->setStyleSheet(QStringLiteral(
        "#RibbonQuickAccess, #RibbonTabRow { background: %1; }"
        "#RibbonTabRow QToolButton#RibbonTabRowButton { color: %2; border: 1px solid transparent; border-radius: 2px; }"
        "#RibbonTabRow QToolButton#RibbonTabRowButton:hover, #RibbonTabRow QToolButton#RibbonTabRowButton:pressed"
        "  { color: black; background: #fde7a8; border-color: #e3b54a; }"
        "#RibbonApplicationButton { background: qlineargradient(x1:0,y1:0,x2:0,y2:1, stop:0 #3c78c8, stop:1 #1f4f96);"
        "  color: white; font-weight: bold; padding: 3px 14px; border: 1px solid #183d75; border-radius: 2px; }"
        "#RibbonApplicationButton::menu-indicator { image: none; }"
        "QTabBar#RibbonTabs::tab { color: %2; background: transparent; padding: 4px 14px; border: 1px solid transparent;"
        "  border-bottom: none; margin-top: 2px; }"
        "QTabBar#RibbonTabs::tab:selected { color: black; background: %3; border-color: %4; border-top-left-radius: 3px;"
        "  border-top-right-radius: 3px; }"
        "QTabBar#RibbonTabs::tab:hover:!selected { background: %3; color: black; }"
        "#RibbonPages, #RibbonCategory { background: %3; }"
        "#RibbonPages { border-top: 1px solid %4; border-bottom: 1px solid %4; }"
        "QFrame#RibbonPanel { border: 1px solid %4; border-radius: 3px; background: qlineargradient(x1:0,y1:0,x2:0,y2:1,"
        "  stop:0 #ffffff, stop:1 %3); }"
        "QLabel#RibbonPanelCaption { color: %5; font-size: 8pt; }"
        "QToolButton#RibbonLargeButton, QToolButton#RibbonSmallButton { border: 1px solid transparent; border-radius: 2px;"
        "  padding: 1px 1px; }"
        "QToolButton#RibbonLargeButton:hover, QToolButton#RibbonSmallButton:hover, QToolButton#RibbonQuickButton:hover"
        "  { background: #fde7a8; border-color: #e3b54a; }"
        "QToolButton#RibbonLargeButton:pressed, QToolButton#RibbonSmallButton:pressed { background: #f8c86c; }"
        "QToolButton#RibbonLargeButton:checked, QToolButton#RibbonSmallButton:checked,"
        " QToolButton#RibbonQuickButton:checked { background: #f8c86c; border-color: #e3b54a; }")
                                .arg(css(c.header), css(c.headerText), css(c.page), css(c.panelBorder), css(c.caption)));
    update();
    shared::SettingsAction action("The program's look was not saved.");
    // The look is saved twice: as a look id in the profile, and as a style code in the settings
    // file.
    AppProfile::WriteInt(L"Workspace", L"ApplicationLook", look);
    if (owed)
        owed->emplace_back(L"Main.RibbonStyle", SettingIntText(RibbonStyleOf(look)));
    else
        WriteRibbonStyle(look);
}

// ---- language texts ----------------------------------------------------------------------

void CMainFrame::SetRibbonElementTexts(int id, std::string text, std::string tooltip)
{
    m_ribbon->SetElementText(id, text);
    m_ribbon->SetElementToolTip(id, tooltip);
}

void CMainFrame::TranslateRibbon()
{
    // At most five categories are renamed, and only those that exist.
    for (int i = 0; i < 5 && i < m_ribbon->CategoryCount(); ++i)
        m_ribbon->SetCategoryName(i, GetLangText(ids::kCategoryKeys[i]));
    for (const ids::NamedCommand& c : ids::kTranslatedCommands) {
        const std::string name = c.name;
        // The about button gets no label, only its tool tip, and stays an icon in the tab row.
        const std::string text = c.id == ids::ID_APP_ABOUT ? std::string() : GetLangText(name);
        SetRibbonElementTexts(c.id, text, GetLangText(name + "_ToolTip"));
    }
    const int scale = ids::ID_EDIT_COMBO_SCALE_TXT;
    // The three scale items are rebuilt in the new language and the earlier choice is kept by
    // index, with 0 when nothing was chosen.
    int selected = m_ribbon->ComboCurSel(scale);
    if (selected < 0)
        selected = 0;
    m_ribbon->ComboRemoveAllItems(scale);
    m_ribbon->ComboAddItem(scale, GetLangText("SCALE_PERCENTAGE_VALUE"));
    m_ribbon->ComboAddItem(scale, GetLangText("SCALE_WIDTH_VALUE"));
    m_ribbon->ComboAddItem(scale, GetLangText("SCALE_HEIGHT_VALUE"));
    m_ribbon->SetElementText(scale, GetLangText("ID_EDIT_COMBO_SCALE_TXT"));
    m_ribbon->SetElementToolTip(scale, GetLangText("ID_EDIT_COMBO_SCALE_TXT_ToolTip"));
    m_ribbon->ComboSelectItem(scale, selected);
    m_ribbon->RecalcLayout();
}

void CMainFrame::UpdateNewTextTooltips()
{
    if (!m_newTextPane)
        return;
    m_newTextPane->SetToolTip(1007, GetLangText("IDC_NEWHORITZTXT_ToolTip"));
    m_newTextPane->SetToolTip(1008, GetLangText("IDC_NEWVERTTXT_ToolTip"));
    m_newTextPane->SetToolTip(1010, GetLangText("IDC_NEWARCTXT_ToolTip"));
    m_newTextPane->SetToolTip(1011, GetLangText("IDC_NEWANGTXT_ToolTip"));
}

// Re-texts the ribbon and all three panes after a language change and repaints each one.
void CMainFrame::UpdateLanguageTexts()
{
    TranslateRibbon();
    m_ribbon->update();
    TranslatePropertiesPane();
    m_propPane->update();
    TranslateCamParamPane();
    m_camPane->update();
    UpdateNewTextTooltips();
    m_newTextPane->update();
}

// ---- what the document asks ------------------------------------------------------------

void CMainFrame::SetFrameTitle(const std::wstring& title) { setWindowTitle(platform::fromWide(title)); }

void CMainFrame::SetStatusPosition(double x, double y)
{
    // Three decimals each, two spaces apart: 12.5 and -3 show as "X12.500  Y-3.000".
    m_positionPane->setText(platform::fromAnsi(platform::cFormat("X%.3f  Y%.3f", x, y)));
    // The status bar's geometry is updated once after the first position text.
    if (!m_statusLayoutDone) {
        statusBar()->updateGeometry();
        m_statusLayoutDone = true;
    }
}

void CMainFrame::InvalidateView()
{
    if (m_viewWnd)
        m_viewWnd->InvalidateAll();
}

// ---- panes ---------------------------------------------------------------------------------

namespace {
// Shows a hidden dock or hides a shown one. The pane check boxes follow through their update
// handlers.
void toggle(QDockWidget* dock)
{
    if (dock->isHidden())
        dock->show();
    else
        dock->hide();
}
} // namespace

void CMainFrame::OnViewShowPropertiesPane() { toggle(m_propDock); }
void CMainFrame::OnViewShowCamParamPane() { toggle(m_camDock); }
void CMainFrame::OnViewShowNewTextPane() { toggle(m_newTextDock); }

// ---- workspace -------------------------------------------------------------------------------

namespace {

// The window's placement: its frame's top left and its size in the normal
// state, and whether it is maximised; int32 fields, little-endian.
constexpr std::int32_t kPlacementVersion = 0x4C505431; // "1TPL"
// Version, x, y, width, height, maximised: six fields, so a placement is 24 bytes.
constexpr size_t kPlacementFields = 6;

void putInt(std::vector<uint8_t>& out, std::int32_t value)
{
    // Writes the lowest byte first: 0x12345678 becomes 78 56 34 12.
    const auto u = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(u >> (8 * i)));
}

std::int32_t getInt(const std::vector<uint8_t>& in, size_t field)
{
    std::uint32_t u = 0;
    for (int i = 0; i < 4; ++i)
        u |= std::uint32_t(in[field * 4 + i]) << (8 * i);
    return static_cast<std::int32_t>(u);
}

} // namespace

std::optional<QPoint> CMainFrame::RestoredPosition(const QRect& savedFrame, const std::vector<QRect>& screens)
{
    // As the user left it, also with its title above a screen's edge (a
    // window manager's frame); only a window no screen shows any more moves.
    for (const QRect& screen : screens)
        if (screen.intersects(savedFrame))
            return savedFrame.topLeft();
    return std::nullopt;
}

void CMainFrame::SaveWorkspace()
{
    const QByteArray state = saveState();
    // The frame's own position, as the window system reports it: saved and
    // restored unchanged, also at 0,0 or left of the first screen.
    const bool maximized = isMaximized() || isFullScreen();
    // The distance from the frame's corner to the client area's corner, such as the title bar and
    // border. It turns the client rectangle into a frame position.
    const QPoint frameOffset = geometry().topLeft() - frameGeometry().topLeft();
    // A maximised window saves its normal rectangle, so restoring it un-maximises to that size.
    const QRect normal = maximized && normalGeometry().isValid() ? normalGeometry() : geometry();
    // Client (108, 131) with an offset of (8, 31) saves as frame corner (100, 100).
    const QPoint at = normal.topLeft() - frameOffset;
    std::vector<uint8_t> placement;
    for (const std::int32_t field : {kPlacementVersion, std::int32_t(at.x()), std::int32_t(at.y()),
                                     std::int32_t(normal.width()), std::int32_t(normal.height()),
                                     std::int32_t(maximized ? 1 : 0)})
        putInt(placement, field);
    // Both values go to the profile in one Apply call.
    AppProfile::Apply({AppProfile::SetBinary(L"Workspace", L"DockingState", std::vector<uint8_t>(state.begin(), state.end())),
                       AppProfile::SetBinary(L"Workspace", L"WindowPlacement", placement)});
}

bool CMainFrame::LoadWorkspace()
{
    const auto state = AppProfile::GetBinary(L"Workspace", L"DockingState");
    const auto geometry = AppProfile::GetBinary(L"Workspace", L"WindowPlacement");
    bool restored = false;
    // The new form needs exactly 24 bytes and the version in field 0. Any other blob goes to
    // restoreGeometry.
    if (geometry && geometry->size() == kPlacementFields * 4 && getInt(*geometry, 0) == kPlacementVersion) {
        const QSize size(getInt(*geometry, 3), getInt(*geometry, 4));
        if (size.width() > 0 && size.height() > 0) {
            std::vector<QRect> screens;
            for (const QScreen* screen : QGuiApplication::screens())
                screens.push_back(screen->geometry());
            // Resizing first makes frameGeometry include the frame at the new size, so the overlap
            // test uses the real outer rectangle.
            resize(size);
            const QRect saved(QPoint(getInt(*geometry, 1), getInt(*geometry, 2)), frameGeometry().size());
            if (const auto at = RestoredPosition(saved, screens))
                move(*at);
            if (getInt(*geometry, 5) == 1)
                setWindowState(windowState() | Qt::WindowMaximized);
            restored = true;
        }
    } else if (geometry) {
        // A placement in the form earlier builds saved.
        restored = restoreGeometry(QByteArray(reinterpret_cast<const char*>(geometry->data()),
                                              static_cast<qsizetype>(geometry->size())));
    }
    // restoreState runs even when the placement failed, and the result is true if either step
    // succeeded.
    if (state)
        restored = restoreState(QByteArray(reinterpret_cast<const char*>(state->data()),
                                           static_cast<qsizetype>(state->size())))
                   || restored;
    return restored;
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    // One action: a store another program is changing is waited for once,
    // before the question to save, and what was not kept (this close's own
    // and what earlier refused writes of the run still owe) is said once.
    shared::SettingsAction action("A setting you changed was not saved.");
    action.NameOwed();
    {
        shared::SettingsAction choice("The choice Default windows positions on next start was not saved.");
        // The workspace flag is written before the layout, and both come before the document
        // question.
        WriteSettingInt(1, "DeleteWinPosRegKeyOnNextStart", m_app.m_deleteWorkspace);
    }
    {
        shared::SettingsAction layout("The window layout was not saved.");
        SaveWorkspace();
    }
    // Settings owed from earlier refused writes go out here, before the user can cancel.
    shared::WriteOwedSettings();
    CTarnvik4Doc* doc = m_app.Document();
    // Cancelling the save question keeps the window open, but the settings written above stay
    // written.
    if (doc && !doc->SaveModified()) {
        event->ignore();
        return;
    }
    if (doc)
        doc->OnCloseDocument();
    event->accept();
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Shows the reminder and then hands the key event on to the base filter.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            platform::showMessageBoxA(GetLangText("To confirm the new value, you must click Apply button"), {},
                                      platform::MB_OK | platform::MB_ICONINFORMATION);
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void CMainFrame::CreateAccelerators()
{
    using namespace ids;
    // Several keys can share a command, such as Ctrl+C and Ctrl+Insert for copy. Each key
    // dispatches its id through the command route.
    const std::pair<QKeySequence, int> keys[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_C), ID_EDIT_COPY},
        {QKeySequence(Qt::CTRL | Qt::Key_Insert), ID_EDIT_COPY},
        {QKeySequence(Qt::CTRL | Qt::Key_X), ID_EDIT_CUT},
        {QKeySequence(Qt::SHIFT | Qt::Key_Delete), ID_EDIT_CUT},
        {QKeySequence(Qt::CTRL | Qt::Key_V), ID_EDIT_PASTE},
        {QKeySequence(Qt::SHIFT | Qt::Key_Insert), ID_EDIT_PASTE},
        {QKeySequence(Qt::CTRL | Qt::Key_Z), ID_EDIT_UNDO},
        {QKeySequence(Qt::ALT | Qt::Key_Backspace), ID_EDIT_UNDO},
        {QKeySequence(Qt::CTRL | Qt::Key_N), ID_FILE_NEW},
        {QKeySequence(Qt::CTRL | Qt::Key_O), ID_FILE_OPEN},
        {QKeySequence(Qt::CTRL | Qt::Key_S), ID_FILE_SAVE},
        {QKeySequence(Qt::CTRL | Qt::Key_P), ID_FILE_PRINT},
        {QKeySequence(Qt::Key_F6), ID_NEXT_PANE},
        {QKeySequence(Qt::SHIFT | Qt::Key_F6), ID_PREV_PANE},
    };
    for (const auto& [sequence, id] : keys) {
        auto* shortcut = new QShortcut(sequence, this);
        const int command = id;
        connect(shortcut, &QShortcut::activated, this, [command] { platform::commands().dispatch(command); });
    }
    // F6 moves the focus between the view and the panes.
    auto cycle = [this](bool forward) {
        // Focus stops are the view, when set, and the contents of each visible pane.
        QList<QWidget*> stops;
        if (m_viewWnd)
            stops << m_viewWnd;
        for (QDockWidget* dock : {m_newTextDock, m_camDock, m_propDock}) {
            if (dock && dock->isVisible())
                stops << dock->widget();
        }
        if (stops.isEmpty())
            return;
        qsizetype at = 0;
        // The last stop that holds the focus wins. If none does, the count starts from 0, the view
        // when there is one.
        for (qsizetype i = 0; i < stops.size(); ++i) {
            if (stops[i]->isAncestorOf(focusWidget()) || stops[i] == focusWidget())
                at = i;
        }
        // Adding size - 1 steps backwards without going negative: with three stops, at 0 backwards
        // gives 2, and at 2 forwards gives 0.
        at = (at + (forward ? 1 : stops.size() - 1)) % stops.size();
        stops[at]->setFocus(Qt::ShortcutFocusReason);
        // A pane's stop is its scroll area, so focus moves on to the next widget in the chain,
        // normally its first control.
        if (QWidget* next = stops[at]->nextInFocusChain(); next && stops[at] != m_viewWnd)
            next->setFocus(Qt::ShortcutFocusReason);
    };
    platform::commands().on(CommandTarget::Frame, ID_NEXT_PANE, [cycle] { cycle(true); });
    platform::commands().on(CommandTarget::Frame, ID_PREV_PANE, [cycle] { cycle(false); });
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event)
{
    // Any drag carrying URLs is accepted. dropEvent sorts out unsuitable ones.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event)
{
    // A dropped document is opened like a recent file.
    const QList<QUrl> urls = event->mimeData()->urls();
    // Only the first URL is used, and only when it is a local file.
    if (urls.isEmpty() || !urls.front().isLocalFile())
        return;
    event->acceptProposedAction();
    // toStdString gives the path as UTF-8 bytes.
    const std::string path = urls.front().toLocalFile().toStdString();
    platform::commands().run([this, &path] { m_app.OpenRecentFile(path); });
}

void CMainFrame::changeEvent(QEvent* event)
{
    // A changed system font reaches the output pane's lists.
    if (event->type() == QEvent::ApplicationFontChange && m_output)
        m_output->UpdateFonts();
    QMainWindow::changeEvent(event);
}
