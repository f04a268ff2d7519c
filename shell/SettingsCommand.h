#pragma once
// The settings command on the command route, with the settings dialog as the
// document's dialog.

#include <functional>

class CTarnvik4Doc;
class QWidget;

// document: the document of the run (null before it exists); owner: the
// window that owns the dialog. A test may replace the dialog afterwards.
void RegisterSettingsCommand(std::function<CTarnvik4Doc*()> document, std::function<QWidget*()> owner);
