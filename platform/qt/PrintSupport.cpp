#include "platform/qt/PrintSupport.h"

#include "platform/qt/PainterSurface.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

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

PrintDeviceCaps capsOf(QPrinter& printer)
{
    PrintDeviceCaps caps;
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    caps.horzRes = page.width();
    caps.vertRes = page.height();
    return caps;
}

// False when the printer could not be opened (no printer, a file that cannot be written).
bool render(QPrinter& printer, const PrintCallbacks& callbacks)
{
    printer.setPageOrientation(QPageLayout::Landscape);
    if (callbacks.begin)
        callbacks.begin(capsOf(printer));
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    PainterSurface surface(painter);
    if (callbacks.page)
        callbacks.page(surface);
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

PrintResult PrintWithDialog(QWidget* parent, const PrintCallbacks& callbacks)
{
    QPrintDialog dialog(&thePrinter(), parent);
    if (dialog.exec() != QDialog::Accepted)
        return PrintResult::Cancelled;
    return renderShared(callbacks) ? PrintResult::Printed : PrintResult::Failed;
}

bool PrintDirect(QWidget*, const PrintCallbacks& callbacks) { return renderShared(callbacks); }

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
