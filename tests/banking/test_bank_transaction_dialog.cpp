/*
 * Works the transaction dialog through real key presses and mouse clicks, opened from a banking
 * page, and checks the messages shown and the rows stored. A test that expects the dialog
 * registers a handler with ModalDialogDrivers before it triggers the page, because the handler has
 * to run while the page's call is still waiting on the modal dialog. ScriptedUserInteraction
 * stands in for message boxes: it gives the scripted answers and keeps a record to check
 * afterwards. The fixture fixes the clock and selects an account, while the access test builds a
 * whole main window because the user and role are held there.
 */
#include "support/banking_dialogs_driver.h"
#include "support/banking_page_driver.h"
#include "support/dialog_driver.h"
#include "support/purchase_book.h"
#include "support/scripted_user_interaction.h"
#include "support/shell_fixtures.h"

#include "core/app_clock.h"
#include "services/banking/bank_transaction_form.h"
#include "storage/database.h"
#include "widgets/amount_input.h"
#include "windows/banking/bank_transaction_dialog.h"
#include "windows/banking/banking_page.h"
#include "windows/main_window.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

using testing_support::BankingDialogsDriver;
using testing_support::BankingPageDriver;
using testing_support::ModalDialogDrivers;
using testing_support::PurchaseBook;
using testing_support::ScriptedUserInteraction;
using Kind = ScriptedUserInteraction::Kind;

namespace {

// Reads the code from Qt::UserRole, not from the visible text, and skips hidden rows, so the
// result is what the search filter leaves, in row order.
QStringList shown_codes(QListWidget* list)
{
    QStringList codes;
    for (int row = 0; row < list->count(); ++row) {
        if (!list->item(row)->isHidden())
            codes << list->item(row)->data(Qt::UserRole).toString();
    }
    return codes;
}

// Searches hidden rows too and gives null when no row carries the code. The item still belongs to
// the list.
QListWidgetItem* item_of(QListWidget* list, const QString& code)
{
    for (int row = 0; row < list->count(); ++row) {
        if (list->item(row)->data(Qt::UserRole).toString() == code)
            return list->item(row);
    }
    return nullptr;
}

// The page is declared after the book it shares, so it is destroyed first and never outlives the
// fixture's book object.
class BankTransactionDialogTest : public ::testing::Test {
protected:
    BankTransactionDialogTest()
    {
        // With the time fixed at noon on 30 June 2024, a new transaction's default date can be
        // compared as the literal 30/06/2024.
        app_clock::set_now_function([] { return QDateTime(QDate(2024, 6, 30), QTime(12, 0)); });
        current = book.add_bank_account("Current", PurchaseBook::current_account());
        page = std::make_unique<BankingPage>(book.shared(), nullptr);
        // Adding needs a selected account; without this the page answers "No Account Selected" and
        // opens no dialog.
        page->select_account(current);
    }
    // The fixed time is set through a free function, not on an object of this fixture, so it has
    // to be taken back here or it would carry over into later tests.
    ~BankTransactionDialogTest() override { app_clock::set_now_function({}); }

    DatabaseService& db() { return book.db(); }
    Record line(qint64 id) { return db().query("SELECT * FROM bank_transactions WHERE id = ?", {id}).first(); }

    PurchaseBook book;
    qint64 current = 0;
    std::unique_ptr<BankingPage> page;
    ModalDialogDrivers dialogs;
};

TEST_F(BankTransactionDialogTest, ANewLineTypedInIsSavedAsMoneyOut)
{
    ScriptedUserInteraction ui;
    dialogs.when_dialog_opens<BankTransactionDialog>([](BankTransactionDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Add Transaction");
        EXPECT_EQ(BankingDialogsDriver::date_input(dialog)->text(), "30/06/2024");
        EXPECT_FALSE(BankingDialogsDriver::clear_attachment_btn(dialog)->isEnabled());
        // isVisibleTo asks whether the label would show along with the dialog, so the answer does
        // not depend on the dialog already being on screen.
        EXPECT_FALSE(BankingDialogsDriver::rate_note_label(dialog)->isVisibleTo(&dialog));
        // Just the digits are typed, day first: 05032024 is stored as 2024-03-05.
        testing_support::retype(BankingDialogsDriver::date_input(dialog), "05032024");
        QTest::keyClicks(BankingDialogsDriver::description_input(dialog), "Printer paper");
        testing_support::retype(BankingDialogsDriver::amount_input(dialog), "12");
        // The amount is typed without a sign; this choice turns 12 into the stored -12.
        testing_support::click(BankingDialogsDriver::money_out_radio(dialog));
        testing_support::click(BankingDialogsDriver::buttons(dialog)->button(QDialogButtonBox::Ok));
    });
    testing_support::click(BankingPageDriver(*page).add_transaction_btn());
    EXPECT_TRUE(ui.saw(Kind::Information, "Success", "Transaction added!")) << ui.transcript().toStdString();
    const Record row = db().query("SELECT * FROM bank_transactions").first();
    EXPECT_EQ(row.value("transaction_date").toString(), "2024-03-05");
    EXPECT_EQ(row.value("description").toString(), "Printer paper");
    EXPECT_DOUBLE_EQ(row.value("amount").toDouble(), -12.0);
    // No nominal account was picked, so the line goes to suspense, code 2045.
    EXPECT_EQ(row.value("nominal_code").toString(), "2045");
}

TEST_F(BankTransactionDialogTest, TheSearchIgnoresLetterCaseAndADoubleClickSaves)
{
    // Matches the search word by name but is not an account the dialog offers, so its absence
    // below shows that searching cannot bring it back.
    book.add_account("5000", "Bank Control", "Bank & Cash");
    const qint64 id = book.add_bank_line(current, "2024-03-05", -30, PurchaseBook::rent(), "Rent");
    ScriptedUserInteraction ui;
    dialogs.when_dialog_opens<BankTransactionDialog>([](BankTransactionDialog& dialog) {
        EXPECT_EQ(dialog.chosen_code(), "2000");
        QTest::keyClicks(BankingDialogsDriver::search_input(dialog), "BANK");
        const QStringList upper = shown_codes(BankingDialogsDriver::nominal_list(dialog));
        testing_support::retype(BankingDialogsDriver::search_input(dialog), "bank");
        // Compares codes and their order, so the two spellings must give the same list and not
        // just the same number of rows.
        EXPECT_EQ(shown_codes(BankingDialogsDriver::nominal_list(dialog)), upper);
        EXPECT_TRUE(upper.contains("3000")) << upper.join(',').toStdString();
        EXPECT_FALSE(upper.contains("5000"));
        QListWidgetItem* charges = item_of(BankingDialogsDriver::nominal_list(dialog), "3000");
        // The rectangle is in viewport coordinates, which is why the clicks go to the viewport and
        // not to the list itself. It is taken after filtering, since the filter moves the rows.
        const QRect rect = BankingDialogsDriver::nominal_list(dialog)->visualItemRect(charges);
        QTest::mouseClick(BankingDialogsDriver::nominal_list(dialog)->viewport(), Qt::LeftButton, {}, rect.center());
        // Nothing in this handler presses OK, so the update message and the stored code 3000 can
        // come from the double click alone.
        QTest::mouseDClick(BankingDialogsDriver::nominal_list(dialog)->viewport(), Qt::LeftButton, {}, rect.center());
    });
    page->edit_transaction_by_id(id);
    EXPECT_TRUE(ui.saw(Kind::Information, "Success", "Transaction updated!")) << ui.transcript().toStdString();
    EXPECT_EQ(line(id).value("nominal_code").toString(), "3000");
}

TEST_F(BankTransactionDialogTest, AReceiptsLineShowsItsRateAndAsksBeforeItsAmountChanges)
{
    book.add_rate("EUR", "2024-01-01", 0.86);
    // The account posts to the dollar nominal account but its currency is EUR, and the note
    // expected below speaks of EUR.
    const qint64 euro = book.add_bank_account("Euro", PurchaseBook::dollar_account(), "EUR");
    const qint64 customer = book.add_customer("C002", "Euro Co", "EUR");
    const qint64 invoice =
        book.add_invoice("INV-00001", customer, "2024-02-01", {{PurchaseBook::sales(), 1, 1000}}, "EUR", 0.86, "Invoiced");
    book.add_bank_receipt(invoice, "RCP-00001", "2024-02-10", 1000, euro, 0.86);
    const qint64 id = book.bank_line_of("RCP-00001").value("id").toLongLong();
    page->select_account(euro);

    ScriptedUserInteraction ui;
    // The answer must be scripted before the page is called, because the question comes up during
    // that call.
    ui.answer_no();
    dialogs.when_dialog_opens<BankTransactionDialog>([](BankTransactionDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Edit Transaction");
        // A rate taken from the receipt is shown with four decimals, so 0.86 reads 0.8600.
        EXPECT_EQ(BankingDialogsDriver::rate_note_label(dialog)->text(), "Exchange Rate Used: 1 EUR = 0.8600 GBP");
        EXPECT_EQ(BankingDialogsDriver::amount_input(dialog)->text(), "1,000.00");
        EXPECT_TRUE(BankingDialogsDriver::money_in_radio(dialog)->isChecked());
        testing_support::retype(BankingDialogsDriver::amount_input(dialog), "900");
        testing_support::click(BankingDialogsDriver::buttons(dialog)->button(QDialogButtonBox::Ok));
        // No keeps the dialog open with nothing written.
        EXPECT_TRUE(dialog.isVisible());
    });
    page->edit_transaction_by_id(id);
    ASSERT_EQ(ui.calls_of(Kind::Question).size(), 1) << ui.transcript().toStdString();
    EXPECT_EQ(ui.calls_of(Kind::Question).first().title, "Linked Transaction Warning");
    // The default button is No as well, so accepting the default leaves the receipt and its line
    // alone.
    EXPECT_EQ(ui.calls_of(Kind::Question).first().default_answer, UserInteraction::Answer::No);
    EXPECT_DOUBLE_EQ(line(id).value("amount").toDouble(), 1000.0);
}

TEST_F(BankTransactionDialogTest, OpeningWithoutWhatItNeedsIsRefused)
{
    ScriptedUserInteraction ui;
    // An id of 0 counts as no id at all, while 999 is looked up and reported as not found.
    page->edit_transaction_by_id(0);
    page->edit_transaction_by_id(999);
    page->edit_transaction(Record());
    // A record with some fields but without the required ones gets a different message from an
    // empty record.
    page->edit_transaction(Record{{"description", "Coffee"}});
    // A new page drops the selection made by the fixture, which is what the last refusal needs.
    page = std::make_unique<BankingPage>(book.shared(), nullptr);
    page->show_add_transaction_dialog();
    const QStringList expected = {"Error: No transaction ID provided.", "Error: Transaction with ID 999 not found.",
                                  "Error: No transaction data provided.",
                                  "Error: Transaction data is missing required information.",
                                  "No Account Selected: Please select a bank account first."};
    QStringList seen;
    for (const auto& call : ui.calls())
        seen << call.title + ": " + call.text;
    // Comparing the whole list makes an extra, missing or reordered message fail too.
    EXPECT_EQ(seen, expected);
}

TEST(BankTransactionDialogAccess, ReadOnlyUsersCannotSave)
{
    // Declared before the window so that it is in place when the window is built and is still
    // there when the window is destroyed.
    testing_support::ScopedDataHome data_home;
    MainWindow window;
    auto* banking = window.pages.get<BankingPage>(QStringLiteral("banking"));
    ASSERT_NE(banking, nullptr);
    window.db->set_app_setting(QStringLiteral("login_enabled"), QStringLiteral("1"));
    window.current_user = QVariantMap{{"id", 7}, {"username", "viewer"}, {"role", "Read Only"}};
    const qint64 account = window.db->execute_return_id("INSERT INTO bank_accounts (name, currency) VALUES ('Till', 'GBP')");
    // Counted beforehand instead of assuming an empty table, so the check does not depend on what
    // the window's database starts with.
    const qint64 lines_before = window.db->query("SELECT COUNT(*) AS n FROM bank_transactions").first().value("n").toLongLong();
    banking->select_account(account);

    ScriptedUserInteraction ui;
    ModalDialogDrivers dialogs;
    dialogs.when_dialog_opens<BankTransactionDialog>([](BankTransactionDialog& dialog) {
        // An amount is entered so that the refusal comes from the role and not from a missing
        // amount.
        testing_support::retype(BankingDialogsDriver::amount_input(dialog), "5");
        testing_support::click(BankingDialogsDriver::buttons(dialog)->button(QDialogButtonBox::Ok));
    });
    banking->show_add_transaction_dialog();
    EXPECT_TRUE(ui.saw(Kind::Warning, "Access Denied")) << ui.transcript().toStdString();
    EXPECT_EQ(window.db->query("SELECT COUNT(*) AS n FROM bank_transactions").first().value("n").toLongLong(),
              lines_before);
}

}  // namespace
