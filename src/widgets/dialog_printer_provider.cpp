#include "widgets/dialog_printer_provider.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

PrinterProvider::Outcome DialogPrinterProvider::setup_printer(QPrinter& printer, QObject* parent)
{
    // Without a print server there is nothing to print to; the caller tells the user.
    if (QPrinterInfo::availablePrinters().isEmpty())
        return Outcome::NoPrinter;
    QPrintDialog dialog(&printer, qobject_cast<QWidget*>(parent));
    return dialog.exec() == QDialog::Accepted ? Outcome::Ready : Outcome::Cancelled;
}
