// The settings page's rules, headless on temporary databases.
#include "core/app_clock.h"
#include "installation/backup_restore.h"
#include "installation/data_folders.h"
#include "installation/database_opener.h"
#include "net/exchange_rate_service.h"
#include "services/settings/backups.h"
#include "services/settings/company_profile.h"
#include "services/settings/currencies.h"
#include "services/settings/smtp_settings.h"
#include "services/settings/tab_visibility.h"
#include "support/fixtures.h"
#include "support/local_smtp_server.h"
#include "support/packaged_layout.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using testing_support::ConsoleCapture;
using testing_support::FixedClock;
using testing_support::PackagedLayout;
using testing_support::TempDatabase;
using testing_support::png_bytes;
using testing_support::write_file;
using Kind = UserInteraction::MessageKind;

namespace {

// Stores the code as the name too and leaves the remaining columns to the schema. Call it before
// add_rate for a code that is not there yet: a rate for an unknown code is refused by a foreign
// key, as the manual rate test below shows.
void add_currency_row(DatabaseService& db, const QString& code)
{
    db.execute(QStringLiteral("INSERT INTO currencies (code, name, country) VALUES (?, ?, 'Test')"), {code, code});
}

// Writes the rate row directly instead of through ExchangeRateService, so a test can store a rate
// of 0, a date far ahead or several rates for one currency. With the default created_at, rows for
// one currency differ in age only by their effective date.
void add_rate(DatabaseService& db, const QString& code, const QVariant& rate, const QString& day,
              const QString& created_at = QStringLiteral("2024-01-01 10:00:00"))
{
    db.execute(QStringLiteral("INSERT INTO exchange_rates (currency_code, rate_to_default, effective_date, created_at) "
                              "VALUES (?, ?, ?, ?)"),
               {code, rate, day, created_at});
}

// Returns the text shown in the table, not a number. The answer for an absent row differs from
// "Not set", so a currency dropped from the list cannot pass for one without a rate.
QString rate_of(const QVector<currency_settings::CurrencyRow>& rows, const QString& code)
{
    for (const auto& row : rows) {
        if (row.code == code)
            return row.rate;
    }
    // Reached only when no row carries the code, which makes the comparison in the test fail with
    // a readable value.
    return QStringLiteral("(missing)");
}

// A trigger that refuses writes matching `when`, as a full disk or a broken file would.
void refuse(DatabaseService& db, const QString& name, const QString& event_and_table, const QString& when)
{
    // The name, the event and the condition are joined into the text because SQL parameters cannot
    // stand for them. RAISE(ABORT) undoes the refused statement alone: earlier statements of an
    // open transaction stay until the caller rolls back, which is what the deletion test relies
    // on.
    db.execute(QStringLiteral("CREATE TRIGGER ") + name + QStringLiteral(" BEFORE ") + event_and_table +
               QStringLiteral(" WHEN ") + when + QStringLiteral(" BEGIN SELECT RAISE(ABORT, 'injected failure'); END"));
}

}  // namespace

// Runs the visibility rule on plain values without a database, then checks which stored texts
// count as true.
TEST(SettingsTabVisibility, OnlyAPackagedDemoHidesAndOnlyTheFlaggedTabs)
{
    using namespace tab_visibility;
    // The full list also serves as the expected answer in the cases where nothing may be hidden,
    // so its content and order are pinned first.
    const QStringList all = tab_titles();
    ASSERT_EQ(all, (QStringList{"Company Settings", "Currencies", "Email Settings", "Backup/Restore"}));
    const struct {
        // The first two values must both be true before anything is hidden. The last three hide
        // the company, email and backup tabs in that order: {true, true, false, true, false} drops
        // only Email Settings. Currencies has no flag, so it stays even when all three are set.
        Inputs inputs;
        QStringList visible;
    } cases[] = {
        {{true, false, true, true, true}, all},
        {{false, true, true, true, true}, all},
        {{true, true, true, true, true}, {"Currencies"}},
        {{true, true, false, true, false}, {"Company Settings", "Currencies", "Backup/Restore"}},
        {{true, true, false, false, false}, all},
    };
    for (const auto& c : cases)
        EXPECT_EQ(visible_tabs(c.inputs), c.visible) << c.visible.join(',').toStdString();

    // Case is ignored.
    for (const char* text : {"true", "TRUE", "True"})
        EXPECT_TRUE(is_true_setting(QString::fromLatin1(text))) << text;
    // Nothing but the word itself counts: "1" and "yes" are false, and so is " true", because the
    // text is not trimmed.
    for (const char* text : {"yes", "1", "", "false", " true"})
        EXPECT_FALSE(is_true_setting(QString::fromLatin1(text))) << text;
}

// Reads the flags twice into the same struct, first from a working table and then after the table
// is gone, to tell a missing setting from a failed read.
TEST(SettingsTabVisibility, HideFlagsAreReadFromTheDatabaseAndAFailedReadKeepsTheEarlierValue)
{
    TempDatabase temp;
    temp.db().set_app_setting(QStringLiteral("settings_hide_email_settings_in_demo_exe"), QStringLiteral("TRUE"));
    temp.db().set_app_setting(QStringLiteral("settings_hide_backup_restore_in_demo_exe"), QStringLiteral("yes"));
    // Each hide flag starts as the opposite of what the read must give (company true, email false,
    // backup true), so a flag the read left alone would be noticed.
    tab_visibility::Inputs inputs{true, true, true, false, true};
    tab_visibility::read_hide_flags(temp.db(), inputs);
    EXPECT_FALSE(inputs.hide_company);  // missing counts as false
    EXPECT_TRUE(inputs.hide_email);
    EXPECT_FALSE(inputs.hide_backup);

    // Without the table the next read fails as a whole, which is different from a setting that has
    // no row.
    temp.db().execute(QStringLiteral("DROP TABLE app_settings"));
    // Set by hand because the first read left it false. Were a failed read treated like a missing
    // setting, this would turn false again.
    inputs.hide_company = true;
    tab_visibility::read_hide_flags(temp.db(), inputs);
    EXPECT_TRUE(inputs.hide_company);
    EXPECT_TRUE(inputs.hide_email);
}

// Covers both directions: stored values turned into display text, and typed text checked before it
// is saved. Display falls back quietly, while typing is refused with a message.
TEST(CompanyProfile, YearEndIsShownAsDayMonthYearAndOnlyARealTypedDateIsAccepted)
{
    using company_profile::year_end_display_text;
    // Only a year-first date is rewritten. Text already in day/month/year order comes back
    // unchanged, so 1/2/2025 is not padded to 01/02/2025.
    EXPECT_EQ(year_end_display_text(QStringLiteral("2024-12-31")), QStringLiteral("31/12/2024"));
    EXPECT_EQ(year_end_display_text(QStringLiteral("1/2/2025")), QStringLiteral("1/2/2025"));
    // A null, an empty text, words and an impossible day (30 February) all end in the same default
    // of 31/12/2024, so the field is never blank for them.
    for (const QVariant& fallback : {QVariant(), QVariant(QString()), QVariant(QStringLiteral("end of year")),
                                     QVariant(QStringLiteral("2024-02-30"))})
        EXPECT_EQ(year_end_display_text(fallback), QStringLiteral("31/12/2024")) << fallback.toString().toStdString();

    // Surrounding spaces are ignored and single digits are allowed. 29/2/2024 passes because 2024
    // is a leap year, while 31/02/2025 fails because the day does not exist. A two-digit year,
    // dashes and year-first order are refused as invalid, and blanks alone count as missing.
    const struct {
        const char* typed;
        const char* refusal;  // null: accepted
    } cases[] = {
        {"1/2/2025", nullptr},      {" 31/12/2024 ", nullptr}, {"29/2/2024", nullptr},
        {"31/02/2025", "Invalid Date"}, {"2025-12-31", "Invalid Date"}, {"31/12/25", "Invalid Date"},
        {"31-12-2025", "Invalid Date"}, {"", "Missing Date"},       {"   ", "Missing Date"},
    };
    for (const auto& c : cases) {
        const std::optional<UserMessage> refusal = company_profile::check_year_end(QString::fromLatin1(c.typed));
        // An accepted date has no message to look into, so the loop moves on before the title is
        // compared.
        if (!c.refusal) {
            EXPECT_FALSE(refusal.has_value()) << c.typed;
            continue;
        }
        // Must be an ASSERT: the next line reads through the optional, which is undefined when it
        // is empty.
        ASSERT_TRUE(refusal.has_value()) << c.typed;
        EXPECT_EQ(refusal->title, QString::fromLatin1(c.refusal)) << c.typed;
    }
    // The titles above tell the two refusals apart; these two checks pin the wording the user
    // reads. A null string gives the missing-date message, just as an empty one does.
    EXPECT_EQ(company_profile::check_year_end(QStringLiteral("31/02/2025"))->text,
              QStringLiteral("Year End must be in dd/mm/yyyy format (e.g., 31/12/2024)"));
    EXPECT_EQ(company_profile::check_year_end(QString())->text, QStringLiteral("Please enter a Year End date"));
}

// Puts one path of each kind through the check and compares both the verdict and the message,
// which is empty for a valid path.
TEST(CompanyProfile, LogoPathsMustBeWebAddressesOrExistingImageFiles)
{
    QTemporaryDir dir;
    const QString text_file = dir.filePath(QStringLiteral("notes.txt"));
    // The capital extension shows that the image type is recognised whatever its case.
    const QString upper_png = dir.filePath(QStringLiteral("LOGO.PNG"));
    // The file has to exist, since a missing one would be reported as not found before its type
    // mattered.
    write_file(text_file, "hello");
    write_file(upper_png, png_bytes(4, 4));

    // An empty path is valid because a logo is optional. Web addresses pass on their scheme alone,
    // in either case and without an image extension. An ftp address is no web address here, so it
    // is looked up as a file and reported as not found.
    const struct {
        QString path;
        bool valid;
        const char* message;
    } cases[] = {
        {QString(), true, ""},
        {QStringLiteral("https://example.com/logo.png"), true, ""},
        {QStringLiteral("HTTP://example.com/logo"), true, ""},
        {upper_png, true, ""},
        {text_file, false, "File must be an image (png, jpg, jpeg, gif, bmp, svg)"},
        {dir.filePath(QStringLiteral("missing.png")), false, "File not found"},
        {QStringLiteral("ftp://example.com/logo.png"), false, "File not found"},
    };
    for (const auto& c : cases) {
        const company_profile::LogoPathCheck check = company_profile::validate_logo_path(c.path);
        EXPECT_EQ(check.valid, c.valid) << c.path.toStdString();
        EXPECT_EQ(check.message, QString::fromLatin1(c.message)) << c.path.toStdString();
    }
}

// Stores a real image first, then tries two files that must be refused, and finally stores into an
// empty table. Each step depends on the state the one before it left.
TEST(CompanyProfile, OnlyAnImageIsStoredAsTheLogoAndAFailureKeepsTheOldOne)
{
    TempDatabase temp;
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("logo.png"));
    // The name has an image extension but the content is text, so a check of the name alone would
    // let it through. Storing has to look at the bytes.
    const QString text = dir.filePath(QStringLiteral("logo.jpg"));
    write_file(png, png_bytes(8, 6));
    write_file(text, "this is no picture");
    // Gives the row an old path, so that the check for a null logo_path after storing shows that
    // the path was cleared and was not merely absent from the start.
    temp.db().execute(QStringLiteral("UPDATE company_settings SET logo_path = 'old/path.png'"));

    const company_profile::LogoStoreResult stored = company_profile::store_logo_file(temp.db(), png);
    ASSERT_TRUE(stored.success) << stored.error.toStdString();
    // The column holds the bytes of the file exactly as they were read, without re-encoding.
    EXPECT_EQ(company_profile::stored_logo_bytes(temp.db()), png_bytes(8, 6));
    EXPECT_TRUE(temp.db().get_company_settings()->value(QStringLiteral("logo_path")).isNull());

    // One file is no image and the other does not exist. After each refusal the bytes of the first
    // logo must still be there, so a failed attempt never empties the column.
    for (const QString& bad : {text, dir.filePath(QStringLiteral("missing.png"))}) {
        const company_profile::LogoStoreResult refused = company_profile::store_logo_file(temp.db(), bad);
        EXPECT_FALSE(refused.success) << bad.toStdString();
        EXPECT_FALSE(refused.error.isEmpty());
        EXPECT_EQ(company_profile::stored_logo_bytes(temp.db()), png_bytes(8, 6));
    }

    // With no settings row an UPDATE alone would change nothing and the logo would be lost.
    // Storing must create the row, and the count of 1 shows that it did so once.
    temp.db().execute(QStringLiteral("DELETE FROM company_settings"));
    ASSERT_TRUE(company_profile::store_logo_file(temp.db(), png).success);
    EXPECT_EQ(temp.db().query(QStringLiteral("SELECT COUNT(*) AS n FROM company_settings")).first().value("n").toInt(), 1);
}

// Uses one form throughout and changes only the year end and the logo field between saves, so each
// result follows from those two fields and from whether the row holds logo bytes.
TEST(CompanyProfile, SaveChecksThenUpdatesTheNewestRowAndKeepsStoredLogoBytes)
{
    TempDatabase temp;
    DatabaseService& db = temp.db();
    // Gives the row a known name and known logo bytes. The name shows whether a refused save wrote
    // anything, and the bytes show whether an accepted one kept the image.
    db.execute(QStringLiteral("UPDATE company_settings SET logo_data = ?, business_name = 'Before', year_end = '2024-12-31'"),
               {png_bytes(4, 4)});
    company_profile::CompanyForm form;
    form.business_name = QStringLiteral(" Acme Ltd ");
    form.default_currency = QStringLiteral("GBP");
    form.company_address = QStringLiteral("1 High St\nTown");

    // Refusals write nothing.
    for (const auto& [year_end, logo, title] :
         {std::tuple<QString, QString, QString>{QStringLiteral("31/02/2025"), QString(), QStringLiteral("Invalid Date")},
          {QString(), QString(), QStringLiteral("Missing Date")},
          {QStringLiteral("1/2/2025"), QStringLiteral("/no/such/logo.png"), QStringLiteral("Invalid Logo")}}) {
        // The third case has a valid year end, so the refusal there can only come from the logo
        // path.
        form.year_end = year_end;
        form.logo_field = logo;
        const company_profile::SaveResult refused = company_profile::save_company_settings(db, form);
        EXPECT_FALSE(refused.saved);
        EXPECT_EQ(refused.message.title, title);
        // The form holds another name all along, so "Before" proves that the checks run ahead of
        // any write and no field was saved on its own.
        EXPECT_EQ(db.get_company_settings()->value(QStringLiteral("business_name")).toString(), QStringLiteral("Before"));
    }

    // An empty field (after "Clear") saves no path and keeps the image.
    form.year_end = QStringLiteral(" 1/2/2025 ");
    // While the row has image bytes, an empty field leaves logo_path null. Further down, the bytes
    // are gone and an empty path is stored instead.
    form.logo_field = QString();
    const company_profile::SaveResult saved = company_profile::save_company_settings(db, form);
    ASSERT_TRUE(saved.saved);
    EXPECT_EQ(saved.message.title, QStringLiteral("Success"));
    EXPECT_EQ(saved.message.text, QStringLiteral("Settings saved!"));
    // A copy of the row as it is now. Later saves do not change it, so it is read again before the
    // last checks.
    Record row = *db.get_company_settings();
    // The year end loses the spaces around it, while the business name on the next line keeps its
    // own. The date is stored as typed, in day/month/year order, which is why the display function
    // accepts that form too.
    EXPECT_EQ(row.value(QStringLiteral("year_end")).toString(), QStringLiteral("1/2/2025"));
    EXPECT_EQ(row.value(QStringLiteral("business_name")).toString(), QStringLiteral(" Acme Ltd "));
    EXPECT_EQ(row.value(QStringLiteral("logo_data")).toByteArray(), png_bytes(4, 4));
    EXPECT_TRUE(row.value(QStringLiteral("logo_path")).isNull());

    // A web address is stored without being fetched; without bytes an empty field stores "".
    db.execute(QStringLiteral("UPDATE company_settings SET logo_data = NULL"));
    form.logo_field = QStringLiteral("https://example.com/logo.png");
    ASSERT_TRUE(company_profile::save_company_settings(db, form).saved);
    EXPECT_EQ(db.get_company_settings()->value(QStringLiteral("logo_path")).toString(),
              QStringLiteral("https://example.com/logo.png"));
    // The marker stands in the field for an image held in the database and is not a path. With the
    // bytes gone it is saved as an empty text, not as the marker itself.
    form.logo_field = company_profile::stored_logo_marker;
    ASSERT_TRUE(company_profile::save_company_settings(db, form).saved);
    row = *db.get_company_settings();
    EXPECT_EQ(row.value(QStringLiteral("logo_path")).toString(), QString());
    // Needed beside the line above: a null value also turns into an empty QString and compares
    // equal, so only isNull tells an empty path from no path.
    EXPECT_FALSE(row.value(QStringLiteral("logo_path")).isNull());
}

// Gives each currency a different rate history and compares the text shown for it. The rows are
// put in directly, so values such as a rate for the default currency can be tried.
TEST(CurrencySettings, TheTableShowsTheDefaultAsOneAndEveryOtherByItsNewestRate)
{
    TempDatabase temp;
    DatabaseService& db = temp.db();
    for (const char* code : {"CHF", "JPY", "CAD"})
        add_currency_row(db, QString::fromLatin1(code));
    // A stored rate for the default currency must have no effect: the table shows 1.0000 and the
    // conversion to itself gives 1.0, not this 2.0.
    add_rate(db, QStringLiteral("GBP"), 2.0, QStringLiteral("2024-01-01"));
    add_rate(db, QStringLiteral("USD"), 0.8, QStringLiteral("2024-01-01"));
    add_rate(db, QStringLiteral("USD"), 0.75, QStringLiteral("2099-06-30"));  // next year's counts
    add_rate(db, QStringLiteral("EUR"), 0.86, QStringLiteral("2024-01-01"));
    // The newest row decides even when it is 0. The older 0.86 is not used in its place, so EUR is
    // shown as "Not set".
    add_rate(db, QStringLiteral("EUR"), 0.0, QStringLiteral("2024-02-01"));  // the newest is 0
    add_rate(db, QStringLiteral("CHF"), 0.9, QStringLiteral("2024-03-01"));

    const QVector<currency_settings::CurrencyRow> rows = currency_settings::list_currencies(db);
    // Must be an ASSERT, because first() on an empty vector is not allowed.
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_EQ(rows.first().code, QStringLiteral("GBP"));  // the default first
    EXPECT_EQ(rate_of(rows, QStringLiteral("GBP")), QStringLiteral("1.0000 (Default)"));
    // 0.75 from 2099 is newer than 0.8 from 2024, and it is shown with four decimals.
    EXPECT_EQ(rate_of(rows, QStringLiteral("USD")), QStringLiteral("0.7500"));
    EXPECT_EQ(rate_of(rows, QStringLiteral("EUR")), QStringLiteral("Not set"));
    // JPY and CAD have no rate row at all, and they read the same as EUR with its rate of 0.
    EXPECT_EQ(rate_of(rows, QStringLiteral("JPY")), QStringLiteral("Not set"));
    EXPECT_EQ(rate_of(rows, QStringLiteral("CAD")), QStringLiteral("Not set"));
    EXPECT_EQ(rate_of(rows, QStringLiteral("CHF")), QStringLiteral("0.9000"));
    EXPECT_EQ(currency_settings::get_exchange_rate_to_default(db, QStringLiteral("GBP"), QStringLiteral("GBP")), 1.0);
    // The newest rate is the one with the latest effective date, without a limit at today, so the
    // table and this lookup agree on the 2099 row.
    EXPECT_EQ(currency_settings::latest_rate(db, QStringLiteral("USD"))->effective_date, QStringLiteral("2099-06-30"));
}

// Adds a code in small letters, tries to add it again in capitals, then updates it. The final
// query by 'CHF' ties the three steps to one row.
TEST(CurrencySettings, AddedCodesAreUpperCaseAndUniqueAndUpdatesKeepTheCode)
{
    TempDatabase temp;
    const currency_settings::WriteResult added =
        currency_settings::add_currency(temp.db(), QStringLiteral("chf"), QStringLiteral("Swiss Franc"),
                                        QStringLiteral("Switzerland"), QStringLiteral("Fr"));
    ASSERT_TRUE(added.success) << added.error.toStdString();
    // The second add fails on the UNIQUE rule because the first was stored as CHF. The database's
    // own error text is passed on to the caller.
    const currency_settings::WriteResult again = currency_settings::add_currency(
        temp.db(), QStringLiteral("CHF"), QString(), QString(), QString());
    EXPECT_FALSE(again.success);
    EXPECT_TRUE(again.error.contains(QStringLiteral("UNIQUE"))) << again.error.toStdString();
    ASSERT_TRUE(currency_settings::update_currency(temp.db(), QStringLiteral("CHF"), QStringLiteral("Franc"),
                                                   QStringLiteral("CH"), QString())
                    .success);
    // Looking the row up by its code shows that the update changed the name but not the key, which
    // the exchange rates refer to.
    const Records rows = temp.db().query(QStringLiteral("SELECT * FROM currencies WHERE code = 'CHF'"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().value(QStringLiteral("name")).toString(), QStringLiteral("Franc"));
    // A currency added by the user never arrives as a second default.
    EXPECT_EQ(rows.first().value(QStringLiteral("is_default")).toInt(), 0);
}

// Spreads references to USD and EUR over several tables, then reads the refusal messages and the
// list of uses.
TEST(CurrencySettings, ACurrencyInUseOrTheDefaultIsNotDeleted)
{
    TempDatabase temp;
    DatabaseService& db = temp.db();
    for (const char* name : {"Ann", "Bob"})
        db.execute(QStringLiteral("INSERT INTO customers (code, name, currency) VALUES (?, ?, 'USD')"),
                   {QString::fromLatin1(name), QString::fromLatin1(name)});
    // The bill needs a supplier to refer to. Its currency is EUR, so it must not appear among the
    // uses of USD, and it is the one use of EUR checked at the end.
    const qint64 supplier =
        db.execute_return_id(QStringLiteral("INSERT INTO suppliers (code, name, currency) VALUES ('S1', 'Sam', 'EUR')"));
    db.execute(QStringLiteral("INSERT INTO purchase_bills (bill_number, supplier_id, bill_date, due_date, currency, total) "
                              "VALUES ('BILL000001', ?, '2024-01-01', '2024-01-31', 'USD', 10)"),
               {supplier});
    // A rate is not counted as a use: the message below names only customers and purchase_bills.
    // Rates go together with their currency when it is deleted.
    add_rate(db, QStringLiteral("USD"), 0.8, QStringLiteral("2024-01-01"));

    const std::optional<UserMessage> in_use = currency_settings::check_delete(db, QStringLiteral("USD"));
    ASSERT_TRUE(in_use.has_value());
    EXPECT_EQ(in_use->title, QStringLiteral("Cannot Delete Currency"));
    // The counts come from the rows above: Ann and Bob make two customers, and the one bill is in
    // USD although its supplier's currency is EUR.
    EXPECT_EQ(in_use->text, QStringLiteral("Cannot delete currency USD because it is being used in:\n\n"
                                           "  • customers (2 record(s))\n"
                                           "  • purchase_bills (1 record(s))\n\n"
                                           "Please remove or change all references to this currency before "
                                           "deleting it."));
    // The default is refused by its own rule, with a message that names no tables.
    const std::optional<UserMessage> home = currency_settings::check_delete(db, QStringLiteral("GBP"));
    ASSERT_TRUE(home.has_value());
    EXPECT_EQ(home->text, QStringLiteral("Cannot delete default currency (GBP)"));
    // check_delete only answers the question. The caller has to call delete_currency itself when
    // there is no refusal.
    EXPECT_EQ(db.query(QStringLiteral("SELECT code FROM currencies WHERE code = 'USD'")).size(), 1);

    // A table that an older database lacks is skipped.
    db.execute(QStringLiteral("DROP TABLE purchase_debit_notes"));
    EXPECT_EQ(currency_settings::usage(db, QStringLiteral("EUR")), QStringList{"suppliers (1 record(s))"});
}

// Tries one deletion that must fail halfway and one that must succeed, with the same trigger in
// place, and counts the rows left in both tables.
TEST(CurrencySettings, DeletingTakesTheRatesWithTheCurrencyOrLeavesBoth)
{
    TempDatabase temp;
    DatabaseService& db = temp.db();
    add_currency_row(db, QStringLiteral("CHF"));
    add_rate(db, QStringLiteral("CHF"), 0.9, QStringLiteral("2024-01-01"));
    add_rate(db, QStringLiteral("EUR"), 0.86, QStringLiteral("2024-01-01"));
    // The trigger blocks the currencies row but not its rates, so the failure can come after the
    // rates are already deleted.
    refuse(db, QStringLiteral("keep_eur"), QStringLiteral("DELETE ON currencies"), QStringLiteral("OLD.code = 'EUR'"));

    const currency_settings::WriteResult failed = currency_settings::delete_currency(db, QStringLiteral("EUR"));
    EXPECT_FALSE(failed.success);
    EXPECT_TRUE(failed.error.contains(QStringLiteral("injected failure")));
    // The EUR rate is still there, so the two deletes share one transaction that is rolled back as
    // a whole. Otherwise a failed deletion would leave a currency without its rates.
    EXPECT_EQ(db.query(QStringLiteral("SELECT id FROM exchange_rates WHERE currency_code = 'EUR'")).size(), 1);
    EXPECT_EQ(db.query(QStringLiteral("SELECT code FROM currencies WHERE code = 'EUR'")).size(), 1);

    // The condition of the trigger names EUR only, so CHF goes through, and its rate goes with it.
    ASSERT_TRUE(currency_settings::delete_currency(db, QStringLiteral("CHF")).success);
    EXPECT_TRUE(db.query(QStringLiteral("SELECT id FROM exchange_rates WHERE currency_code = 'CHF'")).isEmpty());
    EXPECT_TRUE(db.query(QStringLiteral("SELECT code FROM currencies WHERE code = 'CHF'")).isEmpty());
}

// Enters two rates for one currency and one day through the service, then reads the table directly
// to see what remained.
TEST(CurrencySettings, TwoManualRatesOnOneDateLeaveOneRowWithTheSecond)
{
    TempDatabase temp;
    // The service works on the same database as the test, so its writes show up in the query
    // below.
    ExchangeRateService service(temp.shared());
    ASSERT_TRUE(service.manual_override_rate(QStringLiteral("USD"), 0.8, QDate(2025, 3, 1)));
    // Same currency and same date as the line before, so this replaces 0.8 rather than adding a
    // second row that would compete for the newest rate.
    ASSERT_TRUE(service.manual_override_rate(QStringLiteral("USD"), 0.7912, QDate(2025, 3, 1)));
    const Records rows = temp.db().query(QStringLiteral("SELECT * FROM exchange_rates WHERE currency_code = 'USD'"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_DOUBLE_EQ(rows.first().value(QStringLiteral("rate_to_default")).toDouble(), 0.7912);
    EXPECT_EQ(rows.first().value(QStringLiteral("source")).toString(), QStringLiteral("MANUAL"));

    // There is no such currency, so the foreign key refuses the row. The failure comes back in the
    // result with the database's text and is not thrown at the caller.
    const ManualRateResult unknown = service.manual_override_rate(QStringLiteral("XYZ"), 2.0, QDate(2025, 3, 1));
    EXPECT_FALSE(unknown);
    EXPECT_TRUE(unknown.error.contains(QStringLiteral("FOREIGN KEY"))) << unknown.error.toStdString();
}

// Feeds made-up results to the summary, each a code and whether its update worked, so no network
// is involved.
TEST(CurrencySettings, TheRateUpdateReportNamesWhatFailed)
{
    using currency_settings::summarise_rate_update;
    const UserMessage all = summarise_rate_update({{"EUR", true}, {"USD", true}}, QString());
    EXPECT_EQ(all.kind, Kind::Information);
    EXPECT_EQ(all.title, QStringLiteral("Success"));
    EXPECT_EQ(all.text, QStringLiteral("Successfully updated exchange rates for 2 currency/currencies."));

    // One of three worked, hence "1 out of 3". The failed codes are listed in the order in which
    // they were given.
    const UserMessage partial = summarise_rate_update({{"EUR", true}, {"JPY", false}, {"USD", false}}, QString());
    EXPECT_EQ(partial.kind, Kind::Warning);
    EXPECT_EQ(partial.title, QStringLiteral("Partial Success"));
    EXPECT_EQ(partial.text, QStringLiteral("Updated 1 out of 3 currencies.\n\nFailed currencies: JPY, USD"));

    // Shared by two cases: no results at all, and results that all failed. Neither counts as a
    // partial success, and the detail is added only when there is one.
    const QString failed_text =
        QStringLiteral("Failed to update exchange rates. Please check your internet connection and try again.");
    EXPECT_EQ(summarise_rate_update({}, QString()).text, failed_text);
    EXPECT_EQ(summarise_rate_update({{"USD", false}}, QStringLiteral("Could not resolve host")).text,
              failed_text + QStringLiteral("\n\nDetail: Could not resolve host"));
    EXPECT_EQ(summarise_rate_update({}, QString()).title, QStringLiteral("Error"));
}

// Starts with the fixed choices and folders, then reads settings from a new database, saves some
// and reads them back. The location key in use depends on the bool argument.
TEST(BackupSettings, FrequenciesLocationsAndDefaults)
{
    using namespace backup_settings;
    EXPECT_EQ(frequency_choices(),
              (QStringList{"Every hour", "Every 6 hours", "Every 12 hours", "Daily", "Weekly"}));
    // An interval is hours times 3,600,000 ms: 6 hours give 21,600,000 and a week gives
    // 604,800,000, which still fits a 32-bit int. Unknown or empty text falls back to one hour, so
    // a timer never gets an interval of 0 from it.
    const struct {
        const char* text;
        int ms;
    } cases[] = {{"Every hour", 3600000}, {"Every 6 hours", 21600000}, {"Every 12 hours", 43200000},
                 {"Daily", 86400000},     {"Weekly", 604800000},       {"Fortnightly", 3600000},
                 {"", 3600000}};
    for (const auto& c : cases)
        EXPECT_EQ(interval_ms(QString::fromLatin1(c.text)), c.ms) << c.text;

    EXPECT_EQ(location_key(false), QStringLiteral("backup_location"));
    EXPECT_EQ(location_key(true), QStringLiteral("backup_location_exe"));
    EXPECT_EQ(default_backup_folder(), QDir(get_app_data_dir()).filePath(QStringLiteral("Corvella/Backups")));
    {
        // The block limits the packaged layout to the one check inside it, so the settings checks
        // below run without it.
        PackagedLayout layout;
        EXPECT_EQ(default_backup_folder(), QDir(layout.app_data_dir()).filePath(QStringLiteral("Corvella/EXE/Backups")));
    }

    TempDatabase temp;
    // Nothing is stored yet, so each value is its default, and the location is the default folder
    // rather than an empty text.
    Settings fresh = read_settings(temp.db(), false);
    EXPECT_EQ(fresh.location, default_backup_folder());
    EXPECT_FALSE(fresh.auto_backup_enabled);
    EXPECT_EQ(fresh.frequency, QStringLiteral("Every hour"));
    EXPECT_TRUE(fresh.last_backup_time.isEmpty());
    // Reading the settings offers a default folder, but that does not start a timer.
    EXPECT_FALSE(wants_timer(temp.db(), false));

    // The true argument saves the folder under backup_location_exe. The other two choices are
    // stored without such a split.
    ASSERT_TRUE(save_settings(temp.db(), true, QStringLiteral("/backups"), true, QStringLiteral("Daily")).success);
    EXPECT_TRUE(wants_timer(temp.db(), true));
    EXPECT_FALSE(wants_timer(temp.db(), false));  // the other key holds no folder
    const Settings stored = read_settings(temp.db(), true);
    EXPECT_EQ(stored.location, QStringLiteral("/backups"));
    EXPECT_TRUE(stored.auto_backup_enabled);
    EXPECT_EQ(stored.frequency, QStringLiteral("Daily"));
    // The switch is read without regard to case, like the settings for the hidden tabs.
    temp.db().set_app_setting(QStringLiteral("auto_backup_enabled"), QStringLiteral("TRUE"));
    EXPECT_TRUE(read_settings(temp.db(), true).auto_backup_enabled);
}

// Puts 32 backups among files that must be left alone, runs the cleanup twice and then once on a
// folder that does not exist.
TEST(BackupSettings, RetentionKeepsTheNewestThirtyBackupsAndNothingElseIsTouched)
{
    QTemporaryDir dir;
    const QDateTime base(QDate(2025, 1, 1), QTime(12, 0));
    QStringList backups;
    // The names run from 10:00:00 to 10:00:30 while the file times go back a minute per step. So i
    // = 0 has the earliest name but the newest file time, and sorting by file time would delete i
    // = 30 instead. Demo names alternate with plain ones and count towards the same thirty.
    for (int i = 0; i < 31; ++i) {
        // Named in one order, aged in the other: the time in the name decides.
        const QString name = QStringLiteral("bookkeeping%1_backup_20250101_%2.db")
                                 .arg(i % 2 ? QStringLiteral("_demo") : QString())
                                 .arg(100000 + i);
        const QString path = dir.filePath(name);
        write_file(path, "backup");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // Set after the content is written, since writing would change the time again. Qt needs
        // the file open for this call.
        ASSERT_TRUE(file.setFileTime(base.addSecs(-60 * i), QFileDevice::FileModificationTime));
        backups.append(name);
    }
    // The live books, an unrelated database, a safety copy left by a restore, and a name that
    // resembles a backup but lacks the full date and time.
    const QStringList others = {QStringLiteral("bookkeeping.db"), QStringLiteral("customers.db"),
                                QStringLiteral("bookkeeping.db.old_20250101_120000"),
                                QStringLiteral("bookkeeping_backup_2025_01.db")};
    for (const QString& name : others)
        write_file(dir.filePath(name), "keep");
    // A folder with a perfect backup name is neither deleted nor counted. If it were counted,
    // being the oldest, the number deleted would be wrong.
    QDir(dir.path()).mkdir(QStringLiteral("bookkeeping_backup_20000101_000000.db"));
    // No real date in its name (month 13): its file time, older than all, places it.
    const QString undated = QStringLiteral("bookkeeping_backup_20251301_000000.db");
    write_file(dir.filePath(undated), "backup");
    {
        // The block closes the file before the cleanup tries to delete it; on Windows an open file
        // can block that.
        QFile file(dir.filePath(undated));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(base.addYears(-5), QFileDevice::FileModificationTime));
    }

    ConsoleCapture console;
    // 31 dated backups and the undated one make 32, so two must go to leave thirty: the undated
    // one, placed five years back by its file time, and the one named earliest.
    EXPECT_EQ(backup_settings::cleanup_old_backups(dir.path()), 2);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(backups.first())));  // named the earliest
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(undated)));
    // Starts at 1 because the backup at 0 is one of the two deleted.
    for (int i = 1; i < 31; ++i)
        EXPECT_TRUE(QFileInfo::exists(dir.filePath(backups.at(i)))) << backups.at(i).toStdString();
    for (const QString& name : others)
        EXPECT_TRUE(QFileInfo::exists(dir.filePath(name))) << name.toStdString();
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("bookkeeping_backup_20000101_000000.db"))).isDir());
    EXPECT_TRUE(console.contains(QStringLiteral("Cleaned up old backup: ") + backups.first()));
    EXPECT_TRUE(console.contains(QStringLiteral("Backup cleanup: Kept 30 most recent backups, deleted 2 old backups")));

    console.clear();
    // With exactly thirty left the limit is not exceeded, so nothing is deleted and nothing is
    // printed.
    EXPECT_EQ(backup_settings::cleanup_old_backups(dir.path()), 0);
    EXPECT_TRUE(console.lines().isEmpty());
    // A folder that does not exist counts as having nothing to clean up.
    EXPECT_EQ(backup_settings::cleanup_old_backups(dir.filePath(QStringLiteral("missing"))), 0);
}

// The restored books pass every check of the backup but their opening fails (as a file SQLite
// opens read-only did): the old books go back and are opened before the answer is given.
TEST(BackupSettings, RestoredBooksThatDoNotOpenArePutBackBeforeTheAnswer)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("live"));
    const QString db_path = QDir(folder).filePath(QStringLiteral("bookkeeping.db"));
    // The handle is not kept in a variable, so the test holds no connection of its own to the live
    // file when the restore replaces it.
    open_mode_database(QStringLiteral("bookkeeping.db"), folder)
        ->execute(QStringLiteral("UPDATE company_settings SET business_name = 'Current'"));
    const BackupResult backup = BackupRestoreService::backup_database(db_path, dir.path(), QStringLiteral("backup"));
    ASSERT_TRUE(backup.success) << backup.error.toStdString();
    // Changed after the copy was made, so the business name tells which set of books a file holds:
    // "Current" or "From backup".
    SqliteConnection(backup.backup_path)
        .execute(QStringLiteral("UPDATE company_settings SET business_name = 'From backup'"));
    QStringList opened_labels;
    // Stands in for the opener and fails on the first call only. It notes the label of the file it
    // finds at that moment, and the second call opens the books for real.
    const auto failing_once = [&](const QString& name, const QString& in) {
        if (opened_labels.isEmpty()) {
            opened_labels.append(testing_support::database_label(QDir(in).filePath(name)));
            throw DatabaseOpenError(QDir(in).filePath(name), QStringLiteral("attempt to write a readonly database"),
                                    false);
        }
        return open_mode_database(name, in);
    };

    const backup_settings::RestoreOutcome outcome = backup_settings::restore_and_open(backup.backup_path, db_path,
                                                                                      failing_once);

    // The first attempt to open met the restored file, so the books had really been exchanged
    // before the failure. A single "Current" here would mean that the restore never took place.
    EXPECT_EQ(opened_labels, QStringList{QStringLiteral("From backup")});
    EXPECT_FALSE(outcome.success);
    // The opener's own message stands in the middle, followed by the assurance about the old
    // books. The path is in native form, so it has to be converted here as well.
    EXPECT_EQ(outcome.error, QStringLiteral("The restored books could not be opened: The database file ") +
                                 QDir::toNativeSeparators(db_path) +
                                 QStringLiteral(" cannot be opened: attempt to write a readonly database.\n\n"
                                                "Your books were put back as they were before the restore."));
    // The restore has failed, yet the caller still gets an open database. Without it the program
    // would have no books to go on with.
    ASSERT_TRUE(outcome.db);
    EXPECT_EQ(outcome.db->get_company_settings()->value(QStringLiteral("business_name")).toString(),
              QStringLiteral("Current"));
    // The copy set aside before the restore remains after the books are put back, and there is
    // exactly one.
    const QStringList safety = QDir(folder).entryList({QStringLiteral("bookkeeping.db.old_*")}, QDir::Files);
    ASSERT_EQ(safety.size(), 1);
    EXPECT_EQ(testing_support::database_label(QDir(folder).filePath(safety.first())), QStringLiteral("Current"));
}

// Goes through the three outcomes: nothing to do, a backup made, and an attempt that failed.
TEST(BackupSettings, AnAutomaticBackupCopiesRecordsItsTimeAndReportsAFailure)
{
    TempDatabase temp(QStringLiteral("bookkeeping.db"));
    QTemporaryDir dir;
    // Fixes the time for as long as the object lives. 6 May 2025, 07:08:09 becomes 20250506_070809
    // in the file name and "2025-05-06 07:08:09" in the stored setting.
    const FixedClock clock(QDateTime(QDate(2025, 5, 6), QTime(7, 8, 9)));

    // Without a stored folder the backup is not even tried. The default folder that the settings
    // page shows is not used in its place.
    EXPECT_FALSE(backup_settings::perform_auto_backup(temp.db(), false).ran);  // no folder stored

    temp.db().set_app_setting(QStringLiteral("backup_location"), dir.path());
    const backup_settings::AutoBackupResult done = backup_settings::perform_auto_backup(temp.db(), false);
    ASSERT_TRUE(done.success) << done.error.toStdString();
    EXPECT_EQ(QFileInfo(done.backup_path).fileName(), QStringLiteral("bookkeeping_backup_20250506_070809.db"));
    EXPECT_TRUE(QFileInfo(done.backup_path).isFile());
    EXPECT_EQ(temp.db().get_app_setting(QStringLiteral("last_backup_time")), QStringLiteral("2025-05-06 07:08:09"));

    // A folder that cannot be made: a file stands in its way.
    const QString blocked = dir.filePath(QStringLiteral("blocked"));
    write_file(blocked, "x");
    temp.db().set_app_setting(QStringLiteral("backup_location"), QString(blocked + QStringLiteral("/inner")));
    ConsoleCapture console;
    const backup_settings::AutoBackupResult failed = backup_settings::perform_auto_backup(temp.db(), false);
    // ran tells a failed attempt from one that was not due, so the caller knows whether there is
    // an error to report.
    EXPECT_TRUE(failed.ran);
    EXPECT_FALSE(failed.success);
    EXPECT_FALSE(failed.error.isEmpty());
    EXPECT_TRUE(console.contains(QStringLiteral("Warning: Auto-backup failed: ") + failed.error)) << console.text().toStdString();
}

namespace {

// Sets the file's modification time. The asserts only leave this helper, not the test that called
// it, so a failure is recorded but the test goes on. Call it after the file is written: ReadWrite
// would create a missing file, and later writing would change the time.
void set_modified(const QString& path, const QDateTime& when)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
}

}  // namespace

// The books stay in a write-ahead log while the program runs, so their file's time stands still
// between checkpoints: a backup made today carries an older file time than last week's backups.
// The newest thirty go by when they were made, and the one just made is always among them.
TEST(BackupSettings, AnAutomaticBackupIsKeptAndTheOldestGoesWhateverTheBooksFileTime)
{
    struct Case {
        const char* what;
        QDate first_earlier;  // the earlier backups are named one a day from here
        const char* removed;
    };
    // Both cases run at a fixed 31 December 2026. In the first, the names run from 1 to 30
    // December, so the new backup is the latest. In the second, all thirty names lie in 2030 and
    // the new one is the earliest by name.
    const Case cases[] = {
        {"thirty earlier backups, made after the book's file last changed", QDate(2026, 12, 1),
         "bookkeeping_backup_20261201_080000.db"},
        // A clock once set years ahead named these: the backup made now still stays.
        {"thirty backups named after today", QDate(2030, 1, 1), "bookkeeping_backup_20300101_080000.db"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh database and folder for each case, so the thirty files of one do not count in
        // the other.
        TempDatabase temp(QStringLiteral("bookkeeping.db"));
        QTemporaryDir dir;
        temp.db().set_app_setting(QStringLiteral("backup_location"), dir.path());
        QStringList earlier;
        for (int day = 0; day < 30; ++day) {
            const QDateTime made(c.first_earlier.addDays(day), QTime(8, 0));
            const QString name = QStringLiteral("bookkeeping_backup_%1.db").arg(made.toString(QStringLiteral("yyyyMMdd_HHmmss")));
            write_file(dir.filePath(name), "backup");
            // Spreads the file times over half an hour on 30 December in the same order as the
            // names, all later than the time given to the books below.
            set_modified(dir.filePath(name), QDateTime(QDate(2026, 12, 30), QTime(8, 0)).addSecs(60 * day));
            earlier.append(name);
        }
        // Makes the books look a month older than each earlier backup. If age were taken from file
        // times and the copy kept this one, the new backup would be the first to be deleted.
        set_modified(temp.path(), QDateTime(QDate(2026, 11, 30), QTime(8, 0)));

        const FixedClock clock(QDateTime(QDate(2026, 12, 31), QTime(9, 0)));
        const backup_settings::AutoBackupResult done = backup_settings::perform_auto_backup(temp.db(), false);
        ASSERT_TRUE(done.success) << done.error.toStdString();

        EXPECT_EQ(QFileInfo(done.backup_path).fileName(), QStringLiteral("bookkeeping_backup_20261231_090000.db"));
        EXPECT_TRUE(QFileInfo::exists(done.backup_path));
        // The earliest name among the earlier backups goes. In the 2030 case the new backup would
        // be earlier still, but it is exempt, so 1 January 2030 is removed in its place.
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(QString::fromLatin1(c.removed))));
        for (const QString& name : earlier.mid(1))
            EXPECT_TRUE(QFileInfo::exists(dir.filePath(name))) << name.toStdString();
        // Thirty earlier backups plus the new one less the one removed.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 30);
    }
}

// Each automatic backup of damaged books would push a sound one out of the thirty kept.
TEST(BackupSettings, AnAutomaticBackupOfDamagedBooksIsNotMadeAndTheEarlierOnesStay)
{
    TempDatabase temp(QStringLiteral("bookkeeping.db"));
    QTemporaryDir dir;
    temp.db().set_app_setting(QStringLiteral("backup_location"), dir.path());
    QStringList earlier;
    // One backup for each place that is kept, so a single new backup would be enough to push one
    // out.
    for (int day = 1; day <= backup_settings::kBackupsKept; ++day) {
        // The day is padded to two digits, so the order of the list is also the order by name that
        // the folder listing is compared with below.
        earlier.append(QStringLiteral("bookkeeping_backup_202501%1_120000.db").arg(day, 2, 10, QLatin1Char('0')));
        write_file(dir.filePath(earlier.last()), "a sound backup");
    }
    // The database itself is left intact. The file beside it, named after the books with -damaged
    // added, marks them as damaged, and its text without the line end appears in the message.
    write_file(temp.db().db_path() + QStringLiteral("-damaged"), "database disk image is malformed\n");
    ConsoleCapture console;

    const backup_settings::AutoBackupResult result = backup_settings::perform_auto_backup(temp.db(), false);

    EXPECT_TRUE(result.ran);
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.error, QStringLiteral("The database file ") + QDir::toNativeSeparators(temp.db().db_path()) +
                                QStringLiteral(" is damaged (database disk image is malformed), so no backup was made: "
                                               "it would copy the damage. Your earlier backups are kept as they are."));
    EXPECT_TRUE(console.contains(QStringLiteral("Warning: Auto-backup failed: ") + result.error));
    // Compares the whole listing, so neither a new file nor a missing old one would go unnoticed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files, QDir::Name), earlier);
    // The time of the last backup is written only when one was made; otherwise the page would show
    // a backup that does not exist.
    EXPECT_TRUE(temp.db().get_app_setting(QStringLiteral("last_backup_time")).isEmpty());
}

// Checks the rule itself, the cleaning of a pasted password, and the message for a wrong one.
TEST(SmtpSettings, AppPasswordRuleForTheTwoWebMailProviders)
{
    using smtp_settings::AppPasswordCheck;
    // The provider is found by text within the server name, whatever its case, so
    // smtp.live-hotmail.example falls under the rule while smtp.office365.com does not. Sixteen
    // characters are expected: 12 are too few, and 16 with spaces or dashes among them are
    // reported as having separators. Other servers accept any password.
    const struct {
        const char* server;
        const char* password;
        AppPasswordCheck check;
    } cases[] = {
        {"smtp.gmail.com", "abcdefghijkl", AppPasswordCheck::WrongLength},
        {"smtp.gmail.com", "abcdefghijklmnop", AppPasswordCheck::Fine},
        {"smtp.gmail.com", "abcd efgh ijkl mnop", AppPasswordCheck::HasSeparators},
        {"SMTP-MAIL.OUTLOOK.COM", "abcd-efgh-ijkl-mnop", AppPasswordCheck::HasSeparators},
        {"smtp.live-hotmail.example", "short", AppPasswordCheck::WrongLength},
        {"mail.example.com", "short", AppPasswordCheck::Fine},
        {"smtp.office365.com", "short", AppPasswordCheck::Fine},
    };
    for (const auto& c : cases)
        EXPECT_EQ(smtp_settings::check_app_password(QString::fromLatin1(c.server), QString::fromLatin1(c.password)),
                  c.check)
            << c.server << " " << c.password;
    EXPECT_EQ(smtp_settings::cleaned_password(QStringLiteral("abcd efgh-ijkl mnop")), QStringLiteral("abcdefghijklmnop"));

    const UserMessage invalid = smtp_settings::invalid_app_password_message(QStringLiteral("abc def-ghij"));
    EXPECT_EQ(invalid.title, QStringLiteral("Invalid App Password Format"));
    // Spaces and dashes are not counted: "abc def-ghij" has 3 + 3 + 4 = 10. The message gives the
    // length only and must not show any part of the password.
    EXPECT_TRUE(invalid.text.contains(QStringLiteral("has 10 characters")));
    EXPECT_FALSE(invalid.text.contains(QStringLiteral("abc")));
}

// Turns a form into connection settings without connecting and compares each field.
TEST(SmtpSettings, TheTestConnectsAsTheSenderWouldWithItsOwnTimeOuts)
{
    // Port 465 always means TLS from the start and 587 always means STARTTLS, whatever the tick
    // box says. On another port, such as 25, the box decides between STARTTLS and a plain
    // connection.
    const struct {
        int port;
        bool use_tls;
        SmtpSecurity security;
    } cases[] = {
        {465, false, SmtpSecurity::ImplicitTls}, {465, true, SmtpSecurity::ImplicitTls},
        {587, false, SmtpSecurity::StartTls},    {587, true, SmtpSecurity::StartTls},
        {25, true, SmtpSecurity::StartTls},      {25, false, SmtpSecurity::Plain},
    };
    for (const auto& c : cases) {
        smtp_settings::Form form;
        form.server = QStringLiteral(" mail.example.com ");
        form.username = QStringLiteral(" me@example.com ");
        form.password = QStringLiteral(" pass ");
        form.port = c.port;
        form.use_tls = c.use_tls;
        const SmtpServerSettings settings = smtp_settings::connection_test_settings(form);
        EXPECT_EQ(settings.security, c.security) << c.port << c.use_tls;
        EXPECT_EQ(settings.host, QStringLiteral("mail.example.com"));
        EXPECT_EQ(settings.username, QStringLiteral("me@example.com"));
        // The server and the user name are trimmed, but the password is not, since a space can be
        // part of it.
        EXPECT_EQ(settings.password, QStringLiteral(" pass "));
        EXPECT_EQ(settings.connect_timeout_seconds, 15);
        EXPECT_EQ(settings.reply_timeout_seconds, 15);
        EXPECT_TRUE(settings.tls.verify_peer);
    }
    // The other fields keep their defaults; only the choice to skip the certificate check matters
    // here.
    smtp_settings::Form insecure;
    insecure.skip_ssl_verify = true;
    EXPECT_FALSE(smtp_settings::connection_test_settings(insecure).tls.verify_peer);
}

// Maps made-up failures to the message the user sees, without a server. Title and guidance depend
// on the kind of failure, the provider and codes found in the error text.
TEST(SmtpSettings, TestOutcomesGiveTitlesAndGuidanceByProviderAndFailure)
{
    // Builds the form and the result that a real test would have left behind. The user name and
    // the TLS choice stay at their defaults, as the cases vary only the server, port, password and
    // failure.
    auto outcome = [](const char* server, int port, const char* password, SmtpFailure failure, const char* error) {
        smtp_settings::Form form;
        form.server = QString::fromLatin1(server);
        form.port = port;
        form.password = QString::fromLatin1(password);
        SmtpResult result;
        result.failure = failure;
        result.error_text = QString::fromLatin1(error);
        return smtp_settings::describe_test_outcome(form, result);
    };
    const char* outlook = "smtp-mail.outlook.com";
    const char* gmail = "smtp.gmail.com";
    const char* other = "mail.example.com";
    const auto auth = SmtpFailure::AuthenticationFailed;
    // The messages are made while the table is filled. Outlook and Gmail get their own guidance
    // only when the error looks like a refused login: with 454 even Gmail gets the general text.
    // The codes 535, 5.7.139 and 5.7.3 are recognised, and an Outlook refusal without one says
    // "Unknown".
    const struct {
        UserMessage message;
        const char* title;
        // An empty text here or in the next field checks nothing, since every string starts with
        // it and contains it. Several rows repeat one outcome to look for different parts of the
        // same message.
        const char* text_start;
        // For "my account pw" the message says 11 characters: 13 typed less two spaces.
        const char* contains;
    } cases[] = {
        {outcome(other, 587, "x", SmtpFailure::None, ""), "Success", "Email connection test successful!", ""},
        {outcome(outlook, 587, "abcdefghijklmnop", auth, "Login denied (535 5.7.3 Authentication unsuccessful)"),
         "Authentication Failed", "❌ Outlook/Hotmail Authentication Failed (Error 535)", "Error Code: 535"},
        {outcome(outlook, 587, "abcdefghijklmnop", auth, "Login denied (535 5.7.3 Authentication unsuccessful)"),
         "Authentication Failed", "", "✓ Password length is correct (16 characters)."},
        {outcome(outlook, 587, "my account pw", auth, "Login denied (5.7.139 Authentication unsuccessful)"),
         "Authentication Failed", "", "Error Code: 5.7.139"},
        {outcome(outlook, 587, "my account pw", auth, "Login denied (5.7.139 Authentication unsuccessful)"),
         "Authentication Failed", "", "Your password has 11 characters"},
        {outcome(outlook, 587, "my account pw", auth, "Login denied (5.7.139 Authentication unsuccessful)"),
         "Authentication Failed", "", "contains spaces or dashes"},
        {outcome(outlook, 587, "x", auth, "Login denied (Basic authentication is disabled)"), "Authentication Failed",
         "", "Error Code: Unknown"},
        {outcome(gmail, 587, "x", auth, "Login denied (5.7.3 bad)"), "Authentication Failed",
         "❌ Gmail Authentication Failed", "https://myaccount.google.com/apppasswords"},
        {outcome(other, 587, "x", auth, "Login denied (535 nope)"), "Authentication Failed",
         "Authentication Failed\n\nThis email provider may require an App Password", "Error details: Login denied (535 nope)"},
        {outcome(other, 587, "x", auth, "Login denied (454 try later)"), "Authentication Failed",
         "Authentication Failed\n\nError: Login denied (454 try later)\n\nPlease check:", ""},
        {outcome(gmail, 587, "x", auth, "Login denied (454 try later)"), "Authentication Failed",
         "Authentication Failed\n\nError: ", ""},
        {outcome(outlook, 587, "x", SmtpFailure::StartTlsUnavailable, "STARTTLS not supported."), "TLS Not Supported",
         "Server smtp-mail.outlook.com does not support STARTTLS.\nPlease ensure you're using port 587 with TLS enabled.",
         ""},
        {outcome(other, 587, "x", SmtpFailure::StartTlsUnavailable, "STARTTLS not supported."), "SMTP Error",
         "SMTP connection error:\nSTARTTLS not supported.", ""},
        {outcome(other, 25, "x", SmtpFailure::BadGreeting, "Weird server reply (554 No service)"), "SMTP Error",
         "SMTP connection error:\nWeird server reply", ""},
        {outcome(other, 25, "x", SmtpFailure::ConnectionLost, "Server reply timeout"), "Connection Timeout",
         "Could not connect to mail.example.com:25\n\nPlease check:", ""},
        {outcome(other, 25, "x", SmtpFailure::Network, "Failed to connect to 127.0.0.1 port 25: Connection refused"),
         "Connection Error", "Could not connect to mail.example.com:25\n\nPlease check:\n• Server address and port", ""},
        {outcome(other, 25, "x", SmtpFailure::Network, "SSL certificate problem: self-signed certificate"),
         "Connection Error", "Email connection test failed:\nSSL certificate problem", ""},
        {outcome(other, 25, "x", SmtpFailure::PlainLoginRefused, "Refusing to send your password"), "Connection Error",
         "Email connection test failed:\nRefusing to send your password", ""},
    };
    for (const auto& c : cases) {
        // The expected texts hold symbols such as ❌ and ✓ that take several bytes in UTF-8;
        // fromLatin1 would turn each byte into a character of its own.
        EXPECT_EQ(c.message.title, QString::fromUtf8(c.title)) << c.message.text.toStdString();
        EXPECT_TRUE(c.message.text.startsWith(QString::fromUtf8(c.text_start))) << c.message.text.toStdString();
        EXPECT_TRUE(c.message.text.contains(QString::fromUtf8(c.contains))) << c.message.text.toStdString();
        // Success is the only outcome shown as information. Each failure is a warning, whatever
        // its title.
        EXPECT_EQ(c.message.kind, QString::fromUtf8(c.title) == QLatin1String("Success") ? Kind::Information : Kind::Warning);
        // Checked for each row: a message may describe the password by its length or its
        // separators but never quote it.
        EXPECT_FALSE(c.message.text.contains(QStringLiteral("abcdefghijklmnop")));
        EXPECT_FALSE(c.message.text.contains(QStringLiteral("my account pw")));
    }
}

// Runs the whole path against two local servers, from the form through the settings and the
// client's login to the message shown.
TEST(SmtpSettings, TheConnectionTestPassesOnlyWhenTheServerAcceptedTheLoginAndSaysWhyNot)
{
    using testing_support::LocalSmtpServer;
    const QString user = QStringLiteral("books@example.com");
    const QString password = QStringLiteral("Tq5!smtp-secret-77");
    // Accepts connections but offers no login, so no password can be checked here. If a connection
    // alone counted as success, the right password and a guess would both pass.
    LocalSmtpServer no_login(LocalSmtpServer::Mode::NoAuth, user, password);
    LocalSmtpServer checking(LocalSmtpServer::Mode::Plain, user, password);
    ASSERT_TRUE(no_login.is_running()) << no_login.start_error().toStdString();
    ASSERT_TRUE(checking.is_running()) << checking.start_error().toStdString();
    // Plain connections to this machine, as "Use TLS" unticked on another port gives.
    const auto test = [&](int port, const QString& typed) {
        smtp_settings::Form form;
        form.server = QStringLiteral("127.0.0.1");
        form.port = port;
        form.username = user;
        form.password = typed;
        form.use_tls = false;
        return smtp_settings::describe_test_outcome(
            form, SmtpClient(smtp_settings::connection_test_settings(form)).test_login());
    };
    // The first two rows differ only in the password and must give the same failure. The last two
    // use the server that does check, where only the right password succeeds. The 535 text is left
    // open because the server's own words follow it.
    const struct {
        int port;
        QString password;
        const char* title;
        const char* contains;
    } cases[] = {
        {no_login.port(), password, "Authentication Failed", "the server offered no login"},
        {no_login.port(), QStringLiteral("any guess at all"), "Authentication Failed", "the server offered no login"},
        {checking.port(), QStringLiteral("not-the-password"), "Authentication Failed", "Error details: Login refused (535 "},
        {checking.port(), password, "Success", "Email connection test successful!"},
    };
    for (const auto& c : cases) {
        const UserMessage message = test(c.port, c.password);
        EXPECT_EQ(message.title, QString::fromLatin1(c.title)) << message.text.toStdString();
        EXPECT_TRUE(message.text.contains(QString::fromLatin1(c.contains))) << message.text.toStdString();
        // Looks for the password typed in that row, right or wrong, so no error text from the
        // server or the client may carry it into the message.
        EXPECT_FALSE(message.text.contains(c.password));
    }
    // The test stops after the login, so neither server received a mail, not even in the
    // successful case.
    EXPECT_EQ(no_login.message_count() + checking.message_count(), 0);
}
