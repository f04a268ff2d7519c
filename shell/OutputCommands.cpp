/*
 * Wires the document's Create NC, RIT save and DXF export commands to the command dispatcher. Each
 * handler fetches the document through the given function when it runs and does nothing if it is
 * null. It also installs the create-NC dialog runner, which passes the document's in/out data, or
 * null when there is no document, and the current owner window.
 */
#include "shell/OutputCommands.h"

#include "document/CTarnvik4Doc.h"
#include "platform/CommandDispatcher.h"
#include "shell/CCreateCncDlg.h"
#include "shell/CommandIds.h"

void RegisterOutputCommands(std::function<CTarnvik4Doc*()> document, std::function<QWidget*()> owner)
{
    using platform::CommandTarget;
    auto& d = platform::commands();
    d.on(CommandTarget::Document, ids::ID_NC_CREATENC, [document] {
        if (CTarnvik4Doc* doc = document())
            doc->OnNcCreatenc();
    });
    d.on(CommandTarget::Document, ids::ID_EXPORT_BTN_SAVERIT, [document] {
        if (CTarnvik4Doc* doc = document())
            doc->OnExportBtnSaverit();
    });
    d.on(CommandTarget::Document, ids::ID_EXPORT_BTN_SAVEDXF, [document] {
        if (CTarnvik4Doc* doc = document())
            doc->OnExportBtnSavedxf();
    });
    CTarnvik4Doc::SetCreateNcDialogRunner([document, owner](CreateNcDialogData& data) {
        CTarnvik4Doc* doc = document();
        return RunCreateCncDialog(data, doc ? &doc->m_inOut : nullptr, owner());
    });
}
