/*
 * Hands each print request a scripted outcome or a new numbered PDF as its target, opening no
 * dialog.
 */
#include "support/pdf_printer_provider.h"

#include <QPrinter>

namespace testing_support {

PdfPrinterProvider::PdfPrinterProvider() : scope_(*this) {}

PrinterProvider::Outcome PdfPrinterProvider::setup_printer(QPrinter& printer, QObject*)
{
    ++dialogs_shown_;
    // Taking the outcome puts Ready back, so a cancellation affects one request only.
    const Outcome outcome = std::exchange(next_, Outcome::Ready);
    if (outcome != Outcome::Ready)
        return outcome;
    const QString path = dir_.filePath(QStringLiteral("print-%1.pdf").arg(printed_files_.size() + 1));
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printed_files_.append(path);
    return Outcome::Ready;
}

}  // namespace testing_support
