#include "shared/deployment.h"
#include "shared/runtime_environment.h"
#include "shared/tls_options.h"
#include "windows/main_window.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // libcurl reads no CA-bundle variable by itself: the packaged build hands its bundle over.
    tls_defaults::install_packaged_ca_bundle(RuntimeEnvironment::current());
    QApplication::setApplicationName(QStringLiteral("Corvella"));
    QApplication::setOrganizationName(QStringLiteral("CorvellaApp"));

    // A packaged copy puts its template databases in place before anything opens them.
    deploy_portable_dbs();

    MainWindow window;
    window.show();
    return app.exec();
}
