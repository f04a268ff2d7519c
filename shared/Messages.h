#pragma once
// The product's message boxes. Every box goes through the message-box hook of
// platform/ (Qt dialogs in the program, a scripted answerer in tests).

#include <string>

// OK box with the information icon, no owner window, caption "Tarnvik".
void ShowInfoBoxW(const std::wstring& text);
// Yes/No box with the information icon, caption "Tarnvik"; true for Yes.
bool AskYesNoW(const std::wstring& text);

namespace shared {

// A plain message box (no icon of its own) with a Windows-1252 text.
void ShowMessage(const std::string& text);
// A Yes/No box with the information icon and a Windows-1252 text; true for Yes.
bool AskYesNo(const std::string& text);

} // namespace shared
