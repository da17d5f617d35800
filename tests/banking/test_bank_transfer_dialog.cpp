/*
 * Runs the interbank transfer dialog and the delete question through a real BankingPage on a
 * PurchaseBook database, with a script in the user's place. Each test builds its accounts first,
 * then the page, then a ScriptedUserInteraction that is already in place when the page asks or
 * reports something. Handlers for modal dialogs are registered before the call that opens the
 * dialog. Results are checked on the recorded messages and, where something is written, on the
 * bank_transactions table.
 */
#include "support/banking_dialogs_driver.h"
#include "support/dialog_driver.h"
#include "support/purchase_book.h"
#include "support/scripted_user_interaction.h"

#include "core/app_clock.h"
#include "storage/database.h"
#include "widgets/amount_input.h"
#include "windows/banking/banking_page.h"
#include "windows/banking/interbank_transfer_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using testing_support::BankingDialogsDriver;
using testing_support::ModalDialogDrivers;
using testing_support::PurchaseBook;
using testing_support::ScriptedUserInteraction;
using Kind = ScriptedUserInteraction::Kind;

namespace {

class TransferDialogTest : public ::testing::Test {
protected:
    TransferDialogTest()
    {
        // The clock function is global to the process, so the destructor hands back an empty one;
        // otherwise the fixed date would carry over into later tests.
        app_clock::set_now_function([] { return QDateTime(QDate(2024, 6, 30), QTime(12, 0)); });
        current = book.add_bank_account("Current", PurchaseBook::current_account());
    }
    ~TransferDialogTest() override { app_clock::set_now_function({}); }

    DatabaseService& db() { return book.db(); }

    PurchaseBook book;
    qint64 current = 0;
    ModalDialogDrivers dialogs;
};

// The fixture adds one account and this test adds no other, so the page has to warn instead of
// offering a transfer.
TEST_F(TransferDialogTest, OneAccountIsNotEnough)
{
    BankingPage page(book.shared(), nullptr);
    ScriptedUserInteraction ui;
    page.show_interbank_transfer_dialog();
    EXPECT_TRUE(ui.saw(Kind::Warning, "Insufficient Accounts",
                       "You need at least 2 bank accounts to perform an interbank transfer."));
}

TEST_F(TransferDialogTest, AcrossCurrenciesTheRateIsProposedUntilTheUserTypesOne)
{
    book.add_rate("EUR", "2024-01-01", 0.86);
    const qint64 euro = book.add_bank_account("Euro", PurchaseBook::dollar_account(), "EUR");
    BankingPage page(book.shared(), nullptr);
    page.select_account(current);
    ScriptedUserInteraction ui;
    // Registered ahead of show_interbank_transfer_dialog(), since the handler has to be waiting
    // when the dialog opens.
    dialogs.when_dialog_opens<InterbankTransferDialog>([euro, this](InterbankTransferDialog& dialog) {
        EXPECT_FALSE(BankingDialogsDriver::rate_input(dialog)->isEnabled());
        BankingDialogsDriver::from_combo(dialog)->setCurrentIndex(BankingDialogsDriver::from_combo(dialog)->findData(euro));
        BankingDialogsDriver::to_combo(dialog)->setCurrentIndex(BankingDialogsDriver::to_combo(dialog)->findData(current));
        EXPECT_TRUE(BankingDialogsDriver::rate_input(dialog)->isEnabled());
        // The stored rate of 0.86 is proposed with four decimals, hence 0.8600.
        EXPECT_EQ(BankingDialogsDriver::rate_input(dialog)->text(), "0.8600");
        EXPECT_EQ(BankingDialogsDriver::info_label(dialog)->text(), "Exchange rate: 1 EUR = 0.8600 GBP (you can edit this)");
        testing_support::retype(BankingDialogsDriver::rate_input(dialog), "0.9");
        EXPECT_EQ(BankingDialogsDriver::info_label(dialog)->text(), "Exchange rate: 1 EUR = 0.9000 GBP (manual)");
        testing_support::retype(BankingDialogsDriver::amount_input(dialog), "100");
        // Typing the amount comes after typing the rate on purpose: a dialog that proposed again
        // on each change would put 0.8600 back here.
        EXPECT_EQ(BankingDialogsDriver::rate_input(dialog)->text(), "0.9");
        EXPECT_EQ(BankingDialogsDriver::gain_loss_label(dialog)->text(), "£0.00 (calculated on transfer)");
        testing_support::click(BankingDialogsDriver::buttons(dialog)->button(QDialogButtonBox::Ok));
    });
    page.show_interbank_transfer_dialog();
    EXPECT_TRUE(ui.saw(Kind::Information, "Success", "Interbank transfer completed successfully!"))
        << ui.transcript().toStdString();
    // 100 EUR at the typed 0.9 arrives as 90.00; the proposed rate would have given 86.00. The
    // fixture writes no lines, so the first row is the transfer's.
    EXPECT_DOUBLE_EQ(db().query("SELECT amount FROM bank_transactions WHERE bank_account_id = ?", {current})
                         .first()
                         .value("amount")
                         .toDouble(),
                     90.0);
}

TEST_F(TransferDialogTest, ThePageAsksBeforeDeletingALine)
{
    const qint64 id = book.add_bank_line(current, "2024-03-01", -20, PurchaseBook::rent(), "Rent");
    BankingPage page(book.shared(), nullptr);
    page.select_account(current);
    ScriptedUserInteraction ui;
    // Answers are used in order: the first deletion is declined and the line stays, the second is
    // accepted and it goes.
    ui.answer_no().answer_yes();
    page.delete_transaction(id);
    EXPECT_EQ(book.count("bank_transactions"), 1);
    page.delete_transaction(id);
    EXPECT_EQ(book.count("bank_transactions"), 0);
    // ASSERT rather than EXPECT, so that first() below is not reached with an empty list.
    ASSERT_EQ(ui.calls_of(Kind::Question).size(), 2);
    EXPECT_EQ(ui.calls_of(Kind::Question).first().title, "Delete Transaction");
    EXPECT_TRUE(ui.saw(Kind::Information, "Success", "Transaction deleted!"));
}

}  // namespace
