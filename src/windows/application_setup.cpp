/*
 * Sets the identity, look and input behaviour shared by the whole application, and supplies a Qt
 * message handler that drops what it receives.
 */
#include "windows/application_setup.h"

#include "widgets/screen_fit.h"
#include "widgets/wheel_guard.h"

#include <QApplication>

// The type is ignored, so warnings and critical messages vanish alike. A fatal message still ends
// the program, because Qt aborts after the handler returns.
void suppress_qt_warnings(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    Q_UNUSED(type);
    Q_UNUSED(context);
    Q_UNUSED(message);
}

QString menu_style_sheet()
{
    return QStringLiteral(
        "QMenu { background-color: white !important; color: black !important;"
        " border: 1px solid #ccc !important; }"
        "QMenu::item { background-color: transparent !important; color: black !important;"
        " padding: 5px 20px !important; }"
        "QMenu::item:selected { background-color: #3498db !important; color: white !important; }"
        "QMenu::separator { height: 1px !important; background: #ccc !important; margin: 2px 0px !important; }");
}

void configure_application(QApplication& app)
{
    QApplication::setApplicationName(QStringLiteral("Corvella"));
    QApplication::setOrganizationName(QStringLiteral("CorvellaApp"));
    QApplication::setStyle(QStringLiteral("Fusion"));
    // This replaces the application's entire style sheet, so further application-wide rules must
    // be joined to this text.
    app.setStyleSheet(menu_style_sheet());
    install_wheel_guard(app);
    install_screen_fit(app);
}
