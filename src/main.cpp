#include "windows/main_window.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Corvella"));
    QApplication::setOrganizationName(QStringLiteral("CorvellaApp"));

    MainWindow window;
    window.show();
    return app.exec();
}
