// Demo dataset snapshots: export and import of the business tables, headless.
#include "ledger/transfer_linking.h"
#include "services/demo_snapshot/demo_snapshot.h"
#include "storage/database.h"
#include "support/database_dump.h"
#include "support/fixtures.h"
#include "support/sales_book.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using testing_support::LedgerBook;
using testing_support::SalesBook;
using testing_support::TempDatabase;

namespace {

// Sorting by id gives a fixed order, so callers can compare whole results with == and rely on
// first() and last(). The table name is joined into the text because SQL cannot bind an
// identifier; callers pass literal names.
Records rows_of(DatabaseService& db, const QString& table)
{
    return db.query(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" ORDER BY id"));
}

// A small demo book: customers and items, an invoice made from an estimate, a bill made from a
// purchase order, bank lines, a journal and a closing, and a company row with a logo.
class SnapshotTest : public ::testing::Test {
protected:
    // Rows go in parents first, because the ids returned by earlier inserts are bound into later
    // ones: the customer before the invoice, the invoice before the estimate that was converted to
    // it, the supplier before the bill, the bill before its order.
    void SetUp() override
    {
        DatabaseService& db = book.db();
        const qint64 ann = book.add_customer(QStringLiteral("C001"), QStringLiteral("Ann Ltd"));
        book.add_item(QStringLiteral("P1"), QStringLiteral("Widget"), QStringLiteral("Product"), 9.5, LedgerBook::sales());
        invoice_id = book.add_invoice(QStringLiteral("INV-00001"), ann, QStringLiteral("2025-01-10"),
                                      {{LedgerBook::sales(), 2.0, 100.0}}, QStringLiteral("GBP"), 1.0,
                                      QStringLiteral("Invoiced"));
        db.execute(QStringLiteral("INSERT INTO sales_estimates (estimate_number, customer_id, estimate_date, status, "
                                  "converted_to_invoice_id) VALUES ('EST-00001', ?, '2025-01-05', 'Converted', ?)"),
                   {ann, invoice_id});
        const qint64 supplier =
            db.execute_return_id(QStringLiteral("INSERT INTO suppliers (code, name) VALUES ('S01', 'Paper Co')"));
        const qint64 bill = db.execute_return_id(
            QStringLiteral("INSERT INTO purchase_bills (bill_number, supplier_id, bill_date, due_date, total, status) "
                           "VALUES ('BILL000001', ?, '2025-02-01', '2025-03-01', 80.25, 'Outstanding')"),
            {supplier});
        db.execute(QStringLiteral("INSERT INTO purchase_orders (po_number, supplier_id, po_date, status, converted_to_bill_id) "
                                  "VALUES ('PO000001', ?, '2025-01-20', 'Converted', ?)"),
                   {supplier, bill});
        const qint64 bank = book.add_bank_account(QStringLiteral("Current"), LedgerBook::current_account());
        book.add_bank_line(bank, QStringLiteral("2025-01-15"), 200.0, LedgerBook::debtors(), QStringLiteral("Receipt"));
        book.add_journal(QStringLiteral("2025-01-31"), {{LedgerBook::rent(), 50.0, 0.0}, {LedgerBook::current_account(), 0.0, 50.0}},
                         QStringLiteral("RENT"));
        db.execute(QStringLiteral("INSERT INTO year_end_closings (year_end_date, net_profit_loss) VALUES ('2024-12-31', -12.5)"));
        // This is an UPDATE without a WHERE, so it relies on the new book already holding a
        // company row; the first test expects exactly one in the export.
        db.execute(QStringLiteral("UPDATE company_settings SET business_name = 'Demo Co', year_end = '31/12/2025', "
                                  "logo_data = ?"),
                   {testing_support::png_bytes(4, 4)});
    }

    SalesBook book;
    // Kept from SetUp so that a test can check, after an import, that the estimate still points at
    // the same invoice id.
    qint64 invoice_id = 0;
};

}  // namespace

// The round trip goes export, compact JSON text, parse, import, and is judged by comparing a dump
// of the database from before the import with one from after it. Ids, links and binary values all
// have to survive for the two dumps to match.
TEST_F(SnapshotTest, ASnapshotImportedIntoItsOwnDatabaseChangesNothing)
{
    DatabaseService& db = book.db();
    const QJsonObject snapshot = demo_snapshot::export_demo_data(db);
    // Counts the top-level keys of the snapshot, one per exported table, so adding a table to the
    // export or dropping one means changing this number.
    EXPECT_EQ(snapshot.keys().size(), 23);
    EXPECT_EQ(snapshot.value(QStringLiteral("company_settings")).toArray().size(), 1);
    const QString before = testing_support::dump_database(db);

    // Through its stored text, as the reset reads it.
    const QString text = QString::fromUtf8(QJsonDocument(snapshot).toJson(QJsonDocument::Compact));
    // Parsing can fail and then yields an empty optional; the ASSERT below ends the test before
    // *parsed would be read.
    const std::optional<QJsonObject> parsed = demo_snapshot::parse_snapshot(text);
    ASSERT_TRUE(parsed.has_value());
    const demo_snapshot::ImportResult result = demo_snapshot::import_demo_data(db, *parsed);
    EXPECT_TRUE(result.company_restored);
    EXPECT_TRUE(result.failed.isEmpty()) << result.failed.join(", ").toStdString();
    EXPECT_EQ(testing_support::dump_database(db), before);
    // The dumps already cover these two values, but checking them by name makes a failure easier
    // to read: one is a link between two documents, the other is binary data that has to pass
    // through JSON, which has no type for raw bytes.
    EXPECT_EQ(rows_of(db, QStringLiteral("sales_estimates")).first().value("converted_to_invoice_id").toLongLong(), invoice_id);
    EXPECT_EQ(rows_of(db, QStringLiteral("company_settings")).last().value("logo_data").toByteArray(), testing_support::png_bytes(4, 4));
}

// A dataset saved before transfers carried their links brings its transfers without them: the
// import reads them for links at once, as an older version's book is at its first opening, and
// marks the book, which its next opening then leaves as it is.
TEST_F(SnapshotTest, ADatasetWhoseBankLinesHaveNoLinkColumnIsReadForLinksByItsImport)
{
    DatabaseService& db = book.db();
    // The book has to start out marked as linked. If it did not, the checks further down could not
    // tell a mark set by the import from one that was missing all along.
    ASSERT_TRUE(transfer_linking::transfers_were_linked(db));
    const QJsonObject snapshot = testing_support::without_transfer_links(demo_snapshot::export_demo_data(db));
    // Makes linking due again after the export and before the import. Without this step the mark
    // seen above would still stand, and the check after the import would pass whatever the import
    // did.
    transfer_linking::link_at_next_opening(db);
    EXPECT_TRUE(demo_snapshot::import_demo_data(db, snapshot).failed.isEmpty());
    EXPECT_TRUE(transfer_linking::transfers_were_linked(db));
    book.reopen();
    // The database is fetched again from the book after reopening, instead of through the
    // reference taken at the start, which belongs to the earlier opening.
    EXPECT_TRUE(transfer_linking::transfers_were_linked(book.db()));
}

// Three rules in one import: rows added since the export go, a key that names no known table is
// passed over without counting as a failure, and a table absent from the snapshot keeps its
// present contents.
TEST_F(SnapshotTest, TheSnapshotReplacesWhateverTheTablesHoldNow)
{
    DatabaseService& db = book.db();
    QJsonObject snapshot = demo_snapshot::export_demo_data(db);
    // Read before the extra customer is added, so the later comparison is with the exported state.
    const Records customers = rows_of(db, QStringLiteral("customers"));
    snapshot.insert(QStringLiteral("not_a_table"), QJsonArray{QJsonObject{{"id", 1}}});
    snapshot.remove(QStringLiteral("company_settings"));

    book.add_customer(QStringLiteral("C002"), QStringLiteral("Extra"));
    book.add_item(QStringLiteral("P2"), QStringLiteral("Gadget"), QStringLiteral("Product"), 1.0, LedgerBook::sales());
    db.execute(QStringLiteral("UPDATE company_settings SET business_name = 'Changed'"));

    const demo_snapshot::ImportResult result = demo_snapshot::import_demo_data(db, snapshot);
    // No company row in the snapshot means nothing was restored there, yet nothing failed either.
    // The flag and the failed list therefore have to be read separately.
    EXPECT_FALSE(result.company_restored);
    EXPECT_TRUE(result.failed.isEmpty());
    EXPECT_EQ(rows_of(db, QStringLiteral("customers")), customers);
    EXPECT_EQ(book.count(QStringLiteral("inventory_items")), 1);
    EXPECT_EQ(rows_of(db, QStringLiteral("company_settings")).last().value("business_name").toString(), QStringLiteral("Changed"));
}

// Snapshot keys become column names, which SQL cannot bind as values, so a key must match a real
// column before a statement is built from it. One bad key refuses the whole table, and the import
// goes on with tables that do not depend on it.
TEST_F(SnapshotTest, AKeyThatIsNoColumnFailsItsTableBeforeAnyRowIsWritten)
{
    DatabaseService& db = book.db();
    QJsonObject snapshot = demo_snapshot::export_demo_data(db);
    const QStringList layout = testing_support::column_layout(db, QStringLiteral("customers"));
    QJsonArray customers = snapshot.value(QStringLiteral("customers")).toArray();
    QJsonObject first = customers.first().toObject();
    first.insert(QStringLiteral("name) VALUES ('x'); DROP TABLE customers; --"), QStringLiteral("boom"));
    customers.replace(0, first);
    snapshot.insert(QStringLiteral("customers"), customers);
    QJsonArray company = snapshot.value(QStringLiteral("company_settings")).toArray();
    QJsonObject company_row = company.first().toObject();
    company_row.insert(QStringLiteral("no_such_column"), 1);
    // A valid column next to the unknown one. Its value must not land either, which shows that the
    // row is refused as a whole and not stripped of its bad key.
    company_row.insert(QStringLiteral("business_name"), QStringLiteral("Should Not Land"));
    company.replace(0, company_row);
    snapshot.insert(QStringLiteral("company_settings"), company);

    const demo_snapshot::ImportResult result = demo_snapshot::import_demo_data(db, snapshot);
    EXPECT_FALSE(result.company_restored);
    EXPECT_TRUE(result.failed.contains(QStringLiteral("customers")));
    EXPECT_TRUE(result.failed.contains(QStringLiteral("company_settings")));
    // The two failed tables end differently: customers has been emptied and stays empty, while
    // company_settings still holds its earlier row, as the last check shows.
    EXPECT_EQ(book.count(QStringLiteral("customers")), 0);
    EXPECT_EQ(testing_support::column_layout(db, QStringLiteral("customers")), layout);
    // What hangs on the customers fails with them; what does not is restored.
    EXPECT_EQ(book.count(QStringLiteral("suppliers")), 1);
    EXPECT_EQ(book.count(QStringLiteral("journal_entries")), 1);
    EXPECT_EQ(rows_of(db, QStringLiteral("company_settings")).last().value("business_name").toString(), QStringLiteral("Demo Co"));
}

// Imported bank accounts without a code are given one, along with a chart account carrying their
// name. Two are added so that the second allocation has to take account of the first: 5002 goes to
// Spare, then 5003 to Reserve.
TEST_F(SnapshotTest, BankAccountsGetTheirChartAccounts)
{
    DatabaseService& db = book.db();
    QJsonObject snapshot = demo_snapshot::export_demo_data(db);
    QJsonArray accounts = snapshot.value(QStringLiteral("bank_accounts")).toArray();
    // The ids 50 and 51 are set by hand so that the query after the import can pick out these two
    // rows.
    accounts.append(QJsonObject{{"id", 50}, {"name", "Spare"}, {"coa_code", QJsonValue::Null}, {"currency", "GBP"}});
    accounts.append(QJsonObject{{"id", 51}, {"name", "Reserve"}, {"coa_code", QJsonValue::Null}, {"currency", "GBP"}});
    snapshot.insert(QStringLiteral("bank_accounts"), accounts);
    QJsonArray company = snapshot.value(QStringLiteral("company_settings")).toArray();
    QJsonObject company_row = company.first().toObject();
    // The text is valid base64, but the decoded bytes are no image. The import is expected to
    // store a null logo and still report no failure, as the last check and the empty failed list
    // show.
    company_row.insert(QStringLiteral("logo_data"), QString::fromLatin1(QByteArray("not an image").toBase64()));
    company.replace(0, company_row);
    snapshot.insert(QStringLiteral("company_settings"), company);

    const demo_snapshot::ImportResult result = demo_snapshot::import_demo_data(db, snapshot);
    EXPECT_TRUE(result.failed.isEmpty()) << result.failed.join(", ").toStdString();
    // 5001 is the interbank transfers account and never handed out; the book holds 5010 to 5030.
    const Records spare = db.query(QStringLiteral("SELECT coa_code FROM bank_accounts WHERE id IN (50, 51) ORDER BY id"));
    EXPECT_EQ(spare.at(0).value("coa_code").toString(), QStringLiteral("5002"));
    EXPECT_EQ(spare.at(1).value("coa_code").toString(), QStringLiteral("5003"));
    const Records chart = db.query(QStringLiteral("SELECT name, category, is_system FROM chart_of_accounts WHERE code = '5002'"));
    ASSERT_EQ(chart.size(), 1);
    EXPECT_EQ(chart.first().value("name").toString(), QStringLiteral("Spare"));
    EXPECT_EQ(chart.first().value("category").toString(), QStringLiteral("Bank & Cash"));
    EXPECT_TRUE(rows_of(db, QStringLiteral("company_settings")).last().value("logo_data").isNull());
}

// The settings count as restored when the import reported the company row back and the stored row
// has a year end that is not blank. Failed tables are listed in a separate text and do not by
// themselves change that answer: the second case has two failures and still passes.
TEST(DemoRestoreCheck, SettingsCountAsRestoredOnlyWithTheCompanyRowBackAndAYearEnd)
{
    TempDatabase temp;
    DatabaseService& db = temp.db();
    const struct {
        bool company_restored;
        const char* year_end;  // nullptr: no company row at all
        QStringList failed;
        bool settings_restored;
        // Starts with a blank line when there is something to list, so it can be appended straight
        // to a message, and is empty when nothing failed.
        QString not_restored;
    } cases[] = {
        {true, "31/12/2024", {}, true, ""},
        {true, "31/12/2024", {"customers", "suppliers"}, true, "\n\nTables not restored: customers, suppliers"},
        {true, "  ", {}, false, ""},
        {true, nullptr, {}, false, ""},
        {false, "31/12/2024", {"company_settings"}, false, "\n\nTables not restored: company_settings"},
    };
    for (const auto& c : cases) {
        // Clears the row left by the previous case, so that the nullptr case really runs without a
        // company row and the others have just one.
        db.execute("DELETE FROM company_settings");
        if (c.year_end)
            db.execute("INSERT INTO company_settings (business_name, year_end) VALUES ('Demo Ltd', ?)",
                       {QString::fromLatin1(c.year_end)});
        // Filled by hand instead of by an import, so that each combination of flag, failed list
        // and stored row can be tried on its own.
        demo_snapshot::ImportResult imported;
        imported.company_restored = c.company_restored;
        imported.failed = c.failed;
        const demo_snapshot::RestoreCheck check = demo_snapshot::check_restore(db, imported);
        EXPECT_EQ(check.settings_restored, c.settings_restored) << (c.year_end ? c.year_end : "no row");
        EXPECT_EQ(check.not_restored, c.not_restored);
    }
}
