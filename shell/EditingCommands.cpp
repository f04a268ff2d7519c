/*
 * Registers the ribbon's zoom, grid, scale and align commands with the platform command
 * dispatcher. Each handler and update handler looks up the application's current document or view
 * at the moment the command runs, so registration can happen before either exists. It also
 * installs the align-info dialog as the document's dialog runner.
 */
#include "shell/EditingCommands.h"

#include "document/CTarnvik4Doc.h"
#include "document/CTarnvik4View.h"
#include "platform/CommandDispatcher.h"
#include "platform/qt/ModalActivation.h"
#include "platform/qt/RibbonBar.h"
#include "shell/CAlignInfoDlg.h"
#include "shell/CMainFrame.h"
#include "shell/CTarnvik4App.h"
#include "shell/CommandIds.h"

#include <utility>

using platform::CommandTarget;
using platform::CommandUI;

void RegisterEditingCommands(CTarnvik4App& app)
{
    using namespace ids;
    auto& d = platform::commands();
    // A document command runs while the document exists; a view command while the view does.
    auto onDoc = [&d, &app](int id, void (CTarnvik4Doc::*handler)()) {
        d.on(CommandTarget::Document, id, [&app, handler] {
            if (CTarnvik4Doc* doc = app.Document())
                (doc->*handler)();
        });
    };
    auto onView = [&d, &app](int id, void (CTarnvik4View::*handler)()) {
        d.on(CommandTarget::View, id, [&app, handler] {
            if (CTarnvik4View* view = app.View())
                (view->*handler)();
        });
    };

    onDoc(ID_VIEW_BTN_ZOOMFIT, &CTarnvik4Doc::OnViewBtnZoomfit);
    onDoc(ID_VIEW_BTN_ZOOMOUT, &CTarnvik4Doc::OnViewBtnZoomout);
    onView(ID_VIEW_BTN_ZOOMIN, &CTarnvik4View::OnViewBtnZoomin);
    onDoc(ID_VIEW_SPIN_GRIDX, &CTarnvik4Doc::OnViewSpinGridx);
    onDoc(ID_VIEW_SPIN_GRIDY, &CTarnvik4Doc::OnViewSpinGridy);
    onDoc(ID_VIEW_CHK_GRIDSNAP, &CTarnvik4Doc::OnViewChkGridsnap);
    // With no document, the grid-snap update leaves the UI state untouched, unlike the align
    // update below, which disables the control.
    d.onUpdate(CommandTarget::Document, ID_VIEW_CHK_GRIDSNAP, [&app](CommandUI& ui) {
        if (CTarnvik4Doc* doc = app.Document())
            doc->OnUpdateViewChkGridsnap(ui);
    });
    onDoc(ID_VIEW_CHK_GRIDSHOW, &CTarnvik4Doc::OnViewChkGridshow);
    d.onUpdate(CommandTarget::Document, ID_VIEW_CHK_GRIDSHOW, [&app](CommandUI& ui) {
        if (CTarnvik4Doc* doc = app.Document())
            doc->OnUpdateViewChkGridshow(ui);
    });

    // The scale controls.
    d.on(CommandTarget::View, ID_EDIT_COMBO_SCALE_TXT, [&app] {
        // The scale combo runs only when a view, the main frame and its ribbon all exist; the view
        // receives the combo's current selection, not typed text.
        CMainFrame* frame = app.MainFrame();
        if (app.View() && frame && frame->RibbonBar())
            app.View()->OnEditComboScaleTxt(frame->RibbonBar()->ComboCurSel(ID_EDIT_COMBO_SCALE_TXT));
    });
    onView(ID_EDIT_BTN_SCALE, &CTarnvik4View::OnEditBtnScale);
    // The combo, the value edit and the button share one update handler, so they are enabled or
    // disabled together by the view.
    for (int id : {ID_EDIT_COMBO_SCALE_TXT, ID_EDIT_EDIT_SCALEVALUE, ID_EDIT_BTN_SCALE}) {
        d.onUpdate(CommandTarget::View, id, [&app](CommandUI& ui) {
            if (CTarnvik4View* view = app.View())
                view->OnUpdateScaleControls(ui);
        });
    }

    // The align commands: the document's handlers, the view's update.
    const std::pair<int, void (CTarnvik4Doc::*)()> aligns[] = {
        {ID_EDIT_BTN_ALIGNLEFT, &CTarnvik4Doc::AlignLeft},
        {ID_EDIT_BTN_ALIGNRIGHT, &CTarnvik4Doc::AlignRight},
        {ID_EDIT_BTN_ALIGNTOP, &CTarnvik4Doc::AlignTop},
        {ID_EDIT_BTN_ALIGNBOTTON, &CTarnvik4Doc::AlignBottom},
        {ID_EDIT_BTN_ALIGNHEIGHT, &CTarnvik4Doc::AlignHeight},
        {ID_EDIT_BTN_ALIGNWIDTH, &CTarnvik4Doc::AlignWidth},
        {ID_EDIT_BTN_ALIGNANGLE, &CTarnvik4Doc::AlignAngle},
        {ID_EDIT_BTN_ALIGNCENTERX, &CTarnvik4Doc::AlignCenterX},
        {ID_EDIT_BTN_ALIGNCENTERY, &CTarnvik4Doc::AlignCenterY},
        {ID_EDIT_BTN_ALIGNRADIE, &CTarnvik4Doc::AlignRadius},
    };
    for (const auto& [id, handler] : aligns) {
        onDoc(id, handler);
        // Each align command runs on the document, but its enabled state comes from the view, and
        // with no view the button is disabled.
        d.onUpdate(CommandTarget::View, id, [&app](CommandUI& ui) {
            if (CTarnvik4View* view = app.View())
                view->OnUpdateAlign(ui);
            else
                ui.Enable(false);
        });
    }
    onDoc(ID_EDIT_BTN_ALIGNINFO, &CTarnvik4Doc::OnEditBtnAligninfo);
    // The runner is stored on the document class and shows a modal dialog under the current dialog
    // owner; the dialog's result is ignored.
    CTarnvik4Doc::SetAlignInfoDialogRunner([] {
        CAlignInfoDlg dialog(platform::dialogOwner());
        dialog.DoModal();
    });
}
