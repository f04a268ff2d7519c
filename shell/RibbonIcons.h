#pragma once
// The pictures of the ribbon and the panes, drawn by the program itself.

#include <QIcon>

namespace RibbonIcons {
// The picture of a command (large when large is set); an empty icon for none.
QIcon ForCommand(int id, bool large);
// The four new-text buttons: 1 horizontal, 2 vertical, 3 arc, 4 angle.
QIcon NewText(int kind);
QIcon Apply();
QIcon Cancel();
QIcon AppIcon();
} // namespace RibbonIcons
