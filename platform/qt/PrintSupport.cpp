#include "platform/qt/PrintSupport.h"

#include "platform/qt/PainterSurface.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace platform {

namespace {

QPrinter& thePrinter()
{
    static QPrinter printer(QPrinter::HighResolution);
    static bool prepared = false;
    if (!prepared) {
        // The program prints on A4 landscape; ask the printer for it.
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageOrientation(QPageLayout::Landscape);
        prepared = true;
    }
    return printer;
}

PrintDeviceCaps capsOf(QPrinter& printer)
{
    PrintDeviceCaps caps;
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    const QRectF mm = printer.pageLayout().paintRect(QPageLayout::Millimeter);
    caps.horzRes = page.width();
    caps.vertRes = page.height();
    caps.horzSize = static_cast<int>(mm.width());
    caps.vertSize = static_cast<int>(mm.height());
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

} // namespace

PrintResult PrintWithDialog(QWidget* parent, const PrintCallbacks& callbacks)
{
    QPrinter& printer = thePrinter();
    QPrintDialog dialog(&printer, parent);
    if (dialog.exec() != QDialog::Accepted)
        return PrintResult::Cancelled;
    return render(printer, callbacks) ? PrintResult::Printed : PrintResult::Failed;
}

bool PrintDirect(QWidget*, const PrintCallbacks& callbacks) { return render(thePrinter(), callbacks); }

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
