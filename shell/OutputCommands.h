#pragma once
// The document's output commands on the command route: Create NC (with the
// create-NC dialog as the document's dialog), the RIT drawing and the DXF export.

#include <functional>

class CTarnvik4Doc;
class QWidget;

// document: the document of the run (null before it exists); owner: the
// window that owns the dialogs. Installs the create-NC dialog as the
// document's dialog (a test may replace it afterwards).
void RegisterOutputCommands(std::function<CTarnvik4Doc*()> document, std::function<QWidget*()> owner);
