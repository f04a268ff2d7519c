#include "platform/qt/PrintSupport.h"

#include "platform/FileError.h"
#include "platform/MessageHook.h"
#include "platform/ReplacingFile.h"
#include "platform/qt/PainterSurface.h"

#include <QBuffer>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <cerrno>
#include <sys/stat.h>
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

bool printsToFile(const QPrinter& printer)
{
    return printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty();
}

// The page as the printer's PDF file. Qt's PDF output takes a file it could not write (a full
// disk) for printed, so the file is made whole in memory with the printer's page, resolution
// and names, and then written beside its place and renamed into it.
bool renderPdfFile(const QPrinter& printer, const PrintCallbacks& callbacks, PrintFailure* failure)
{
    const std::string path = printer.outputFileName().toStdString();
    const auto failed = [&](int error) {
        if (failure)
            *failure = PrintFailure{path, error};
        return false;
    };
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setPdfVersion(printer.pdfVersion());
        writer.setTitle(printer.docName());
        writer.setCreator(printer.creator());
        writer.setResolution(printer.resolution());
        writer.setPageLayout(printer.pageLayout());
        QPainter painter;
        if (!painter.begin(&writer))
            return failed(EIO);
        PrintPage(painter, writer.pageLayout(), writer.resolution(), callbacks);
        if (!painter.end() || bytes.isEmpty())
            return failed(EIO);
    }
    ReplacingFile file(path);
    if (file.write(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size()))) && file.commit())
        return true;
    return failed(file.error());
}

// False when the printer could not be opened, or its PDF file not written (failure set).
bool render(QPrinter& printer, const PrintCallbacks& callbacks, PrintFailure* failure)
{
    printer.setPageOrientation(QPageLayout::Landscape);
    if (printsToFile(printer))
        return renderPdfFile(printer, callbacks, failure);
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    PrintPage(painter, printer.pageLayout(), printer.resolution(), callbacks);
    return painter.end();
}

// A job on the shared printer. A printer that could not be opened stays active in Qt and
// refuses every later setting (the print dialog's choice of a PDF file among them): the next
// job gets a fresh printer of the same name.
bool renderShared(const PrintCallbacks& callbacks, PrintFailure* failure)
{
    if (render(thePrinter(), callbacks, failure))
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

namespace {

// The file the dialog prints into, judged before anything opens it: Qt's own check of the
// dialog's fields opens the file to see that it can be written, and a named pipe there would
// hold the program until some other program reads it. Anything but a regular file (a pipe, a
// device, a folder), also behind a link, is refused with its reason and the dialog stays.
bool OutputFileTaken(QPrintDialog& dialog)
{
    const auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("filename"));
    if (!field || !field->isEnabled() || field->text().isEmpty())
        return true;
    const std::string path = field->text().toStdString();
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode))
        return true;
    FileError why;
    why.kind = FileError::Kind::NotRegular;
    showMessageBox(fileErrorText(path, why), {}, MB_OK | MB_ICONEXCLAMATION);
    return false;
}

// The dialog's OK goes through OutputFileTaken first, then on to the dialog's own check of its
// fields (which accepts it when they hold); without that check, straight to accept.
void JudgeOutputBeforeAccepting(QPrintDialog& dialog)
{
    auto* buttons = dialog.findChild<QDialogButtonBox*>();
    if (!buttons)
        return;
    QObject::disconnect(buttons, &QDialogButtonBox::accepted, &dialog, nullptr);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&dialog] {
        if (!OutputFileTaken(dialog))
            return;
        if (!QMetaObject::invokeMethod(&dialog, "_q_checkFields"))
            dialog.accept();
    });
}

} // namespace

PrintResult PrintWithDialog(QWidget* parent, const PrintCallbacks& callbacks, PrintFailure* failure)
{
    QPrintDialog dialog(&thePrinter(), parent);
    JudgeOutputBeforeAccepting(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return PrintResult::Cancelled;
    return renderShared(callbacks, failure) ? PrintResult::Printed : PrintResult::Failed;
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
    return render(printer, callbacks, nullptr);
}

void PrintPreview(QWidget* parent, const PrintCallbacks& callbacks)
{
    QPrinter& printer = thePrinter();
    QPrintPreviewDialog preview(&printer, parent);
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&callbacks](QPrinter* p) {
                         // The preview's pages, never the PDF file an earlier print chose.
                         p->setPageOrientation(QPageLayout::Landscape);
                         QPainter painter;
                         if (painter.begin(p))
                             PrintPage(painter, p->pageLayout(), p->resolution(), callbacks);
                     });
    preview.exec();
}

bool PrintToPdf(const std::string& path, const PrintCallbacks& callbacks, PrintFailure* failure)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(path));
    printer.setResolution(600);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Landscape);
    return render(printer, callbacks, failure);
}

void PrintSetup(QWidget* parent)
{
    QPrintDialog dialog(&thePrinter(), parent);
    JudgeOutputBeforeAccepting(dialog);
    dialog.exec();
}

} // namespace platform
