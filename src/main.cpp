#include "services/shell/existing_data_notice.h"
#include "shared/console.h"
#include "shared/deployment.h"
#include "shared/runtime_environment.h"
#include "shared/tls_options.h"
#include "windows/application_setup.h"
#include "windows/main_window.h"

#include <QApplication>
#include <QMessageBox>

int main(int argc, char* argv[])
{
    qInstallMessageHandler(suppress_qt_warnings);
    QApplication app(argc, argv);
    // Before anything opens a TLS connection: libcurl reads no CA-bundle variable by itself, so
    // the packaged build hands its bundle over. It needs the executable's folder, which is known
    // once the application object exists.
    tls_defaults::install_packaged_ca_bundle(RuntimeEnvironment::current());
    configure_application(app);

    // A packaged copy puts its template databases in place before anything opens them.
    deploy_portable_dbs();
    if (should_show_existing_data_notice(get_portable_deploy_status(), RuntimeEnvironment::current())) {
        QMessageBox notice(QMessageBox::Information, existing_data_notice_title(), existing_data_notice_text(),
                           QMessageBox::Ok);
        notice.setTextFormat(Qt::PlainText);
        notice.exec();
    }

    std::unique_ptr<MainWindow> window;
    try {
        window = std::make_unique<MainWindow>();
    } catch (const std::exception& error) {
        const QString text = QString::fromUtf8(error.what());
        console::print(QStringLiteral("ERROR: Could not start Corvella: ") + text);
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Corvella"),
                        QStringLiteral("Corvella could not start:\n") + text, QMessageBox::Ok);
        box.setTextFormat(Qt::PlainText);
        box.exec();
        return 1;
    }
    window->show();
    return app.exec();
}
