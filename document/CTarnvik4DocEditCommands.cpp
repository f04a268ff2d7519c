// The editing commands the document handles on the command route.

#include "document/CTarnvik4Doc.h"
#include "platform/CommandDispatcher.h"

namespace {
constexpr int kEditBtnUndo = 32817; // ID_EDIT_BTN_UNDO, the ribbon's "Undo"
constexpr int kEditUndo = 57643;    // ID_EDIT_UNDO, Ctrl+Z and Alt+Backspace
constexpr int kEditCopy = 57634;    // ID_EDIT_COPY
constexpr int kEditCut = 57635;     // ID_EDIT_CUT
constexpr int kEditPaste = 57637;   // ID_EDIT_PASTE
constexpr int kEditBtnDelete = 32814; // ID_EDIT_BTN_DELETE
} // namespace

void CTarnvik4Doc::RegisterEditCommands()
{
    using platform::CommandTarget;
    auto& d = platform::commands();
    d.on(CommandTarget::Document, kEditBtnUndo, [this] { OnEditUndo(); });
    d.on(CommandTarget::Document, kEditUndo, [this] { OnEditUndo(); });
    d.onUpdate(CommandTarget::Document, kEditBtnUndo, [this](platform::CommandUI& ui) { OnUpdateEditUndo(ui); });
    // The clipboard commands are always enabled.
    d.on(CommandTarget::Document, kEditCopy, [this] { OnEditCopy(); });
    d.on(CommandTarget::Document, kEditCut, [this] { OnEditCut(); });
    d.on(CommandTarget::Document, kEditPaste, [this] { OnEditPaste(); });
    d.on(CommandTarget::Document, kEditBtnDelete, [this] { OnEditBtnDelete(); });
}
