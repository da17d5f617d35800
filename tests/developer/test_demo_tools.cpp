// The demo data tools' rules: generation settings, profiles, wipes, number normalisation, the
// chart tools, the bank maintenance and the deleted-items switch, on temporary databases.
#include "core/reference_match.h"
#include "installation/data_folders.h"
#include "installation/database_opener.h"
#include "services/demo_snapshot/demo_snapshot.h"
#include "services/developer/chart_maintenance.h"
#include "services/developer/data_maintenance.h"
#include "services/developer/demo_datasets.h"
#include "services/developer/demo_profiles.h"
#include "services/developer/demo_reset.h"
#include "services/developer/demo_settings.h"
#include "storage/database.h"
#include "support/fixtures.h"
#include "support/shell_fixtures.h"
#include "developer/recording_generator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>

#include <gtest/gtest.h>

using testing_support::ScopedDataHome;
using testing_support::TempDatabase;

namespace {

// Exercises the demo data services on temporary databases and checks both what they return and
// what they leave in the tables. Book inserts the rows a test needs with plain SQL, a service
// function runs, and count and value read the outcome back through the same DatabaseService.
// Failures are staged with SQLite triggers that abort a delete or an update, so the rollback can
// be seen in the tables. A Book keeps only a reference, so its database has to be declared first
// and outlive it. The two tests that deal with files at the program's own paths set up a
// ScopedDataHome before asking for them.
qint64 count(DatabaseService& db, const QString& table)
{
    // An SQL parameter can't stand for a table name, so the name is joined in as text and has to
    // come from code. COUNT(*) gives one row even for an empty table, so first() has a row to
    // read.
    return db.query(QStringLiteral("SELECT COUNT(*) AS n FROM ") + table).first().value(QStringLiteral("n")).toLongLong();
}

QString value(DatabaseService& db, const QString& sql, const QVariantList& params = {})
{
    const Records rows = db.query(sql, params);
    return rows.isEmpty() ? QString() : rows.first().first().toString();
}

// A small book: a customer, a supplier, an item, a bank account with lines, invoices with their
// journals, a converted estimate and a converted purchase order.
class Book {
public:
    explicit Book(DatabaseService& db) : db(db) {}

    // Inserted on first use and then reused, so the invoices of one Book share one customer and a
    // count of 1 holds however many are made. The id stays cached after a wipe, so a Book
    // shouldn't add invoices once its customer row has been deleted.
    qint64 customer()
    {
        if (customer_id == 0)
            customer_id = db.execute_return_id(QStringLiteral("INSERT INTO customers (code, name) VALUES ('C1', 'Ann Ltd')"));
        return customer_id;
    }
    // Same first-use rule as customer(): the bills and the purchase order of one Book share a
    // single supplier.
    qint64 supplier()
    {
        if (supplier_id == 0)
            supplier_id = db.execute_return_id(QStringLiteral("INSERT INTO suppliers (code, name) VALUES ('S1', 'Bob Ltd')"));
        return supplier_id;
    }
    // Adds the document alone, with no journal. Tests that need a journal call journal() with the
    // same number as its reference, because that text is the link the normaliser follows.
    qint64 invoice(const QString& number, const QString& date = QStringLiteral("2024-03-01"))
    {
        return db.execute_return_id(QStringLiteral("INSERT INTO sales_invoices (invoice_number, customer_id, invoice_date, "
                                                   "due_date, total, status) VALUES (?, ?, ?, ?, 100, 'Invoiced')"),
                                    {number, customer(), date, date});
    }
    qint64 bill(const QString& number, const QString& date = QStringLiteral("2024-04-01"))
    {
        return db.execute_return_id(QStringLiteral("INSERT INTO purchase_bills (bill_number, supplier_id, bill_date, "
                                                   "due_date, total, status) VALUES (?, ?, ?, ?, 50, 'Draft')"),
                                    {number, supplier(), date, date});
    }
    // Writes a header and two lines, 100 debit on 5500 and 100 credit on 1000, so the entry
    // balances. Each call therefore adds two rows to journal_entry_lines, which the line counts in
    // the tests depend on. The line description goes on both lines.
    qint64 journal(const QString& reference, const QString& description, const QString& date = QStringLiteral("2024-03-01"),
                   const QString& line_description = QString())
    {
        const qint64 id = db.execute_return_id(
            QStringLiteral("INSERT INTO journal_entries (entry_date, reference, description, is_system) VALUES (?, ?, ?, 1)"),
            {date, reference, description});
        db.execute(QStringLiteral("INSERT INTO journal_entry_lines (journal_entry_id, account_code, debit, credit, "
                                  "description) VALUES (?, '5500', 100, 0, ?), (?, '1000', 0, 100, ?)"),
                   {id, line_description, id, line_description});
        return id;
    }
    // Unlike customer() and supplier(), nothing is cached: each call adds another account, and the
    // caller keeps the id for bank_line().
    qint64 bank_account(double opening = 0)
    {
        return db.execute_return_id(QStringLiteral("INSERT INTO bank_accounts (name, coa_code, opening_balance, currency) "
                                                   "VALUES ('Main', '5490', ?, 'GBP')"),
                                    {opening});
    }
    // The balance column is left out of the insert; recalculate_all_bank_balances has to fill it
    // from the opening balance and the amounts.
    qint64 bank_line(qint64 account, const QString& date, double amount, const QString& description = QString())
    {
        return db.execute_return_id(QStringLiteral("INSERT INTO bank_transactions (bank_account_id, transaction_date, "
                                                   "amount, nominal_code, description) VALUES (?, ?, ?, '1000', ?)"),
                                    {account, date, amount, description});
    }
    // The code doubles as the name. The type text, 'Product' or 'Service', decides which of the
    // two dataset counts the item falls under.
    qint64 item(const QString& code, const QString& type)
    {
        return db.execute_return_id(QStringLiteral("INSERT INTO inventory_items (code, name, type) VALUES (?, ?, ?)"),
                                    {code, code, type});
    }
    // A converted estimate and a converted order pointing at an invoice and a bill.
    void converted_documents()
    {
        // The invoice and the bill come first because the estimate and the order below store their
        // ids as conversion targets. The wipe tests use these links to cover documents that refer
        // to one another.
        const qint64 inv = invoice(QStringLiteral("INV-00090"));
        const qint64 b = bill(QStringLiteral("BILL000090"));
        db.execute(QStringLiteral("INSERT INTO sales_estimates (estimate_number, customer_id, estimate_date, total, status, "
                                  "converted_to_invoice_id) VALUES ('EST-00001', ?, '2024-02-01', 100, 'Converted', ?)"),
                   {customer(), inv});
        db.execute(QStringLiteral("INSERT INTO purchase_orders (po_number, supplier_id, po_date, total, status, "
                                  "converted_to_bill_id) VALUES ('PO000001', ?, '2024-02-01', 50, 'Converted', ?)"),
                   {supplier(), b});
    }

    // Held by reference and not owned, so the database must outlive the Book.
    DatabaseService& db;
    // 0 means not inserted yet, for this id and the supplier's.
    qint64 customer_id = 0;
    qint64 supplier_id = 0;
};

}  // namespace

TEST(DemoSettings, StoredDatesReadInEitherForm)
{
    // Two forms are accepted, yyyy-MM-dd and dd/MM/yyyy, with blanks around them ignored. Swapping
    // the separators, as in 2024/12/31 or 31-12-2024, is refused. A null QDate in the table stands
    // for no result.
    const struct {
        const char* text;
        QDate expected;
    } cases[] = {{"2024-01-01", QDate(2024, 1, 1)}, {"01/01/2024", QDate(2024, 1, 1)}, {"31/12/2024", QDate(2024, 12, 31)},
                 {" 2024-12-31 ", QDate(2024, 12, 31)}, {"2024/12/31", QDate()}, {"31-12-2024", QDate()}, {"", QDate()}};
    for (const auto& c : cases) {
        const auto read = demo_settings::parse_date(QString::fromLatin1(c.text));
        // value_or turns a missing result into a null QDate, and two null dates compare equal, so
        // refused texts go through the same comparison as accepted ones.
        EXPECT_EQ(read.value_or(QDate()), c.expected) << c.text;
    }
}

TEST(DemoSettings, QuantitiesStopAtTheFirstValueThatIsNoWholeNumber)
{
    TempDatabase temp;
    DatabaseService& db = temp.db();
    // One value is not a number, and the suppliers' 7 and the bank accounts' 500 are valid numbers
    // that must still go unread because reading stops before them.
    db.set_app_settings({{"demo_products_qty", "4"}, {"demo_services_qty", "0"}, {"demo_customers_qty", "many"},
                         {"demo_suppliers_qty", "7"}, {"demo_bank_accounts_qty", "500"}});
    const auto values = demo_settings::load_saved_quantities(db);
    // The list keeps its full length when reading stops early: the remaining places are empty, not
    // cut off, so an index means the same field either way.
    ASSERT_EQ(values.size(), 15);
    EXPECT_EQ(values.at(0).value_or(-1), 4);
    EXPECT_EQ(values.at(1).value_or(-1), 0);  // the spin box shows its minimum
    // Nothing is picked up after the stop, so a partly readable set of settings gives a leading
    // run of values and then blanks.
    for (int i = 2; i < values.size(); ++i)
        EXPECT_FALSE(values.at(i).has_value()) << i;
    // Loading returns the stored number as it is, and clamped() is the separate step that fits it
    // to a field's range: 500 bank accounts become 100 and 0 customers become 1.
    EXPECT_EQ(demo_settings::field("bank_accounts").clamped(500), 100);
    EXPECT_EQ(demo_settings::field("customers").clamped(0), 1);
}

TEST(DemoSettings, TheSeventeenKeysAreWrittenAndRemovedTogether)
{
    TempDatabase temp;
    DatabaseService& db = temp.db();
    // Both dates and the default quantities go in through one call, so a single result tells
    // whether the whole set was written.
    const SettingsWriteResult written = db.set_app_settings(
        demo_settings::generation_settings(QDate(2024, 1, 1), QDate(2024, 12, 31), demo_settings::default_quantities()));
    ASSERT_TRUE(written.success) << written.error.toStdString();
    EXPECT_EQ(db.get_app_setting("demo_data_start_date"), "2024-01-01");
    EXPECT_EQ(db.get_app_setting("demo_bank_accounts_qty"), "3");
    EXPECT_EQ(db.get_app_setting("demo_journals_qty"), "10");
    // Shares the demo_ prefix but is not a generation setting. Removal must go by the list of keys
    // and not by the prefix, or saved profiles would be lost with the settings.
    db.set_app_setting("demo_profiles", "{}");
    demo_settings::remove_generation_settings(db);
    // A removed setting reads back as empty text.
    for (const QString& key : demo_settings::all_keys())
        EXPECT_TRUE(db.get_app_setting(key).isEmpty()) << key.toStdString();
    EXPECT_EQ(db.get_app_setting("demo_profiles"), "{}");
    // Two dates and fifteen quantities. A new quantity field changes this number, the length
    // checked in the loading test and the list of fifteen passed to the generator.
    EXPECT_EQ(demo_settings::all_keys().size(), 17);
}

TEST(DemoProfiles, RangeAndCountsComeFromTheDataset)
{
    TempDatabase temp;
    DatabaseService& db = temp.db();
    Book book(db);
    // Four products against six services: the counts differ so that mixing up the two types would
    // show.
    for (int i = 0; i < 4; ++i)
        book.item(QStringLiteral("P%1").arg(i), QStringLiteral("Product"));
    for (int i = 0; i < 6; ++i)
        book.item(QStringLiteral("S%1").arg(i), QStringLiteral("Service"));
    // The export is a plain JSON object, so the later steps add receipts to it directly without
    // touching the database.
    QJsonObject snapshot = demo_snapshot::export_demo_data(db);
    const demo_settings::Quantities counts = demo_settings::count_dataset(snapshot);
    EXPECT_EQ(demo_settings::value_of(counts, "products"), 4);
    EXPECT_EQ(demo_settings::value_of(counts, "services"), 6);

    // No dated rows: the panel's dates.
    const QDate panel_start(2023, 5, 1);
    const QDate panel_end(2024, 4, 30);
    // The fallback dates come back as dd/MM/yyyy text, the form profiles store, and not in the ISO
    // form used by the app settings.
    EXPECT_EQ(demo_profiles::profile_date_range(snapshot, panel_start, panel_end),
              qMakePair(QStringLiteral("01/05/2023"), QStringLiteral("30/04/2024")));

    // Receipts only: their first and last date.
    snapshot.insert("sales_receipts", QJsonArray{QJsonObject{{"receipt_date", "2024-06-09"}},
                                                 QJsonObject{{"receipt_date", "2024-02-03"}},
                                                 QJsonObject{{"receipt_date", ""}}});
    // The receipts are out of order and one has an empty date. The range is the earliest and the
    // latest filled date, 3 February to 9 June 2024, so the empty one must be skipped and not
    // taken as the earliest.
    EXPECT_EQ(demo_profiles::profile_date_range(snapshot, panel_start, panel_end),
              qMakePair(QStringLiteral("03/02/2024"), QStringLiteral("09/06/2024")));
    // The default dataset's range does not look at receipts.
    EXPECT_FALSE(demo_settings::dataset_date_range(snapshot, demo_settings::default_dataset_date_sources()));
}

TEST(DemoProfiles, ListOrderEntriesAndRenames)
{
    // Four kinds of timestamp: whole seconds, with a fraction, missing, and unreadable.
    QJsonObject profiles{
        {"old", QJsonObject{{"name", "old"}, {"timestamp", "2024-01-02T10:00:00"}}},
        {"new", QJsonObject{{"name", "new"}, {"timestamp", "2025-03-04T05:06:07.250000"}}},
        {"bare", QJsonObject{{"name", "bare"}}},
        {"odd", QJsonObject{{"name", "odd"}, {"timestamp", "yesterday"}}},
    };
    // The order matches the timestamps compared as text, latest first: "yesterday" comes before
    // the digits of 2025 and 2024, and a missing timestamp, like empty text, comes last.
    EXPECT_EQ(demo_profiles::ordered_names(profiles), QStringList({"odd", "new", "old", "bare"}));
    // The fraction .250000 is dropped from the display, and the date is turned round to
    // dd/MM/yyyy.
    EXPECT_EQ(demo_profiles::list_entry("new", profiles.value("new").toObject()), "new - Saved: 04/03/2025 05:06:07");
    EXPECT_EQ(demo_profiles::list_entry("bare", profiles.value("bare").toObject()), "bare - Saved: Unknown");
    // A missing timestamp shows as Unknown, while one that is present but unreadable leaves the
    // name alone with no "Saved" part.
    EXPECT_EQ(demo_profiles::list_entry("odd", profiles.value("odd").toObject()), "odd");
    EXPECT_TRUE(demo_profiles::details_text("bare", profiles.value("bare").toObject()).contains("Saved: Unknown\n"));
    // The fraction is written with six digits, so 250 milliseconds become .250000; with zero
    // milliseconds, as in the next check, it is left out altogether.
    EXPECT_EQ(demo_profiles::timestamp_text(QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5, 250))), "2025-01-02T03:04:05.250000");
    EXPECT_EQ(demo_profiles::timestamp_text(QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5))), "2025-01-02T03:04:05");

    using demo_profiles::RenameOutcome;
    // The new name is trimmed before it is compared, so "  old  " counts as the same name and not
    // as a rename.
    EXPECT_EQ(demo_profiles::rename_profile(profiles, "old", "  old  "), RenameOutcome::Unchanged);
    EXPECT_EQ(demo_profiles::rename_profile(profiles, "old", "new"), RenameOutcome::NameTaken);
    EXPECT_EQ(demo_profiles::rename_profile(profiles, "gone", "x"), RenameOutcome::NotFound);
    // None of the three refused renames above may add or drop a profile.
    EXPECT_EQ(profiles.size(), 4);
    // A rename has to change two places, the key in the object and the "name" inside the profile,
    // both trimmed. The timestamp is kept, so the profile holds its place in the list order.
    EXPECT_EQ(demo_profiles::rename_profile(profiles, "old", " older "), RenameOutcome::Renamed);
    EXPECT_FALSE(profiles.contains("old"));
    EXPECT_EQ(profiles.value("older").toObject().value("name").toString(), "older");
    EXPECT_EQ(profiles.value("older").toObject().value("timestamp").toString(), "2024-01-02T10:00:00");
}

TEST(DemoProfiles, EarlierIsoDatesAreRewrittenAndUnreadableTextIsNoProfiles)
{
    TempDatabase temp;
    DatabaseService& db = temp.db();
    // Broken JSON reads as an empty set of profiles instead of raising an error.
    db.set_app_setting("demo_profiles", "{not json");
    EXPECT_TRUE(demo_profiles::load_profiles(db).isEmpty());
    QJsonObject profiles{{"iso", QJsonObject{{"start_date", "2024-01-01"}, {"end_date", "2024-12-31"}}},
                         {"mixed", QJsonObject{{"start_date", "2024-01-01"}, {"end_date", "31/12/2024"}}}};
    // A profile is rewritten only when both of its dates are ISO. "mixed" has one date already in
    // dd/MM/yyyy form, so it is left as it is and its name isn't returned.
    EXPECT_EQ(demo_profiles::normalise_profile_dates(profiles), QStringList({"iso"}));
    EXPECT_EQ(profiles.value("iso").toObject().value("start_date").toString(), "01/01/2024");
    EXPECT_EQ(profiles.value("mixed").toObject().value("start_date").toString(), "2024-01-01");
}

TEST(DemoReset, AProfileQuantityIsShownClampedAndStoredAsShown)
{
    // The dates use one form each, since a profile may hold either, and the two quantities lie
    // outside their fields' ranges, one below and one above.
    QJsonObject record{{"start_date", "01/02/2024"}, {"end_date", "2024-11-30"}, {"journals_qty", 0},
                       {"bank_accounts_qty", 250}};
    const demo_reset::ProfilePanel panel = demo_reset::profile_panel(record);
    EXPECT_EQ(panel.start.value_or(QDate()), QDate(2024, 2, 1));
    EXPECT_EQ(panel.end.value_or(QDate()), QDate(2024, 11, 30));
    // The panel carries two sets of quantities: "shown" is fitted to the field's range, so 0
    // journals become 1, and "stored" keeps the profile's own 0.
    EXPECT_EQ(demo_settings::value_of(panel.shown, "journals"), 1);
    EXPECT_EQ(demo_settings::value_of(panel.stored, "journals"), 0);
    EXPECT_EQ(demo_settings::value_of(panel.shown, "bank_accounts"), 100);
    EXPECT_EQ(demo_settings::value_of(panel.shown, "customers"), 10);  // missing: 10
    // The settings are built from the shown quantities, so what is saved matches what the user
    // sees: demo_journals_qty becomes "1" although the profile says 0. The dates come first,
    // converted to ISO, and journals come last.
    const SettingsList settings = demo_reset::profile_settings(record, panel.shown);
    EXPECT_EQ(settings.at(0).second.toString(), "2024-02-01");
    EXPECT_EQ(settings.at(1).second.toString(), "2024-11-30");
    EXPECT_EQ(settings.last(), qMakePair(QStringLiteral("demo_journals_qty"), QVariant(QStringLiteral("1"))));
    // The summary is given the stored quantities, so it reports the profile's own 0 and not the
    // clamped 1.
    EXPECT_TRUE(demo_reset::profile_summary("p", record, panel.stored).contains("  Journals: 0\n"));

    // An unreadable date comes back as a message naming the text and the expected format; no
    // exception is thrown.
    record.insert("end_date", "soon");
    EXPECT_EQ(demo_reset::profile_panel(record).date_error, "Could not parse end date: soon\nExpected format: dd/MM/yyyy");
}

TEST(DemoReset, GenerationFromSettingsRunsEveryModuleAndSplitsBankLines)
{
    TempDatabase temp;
    DatabaseService& db = temp.db();
    Book book(db);
    // Bank lines are generated per account, so one account must exist before the run, and its id
    // is looked for in the recorded call.
    const qint64 account = book.bank_account();
    QStringList calls;
    // "customers" names the module whose tick line must be absent at the end, while the other
    // modules still run.
    RecordingGenerator generator(calls, nullptr, "customers");
    // Takes ISO dates as the settings store them and hands them to the generator as dd/MM/yyyy,
    // which the first recorded call shows.
    demo_reset::initialize_generator(generator, "2024-01-01", "2024-12-31");
    demo_settings::Quantities ones(15, 1);
    const QStringList lines = demo_reset::generate_from_settings(db, generator, ones);
    const QStringList bank_calls = calls.filter("bank_transactions");
    // A quantity of 1 gives a single call for the account, and it is Money Out: half of 1 rounds
    // down to 0 for Money In, and a zero share makes no call.
    ASSERT_EQ(bank_calls.size(), 1);
    EXPECT_TRUE(bank_calls.first().startsWith(QStringLiteral("bank_transactions %1 ").arg(account)));
    EXPECT_TRUE(bank_calls.first().endsWith(" Money Out 1"));
    EXPECT_FALSE(bank_calls.first().contains(",2")) << bank_calls.first().toStdString();  // no 2xxx or 8xxx codes
    EXPECT_EQ(calls.first(), "initialize 01/01/2024 31/12/2024");
    EXPECT_TRUE(calls.contains("inventory 1 1 0 0"));
    EXPECT_TRUE(calls.contains("bank_accounts GBP 1"));
    // One initialize and fourteen module calls. Fifteen quantities need only fourteen because
    // products and services go together in one inventory call.
    EXPECT_EQ(calls.size(), 1 + 14);
    EXPECT_FALSE(lines.contains("✓ Customers"));
    EXPECT_TRUE(lines.contains("✓ Bank Transactions (Out: 1)"));
    // Fourteen modules less the customers one, which reports no success.
    EXPECT_EQ(lines.size(), 13);

    // The generator goes on writing to this same list, so it is emptied to keep the first run out
    // of the next checks.
    calls.clear();
    // Index 13 is the bank transactions quantity. 5 splits into 2 in, which is half rounded down,
    // and the remaining 3 out.
    ones[13] = 5;
    demo_reset::generate_from_settings(db, generator, ones);
    EXPECT_EQ(calls.filter("Money In 2").size(), 1);
    EXPECT_EQ(calls.filter("Money Out 3").size(), 1);

    // Month 13 is refused with an exception, so a bad stored date stops the run before any module
    // is called.
    EXPECT_THROW(demo_reset::initialize_generator(generator, "2024-13-01", "2024-12-31"), DatabaseError);
}

TEST(DataWipes, AFullWipeEmptiesTheBooksAndPutsTheDefaultChartBack)
{
    TempDatabase temp;
    DatabaseService& db = temp.db();
    // Taken before the extra account is added, so it is the size of the default chart that the
    // wipe must restore.
    const qint64 default_accounts = count(db, "chart_of_accounts");
    Book book(db);
    book.converted_documents();
    book.item("P1", "Product");
    const qint64 account = book.bank_account(500);
    book.bank_line(account, "2024-01-02", 10);
    book.bank_line(account, "2024-01-03", 20);
    book.journal("INV-00090", "[System] Sales Invoice INV-00090");
    // An account outside the default chart. It makes the deleted count one higher than the
    // restored count, so the summary line has to report two different numbers.
    db.execute("INSERT INTO chart_of_accounts (code, name, type, category) VALUES ('1999', 'Extra', 'Expense', 'Cost of Sale')");
    // App settings are not part of the books and must come through a full wipe.
    db.set_app_setting("keep_me", "yes");

    const auto entries = data_maintenance::clear_all_data(db);
    const QString summary = data_maintenance::wipe_summary_lines(entries);
    EXPECT_TRUE(summary.contains("• Bank Transactions: 2\n")) << summary.toStdString();
    EXPECT_TRUE(summary.contains("• Bank Accounts: 1\n"));
    // Matching the three lines as one piece of text checks their order as well as their counts.
    EXPECT_TRUE(summary.contains("• Customers: 1\n• Suppliers: 1\n• Inventory Items: 1\n"));
    EXPECT_TRUE(summary.contains(QStringLiteral("• Chart of Accounts: %1 deleted, %2 default system accounts restored\n")
                                     .arg(default_accounts + 1)
                                     .arg(default_accounts)))
        << summary.toStdString();
    // Goes through the snapshot's own table list, so a table added to the snapshot must be emptied
    // by the wipe too or this fails. The chart is checked apart, since it is refilled and not left
    // empty.
    for (const QString& table : demo_snapshot::table_names())
        EXPECT_EQ(count(db, table), 0) << table.toStdString();
    EXPECT_EQ(count(db, "chart_of_accounts"), default_accounts);
    EXPECT_EQ(count(db, "coa_categories"), 13);
    EXPECT_EQ(db.get_app_setting("keep_me"), "yes");
}

TEST(DataWipes, AFailureMidWipeLeavesEveryTableAsItWas)
{
    TempDatabase temp;
    DatabaseService& db = temp.db();
    Book book(db);
    // Also supplies the supplier row. SQLite fires the trigger below once per deleted row, so with
    // an empty suppliers table it would never abort.
    book.converted_documents();
    const qint64 account = book.bank_account(500);
    book.bank_line(account, "2024-01-02", 10);
    db.execute("CREATE TRIGGER refuse BEFORE DELETE ON suppliers BEGIN SELECT RAISE(ABORT, 'suppliers are kept'); END");
    const qint64 charts = count(db, "chart_of_accounts");
    // A failure while deleting the data is thrown to the caller. The counts that follow show that
    // deletes made before it were undone, so the tables have to be cleared as one transaction.
    EXPECT_THROW(data_maintenance::clear_all_data(db), DatabaseError);
    EXPECT_EQ(count(db, "bank_transactions"), 1);
    EXPECT_EQ(count(db, "sales_invoices"), 1);
    EXPECT_EQ(count(db, "sales_estimates"), 1);
    EXPECT_EQ(count(db, "customers"), 1);
    EXPECT_EQ(count(db, "chart_of_accounts"), charts);

    // The next trigger has the same name, so the first must go before it can be created.
    db.execute("DROP TRIGGER refuse");
    db.execute("CREATE TRIGGER refuse BEFORE DELETE ON bank_transactions BEGIN SELECT RAISE(ABORT, 'no'); END");
    EXPECT_THROW(data_maintenance::delete_financial_data(db), DatabaseError);
    EXPECT_EQ(count(db, "sales_invoices"), 1);
    // The balance is still 500, so the zeroing of opening balances must stand or fall with the
    // deletes.
    EXPECT_EQ(value(db, "SELECT opening_balance FROM bank_accounts").toDouble(), 500.0);
}

TEST(DataWipes, AFailedChartResetKeepsThePreviousChart)
{
    TempDatabase temp;
    DatabaseService& db = temp.db();
    db.execute("INSERT INTO chart_of_accounts (code, name, type, category) VALUES ('1999', 'Extra', 'Expense', 'Cost of Sale')");
    const qint64 charts = count(db, "chart_of_accounts");
    // Makes only the chart reset fail, by blocking deletes in coa_categories; the data tables can
    // still be cleared.
    db.execute("CREATE TRIGGER refuse BEFORE DELETE ON coa_categories BEGIN SELECT RAISE(ABORT, 'categories stay'); END");
    // Here the failure isn't thrown. It becomes the text of the last entry, so a caller must read
    // the entries to learn that the chart was not reset.
    const auto entries = data_maintenance::clear_all_data(db);
    EXPECT_EQ(entries.last().label, "Chart of Accounts");
    EXPECT_TRUE(entries.last().value.startsWith("Error: ")) << entries.last().value.toStdString();
    // The count includes the extra account 1999, so it would drop if the default chart had
    // replaced the previous one.
    EXPECT_EQ(count(db, "chart_of_accounts"), charts);
}

TEST(DataWipes, TheFinancialWipeKeepsTheMastersAndZeroesOpeningBalances)
{
    TempDatabase temp;
    DatabaseService& db = temp.db();
    Book book(db);
    book.converted_documents();
    book.item("P1", "Product");
    const qint64 account = book.bank_account(500);
    book.bank_line(account, "2024-01-02", 10);
    book.journal("INV-00090", "x");
    const qint64 charts = count(db, "chart_of_accounts");
    data_maintenance::delete_financial_data(db);
    // Documents, journals and bank lines go, including the estimate and the order linked to an
    // invoice and a bill.
    for (const char* table : {"sales_invoices", "sales_estimates", "purchase_orders", "purchase_bills", "journal_entries",
                              "journal_entry_lines", "bank_transactions"})
        EXPECT_EQ(count(db, table), 0) << table;
    EXPECT_EQ(count(db, "customers"), 1);
    EXPECT_EQ(count(db, "suppliers"), 1);
    EXPECT_EQ(count(db, "inventory_items"), 1);
    // Checked ahead of the balance because value() would also read as 0 if the account itself were
    // gone.
    EXPECT_EQ(count(db, "bank_accounts"), 1);
    EXPECT_EQ(count(db, "chart_of_accounts"), charts);
    EXPECT_EQ(value(db, "SELECT opening_balance FROM bank_accounts").toDouble(), 0.0);
}

TEST(DataWipes, TheLiveFinancialWipeWorksOnTheLiveFileOnly)
{
    // Set up before the two paths are asked for. As the first local it is also destroyed last,
    // after both database handles.
    ScopedDataHome home;
    // The opener takes file name and folder separately, so QFileInfo splits each full path.
    const QFileInfo demo_file(_get_demo_db_path());
    const QFileInfo live_file(_get_live_db_path());
    auto demo = open_mode_database(demo_file.fileName(), demo_file.absolutePath());
    auto live = open_mode_database(live_file.fileName(), live_file.absolutePath());
    // The same invoice goes into both files, so afterwards the counts alone tell which one was
    // wiped.
    Book(*demo).invoice("INV-00001");
    Book(*live).invoice("INV-00001");
    // The wipe takes no database argument and finds the live file itself, so this handle is closed
    // first. The same object is queried again below to read the result.
    live->close();
    data_maintenance::delete_live_financial_data();
    EXPECT_EQ(count(*demo, "sales_invoices"), 1);
    EXPECT_EQ(count(*live, "sales_invoices"), 0);
    EXPECT_EQ(count(*live, "customers"), 1);
}

TEST(NumberNormalisation, NumbersFollowIdOrderAndJournalsFollowTheirDocuments)
{
    TempDatabase temp;
    DatabaseService& db = temp.db();
    Book book(db);
    // Three shapes of number, none equal to its target. By id order INV-7 becomes INV-00001,
    // INV-0003 becomes INV-00002 and INV-00012 becomes INV-00003.
    book.invoice("INV-7");
    book.invoice("INV-0003");
    book.invoice("INV-00012");
    // The journals are added in the opposite order to their invoices, so only matching by number,
    // not by position, gives each the right reference.
    const qint64 j3 = book.journal("INV-0003", "[System] Sales Invoice INV-0003", "2024-03-01", "Line for INV-0003");
    const qint64 j7 = book.journal("INV-7", "[System] Sales Invoice INV-7");
    const qint64 account = book.bank_account();
    // Two numbers in one text, the second followed directly by a letter. A letter after the digits
    // doesn't prevent the match, so the text ends in INV-00003x.
    const qint64 line = book.bank_line(account, "2024-03-05", 100, "Receipt for INV-0003 and INV-00012x");

    const auto results = data_maintenance::normalize_document_numbers(db);
    // Only invoices exist, and kinds of document with none to number add no result.
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results.first().key, "invoice");
    EXPECT_EQ(results.first().count, 3);
    EXPECT_EQ(db.query("SELECT invoice_number FROM sales_invoices ORDER BY id").size(), 3);
    QStringList numbers;
    for (const Record& row : db.query("SELECT invoice_number FROM sales_invoices ORDER BY id"))
        numbers << row.value("invoice_number").toString();
    EXPECT_EQ(numbers, QStringList({"INV-00001", "INV-00002", "INV-00003"}));
    // Reference, description and line description must change together, or the journal would name
    // a document that no longer has that number.
    EXPECT_EQ(value(db, "SELECT reference FROM journal_entries WHERE id = ?", {j3}), "INV-00002");
    EXPECT_EQ(value(db, "SELECT description FROM journal_entries WHERE id = ?", {j3}), "[System] Sales Invoice INV-00002");
    EXPECT_EQ(value(db, "SELECT description FROM journal_entry_lines WHERE journal_entry_id = ?", {j3}), "Line for INV-00002");
    EXPECT_EQ(value(db, "SELECT reference FROM journal_entries WHERE id = ?", {j7}), "INV-00001");
    EXPECT_EQ(value(db, "SELECT description FROM bank_transactions WHERE id = ?", {line}),
              "Receipt for INV-00002 and INV-00003x");

    const auto report = data_maintenance::normalize_report(results);
    EXPECT_EQ(report.message.text, "Document numbers normalized (3 total):\n\n• invoice: 3 updated\n");
    // The numbers on open pages are out of date after a change, so the report asks for a reload.
    EXPECT_TRUE(report.reload_pages);
    // Already in form: every document still counts.
    EXPECT_EQ(data_maintenance::normalize_document_numbers(db).first().count, 3);
}

TEST(NumberNormalisation, SwappedNumbersKeepTheirOwnJournalsAndShorterNumbersStayInsideLongerOnes)
{
    TempDatabase temp;
    DatabaseService& db = temp.db();
    Book book(db);
    // Id order gives the two invoices each other's numbers. Replacing one number after the other
    // would first turn INV-00002 into INV-00001 and then both into INV-00002, so old numbers have
    // to be mapped to new ones in a single pass.
    book.invoice("INV-00002");
    book.invoice("INV-00001");
    const qint64 first = book.journal("INV-00002", "[System] Sales Invoice INV-00002");
    const qint64 second = book.journal("INV-00001", "[System] Sales Invoice INV-00001");
    data_maintenance::normalize_document_numbers(db);
    // The journal follows its own invoice: the one filed under INV-00002 now reads INV-00001, and
    // the other the reverse.
    EXPECT_EQ(value(db, "SELECT reference FROM journal_entries WHERE id = ?", {first}), "INV-00001");
    EXPECT_EQ(value(db, "SELECT description FROM journal_entries WHERE id = ?", {first}), "[System] Sales Invoice INV-00001");
    EXPECT_EQ(value(db, "SELECT reference FROM journal_entries WHERE id = ?", {second}), "INV-00002");

    ReferenceRewriter rewriter;
    // INV-1 is also the start of INV-10, so replacing it as plain text would turn INV-10 into
    // INV-000010. A number matches only if no further digit follows, which also leaves the
    // unlisted INV-100 alone.
    rewriter.add("INV-1", "INV-00001");
    rewriter.add("INV-10", "INV-00002");
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {{"INV-10", "INV-00002"},  {"INV-1", "INV-00001"},  {"INV-100", "INV-100"},
                 {"inv-1 and INV-10.", "INV-00001 and INV-00002."}, {"", ""}, {"nothing", "nothing"}};
    // Matching ignores case, and the new number is written as it was added, so "inv-1" becomes
    // "INV-00001"; the full stop after INV-10 stays.
    for (const auto& c : cases)
        EXPECT_EQ(rewriter.rewrite(QString::fromLatin1(c.text)), QString::fromLatin1(c.expected)) << c.text;
}

TEST(NumberNormalisation, AFailureInOneKindLeavesItUntouchedAndTheNextKindsRun)
{
    TempDatabase temp;
    DatabaseService& db = temp.db();
    Book book(db);
    book.invoice("INV-7");
    book.invoice("INV-0003");
    // The trigger below fires only when a journal is updated, so this entry is what makes the
    // invoices fail. The bill has no journal and can go through.
    book.journal("INV-0003", "x");
    book.bill("BILL5");
    db.execute("CREATE TRIGGER refuse BEFORE UPDATE OF reference ON journal_entries "
               "BEGIN SELECT RAISE(ABORT, 'journals are locked'); END");
    // Each kind succeeds or fails by itself: the invoice error is recorded in its result, not
    // thrown, and the bills are still numbered.
    const auto results = data_maintenance::normalize_document_numbers(db);
    ASSERT_EQ(results.size(), 2);
    EXPECT_EQ(results.at(0).key, "invoice");
    EXPECT_TRUE(results.at(0).error.startsWith("Error: ")) << results.at(0).error.toStdString();
    EXPECT_TRUE(results.at(0).error.contains("journals are locked"));
    EXPECT_EQ(results.at(1).count, 1);
    // No invoice may be left with a temporary number: the failed kind has to be rolled back
    // completely.
    EXPECT_EQ(value(db, "SELECT COUNT(*) FROM sales_invoices WHERE invoice_number LIKE '__TEMP_%' ESCAPE '\\'"), "0");
    // The inner query sorts by id before group_concat joins the numbers, so the text shows which
    // invoice holds which number.
    EXPECT_EQ(value(db, "SELECT group_concat(invoice_number, ',') FROM (SELECT invoice_number FROM sales_invoices ORDER BY id)"),
              "INV-7,INV-0003");
    // Bills use six digits and no dash, so BILL5 becomes BILL000001.
    EXPECT_EQ(value(db, "SELECT bill_number FROM purchase_bills"), "BILL000001");
    const auto report = data_maintenance::normalize_report(results);
    // With some kinds done and some failed, the error is listed in the same message as the
    // updates.
    EXPECT_TRUE(report.message.text.contains("• invoice: Error: ")) << report.message.text.toStdString();

    // An empty result list means there was nothing to number and has its own text.
    EXPECT_EQ(data_maintenance::normalize_report({}).message.text, "All document numbers already in consistent format.");
    const auto failed_only = data_maintenance::normalize_report({{"bill", 0, "Error: x"}});
    // When no kind succeeded, the message is a warning and opens with the errors.
    EXPECT_EQ(failed_only.message.kind, UserInteraction::MessageKind::Warning);
    EXPECT_EQ(failed_only.message.text, "Errors occurred:\n\n• bill: Error: x");
}

TEST(DeveloperChartTools, RefusalsChangeNothingAndLocksCountOnlyWhatChanged)
{
    TempDatabase temp;
    DatabaseService& db = temp.db();
    // Income is already in the default categories, so a second one of that name is refused
    // whatever its range.
    EXPECT_THROW(developer_chart_tools::add_category(db, {"Income", 1, 2, 3}), DatabaseError);
    const qint64 income_id = value(db, "SELECT id FROM coa_categories WHERE name = 'Income'").toLongLong();
    EXPECT_THROW(developer_chart_tools::delete_category(db, income_id), DatabaseError);
    EXPECT_EQ(count(db, "coa_categories"), 13);
    // A new name is passed in, but only the range and the display order take effect; the stored
    // name stays Income.
    developer_chart_tools::update_category(db, income_id, {"Renamed", 1000, 1400, 7});
    EXPECT_EQ(value(db, "SELECT name || ' ' || range_to || ' ' || display_order FROM coa_categories WHERE id = ?", {income_id}),
              "Income 1400 7");

    const qint64 accounts = count(db, "chart_of_accounts");
    // Clears both flags on the whole chart first, so the number of accounts left to lock is known
    // exactly.
    db.execute("UPDATE chart_of_accounts SET is_locked = 0, locked_by_dev = 0");
    db.execute("UPDATE chart_of_accounts SET is_locked = 1, locked_by_dev = 0 WHERE code IN ('1000', '5500')");
    // The two accounts already locked are skipped and not counted, and they don't get the
    // developer mark either. So locked_by_dev still tells a developer's lock from an earlier one.
    EXPECT_EQ(developer_chart_tools::lock_all_accounts(db), accounts - 2);
    EXPECT_EQ(value(db, "SELECT locked_by_dev FROM chart_of_accounts WHERE code = '1000'"), "0");
    // After the full lock every account is locked, so the count is the whole chart, including the
    // two that the developer had not locked.
    EXPECT_EQ(developer_chart_tools::unlock_all_accounts(db), accounts);
    EXPECT_EQ(value(db, "SELECT COUNT(*) FROM chart_of_accounts WHERE is_locked = 1 OR locked_by_dev = 1"), "0");

    Book book(db);
    // The entry's lines post to 5500 and 1000. With accounts in use, deleting the chart is refused
    // as a whole and no account goes.
    book.journal("J1", "x");
    EXPECT_THROW(developer_chart_tools::delete_all_accounts(db), DatabaseError);
    EXPECT_EQ(count(db, "chart_of_accounts"), accounts);

    db.execute("UPDATE coa_categories SET is_active = 0 WHERE name = 'Taxation(P&L)'");
    const auto first = developer_chart_tools::mark_current_coa_as_system_default(db);
    // An inactive category is left out, so 12 of the 13 are counted.
    EXPECT_EQ(first.categories, 12);
    db.execute("UPDATE coa_categories SET is_active = 1 WHERE name = 'Taxation(P&L)'");
    db.execute("UPDATE coa_categories SET is_system_default = 0 WHERE name = 'Taxation(P&L)'");
    // Twelve categories already carry the mark, yet 13 are counted: this number is the active
    // categories, not the ones that changed, unlike the count from locking.
    EXPECT_EQ(developer_chart_tools::mark_current_coa_as_system_default(db).categories, 13);
}

TEST(BankMaintenance, BalancesRunByDateThenIdAndOnlyBankJournalsAreCleaned)
{
    TempDatabase temp;
    DatabaseService& db = temp.db();
    Book book(db);
    const qint64 account = book.bank_account(100);
    // The latest line is added first, so id order and date order differ, and two lines share a
    // date so that the id has to settle the tie.
    const qint64 late = book.bank_line(account, "2024-02-01", 5);
    const qint64 early = book.bank_line(account, "2024-01-01", 10);
    const qint64 same_day = book.bank_line(account, "2024-01-01", -3);
    demo_datasets::recalculate_all_bank_balances(db);
    // From the opening 100: plus 10 is 110, less 3 on the same day is 107, and plus 5 in February
    // is 112.
    EXPECT_DOUBLE_EQ(value(db, "SELECT balance FROM bank_transactions WHERE id = ?", {early}).toDouble(), 110);
    EXPECT_DOUBLE_EQ(value(db, "SELECT balance FROM bank_transactions WHERE id = ?", {same_day}).toDouble(), 107);
    EXPECT_DOUBLE_EQ(value(db, "SELECT balance FROM bank_transactions WHERE id = ?", {late}).toDouble(), 112);

    book.journal("INV-00001", "[System] Sales Invoice INV-00001");
    // Of the four journals, this one is recognised by its BT- reference and the next by its
    // description. Either is enough, and letter case doesn't matter.
    book.journal("bt-12", "anything");
    book.journal("J9", "[system] bank transaction 4");
    // A system entry, but not a bank one; the [System] mark alone must not get a journal deleted.
    book.journal("RCP-00001", "[System] Receipt");
    EXPECT_EQ(demo_datasets::count_bank_journals(db), 2);
    EXPECT_EQ(demo_datasets::delete_bank_journals(db), 2);
    EXPECT_EQ(count(db, "journal_entries"), 2);
    // Four entries had eight lines. The lines of the two deleted entries go with them, which
    // leaves four and no orphans.
    EXPECT_EQ(count(db, "journal_entry_lines"), 4);
}

TEST(DeletedItemsSwitch, OnlyTrueInAnyCaseIsOnAndEachPressFlipsIt)
{
    TempDatabase temp;
    DatabaseService& db = temp.db();
    // Only the word true, in any case, turns the switch on. Other texts that often mean yes, such
    // as "yes" and "1", count as off.
    const struct {
        const char* stored;
        bool on;
    } cases[] = {{"TRUE", true}, {"true", true}, {"yes", false}, {"1", false}, {"", false}};
    for (const auto& c : cases) {
        db.set_app_setting(demo_datasets::delete_buttons_key, QString::fromLatin1(c.stored));
        EXPECT_EQ(demo_datasets::delete_buttons_enabled(db), c.on) << c.stored;
    }
    // Removes the row itself, so the first press starts from a missing setting, which counts as
    // off.
    db.execute("DELETE FROM app_settings WHERE setting_key = ?", {demo_datasets::delete_buttons_key});
    // The return value is the state after the press: on, then off again.
    EXPECT_TRUE(demo_datasets::toggle_delete_buttons(db));
    EXPECT_FALSE(demo_datasets::toggle_delete_buttons(db));
    EXPECT_EQ(db.get_app_setting(demo_datasets::delete_buttons_key), "false");
}

TEST(DefaultDatasets, TheDemoDefaultIsStoredAndCopiedOnlyFromTheDemoDatabase)
{
    ScopedDataHome home;
    // Worked out after the data home is set up; it is the place where the demo copy is expected in
    // both halves of the test.
    const QString copy = QDir(get_product_root_dir()).filePath(demo_datasets::demo_default_file);
    {
        TempDatabase live("bookkeeping.db");
        Book book(live.db());
        book.invoice("INV-00001", "2024-05-06");
        book.bill("BILL000001", "2023-11-12");
        // The panel dates are in 2020, but the book has dated rows, and those win: the range runs
        // from the bill's date in 2023 to the invoice's in 2024.
        const auto saved = demo_datasets::save_default_demo_config(live.db(), QDate(2020, 1, 1), QDate(2020, 2, 1));
        // Settings and dataset are still stored in a database that isn't the demo one; only the
        // file copy is held back.
        EXPECT_EQ(saved.copy, demo_datasets::DefaultDemoSaved::Copy::NotDemo);
        EXPECT_EQ(live.db().get_app_setting("demo_data_start_date"), "2023-11-12");
        EXPECT_EQ(live.db().get_app_setting("demo_data_end_date"), "2024-05-06");
        EXPECT_EQ(live.db().get_app_setting("demo_invoices_qty"), "1");
        // The quantities are counted from the data, so a book without bank accounts stores 0 and
        // not the default of 3.
        EXPECT_EQ(live.db().get_app_setting("demo_bank_accounts_qty"), "0");
        EXPECT_FALSE(live.db().get_app_setting("demo_default_data").isEmpty());
        EXPECT_FALSE(QFileInfo::exists(copy));
        EXPECT_FALSE(demo_datasets::default_demo_saved_text(saved).contains("copy"));
        const auto live_saved = demo_datasets::save_default_live_config(live.db());
        EXPECT_TRUE(live_saved.refusal.isEmpty());
        EXPECT_TRUE(QFileInfo::exists(live_saved.path));
        // Removed so that the last check of the test, that no live default file exists, speaks
        // only of the refused call from the demo database.
        QFile::remove(live_saved.path);
    }
    TempDatabase demo("bookkeeping_demo.db");
    const auto saved = demo_datasets::save_default_demo_config(demo.db(), QDate(2020, 1, 1), QDate(2020, 2, 1));
    EXPECT_EQ(saved.start, "2020-01-01");  // no dated rows: the panel's dates
    // An ASSERT, because the lines below open the copy and would mean nothing without it.
    ASSERT_EQ(saved.copy, demo_datasets::DefaultDemoSaved::Copy::Copied) << saved.copy_error.toStdString();
    // Opened as a database of its own: finding the start date and the dataset in it shows that
    // both were stored before the file was copied.
    DatabaseService copied(QFileInfo(copy).fileName(), QFileInfo(copy).absolutePath());
    EXPECT_EQ(copied.get_app_setting("demo_data_start_date"), "2020-01-01");
    EXPECT_FALSE(copied.get_app_setting("demo_default_data").isEmpty());
    EXPECT_TRUE(demo_datasets::default_demo_saved_text(saved).contains(QString("✓ A copy was saved to:\n" + copy)));

    // The live default may not be taken from demo data. The refusal comes back as text to show the
    // user, and no file is written.
    const auto refused = demo_datasets::save_default_live_config(demo.db());
    EXPECT_TRUE(refused.refusal.startsWith("You are in Demo mode."));
    EXPECT_FALSE(QFileInfo::exists(QDir(get_product_root_dir()).filePath(demo_datasets::live_default_file)));
}
