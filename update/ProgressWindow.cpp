/*
 * Keeps the bar's position within 0 to maximum, hands every change to the virtual Show functions,
 * and after a step or a text change lets pending messages run. The cancel flag set by Button1Click
 * is only ever set, never cleared.
 */
#include "update/ProgressWindow.h"

#include "update/UpdateTexts.h"

#include "platform/MessageHook.h"

#include <algorithm>

namespace update {

void ProgressWindow::StepProgress()
{
    // The position never goes past the maximum; extra steps leave it there.
    position_ = std::min(position_ + 1, maximum_);
    ShowProgress(position_, maximum_);
    ShowApplicationTitle(ProgressTitle(position_, maximum_));
    ProcessMessages();
}

void ProgressWindow::SetCurrentFile(const std::string& text)
{
    ShowFileCaption(text);
    ProcessMessages();
}

void ProgressWindow::SetStatusText(const std::string& text)
{
    SetStatusCaption(text);
    ProcessMessages();
}

void ProgressWindow::SetMaximum(int maximum)
{
    // A negative maximum becomes 0, and the position is pulled down to fit the new range.
    maximum_ = std::max(maximum, 0);
    position_ = std::min(position_, maximum_);
    ShowProgress(position_, maximum_);
}

void ProgressWindow::SetPosition(int position)
{
    position_ = std::clamp(position, 0, maximum_);
    ShowProgress(position_, maximum_);
}

void ProgressWindow::Button1Click()
{
    const std::string text = TranslateFormText(
        Ansi("Detta kommer avbryta uppdateringen och kan innebära att en del program bara är delvis "
             "uppdaterade.\r\rÄr du säker på att du vill avbryta?"));
    const std::string caption = TranslateFormText("Avbryt");
    if (platform::showMessageBoxA(text, caption, platform::MB_YESNO | platform::MB_ICONERROR) == platform::IDYES)
        cancelled_ = true;
}

std::string ProgressWindow::ProgressTitle(int position, int maximum)
{
    // Computed in long long so position × 100 cannot overflow, and truncated: a position of 1 of 3
    // gives 33, and a maximum of 0 gives 0.
    const int percent = maximum > 0 ? static_cast<int>(static_cast<long long>(position) * 100 / maximum) : 0;
    return TranslateFormText("Uppdaterar ... ") + std::to_string(percent) + "%";
}

} // namespace update
