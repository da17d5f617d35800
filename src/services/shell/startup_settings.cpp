/*
 * Turns stored strings into start-up choices, with a default for whatever is not recognised.
 */
#include "services/shell/startup_settings.h"

QString database_name_for_mode(const QString& mode)
{
    // An unknown mode gives the demo file, so only the exact live value leads to the live books.
    return mode == app_mode::live ? QStringLiteral("bookkeeping.db") : QStringLiteral("bookkeeping_demo.db");
}

QString startup_mode_from_setting(const QString& stored_value)
{
    // The comparison is exact: "Live" starts in demo mode.
    return stored_value == app_mode::live ? app_mode::live : app_mode::demo;
}

QString built_in_window_title()
{
    return QStringLiteral("Corvella App (Non-VAT) by Quillon Brevan Ltd (Accountants)");
}

QString window_title_from_setting(const QString& app_title)
{
    const QString title = app_title.trimmed();
    if (title.isEmpty() || title == QLatin1String("Corvella App"))
        return built_in_window_title();
    return title;
}
