#include "windows/main_window.h"

#include "shared/console.h"
#include "shared/database.h"

namespace {
const char* const kBuiltInTitle = "Corvella App (Non-VAT) by Quillon Brevan Ltd (Accountants)";
}

MainWindow::MainWindow()
{
    // The start-up mode always comes from the demo database, whichever mode it names.
    current_mode = QStringLiteral("demo");
    try {
        DatabaseService demo(QStringLiteral("bookkeeping_demo.db"));
        const QString mode = demo.get_app_setting(QStringLiteral("default_startup_mode"), QStringLiteral("demo"));
        if (mode == QLatin1String("live"))
            current_mode = mode;
        demo.close();
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error initializing database: ") + QString::fromUtf8(error.what()));
    }
    db = std::make_shared<DatabaseService>(current_mode == QLatin1String("demo")
                                               ? QStringLiteral("bookkeeping_demo.db")
                                               : QStringLiteral("bookkeeping.db"));
    init_ui();
}

void MainWindow::init_ui()
{
    QString title;
    try {
        title = db->get_app_setting(QStringLiteral("app_title"), QString()).trimmed();
    } catch (const std::exception&) {
        title.clear();
    }
    if (title.isEmpty() || title == QLatin1String("Corvella App"))
        title = QString::fromUtf8(kBuiltInTitle);
    setWindowTitle(title);
    setMinimumSize(900, 650);
    resize(1200, 800);
    setCentralWidget(new QWidget(this));
}
