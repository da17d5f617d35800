#pragma once

#include "documents/printer_provider.h"

#include <QStringList>
#include <QTemporaryDir>

namespace testing_support {

// Stands in for the print dialog while alive: every accepted print goes to a new PDF file in a
// temporary folder of its own (print-1.pdf, print-2.pdf, ...), which tests read back.
class PdfPrinterProvider final : public PrinterProvider {
public:
    PdfPrinterProvider();

    // The next dialog is cancelled, or finds no printer on the machine.
    void cancel_next() { next_ = Outcome::Cancelled; }
    void have_no_printer_next() { next_ = Outcome::NoPrinter; }

    const QStringList& printed_files() const { return printed_files_; }
    int dialogs_shown() const { return dialogs_shown_; }

    Outcome setup_printer(QPrinter& printer, QObject* parent) override;

private:
    QTemporaryDir dir_;
    PrinterProviderScope scope_;
    Outcome next_ = Outcome::Ready;
    QStringList printed_files_;
    int dialogs_shown_ = 0;
};

}  // namespace testing_support
