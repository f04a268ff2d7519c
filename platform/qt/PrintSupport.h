#pragma once
// Printing and print preview of the view through Qt Print Support: A4
// landscape, one page, drawn by a callback on a drawing surface.

#include "platform/DrawSurface.h"

#include <functional>
#include <string>

class QPageLayout;
class QPainter;
class QWidget;

namespace platform {

// What the print device reports, in the GDI sense: the pixels of the
// printable area, where the page's drawing starts.
struct PrintDeviceCaps {
    int horzRes = 0; // HORZRES
    int vertRes = 0; // VERTRES
};

// begin: called once per job with the device's measures (the view computes
// its page size); page: draws the page on the surface.
struct PrintCallbacks {
    std::function<void(const PrintDeviceCaps&)> begin;
    std::function<void(DrawSurface&)> page;
};

enum class PrintResult { Printed, Cancelled, Failed };

// Why a print failed: a PDF file (path UTF-8) that could not be written whole, with the system's
// error number; no file when the printer itself could not be opened.
struct PrintFailure {
    std::string file;
    int error = 0;
};

// The print dialog, then the page on the chosen printer, or into the PDF file chosen there.
PrintResult PrintWithDialog(QWidget* parent, const PrintCallbacks& callbacks, PrintFailure* failure = nullptr);
// The page on a printer without a dialog: the one chosen last, else the default; never into a
// file. False when there is no printer or it could not be opened.
bool PrintDirect(QWidget* parent, const PrintCallbacks& callbacks);
// The print preview window (modal).
void PrintPreview(QWidget* parent, const PrintCallbacks& callbacks);
// The page into a PDF file (path UTF-8), A4 landscape at 600 dots per inch. The file is made
// whole in memory and replaces the file only when all of it was written; false (failure set)
// when it could not be.
bool PrintToPdf(const std::string& path, const PrintCallbacks& callbacks, PrintFailure* failure = nullptr);
// One page on a painter opened on a page of the layout at the resolution (dots per inch), its
// origin at the printable area's corner as on a printer: the picture is laid out on the
// printable area, and nothing is drawn outside it.
void PrintPage(QPainter& painter, const QPageLayout& layout, int resolution, const PrintCallbacks& callbacks);
// The printer setup dialog.
void PrintSetup(QWidget* parent);

} // namespace platform
