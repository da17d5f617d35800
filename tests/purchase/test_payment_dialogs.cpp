/*
 * Drives the dialogs that record money paid to suppliers, from the call or button that opens them
 * to the messages, journal lines and rows they leave behind. A handler is registered before the
 * step that opens a dialog; it fills in the fields and clicks a button, and the test checks the
 * outcome once the opening call has returned. One group works on a purchase page alone, another
 * runs a main window to see which banking loads follow a payment, and the last builds a receipt
 * and a payment dialog from hand-filled data to compare them.
 */
#include "installation/database_opener.h"
#include "storage/database.h"
#include "support/database_dump.h"
#include "support/dialog_driver.h"
#include "support/fake_https_client.h"
#include "support/ledger_tab_drivers.h"
#include "support/purchase_book.h"
#include "support/purchase_dialogs_driver.h"
#include "support/purchase_page_fixture.h"
#include "support/scripted_user_interaction.h"
#include "support/shell_fixtures.h"
#include "support/table_buttons.h"
#include "support/trade_dialogs_driver.h"
#include "widgets/prefixed_amount_input.h"
#include "windows/banking/banking_page.h"
#include "windows/main_window.h"
#include "windows/purchase_ledger/payment_dialogs.h"
#include "windows/purchase_ledger/bills_tab.h"
#include "windows/purchase_ledger/suppliers_tab.h"
#include "windows/purchase_ledger/purchase_ledger_page.h"
#include "widgets/decimal_spin_box.h"
#include "windows/sales_ledger/receipt_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <gtest/gtest.h>

using testing_support::PurchaseDialogsDriver;
using testing_support::TradeDialogsDriver;
using testing_support::button_with_text;
using testing_support::click;
using testing_support::drive;
using testing_support::FakeHttpsClient;
using testing_support::PurchaseBook;
using testing_support::retype;
using testing_support::ScopedHttpsClient;
using testing_support::ScriptedUserInteraction;
using Kind = testing_support::ScriptedUserInteraction::Kind;

namespace {

// Needs a dialog that holds a QDialogButtonBox; the result is null if the box has no such standard
// button.
QPushButton* dialog_button(QDialog& dialog, QDialogButtonBox::StandardButton which)
{
    return dialog.findChild<QDialogButtonBox*>()->button(which);
}

class PaymentDialogTest : public testing_support::PurchasePageFixture {
protected:
    PaymentDialogTest() { open_page(); }

    // One line of quantity 1 makes `amount` the bill's total, so an amount of 0 gives a bill with
    // nothing left to pay. The date is fixed, which also fixes the rate a foreign bill is valued
    // at.
    qint64 bill(const QString& number, qint64 supplier, double amount, const QString& currency)
    {
        return book.add_bill(number, supplier, QStringLiteral("2025-02-01"), {{PurchaseBook::rent(), 1, amount}},
                             currency);
    }

    Record bill_record(qint64 id) { return book.bill(id); }

    // Both initialisers run before the constructor body, so the fake client is in place by the
    // time open_page() runs. `offline` has to stay above `no_network`, which is built from it.
    std::shared_ptr<FakeHttpsClient> offline = std::make_shared<FakeHttpsClient>();
    ScopedHttpsClient no_network{offline};
};

TEST_F(PaymentDialogTest, AUsdBillIsPaidThroughItsDialogAtTheRateOfTheTypedDate)
{
    // The bill's date has 0.85 and the later date 0.80; this gap is the source of the gain checked
    // below.
    book.add_rate(QStringLiteral("USD"), QStringLiteral("2025-02-01"), 0.85);
    book.add_rate(QStringLiteral("USD"), QStringLiteral("2025-03-01"), 0.80);
    const qint64 bank = book.add_bank_account(QStringLiteral("Current"), PurchaseBook::current_account());
    // The account number is set because the dialog shows it in the account's entry, as "Current
    // (12345678) - GBP".
    db().execute(QStringLiteral("UPDATE bank_accounts SET account_number = '12345678' WHERE id = ?"), {bank});
    const qint64 id = bill(QStringLiteral("BILL000001"), usd, 120.0, QStringLiteral("USD"));
    // This earlier payment leaves 100.00 of the 120.00 outstanding and uses up PAY-00001, so the
    // dialog's own payment becomes PAY-00002.
    book.add_payment(id, QStringLiteral("PAY-00001"), QStringLiteral("2025-02-15"), 20.0, bank);

    dialogs.when_dialog_opens<BillPaymentDialog>([&](BillPaymentDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Record Payment for Bill BILL000001"));
        EXPECT_EQ(TradeDialogsDriver::party_label(dialog)->text(), QStringLiteral("Supplier: Yankee Parts"));
        EXPECT_EQ(TradeDialogsDriver::document_label(dialog)->text(), QStringLiteral("Bill: BILL000001 - $120.00"));
        EXPECT_EQ(TradeDialogsDriver::outstanding_label(dialog)->text(), QStringLiteral("Outstanding: $100.00"));
        EXPECT_EQ(TradeDialogsDriver::rate_note(dialog)->text(), QStringLiteral("Bill date rate: 1 USD = 0.8500 GBP"));
        EXPECT_EQ(TradeDialogsDriver::rate_input(dialog)->placeholderText(), QStringLiteral("Auto-fetching..."));
        // The rate field still shows its placeholder here. The timer has not fired yet, and the
        // date typed next fills the field without waiting for it.
        EXPECT_TRUE(TradeDialogsDriver::rate_timer(dialog)->isActive()) << "the field is filled shortly after opening";
        EXPECT_EQ(TradeDialogsDriver::amount_input(dialog)->text(), QStringLiteral("$ 100.00"));
        EXPECT_EQ(TradeDialogsDriver::bank_account_combo(dialog)->itemText(0), QStringLiteral("-- Select Bank Account --"));
        EXPECT_EQ(TradeDialogsDriver::bank_account_combo(dialog)->itemText(1), QStringLiteral("Current (12345678) - GBP"));
        EXPECT_FALSE(TradeDialogsDriver::email_checkbox(dialog)->isChecked());

        // The date is typed as bare digits, day first: 01032025 is 1 March 2025, for which the
        // book holds 0.80.
        retype(TradeDialogsDriver::date_input(dialog), QStringLiteral("01032025"));
        EXPECT_EQ(TradeDialogsDriver::rate_input(dialog)->text(), QStringLiteral("0.8000"));
        // Only seven digits, so there is no full date to look up and the rate found before has to
        // stay.
        retype(TradeDialogsDriver::date_input(dialog), QStringLiteral("1503202"));
        EXPECT_EQ(TradeDialogsDriver::rate_input(dialog)->text(), QStringLiteral("0.8000")) << "an unfinished date changes nothing";
        // 15 March has no rate of its own. The 80.0 posted to the bank below shows that the rate
        // of 1 March is carried forward.
        retype(TradeDialogsDriver::date_input(dialog), QStringLiteral("15032025"));
        // Entry 0 is the prompt, so the only account is at 1.
        TradeDialogsDriver::bank_account_combo(dialog)->setCurrentIndex(1);
        QTest::keyClicks(TradeDialogsDriver::reference_input(dialog), QStringLiteral("WIRE-9"));
        click(dialog_button(dialog, QDialogButtonBox::Ok));
    });
    page->record_payment_for_bill(bill_record(id));

    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Success"),
                       QStringLiteral("Payment PAY-00002 recorded!\nBank transaction created.\n\nFX Gain: £5.00")))
        << ui.transcript().toStdString();
    // The $100.00 leaves the ledger at the bill's rate, 100 x 0.85 = 85.0, and the bank at the
    // payment's rate, 100 x 0.80 = 80.0. The difference of 5.0 is credited as the gain, so debits
    // equal credits. The journal reference puts "PAY-" before a number that already starts with
    // it, hence the doubled prefix.
    EXPECT_EQ(book.journal_text(QStringLiteral("PAY-PAY-00002")),
              QStringList({QStringLiteral("6000 85.0 0.0 Payment against Bill BILL000001"),
                           QStringLiteral("5010 0.0 80.0 Payment PAY-00002"),
                           QStringLiteral("2044 0.0 5.0 FX Gain on Payment PAY-00002")}));
    // The typed reference and the gain both end up in the bank description, where the gain has no
    // currency sign, unlike in the message.
    EXPECT_EQ(db().query(QStringLiteral("SELECT description FROM bank_transactions ORDER BY id DESC LIMIT 1"))
                  .first()
                  .value(QStringLiteral("description")),
              QStringLiteral("Payment PAY-00002 - Bill BILL000001 (Ref: WIRE-9) [FX Gain: 5.00]"));
    EXPECT_EQ(bill_record(id).value(QStringLiteral("status")), QStringLiteral("Paid"));
    // The stored paid date is the one typed into the dialog, turned into year-month-day form.
    EXPECT_EQ(bill_record(id).value(QStringLiteral("paid_date")), QStringLiteral("2025-03-15"));
    // Asserted rather than expected because the next line takes the first element of this list.
    ASSERT_EQ(drive(page->bills_tab()).all_bills().size(), 1) << "the register is reloaded";
    EXPECT_EQ(drive(page->bills_tab()).all_bills().first().shown.text, QStringLiteral("Paid"));
}

TEST_F(PaymentDialogTest, ARefusalAfterTheDialogWritesNothingAndASettledBillOpensNoDialog)
{
    // With an account on offer, the refusal below comes from leaving the list on its prompt and
    // not from having nothing to choose.
    book.add_bank_account(QStringLiteral("Current"), PurchaseBook::current_account());
    const qint64 open = bill(QStringLiteral("BILL000001"), gbp, 100.0, QStringLiteral("GBP"));
    // Taken after the set-up and just before the attempt, so the later comparison catches a change
    // in whichever table the dump covers, not just in payments.
    const QString before = testing_support::dump_database(db());
    dialogs.when_dialog_opens<BillPaymentDialog>([](BillPaymentDialog& dialog) {
        EXPECT_EQ(TradeDialogsDriver::rate_input(dialog), nullptr) << "a home-currency bill has no rate field";
        click(dialog_button(dialog, QDialogButtonBox::Ok));
    });
    page->record_payment_for_bill(bill_record(open));
    EXPECT_TRUE(ui.saw(Kind::Warning, QStringLiteral("Error"), QStringLiteral("Please select a bank account.")));
    EXPECT_EQ(testing_support::dump_database(db()), before);

    const qint64 settled = bill(QStringLiteral("BILL000002"), gbp, 0.0, QStringLiteral("GBP"));
    // Earlier messages are dropped so that the count of one covers this call alone.
    ui.clear();
    page->record_payment_for_bill(bill_record(settled));
    EXPECT_EQ(ui.messages().size(), 1);
    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("No Outstanding Balance"),
                       QStringLiteral("Bill BILL000002 has no outstanding balance.")));

    ui.clear();
    // An empty record names no bill, so the page has to refuse it with a message of its own before
    // a dialog is needed.
    page->record_payment_for_bill(Record());
    EXPECT_TRUE(ui.saw(Kind::Critical, QStringLiteral("Error"), QStringLiteral("Invalid bill data. Cannot record payment.")));
}

TEST_F(PaymentDialogTest, TheSuppliersPaymentButtonRecordsAPaymentOnAccount)
{
    // Goes through the button in the supplier's row, column 6, so the link from the list to the
    // dialog is tested as well.
    auto click_payment = [&](int row) {
        testing_support::click_cell_button(drive(page->suppliers_tab()).table(), row, 6, QStringLiteral("Payment"));
    };
    // No bank account exists yet, so the click ends in a warning. The same click is repeated below
    // once there are accounts.
    click_payment(1);
    EXPECT_TRUE(ui.saw(Kind::Warning, QStringLiteral("No Bank Accounts"),
                       QStringLiteral("Please add a bank account first in Settings")));

    book.add_rate(QStringLiteral("USD"), QStringLiteral("2025-03-01"), 0.80);
    // Savings is added first, yet the dialog is expected to start on Current, so the preselected
    // account is not simply the first one added.
    book.add_bank_account(QStringLiteral("Savings"), PurchaseBook::savings_account());
    book.add_bank_account(QStringLiteral("Current"), PurchaseBook::current_account());
    bool stayed_open = false;
    dialogs.when_dialog_opens<PrepaymentDialog>([&](PrepaymentDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Record Payment - Yankee Parts"));
        EXPECT_EQ(TradeDialogsDriver::bank_account_combo(dialog)->currentText(), QStringLiteral("Current (No A/C)"));
        EXPECT_EQ(PurchaseDialogsDriver::amount_input(dialog)->prefix(), QStringLiteral("$"));
        EXPECT_EQ(TradeDialogsDriver::method_combo(dialog)->count(), 4);
        QPushButton* save = button_with_text(&dialog, QStringLiteral("Save"));
        // The first click comes before an amount is entered, to provoke the refusal. Whether the
        // dialog is still open must be read right here, because the second click closes it.
        click(save);
        stayed_open = dialog.isVisible();
        retype(TradeDialogsDriver::date_input(dialog), QStringLiteral("02032025"));
        // The text goes into the line edit inside the amount field, which shows the "$" as a
        // separate prefix.
        retype(PurchaseDialogsDriver::amount_input(dialog)->findChild<QLineEdit*>(), QStringLiteral("250"));
        QTest::keyClicks(TradeDialogsDriver::notes_input(dialog), QStringLiteral("Deposit"));
        click(save);
    });
    click_payment(1);

    EXPECT_TRUE(stayed_open);
    EXPECT_TRUE(ui.saw(Kind::Warning, QStringLiteral("Error"), QStringLiteral("Amount must be greater than 0")));
    // The number is PAY-00001, so the refused first click did not use one up.
    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Success"),
                       QStringLiteral("Prepayment PAY-00001 recorded!\n\nAmount: $250.00\nBank: Current (No A/C)\n"
                                      "Date: 02/03/2025")))
        << ui.transcript().toStdString();
    const Records rows = db().query(QStringLiteral("SELECT amount, currency, notes, bill_id FROM purchase_payments"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_DOUBLE_EQ(rows.first().value(QStringLiteral("amount")).toDouble(), 250.0);
    EXPECT_EQ(rows.first().value(QStringLiteral("notes")), QStringLiteral("Deposit"));
    // 250 x 0.80 = 200.0 on both sides, with the rate of 1 March serving 2 March. There is no bill
    // with a rate of its own to compare, so no gain or loss line appears.
    EXPECT_EQ(book.journal_text(QStringLiteral("PAY-PAY-00001")),
              QStringList({QStringLiteral("6000 200.0 0.0 Payment PAY-00001 - On Account"),
                           QStringLiteral("5010 0.0 200.0 Payment PAY-00001")}));
}

// ---- The banking page ------------------------------------------------------------------------

class PaymentBankingRefreshTest : public ::testing::Test {
protected:
    // Constructed before the test body, so it is in force both when the demo database is filled
    // and when the main window is created.
    testing_support::ScopedDataHome data_home;
    testing_support::PageCallLog log;
};

TEST_F(PaymentBankingRefreshTest, TheBankingPageReloadsItsCardsAndTheRegisterOfThePaidAccountOnly)
{
    qint64 bill = 0;
    qint64 paid_from = 0;
    qint64 other = 0;
    {
        // Fills the database over a connection of its own, which is committed and closed before
        // the window is built. Only the ids declared above outlive this block.
        const auto opened = open_mode_database(QStringLiteral("bookkeeping_demo.db"));
        DatabaseService& db = *opened;
        TransactionScope scope(db);
        // OR IGNORE keeps a chart row that is already there, so the insert works whether or not
        // the new database comes with these codes.
        for (const char* code : {"5010", "5020"})
            db.execute(QStringLiteral("INSERT OR IGNORE INTO chart_of_accounts (code, name, category) "
                                      "VALUES (?, 'Bank', 'Bank & Cash')"),
                       {QString::fromLatin1(code)});
        paid_from = db.execute_return_id(
            QStringLiteral("INSERT INTO bank_accounts (name, coa_code, currency) VALUES ('Current', '5010', 'GBP')"));
        other = db.execute_return_id(
            QStringLiteral("INSERT INTO bank_accounts (name, coa_code, currency) VALUES ('Reserve', '5020', 'GBP')"));
        const qint64 supplier =
            db.execute_return_id(QStringLiteral("INSERT INTO suppliers (code, name) VALUES ('S1', 'Supplier One')"));
        // The bill is inserted directly, without lines. Its total of 100 is chosen to equal the
        // two payments below, 40 + 60.
        bill = db.execute_return_id(
            QStringLiteral("INSERT INTO purchase_bills (bill_number, supplier_id, bill_date, due_date, total, currency, status) "
                           "VALUES ('BILL000001', ?, '2025-02-01', '2025-03-01', 100, 'GBP', 'Outstanding')"),
            {supplier});
        scope.commit();
        db.close();
    }
    const PageFactory recording = testing_support::recording_page_factory(log);
    // Only the purchase page is the real one. The other pages come from the recording factory,
    // which is how the banking page's load calls reach `log`.
    MainWindow window([recording](const QString& id, std::shared_ptr<DatabaseService> db, MainWindow* main) -> BasePage* {
        if (id == QLatin1String("purchase"))
            return new PurchaseLedgerPage(std::move(db), main);
        return recording(id, std::move(db), main);
    });
    auto* page = window.pages.get<PurchaseLedgerPage>(QStringLiteral("purchase"));
    auto* banking = window.pages.get<BankingPage>(QStringLiteral("banking"));
    ASSERT_TRUE(page && banking);
    // The window's own deferred start-up work runs first.
    QCoreApplication::processEvents();
    ScriptedUserInteraction ui;
    testing_support::ModalDialogDrivers dialogs;

    struct Case {
        qint64 shown_account;
        double amount;
        QStringList calls;
    };
    // Both payments leave from the same account; what changes is the account the banking page is
    // showing. If it shows the paid account, its transactions are reloaded as well as the cards;
    // if it shows the other one, only the cards are.
    const Case cases[] = {
        {paid_from, 40.0, {QStringLiteral("banking.load_accounts"), QStringLiteral("banking.load_transactions")}},
        {other, 60.0, {QStringLiteral("banking.load_accounts")}},
    };
    for (const Case& c : cases) {
        // The field is set directly, and the log is emptied afterwards, so what is recorded from
        // here on belongs to the payment.
        banking->selected_account_id = c.shown_account;
        log.clear();
        dialogs.when_dialog_opens<BillPaymentDialog>([&](BillPaymentDialog& dialog) {
            retype(TradeDialogsDriver::date_input(dialog), QStringLiteral("01032025"));
            TradeDialogsDriver::amount_input(dialog)->setValue(c.amount);
            QComboBox* banks = TradeDialogsDriver::bank_account_combo(dialog);
            // The account is found by its id because the list also holds the prompt and the other
            // account.
            banks->setCurrentIndex(banks->findData(paid_from));
            click(dialog_button(dialog, QDialogButtonBox::Ok));
        });
        // The bill is read again in each round, so the second payment starts from the row as the
        // first one left it.
        page->record_payment_for_bill(page->db->query(QStringLiteral("SELECT * FROM purchase_bills WHERE id = ?"),
                                                      {bill})
                                          .first());
        // Has the banking page's pending reload run now, so that its calls are in the log before
        // they are compared.
        testing_support::reload_stale_pages(window, {QStringLiteral("banking")});
        // Only the banking page's calls: the settings page's first loads wait on timers of their own.
        EXPECT_EQ(log.calls.filter(QStringLiteral("banking.")), c.calls) << log.calls.join(QLatin1Char(' ')).toStdString();
    }
    // 40 + 60 covers the total of 100, so the two part payments together settle the bill.
    EXPECT_EQ(page->db->query(QStringLiteral("SELECT status FROM purchase_bills")).first().value(QStringLiteral("status")),
              QStringLiteral("Paid"));
}

}  // namespace

// A receipt of an invoice and a payment of a bill share one dialog; these are where the two
// ledgers' dialogs differ.
TEST(SettlementDialogDifferences, AmountLimitMissingNamesEmailBoxAndReference)
{
    const QVector<sales::ReceiptBankAccount> banks = {{1, QStringLiteral("Current"), QString(), QString(),
                                                       QStringLiteral("GBP")}};
    // Compares whole label texts, so "Customer: " is found only when no name follows it.
    const auto shows = [](QDialog& dialog, const QString& text) {
        for (const QLabel* label : dialog.findChildren<QLabel*>()) {
            if (label->text() == text)
                return true;
        }
        return false;
    };
    // The invoice number and the customer are left unset here, as are the bill's number and
    // supplier below. The sales dialog shows such gaps as blanks, the purchase dialog as "N/A" and
    // "Unknown supplier".
    sales::InvoiceReceiptForm invoice;
    invoice.invoice_id = 1;
    invoice.currency = invoice.home_currency = QStringLiteral("GBP");
    invoice.symbol = QStringLiteral("£");
    invoice.total = 120.0;
    // Kept below the total of 120, so the receipt's upper limit of 100 can only come from the
    // outstanding amount.
    invoice.outstanding = 100.0;
    InvoiceReceiptDialog receipt(invoice, banks, {});
    purchase::BillPaymentContext bill;
    bill.bill_id = 1;
    bill.currency = bill.home_currency = QStringLiteral("GBP");
    bill.symbol = QStringLiteral("£");
    bill.total = 120.0;
    bill.outstanding = 100.0;
    BillPaymentDialog payment(bill, banks, {});

    EXPECT_EQ(receipt.windowTitle(), QStringLiteral("Record Receipt for Invoice "));
    EXPECT_EQ(payment.windowTitle(), QStringLiteral("Record Payment for Bill N/A"));
    EXPECT_TRUE(shows(receipt, QStringLiteral("Customer: ")));
    EXPECT_TRUE(shows(payment, QStringLiteral("Supplier: Unknown supplier")));
    EXPECT_TRUE(shows(payment, QStringLiteral("Bill: N/A - £120.00")));
    EXPECT_DOUBLE_EQ(TradeDialogsDriver::amount_input(receipt)->maximum(), 100.0) << "a receipt takes no more than is outstanding";
    // A payment is not capped by the balance: the field accepts far more than the 100 outstanding.
    EXPECT_DOUBLE_EQ(TradeDialogsDriver::amount_input(payment)->maximum(), 999999999.99);
    EXPECT_TRUE(receipt.findChildren<QCheckBox*>().isEmpty());
    EXPECT_EQ(TradeDialogsDriver::email_checkbox(payment)->text(), QStringLiteral("Email receipt to supplier"));

    // The blanks at both ends are the point: the receipt hands the reference back as typed, while
    // the payment trims them and keeps the one in the middle.
    QTest::keyClicks(TradeDialogsDriver::reference_input(receipt), QStringLiteral(" BACS 42 "));
    QTest::keyClicks(TradeDialogsDriver::reference_input(payment), QStringLiteral(" BACS 42 "));
    EXPECT_EQ(receipt.input().reference, QStringLiteral(" BACS 42 "));
    EXPECT_EQ(payment.input().reference, QStringLiteral("BACS 42"));
}
