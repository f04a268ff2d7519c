#pragma once
// Message boxes of the library. A host program registers a callback (SetPellorMessageBoxCallback)
// and shows the boxes itself; without one they go through the platform's message hook, which
// writes them to standard error and answers the default button, so a batch caller never blocks.

#include <string_view>

namespace pellor {

// The host's message box: wide text and caption, the Windows button and icon flags; returns the
// answer (IDOK, ...).
using MessageBoxCallback = int (*)(const wchar_t* text, const wchar_t* caption, unsigned int flags);

void SetMessageBoxCallback(MessageBoxCallback callback);

// Shows a Windows-1252 text in a plain box (OK button, no icon unless flags say so).
int ShowMessage(std::string_view text, unsigned int flags = 0);

} // namespace pellor
