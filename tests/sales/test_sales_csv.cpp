/*
 * Tests reading and writing sales lists as CSV: customers, invoices, estimates and credit notes.
 * The plain rule tests call the date, number and summary functions directly, while the fixture
 * tests run whole imports against a temporary book. Rows go in as lists of text cells without the
 * header, and a result comes back holding a count of imported rows and a list of messages. Tests
 * then query the tables or compare a snapshot taken before the import with one taken after it, so
 * seeding has to come before the snapshot. One test drives the ledger page itself, with scripted
 * answers to its file dialogs, to carry files from one book to another.
 */
#include "core/amount_text.h"
#include "services/sales/customers.h"
#include "services/sales/sales_csv.h"
#include "support/database_dump.h"
#include "support/ledger_tab_drivers.h"
#include "support/sales_book.h"
#include "support/scripted_user_interaction.h"
#include "support/tab_widgets.h"
#include "windows/sales_ledger/sales_ledger_page.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using testing_support::drive;
using testing_support::SalesBook;
using testing_support::ScriptedUserInteraction;
using Kind = testing_support::ScriptedUserInteraction::Kind;

namespace {

// Each test gets its own book with two customers, so rows and ids left by one test cannot reach
// the next.
class SalesCsvTest : public ::testing::Test {
protected:
    SalesCsvTest()
    {
        // The order of these two calls matters: UK1 becomes customer 1 and UK2 customer 2, and the
        // expected row listings at the end of the file spell those ids out. A customer added later
        // by a test starts at 3.
        albion = book.add_customer(QStringLiteral("UK1"), QStringLiteral("Albion Ltd"));
        book.add_customer(QStringLiteral("UK2"), QStringLiteral("Brent & Co"));
    }

    DatabaseService& db() { return book.db(); }

    sales::CsvImportResult import_invoices(const QVector<QStringList>& rows)
    {
        return sales::import_documents(db(), sales::CsvDocumentKind::Invoice, sales::invoice_csv_headers, rows);
    }

    // The table name is joined into the SQL because SQLite cannot bind a name as a parameter. Pass
    // a literal table name, not text that came from a file.
    qint64 count(const QString& table)
    {
        return db().query(QStringLiteral("SELECT COUNT(*) AS n FROM ") + table).first().value("n").toLongLong();
    }

    SalesBook book;
    qint64 albion = 0;
};

// Export rows as the cells a file gives back.
QVector<QStringList> as_cells(const QVector<QVariantList>& exported)
{
    QVector<QStringList> rows;
    for (const QVariantList& row : exported) {
        QStringList cells;
        // A null variant turns into an empty string here, just as a blank cell would, so a missing
        // value and an empty one look alike to the import.
        for (const QVariant& cell : row)
            cells.append(cell.toString());
        rows.append(cells);
    }
    return rows;
}

// Fills the nine invoice columns in header order: after the total come the credited amount,
// status, currency and reference. The status is Paid on purpose of contrast with what an import
// stores, which is Draft.
QStringList invoice_row(const QString& number, const QString& customer, const QString& date, const QString& due,
                        const QString& total)
{
    return {number, customer, date, due, total, QStringLiteral("0.00"), QStringLiteral("Paid"), QStringLiteral("GBP"),
            QString()};
}

}  // namespace

// Covers the boundary between accepted and refused spellings. A month of 15 is refused instead of
// being read month first, and 31 February is refused as no real date. A two-digit year passes in
// 15/01/26 but not in 1/1/26.
TEST(SalesCsvRules, DatesAreReadDayFirstOrYearFirst)
{
    const struct {
        const char* text;
        const char* iso;  // empty: rejected
    } cases[] = {
        {"15/01/2026", "2026-01-15"}, {"15-01-2026", "2026-01-15"}, {"1/1/2026", "2026-01-01"},
        {"15/01/26", "2026-01-15"},   {"2026-01-15", "2026-01-15"}, {"2026/1/5", "2026-01-05"},
        {"2026-01-15 10:30", "2026-01-15"}, {"31/02/2026", ""},     {"01/15/2026", ""},
        {"1/1/26", ""},               {"15.01.2026", ""},           {"", ""},
        // Blanks and tabs inside the first ten characters are dropped; other spaces are not.
        {"15 /01/26", "2026-01-15"},  {"15/01/\t26", "2026-01-15"}, {"15\xA0/01/26", ""},
        {"15 / 01 / 2026", ""},
    };
    // The ten-character cut explains two rows. "2026-01-15 10:30" loses its time and is accepted.
    // "15 / 01 / 2026" is cut to "15 / 01 / ", which without blanks is "15/01/" and has no year
    // left, so it is refused.
    for (const auto& c : cases) {
        // Latin-1 keeps the byte A0 as a no-break space. Read as UTF-8, that lone byte would be
        // invalid, and the case would no longer test that character.
        const std::optional<QString> iso = sales::_parse_csv_date_to_iso(QString::fromLatin1(c.text));
        // A refused date has no value and becomes a null string, which Qt compares equal to an
        // empty one. That is how the empty entries in the table match.
        EXPECT_EQ(iso.value_or(QString()), QString::fromLatin1(c.iso)) << c.text;
    }
}

TEST(SalesCsvRules, ShownTotalsAndDatesAreExportedPlain)
{
    // The pound sign and the thousands commas go and the decimals are filled to two, so "£1,234.5"
    // gives "1234.50". Text that is not read as an amount, such as one with a dollar sign, passes
    // through unchanged, while an empty total becomes zero.
    EXPECT_EQ(sales::_export_number(QStringLiteral("£1,234.5")), QStringLiteral("1234.50"));
    EXPECT_EQ(sales::_export_number(QStringLiteral("$12.00")), QStringLiteral("$12.00"));
    EXPECT_EQ(sales::_export_number(QString()), QStringLiteral("0.00"));
    // Day first again: 05/03 is 5 March. Text that is no date is passed on as it stands instead of
    // being blanked.
    EXPECT_EQ(sales::_export_date_iso(QStringLiteral("05/03/2026")), QStringLiteral("2026-03-05"));
    EXPECT_EQ(sales::_export_date_iso(QStringLiteral("soon")), QStringLiteral("soon"));
}

TEST_F(SalesCsvTest, CustomersAreFoundByCodeThenByName)
{
    const qint64 brent = db().query("SELECT id FROM customers WHERE code = 'UK2'").first().value("id").toLongLong();
    // The part before " - " is tried as a code first, and a match there wins whatever name
    // follows. "XX - Brent & Co" has an unknown code, so the name after the separator decides.
    EXPECT_EQ(sales::_resolve_customer_from_csv(db(), QStringLiteral("UK1 - Whatever")).id, albion);
    EXPECT_EQ(sales::_resolve_customer_from_csv(db(), QStringLiteral("Brent & Co")).id, brent);
    EXPECT_EQ(sales::_resolve_customer_from_csv(db(), QStringLiteral("XX - Brent & Co")).id, brent);
    EXPECT_EQ(sales::_resolve_customer_from_csv(db(), QString()).error, QStringLiteral("Customer is required"));
    EXPECT_EQ(sales::_resolve_customer_from_csv(db(), QStringLiteral("Nobody")).error,
              QStringLiteral("Customer not found: Nobody"));
}

TEST_F(SalesCsvTest, EachRejectedInvoiceRowNamesItsReason)
{
    // This invoice is what the two duplicate rows below collide with: INV-00013 exactly, and
    // INV-13 because the numbers match once leading zeros are ignored.
    book.add_invoice(QStringLiteral("INV-00013"), albion, QStringLiteral("2025-06-01"), {{SalesBook::sales(), 1, 10}});
    // Closing the year locks its last day too, which is why INV-6, dated 2024-12-31 itself, is
    // refused while dates in January 2025 pass this check.
    book.close_year(QStringLiteral("2024-12-31"));
    const sales::CsvImportResult result = import_invoices({
        {QStringLiteral("INV-1"), QStringLiteral("UK1")},  // too short: skipped
        invoice_row(QStringLiteral("INV-2"), QStringLiteral("UK1 - Albion Ltd"), QStringLiteral("2025-01-10"),
                    QString(), QStringLiteral("15/01/2026")),
        invoice_row(QString(), QStringLiteral("UK1"), QStringLiteral("2025-01-10"), QString(), QStringLiteral("x")),
        invoice_row(QStringLiteral("INV-3"), QString(), QStringLiteral("2025-01-10"), QString(), QStringLiteral("1")),
        invoice_row(QStringLiteral("INV-4"), QStringLiteral("UK1"), QStringLiteral("31/02/2025"), QString(),
                    QStringLiteral("1")),
        invoice_row(QStringLiteral("INV-5"), QStringLiteral("Nobody"), QStringLiteral("2025-01-10"), QString(),
                    QStringLiteral("1")),
        invoice_row(QStringLiteral("INV-00013"), QStringLiteral("UK1"), QStringLiteral("2025-01-10"), QString(),
                    QStringLiteral("1")),
        invoice_row(QStringLiteral("INV-13"), QStringLiteral("UK1"), QStringLiteral("2025-01-10"), QString(),
                    QStringLiteral("1")),
        invoice_row(QStringLiteral("INV-6"), QStringLiteral("UK1"), QStringLiteral("2024-12-31"), QString(),
                    QStringLiteral("1")),
        invoice_row(QStringLiteral("INV-7"), QStringLiteral("UK1"), QStringLiteral("10/01/2025"),
                    QStringLiteral("09/01/2025"), QStringLiteral("1")),
    });
    EXPECT_EQ(result.imported, 0);
    // Comparing the whole list also fixes the order, which follows the file, and shows that
    // skipped rows add nothing. Dates that were read successfully are shown year first: INV-7 was
    // given as 10/01/2025 and is reported as 2025-01-10.
    EXPECT_EQ(result.errors,
              QStringList({QStringLiteral("Invoice INV-2: Total '15/01/2026' looks like a date, not an amount"),
                           QStringLiteral("Invoice Row 4: Total 'x' is not an amount (write digits with a point "
                                          "for pence, such as 1250.00)"),
                           QStringLiteral("Invoice INV-4: invalid date '31/02/2025' (use DD/MM/YYYY or YYYY-MM-DD)"),
                           QStringLiteral("Invoice INV-5: Customer not found: Nobody"),
                           QStringLiteral("Invoice INV-00013: already exists"),
                           QStringLiteral("Invoice INV-13: duplicate number (conflicts with INV-00013)"),
                           QStringLiteral("Invoice INV-6: date 2024-12-31 is in locked period (year-end closed)"),
                           QStringLiteral("Invoice INV-7: due date 2025-01-09 cannot be before invoice date "
                                          "2025-01-10")}));
    // The one invoice left is the one seeded above.
    EXPECT_EQ(count(QStringLiteral("sales_invoices")), 1);
}

TEST_F(SalesCsvTest, AnExportedInvoiceFileReadsBackAsDraftsWithOneLine)
{
    const qint64 paid = book.add_invoice(QStringLiteral("INV-00001"), albion, QStringLiteral("2025-03-01"),
                                         {{SalesBook::sales(), 1, 100}}, QStringLiteral("GBP"), 1.0,
                                         QStringLiteral("Paid"));
    book.add_receipt(paid, QStringLiteral("RCP-00001"), QStringLiteral("2025-03-05"), 20);
    book.add_receipt(paid, QStringLiteral("RCP-00002"), QStringLiteral("2025-03-06"), 30);
    book.add_credit_note(paid, QStringLiteral("CN-00001"), QStringLiteral("2025-03-07"), 10);
    book.add_credit_note(paid, QStringLiteral("CN-00002"), QStringLiteral("2025-03-08"), 15);
    // A draft credit note must not count towards the credited column. With it the export below
    // would show 124.00 instead of 10 + 15 = 25.00.
    book.add_credit_note(paid, QStringLiteral("CN-00003"), QStringLiteral("2025-03-08"), 99, QStringLiteral("Draft"));
    const QVector<QVariantList> exported = sales::invoice_export_rows(db(), {paid});
    ASSERT_EQ(exported.size(), 1);
    EXPECT_EQ(exported.first().at(1).toString(), QStringLiteral("UK1 - Albion Ltd"));
    EXPECT_EQ(exported.first().at(4).toString(), QStringLiteral("100.00"));
    // Receipts stay out of this column as well: adding the 20 and 30 received would give 75.00.
    EXPECT_EQ(exported.first().at(5).toString(), QStringLiteral("25.00"));

    QVector<QStringList> rows = as_cells(exported);
    // The book still holds the invoice, so importing its own export is refused as a duplicate. The
    // import has to succeed on the same rows once the invoice is gone, which the next steps set
    // up.
    EXPECT_EQ(import_invoices(rows).errors, QStringList{QStringLiteral("Invoice INV-00001: already exists")});

    // Rows that refer to the invoice are removed before the invoice itself, so no step leaves one
    // pointing at an invoice that is gone.
    db().execute(QStringLiteral("DELETE FROM sales_receipts"));
    db().execute(QStringLiteral("DELETE FROM sales_credit_notes"));
    db().execute(QStringLiteral("DELETE FROM sales_invoice_lines"));
    db().execute(QStringLiteral("DELETE FROM sales_invoices"));
    const sales::CsvImportResult result = import_invoices(rows);
    EXPECT_EQ(result.imported, 1);
    EXPECT_TRUE(result.errors.isEmpty());
    const Record invoice = db().query(QStringLiteral("SELECT * FROM sales_invoices")).first();
    // The status in the file is not taken over: an invoice that was Paid comes back as Draft.
    EXPECT_EQ(invoice.value("status").toString(), QStringLiteral("Draft"));
    EXPECT_EQ(invoice.value("customer_id").toLongLong(), albion);
    EXPECT_EQ(invoice.value("due_date").toString(), exported.first().at(3).toString());
    const Records lines = db().query(QStringLiteral("SELECT * FROM sales_invoice_lines"));
    // The file carries a total but no lines, so the import makes a single line to hold the amount,
    // booked to the sales account.
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines.first().value("description").toString(), QStringLiteral("Imported from CSV"));
    EXPECT_EQ(lines.first().value("account_code").toString(), SalesBook::sales());
}

TEST_F(SalesCsvTest, AFailedLineLeavesNoDocumentBehind)
{
    // Makes the second half of the write fail: the estimate's own row can be inserted, but its
    // line cannot. ABORT undoes just the failing statement in SQLite, so the estimate row
    // disappears only if the import rolls it back itself.
    db().execute(QStringLiteral("CREATE TRIGGER refuse_lines BEFORE INSERT ON sales_estimate_lines "
                                "BEGIN SELECT RAISE(ABORT, 'line refused'); END"));
    const sales::CsvImportResult result =
        sales::import_documents(db(), sales::CsvDocumentKind::Estimate, sales::estimate_csv_headers,
                                {{QStringLiteral("EST-1"), QStringLiteral("UK1"), QStringLiteral("2025-01-10"),
                                  QString(), QStringLiteral("5"), QString(), QStringLiteral("usd")}});
    EXPECT_EQ(result.imported, 0);
    ASSERT_EQ(result.errors.size(), 1);
    EXPECT_TRUE(result.errors.first().startsWith(QStringLiteral("Row 2: "))) << result.errors.first().toStdString();
    // Zero here shows that the estimate row was undone together with its refused line.
    EXPECT_EQ(count(QStringLiteral("sales_estimates")), 0);
}

TEST_F(SalesCsvTest, EstimatesAndCreditNotesKeepTheirStatusAndKnownCurrency)
{
    // The first sample credit note names this invoice by number, so it must exist before the
    // import for the link checked below to be found.
    const qint64 invoice =
        book.add_invoice(QStringLiteral("INV-00001"), albion, QStringLiteral("2025-03-01"), {{SalesBook::sales(), 1, 100}});
    const sales::CsvSample sample = sales::credit_note_csv_sample();
    QVector<QStringList> rows = as_cells(sample.rows);
    // The sample's customers are not in this book, so column 2 is pointed at one that is. Columns
    // here are number, invoice, customer, date, total, status and currency.
    for (QStringList& cells : rows)
        cells[2] = QStringLiteral("UK1 - Albion Ltd");
    // The second row tests two things at once: a lower-case currency code and, with its invoice
    // cell emptied, a credit note that belongs to no invoice.
    rows[1][6] = QStringLiteral("usd");
    rows[1][0] = QStringLiteral("CN-00002");
    rows[1][1] = QString();
    const sales::CsvImportResult result =
        sales::import_documents(db(), sales::CsvDocumentKind::CreditNote, sample.headers, rows);
    EXPECT_EQ(result.imported, 2) << result.errors.join('\n').toStdString();
    const Records notes = db().query(QStringLiteral("SELECT * FROM sales_credit_notes ORDER BY credit_note_number"));
    ASSERT_EQ(notes.size(), 2);
    // Unlike invoices, which come in as Draft, a credit note keeps the status given in the file.
    EXPECT_EQ(notes[0].value("status").toString(), QStringLiteral("Posted"));
    EXPECT_EQ(notes[0].value("invoice_id").toLongLong(), invoice);
    EXPECT_TRUE(notes[1].value("invoice_id").isNull());
    // The expected result depends on the currencies the book starts with: a known code is stored
    // in upper case, and an unknown one falls back to GBP without an error.
    const bool has_usd = !db().query(QStringLiteral("SELECT code FROM currencies WHERE code = 'USD'")).isEmpty();
    EXPECT_EQ(notes[1].value("currency").toString(), has_usd ? QStringLiteral("USD") : QStringLiteral("GBP"));
}

TEST_F(SalesCsvTest, CustomersAreUpdatedInPlaceOrAddedAndBadRowsCounted)
{
    const QVector<QVariantList> exported = sales::customer_export_rows(db());
    ASSERT_EQ(exported.size(), 2);
    QVector<QStringList> rows = as_cells(exported);
    // Changes the name but keeps the code UK1. Customers are matched by code, so this has to
    // rename the existing record and not add a second one.
    rows[0][1] = QStringLiteral("Albion Renamed");
    rows.append({QStringLiteral("NEW1"), QStringLiteral("Newco"), QString(), QString(), QString(),
                 QStringLiteral("£1,500"), QString()});
    rows.append({QStringLiteral("BAD1"), QStringLiteral("Bad"), QString(), QString(), QString(), QStringLiteral("lots"),
                 QString()});
    rows.append({QStringLiteral("BAD2"), QStringLiteral("Bad"), QString(), QString(), QString(), QString(),
                 QStringLiteral("XXX")});
    const sales::CsvImportResult result = sales::import_customers(db(), sales::customer_csv_headers, rows);
    // Updates count as imported along with additions: UK1, the unchanged UK2 and NEW1 make three.
    EXPECT_EQ(result.imported, 3);
    ASSERT_EQ(result.errors.size(), 2);
    // Rows are the file's lines, the header being line 1.
    EXPECT_EQ(result.errors, QStringList({"Row 5: Credit Limit 'lots' is not an amount (write digits with a point for "
                                          "pence, such as 1250.00)",
                                          "Row 6: Unknown currency: XXX"}));
    EXPECT_EQ(db().query("SELECT name FROM customers WHERE id = ?", {albion}).first().value("name").toString(),
              QStringLiteral("Albion Renamed"));
    EXPECT_EQ(db().query("SELECT credit_limit FROM customers WHERE code = 'NEW1'").first().value("credit_limit").toDouble(),
              1500.0);
    // Two customers from the fixture plus NEW1; the renamed one kept its record.
    EXPECT_EQ(count(QStringLiteral("customers")), 3);
}

TEST(SalesCsvRules, TheSummaryListsFiveErrorsAndCountsTheRest)
{
    sales::CsvImportResult result;
    result.imported = 2;
    // Ten errors are twice what the summary lists, so five are shown and the last line must say 10
    // - 5 = 5 more.
    for (int i = 1; i <= 10; ++i)
        result.errors.append(QStringLiteral("e") + QString::number(i));
    EXPECT_EQ(sales::import_summary_text(result, QStringLiteral("invoice")),
              QStringLiteral("Imported 2 invoice(s).\n\n10 error(s) occurred.\n\nFirst:\ne1\ne2\ne3\ne4\ne5\n"
                             "... and 5 more."));
    // Customers say which rows and why too.
    EXPECT_EQ(sales::import_summary_text(result, QStringLiteral("customer")),
              QStringLiteral("Imported 2 customer(s).\n\n10 error(s) occurred.\n\nFirst:\ne1\ne2\ne3\ne4\ne5\n"
                             "... and 5 more."));
    // Without errors the summary is the first sentence alone, with no blank lines or empty error
    // heading after it.
    result.errors.clear();
    EXPECT_EQ(sales::import_summary_text(result, QStringLiteral("estimate")),
              QStringLiteral("Imported 2 estimate(s)."));
}

// Bad rows of the customer, invoice and estimate imports: each gets its message in the user's
// words, and none of them writes anything.
TEST_F(SalesCsvTest, BadRowsOfTheSalesImportsAreNamedAndWriteNothing)
{
    // Inserted by hand so that is_deleted can be set at once. The number stays taken although the
    // estimate is in Deleted Items, which the estimate import further down has to report.
    db().execute(QStringLiteral("INSERT INTO sales_estimates (estimate_number, customer_id, estimate_date, total, "
                                "status, is_deleted) VALUES ('EST-00009', ?, '2025-03-01', 5, 'Draft', 1)"),
                 {albion});
    // Taken after the seeding above, so the comparison at the end covers the four imports and
    // nothing else.
    const QString before = testing_support::dump_database(db());
    // UTF-8 is needed here because some cells hold a pound sign or full-width digits. The blank
    // cells are contact, email and phone.
    const auto customer = [](const char* code, const char* name, const char* limit) {
        return QStringList{QString::fromUtf8(code), QString::fromUtf8(name), QString(), QString(), QString(),
                           QString::fromUtf8(limit), QString()};
    };
    const sales::CsvImportResult customers = sales::import_customers(
        db(), sales::customer_csv_headers, {
                  customer("", "No Code Ltd", ""),
                  customer("C9", "", ""),
                  customer(" ", " ", "5"),
                  {},  // a blank line is no row
                  customer("NEG", "Negative", "-500"),
                  customer("BIG", "Big", "1,000,000,000,000"),
                  customer("OH", "Letters", "1O0"),
                  customer("DUP", "First", "1"),
                  customer("DUP", "Second", "2"),
                  customer("ENC", "Wrong decoding", "Â£1,000"),
                  customer("WIDE", "Full width", "\uFF11\uFF10\uFF10"),
              });
    EXPECT_EQ(customers.imported, 0);
    EXPECT_EQ(customers.errors,
              QStringList({
                  "Row 2: Code and Name are required!",
                  "Row 3: Code and Name are required!",
                  "Row 4: Code and Name are required!",
                  "Row 6: Credit Limit '-500' cannot be negative",
                  "Row 7: Credit Limit '1,000,000,000,000' is larger than 999,999,999.99",
                  "Row 8: Credit Limit '1O0' is not an amount (write digits with a point for pence, such as 1250.00)",
                  "Code DUP is on rows 9 and 10; none of them is imported",
                  QString::fromUtf8("Row 11: Credit Limit 'Â£1,000' is not an amount (write digits with a point for "
                                    "pence, such as 1250.00)"),
                  QString::fromUtf8("Row 12: Credit Limit '\uFF11\uFF10\uFF10' is not an amount (write digits with a "
                                    "point for pence, such as 1250.00)"),
              }));

    // An amount with three decimals is refused, not rounded, and one above the limit is refused
    // whether or not it has commas. INV-00103 begins with a small letter L in place of a one.
    const sales::CsvImportResult invoices = import_invoices({
        invoice_row("INV-00101", "UK1", "2025-04-01", "", "-250"),
        invoice_row("INV-00102", "UK1", "2025-04-01", "", "1,000,000,000,000"),
        invoice_row("INV-00103", "UK1", "2025-04-01", "", "l00"),
        invoice_row("INV-00104", "UK1", "2025-04-01", "", "999999999999999.99"),
        invoice_row("INV-00105", "UK1", "2025-04-01", "", "12.345"),
    });
    EXPECT_EQ(invoices.imported, 0);
    EXPECT_EQ(invoices.errors,
              QStringList({
                  "Invoice INV-00101: Total '-250' cannot be negative",
                  "Invoice INV-00102: Total '1,000,000,000,000' is larger than 999,999,999.99",
                  "Invoice INV-00103: Total 'l00' is not an amount (write digits with a point for pence, such as "
                  "1250.00)",
                  "Invoice INV-00104: Total '999999999999999.99' is larger than 999,999,999.99",
                  "Invoice INV-00105: Total '12.345' has more than two decimals",
              }));

    // A number a deleted estimate holds is named as such, not as the database's uniqueness.
    const sales::CsvImportResult estimates =
        sales::import_documents(db(), sales::CsvDocumentKind::Estimate, sales::estimate_csv_headers,
                                {{"EST-00009", "UK1", "2025-04-01", "", "5", "Draft", "GBP"}});
    EXPECT_EQ(estimates.errors, QStringList({"Estimate EST-00009: already exists in Deleted Items"}));
    // Brackets are read as the accounting way of writing a minus, so "(5.00)" is reported as
    // negative and not as unreadable text.
    const sales::CsvImportResult notes =
        sales::import_documents(db(), sales::CsvDocumentKind::CreditNote, sales::credit_note_csv_headers,
                                {{"CN-00009", "", "UK1", "2025-04-01", "(5.00)", "Draft", "GBP"}});
    EXPECT_EQ(notes.errors, QStringList({"Credit note CN-00009: Total '(5.00)' cannot be negative"}));
    // An identical dump shows that the refused rows changed no data, including tables the imports
    // were not meant to touch.
    EXPECT_EQ(testing_support::dump_database(db()), before);
}

TEST_F(SalesCsvTest, TheLargestAmountKeepsItsPence)
{
    // The limit itself is allowed; amounts are refused from the next penny up.
    const sales::CsvImportResult result =
        import_invoices({invoice_row("INV-00201", "UK1", "2025-04-01", "", "999,999,999.99")});
    ASSERT_EQ(result.imported, 1) << result.errors.join('\n').toStdString();
    // Eleven digits fit in a double, but Qt's default number text keeps six significant digits and
    // would show 1e+09. The shared amount formatter is used so that lost pence would show.
    EXPECT_EQ(number_text(db().query("SELECT total FROM sales_invoices WHERE invoice_number = 'INV-00201'")
                              .first()
                              .value("total")
                              .toDouble()),
              QStringLiteral("999999999.99"));
}

TEST_F(SalesCsvTest, CustomersWithoutCodeOrNameOrWithANegativeLimitAreRefused)
{
    const QString before = testing_support::dump_database(db());
    sales::CustomerInput input;
    input.currency = QStringLiteral("GBP");
    sales::CustomerWriteResult result = sales::add_customer(db(), input);
    // Must stop the test on failure, since the next lines read through the optional refusal and
    // would have nothing to read.
    ASSERT_TRUE(result.refusal);
    EXPECT_EQ(result.refusal->title, QStringLiteral("Error"));
    EXPECT_EQ(result.refusal->text, QStringLiteral("Code and Name are required!"));
    // A second empty one gets the same answer, not the database's uniqueness.
    EXPECT_EQ(sales::add_customer(db(), input).refusal->text, QStringLiteral("Code and Name are required!"));

    input.code = QStringLiteral("NEW");
    input.name = QStringLiteral("New Ltd");
    input.credit_limit = -500.0;
    // The code and name are now filled in, so the limit is the sole reason left to refuse. Adding
    // and updating must give the same answer.
    EXPECT_EQ(sales::add_customer(db(), input).refusal->text, QStringLiteral("Credit Limit cannot be negative."));
    EXPECT_EQ(sales::update_customer(db(), albion, input).refusal->text,
              QStringLiteral("Credit Limit cannot be negative."));
    // The limit is set back to zero so that the blank name alone causes the refusal. Two spaces
    // count as no name.
    input.name = QStringLiteral("  ");
    input.credit_limit = 0.0;
    EXPECT_EQ(sales::update_customer(db(), albion, input).refusal->text, QStringLiteral("Code and Name are required!"));
    EXPECT_EQ(testing_support::dump_database(db()), before);
}

namespace {

QString scalar(DatabaseService& db, const QString& sql)
{
    // Meant for queries that select a single value. No row gives an empty string, and so does a
    // NULL, which is what GROUP_CONCAT returns for an empty table.
    const Records rows = db.query(sql);
    return rows.isEmpty() ? QString() : rows.first().first().toString();
}

// Shows the tab, then chooses the file for the export or import that follows.
void on_tab(SalesLedgerPage& page, const QString& title)
{
    testing_support::show_tab(drive(page).tabs(), title);
    // A failed ASSERT leaves this helper but not the test that called it, so the caller still goes
    // on to its export or import. The file path is set by the caller, not here.
    ASSERT_EQ(drive(page).tabs()->tabText(drive(page).tabs()->currentIndex()), title);
}

}  // namespace

// The program's own files import as they always did, their columns found by their names: each
// list's export read into another book with the same customers and invoice, and every sample.
TEST_F(SalesCsvTest, TheProgramsOwnFilesImportBack)
{
    const qint64 invoice =
        book.add_invoice(QStringLiteral("INV-00001"), albion, QStringLiteral("2026-02-01"), {{SalesBook::sales(), 1, 300}});
    // Gives the optional customer fields real values, so that a column lost or swapped on the way
    // through the file shows up in the comparison.
    db().execute(QStringLiteral("UPDATE customers SET contact_name = 'Ann', email = 'ann@albion.example', phone = "
                                "'020 1', credit_limit = 500 WHERE id = ?"),
                 {albion});
    db().execute(QStringLiteral("INSERT INTO sales_estimates (estimate_number, customer_id, estimate_date, expiry_date, "
                                "reference, subtotal, total, currency, status, is_deleted) VALUES ('EST-00001', ?, "
                                "'2026-02-01', '2026-03-01', '', 250, 250, 'GBP', 'Sent', 0)"),
                 {albion});
    book.add_credit_note(invoice, QStringLiteral("CN-00001"), QStringLiteral("2026-02-10"), 40, QStringLiteral("Draft"));
    // The second book needs the same customers and INV-00001 in advance, because estimates and
    // credit notes refer to them by code and number. That is also why invoices are missing from
    // the list below: the invoice would be refused as already there.
    SalesBook other;
    other.add_invoice(QStringLiteral("INV-00001"), other.add_customer(QStringLiteral("UK1"), QStringLiteral("Albion Ltd")),
                      QStringLiteral("2026-02-01"), {{SalesBook::sales(), 1, 300}});
    other.add_customer(QStringLiteral("UK2"), QStringLiteral("Brent & Co"));
    QTemporaryDir dir;
    ScriptedUserInteraction ui;
    SalesLedgerPage page(book.shared(), nullptr);
    SalesLedgerPage other_page(other.shared(), nullptr);
    // Each query turns a list into one string that can be compared between books. It names
    // customers and invoices by code and number, since ids may differ. IFNULL is needed because
    // joining text to NULL gives NULL in SQL, and a field that was NULL in the first book may be
    // stored as empty text in the second.
    const struct {
        const char* tab;
        const char* summary;
        const char* stored;
    } lists[] = {
        {"Customers", "Imported 2 customer(s).",
         "SELECT GROUP_CONCAT(code || '|' || name || '|' || IFNULL(contact_name, '') || '|' || IFNULL(email, '') || "
         "'|' || IFNULL(phone, '') || '|' || credit_limit || '|' || currency, ';') FROM (SELECT * FROM customers "
         "ORDER BY code)"},
        {"Estimates", "Imported 1 estimate(s).",
         "SELECT GROUP_CONCAT(e.estimate_number || '|' || c.code || '|' || e.estimate_date || '|' || e.expiry_date || "
         "'|' || e.total || '|' || e.status, ';') FROM sales_estimates e JOIN customers c ON c.id = e.customer_id"},
        {"Credit Notes", "Imported 1 credit note(s).",
         "SELECT GROUP_CONCAT(n.credit_note_number || '|' || i.invoice_number || '|' || c.code || '|' || "
         "n.credit_note_date || '|' || n.total || '|' || n.status, ';') FROM sales_credit_notes n JOIN customers c ON "
         "c.id = n.customer_id JOIN sales_invoices i ON i.id = n.invoice_id"},
    };
    for (const auto& list : lists) {
        const QString tab = QString::fromLatin1(list.tab);
        const QString file = dir.filePath(tab + QStringLiteral(".csv"));
        on_tab(page, tab);
        // The path has to be set before the page asks for it, so each choose call comes ahead of
        // its export or import.
        ui.choose_save_path(file);
        page.export_csv();
        on_tab(other_page, tab);
        ui.choose_open_path(file);
        other_page.import_csv();
        EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Import Complete"), QString::fromLatin1(list.summary)))
            << list.tab << "\n" << ui.transcript().toStdString();
        const QString stored = QString::fromLatin1(list.stored);
        // Two empty results would be equal, so this makes sure there is something to compare.
        EXPECT_FALSE(scalar(db(), stored).isEmpty()) << list.tab;
        EXPECT_EQ(scalar(other.db(), stored), scalar(db(), stored)) << list.tab;
        // Forgets the messages seen so far, so a later tab cannot pass on the strength of an
        // earlier one's message.
        ui.clear();
    }

    // Every sample goes into a new book: its customers first, then the documents that name them.
    SalesBook fresh;
    SalesLedgerPage fresh_page(fresh.shared(), nullptr);
    // Invoices come before credit notes for the same reason: a credit note may name an invoice as
    // well as a customer.
    for (const char* tab : {"Customers", "Invoices", "Estimates", "Credit Notes"}) {
        const QString file = dir.filePath(QStringLiteral("sample ") + QString::fromLatin1(tab) + QStringLiteral(".csv"));
        on_tab(fresh_page, QString::fromLatin1(tab));
        ui.choose_save_path(file);
        fresh_page.download_sample_csv();
        ui.choose_open_path(file);
        fresh_page.import_csv();
        // Matches the start of the summary, which is the same for the four tabs as each sample has
        // two rows. The space after the 2 keeps a count such as 20 from matching.
        EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Import Complete"), QStringLiteral("Imported 2 ")))
            << tab << "\n" << ui.transcript().toStdString();
        ui.clear();
    }
    // The inner query puts the notes in id order, which is the order of the sample file. Both
    // statuses survive the import.
    EXPECT_EQ(scalar(fresh.db(), QStringLiteral("SELECT GROUP_CONCAT(credit_note_number || ' ' || status) FROM "
                                                "(SELECT * FROM sales_credit_notes ORDER BY id)")),
              QStringLiteral("CN-00001 Posted,CN-00002 Draft"));
}

// An invoice file of every kind of row into a book of invoices: what the import stores, row by
// row, and its errors.
TEST_F(SalesCsvTest, AnAwkwardInvoiceFileStoresExactlyTheseRows)
{
    book.close_year(QStringLiteral("2023-12-31"));
    // Becomes customer 3, the id expected for I-2 in the listing below.
    book.add_customer(QStringLiteral("US1"), QStringLiteral("Yankee Inc"), QStringLiteral("USD"));
    // Takes invoice id 1 and line id 1, so imported rows start at 2 in both tables.
    book.add_invoice(QStringLiteral("INV-EXIST"), albion, QStringLiteral("2024-03-01"),
                     {{SalesBook::sales(), 1.0, 100.0}});
    const QStringList before = testing_support::book_rows(db());
    // Of the thirteen rows five are stored, seven give a message and the one without a number is
    // passed over silently. The second I-1 is refused because the first is already stored by then:
    // for invoices the first of two wins, whereas two customers sharing a code are both refused.
    const sales::CsvImportResult result = import_invoices(
        {{"I-1", "UK1 - Albion Ltd", "2024-03-05", "2024-04-05", "250.00", "", "", "", "Ref A"},
         {"I-2", "US1", "05/03/2024", "", "£1,234.50", "", "Invoiced", "usd", ""},
         {"I-3", "Brent & Co", "2024-03-06", "2024-04-06", "0", "", "Paid", "", ""},
         {"I-4", "Nobody", "2024-03-06", "", "10", "", "", "", ""},
         {"INV-EXIST", "UK1", "2024-03-06", "", "10", "", "", "", ""},
         {"I-5", "UK1", "2023-12-15", "", "10", "", "", "", ""},
         {"I-6", "UK1", "2024-03-10", "2024-03-01", "10", "", "", "", ""},
         {"I-7", "UK1", "2024-03-10", "", "10", "", "", "XYZ", ""},
         {"I-8", "UK1", "2024-03-10", "", "abc", "", "", "", ""},
         {"I-9", "UK1", "1/4/24", "", "12.34", "", "", "", ""},
         {"I-1", "UK1", "2024-03-11", "", "5", "", "", "", ""},
         {"", "UK1", "2024-03-11", "", "5", "", "", "", ""},
         {"I-10", "UK2 - Brent & Co", "2024-03-12", "", "99.99", "", "Draft", "GBP", "Ref B"}});
    const QString summary = QString::number(result.imported) + QStringLiteral(" imported\n") + result.errors.join('\n');
    // A plus marks a row found only after the import and a minus one found only before it, so a
    // changed row appears as both.
    const QString changes = testing_support::changed_rows(before, testing_support::book_rows(db()));
    EXPECT_EQ(summary, QStringLiteral(R"(5 imported
Invoice I-4: Customer not found: Nobody
Invoice INV-EXIST: already exists
Invoice I-5: date 2023-12-15 is in locked period (year-end closed)
Invoice I-6: due date 2024-03-01 cannot be before invoice date 2024-03-10
Invoice I-8: Total 'abc' is not an amount (write digits with a point for pence, such as 1250.00)
Invoice I-9: invalid date '1/4/24' (use DD/MM/YYYY or YYYY-MM-DD)
Invoice I-1: already exists)"));
    // I-2 shows the defaults and conversions: 05/03/2024 is stored as 2024-03-05, its blank due
    // date takes the invoice date, "usd" becomes USD and Invoiced becomes Draft. I-7's unknown XYZ
    // is stored as GBP, and a total of zero is accepted for I-3. The counters go from 1 to 6 for
    // five invoices, so refused rows used up no ids.
    EXPECT_EQ(changes, QStringLiteral(R"(+ sales_invoice_lines: account_code=1000, description=Imported from CSV, id=2, inventory_item_id=NULL, invoice_id=2, quantity=1, total=250, unit_price=250
+ sales_invoice_lines: account_code=1000, description=Imported from CSV, id=3, inventory_item_id=NULL, invoice_id=3, quantity=1, total=1234.5, unit_price=1234.5
+ sales_invoice_lines: account_code=1000, description=Imported from CSV, id=4, inventory_item_id=NULL, invoice_id=4, quantity=1, total=0, unit_price=0
+ sales_invoice_lines: account_code=1000, description=Imported from CSV, id=5, inventory_item_id=NULL, invoice_id=5, quantity=1, total=10, unit_price=10
+ sales_invoice_lines: account_code=1000, description=Imported from CSV, id=6, inventory_item_id=NULL, invoice_id=6, quantity=1, total=99.99, unit_price=99.99
+ sales_invoices: converted_from_estimate_id=NULL, currency=GBP, customer_id=1, due_date=2024-04-05, exchange_rate=1, id=2, invoice_date=2024-03-05, invoice_number=I-1, paid_date=NULL, reference=Ref A, status=Draft, subtotal=250, total=250
+ sales_invoices: converted_from_estimate_id=NULL, currency=USD, customer_id=3, due_date=2024-03-05, exchange_rate=1, id=3, invoice_date=2024-03-05, invoice_number=I-2, paid_date=NULL, reference=, status=Draft, subtotal=1234.5, total=1234.5
+ sales_invoices: converted_from_estimate_id=NULL, currency=GBP, customer_id=2, due_date=2024-04-06, exchange_rate=1, id=4, invoice_date=2024-03-06, invoice_number=I-3, paid_date=NULL, reference=, status=Draft, subtotal=0, total=0
+ sales_invoices: converted_from_estimate_id=NULL, currency=GBP, customer_id=1, due_date=2024-03-10, exchange_rate=1, id=5, invoice_date=2024-03-10, invoice_number=I-7, paid_date=NULL, reference=, status=Draft, subtotal=10, total=10
+ sales_invoices: converted_from_estimate_id=NULL, currency=GBP, customer_id=2, due_date=2024-03-12, exchange_rate=1, id=6, invoice_date=2024-03-12, invoice_number=I-10, paid_date=NULL, reference=Ref B, status=Draft, subtotal=99.99, total=99.99
+ sqlite_sequence: name=sales_invoices, seq=6
+ sqlite_sequence: name=sales_invoice_lines, seq=6
- sqlite_sequence: name=sales_invoices, seq=1
- sqlite_sequence: name=sales_invoice_lines, seq=1)"));
}

// A customer file of every kind of row into a book of customers: what the import stores.
TEST_F(SalesCsvTest, AnAwkwardCustomerFileStoresExactlyTheseRows)
{
    const QStringList before = testing_support::book_rows(db());
    const sales::CsvImportResult result = sales::import_customers(
        db(), sales::customer_csv_headers,
        {{"UK1", "Albion Limited", "Ann", "ann@example.com", "020 1", "1,500.00", "GBP"},
         {"UK3", "New Customer", "", "", "", "", ""},
         {"uk1", "Lower Case Code", "", "", "", "0", "EUR"},
         {"UK4", "Twice", "", "", "", "", "GBP"},
         {"UK4", "Twice Again", "", "", "", "", "GBP"},
         {"UK5", "", "", "", "", "", "GBP"},
         {"UK6", "Negative Limit", "", "", "", "-5", "GBP"},
         {"UK7", "Unknown Currency", "", "", "", "", "XYZ"},
         {"", "", "", "", "", "", ""},
         {"UK2", "Brent & Co", "Bob", "", "", "250", "USD"}});
    const QString summary = QString::number(result.imported) + QStringLiteral(" imported\n") + result.errors.join('\n');
    const QString changes = testing_support::changed_rows(before, testing_support::book_rows(db()));
    // Four are imported: UK1 and UK2 updated, UK3 and uk1 added. The two UK4 rows share one
    // message.
    EXPECT_EQ(summary, QStringLiteral(R"(4 imported
Code UK4 is on rows 5 and 6; none of them is imported
Row 7: Code and Name are required!
Row 8: Credit Limit '-5' cannot be negative
Row 9: Unknown currency: XYZ)"));
    // UK1 and UK2 keep ids 1 and 2 although their fields change, so documents that refer to them
    // stay linked. Blank cells overwrite NULL with empty text, a blank limit becomes 0 and UK3's
    // blank currency becomes GBP. Address and payment terms are not in the file and stay as they
    // were.
    EXPECT_EQ(changes, QStringLiteral(R"(+ customers: address=NULL, code=UK1, contact_name=Ann, credit_limit=1500, currency=GBP, email=ann@example.com, id=1, is_active=1, name=Albion Limited, payment_terms=NULL, phone=020 1
+ customers: address=NULL, code=UK2, contact_name=Bob, credit_limit=250, currency=USD, email=, id=2, is_active=1, name=Brent & Co, payment_terms=NULL, phone=
+ customers: address=NULL, code=UK3, contact_name=, credit_limit=0, currency=GBP, email=, id=3, is_active=1, name=New Customer, payment_terms=NULL, phone=
+ customers: address=NULL, code=uk1, contact_name=, credit_limit=0, currency=EUR, email=, id=4, is_active=1, name=Lower Case Code, payment_terms=NULL, phone=
+ sqlite_sequence: name=customers, seq=4
- customers: address=NULL, code=UK1, contact_name=NULL, credit_limit=0, currency=GBP, email=NULL, id=1, is_active=1, name=Albion Ltd, payment_terms=NULL, phone=NULL
- customers: address=NULL, code=UK2, contact_name=NULL, credit_limit=0, currency=GBP, email=NULL, id=2, is_active=1, name=Brent & Co, payment_terms=NULL, phone=NULL
- sqlite_sequence: name=customers, seq=2)"));
}
