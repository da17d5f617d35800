/*
 * Tests the supplier statement against one seeded ledger, first through the function that fetches
 * its entries and then through the dialog the ledger page opens. The base fixture fills the
 * database before the page exists. The page tests drive the modal dialog from a callback, then
 * check what it left behind: exported files, scripted message boxes and a mail received by a local
 * server. Expected values rest on the seeded amounts, so a change to one seed line shifts running
 * balances across several tests.
 */
#include "core/app_clock.h"
#include "net/email_service.h"
#include "services/purchase/supplier_statement.h"
#include "support/dialog_driver.h"
#include "support/local_smtp_server.h"
#include "support/pdf_tools.h"
#include "support/purchase_book.h"
#include "support/scripted_user_interaction.h"
#include "support/table_cells.h"
#include "widgets/statement_dialog.h"
#include "windows/purchase_ledger/purchase_ledger_page.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using testing_support::click;
using testing_support::column_texts;
using testing_support::LocalSmtpServer;
using testing_support::PurchaseBook;
using testing_support::retype;
using testing_support::ScriptedUserInteraction;
using Kind = testing_support::ScriptedUserInteraction::Kind;

namespace {

class SupplierStatementTest : public ::testing::Test {
protected:
    // The entries that count give 100 - 30 - 20 - 5 = 45, then 45 + 1234.56 = 1279.56, unchanged
    // by the zero bill, and 1279.56 - 1329.56 = -50 at the end. The last payment is sized to push
    // the balance below zero.
    SupplierStatementTest()
    {
        acme = book.add_supplier(QStringLiteral("SUP001"), QStringLiteral("Acme"));
        db().execute(QStringLiteral("UPDATE suppliers SET email = 'acme@example.com' WHERE id = ?"), {acme});
        bank = book.add_bank_account(QStringLiteral("Current"), PurchaseBook::current_account());
        first = bill(QStringLiteral("BILL-1"), QStringLiteral("2024-03-01"), 100.0);
        book.add_payment(first, QStringLiteral("PAY-00001"), QStringLiteral("2024-03-01"), 30.0, bank);
        book.add_debit_note(first, QStringLiteral("DN-1"), QStringLiteral("2024-03-01"), 20.0, PurchaseBook::purchases());
        // A draft note still counts on the statement, so its 5.00 is part of the expected balance.
        book.add_debit_note(first, QStringLiteral("DN-2"), QStringLiteral("2024-03-02"), 5.0, PurchaseBook::purchases(),
                            QStringLiteral("Draft"));
        // The reversed note must stay out. If it slipped in, the closing balance would be -57
        // instead of -50.
        book.add_debit_note(first, QStringLiteral("DN-3"), QStringLiteral("2024-03-02"), 7.0, PurchaseBook::purchases(),
                            QStringLiteral("Reversed"));
        // The final true marks this note as deleted. Its status is otherwise ordinary, so only
        // that flag can keep it off the statement.
        book.add_debit_note(first, QStringLiteral("DN-4"), QStringLiteral("2024-03-02"), 9.0, PurchaseBook::purchases(),
                            QStringLiteral("Applied"), true);
        bill(QStringLiteral("BILL-2"), QStringLiteral("2024-03-15"), 1234.56);
        // A bill of nothing shows how a zero amount is displayed in the table and in the exports.
        bill(QStringLiteral("BILL-0"), QStringLiteral("2024-03-20"), 0.0);
        // A payment on account: no bill.
        db().execute(QStringLiteral("INSERT INTO purchase_payments (payment_number, supplier_id, payment_date, amount) "
                                    "VALUES ('PAY-00002', ?, '2024-03-25', 1329.56)"),
                     {acme});
    }

    DatabaseService& db() { return book.db(); }

    // Puts the whole amount on a single line, so the bill's total equals the amount passed in.
    qint64 bill(const QString& number, const QString& date, double amount)
    {
        return book.add_bill(number, acme, date, {PurchaseBook::BillLine{PurchaseBook::purchases(), 1.0, amount}});
    }

    PurchaseBook book;
    qint64 acme = 0;
    qint64 bank = 0;
    // BILL-1, which the first payment and all four debit notes are booked against.
    qint64 first = 0;
};

TEST_F(SupplierStatementTest, FetchListsEachKindInDayOrderLeavingOutReversedAndDeletedNotes)
{
    QStringList seen;
    for (const statement::StatementEntry& entry :
         purchase::_fetch_supplier_statement_transactions(db(), acme, std::nullopt, std::nullopt))
        seen << entry.number;
    EXPECT_EQ(seen, QStringList({"BILL-1", "PAY-00001", "DN-1", "DN-2", "BILL-2", "BILL-0", "PAY-00002"}));

    // Both limits are inclusive: DN-2 falls on the first day and BILL-0 on the last, and both are
    // expected.
    seen.clear();
    for (const statement::StatementEntry& entry :
         purchase::_fetch_supplier_statement_transactions(db(), acme, QStringLiteral("2024-03-02"), QStringLiteral("2024-03-20")))
        seen << entry.number;
    EXPECT_EQ(seen, QStringList({"DN-2", "BILL-2", "BILL-0"}));
}

class SupplierStatementPageTest : public SupplierStatementTest {
protected:
    SupplierStatementPageTest() { page = std::make_unique<PurchaseLedgerPage>(book.shared(), nullptr); }

    // Reads the row afresh on each call, so a test that changes the supplier beforehand hands the
    // page the new values.
    Record supplier() { return db().query(QStringLiteral("SELECT * FROM suppliers WHERE id = ?"), {acme}).first(); }

    // Opens the statement, lets `act` work on it, then closes it.
    void with_statement(const std::function<void(StatementDialog&)>& act)
    {
        bool ran = false;
        // The driver has to be registered before the page opens the dialog, because the call below
        // returns only once the dialog is closed. A failed ASSERT inside act leaves only act, so
        // accept() still runs and the test does not hang.
        dialogs.when_dialog_opens<StatementDialog>([&](StatementDialog& dialog) {
            ran = true;
            act(dialog);
            dialog.accept();
        });
        page->show_supplier_statement(supplier());
        // Without this check, a dialog that never opened would skip every expectation in act and
        // the test would still pass.
        EXPECT_TRUE(ran);
    }

    QString path(const QString& name) const { return folder.filePath(name); }

    QTemporaryDir folder;
    ScriptedUserInteraction ui;
    testing_support::ModalDialogDrivers dialogs;
    // Declared last and so destroyed first, while the dialog drivers, the scripted answers and the
    // book still exist.
    std::unique_ptr<PurchaseLedgerPage> page;
};

TEST_F(SupplierStatementPageTest, TheTableShowsCreditsAndARedBalanceAndTheSearchHidesRows)
{
    with_statement([&](StatementDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Supplier Statement - Acme"));
        ASSERT_NE(dialog.email_btn, nullptr);
        QTableWidget* table = dialog.table;
        EXPECT_EQ(column_texts(table, 0).first(), QStringLiteral("01/03/2024"));
        EXPECT_EQ(column_texts(table, 3), QStringList({"£100.00", "", "", "", "£1,234.56", "", ""}));
        // The zero bill shows £0.00 in the credit column and leaves its debit cell empty.
        EXPECT_EQ(column_texts(table, 4), QStringList({"", "£30.00", "£20.00", "£5.00", "", "£0.00", "£1,329.56"}));
        EXPECT_EQ(column_texts(table, 5).last(), QStringLiteral("-£50.00"));
        // Row 6 is the payment on account, the only row where the running balance drops below
        // zero.
        EXPECT_EQ(table->item(6, 5)->foreground().color(), QColor(Qt::red));
        EXPECT_EQ(dialog.total_label->text(), QStringLiteral("Total Outstanding: -£50.00"));
        EXPECT_TRUE(dialog.total_label->styleSheet().contains(QStringLiteral("red")));

        // The search finds the amount typed without a thousands separator, although the cell reads
        // £1,234.56.
        QTest::keyClicks(dialog.search_input, QStringLiteral("1234.56"));
        EXPECT_FALSE(table->isRowHidden(4));
        EXPECT_TRUE(table->isRowHidden(0));
        // BILL-2 has this date, yet no row matches: the search does not look at dates in their
        // displayed form.
        retype(dialog.search_input, QStringLiteral("15/03/2024"));
        for (int row = 0; row < table->rowCount(); ++row)
            EXPECT_TRUE(table->isRowHidden(row));
        // Hiding rows leaves the total alone; it covers the loaded entries, not the visible ones.
        EXPECT_EQ(dialog.total_label->text(), QStringLiteral("Total Outstanding: -£50.00"));
        click(dialog.export_csv_btn);
        EXPECT_TRUE(ui.saw(Kind::Warning, QStringLiteral("Export"), QStringLiteral("No data to export.")));
        // The chosen name has no extension; the file is read back below as hidden.pdf.
        ui.choose_save_path(path(QStringLiteral("hidden")));
        click(dialog.export_pdf_btn);

        // The rows expected are all from 1 March 2024, so the yearless 15/03 cuts nothing off,
        // while 1/3/24 is accepted as the last day included.
        retype(dialog.from_input, QStringLiteral("15/03"));
        retype(dialog.to_input, QStringLiteral("1/3/24"));
        dialog.search_input->clear();
        click(dialog.apply_btn);
        EXPECT_EQ(column_texts(table, 2), QStringList({"BILL-1", "PAY-00001", "DN-1"}));
        click(dialog.clear_dates_btn);
        EXPECT_EQ(table->rowCount(), 7);
        EXPECT_TRUE(dialog.to_input->text().isEmpty());
    });
    // Every row hidden: the PDF is the header row alone.
    const QString pdf = testing_support::pdf_text(path(QStringLiteral("hidden.pdf")));
    EXPECT_TRUE(pdf.contains(QStringLiteral("Balance"))) << pdf.toStdString();
    EXPECT_FALSE(pdf.contains(QStringLiteral("BILL-1")));
}

TEST_F(SupplierStatementPageTest, ExportsHoldTheVisibleRowsWithZeroAmountsEmpty)
{
    db().execute(QStringLiteral("UPDATE company_settings SET business_name = ' Quill Ltd '"));
    with_statement([&](StatementDialog& dialog) {
        // Lower case still matches, which leaves the three bills visible.
        QTest::keyClicks(dialog.search_input, QStringLiteral("bill"));
        ui.choose_save_path(path(QStringLiteral("statement")));
        click(dialog.export_csv_btn);
        EXPECT_EQ(ui.calls_of(Kind::SavePath).last().start_path, QStringLiteral("Statement_SUP001.csv"));
        EXPECT_EQ(ui.calls_of(Kind::SavePath).last().title, QStringLiteral("Export Statement to CSV"));
        // An upper-case extension counts as present, so the path in the success message is exactly
        // the one chosen.
        ui.choose_save_path(path(QStringLiteral("statement.PDF")));
        click(dialog.export_pdf_btn);
        EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Success"),
                           QStringLiteral("Statement exported to PDF:\n") + path(QStringLiteral("statement.PDF"))));
    });
    QFile csv(path(QStringLiteral("statement.csv")));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    // Drops the byte order mark and carriage returns, so the comparison below covers only the
    // content.
    const QString text = QString::fromUtf8(csv.readAll()).remove(QChar(0xFEFF)).remove(QLatin1Char('\r'));
    // Balances still include the hidden rows: BILL-2 shows 1,279.56, not 1,334.56. Amounts
    // containing a comma are quoted, and the zero bill has both amount fields empty.
    EXPECT_EQ(text, QStringLiteral("Date,Type,Number,Debit,Credit,Balance\n"
                                   "2024-03-01,Bill,BILL-1,£100.00,,£100.00\n"
                                   "2024-03-15,Bill,BILL-2,\"£1,234.56\",,\"£1,279.56\"\n"
                                   "2024-03-20,Bill,BILL-0,,,\"£1,279.56\"\n"));
    const QString pdf = testing_support::pdf_text(path(QStringLiteral("statement.PDF")));
    EXPECT_TRUE(pdf.contains(QStringLiteral("Quill Ltd"))) << pdf.toStdString();
    EXPECT_TRUE(pdf.contains(QStringLiteral("Supplier Statement - SUP001 Acme")));
    EXPECT_TRUE(pdf.contains(QStringLiteral("BILL-2")));
    EXPECT_FALSE(pdf.contains(QStringLiteral("PAY-00001")));
}

TEST_F(SupplierStatementPageTest, TheEmailCarriesTheWholeBalanceAndOnlyTheVisibleRowsAndLeavesNoFile)
{
    LocalSmtpServer server(LocalSmtpServer::Mode::Plain, QStringLiteral("user"), QStringLiteral("secret"));
    ASSERT_TRUE(server.is_running()) << server.start_error().toStdString();
    // Saves the same settings under both modes, so the mail reaches the local server whichever one
    // is active.
    for (const QString& mode : {QStringLiteral("live"), QStringLiteral("demo")})
        page->email_service->save_email_settings(
            mode, {{QStringLiteral("smtp_server"), QStringLiteral("127.0.0.1")},
                   {QStringLiteral("smtp_port"), server.port()},
                   {QStringLiteral("smtp_username"), QStringLiteral("user")},
                   {QStringLiteral("smtp_password"), QStringLiteral("secret")},
                   {QStringLiteral("use_tls"), false},
                   {QStringLiteral("from_email"), QStringLiteral("accounts@example.com")},
                   {QStringLiteral("from_name"), QStringLiteral("Accounts")}});
    // With no stored statement template, the mail has to use the built-in wording checked below.
    db().execute(QStringLiteral("DELETE FROM email_templates WHERE template_type = 'statement'"));
    db().execute(QStringLiteral("UPDATE company_settings SET business_name = 'Quill Ltd'"));
    // Fixes today's date, which the mail body prints as 02/04/2024.
    app_clock::set_now_function([] { return QDateTime(QDate(2024, 4, 2), QTime(9, 0)); });
    // A temporary folder of the test's own, to see that the PDF's folder is gone afterwards.
    QTemporaryDir temp;
    const QByteArray old_tmpdir = qgetenv("TMPDIR");
    qputenv("TMPDIR", temp.path().toLocal8Bit());

    with_statement([&](StatementDialog& dialog) {
        QTest::keyClicks(dialog.search_input, QStringLiteral("BILL-2"));
        click(dialog.email_btn);
    });
    // The clock and TMPDIR are put back before the ASSERT checks that follow, since a failing one
    // returns at once and would leave both changed for later tests.
    app_clock::set_now_function({});
    // qgetenv gives an empty array for an unset variable, so empty is restored by unsetting.
    if (old_tmpdir.isEmpty())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", old_tmpdir);
    EXPECT_TRUE(QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    ASSERT_TRUE(ui.saw(Kind::Information, QStringLiteral("Success"), QStringLiteral("Statement sent to acme@example.com!")))
        << ui.transcript().toStdString();
    ASSERT_EQ(server.message_count(), 1);
    const QJsonObject message = server.message(1);
    EXPECT_EQ(message.value(QStringLiteral("subject")).toString(), QStringLiteral("Account Statement from Quill Ltd"));
    // The balance is the full -£50.00 even though the search left only BILL-2 visible.
    EXPECT_EQ(message.value(QStringLiteral("body")).toString().trimmed().remove(QLatin1Char('\r')),
              QStringLiteral("Dear Acme,\n\nPlease find attached your account statement as of 02/04/2024.\n\n"
                             "Outstanding Balance: -£50.00\n\nBest regards,\nQuill Ltd"));
    const QJsonArray attachments = message.value(QStringLiteral("attachments")).toArray();
    ASSERT_EQ(attachments.size(), 1);
    const QString saved = path(QStringLiteral("attached.pdf"));
    {
        // The inner block closes the file, flushing its bytes to disk before the PDF is read.
        QFile file(saved);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromBase64(
            attachments.first().toObject().value(QStringLiteral("data")).toString().toLatin1()));
    }
    const QString pdf = testing_support::pdf_text(saved);
    EXPECT_TRUE(pdf.contains(QStringLiteral("BILL-2")));
    EXPECT_FALSE(pdf.contains(QStringLiteral("BILL-1")));
}

TEST_F(SupplierStatementPageTest, NoEmailButtonWithoutAnAddress)
{
    // An address made only of spaces counts as none.
    db().execute(QStringLiteral("UPDATE suppliers SET email = '  ' WHERE id = ?"), {acme});
    with_statement([](StatementDialog& dialog) { EXPECT_EQ(dialog.email_btn, nullptr); });
    // Called directly because the dialog has no button here; the page method must refuse by
    // itself.
    page->send_supplier_statement_email(supplier());
    EXPECT_TRUE(ui.saw(Kind::Warning, QStringLiteral("Error"), QStringLiteral("Supplier email address not found.")));
}

}  // namespace
