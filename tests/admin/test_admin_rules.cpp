// The admin page's rules, headless on temporary databases.
#include "core/passwords.h"
#include "ledger/numbering.h"
#include "services/admin/document_customisation.h"
#include "services/admin/numbering_settings.h"
#include "services/admin/users.h"
#include "services/admin/year_end.h"
#include "services/shell/user_accounts.h"
#include "support/fixtures.h"
#include "support/ledger_book.h"
#include "support/user_fixtures.h"

#include <gtest/gtest.h>

using testing_support::LedgerBook;
using testing_support::TempDatabase;
using testing_support::add_user;
using testing_support::stored_hash_of;

namespace {

// Each test builds a fresh database through TempDatabase or LedgerBook, calls the admin functions
// directly and compares the messages and results they return with exact expected texts. Where
// storage matters, it then reads the tables back, through setting(), stored_hash_of() or a plain
// query, so a result that reports success is also checked against what was written. Within a test
// the steps build on each other: later expectations rely on rows, settings and triggers left by
// earlier ones, so reordering them changes what is proved. Failed saves are produced with SQLite
// triggers that abort one chosen insert, after which the tests expect the earlier values to be
// intact.
qint64 add_customer(DatabaseService& db)
{
    return db.execute_return_id(QStringLiteral("INSERT INTO customers (code, name) VALUES ('C1', 'Ann')"));
}

// Number, date and status go in exactly as given, so a test can store an empty number, an
// unreadable date or another date format. The due date is fixed because the draft checks here turn
// on the invoice date alone.
void add_invoice(DatabaseService& db, qint64 customer, const QString& number, const QString& date,
                 const QString& status = QStringLiteral("Draft"))
{
    db.execute(QStringLiteral("INSERT INTO sales_invoices (invoice_number, customer_id, invoice_date, due_date, status) "
                              "VALUES (?, ?, ?, '2099-01-01', ?)"),
               {number, customer, date, status});
}

// Makes the write of one settings key fail, as a full disk would.
void refuse_setting(DatabaseService& db, const QString& key)
{
    // The key is joined into the SQL text because SQLite does not accept bound parameters inside a
    // trigger, so it must not contain a single quote. The trigger name is fixed, so a database can
    // take this helper once. A BEFORE INSERT trigger also fires when an upsert meets an existing
    // key, which lets it block keys that were saved earlier.
    db.execute(QStringLiteral("CREATE TRIGGER refuse_setting BEFORE INSERT ON app_settings WHEN NEW.setting_key = '") +
               key + QStringLiteral("' BEGIN SELECT RAISE(ABORT, 'injected failure'); END"));
}

// The fallback text is one that no test stores, so a key that was never written shows up as
// "(absent)" and cannot pass for a default value.
QString setting(DatabaseService& db, const QString& key) { return db.get_app_setting(key, QStringLiteral("(absent)")); }

}  // namespace

TEST(AdminYearEnd, DatesAreReadAsDayMonthYearOrAsTheirFirstTenCharacters)
{
    // These cover a day the month does not have, a month 13, a two-digit year, month before day,
    // and slashes with the year first. Each must give an empty result and not a date moved to the
    // nearest valid one.
    for (const char* bad : {"", "   ", "31/02/2024", "2024-13-01", "31/12/24", "12/31/2024", "2024/12/31", "tomorrow"})
        EXPECT_FALSE(admin_year_end::parse_date_to_ymd(QString::fromLatin1(bad)).has_value()) << bad;
    // The ISO form may carry a time, since what follows the tenth character is ignored. The last
    // case also needs the outer spaces removed first: cut straight to ten characters it would be "
    // 2025-01-0", which is no date.
    for (const char* good : {"1/1/2025", "01/01/2025", "2025-01-01", "2025-01-01 10:00", " 2025-01-01T00:00 "}) {
        const auto date = admin_year_end::parse_date_to_ymd(QString::fromLatin1(good));
        ASSERT_TRUE(date.has_value()) << good;
        // Both output forms are zero-padded, so "1/1/2025" gives the same two texts as the ISO
        // inputs. The ymd form goes to the database calls, the dmy form into messages.
        EXPECT_EQ(date->ymd, QStringLiteral("2025-01-01")) << good;
        EXPECT_EQ(date->dmy, QStringLiteral("01/01/2025")) << good;
    }
}

TEST(AdminYearEnd, DraftsOnOrBeforeTheYearEndAreListedTwentyAtMost)
{
    TempDatabase temp;
    DatabaseService& db = temp.db();
    const qint64 customer = add_customer(db);
    // The padding to five digits gives INV-00001 to INV-00024, all inside the period. That is four
    // more than the warning will name, so the cut-off is exercised.
    for (int i = 1; i <= 24; ++i)
        add_invoice(db, customer, QStringLiteral("INV-%1").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("2024-12-01"));
    // Dated on the year-end day itself, which counts as inside the period. Compared as plain text,
    // "31/12/2024" would sort after "2024-12-31" and drop out, so this row shows that stored dates
    // are parsed before they are compared.
    add_invoice(db, customer, QStringLiteral("INV-00025"), QStringLiteral("31/12/2024"), QStringLiteral("Draft/Unposted"));
    add_invoice(db, customer, QStringLiteral("INV-00026"), QStringLiteral("2025-01-01"));   // the day after
    add_invoice(db, customer, QStringLiteral("INV-00027"), QString());                       // no date
    add_invoice(db, customer, QStringLiteral("INV-00028"), QStringLiteral("soon"));          // unreadable
    // The date lies inside the period, so the status alone keeps this one out.
    add_invoice(db, customer, QStringLiteral("INV-00029"), QStringLiteral("2024-06-01"), QStringLiteral("Invoiced"));
    add_invoice(db, customer, QString(), QStringLiteral("2024-06-01"));

    QVector<admin_year_end::DraftInvoice> drafts =
        admin_year_end::draft_sales_invoices_on_or_before(db, QStringLiteral("2024-12-31"));
    // 24 numbered drafts, the one dated 31/12/2024 and the one without a number make 26. The limit
    // of twenty belongs to the warning text, not to this list.
    ASSERT_EQ(drafts.size(), 26);
    EXPECT_EQ(drafts.at(24).number, QStringLiteral("INV-00025"));
    // The date is handed back as it was stored, not converted to ISO form.
    EXPECT_EQ(drafts.at(24).date_text, QStringLiteral("31/12/2024"));
    // A draft without a number still needs something to be recognised by, so its label starts with
    // "ID " instead of being blank.
    EXPECT_TRUE(drafts.last().number.startsWith(QStringLiteral("ID ")));

    // Deleted ones are left out where the table has the flag.
    db.execute(QStringLiteral("ALTER TABLE sales_invoices ADD COLUMN is_deleted BOOLEAN DEFAULT 0"));
    // This flags the draft without a number, taking the list from 26 to 25. The same call worked
    // before the column existed, so the function has to cope with both table layouts on one
    // database.
    db.execute(QStringLiteral("UPDATE sales_invoices SET is_deleted = 1 WHERE invoice_number = ''"));
    drafts = admin_year_end::draft_sales_invoices_on_or_before(db, QStringLiteral("2024-12-31"));
    ASSERT_EQ(drafts.size(), 25);

    const ChoiceMessage warning = admin_year_end::draft_invoice_warning(drafts);
    EXPECT_EQ(warning.title, QStringLiteral("Draft sales invoices in period"));
    EXPECT_TRUE(warning.text.startsWith(
        QStringLiteral("There are 25 draft sales invoice(s) dated on or before the year-end date:\n\n"
                       "• INV-00001 (date: 2024-12-01)\n")));
    // With 25 drafts, the first 20 are named and the rest are summed up as 25 - 20 = 5 more.
    // INV-00021 is the first one cut, hence the next check.
    EXPECT_TRUE(warning.text.contains(QStringLiteral("• INV-00020 (date: 2024-12-01)\n• ... and 5 more\n\nAfter year-end")));
    EXPECT_FALSE(warning.text.contains(QStringLiteral("INV-00021")));
    EXPECT_EQ(warning.informative_text,
              QStringLiteral("Do you want to cancel and go to Sales Ledger to mark them as sent first, or continue "
                             "with year-end anyway?"));
    ASSERT_EQ(warning.buttons.size(), 2);
    EXPECT_EQ(warning.buttons.at(0).text, QStringLiteral("Cancel – go to Sales Ledger"));
    EXPECT_EQ(warning.buttons.at(1).text, QStringLiteral("Continue with year-end"));
    // Default and escape both point at button 0, the cancelling one, so pressing Enter or Esc
    // never goes on with the year-end.
    EXPECT_EQ(warning.default_button, 0);
    EXPECT_EQ(warning.escape_button, 0);

    // Without the table the answer is an empty list and not an error, so the check does not stop a
    // year-end on such a database.
    db.execute(QStringLiteral("DROP TABLE sales_invoices"));
    EXPECT_TRUE(admin_year_end::draft_sales_invoices_on_or_before(db, QStringLiteral("2024-12-31")).isEmpty());
}

TEST(AdminYearEnd, ClosingsChainAndOnlyTheLatestIsReversed)
{
    LedgerBook book;
    DatabaseService& db = book.db();
    // Each line is an account, a debit and a credit, and the two sides balance. Sales of 800 make
    // 2023 a profit, and rent of 1,234.50 makes 2024 a loss.
    book.add_journal(QStringLiteral("2023-06-01"), {{LedgerBook::current_account(), 800, 0}, {LedgerBook::sales(), 0, 800}});
    book.add_journal(QStringLiteral("2024-03-01"), {{LedgerBook::rent(), 1234.5, 0}, {LedgerBook::current_account(), 0, 1234.5}});
    EXPECT_EQ(admin_year_end::latest_closing_html(db),
              QStringLiteral("<b>No year-end closing has been performed.</b><br><br>All periods are currently open."));

    const auto y2023 = *admin_year_end::parse_date_to_ymd(QStringLiteral("31/12/2023"));
    const auto y2024 = *admin_year_end::parse_date_to_ymd(QStringLiteral("2024-12-31"));
    // 2023 has to be closed first. Its closing takes the 800 of sales out of the result, so 2024
    // shows the full loss of 1,234.50; taken together the two years would give 434.50.
    const YearEndClosingResult first = db.perform_year_end_closing(y2023.ymd);
    ASSERT_TRUE(first.ok) << first.message.toStdString();
    const YearEndClosingResult second = db.perform_year_end_closing(y2024.ymd);
    ASSERT_TRUE(second.ok) << second.message.toStdString();
    const UserMessage done = admin_year_end::closing_outcome(y2024, second);
    EXPECT_EQ(done.title, QStringLiteral("Year-End Closing Complete"));
    EXPECT_TRUE(done.text.startsWith(QStringLiteral("Year ending 31/12/2024 has been successfully closed.\n\nClosing journal "
                                                    "entry created (ID: %1)")
                                         .arg(second.journal_entry_id)));

    const QString panel = admin_year_end::latest_closing_html(db);
    EXPECT_TRUE(panel.contains(QStringLiteral("Date: 31/12/2024<br>Net Loss: £1,234.50<br>Journal Entry ID: %1")
                                   .arg(second.journal_entry_id)))
        << panel.toStdString();
    EXPECT_TRUE(panel.contains(QStringLiteral("Transactions dated on or before 31/12/2024 cannot be modified.")));

    // Closing the same year twice is refused by the database service. Its own message, with the
    // date in ISO form, is passed on behind the "Failed to close year:" line.
    const UserMessage again = admin_year_end::closing_outcome(y2024, db.perform_year_end_closing(y2024.ymd));
    EXPECT_EQ(again.title, QStringLiteral("Closing Failed"));
    EXPECT_EQ(again.text, QStringLiteral("Failed to close year:\nYear ending 2024-12-31 has already been closed."));
    // A default-constructed result counts as failed and has no message, so the text falls back to
    // "Unknown error" and does not end in a blank line.
    EXPECT_EQ(admin_year_end::closing_outcome(y2024, YearEndClosingResult{}).text,
              QStringLiteral("Failed to close year:\nUnknown error"));

    // check_reversal returns a message when the reversal is refused and nothing when it may go
    // ahead. 2023 is closed, but a later closing stands on top of it, so it is refused and the
    // latest date is named.
    const std::optional<UserMessage> not_latest = admin_year_end::check_reversal(db, y2023);
    ASSERT_TRUE(not_latest.has_value());
    EXPECT_EQ(not_latest->title, QStringLiteral("Closing Not Found"));
    EXPECT_EQ(not_latest->text, QStringLiteral("No closing found for 31/12/2023.\n\nLatest closing: 2024-12-31"));

    EXPECT_FALSE(admin_year_end::check_reversal(db, y2024).has_value());
    EXPECT_EQ(admin_year_end::reversal_outcome(y2024, db.reverse_year_end_closing(y2024.ymd)).title,
              QStringLiteral("Reversal Complete"));
    // With 2024 reversed, the 2023 closing is the latest again, which is why the check that
    // refused it above now lets it through.
    EXPECT_TRUE(admin_year_end::latest_closing_html(db).contains(QStringLiteral("Date: 31/12/2023<br>Net Profit: £800.00")));
    EXPECT_FALSE(admin_year_end::check_reversal(db, y2023).has_value());
    ASSERT_TRUE(db.reverse_year_end_closing(y2023.ymd).ok);
    EXPECT_TRUE(admin_year_end::latest_closing_html(db).contains(QStringLiteral("No year-end closing has been performed.")));
    // After both reversals there is no latest closing to name, so the message says "None" in place
    // of a date.
    EXPECT_EQ(admin_year_end::check_reversal(db, y2023)->text,
              QStringLiteral("No closing found for 31/12/2023.\n\nLatest closing: None"));
}

TEST(AdminUsers, NewUsersAreCheckedAndStoredWithTodaysHash)
{
    TempDatabase temp;
    DatabaseService& db = temp.db();
    // This creates the user "admin", which the duplicate-name cases below depend on.
    user_accounts::ensure_default_admin_user(db);
    EXPECT_EQ(user_admin::get_user_count(db), 1);

    const struct {
        const char* username;
        const char* password;
        const char* refusal;
    } cases[] = {
        {"  ", "x", "Username is required."},
        {"clerk", "", "Password is required."},
        {"admin", "x", "Username already exists."},
        {" admin ", "x", "Username already exists."},
        {"Admin", "x", nullptr},
    };
    // A null refusal marks a name that must be accepted. " admin " clashes because spaces are
    // trimmed before the lookup, while "Admin" passes because names are compared with regard to
    // case.
    for (const auto& c : cases) {
        const auto refusal =
            user_admin::check_new_user(db, QString::fromLatin1(c.username), QString::fromLatin1(c.password));
        if (!c.refusal) {
            EXPECT_FALSE(refusal.has_value()) << c.username;
            continue;
        }
        ASSERT_TRUE(refusal.has_value()) << c.username;
        EXPECT_EQ(refusal->title, QStringLiteral("Validation Error"));
        EXPECT_EQ(refusal->text, QString::fromLatin1(c.refusal));
    }

    // User name and full name are stored trimmed, so later lookups use "Admin" and "Ann". The
    // space inside the password is part of it and must survive, as the sign-in below shows.
    ASSERT_TRUE(user_admin::add_user(db, QStringLiteral(" Admin "), QStringLiteral("pa ss"), QStringLiteral(" Ann "),
                                     QStringLiteral("Read Only"))
                    .success);
    const QString hash = stored_hash_of(db, QStringLiteral("Admin"));
    // An encoded Argon2 hash begins with the name of its variant, so the prefix tells which
    // algorithm was used without knowing the random salt.
    EXPECT_TRUE(hash.startsWith(QStringLiteral("$argon2id$")));
    EXPECT_TRUE(user_accounts::authenticate(db, QStringLiteral("Admin"), QStringLiteral("pa ss")).succeeded());
    const QVector<user_admin::UserRow> users = user_admin::load_users(db);
    ASSERT_EQ(users.size(), 2);
    EXPECT_EQ(users.last().full_name, QStringLiteral("Ann"));
    EXPECT_EQ(users.last().role, QStringLiteral("Read Only"));
    EXPECT_TRUE(users.last().active);

    // Editing with a blank password keeps the hash; a new one replaces it.
    const qint64 id = users.last().id;
    // The false switches the account off and the empty password means "leave it alone". Hashing
    // the empty text instead would lock the user out of their own password.
    ASSERT_TRUE(user_admin::update_user(db, id, QStringLiteral("Ann B"), QStringLiteral("Standard"), false, QString()).success);
    EXPECT_EQ(stored_hash_of(db, QStringLiteral("Admin")), hash);
    EXPECT_FALSE(user_admin::find_user(db, id)->active);
    ASSERT_TRUE(user_admin::update_user(db, id, QStringLiteral("Ann B"), QStringLiteral("Standard"), true,
                                        QStringLiteral("n3w-secret")).success);
    EXPECT_NE(stored_hash_of(db, QStringLiteral("Admin")), hash);
    EXPECT_TRUE(user_accounts::authenticate(db, QStringLiteral("Admin"), QStringLiteral("n3w-secret")).succeeded());
    // The old password must stop working, not merely be joined by the new one.
    EXPECT_FALSE(user_accounts::authenticate(db, QStringLiteral("Admin"), QStringLiteral("pa ss")).succeeded());

    db.execute(QStringLiteral("DROP TABLE user_permissions"));
    db.execute(QStringLiteral("DROP TABLE users"));
    // With the users table gone the count is 0 and not an error.
    EXPECT_EQ(user_admin::get_user_count(db), 0);
}

TEST(AdminUsers, RightsDefaultToAllowedAndAreSavedWholeOrNotAtAll)
{
    TempDatabase temp;
    DatabaseService& db = temp.db();
    const qint64 clerk = add_user(db, QStringLiteral("clerk"), QStringLiteral("pw"));
    const qint64 boss = add_user(db, QStringLiteral("boss"), QStringLiteral("pw"), QStringLiteral("admin"));
    EXPECT_EQ(user_admin::features_for_role(QStringLiteral("Standard")).size(), 8);
    // The lower-case role "admin" is recognised too. It gets the eight standard features plus
    // "Admin" at the end, which makes the nine rows expected further down.
    EXPECT_EQ(user_admin::features_for_role(QStringLiteral("admin")).last(), QStringLiteral("Admin"));
    EXPECT_FALSE(user_admin::features_for_role(QStringLiteral("Read Only")).contains(QStringLiteral("Inventory Listing")));

    // Nothing has been saved for this user yet, so the rows come from the role's feature list,
    // each viewable.
    QVector<user_admin::FeatureRight> rights = user_admin::load_permissions(db, clerk, QStringLiteral("Standard"));
    ASSERT_EQ(rights.size(), 8);
    for (const auto& right : rights)
        EXPECT_TRUE(right.can_view) << right.feature.toStdString();
    EXPECT_EQ(user_admin::load_permissions(db, boss, QStringLiteral("admin")).size(), 9);

    rights[1].can_view = false;  // Banking
    ASSERT_TRUE(user_admin::save_permissions(db, clerk, rights).success);
    // Ordering by id gives the order of insertion, which lets the rows be compared by position
    // with the rights vector that was saved.
    const Records rows = db.query(
        QStringLiteral("SELECT feature_name, can_view, can_add, can_edit, can_delete FROM user_permissions "
                       "WHERE user_id = ? ORDER BY id"),
        {clerk});
    ASSERT_EQ(rows.size(), 8);
    EXPECT_EQ(rows.at(1).value(QStringLiteral("feature_name")).toString(), QStringLiteral("Banking"));
    EXPECT_EQ(rows.at(1).value(QStringLiteral("can_view")).toInt(), 0);
    EXPECT_EQ(rows.at(0).value(QStringLiteral("can_view")).toInt(), 1);
    // Only the view right is granted by a save. A feature that may be viewed still has 0 for
    // editing.
    EXPECT_EQ(rows.at(0).value(QStringLiteral("can_edit")).toInt(), 0);
    EXPECT_FALSE(user_admin::load_permissions(db, clerk, QStringLiteral("Standard")).at(1).can_view);

    db.execute(QStringLiteral("CREATE TRIGGER refuse_reports BEFORE INSERT ON user_permissions "
                              "WHEN NEW.feature_name = 'Reports' BEGIN SELECT RAISE(ABORT, 'injected failure'); END"));
    rights[1].can_view = true;
    // The save tries to turn Banking back on but is stopped at the Reports row. Eight rows and
    // Banking still off show that the whole save was undone: no row was lost, doubled or changed.
    const user_admin::WriteResult failed = user_admin::save_permissions(db, clerk, rights);
    EXPECT_FALSE(failed.success);
    EXPECT_TRUE(failed.error.contains(QStringLiteral("injected failure")));
    EXPECT_EQ(db.query(QStringLiteral("SELECT id FROM user_permissions WHERE user_id = ?"), {clerk}).size(), 8);
    EXPECT_FALSE(user_admin::load_permissions(db, clerk, QStringLiteral("Standard")).at(1).can_view);

    const UserRecord nobody;
    const UserRecord admin = QVariantMap{{QStringLiteral("id"), boss}, {QStringLiteral("role"), QStringLiteral("admin")}};
    const UserRecord standard = QVariantMap{{QStringLiteral("id"), clerk}, {QStringLiteral("role"), QStringLiteral("Standard")}};
    // Without a signed-in user, the rights of a Standard user may be changed, but those of Read
    // Only and Admin may not. An administrator may change Read Only rights; a Standard user may
    // not.
    EXPECT_TRUE(user_admin::can_change_rights(nobody, QStringLiteral("Standard")));
    EXPECT_FALSE(user_admin::can_change_rights(nobody, QStringLiteral("Read Only")));
    EXPECT_FALSE(user_admin::can_change_rights(nobody, QStringLiteral("Admin")));
    EXPECT_TRUE(user_admin::can_change_rights(admin, QStringLiteral("Read Only")));
    EXPECT_FALSE(user_admin::can_change_rights(standard, QStringLiteral("Read Only")));
}

TEST(AdminUsers, TheSignedInUserKeepsTheirAccountWhileLoginIsOn)
{
    TempDatabase temp;
    DatabaseService& db = temp.db();
    const qint64 boss = add_user(db, QStringLiteral("boss"), QStringLiteral("pw"), QStringLiteral("Admin"));
    const qint64 clerk = add_user(db, QStringLiteral("clerk"), QStringLiteral("pw"));
    const UserRecord signed_in = QVariantMap{{QStringLiteral("id"), boss}, {QStringLiteral("role"), QStringLiteral("Admin")}};
    const QString refusal = QStringLiteral("You cannot delete, disable or demote the user you are signed in as.");
    const QString admin = QStringLiteral("Admin");

    // Login off: nothing is refused.
    EXPECT_FALSE(user_admin::check_change_of_signed_in_user(db, signed_in, boss, true, QString(), true));
    // The same deletion that was allowed a moment ago is refused once this setting is on.
    db.set_app_setting(QStringLiteral("login_enabled"), QStringLiteral("1"));
    EXPECT_EQ(user_admin::check_change_of_signed_in_user(db, signed_in, boss, true, QString(), true)->text, refusal);
    // After the user id come the delete flag, the new role and the new active state. This call
    // keeps the role and switches the account off; the next keeps it active and lowers the role.
    EXPECT_EQ(user_admin::check_change_of_signed_in_user(db, signed_in, boss, false, admin, false)->text, refusal);
    EXPECT_EQ(user_admin::check_change_of_signed_in_user(db, signed_in, boss, false, QStringLiteral("Standard"), true)->text,
              refusal);
    EXPECT_FALSE(user_admin::check_change_of_signed_in_user(db, signed_in, boss, false, admin, true));
    // Going from "admin" to "Admin" is not a demotion, so the role has to be compared without
    // regard to case.
    db.execute(QStringLiteral("UPDATE users SET role = 'admin' WHERE id = ?"), {boss});
    EXPECT_FALSE(user_admin::check_change_of_signed_in_user(db, signed_in, boss, false, admin, true));
    EXPECT_FALSE(user_admin::check_change_of_signed_in_user(db, signed_in, clerk, true, QString(), true));
    // With login on but an empty user record there is no own account to protect, so nothing is
    // refused.
    EXPECT_FALSE(user_admin::check_change_of_signed_in_user(db, UserRecord(), boss, true, QString(), true));
}

TEST(AdminUsers, TheAdministratorsPasswordIsCheckedAndStoredHashed)
{
    TempDatabase temp;
    DatabaseService& db = temp.db();
    // The empty check comes before the comparison; two empty entries match and would otherwise be
    // accepted.
    EXPECT_EQ(user_admin::check_admin_password(QString(), QString())->text, QStringLiteral("Please enter a new password."));
    EXPECT_EQ(user_admin::check_admin_password(QStringLiteral("a"), QStringLiteral("b"))->text,
              QStringLiteral("Passwords do not match."));
    EXPECT_FALSE(user_admin::check_admin_password(QStringLiteral("x"), QStringLiteral("x")).has_value());

    // This has to run before the default user is created, since it depends on there being no
    // administrator. The change reports an error and does not create one.
    EXPECT_EQ(user_admin::change_admin_password(db, QStringLiteral("x")).error,
              QStringLiteral("Admin user not found. Please create an admin user first."));
    user_accounts::ensure_default_admin_user(db);
    ASSERT_TRUE(user_admin::change_admin_password(db, QStringLiteral("new admin pw")).success);
    EXPECT_TRUE(stored_hash_of(db, QStringLiteral("admin")).startsWith(QStringLiteral("$argon2id$")));
    EXPECT_TRUE(user_accounts::authenticate(db, QStringLiteral("admin"), QStringLiteral("new admin pw")).succeeded());
}

TEST(AdminNumbering, DefaultsAreShownAndStoredForEmptyFieldsAndTheStartNumberIsUsed)
{
    TempDatabase temp;
    DatabaseService& db = temp.db();
    // Nothing has been saved yet, so these are the defaults that load fills in for absent keys.
    const QMap<QString, QString> defaults = numbering_settings::load(db);
    EXPECT_EQ(defaults.value(QStringLiteral("invoice_number_format")), QStringLiteral("INV-{NNNN}"));
    EXPECT_EQ(defaults.value(QStringLiteral("debit_note_number_format")), QStringLiteral("DN-{NNNN}"));
    EXPECT_EQ(defaults.value(QStringLiteral("estimate_number_start")), QStringLiteral("1"));
    EXPECT_EQ(numbering_settings::fields().size(), 8);

    // Only two keys are given. The others are written with their defaults, which the credit note
    // checks below read back from the table.
    ASSERT_TRUE(numbering_settings::save(db, {{QStringLiteral("invoice_number_start"), QStringLiteral("100")},
                                              {QStringLiteral("invoice_number_format"), QStringLiteral("INV-{YYYY}-{NNNN}")}})
                    .success);
    EXPECT_EQ(setting(db, QStringLiteral("invoice_number_format")), QStringLiteral("INV-{YYYY}-{NNNN}"));
    EXPECT_EQ(setting(db, QStringLiteral("credit_note_number_format")), QStringLiteral("CN-{NNNN}"));
    EXPECT_EQ(setting(db, QStringLiteral("credit_note_number_start")), QStringLiteral("1"));

    const qint64 customer = add_customer(db);
    add_invoice(db, customer, QStringLiteral("INV-00057"), QStringLiteral("2025-01-01"));
    const QString next = NumberingHelper::generate_next_number(db, QStringLiteral("invoice"));
    // The highest invoice is 57, so counting on would give 58, but the start number 100 is larger
    // and wins. Once INV-00100 exists, the next is 101: the start number is a lower limit, not a
    // value used again.
    EXPECT_EQ(next, QStringLiteral("INV-00100"));
    add_invoice(db, customer, next, QStringLiteral("2025-01-02"));
    EXPECT_EQ(NumberingHelper::generate_next_number(db, QStringLiteral("invoice")), QStringLiteral("INV-00101"));

    // A failure on the fifth key leaves all eight as they were.
    refuse_setting(db, QStringLiteral("credit_note_number_format"));
    QMap<QString, QString> changed;
    // "7" differs from every value stored so far, so a single key that slipped through would be
    // noticed.
    for (const auto& field : numbering_settings::fields())
        changed.insert(field.key, QStringLiteral("7"));
    const SettingsWriteResult failed = numbering_settings::save(db, changed);
    EXPECT_FALSE(failed.success);
    // The result names the key whose write failed. The trigger was added after the first save,
    // which wrote this same key and would have failed as well.
    EXPECT_EQ(failed.failed_key, QStringLiteral("credit_note_number_format"));
    EXPECT_EQ(setting(db, QStringLiteral("invoice_number_start")), QStringLiteral("100"));
    EXPECT_EQ(setting(db, QStringLiteral("estimate_number_format")), QStringLiteral("EST-{NNNN}"));
}

TEST(AdminCustomisation, ThirtyTwoKeysWithDefaultsSavedTogether)
{
    TempDatabase temp;
    DatabaseService& db = temp.db();
    QMap<QString, QString> values = document_customisation::load(db);
    // Four document types with eight settings each: 4 x 8 = 32 keys.
    ASSERT_EQ(values.size(), 32);
    EXPECT_EQ(values.value(QStringLiteral("estimate_header_text")), QString());
    EXPECT_EQ(values.value(QStringLiteral("invoice_header_color")), QStringLiteral("#3498db"));
    EXPECT_EQ(values.value(QStringLiteral("purchase_order_title_color")), QStringLiteral("#2c3e50"));
    EXPECT_EQ(values.value(QStringLiteral("purchase_order_show_company_reg")), QStringLiteral("1"));

    values[QStringLiteral("invoice_header_text")] = QStringLiteral("<b>Thanks</b>\nline two");
    // Three kinds of odd colour follow. An empty one is replaced by its default, two spaces are
    // not empty and stay as they are, and "blue" is kept although it is not in # form.
    values[QStringLiteral("invoice_header_color")] = QString();
    values[QStringLiteral("invoice_title_color")] = QStringLiteral("  ");
    values[QStringLiteral("credit_note_header_color")] = QStringLiteral("blue");
    values[QStringLiteral("invoice_show_payment_terms")] = QStringLiteral("0");
    ASSERT_TRUE(document_customisation::save(db, values).success);
    EXPECT_EQ(setting(db, QStringLiteral("invoice_header_text")), QStringLiteral("<b>Thanks</b>\nline two"));
    EXPECT_EQ(setting(db, QStringLiteral("invoice_header_color")), QStringLiteral("#3498db"));
    // Read straight from the table, so that the comparison is with the raw column value and not
    // with what the settings lookup returns for a blank one.
    EXPECT_EQ(db.query(QStringLiteral("SELECT setting_value FROM app_settings WHERE setting_key = 'invoice_title_color'"))
                  .first()
                  .value(QStringLiteral("setting_value"))
                  .toString(),
              QStringLiteral("  "));
    EXPECT_EQ(setting(db, QStringLiteral("credit_note_header_color")), QStringLiteral("blue"));
    EXPECT_EQ(setting(db, QStringLiteral("invoice_show_payment_terms")), QStringLiteral("0"));
    // An underscore in LIKE matches any character, so it is escaped to count real prefixes only.
    // Numbering keys such as invoice_number_format would match as well; the count is 32 because
    // this test does not save any.
    EXPECT_EQ(db.query(QStringLiteral("SELECT COUNT(*) AS n FROM app_settings WHERE setting_key LIKE 'estimate\\_%' "
                                      "ESCAPE '\\' OR setting_key LIKE 'invoice\\_%' ESCAPE '\\' OR setting_key LIKE "
                                      "'credit\\_note\\_%' ESCAPE '\\' OR setting_key LIKE 'purchase\\_order\\_%' ESCAPE '\\'"))
                  .first()
                  .value(QStringLiteral("n"))
                  .toInt(),
              32);

    // The twentieth write fails: none of the 32 changes.
    const QString twentieth = document_customisation::key(QStringLiteral("credit_note"), document_customisation::settings().at(3));
    // Two document types come before the credit note, giving 16 writes, and index 3 is the fourth
    // of its eight: 16 + 4 = 20. The check guards the position, since a changed order would move
    // the failure elsewhere.
    ASSERT_EQ(twentieth, QStringLiteral("credit_note_header_color"));
    refuse_setting(db, twentieth);
    // Taken after the trigger is in place and just before the failing save, so the two maps can
    // differ only through that save.
    const QMap<QString, QString> before = document_customisation::load(db);
    QMap<QString, QString> changed = values;
    for (auto it = changed.begin(); it != changed.end(); ++it)
        it.value() = QStringLiteral("0");
    EXPECT_FALSE(document_customisation::save(db, changed).success);
    EXPECT_EQ(document_customisation::load(db), before);
    // The samples lie on both sides of the failure: estimate and invoice keys are written before
    // the twentieth and must be rolled back, while purchase order keys come after it and are never
    // reached.
    EXPECT_EQ(setting(db, QStringLiteral("estimate_show_logo")), QStringLiteral("1"));
    EXPECT_EQ(setting(db, QStringLiteral("invoice_header_text")), QStringLiteral("<b>Thanks</b>\nline two"));
    EXPECT_EQ(setting(db, QStringLiteral("purchase_order_show_company_reg")), QStringLiteral("1"));
}
