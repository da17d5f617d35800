#pragma once

#include "core/installed_scope.h"

#include <QString>

class QObject;
class QPrinter;

// Where printing goes: the real provider shows the print dialog, a test's provider prints to a
// PDF file. The caller makes the printer (resolution, page size) and prints to it when the
// provider says it is ready.
class PrinterProvider {
public:
    enum class Outcome { Ready, Cancelled, NoPrinter };

    virtual ~PrinterProvider() = default;
    virtual Outcome setup_printer(QPrinter& printer, QObject* parent) = 0;
};

// The installed provider; with none installed there is no printer.
PrinterProvider& printer_provider();

using PrinterProviderScope = InstalledScope<PrinterProvider>;

// Lets the user pick and set up a printer; true when printing may go ahead. A machine without
// a printer is told so in a warning box titled `title`; a cancelled dialog says nothing.
bool choose_printer(QPrinter& printer, QObject* parent, const QString& title);
