#include "widgets/dialog_printer_provider.h"
#include "widgets/qt_user_interaction.h"
#include "windows/main_window.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Corvella"));
    QApplication::setOrganizationName(QStringLiteral("CorvellaApp"));

    QtUserInteraction dialogs;
    const UserInteractionScope dialogs_scope(dialogs);
    DialogPrinterProvider printers;
    const PrinterProviderScope printers_scope(printers);

    MainWindow window;
    window.show();
    return app.exec();
}
