#include "shared/deployment.h"
#include "windows/main_window.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Corvella"));
    QApplication::setOrganizationName(QStringLiteral("CorvellaApp"));

    // A packaged copy puts its template databases in place before anything opens them.
    deploy_portable_dbs();

    MainWindow window;
    window.show();
    return app.exec();
}
