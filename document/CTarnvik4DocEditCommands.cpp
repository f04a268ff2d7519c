// The editing commands the document handles on the command route.

#include "document/CTarnvik4Doc.h"
#include "platform/CommandDispatcher.h"

namespace {
constexpr int kEditBtnUndo = 32817; // ID_EDIT_BTN_UNDO, the ribbon's "Undo"
constexpr int kEditUndo = 57643;    // ID_EDIT_UNDO, Ctrl+Z and Alt+Backspace
} // namespace

void CTarnvik4Doc::RegisterEditCommands()
{
    using platform::CommandTarget;
    auto& d = platform::commands();
    d.on(CommandTarget::Document, kEditBtnUndo, [this] { OnEditUndo(); });
    d.on(CommandTarget::Document, kEditUndo, [this] { OnEditUndo(); });
    d.onUpdate(CommandTarget::Document, kEditBtnUndo, [this](platform::CommandUI& ui) { OnUpdateEditUndo(ui); });
}
