#include "shell/NewTextPaneCommands.h"

#include "document/CTarnvik4View.h"
#include "platform/CommandDispatcher.h"

void RegisterNewTextCommands(CTarnvik4View& view)
{
    auto& d = platform::commands();
    const struct {
        int id;
        int kind;
    } buttons[] = {{1007, 1}, {1008, 2}, {1010, 3}, {1011, 4}};
    // A click is code 0, which the panes' edits and combo boxes of the same ids never send.
    for (const auto& b : buttons) {
        const int kind = b.kind;
        d.onNotify(platform::CommandTarget::View, b.id, platform::kNotifyClicked,
                   [&view, kind](int, int, int) { view.NewTextWizard(kind); });
    }
}
