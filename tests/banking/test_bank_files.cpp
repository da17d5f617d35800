#include "support/pdf_tools.h"
#include "support/purchase_book.h"
#include "support/scripted_user_interaction.h"

#include "documents/import_export.h"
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

class BankFilesTest : public ::testing::Test {
protected:
    BankFilesTest()
    {
        current = book.add_bank_account("Current", PurchaseBook::current_account());
        db().execute("UPDATE bank_accounts SET account_number = '123' WHERE id = ?", {current});
    }

    DatabaseService& db() { return book.db(); }

    BankImportOutcome statement(const QStringList& headers, const QVector<QStringList>& rows)
    {
        return import_bank_statement(db(), current, headers, rows);
    }

    Records lines() { return db().query("SELECT * FROM bank_transactions ORDER BY id"); }

    PurchaseBook book;
    qint64 current = 0;
};

TEST_F(BankFilesTest, TheCsvExportShowsTheRegisterNewestFirst)
{
    db().execute("UPDATE company_settings SET business_name = 'Acme Trading'");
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
    EXPECT_EQ(data.lines.value(5), QVariantList({"2024-03-02", "Rent", "", "40.50", "-40.50", "", "2000", "GBP"}));
    EXPECT_EQ(data.lines.value(6), QVariantList({"2024-03-01", "Nothing", "0.00", "", "0.00", "", "1000", "GBP"}));

    EXPECT_EQ(build_csv_export(db(), std::nullopt).refusal->text, "Please select a bank account first.");
    const qint64 empty = book.add_bank_account("Empty", PurchaseBook::savings_account());
    EXPECT_EQ(build_csv_export(db(), empty).refusal->text, "No transactions to export for this account.");
}

TEST_F(BankFilesTest, ThePageWritesTheCsvAndThePdf)
{
    book.add_bank_line(current, "2024-03-02", -40.5, PurchaseBook::rent(), "Rent");
    QTemporaryDir dir;
    BankingPage page(book.shared(), nullptr);
    page.select_account(current);
    ScriptedUserInteraction ui;
    ui.choose_save_path(dir.filePath("bank.csv")).choose_save_path(dir.filePath("bank.pdf"));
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
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(bytes.contains("Report: Bank Transactions\r\n\r\nDate,Description,Money In"));

    page.export_pdf();
    const QString text = testing_support::pdf_text(dir.filePath("bank.pdf"));
    EXPECT_TRUE(text.contains("Bank Transactions"));
    // The table writer sets the title on one line.
    EXPECT_TRUE(text.contains("My Company Bank Transactions - Account: Current - A/")) << text.toStdString();
    EXPECT_TRUE(text.contains("2024-03-02"));
    EXPECT_TRUE(text.contains("£40.50"));
}

TEST_F(BankFilesTest, FilesAreRecognisedByTheirHeaders)
{
    const struct {
        QStringList headers;
        BankFileKind kind;
    } cases[] = {
        {accounts_sample().headers, BankFileKind::Accounts},
        {transactions_sample().headers, BankFileKind::Statement},
        {{"Transaction Date", "Amount"}, BankFileKind::Statement},
        {{"Company: Acme"}, BankFileKind::Unknown},
        {{"date", "description", "amount"}, BankFileKind::Unknown},
    };
    for (const auto& c : cases)
        EXPECT_EQ(bank_file_kind(c.headers), c.kind) << c.headers.join(',').toStdString();
    const struct {
        QString text;
        QString date;
    } dates[] = {{"05/04/2024", "2024-04-05"}, {"04/25/2024", "2024-04-25"}, {"2024-4-5", "2024-04-05"},
                 {"05-04-2024", "2024-04-05"}, {"31/02/2024", ""},           {"yesterday", ""}};
    for (const auto& d : dates)
        EXPECT_EQ(read_statement_date(d.text), d.date) << d.text.toStdString();
}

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
    rows << QStringList({"Four", "fields", "only", "1"}) << QStringList({"", "1", "2", "3", "GBP"});
    EXPECT_EQ(import_bank_accounts(db(), rows).message.text, "Imported 2 account(s).");
    EXPECT_EQ(import_bank_accounts(db(), rows).imported, 2);
    const Records imported = db().query("SELECT coa_code, opening_balance FROM bank_accounts WHERE name <> 'Current'");
    ASSERT_EQ(imported.size(), 4);
    QSet<QString> codes;
    for (const Record& row : imported) {
        EXPECT_FALSE(row.value("coa_code").toString().isEmpty());
        codes << row.value("coa_code").toString();
    }
    EXPECT_EQ(codes.size(), 4);

    const SampleFile sample = transactions_sample();
    QVector<QStringList> statement_rows;
    for (const QVariantList& row : sample.rows) {
        QStringList fields;
        for (const QVariant& cell : row)
            fields << cell.toString();
        statement_rows << fields;
    }
    const BankImportOutcome outcome = statement(sample.headers, statement_rows);
    EXPECT_EQ(outcome.imported, 4) << outcome.message.text.toStdString();
    EXPECT_EQ(outcome.message.kind, UserInteraction::MessageKind::Warning);
    // 4000 is not in this chart: counted, and the row takes the default.
    EXPECT_EQ(outcome.errors, 1);
    const Records stored = lines();
    EXPECT_EQ(stored.at(0).value("nominal_code").toString(), "2045");
    EXPECT_EQ(stored.at(1).value("nominal_code").toString(), "2000");
    EXPECT_DOUBLE_EQ(stored.at(3).value("balance").toDouble(), 745.0);
}

TEST_F(BankFilesTest, StatementRowsAreCheckedOneByOne)
{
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
    EXPECT_EQ(outcome.imported, 5) << outcome.message.text.toStdString();
    EXPECT_EQ(outcome.errors, 3);
    EXPECT_TRUE(outcome.message.text.contains("⚠️ DUPLICATE WARNING: 1 duplicate transaction(s) detected and skipped.\n\n"
                                              "Duplicate transactions:\nRow 3: 2024-04-05 - Coffee - -3.50"))
        << outcome.message.text.toStdString();
    EXPECT_TRUE(outcome.message.text.contains("⚠️ WARNING: 1 interbank transfer(s) detected."));
    const Records stored = lines();
    ASSERT_EQ(stored.size(), 5);
    EXPECT_EQ(stored.at(1).value("nominal_code").toString(), "2045");  // inactive 1100
    EXPECT_EQ(stored.at(2).value("nominal_code").toString(), "2000");  // a valid code stays
    EXPECT_EQ(stored.at(3).value("nominal_code").toString(), "5490");  // the control account
    EXPECT_EQ(stored.at(4).value("description").toString(), "Imported transaction 8");

    const BankImportOutcome money_in_only = statement({"Date", "Description", "Money In"}, {{"01/05/2024", "Sale", "5"}});
    EXPECT_EQ(money_in_only.imported, 0);
    EXPECT_EQ(money_in_only.errors, 1);
    EXPECT_EQ(import_bank_statement(db(), std::nullopt, headers, {}).message.title, "Account Selection Required");
    EXPECT_TRUE(statement({"Date", "Memo"}, {}).message.text.startsWith("CSV must contain either:"));
}

}  // namespace
