#include "platform/qt/PrintSupport.h"

#include "platform/qt/PainterSurface.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <memory>

namespace platform {

namespace {

std::unique_ptr<QPrinter>& sharedPrinter()
{
    static std::unique_ptr<QPrinter> printer;
    return printer;
}

// The one printer of the program's run: the print dialog and Print Setup choose it, every job prints on it.
QPrinter& thePrinter()
{
    std::unique_ptr<QPrinter>& printer = sharedPrinter();
    if (!printer) {
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        // The program prints on A4 landscape; ask the printer for it.
        printer->setPageSize(QPageSize(QPageSize::A4));
        printer->setPageOrientation(QPageLayout::Landscape);
    }
    return *printer;
}

// False when the printer could not be opened (no printer, a file that cannot be written).
bool render(QPrinter& printer, const PrintCallbacks& callbacks)
{
    printer.setPageOrientation(QPageLayout::Landscape);
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    PrintPage(painter, printer.pageLayout(), printer.resolution(), callbacks);
    return painter.end();
}

// A job on the shared printer. A printer that could not be opened stays active in Qt and
// refuses every later setting (the print dialog's choice of a PDF file among them): the next
// job gets a fresh printer of the same name.
bool renderShared(const PrintCallbacks& callbacks)
{
    if (render(thePrinter(), callbacks))
        return true;
    const QString name = thePrinter().printerName();
    sharedPrinter().reset();
    if (!name.isEmpty())
        thePrinter().setPrinterName(name);
    return false;
}

} // namespace

void PrintPage(QPainter& painter, const QPageLayout& layout, int resolution, const PrintCallbacks& callbacks)
{
    // The picture is laid out on the printable area and kept to it: what lies beyond the
    // area (a grid line just above the page's top, say) would print on the sheet's margin.
    const QRect printable = layout.paintRectPixels(resolution);
    if (callbacks.begin)
        callbacks.begin(PrintDeviceCaps{printable.width(), printable.height()});
    painter.setClipRect(QRect(QPoint(0, 0), printable.size()));
    PainterSurface surface(painter);
    if (callbacks.page)
        callbacks.page(surface);
}

PrintResult PrintWithDialog(QWidget* parent, const PrintCallbacks& callbacks)
{
    QPrintDialog dialog(&thePrinter(), parent);
    if (dialog.exec() != QDialog::Accepted)
        return PrintResult::Cancelled;
    return renderShared(callbacks) ? PrintResult::Printed : PrintResult::Failed;
}

bool PrintDirect(QWidget*, const PrintCallbacks& callbacks)
{
    // A printer, never the file an earlier print went to: the printer chosen last when it is
    // one, else the system's default.
    QPrinter& chosen = thePrinter();
    QString name = chosen.outputFormat() == QPrinter::NativeFormat && chosen.outputFileName().isEmpty()
                       ? chosen.printerName()
                       : QString();
    if (name.isEmpty())
        name = QPrinterInfo::defaultPrinterName();
    if (name.isEmpty())
        return false;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(name);
    if (printer.outputFormat() != QPrinter::NativeFormat || !printer.outputFileName().isEmpty())
        return false;
    printer.setPageSize(chosen.pageLayout().pageSize());
    return render(printer, callbacks);
}

void PrintPreview(QWidget* parent, const PrintCallbacks& callbacks)
{
    QPrinter& printer = thePrinter();
    QPrintPreviewDialog preview(&printer, parent);
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&callbacks](QPrinter* p) { render(*p, callbacks); });
    preview.exec();
}

bool PrintToPdf(const std::string& path, const PrintCallbacks& callbacks)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(path));
    printer.setResolution(600);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Landscape);
    return render(printer, callbacks);
}

void PrintSetup(QWidget* parent)
{
    QPrintDialog dialog(&thePrinter(), parent);
    dialog.exec();
}

} // namespace platform
