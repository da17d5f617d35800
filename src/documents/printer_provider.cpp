/*
 * Turns a provider's three outcomes into a yes or no for the caller: choose_printer asks whatever
 * printer_provider() returns, and that is a fallback reporting no printer when none is installed.
 */
#include "documents/printer_provider.h"

#include "documents/user_interaction.h"

namespace {

class NoPrinterProvider final : public PrinterProvider {
public:
    Outcome setup_printer(QPrinter&, QObject*) override { return Outcome::NoPrinter; }
};

}  // namespace

PrinterProvider& printer_provider()
{
    static NoPrinterProvider none;
    // Looked up anew on each call, so a change of provider counts from the next call.
    PrinterProvider* installed = PrinterProviderScope::installed();
    return installed ? *installed : none;
}

bool choose_printer(QPrinter& printer, QObject* parent, const QString& title)
{
    switch (printer_provider().setup_printer(printer, parent)) {
    case PrinterProvider::Outcome::Ready:
        return true;
    case PrinterProvider::Outcome::Cancelled:
        return false;
    case PrinterProvider::Outcome::NoPrinter:
        break;
    }
    user_interaction().warning(
        parent, title,
        QStringLiteral("No printer is installed on this computer.\n\n"
                       "Install a printer and try again, or export to PDF and print the file "
                       "from another program."));
    return false;
}
