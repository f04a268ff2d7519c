#pragma once
// Message boxes of the updater program as Qt dialogs (file dialogs are not used here).

#include "platform/MessageHook.h"

namespace update {

class QtMessageBoxHook : public platform::MessageHook {
public:
    int messageBox(const platform::MessageBoxRequest& request) override;
    std::optional<std::string> fileDialog(const platform::FileDialogRequest& request) override;
};

} // namespace update
