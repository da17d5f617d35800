/*
 * Checks the CSV import and export of suppliers, bills, purchase orders and debit notes, first
 * through the service functions and then through the ledger page's own commands with scripted
 * dialogs and files in a temporary folder. Tests start from a book with two suppliers and a bank
 * account, pass rows to an import and compare the imported count and the error texts with what the
 * tables then hold. Where an import must leave no trace, the whole database is dumped before and
 * after. Order matters throughout: suppliers have to exist before the documents that name them,
 * and bills before their debit notes.
 */
#include "documents/import_export.h"
#include "ledger/account_lookups.h"
#include "services/purchase/purchase_csv.h"
#include "services/purchase/suppliers.h"
#include "support/database_dump.h"
#include "support/dialog_driver.h"
#include "support/ledger_tab_drivers.h"
#include "support/purchase_book.h"
#include "support/scripted_user_interaction.h"
#include "support/tab_widgets.h"
#include "windows/purchase_ledger/bills_tab.h"
#include "windows/purchase_ledger/purchase_orders_tab.h"
#include "windows/purchase_ledger/purchase_ledger_page.h"

#include <QFile>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <gtest/gtest.h>

using testing_support::drive;
using testing_support::PurchaseBook;
using testing_support::ScriptedUserInteraction;
using Kind = testing_support::ScriptedUserInteraction::Kind;

namespace {

class PurchaseCsvTest : public ::testing::Test {
protected:
    PurchaseCsvTest()
    {
        // The suppliers are added in this order to an empty book, so they get the ids 1 and 2. The
        // literal row listings at the end of the file contain those ids.
        acme = book.add_supplier(QStringLiteral("SUP001"), QStringLiteral("Office Supplies Co"));
        yankee = book.add_supplier(QStringLiteral("SUP002"), QStringLiteral("IT Solutions Ltd"), QStringLiteral("USD"));
        bank = book.add_bank_account(QStringLiteral("Current"), PurchaseBook::current_account());
    }

    DatabaseService& db() { return book.db(); }

    // Adds a bill with one line of quantity 1, so the line's price is the bill's total. Supplier 0
    // stands for acme. No currency is passed, so a bill for the dollar supplier is not in dollars
    // until a test changes it.
    qint64 bill(const QString& number, const QString& date, double amount, qint64 supplier = 0)
    {
        return book.add_bill(number, supplier ? supplier : acme, date,
                             {PurchaseBook::BillLine{PurchaseBook::purchases(), 1.0, amount}});
    }

    // The CSV file's lines, without the byte-order mark.
    static QStringList file_lines(const QString& path)
    {
        QFile file(path);
        // A file that cannot be opened gives an empty list, which the callers' checks on the
        // number of lines then report.
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QString text = QString::fromUtf8(file.readAll());
        text.remove(QChar(0xFEFF));
        // Splitting at CRLF, joining with LF and splitting again accepts either line ending. Blank
        // lines are dropped, and a line break inside a quoted cell would count as the end of a
        // line.
        return text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts).join(QLatin1Char('\n')).split(
            QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // Returns the first value of the first row as text, or an empty string when there is no row or
    // the value is NULL. Callers select a single column, often several fields joined with ||,
    // where one NULL field makes the whole result NULL.
    QString scalar(const QString& sql, const QVariantList& params = {})
    {
        const Records rows = db().query(sql, params);
        return rows.isEmpty() ? QString() : rows.first().first().toString();
    }

    PurchaseBook book;
    qint64 acme = 0;
    qint64 yankee = 0;
    qint64 bank = 0;
};

TEST_F(PurchaseCsvTest, TheThreeSupplierCellFormsResolveAlikeAndCodesCompareExactly)
{
    // The last form carries a code that no supplier has, so it can be resolved by the name after
    // the dash alone.
    for (const QString& cell : {QStringLiteral("SUP001 - Office Supplies Co"), QStringLiteral("SUP001"),
                                QStringLiteral("Office Supplies Co"), QStringLiteral("XX - Office Supplies Co")})
        EXPECT_EQ(purchase::_resolve_supplier_from_csv(db(), cell), std::optional<qint64>(acme)) << cell.toStdString();
    // The code differs from SUP001 in its letter case alone and finds nothing; an empty cell finds
    // nothing either.
    EXPECT_FALSE(purchase::_resolve_supplier_from_csv(db(), QStringLiteral("sup001")));
    EXPECT_FALSE(purchase::_resolve_supplier_from_csv(db(), QString()));
}

TEST_F(PurchaseCsvTest, SuppliersImportedTwiceAreUpdatedAndACodeInOtherLettersIsAdded)
{
    // Messages count the header as row 1, so the first entry here is row 2 and the two refused
    // ones are rows 4 and 5.
    const QVector<QStringList> rows = {
        {"SUP001", "Office Supplies Group", "Ann", "ann@example.com", "020 1", "GBP"},
        {"sup001", "Lower Case Ltd", "", "", "", ""},
        {"SUP003", "", "", "", "", ""},  // no name: refused as the dialog refuses it
        {"SUP004", "Bad Currency", "", "", "", "XXX"},
    };
    // The second round meets the suppliers that the first one wrote. An update counts as imported
    // just as an insert does, so both rounds report 2.
    for (int round = 0; round < 2; ++round) {
        const trade::CsvImportResult result = purchase::import_suppliers(db(), purchase::supplier_csv_headers, rows);
        EXPECT_EQ(result.imported, 2);
        EXPECT_EQ(result.errors, QStringList({"Row 4: Code and Name are required!", "Row 5: Unknown currency: XXX"}));
    }
    // The two suppliers of the fixture plus sup001, which was added once and then updated.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM suppliers")), QStringLiteral("3"));
    // Looked up by the id from the fixture: the import changed the existing row and did not
    // replace it with a new one.
    EXPECT_EQ(scalar(QStringLiteral("SELECT name || '/' || email FROM suppliers WHERE id = ?"), {acme}),
              QStringLiteral("Office Supplies Group/ann@example.com"));
    // The currency cell was empty, so the supplier got GBP.
    EXPECT_EQ(scalar(QStringLiteral("SELECT currency FROM suppliers WHERE code = 'sup001'")), QStringLiteral("GBP"));
}

// Bad rows of the supplier and bill imports: each gets its message in the user's words, and none
// of them writes anything (a bill would have written its journal too).
TEST_F(PurchaseCsvTest, BadRowsOfThePurchaseImportsAreNamedAndWriteNothing)
{
    const QString before = testing_support::dump_database(db());
    // A name made of spaces counts as missing. A code that appears twice in the file refuses both
    // of its rows, even the first, because the import has no way to choose between them; they
    // share one message, placed where the first of them stands.
    const trade::CsvImportResult suppliers = purchase::import_suppliers(
        db(), purchase::supplier_csv_headers, {
                  {"", "No Code Ltd", "", "", "", ""},
                  {"S9", "  ", "", "", "", ""},
                  {"DUP", "First", "", "", "", ""},
                  {"DUP", "Second", "", "", "", ""},
                  {"CUR", "Unknown Currency", "", "", "", "XYZ"},
              });
    EXPECT_EQ(suppliers.imported, 0);
    EXPECT_EQ(suppliers.errors, QStringList({
                                    "Row 2: Code and Name are required!",
                                    "Row 3: Code and Name are required!",
                                    "Code DUP is on rows 4 and 5; none of them is imported",
                                    "Row 6: Unknown currency: XYZ",
                                }));

    // The fifth cell is the total. The cases are a minus sign, a number with thousands commas
    // above the limit, a letter O in place of a zero and an amount in brackets, which is read as
    // negative. The last row has a good total and fails on its currency in the eighth cell.
    const trade::CsvImportResult bills = purchase::import_documents(
        db(), purchase::PurchaseCsvKind::Bill, purchase::bill_csv_headers,
        {
            {"B-1", "SUP001", "2024-03-01", "", "-99.00", "", "", "", ""},
            {"B-2", "SUP001", "2024-03-01", "", "999,999,999,999", "", "", "", ""},
            {"B-3", "SUP001", "2024-03-01", "", "1O0", "", "", "", ""},
            {"B-4", "SUP001", "2024-03-01", "", "(50.00)", "", "", "", ""},
            {"B-5", "SUP001", "2024-03-01", "", "50.00", "", "", "XYZ", ""},
        });
    EXPECT_EQ(bills.imported, 0);
    // The messages quote the cell as it was typed, so the user can find it in the file.
    EXPECT_EQ(bills.errors,
              QStringList({
                  "Row 2: Total '-99.00' cannot be negative",
                  "Row 3: Total '999,999,999,999' is larger than 999,999,999.99",
                  "Row 4: Total '1O0' is not an amount (write digits with a point for pence, such as 1250.00)",
                  "Row 5: Total '(50.00)' cannot be negative",
                  "Row 6: Unknown currency: XYZ",
              }));
    // Orders and debit notes have fewer columns than bills, but their totals are held to the same
    // rules and refused in the same words. In the note's total the first character is a letter,
    // not the digit one.
    const trade::CsvImportResult orders = purchase::import_documents(
        db(), purchase::PurchaseCsvKind::PurchaseOrder, purchase::purchase_order_csv_headers, {{"PO-1", "SUP001", "2024-03-01", "", "-5", "Draft"}});
    EXPECT_EQ(orders.errors, QStringList({"Row 2: Total '-5' cannot be negative"}));
    const trade::CsvImportResult notes = purchase::import_documents(
        db(), purchase::PurchaseCsvKind::DebitNote, purchase::debit_note_csv_headers, {{"DN-9", "", "SUP001", "2024-03-01", "l00", ""}});
    EXPECT_EQ(notes.errors,
              QStringList({"Row 2: Total 'l00' is not an amount (write digits with a point for pence, such as 1250.00)"}));
    // One comparison covers all four imports. It would also catch rows that were written and not
    // undone, such as a line or a journal without its bill.
    EXPECT_EQ(testing_support::dump_database(db()), before);
}

TEST_F(PurchaseCsvTest, SuppliersWithoutCodeOrNameAreRefusedWithTheDialogsText)
{
    const QString before = testing_support::dump_database(db());
    purchase::SupplierInput input;
    input.currency = QStringLiteral("GBP");
    // The second attempt must get the same answer, which shows that a refusal leaves nothing
    // behind that changes the next call.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const purchase::SupplierWriteResult result = purchase::add_supplier(db(), input);
        // The result has two channels: refusal carries the message meant for the user, and error
        // stays empty because nothing failed in the database.
        ASSERT_TRUE(result.refusal);
        EXPECT_EQ(result.refusal->text, QStringLiteral("Code and Name are required!"));
        EXPECT_TRUE(result.error.isEmpty()) << result.error.toStdString();
    }
    // With a code but still no name, the update of an existing supplier is refused in the same
    // words as the insert.
    input.code = QStringLiteral("SUP001");
    EXPECT_EQ(purchase::update_supplier(db(), acme, input).refusal->text, QStringLiteral("Code and Name are required!"));
    EXPECT_EQ(testing_support::dump_database(db()), before);
}

TEST_F(PurchaseCsvTest, ABadRowFailsWithItsReasonWhileTheOthersImport)
{
    // Locks 2023, so the row dated 2023-06-01 below is refused for its period. The existing
    // BILL-OLD provides the number that is already taken.
    book.close_year(QStringLiteral("2023-12-31"));
    bill(QStringLiteral("BILL-OLD"), QStringLiteral("2024-01-05"), 10.0);
    // Nine rows: B-1 and B-7 import, six fail with one message each, and the row without a number
    // is passed over silently. That row still counts in the numbering, which follows the position
    // in the file.
    const QVector<QStringList> rows = {
        {"B-1", "SUP001", "2024-03-01", "2024-03-31", "100.00", "", "Paid", "", "Ref"},
        {"B-2", "SUP001", "2023-06-01", "", "5", "", "", "", ""},
        {"BILL-OLD", "SUP001", "2024-03-01", "", "5", "", "", "", ""},
        {"B-3", "SUP001", "2024-03-01", "2024-02-01", "5", "", "", "", ""},
        {"B-4", "SUP001", "2024-02-30", "", "5", "", "", "", ""},
        {"B-5", "Nobody", "2024-03-01", "", "5", "", "", "", ""},
        {"B-6", "SUP001", "2024-03-01", "", "lots", "", "", "", ""},
        {"", "SUP001", "2024-03-01", "", "5", "", "", "", ""},  // no number: skipped
        {"B-7", "SUP002", "2024-03-02", "", "£1,234.50", "", "", "USD", ""},
    };
    const trade::CsvImportResult result = purchase::import_documents(db(), purchase::PurchaseCsvKind::Bill, purchase::bill_csv_headers, rows);
    EXPECT_EQ(result.imported, 2);
    // Only the beginnings are compared, so the rest of a message, such as the advice on how to
    // write an amount, can change without breaking this test.
    const QStringList expected_starts = {"Row 3: date 2023-06-01 is in a locked period",
                                         "Row 4: number BILL-OLD is already used",
                                         "Row 5: due date 2024-02-01 is before the date",
                                         "Row 6: invalid date '2024-02-30'",
                                         "Row 7: supplier not found: Nobody",
                                         "Row 8: Total 'lots' is not an amount"};
    // This has to stop the test on a mismatch, because the loop below reads both lists with the
    // same index.
    ASSERT_EQ(result.errors.size(), expected_starts.size());
    for (int i = 0; i < expected_starts.size(); ++i)
        EXPECT_TRUE(result.errors.at(i).startsWith(expected_starts.at(i))) << result.errors.at(i).toStdString();
    // The summary lists the first five errors and counts the rest: six errors leave "1 more".
    EXPECT_EQ(trade::import_summary_text(result, QStringLiteral("bill")),
              QStringLiteral("Imported 2 bill(s).\n\n6 error(s) occurred.\n\nFirst:\n") +
                  result.errors.mid(0, 5).join(QLatin1Char('\n')) + QStringLiteral("\n... and 1 more."));

    // An imported bill is "Outstanding" whatever the file says, with one line on the default
    // account and its journal written at once.
    const Records imported = db().query(QStringLiteral(
        "SELECT b.status, b.due_date, b.reference, b.currency, l.description, l.account_code, l.total "
        "FROM purchase_bills b JOIN purchase_bill_lines l ON l.bill_id = b.id WHERE b.bill_number = 'B-1'"));
    // The query joins the bill to its lines, so a single result row also proves that the bill has
    // a single line.
    ASSERT_EQ(imported.size(), 1);
    EXPECT_EQ(imported.first().value("status").toString(), QStringLiteral("Outstanding"));
    EXPECT_EQ(imported.first().value("due_date").toString(), QStringLiteral("2024-03-31"));
    EXPECT_EQ(imported.first().value("currency").toString(), QStringLiteral("GBP"));
    EXPECT_EQ(imported.first().value("description").toString(), QStringLiteral("Imported from CSV"));
    EXPECT_EQ(imported.first().value("account_code").toString(), purchase::default_import_expense_account(db()));
    EXPECT_EQ(book.journal_count(QStringLiteral("B-1")), 1);
    // B-7 had no due date and took its bill date. The total lost its sign and comma, from
    // "£1,234.50" to 1234.5, and the currency came from its own cell, not from the pound sign in
    // the amount.
    EXPECT_EQ(scalar(QStringLiteral("SELECT due_date || ' ' || total || ' ' || currency FROM purchase_bills "
                                    "WHERE bill_number = 'B-7'")),
              QStringLiteral("2024-03-02 1234.5 USD"));
}

TEST_F(PurchaseCsvTest, OrdersTakeTheirSuppliersCurrencyAndNotesTheirBillsOrNone)
{
    const qint64 dollar_bill = bill(QStringLiteral("BILL-USD"), QStringLiteral("2024-01-10"), 50.0, yankee);
    // The helper gave this bill no currency, so it is set to dollars here. It has to differ from
    // the pounds of SUP001, the supplier that the first debit note below names.
    db().execute(QStringLiteral("UPDATE purchase_bills SET currency = 'USD' WHERE id = ?"), {dollar_bill});
    // The order file has no currency column, so the supplier's currency is used. PO-1 leaves
    // status and expected date empty and gets Draft and its own order date; PO-2 is refused
    // because it is expected the day before it was ordered.
    const trade::CsvImportResult orders = purchase::import_documents(
        db(), purchase::PurchaseCsvKind::PurchaseOrder, purchase::purchase_order_csv_headers,
        {{"PO-1", "SUP002", "2024-03-01", "", "350", ""},
         {"PO-2", "SUP001", "2024-03-01", "2024-02-28", "1", "Sent"},
         {"PO-3", "SUP001", "2024-03-01", "2024-03-20", "800", "Sent"}});
    EXPECT_EQ(orders.imported, 2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT currency || ' ' || status || ' ' || expected_date FROM purchase_orders "
                                    "WHERE po_number = 'PO-1'")),
              QStringLiteral("USD Draft 2024-03-01"));
    // An imported order gets one line, as an imported bill does.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM purchase_order_lines l JOIN purchase_orders o "
                                    "ON o.id = l.po_id WHERE o.po_number = 'PO-3'")),
              QStringLiteral("1"));

    // The last row repeats the number of the first. It is refused although the book had no such
    // note at the start, so numbers taken earlier in the same file count as used.
    const trade::CsvImportResult notes = purchase::import_documents(
        db(), purchase::PurchaseCsvKind::DebitNote, purchase::debit_note_csv_headers,
        {{"DN-1", "BILL-USD", "SUP001", "2024-03-01", "5", ""}, {"DN-2", "", "SUP002", "2024-03-01", "5", ""},
         {"DN-3", "NO-SUCH", "SUP002", "2024-03-01", "5", ""}, {"DN-1", "", "SUP001", "2024-03-01", "5", ""}});
    EXPECT_EQ(notes.imported, 2);
    // A note naming a bill the books lack is refused, not stored without its bill.
    EXPECT_EQ(notes.errors, QStringList({QStringLiteral("Row 4: Bill # 'NO-SUCH' is no bill of these books"),
                                         QStringLiteral("Row 5: number DN-1 is already used")}));
    // DN-1 names a pound supplier and a dollar bill and is stored in USD: the bill's currency wins
    // over the supplier's.
    EXPECT_EQ(scalar(QStringLiteral("SELECT currency || ' ' || status || ' ' || bill_id FROM purchase_debit_notes "
                                    "WHERE debit_note_number = 'DN-1'")),
              QStringLiteral("USD Draft ") + QString::number(dollar_bill));
    // DN-2 leaves its bill cell empty, which is allowed. It is stored without a bill and takes the
    // currency of its supplier.
    EXPECT_EQ(scalar(QStringLiteral("SELECT currency || ' ' || IFNULL(bill_id, 'none') FROM purchase_debit_notes "
                                    "WHERE debit_note_number = 'DN-2'")),
              QStringLiteral("USD none"));
}

TEST_F(PurchaseCsvTest, AnImportedAppliedNoteIsAppliedToItsBill)
{
    // Turns the sample's typed values into text cells, the form in which an import receives a
    // file's rows.
    const auto rows_of = [](const trade::CsvSample& sample) {
        QVector<QStringList> rows;
        for (const QVariantList& row : sample.rows) {
            QStringList cells;
            for (const QVariant& cell : row)
                cells.append(cell.toString());
            rows.append(cells);
        }
        return rows;
    };
    // The bills go in first because the sample notes refer to them. An assertion is used here,
    // since without both bills the checks that follow would mean nothing.
    ASSERT_EQ(purchase::import_documents(db(), purchase::PurchaseCsvKind::Bill, purchase::bill_csv_headers, rows_of(purchase::bill_csv_sample()))
                  .imported,
              2);
    const trade::CsvImportResult notes =
        purchase::import_documents(db(), purchase::PurchaseCsvKind::DebitNote, purchase::debit_note_csv_headers, rows_of(purchase::debit_note_csv_sample()));
    EXPECT_EQ(notes.imported, 2) << notes.errors.join(QLatin1Char('\n')).toStdString();

    // The status in the file is not simply copied: applying the note also changes its bill and
    // writes a journal, which the next checks confirm.
    EXPECT_EQ(scalar(QStringLiteral("SELECT status FROM purchase_debit_notes WHERE debit_note_number = 'DN-001'")),
              QStringLiteral("Applied"));
    // The note covers part of the bill, so the bill is Partially Credited.
    EXPECT_EQ(scalar(QStringLiteral("SELECT status FROM purchase_bills WHERE bill_number = 'BILL-001'")),
              QStringLiteral("Partially Credited"));
    // Dr creditors, Cr the imported line's account, 50.00 each.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) || ' ' || SUM(l.debit) || ' ' || SUM(l.credit) "
                                    "FROM journal_entry_lines l JOIN journal_entries j ON j.id = l.journal_entry_id "
                                    "WHERE j.reference = 'DN-001'")),
              QStringLiteral("2 50.0 50.0"));
    // A draft stays a draft, without a journal, and leaves its bill alone.
    EXPECT_EQ(scalar(QStringLiteral("SELECT status FROM purchase_debit_notes WHERE debit_note_number = 'DN-002'")),
              QStringLiteral("Draft"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM journal_entries WHERE reference = 'DN-002'")),
              QStringLiteral("0"));
    // The bill named by the draft note keeps the status it was imported with.
    EXPECT_EQ(scalar(QStringLiteral("SELECT status FROM purchase_bills WHERE bill_number = 'BILL-002'")),
              QStringLiteral("Outstanding"));
}

TEST_F(PurchaseCsvTest, ANoteThatCannotBeAppliedLeavesNothing)
{
    bill(QStringLiteral("BILL-1"), QStringLiteral("2024-03-01"), 100.0);
    // No creditors account: the note's journal cannot be written.
    db().execute(QStringLiteral("UPDATE chart_of_accounts SET name = 'Owed' WHERE name LIKE '%Creditors%' OR "
                                "name LIKE '%Accounts Payable%'"));
    // Dumped after the account was renamed, so that the comparison at the end sees the import's
    // changes and not the test's own.
    const QString before = testing_support::dump_database(db());
    // DN-1 gets as far as its journal and fails there. DN-2 names no bill, so there is nothing to
    // apply it to.
    const trade::CsvImportResult notes = purchase::import_documents(
        db(), purchase::PurchaseCsvKind::DebitNote, purchase::debit_note_csv_headers,
        {{"DN-1", "BILL-1", "SUP001", "2024-03-02", "10", "Applied"},
         {"DN-2", "", "SUP001", "2024-03-02", "10", "Applied"}});
    EXPECT_EQ(notes.imported, 0);
    EXPECT_EQ(notes.errors,
              QStringList({QStringLiteral("Row 2: could not be applied: Failed to create journal entries for debit note DN-1."),
                           QStringLiteral("Row 3: could not be applied: This debit note is not linked to a bill.")}));
    // Applying is part of importing the row: when it fails, the note itself must be gone too, and
    // not be left behind as a draft or half applied.
    EXPECT_EQ(testing_support::dump_database(db()), before);
}

TEST_F(PurchaseCsvTest, BillBalanceLessPaymentsAndCountedNotesOnly)
{
    // Total 100, less 30 paid, less the 20 of DN-1, gives a balance of 50. The draft DN-2 of 10
    // must not count; if it did, the balance would be 40.
    const qint64 id = bill(QStringLiteral("BILL-1"), QStringLiteral("2024-03-01"), 100.0);
    book.add_payment(id, QStringLiteral("PAY-00001"), QStringLiteral("2024-03-05"), 30.0, bank);
    book.add_debit_note(id, QStringLiteral("DN-1"), QStringLiteral("2024-03-06"), 20.0, PurchaseBook::purchases());
    book.add_debit_note(id, QStringLiteral("DN-2"), QStringLiteral("2024-03-06"), 10.0, PurchaseBook::purchases(),
                        QStringLiteral("Draft"));
    // Columns follow the bill file's header: index 1 is the supplier as code and name, 4 the total
    // and 5 the balance. Amounts are texts with two decimals.
    const QVector<QVariantList> rows = purchase::bill_export_rows(db(), {id});
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().at(1).toString(), QStringLiteral("SUP001 - Office Supplies Co"));
    EXPECT_EQ(rows.first().at(4).toString(), QStringLiteral("100.00"));
    EXPECT_EQ(rows.first().at(5).toString(), QStringLiteral("50.00"));
}

TEST_F(PurchaseCsvTest, ABillImportLooksUpTheCreditorsAccountOnceAndPostsEveryBillToIt)
{
    // The rate takes effect before the bills' date of 2025-03-01, so it applies to the dollar bill
    // below.
    db().execute(QStringLiteral("INSERT INTO exchange_rates (currency_code, rate_to_default, effective_date) "
                                "VALUES ('USD', 0.8, '2025-01-01')"));
    QVector<QStringList> rows;
    for (int i = 1; i <= 4; ++i)
        rows.append({QStringLiteral("IMP-%1").arg(i), QStringLiteral("SUP001"), QStringLiteral("2025-03-01"),
                     QStringLiteral("2025-03-31"), QStringLiteral("40.00"), QString(), QString(), QStringLiteral("GBP"),
                     QString()});
    // A fifth bill, in another currency and for another supplier, shows that sharing the account
    // lookup does not also share the rate.
    rows.append({QStringLiteral("IMP-5"), QStringLiteral("SUP002"), QStringLiteral("2025-03-01"), QString(),
                 QStringLiteral("100.00"), QString(), QString(), QStringLiteral("USD"), QString()});
    // The tracing below writes to this variable through a pointer, so it has to outlive the trace.
    int lookups = 0;
    sqlite3* handle = db().connection().handle();
    // SQLite calls this function each time a statement starts to run, so a prepared statement that
    // is reused is counted again on each run. The lambda captures nothing because a C interface
    // needs a plain function pointer; the counter travels as the context argument instead.
    sqlite3_trace_v2(
        handle, SQLITE_TRACE_STMT,
        [](unsigned, void* counter, void* statement, void*) {
            // This is the statement's text with its parameters unfilled. The search works as long
            // as the account name is written in the SQL itself; bound as a parameter, it would not
            // be seen and the count would be 0.
            if (QByteArray(sqlite3_sql(static_cast<sqlite3_stmt*>(statement))).contains("Trade Creditors"))
                ++*static_cast<int*>(counter);
            return 0;
        },
        &lookups);
    const trade::CsvImportResult result = purchase::import_documents(db(), purchase::PurchaseCsvKind::Bill, purchase::bill_csv_headers, rows);
    // Tracing ends here because the connection lives on in the fixture after the local counter is
    // gone. It also keeps the lookup made by the test itself further down out of the count.
    sqlite3_trace_v2(handle, 0, nullptr, nullptr);
    EXPECT_EQ(result.imported, 5) << result.errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(lookups, 1);
    // The lookups read once still post each bill as its own save would: in pounds, at the rate.
    const QString credited = QStringLiteral(
        "SELECT GROUP_CONCAT(j.reference || ' ' || l.credit, ', ') FROM journal_entry_lines l "
        "JOIN journal_entries j ON j.id = l.journal_entry_id WHERE j.reference LIKE 'IMP-%' AND l.account_code = ? "
        "ORDER BY j.id");
    // Four bills post 40.0 each, and the dollar bill posts 100 × 0.8 = 80.0. The account is looked
    // up again here, so the result also shows that the shared lookup found the right one.
    EXPECT_EQ(scalar(credited, {find_creditors_account(db())}),
              QStringLiteral("IMP-1 40.0, IMP-2 40.0, IMP-3 40.0, IMP-4 40.0, IMP-5 80.0"));
}

// Adds a ledger page, scripted dialogs and a temporary folder to the CSV fixture. The base
// constructor has filled the book by the time the page is built on it. The page is declared last
// and so destroyed first, before the script, the folder and the book.
class PurchaseCsvPageTest : public PurchaseCsvTest {
protected:
    PurchaseCsvPageTest() { page = std::make_unique<PurchaseLedgerPage>(book.shared(), nullptr); }

    void show_tab(const QString& title) { testing_support::show_tab(drive(*page).tabs(), title); }

    QString path(const QString& name) const { return folder.filePath(name); }

    // Deleted with its content when the test ends, so files from one test cannot be read by
    // another.
    QTemporaryDir folder;
    ScriptedUserInteraction ui;
    std::unique_ptr<PurchaseLedgerPage> page;
};

TEST_F(PurchaseCsvPageTest, BillsExportOnlyTheTickedNewestFirstAndAskWhenNoneIs)
{
    // The bills are created in the order A, B, C but dated in the order A, C, B. Newest first is
    // therefore B, C, A, which differs from the order of creation. BILL-D is the newest and is not
    // ticked, so it would come first if the export ignored the ticks.
    const qint64 first = bill(QStringLiteral("BILL-A"), QStringLiteral("2024-01-01"), 1.0);
    const qint64 second = bill(QStringLiteral("BILL-B"), QStringLiteral("2024-03-01"), 2.0);
    const qint64 third = bill(QStringLiteral("BILL-C"), QStringLiteral("2024-02-01"), 3.0);
    bill(QStringLiteral("BILL-D"), QStringLiteral("2024-04-01"), 4.0);
    show_tab(QStringLiteral("Bills"));
    // selected_bills() gives access to the tab's own set of ticked ids, so clearing it or
    // assigning to it changes what the page will export.
    drive(page->bills_tab()).selected_bills().clear();
    page->export_csv();
    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Export CSV"),
                       QStringLiteral("Please select one or more bills to export.\n\nUse the checkboxes")));
    // With nothing ticked, the export stops before it asks where to save.
    EXPECT_TRUE(ui.calls_of(Kind::SavePath).isEmpty());

    drive(page->bills_tab()).selected_bills() = {first, second, third};
    // The chosen name has no extension, yet the file is read back as bills.csv: the export adds
    // the ending.
    ui.choose_save_path(path(QStringLiteral("bills")));
    page->export_csv();
    const QStringList lines = file_lines(path(QStringLiteral("bills.csv")));
    // The header and the three ticked bills.
    ASSERT_EQ(lines.size(), 4) << lines.join('\n').toStdString();
    EXPECT_EQ(lines.at(0), QStringLiteral("Bill #,Supplier,Date,Due Date,Total,Balance,Status,Currency,Reference"));
    EXPECT_TRUE(lines.at(1).startsWith(QStringLiteral("BILL-B,")));
    EXPECT_TRUE(lines.at(2).startsWith(QStringLiteral("BILL-C,")));
    EXPECT_TRUE(lines.at(3).startsWith(QStringLiteral("BILL-A,")));
}

TEST_F(PurchaseCsvPageTest, ListedOrdersExportPlainDatesAndTotalsInTheOrderShownHiddenOnesToo)
{
    // PO-2 below refers to this bill, and the export then shows its number in the status cell.
    const qint64 converted = book.add_bill(QStringLiteral("BILL-9"), yankee, QStringLiteral("2024-03-01"),
                                           {PurchaseBook::BillLine{PurchaseBook::purchases(), 1.0, 1234.56}},
                                           QStringLiteral("USD"));
    // Writes the order by SQL to store values that an ordinary save may not accept, such as the
    // impossible date 2024-02-30 or an order without a number. Every order has the total 1234.56,
    // so differences in the exported amounts come from the currency.
    const auto order = [&](const QString& number, qint64 supplier, const QString& date, const QVariant& expected,
                           const QString& currency, const QString& status, const QVariant& bill) {
        db().execute(QStringLiteral("INSERT INTO purchase_orders (po_number, supplier_id, po_date, expected_date, "
                                    "total, currency, status, converted_to_bill_id) VALUES (?, ?, ?, ?, 1234.56, ?, ?, ?)"),
                     {number, supplier, date, expected, currency, status, bill});
    };
    order(QStringLiteral("PO-1"), acme, QStringLiteral("2024-03-15"), QVariant(), QStringLiteral("GBP"),
          QStringLiteral("Draft"), QVariant());
    order(QStringLiteral("PO-2"), yankee, QStringLiteral("2024-02-30"), QStringLiteral("2024-04-01"),
          QStringLiteral("USD"), QStringLiteral("Converted"), converted);
    // An order without a number is not exported: the file below has the header and two lines.
    order(QString(), acme, QStringLiteral("2024-01-01"), QVariant(), QStringLiteral("GBP"), QStringLiteral("Draft"),
          QVariant());
    show_tab(QStringLiteral("Purchase Orders"));
    // Hidden by the search, exported all the same.
    testing_support::retype(drive(page->purchase_orders_tab()).po_search_input(), QStringLiteral("PO-1"));
    // Makes sure that the search really hides PO-2; otherwise its presence in the file would prove
    // nothing.
    ASSERT_EQ(drive(page->purchase_orders_tab()).po_table()->model()->rowCount(), 1);
    // The pound total is a plain number. The dollar total keeps its sign and comma, and because of
    // the comma the cell is quoted. A missing expected date stays empty, and the impossible order
    // date is passed on as stored.
    const QString po1 = QStringLiteral("PO-1,SUP001 - Office Supplies Co,2024-03-15,,1234.56,Draft");
    const QString po2 = QStringLiteral("PO-2,SUP002 - IT Solutions Ltd,2024-02-30,2024-04-01,\"$1,234.56\","
                                       "Converted → BILL-9");
    ui.choose_save_path(path(QStringLiteral("orders.csv")));
    page->export_csv();
    QStringList lines = file_lines(path(QStringLiteral("orders.csv")));
    ASSERT_EQ(lines.size(), 3) << ui.transcript().toStdString();
    EXPECT_EQ(lines.at(0), QStringLiteral("PO #,Supplier,Date,Expected Date,Total,Status"));
    EXPECT_EQ(lines.at(1), po1);
    EXPECT_EQ(lines.at(2), po2);

    // Oldest date first once the date's title is clicked.
    drive(page->purchase_orders_tab()).po_table()->sortByColumn(3, Qt::AscendingOrder);
    // A new file name keeps this result apart from the first export, so an export that wrote
    // nothing could not pass on the old file.
    ui.choose_save_path(path(QStringLiteral("sorted.csv")));
    page->export_csv();
    lines = file_lines(path(QStringLiteral("sorted.csv")));
    ASSERT_EQ(lines.size(), 3) << ui.transcript().toStdString();
    // The lines have changed places, so the export follows the sorting on screen even for the
    // order that the search hides.
    EXPECT_EQ(lines.at(1), po2);
    EXPECT_EQ(lines.at(2), po1);
}

TEST_F(PurchaseCsvPageTest, EverySampleImportsBack)
{
    // The order of the tabs matters: each sample is imported into the same book, and the debit
    // notes can name bills that the second round has brought in.
    const QStringList tabs = {"Suppliers", "Bills", "Purchase Orders", "Debit Notes"};
    for (const QString& tab : tabs) {
        show_tab(tab);
        const QString file = path(tab + QStringLiteral(".csv"));
        ui.choose_save_path(file);
        // Saves the current tab's sample and then imports the same file into the same tab, so a
        // sample that the import itself would refuse is noticed.
        page->download_sample_csv();
        ui.choose_open_path(file);
        page->import_csv();
        EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Import Complete"), QStringLiteral("Imported 2 ")))
            << tab.toStdString() << '\n'
            << ui.transcript().toStdString();
        // Forgets the dialogs seen so far. Otherwise the "Imported 2" of one tab could satisfy the
        // check for the next.
        ui.clear();
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM purchase_debit_notes")), QStringLiteral("2"));
}

// Each list's export, read into another book by its columns' names, gives back what it holds:
// the suppliers first, then the bill, the order and the note that name them.
TEST_F(PurchaseCsvPageTest, EveryListsExportReadsBackIntoAnotherBook)
{
    const qint64 first = bill(QStringLiteral("BILL-1"), QStringLiteral("2026-02-01"), 120.0);
    // Fills in the optional fields so that the comparison covers them; a column lost on the way
    // would otherwise go unnoticed.
    db().execute(QStringLiteral("UPDATE purchase_bills SET reference = 'Ref 9' WHERE id = ?"), {first});
    db().execute(QStringLiteral("UPDATE suppliers SET contact_name = 'Jo', email = 'jo@office.example', phone = '020 3' "
                                "WHERE id = ?"),
                 {acme});
    const qint64 order = book.add_purchase_order(QStringLiteral("PO-1"), acme, QStringLiteral("2026-02-03"));
    db().execute(QStringLiteral("UPDATE purchase_orders SET expected_date = '2026-02-20', subtotal = 75, total = 75 "
                                "WHERE id = ?"),
                 {order});
    // A draft leaves its bill alone. Imported bills are stored as Outstanding, so the original has
    // to be Outstanding too for the two books to agree.
    book.add_debit_note(first, QStringLiteral("DN-1"), QStringLiteral("2026-02-05"), 20.0, PurchaseBook::purchases(),
                        QStringLiteral("Draft"));
    // A separate book without the fixture's suppliers, so what it holds in the end came from the
    // exported files. Its page is declared after it and is destroyed before it.
    PurchaseBook other;
    PurchaseLedgerPage other_page(other.shared(), nullptr);
    // Each entry has the tab, the expected summary and a query that joins the stored fields into
    // one text. The queries use codes and document numbers, not ids, which may differ between
    // books. IFNULL matters for the suppliers: one NULL would blank out the whole row, and an
    // empty cell imported as an empty text has to equal the original's NULL.
    const struct {
        const char* tab;
        const char* summary;
        const char* stored;
    } lists[] = {
        {"Suppliers", "Imported 2 supplier(s).",
         "SELECT GROUP_CONCAT(code || '|' || name || '|' || IFNULL(contact_name, '') || '|' || IFNULL(email, '') || "
         "'|' || IFNULL(phone, '') || '|' || currency, ';') FROM (SELECT * FROM suppliers ORDER BY code)"},
        {"Bills", "Imported 1 bill(s).",
         "SELECT GROUP_CONCAT(b.bill_number || '|' || s.code || '|' || b.bill_date || '|' || b.due_date || '|' || "
         "b.total || '|' || b.currency || '|' || b.reference || '|' || b.status, ';') FROM purchase_bills b JOIN "
         "suppliers s ON s.id = b.supplier_id"},
        {"Purchase Orders", "Imported 1 purchase order(s).",
         "SELECT GROUP_CONCAT(o.po_number || '|' || s.code || '|' || o.po_date || '|' || o.expected_date || '|' || "
         "o.total || '|' || o.status, ';') FROM purchase_orders o JOIN suppliers s ON s.id = o.supplier_id"},
        {"Debit Notes", "Imported 1 debit note(s).",
         "SELECT GROUP_CONCAT(n.debit_note_number || '|' || b.bill_number || '|' || s.code || '|' || "
         "n.debit_note_date || '|' || n.total || '|' || n.status, ';') FROM purchase_debit_notes n JOIN suppliers s "
         "ON s.id = n.supplier_id JOIN purchase_bills b ON b.id = n.bill_id"},
    };
    // Each list is exported from the first page and imported on the second before the next one
    // starts, so the other book has the suppliers by the time its bills arrive, and the bill by
    // the time its note does.
    for (const auto& list : lists) {
        const QString tab = QString::fromLatin1(list.tab);
        const QString file = path(tab + QStringLiteral(".csv"));
        show_tab(tab);
        // The bills tab exports ticked bills, so one has to be ticked; the other lists are
        // exported as shown.
        if (tab == QLatin1String("Bills"))
            drive(page->bills_tab()).selected_bills() = {first};
        ui.choose_save_path(file);
        page->export_csv();
        testing_support::show_tab(drive(other_page).tabs(), tab);
        ui.choose_open_path(file);
        other_page.import_csv();
        EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Import Complete"), QString::fromLatin1(list.summary)))
            << list.tab << "\n" << ui.transcript().toStdString();
        const QString stored = QString::fromLatin1(list.stored);
        // Guards the comparison below: two empty results would be equal and hide a query that
        // found nothing.
        EXPECT_FALSE(scalar(stored).isEmpty()) << list.tab;
        EXPECT_EQ(other.db().query(stored).first().first().toString(), scalar(stored)) << list.tab;
        ui.clear();
    }
}

TEST_F(PurchaseCsvPageTest, OtherTabsSayWhatIsAvailable)
{
    show_tab(QStringLiteral("Archives"));
    const QString file = path(QStringLiteral("any.csv"));
    {
        // The inner block closes the file at its end, so its content is written out before the
        // page opens it.
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("Code,Name\nX,Y\n");
    }
    ui.choose_open_path(file);
    page->import_csv();
    // The file is asked for before the page says that this tab has no import.
    EXPECT_EQ(ui.calls().first().kind, Kind::OpenPath);
    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Import CSV"),
                       QStringLiteral("Import CSV is available on Suppliers, Bills, Purchase Orders, or Debit Notes tabs.")));
    page->export_pdf();
    EXPECT_TRUE(ui.saw(Kind::Warning, QStringLiteral("Export"), QStringLiteral("Export PDF is not available for this tab.")));
    // The supplier in the file was not added: the count is still that of the two from the fixture.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM suppliers")), QStringLiteral("2"));
}

}  // namespace

// A bill file of every kind of row into a book of bills in two currencies: what the import stores,
// row by row (the bills' journals and their rates included), and its summary.
TEST_F(PurchaseCsvTest, AnAwkwardBillFileStoresExactlyTheseRows)
{
    book.close_year(QStringLiteral("2023-12-31"));
    // Two dollar rates, of which the later one applies to the March bills: 1234.50 × 0.8 = 987.60,
    // and 45.67 × 0.8 = 36.536, stored as 36.54. The older rate would give other figures.
    book.add_rate(QStringLiteral("USD"), QStringLiteral("2024-01-01"), 0.79);
    book.add_rate(QStringLiteral("USD"), QStringLiteral("2024-03-01"), 0.8);
    // Takes bill id 1 and line id 1, so the imported ones start at 2. It has no journal, and the
    // journals written by the import start at 1.
    bill(QStringLiteral("BILL-EXIST"), QStringLiteral("2024-03-01"), 100.0);
    const QStringList before = testing_support::book_rows(db());
    // Thirteen rows, of which five import and eight are refused. "05/03/2024" is read day first,
    // as 5 March, while "1/4/24" is refused. A total of 0 is accepted. B-3 and B-10 belong to the
    // dollar supplier but leave the currency empty and are stored in GBP, unlike an imported
    // order, which takes its supplier's currency.
    const trade::CsvImportResult result = purchase::import_documents(
        db(), purchase::PurchaseCsvKind::Bill, purchase::bill_csv_headers,
        {{"B-1", "SUP001 - Office Supplies Co", "2024-03-05", "2024-04-05", "250.00", "", "", "", "Ref A"},
         {"B-2", "SUP002", "05/03/2024", "", "£1,234.50", "", "", "USD", ""},
         {"B-3", "IT Solutions Ltd", "2024-03-06", "2024-04-06", "0", "", "", "", ""},
         {"B-4", "Nobody", "2024-03-06", "", "10", "", "", "", ""},
         {"BILL-EXIST", "SUP001", "2024-03-06", "", "10", "", "", "", ""},
         {"B-5", "SUP001", "2023-12-15", "", "10", "", "", "", ""},
         {"B-6", "SUP001", "2024-03-10", "2024-03-01", "10", "", "", "", ""},
         {"B-7", "SUP001", "2024-03-10", "", "10", "", "", "XYZ", ""},
         {"B-8", "SUP001", "2024-03-10", "", "abc", "", "", "", ""},
         {"B-9", "SUP001", "1/4/24", "", "12.34", "", "", "", ""},
         {"B-1", "SUP001", "2024-03-11", "", "5", "", "", "", ""},
         {"B-10", "SUP002 - IT Solutions Ltd", "2024-03-12", "", "99.99", "", "Paid", "", ""},
         {"B-11", "SUP002", "2024-03-13", "", "45.67", "", "", "USD", "Ref B"}});
    const QString summary = QString::number(result.imported) + QStringLiteral(" imported\n") + result.errors.join('\n');
    // Compares two listings of the book's rows: "+" marks a row found only afterwards and "-" one
    // found only before. A changed row therefore appears twice, with its new and its old values.
    const QString changes = testing_support::changed_rows(before, testing_support::book_rows(db()));
    // The second B-1 is refused as already used because the first was stored earlier in the same
    // run. The messages follow the order of the file.
    EXPECT_EQ(summary, QStringLiteral(R"(5 imported
Row 5: supplier not found: Nobody
Row 6: number BILL-EXIST is already used
Row 7: date 2023-12-15 is in a locked period
Row 8: due date 2024-03-01 is before the date 2024-03-10
Row 9: Unknown currency: XYZ
Row 10: Total 'abc' is not an amount (write digits with a point for pence, such as 1250.00)
Row 11: invalid date '1/4/24'
Row 12: number B-1 is already used)"));
    // Each bill debits account 2045 and credits 6000 with the same amount in pounds, and the zero
    // bill B-3 still gets both lines. The day totals add up the bills of one date: on 5 March 250
    // + 987.6 = 1237.6 from two lines. The refused rows use up no ids, so the bills end at 6 and
    // the journals at 5. The status "Paid" given for B-10 is stored as Outstanding.
    EXPECT_EQ(changes, QStringLiteral(R"(+ journal_day_totals: account_code=2045, credit=0, debit=1237.6, entry_date=2024-03-05, lines=2
+ journal_day_totals: account_code=6000, credit=1237.6, debit=0, entry_date=2024-03-05, lines=2
+ journal_day_totals: account_code=2045, credit=0, debit=0, entry_date=2024-03-06, lines=1
+ journal_day_totals: account_code=6000, credit=0, debit=0, entry_date=2024-03-06, lines=1
+ journal_day_totals: account_code=2045, credit=0, debit=99.99, entry_date=2024-03-12, lines=1
+ journal_day_totals: account_code=6000, credit=99.99, debit=0, entry_date=2024-03-12, lines=1
+ journal_day_totals: account_code=2045, credit=0, debit=36.54, entry_date=2024-03-13, lines=1
+ journal_day_totals: account_code=6000, credit=36.54, debit=0, entry_date=2024-03-13, lines=1
+ journal_entries: description=[System] Purchase Bill B-1, entry_date=2024-03-05, id=1, is_system=1, is_year_end=0, reference=B-1
+ journal_entries: description=[System] Purchase Bill B-2, entry_date=2024-03-05, id=2, is_system=1, is_year_end=0, reference=B-2
+ journal_entries: description=[System] Purchase Bill B-3, entry_date=2024-03-06, id=3, is_system=1, is_year_end=0, reference=B-3
+ journal_entries: description=[System] Purchase Bill B-10, entry_date=2024-03-12, id=4, is_system=1, is_year_end=0, reference=B-10
+ journal_entries: description=[System] Purchase Bill B-11, entry_date=2024-03-13, id=5, is_system=1, is_year_end=0, reference=B-11
+ journal_entry_lines: account_code=2045, credit=0, debit=250, description=Expense: B-1, id=1, journal_entry_id=1
+ journal_entry_lines: account_code=6000, credit=250, debit=0, description=Creditor: B-1, id=2, journal_entry_id=1
+ journal_entry_lines: account_code=2045, credit=0, debit=987.6, description=Expense: B-2, id=3, journal_entry_id=2
+ journal_entry_lines: account_code=6000, credit=987.6, debit=0, description=Creditor: B-2, id=4, journal_entry_id=2
+ journal_entry_lines: account_code=2045, credit=0, debit=0, description=Expense: B-3, id=5, journal_entry_id=3
+ journal_entry_lines: account_code=6000, credit=0, debit=0, description=Creditor: B-3, id=6, journal_entry_id=3
+ journal_entry_lines: account_code=2045, credit=0, debit=99.99, description=Expense: B-10, id=7, journal_entry_id=4
+ journal_entry_lines: account_code=6000, credit=99.99, debit=0, description=Creditor: B-10, id=8, journal_entry_id=4
+ journal_entry_lines: account_code=2045, credit=0, debit=36.54, description=Expense: B-11, id=9, journal_entry_id=5
+ journal_entry_lines: account_code=6000, credit=36.54, debit=0, description=Creditor: B-11, id=10, journal_entry_id=5
+ purchase_bill_lines: account_code=2045, bill_id=2, description=Imported from CSV, id=2, inventory_item_id=NULL, quantity=1, total=250, unit_price=250
+ purchase_bill_lines: account_code=2045, bill_id=3, description=Imported from CSV, id=3, inventory_item_id=NULL, quantity=1, total=1234.5, unit_price=1234.5
+ purchase_bill_lines: account_code=2045, bill_id=4, description=Imported from CSV, id=4, inventory_item_id=NULL, quantity=1, total=0, unit_price=0
+ purchase_bill_lines: account_code=2045, bill_id=5, description=Imported from CSV, id=5, inventory_item_id=NULL, quantity=1, total=99.99, unit_price=99.99
+ purchase_bill_lines: account_code=2045, bill_id=6, description=Imported from CSV, id=6, inventory_item_id=NULL, quantity=1, total=45.67, unit_price=45.67
+ purchase_bills: attachment_path=NULL, bill_date=2024-03-05, bill_number=B-1, converted_from_po_id=NULL, currency=GBP, due_date=2024-04-05, exchange_rate=1, id=2, paid_date=NULL, reference=Ref A, status=Outstanding, subtotal=250, supplier_id=1, total=250
+ purchase_bills: attachment_path=NULL, bill_date=2024-03-05, bill_number=B-2, converted_from_po_id=NULL, currency=USD, due_date=2024-03-05, exchange_rate=0.8, id=3, paid_date=NULL, reference=, status=Outstanding, subtotal=1234.5, supplier_id=2, total=1234.5
+ purchase_bills: attachment_path=NULL, bill_date=2024-03-06, bill_number=B-3, converted_from_po_id=NULL, currency=GBP, due_date=2024-04-06, exchange_rate=1, id=4, paid_date=NULL, reference=, status=Outstanding, subtotal=0, supplier_id=2, total=0
+ purchase_bills: attachment_path=NULL, bill_date=2024-03-12, bill_number=B-10, converted_from_po_id=NULL, currency=GBP, due_date=2024-03-12, exchange_rate=1, id=5, paid_date=NULL, reference=, status=Outstanding, subtotal=99.99, supplier_id=2, total=99.99
+ purchase_bills: attachment_path=NULL, bill_date=2024-03-13, bill_number=B-11, converted_from_po_id=NULL, currency=USD, due_date=2024-03-13, exchange_rate=0.8, id=6, paid_date=NULL, reference=Ref B, status=Outstanding, subtotal=45.67, supplier_id=2, total=45.67
+ sqlite_sequence: name=purchase_bills, seq=6
+ sqlite_sequence: name=purchase_bill_lines, seq=6
+ sqlite_sequence: name=journal_entries, seq=5
+ sqlite_sequence: name=journal_entry_lines, seq=10
- sqlite_sequence: name=purchase_bills, seq=1
- sqlite_sequence: name=purchase_bill_lines, seq=1)"));
}

// A supplier file of every kind of row into a book of suppliers: what the import stores.
TEST_F(PurchaseCsvTest, AnAwkwardSupplierFileStoresExactlyTheseRows)
{
    // Taken with the two suppliers of the fixture in place, so updates of them show up as changes
    // beside the new rows.
    const QStringList before = testing_support::book_rows(db());
    // Nine rows: SUP001 and SUP002 are updated, SUP003 and sup001 are added, and both SUP004 rows
    // are refused together. The entirely empty row is passed over without a message, although a
    // row that has a code but no name gets one.
    const trade::CsvImportResult result = purchase::import_suppliers(
        db(), purchase::supplier_csv_headers,
        {{"SUP001", "Office Supplies Company", "Ann", "ann@example.com", "020 1", "GBP"},
         {"SUP003", "New Supplier", "", "", "", ""},
         {"sup001", "Lower Case Code", "", "", "", "EUR"},
         {"SUP004", "Twice", "", "", "", "GBP"},
         {"SUP004", "Twice Again", "", "", "", "GBP"},
         {"SUP005", "", "", "", "", "GBP"},
         {"SUP006", "Unknown Currency", "", "", "", "XYZ"},
         {"", "", "", "", "", ""},
         {"SUP002", "IT Solutions Ltd", "Bob", "", "", "USD"}});
    const QString summary = QString::number(result.imported) + QStringLiteral(" imported\n") + result.errors.join('\n');
    const QString changes = testing_support::changed_rows(before, testing_support::book_rows(db()));
    // Four imported counts the two updates and the two additions. The shared message for SUP004
    // stands at its first row, ahead of the one for row 7.
    EXPECT_EQ(summary, QStringLiteral(R"(4 imported
Code SUP004 is on rows 5 and 6; none of them is imported
Row 7: Code and Name are required!
Row 8: Unknown currency: XYZ)"));
    // The updated suppliers appear with their old and new values under the same ids 1 and 2, and
    // the new ones take 3 and 4 without a gap for the refused rows. Empty cells are stored as
    // empty text, even over an earlier NULL, while address and payment_terms, which are not in the
    // file's rows, stay NULL.
    EXPECT_EQ(changes, QStringLiteral(R"(+ sqlite_sequence: name=suppliers, seq=4
+ suppliers: address=NULL, code=SUP001, contact_name=Ann, currency=GBP, email=ann@example.com, id=1, is_active=1, name=Office Supplies Company, payment_terms=NULL, phone=020 1
+ suppliers: address=NULL, code=SUP002, contact_name=Bob, currency=USD, email=, id=2, is_active=1, name=IT Solutions Ltd, payment_terms=NULL, phone=
+ suppliers: address=NULL, code=SUP003, contact_name=, currency=GBP, email=, id=3, is_active=1, name=New Supplier, payment_terms=NULL, phone=
+ suppliers: address=NULL, code=sup001, contact_name=, currency=EUR, email=, id=4, is_active=1, name=Lower Case Code, payment_terms=NULL, phone=
- sqlite_sequence: name=suppliers, seq=2
- suppliers: address=NULL, code=SUP001, contact_name=NULL, currency=GBP, email=NULL, id=1, is_active=1, name=Office Supplies Co, payment_terms=NULL, phone=NULL
- suppliers: address=NULL, code=SUP002, contact_name=NULL, currency=USD, email=NULL, id=2, is_active=1, name=IT Solutions Ltd, payment_terms=NULL, phone=NULL)"));
}
