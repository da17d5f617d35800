/*
 * Checks how stored start-up settings turn into a mode, a database file name and a window title.
 * The mode and title cases run through tables, and SCOPED_TRACE prints the stored text so that a
 * failure names its row.
 */
#include "services/shell/startup_settings.h"

#include <gtest/gtest.h>

TEST(StartupSettings, OnlyExactlyLiveStartsInLiveMode)
{
    const struct {
        const char* stored;
        const char* mode;
    } cases[] = {
        {"live", "live"}, {"demo", "demo"}, {"Live", "demo"}, {"LIVE", "demo"},
        {" live", "demo"}, {"", "demo"},     {"other", "demo"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(startup_mode_from_setting(QString::fromLatin1(c.stored)), QString::fromLatin1(c.mode));
    }
}

TEST(StartupSettings, EachModeHasItsOwnDatabaseFile)
{
    EXPECT_EQ(database_name_for_mode(app_mode::demo), QStringLiteral("bookkeeping_demo.db"));
    EXPECT_EQ(database_name_for_mode(app_mode::live), QStringLiteral("bookkeeping.db"));
}

TEST(StartupSettings, BlankOrBareProductNameGivesTheBuiltInTitle)
{
    const QString built_in = QStringLiteral("Corvella App (Non-VAT) by Quillon Brevan Ltd (Accountants)");
    EXPECT_EQ(built_in_window_title(), built_in);
    // A title is trimmed before it is judged: blanks alone and the padded bare product name give
    // the built-in title, while "  Acme Books " comes back as "Acme Books".
    const struct {
        const char* stored;
        QString title;
    } cases[] = {
        {"", built_in},
        {"   ", built_in},
        {"Corvella App", built_in},
        {"  Corvella App  ", built_in},
        {"Corvella App Pro", QStringLiteral("Corvella App Pro")},
        {"  Acme Books ", QStringLiteral("Acme Books")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(window_title_from_setting(QString::fromLatin1(c.stored)), c.title);
    }
}
