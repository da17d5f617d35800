#include "core/console.h"
#include "core/error_text.h"
#include "documents/user_interaction.h"
#include "installation/runtime_environment.h"
#include "net/tls_options.h"
#include "widgets/desktop_attachment_opener.h"
#include "widgets/dialog_printer_provider.h"
#include "widgets/qt_user_interaction.h"
#include "windows/application_setup.h"
#include "windows/main_window.h"
#include "windows/shell_databases.h"
#ifdef CORVELLA_DEVELOPER_MODE
#include "windows/developer/developer_page.h"
#endif

#include <QApplication>

int main(int argc, char* argv[])
{
    qInstallMessageHandler(suppress_qt_warnings);
    QApplication app(argc, argv);
    // Before anything opens a TLS connection: libcurl reads no CA-bundle variable by itself, so
    // the packaged build hands its bundle over. It needs the executable's folder, which is known
    // once the application object exists.
    tls_defaults::install_packaged_ca_bundle(RuntimeEnvironment::current());
    configure_application(app);

    QtUserInteraction dialogs;
    const UserInteractionScope dialogs_scope(dialogs);
    DialogPrinterProvider printers;
    const PrinterProviderScope printers_scope(printers);
    DesktopAttachmentOpener opener;
    const AttachmentOpenerScope opener_scope(opener);

    // A packaged copy puts its template databases in place before anything opens them.
    shell_databases::deploy_packaged_databases();

#ifdef CORVELLA_DEVELOPER_MODE
    install_developer_page();
#endif
    std::unique_ptr<MainWindow> window;
    try {
        window = std::make_unique<MainWindow>();
    } catch (const StartupDeclined&) {
        // The user was told which database could not be opened and chose to stop.
        return 1;
    } catch (const std::exception& error) {
        const QString text = error_text(error);
        console::print(QStringLiteral("ERROR: Could not start Corvella: ") + text);
        user_interaction().critical(nullptr, QStringLiteral("Corvella"), QStringLiteral("Corvella could not start:\n") + text);
        return 1;
    }
    // A refused start-up login ends the program before the window is ever shown.
    if (window->login_refused)
        return 0;
    window->show();
    return app.exec();
}
