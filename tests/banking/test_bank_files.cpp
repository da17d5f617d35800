/*
 * These tests run the bank file code end to end: CSV and PDF export of an account's register,
 * recognition of a file by its headers, and import of account lists and statements. Each test gets
 * a fresh purchase book with one bank account, feeds headers and rows to the import, then checks
 * both the outcome (counts, kind, message) and the rows stored in the database. Some tests pass
 * rows as literals, others write a real CSV file and read it back first, so that decoding and
 * quoting are covered too. Row numbers in messages count the header as row 1, so the first data
 * row is row 2. The strictest tests compare the whole database before and after an import, which
 * means setup must be finished before the first snapshot is taken.
 */
#include "support/database_dump.h"
#include "support/pdf_tools.h"
#include "support/purchase_book.h"
#include "support/scripted_user_interaction.h"

#include "core/amount_text.h"
#include "documents/import_export.h"
#include "services/banking/bank_balances.h"
#include "services/banking/bank_codes.h"
#include "services/banking/bank_files.h"
#include "storage/database.h"
#include "windows/banking/banking_page.h"

#include <QDialog>
#include <QApplication>
#include <QFile>
#include <QTimer>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using testing_support::PurchaseBook;
using testing_support::ScriptedUserInteraction;
using Kind = ScriptedUserInteraction::Kind;
using namespace banking;

namespace {

// GoogleTest builds a new fixture object for each test, so closed years, inactive codes and
// deleted rows in one test do not reach the next. The account created here has no lines until a
// test adds or imports some.
class BankFilesTest : public ::testing::Test {
protected:
    BankFilesTest()
    {
        current = book.add_bank_account("Current", PurchaseBook::current_account());
        // The number is written by SQL once the account exists. The CSV export test relies on it,
        // since its second line must end in "A/C: 123".
        db().execute("UPDATE bank_accounts SET account_number = '123' WHERE id = ?", {current});
    }

    DatabaseService& db() { return book.db(); }

    // Imports into the fixture's account. A test of the case with no account selected has to call
    // import_bank_statement itself with std::nullopt.
    BankImportOutcome statement(const QStringList& headers, const QVector<QStringList>& rows)
    {
        return import_bank_statement(db(), current, headers, rows);
    }

    // Sorted by id, which is the order of insertion and not of dates. Tests that index into the
    // result count on this: refused and duplicate rows leave no gap, so index 1 is the second row
    // stored, not the second row of the file.
    Records lines() { return db().query("SELECT * FROM bank_transactions ORDER BY id"); }

    PurchaseBook book;
    // Declared after the book, which must exist before the constructor body can add the account
    // and keep its id here.
    qint64 current = 0;
};

// The export lists lines newest first but works out the running balance in date order: the zero
// line of 1 March gives 0.00, then the rent gives 0.00 - 40.50 = -40.50, which is printed above
// it.
TEST_F(BankFilesTest, TheCsvExportShowsTheRegisterNewestFirst)
{
    db().execute("UPDATE company_settings SET business_name = 'Acme Trading'");
    // The update above changes nothing when the settings table is empty, so the row is inserted in
    // that case. Either way the business name is in place before the export reads it.
    if (book.count("company_settings") == 0)
        db().execute("INSERT INTO company_settings (business_name) VALUES ('Acme Trading')");
    book.add_bank_line(current, "2024-03-01", 0, PurchaseBook::sales(), "Nothing");
    book.add_bank_line(current, "2024-03-02", -40.5, PurchaseBook::rent(), "Rent");
    // A stale stored balance is not what the export shows.
    db().execute("UPDATE bank_transactions SET balance = 999");
    const BankCsvExport data = build_csv_export(db(), current);
    ASSERT_FALSE(data.refusal);
    EXPECT_EQ(data.lines.value(0), QVariantList{"Company: Acme Trading"});
    EXPECT_EQ(data.lines.value(1), QVariantList{"Account: Current |  | A/C: 123"});
    // Money out is printed without its sign in its own column, and the money in cell beside it
    // stays blank. The zero line in the next check shows the other side: an amount of 0 counts as
    // money in, as "0.00".
    EXPECT_EQ(data.lines.value(5), QVariantList({"2024-03-02", "Rent", "", "40.50", "-40.50", "", "2000", "GBP"}));
    EXPECT_EQ(data.lines.value(6), QVariantList({"2024-03-01", "Nothing", "0.00", "", "0.00", "", "1000", "GBP"}));

    // A refusal carries a message for the user in place of data. No selected account and an
    // account without lines are told apart by their texts.
    EXPECT_EQ(build_csv_export(db(), std::nullopt).refusal->text, "Please select a bank account first.");
    const qint64 empty = book.add_bank_account("Empty", PurchaseBook::savings_account());
    EXPECT_EQ(build_csv_export(db(), empty).refusal->text, "No transactions to export for this account.");
}

// Drives the real page instead of the service functions, so the dialog, the choice of file and the
// bytes on disk are covered together.
TEST_F(BankFilesTest, ThePageWritesTheCsvAndThePdf)
{
    book.add_bank_line(current, "2024-03-02", -40.5, PurchaseBook::rent(), "Rent");
    QTemporaryDir dir;
    BankingPage page(book.shared(), nullptr);
    page.select_account(current);
    ScriptedUserInteraction ui;
    // The answers are given in the order the page asks for them: the CSV path serves export_csv
    // and the PDF path serves export_pdf further down. Swapping the two exports would need these
    // swapped as well.
    ui.choose_save_path(dir.filePath("bank.csv")).choose_save_path(dir.filePath("bank.pdf"));
    // Queued before export_csv is called, because that call opens a modal dialog and does not
    // return until it is closed. The timer fires inside the dialog's own event loop, finds it as
    // the active modal widget and presses the button. Without it the test would hang. A failed
    // ASSERT_NE leaves only this lambda, not the test.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), "Export Banking Data");
        for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
            if (button->text().contains("Export Transactions"))
                button->click();
        }
    });
    page.export_csv();
    QFile csv(dir.filePath("bank.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QByteArray bytes = csv.readAll();
    // The three bytes are the UTF-8 byte order mark, by which spreadsheet programs recognise the
    // encoding and show signs such as "£" correctly.
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    // Pins the CRLF line ends and the one blank line between the report heading and the column
    // headers.
    EXPECT_TRUE(bytes.contains("Report: Bank Transactions\r\n\r\nDate,Description,Money In"));

    page.export_pdf();
    const QString text = testing_support::pdf_text(dir.filePath("bank.pdf"));
    EXPECT_TRUE(text.contains("Bank Transactions"));
    // The table writer sets the title on one line.
    EXPECT_TRUE(text.contains("My Company Bank Transactions - Account: Current - A/")) << text.toStdString();
    EXPECT_TRUE(text.contains("2024-03-02"));
    EXPECT_TRUE(text.contains("£40.50"));
}

// Checks the two readers an import depends on before it touches the books: the one that tells the
// kind of file from its headers and the one that turns a date cell into yyyy-mm-dd.
TEST_F(BankFilesTest, FilesAreRecognisedByTheirHeaders)
{
    // A file needs enough known headers to be given a kind. "Names" is not accepted for "Name", so
    // a near miss gives Unknown instead of a guess.
    const struct {
        QStringList headers;
        BankFileKind kind;
    } cases[] = {
        {accounts_sample().headers, BankFileKind::Accounts},
        {transactions_sample().headers, BankFileKind::Statement},
        {{"Transaction Date", "Amount"}, BankFileKind::Statement},
        {{"Company: Acme"}, BankFileKind::Unknown},
        // Headers are compared as every import compares them: letter case and blanks do not count.
        {{"date", "description", "amount"}, BankFileKind::Statement},
        {{" account number ", "NAME"}, BankFileKind::Accounts},
        {{"Account", "Names"}, BankFileKind::Unknown},
    };
    for (const auto& c : cases)
        EXPECT_EQ(bank_file_kind(c.headers), c.kind) << c.headers.join(',').toStdString();
    // Day first is tried before month first: 05/04/2024 is 5 April, while 04/25/2024 can only be
    // 25 April because there is no month 25. 31/02/2024 fits neither order and gives an empty
    // string. Years have two or four digits, so 26 becomes 2026 and 026 is refused.
    const struct {
        QString text;
        QString date;
    } dates[] = {{"05/04/2024", "2024-04-05"}, {"04/25/2024", "2024-04-25"}, {"2024-4-5", "2024-04-05"},
                 {"05-04-2024", "2024-04-05"}, {"1/2/26", "2026-02-01"},     {"01-02-26", "2026-02-01"},
                 {"12/31/24", "2024-12-31"},   {"31/02/2024", ""},           {"yesterday", ""},
                 {"1/2/026", ""}};
    for (const auto& d : dates)
        EXPECT_EQ(read_statement_date(d.text), d.date) << d.text.toStdString();
}

// The sample files offered to users must be accepted by the same import they illustrate. Their
// cells are variants, so each row is turned into strings first, as a CSV reader would deliver it.
TEST_F(BankFilesTest, TheSamplesImportAgain)
{
    const SampleFile accounts = accounts_sample();
    QVector<QStringList> rows;
    for (const QVariantList& row : accounts.rows) {
        QStringList fields;
        for (const QVariant& cell : row)
            fields << cell.toString();
        rows << fields;
    }
    // Two rows that are no accounts: one is a field short, the other has a blank name. They are
    // passed over without being counted, since the message below reports two accounts and no
    // errors, and the second import counts only the two accounts it already has.
    rows << QStringList({"Four", "fields", "only", "1"}) << QStringList({"", "1", "2", "3", "GBP"});
    EXPECT_EQ(import_bank_accounts(db(), accounts.headers, rows).message, "Imported 2 account(s).");
    // The same file again finds both accounts in the books.
    const BankImportOutcome again = import_bank_accounts(db(), accounts.headers, rows);
    EXPECT_EQ(again.imported, 0);
    EXPECT_EQ(again.errors, 2);
    // The fixture's own account is left out, so just the two imported ones remain. Each must have
    // been given a chart code of its own; the set would shrink to one entry if they shared it.
    const Records imported = db().query("SELECT coa_code, opening_balance FROM bank_accounts WHERE name <> 'Current'");
    ASSERT_EQ(imported.size(), 2);
    QSet<QString> codes;
    for (const Record& row : imported) {
        EXPECT_FALSE(row.value("coa_code").toString().isEmpty());
        codes << row.value("coa_code").toString();
    }
    EXPECT_EQ(codes.size(), 2);

    const SampleFile sample = transactions_sample();
    QVector<QStringList> statement_rows;
    for (const QVariantList& row : sample.rows) {
        QStringList fields;
        for (const QVariant& cell : row)
            fields << cell.toString();
        statement_rows << fields;
    }
    const BankImportOutcome outcome = statement(sample.headers, statement_rows);
    // The counts overlap: a row whose nominal code is replaced is both imported and counted as an
    // error. That one error is also enough to turn the outcome into a warning.
    EXPECT_EQ(outcome.imported, 4) << outcome.message.toStdString();
    EXPECT_EQ(outcome.kind, UserInteraction::MessageKind::Warning);
    // 4000 is not in this chart: counted, and the row takes the default.
    EXPECT_EQ(outcome.errors, 1);
    const Records stored = lines();
    EXPECT_EQ(stored.at(0).value("nominal_code").toString(), "2045");
    EXPECT_EQ(stored.at(1).value("nominal_code").toString(), "2000");
    // Nothing in this test recalculates balances, so a value here shows that the import itself
    // fills them in.
    EXPECT_DOUBLE_EQ(stored.at(3).value("balance").toDouble(), 745.0);
}

// Eight rows, each meeting a different check. Five are imported, one is skipped as a duplicate and
// two are refused (the closed year and the unreadable date). The third error belongs to the
// refund, which is imported but loses its inactive code.
TEST_F(BankFilesTest, StatementRowsAreCheckedOneByOne)
{
    // Closing the year locks dates up to 31 December 2023, which is what refuses the row of
    // 15/12/2023. Both this and the inactive account must be set up before the import runs.
    book.close_year("2023-12-31");
    book.set_account_active(PurchaseBook::other_income(), false);
    const QStringList headers{"Date", "Description", "Amount", "Nominal Code"};
    const BankImportOutcome outcome = statement(
        headers, {{"05/04/2024", "Coffee", "-3.50", ""},
                  {"05/04/2024", "Coffee", "-3.50", ""},
                  {"15/12/2023", "Old", "10", ""},
                  {"06/04/2024", "Refund", "5", "1100"},
                  {"07/04/2024", "Transfer to savings", "-20", "2000"},
                  {"08/04/2024", "Internal transfer", "-30", ""},
                  {"not a date", "Bad", "1", ""},
                  {"09/04/2024", "", "1,000", ""}});
    EXPECT_EQ(outcome.imported, 5) << outcome.message.toStdString();
    EXPECT_EQ(outcome.errors, 3);
    // The duplicate is the second data row, named as row 3 because of the header. A duplicate is
    // not an error: it has its own part of the message and is missing from both counts.
    EXPECT_TRUE(outcome.message.contains("⚠️ DUPLICATE WARNING: 1 duplicate transaction(s) detected and skipped.\n\n"
                                         "Duplicate transactions:\nRow 3: 2024-04-05 - Coffee - -3.50"))
        << outcome.message.toStdString();
    // Two descriptions read as transfers but one is counted. The row that came with the valid code
    // 2000 keeps it and raises no warning; the one without a code goes to the control account and
    // does.
    EXPECT_TRUE(outcome.message.contains("⚠️ WARNING: 1 interbank transfer(s) detected."));
    const Records stored = lines();
    ASSERT_EQ(stored.size(), 5);
    EXPECT_EQ(stored.at(1).value("nominal_code").toString(), "2045");  // inactive 1100
    EXPECT_EQ(stored.at(2).value("nominal_code").toString(), "2000");  // a valid code stays
    EXPECT_EQ(stored.at(3).value("nominal_code").toString(), "5490");  // the control account
    // A blank description is filled with the row's place among the data rows, here the eighth.
    // This number does not count the header, so the same row would be called row 9 in an error
    // message.
    EXPECT_EQ(stored.at(4).value("description").toString(), "Imported transaction 8");

    // Both refusals come without any rows to read: the missing account is reported first by title,
    // and headers with a date but no amount column are answered with the columns that are needed.
    EXPECT_EQ(import_bank_statement(db(), std::nullopt, headers, {}).title, "Account Selection Required");
    EXPECT_TRUE(statement({"Date", "Memo"}, {}).message.startsWith("CSV must contain either:"));
}

// Rows without an active nominal code go to 2045 Suspense, or to the control account when they
// read as transfers. An account of those that is inactive, or missing, takes none of them: the
// answer names the rows once, with what to do, and the others import.
TEST_F(BankFilesTest, RowsWhoseFallbackAccountIsInactiveOrMissingAreRefusedAndNamed)
{
    // As file rows these are numbers 2 to 6. Rows 3, 4 and 6 (blank, inactive and unknown code)
    // fall back to 2045, row 5 reads as a transfer and falls back to 5490, and row 2 has a valid
    // code and needs no fallback.
    const QStringList headers{"Date", "Description", "Amount", "Nominal Code"};
    const QVector<QStringList> rows = {{"05/04/2024", "Stationery", "-3.50", "2000"},
                                       {"06/04/2024", "Unknown", "-4.00", ""},
                                       {"07/04/2024", "Refund", "5.00", "1100"},
                                       {"08/04/2024", "Internal transfer", "-30.00", ""},
                                       {"09/04/2024", "Mystery", "-1.00", "9999"}};
    book.set_account_active(PurchaseBook::other_income(), false);
    book.set_account_active("2045", false);
    const BankImportOutcome inactive = statement(headers, rows);
    EXPECT_EQ(inactive.imported, 2) << inactive.message.toStdString();
    // Three rows are refused but count as one error, because they share one cause and one
    // sentence. A count per row would give 3 here.
    EXPECT_EQ(inactive.errors, 1);
    EXPECT_EQ(inactive.kind, UserInteraction::MessageKind::Warning);
    EXPECT_TRUE(inactive.message.startsWith(
        "Imported 2 transaction(s).\n\n1 error(s) occurred.\n\nFirst:\n"
        "Rows 3, 4 and 6 have no active nominal code, and 2045 Suspense, the account for such lines, is "
        "inactive: none of them is imported. Make 2045 active in the chart of accounts, or give these rows a nominal "
        "code, and import the file again.\n\n"))
        << inactive.message.toStdString();
    QStringList stored;
    for (const Record& line : lines())
        stored << line.value("description").toString() + " " + line.value("nominal_code").toString();
    // The transfer is still stored: its fallback is 5490, which the inactive 2045 does not affect.
    EXPECT_EQ(stored, QStringList({"Stationery 2000", "Internal transfer 5490"}));

    // The control account made inactive, and 2045 gone from the chart.
    db().execute("DELETE FROM bank_transactions");
    // This has to follow the first import, which makes sure that 5490 is in the chart; before that
    // there may be no row to switch off. The stored lines are deleted as well, or the stationery
    // row would be skipped as a duplicate in the second import.
    db().execute("UPDATE chart_of_accounts SET is_active = 0 WHERE code = '5490'");
    db().execute("DELETE FROM chart_of_accounts WHERE code = '2045'");
    const BankImportOutcome missing = statement(headers, rows);
    EXPECT_EQ(missing.imported, 1) << missing.message.toStdString();
    // One error for each fallback account that cannot be used. The wording follows the cause
    // (inactive or not in the chart) and the number of rows, with "it is not imported" for a
    // single one.
    EXPECT_EQ(missing.errors, 2);
    EXPECT_TRUE(missing.message.startsWith(
        "Imported 1 transaction(s).\n\n2 error(s) occurred.\n\nFirst:\n"
        "Rows 3, 4 and 6 have no active nominal code, and 2045 Suspense, the account for such lines, is not in the "
        "chart of accounts: none of them is imported. Add 2045 to the chart of accounts, or give these rows a nominal "
        "code, and import the file again.\n"
        "Row 5 has no active nominal code, and 5490 Bank and Cash (Control a/c), the account for such lines, is "
        "inactive: it is not imported. Make 5490 active in the chart of accounts, or give the row a nominal code, and "
        "import the file again.\n\n"))
        << missing.message.toStdString();
    ASSERT_EQ(lines().size(), 1);
}

// One failed insert must cost only its own row. The rows before and after it have to be stored,
// along with the day totals kept for them.
TEST_F(BankFilesTest, ARowTheDatabaseRefusesIsNamedAndTheOthersStayWithTheirTotals)
{
    // RAISE(ABORT) makes SQLite undo the statement that fired the trigger and report the text as
    // its error, while earlier statements of the same transaction stand. The trigger runs after
    // the insert, so the row had already been added when it is refused.
    db().execute("CREATE TRIGGER refuse_bad AFTER INSERT ON bank_transactions WHEN NEW.description = 'Bad' "
                 "BEGIN SELECT RAISE(ABORT, 'injected failure'); END");
    const BankImportOutcome outcome = statement({"Date", "Description", "Amount"}, {{"05/04/2024", "Coffee", "-3.50"},
                                                                                    {"05/04/2024", "Bad", "-7.25"},
                                                                                    {"05/04/2024", "Tea", "-1.25"}});
    EXPECT_EQ(outcome.imported, 2) << outcome.message.toStdString();
    EXPECT_EQ(outcome.errors, 1);
    EXPECT_TRUE(outcome.message.contains("injected failure")) << outcome.message.toStdString();
    ASSERT_EQ(lines().size(), 2);
    // The refused line's share of its day's totals went with it.
    const Records totals = db().query("SELECT lines, amount FROM bank_line_day_totals WHERE bank_account_id = ?", {current});
    // Totals are kept per account, day and nominal code. Both stored lines fall back to the same
    // code on the same day, so they share one row: 2 lines and -3.50 - 1.25 = -4.75. If the
    // refused line had left its share behind, this would read 3 lines and -12.00.
    ASSERT_EQ(totals.size(), 1);
    EXPECT_EQ(totals.first().value("lines").toInt(), 2);
    EXPECT_NEAR(totals.first().value("amount").toDouble(), -4.75, 1e-9);
}

TEST_F(BankFilesTest, StatementsInTheCommonBankFormsAreRead)
{
    // Money In alone, brackets for money out, a single signed column, two-digit years.
    const BankImportOutcome money_in_only =
        statement({"Date", "Description", "Money In"}, {{"01/05/2024", "Sale", "5"}, {"02/05/2024", "Fee", "(1.50)"}});
    EXPECT_EQ(money_in_only.imported, 2) << money_in_only.message.toStdString();
    EXPECT_EQ(money_in_only.errors, 0);
    // In a lone Money Out column both "(8.00)" and "-2" are still money out. The sign is not
    // turned round twice, so they are stored as -8 and -2.
    const BankImportOutcome out_only =
        statement({"Date", "Description", "Money Out"}, {{"03/05/2024", "Rent", "(8.00)"}, {"04/05/2024", "Tea", "-2"}});
    EXPECT_EQ(out_only.imported, 2) << out_only.message.toStdString();
    const BankImportOutcome signed_column = statement(
        {"Date", "Description", "Amount"}, {{"1/2/26", "Refund", "£12.00"}, {"2/2/26", "Card", "(8.00)"}});
    EXPECT_EQ(signed_column.imported, 2) << signed_column.message.toStdString();
    // With both columns present an unsigned figure under Money Out becomes negative: 1,008.40 is
    // stored as -1008.40, with the thousands comma dropped.
    const BankImportOutcome both = statement({"Date", "Description", "Money In", "Money Out"},
                                             {{"05/05/2024", "Wages", "", "1,008.40"}});
    EXPECT_EQ(both.imported, 1) << both.message.toStdString();

    // A statement saved by a spreadsheet on Windows: "£" is byte A3 of Windows-1252.
    QTemporaryDir dir;
    QFile file(dir.filePath("statement.csv"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The literal is split after \xA3 on purpose. A hex escape takes in every hex digit that
    // follows, so "\xA33" would be read as one escape and swallow the 3 of 3.20.
    file.write("Date,Description,Amount\r\n06/05/2024,Caf\xE9,\xA3" "3.20\r\n");
    file.close();
    ScriptedUserInteraction ui;
    const std::optional<CsvImport> read = ImportExportHelper::import_from_csv(file.fileName());
    ASSERT_TRUE(read);
    EXPECT_EQ(statement(read->headers, read->rows).imported, 1);

    QStringList amounts;
    for (const Record& line : lines())
        amounts << line.value("transaction_date").toString() + " " + number_text(line.value("amount").toDouble());
    // The lines are in order of import, so the two dated 2026 stand between those of May 2024.
    // They also show that "1/2/26" is 1 February and that brackets mean a negative amount.
    EXPECT_EQ(amounts, QStringList({"2024-05-01 5.0", "2024-05-02 -1.5", "2024-05-03 -8.0", "2024-05-04 -2.0",
                                    "2026-02-01 12.0", "2026-02-02 -8.0", "2024-05-05 -1008.4", "2024-05-06 3.2"}));
}

// A mobile bank's own export: a signed Amount among sixteen columns, one of them "Receipt" (links
// to photos of receipts), which is no money column beside an Amount. A lone "Credit" beside an
// Amount is read the same way; alone it stays the statement's one amount.
TEST_F(BankFilesTest, AMobileBanksExportIsReadByItsSignedAmount)
{
    QTemporaryDir dir;
    QFile file(dir.filePath("mobile.csv"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The quoted address holds a comma and must stay one field. If it were split, the cells after
    // it would move one column and the description would be read from the wrong place. The last
    // row has a link under Receipt, which would be refused if that column were read as money.
    file.write("Transaction ID,Date,Time,Type,Name,Emoji,Category,Amount,Currency,Local amount,Local currency,"
               "Notes and #tags,Address,Receipt,Description,Category split\n"
               "tx_0001,02/05/2024,09:12:03,Faster payment,Acme Ltd,,Income,1500.00,GBP,1500.00,GBP,Invoice 12,,,"
               "ACME LTD INV 12,\n"
               "tx_0002,03/05/2024,12:30:45,Card payment,Pret,\xF0\x9F\xA5\xAA,Eating out,-4.75,GBP,-4.75,GBP,,"
               "\"1 High St, London\",,PRET A MANGER,\n"
               "tx_0003,04/05/2024,16:02:10,Card payment,Staples,,Shopping,-23.99,GBP,-23.99,GBP,printer paper,"
               "2 Low St,https://receipts.example/r/3,STAPLES 123,\n");
    file.close();
    ScriptedUserInteraction ui;
    const std::optional<CsvImport> read = ImportExportHelper::import_from_csv(file.fileName());
    ASSERT_TRUE(read);
    const BankImportOutcome outcome = statement(read->headers, read->rows);
    EXPECT_EQ(outcome.imported, 3) << outcome.message.toStdString();
    EXPECT_EQ(outcome.errors, 0);

    // "Yes" under Credit is not an amount, so the row can only be imported if the Amount column
    // alone is read.
    const BankImportOutcome credit_and_amount =
        statement({"Date", "Description", "Credit", "Amount"}, {{"05/05/2024", "Card refund", "Yes", "-7.10"}});
    EXPECT_EQ(credit_and_amount.imported, 1) << credit_and_amount.message.toStdString();

    QStringList stored;
    for (const Record& line : lines())
        stored << line.value("transaction_date").toString() + " " + line.value("description").toString() + " " +
                      number_text(line.value("amount").toDouble());
    // The text comes from the Description column, not from Name, although the file has both.
    EXPECT_EQ(stored, QStringList({"2024-05-02 ACME LTD INV 12 1500.0", "2024-05-03 PRET A MANGER -4.75",
                                   "2024-05-04 STAPLES 123 -23.99", "2024-05-05 Card refund -7.1"}));
}

// Bad statement rows: each named with its cell and why, none written (nor the account's balances).
TEST_F(BankFilesTest, BadStatementRowsAreNamedAndWriteNothing)
{
    // Every statement import makes sure of the control account: the one thing it may write.
    get_or_create_control_account(db());
    // Taken once the control account is in the chart, so any later difference must come from a bad
    // row. The same snapshot serves all three imports below.
    const QString before = testing_support::dump_database(db());
    const BankImportOutcome outcome = statement(
        {"Date", "Description", "Amount"},
        {{"05/04/2024", "Huge", "99,999,999,999,999"},
         {"05/04/2024", "Letters", "1O0"},
         {"05/04/2024", "Nothing", ""},
         {"05/04/2024", "Zero", "0.00"},
         {"05/04/2024", "Pence", "1.005"},
         {"2024.04.05", "Odd date", "1.00"},
         {"05/04/2024", "Date in amount", "05/04/2024"}});
    EXPECT_EQ(outcome.imported, 0);
    EXPECT_EQ(outcome.errors, 7);
    EXPECT_EQ(outcome.kind, UserInteraction::MessageKind::Warning);
    // Each message quotes the cell as it was written, so it can be found in the file. Only the
    // first five errors are listed; with seven, the last line says "and 2 more". The "1O0" cell
    // has a letter O in the middle.
    EXPECT_EQ(outcome.message,
              "Imported 0 transaction(s).\n\n7 error(s) occurred.\n\nFirst:\n"
              "Row 2: Amount '99,999,999,999,999' is larger than 999,999,999.99\n"
              "Row 3: Amount '1O0' is not an amount (write digits with a point for pence, such as 1250.00)\n"
              "Row 4: Amount is empty\n"
              "Row 5: Amount '0.00' cannot be 0.00\n"
              "Row 6: Amount '1.005' has more than two decimals\n"
              "... and 2 more.");
    // When both money columns exist, each must be unsigned: -5 under Money In is refused here,
    // although a lone Money In column accepts a negative figure as money out. A row with both
    // cells blank has no amount at all.
    const BankImportOutcome in_and_out = statement({"Date", "Description", "Money In", "Money Out"},
                                                   {{"06/04/2024", "Blank", "", ""},
                                                    {"06/04/2024", "Negative in", "-5", ""},
                                                    {"2024.04.06", "Date", "5", ""}});
    EXPECT_EQ(in_and_out.message,
              "Imported 0 transaction(s).\n\n3 error(s) occurred.\n\nFirst:\n"
              "Row 2: no amount in Money In or Money Out\n"
              "Row 3: Money In '-5' cannot be negative\n"
              "Row 4: Date '2024.04.06' is not a date (write it as dd/mm/yyyy)");
    EXPECT_EQ(testing_support::dump_database(db()), before);

    // The import of accounts applies the same amount rules to the opening balance and also checks
    // the currency. The comparison after it shows that a refused account leaves nothing behind,
    // not even an entry in the chart of accounts.
    const BankImportOutcome accounts = import_bank_accounts(
        db(), account_csv_headers, {{"Big", "1", "Bank", "1,000,000,000,000", "GBP"}, {"Odd", "2", "Bank", "1O0", "GBP"},
               {"Foreign", "3", "Bank", "5", "XYZ"}});
    EXPECT_EQ(accounts.message,
              "Imported 0 account(s).\n\n3 error(s) occurred.\n\nFirst:\n"
              "Row 2: Balance '1,000,000,000,000' is larger than 999,999,999.99\n"
              "Row 3: Balance '1O0' is not an amount (write digits with a point for pence, such as 1250.00)\n"
              "Row 4: Unknown currency: XYZ");
    EXPECT_EQ(testing_support::dump_database(db()), before);
}

}  // namespace

// A statement of every kind of row into an account holding lines before, among and after its
// days: what the import stores, row by row (the running balances of the lines after the earliest
// imported day included), and its message.
TEST_F(BankFilesTest, AnAwkwardStatementIntoAnAccountWithLinesStoresExactlyTheseRows)
{
    book.close_year("2023-12-31");
    book.set_account_active(PurchaseBook::other_income(), false);
    const qint64 savings = book.add_bank_account("Savings", PurchaseBook::savings_account());
    // The three lines lie on 1, 5 and 10 March so that imported rows can fall before, between and
    // after them. With the savings line they take ids 1 to 4, so the import starts at id 5.
    book.add_bank_line(current, "2024-03-01", 500.0, PurchaseBook::sales(), "Opening sale");
    book.add_bank_line(current, "2024-03-05", -120.0, PurchaseBook::rent(), "Rent");
    book.add_bank_line(current, "2024-03-10", -3.5, PurchaseBook::rent(), "Coffee");
    book.add_bank_line(savings, "2024-03-02", 1000.0, PurchaseBook::sales(), "Savings");
    // Stored balances have to be right before the snapshot: 500, 380 and 376.50 for the current
    // account. Otherwise corrections to old values would show up among the import's changes.
    banking::_recalculate_balances_for_account(db(), current);
    banking::_recalculate_balances_for_account(db(), savings);
    const QStringList before = testing_support::book_rows(db());
    // Fifteen rows: ten are imported, two are duplicates and three are refused. The five errors
    // are those three plus the two rows whose codes are replaced by 2045. The second rent row
    // repeats a line already in the books, and the second "After all" row repeats one from this
    // same file, so both kinds of duplicate are covered.
    const BankImportOutcome outcome = statement(
        {"Date", "Description", "Money In", "Money Out", "Reference", "Nominal Code"},
        {{"28/02/2024", "Before all", "50.00", "", "", "1000"},
         {"05/03/2024", "Same day as rent", "", "10.00", "", "2000"},
         {"05/03/2024", "Rent", "", "120.00", "", "2000"},
         {"01/04/2024", "After all", "1,234.56", "", "", ""},
         {"01/04/2024", "After all", "1,234.56", "", "", ""},
         {"02/04/2024", "Transfer to savings", "", "100", "", ""},
         {"03/04/2024", "FX conversion", "", "5", "", "3000"},
         {"04/04/2024", "Inactive code", "7", "", "", "1100"},
         {"05/04/2024", "Unknown code", "8", "", "", "9999"},
         {"15/12/2023", "Locked", "1", "", "", ""},
         {"bad date", "Bad", "1", "", "", ""},
         {"06/04/2024", "Bad amount", "abc", "", "", ""},
         {"07/04/2024", "", "£2.50", "", "", ""},
         {"1/5/24", "Two digit year", "", "0.99", "", ""},
         {"02/03/2024", "Among the days", "0.01", "", "", "1000"}});
    // Lists rows that are new or gone, so a changed row appears twice: with its old values under
    // "-" and its new ones under "+". Rows left as they were are not listed.
    const QString changes = testing_support::changed_rows(before, testing_support::book_rows(db()));
    // Exactly five errors are listed, so there is no "more" line. The FX row is counted for manual
    // review even though it keeps its valid code 3000.
    EXPECT_EQ(outcome.message, QStringLiteral(R"(Imported 10 transaction(s).

5 error(s) occurred.

First:
Row 9: Nominal Code '1100' is not an active account; imported to 2045
Row 10: Nominal Code '9999' is not an active account; imported to 2045
Row 11: date 15/12/2023 is in a locked period (year-end closed)
Row 12: Date 'bad date' is not a date (write it as dd/mm/yyyy)
Row 13: Money In 'abc' is not an amount (write digits with a point for pence, such as 1250.00)

⚠️ DUPLICATE WARNING: 2 duplicate transaction(s) detected and skipped.

Duplicate transactions:
Row 4: 2024-03-05 - Rent - -120.00
Row 6: 2024-04-01 - After all - 1,234.56

Duplicates are skipped to prevent duplicate entries in your records.

⚠️ WARNING: 1 interbank transfer(s) detected, 1 forex/currency transaction(s) detected.

Please manually review these transactions:
- Check interbank transfers are correctly posted to other bank accounts
- Verify forex movements and charges are properly recorded
- Review Bank and Cash (Control a/c) entries)"));
    // Balances run by date and then by id. The row of 28 February gives 50, which lifts the sale
    // of 1 March from 500 to 550; one penny on 2 March makes 550.01, the old rent gives 430.01 and
    // the imported line of the same day, with a higher id, 420.01. The day total for code 2000 on
    // 5 March goes from one line of -120 to two of -130. The savings account does not appear, so
    // its line and balance were not touched.
    EXPECT_EQ(changes, QStringLiteral(R"(+ bank_line_day_totals: amount=-130, bank_account_id=1, converted=NULL, credit=NULL, debit=NULL, lines=2, nominal_code=2000, postings=NULL, transaction_date=2024-03-05
+ bank_line_day_totals: amount=50, bank_account_id=1, converted=NULL, credit=NULL, debit=NULL, lines=1, nominal_code=1000, postings=NULL, transaction_date=2024-02-28
+ bank_line_day_totals: amount=1234.56, bank_account_id=1, converted=NULL, credit=NULL, debit=NULL, lines=1, nominal_code=2045, postings=NULL, transaction_date=2024-04-01
+ bank_line_day_totals: amount=-100, bank_account_id=1, converted=NULL, credit=NULL, debit=NULL, lines=1, nominal_code=5490, postings=NULL, transaction_date=2024-04-02
+ bank_line_day_totals: amount=-5, bank_account_id=1, converted=NULL, credit=NULL, debit=NULL, lines=1, nominal_code=3000, postings=NULL, transaction_date=2024-04-03
+ bank_line_day_totals: amount=7, bank_account_id=1, converted=NULL, credit=NULL, debit=NULL, lines=1, nominal_code=2045, postings=NULL, transaction_date=2024-04-04
+ bank_line_day_totals: amount=8, bank_account_id=1, converted=NULL, credit=NULL, debit=NULL, lines=1, nominal_code=2045, postings=NULL, transaction_date=2024-04-05
+ bank_line_day_totals: amount=2.5, bank_account_id=1, converted=NULL, credit=NULL, debit=NULL, lines=1, nominal_code=2045, postings=NULL, transaction_date=2024-04-07
+ bank_line_day_totals: amount=-0.99, bank_account_id=1, converted=NULL, credit=NULL, debit=NULL, lines=1, nominal_code=2045, postings=NULL, transaction_date=2024-05-01
+ bank_line_day_totals: amount=0.01, bank_account_id=1, converted=NULL, credit=NULL, debit=NULL, lines=1, nominal_code=1000, postings=NULL, transaction_date=2024-03-02
+ bank_transactions: amount=500, attachment_path=NULL, balance=550, bank_account_id=1, description=Opening sale, id=1, nominal_code=1000, transaction_date=2024-03-01, transfer_journal_id=NULL
+ bank_transactions: amount=-120, attachment_path=NULL, balance=430.01, bank_account_id=1, description=Rent, id=2, nominal_code=2000, transaction_date=2024-03-05, transfer_journal_id=NULL
+ bank_transactions: amount=-3.5, attachment_path=NULL, balance=416.51, bank_account_id=1, description=Coffee, id=3, nominal_code=2000, transaction_date=2024-03-10, transfer_journal_id=NULL
+ bank_transactions: amount=50, attachment_path=NULL, balance=50, bank_account_id=1, description=Before all, id=5, nominal_code=1000, transaction_date=2024-02-28, transfer_journal_id=NULL
+ bank_transactions: amount=-10, attachment_path=NULL, balance=420.01, bank_account_id=1, description=Same day as rent, id=6, nominal_code=2000, transaction_date=2024-03-05, transfer_journal_id=NULL
+ bank_transactions: amount=1234.56, attachment_path=NULL, balance=1651.07, bank_account_id=1, description=After all, id=7, nominal_code=2045, transaction_date=2024-04-01, transfer_journal_id=NULL
+ bank_transactions: amount=-100, attachment_path=NULL, balance=1551.07, bank_account_id=1, description=Transfer to savings, id=8, nominal_code=5490, transaction_date=2024-04-02, transfer_journal_id=NULL
+ bank_transactions: amount=-5, attachment_path=NULL, balance=1546.07, bank_account_id=1, description=FX conversion, id=9, nominal_code=3000, transaction_date=2024-04-03, transfer_journal_id=NULL
+ bank_transactions: amount=7, attachment_path=NULL, balance=1553.07, bank_account_id=1, description=Inactive code, id=10, nominal_code=2045, transaction_date=2024-04-04, transfer_journal_id=NULL
+ bank_transactions: amount=8, attachment_path=NULL, balance=1561.07, bank_account_id=1, description=Unknown code, id=11, nominal_code=2045, transaction_date=2024-04-05, transfer_journal_id=NULL
+ bank_transactions: amount=2.5, attachment_path=NULL, balance=1563.57, bank_account_id=1, description=Imported transaction 13, id=12, nominal_code=2045, transaction_date=2024-04-07, transfer_journal_id=NULL
+ bank_transactions: amount=-0.99, attachment_path=NULL, balance=1562.58, bank_account_id=1, description=Two digit year, id=13, nominal_code=2045, transaction_date=2024-05-01, transfer_journal_id=NULL
+ bank_transactions: amount=0.01, attachment_path=NULL, balance=550.01, bank_account_id=1, description=Among the days, id=14, nominal_code=1000, transaction_date=2024-03-02, transfer_journal_id=NULL
+ chart_of_accounts: category=Bank & Cash, code=5490, is_active=1, is_customized=0, is_locked=0, is_system=0, is_system_default=0, locked_by_dev=0, name=Bank and Cash (Control a/c), parent_code=NULL, type=Asset
+ sqlite_sequence: name=bank_transactions, seq=14
- bank_line_day_totals: amount=-120, bank_account_id=1, converted=NULL, credit=NULL, debit=NULL, lines=1, nominal_code=2000, postings=NULL, transaction_date=2024-03-05
- bank_transactions: amount=500, attachment_path=NULL, balance=500, bank_account_id=1, description=Opening sale, id=1, nominal_code=1000, transaction_date=2024-03-01, transfer_journal_id=NULL
- bank_transactions: amount=-120, attachment_path=NULL, balance=380, bank_account_id=1, description=Rent, id=2, nominal_code=2000, transaction_date=2024-03-05, transfer_journal_id=NULL
- bank_transactions: amount=-3.5, attachment_path=NULL, balance=376.5, bank_account_id=1, description=Coffee, id=3, nominal_code=2000, transaction_date=2024-03-10, transfer_journal_id=NULL
- sqlite_sequence: name=bank_transactions, seq=4)"));
}
