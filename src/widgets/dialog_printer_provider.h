#pragma once

#include "documents/printer_provider.h"

// Printing through the system's print dialog.
class DialogPrinterProvider final : public PrinterProvider {
public:
    Outcome setup_printer(QPrinter& printer, QObject* parent) override;
};
