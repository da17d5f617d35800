// What a bank line write tells the other windows it changed, on real deletions, saves and
// transfers: the accounts whose lines changed, and the journals, receipts and payments with them.
#include "support/purchase_book.h"

#include "core/app_clock.h"
#include "services/bank_transactions/bank_line_deletion.h"
#include "services/bank_transactions/bank_transaction_save.h"
#include "services/bank_transactions/bank_write_reach.h"
#include "services/banking/bank_transfer.h"
#include "storage/database.h"

#include <QDate>

#include <gtest/gtest.h>

#include <cmath>

using testing_support::PurchaseBook;
using namespace banking;

namespace {

// The expected side of a comparison, written in the tests as {accounts, journals, sales,
// purchases}; keep the field order, as those braces fill it by position. The accounts are a set,
// so their order does not matter.
struct Reach {
    QSet<qint64> accounts;
    bool journals = false;
    bool sales = false;
    bool purchases = false;
};

// Compares part by part with EXPECT, so one call reports each part that differs instead of
// stopping at the first.
void expect_reach(const BankWriteReach& reach, const Reach& expected)
{
    EXPECT_EQ(reach.accounts, expected.accounts);
    EXPECT_EQ(reach.journals, expected.journals);
    EXPECT_EQ(reach.sales, expected.sales);
    EXPECT_EQ(reach.purchases, expected.purchases);
}

// Gives the Current account one line of each kind the tests need: a receipt for an invoice, a
// payment of a bill, a plain rent line and the sending side of a transfer. The helpers then carry
// out a real deletion or save and return the reach worked out from its plan and outcome.
class BankWriteReachTest : public ::testing::Test {
protected:
    BankWriteReachTest()
    {
        app_clock::set_now_function([] { return QDateTime(QDate(2024, 6, 30), QTime(12, 0)); });
        current = book.add_bank_account("Current", PurchaseBook::current_account());
        savings = book.add_bank_account("Savings", PurchaseBook::savings_account());
        const qint64 customer = book.add_customer("C001", "Acme");
        const qint64 invoice =
            book.add_invoice("INV-00001", customer, "2024-03-01", {{PurchaseBook::sales(), 1, 500}}, "GBP", 1.0, "Paid");
        // The receipt and payment numbers are how line_of() finds their bank lines later.
        book.add_bank_receipt(invoice, "RCP-00001", "2024-03-10", 500, current);
        const qint64 supplier = book.add_supplier("S001", "Paper Co");
        const qint64 bill = book.add_bill("BILL-00001", supplier, "2024-03-02", {{PurchaseBook::purchases(), 1, 80}});
        book.add_payment(bill, "PAY-00001", "2024-03-12", 80, current);
        plain = book.add_bank_line(current, "2024-03-15", -12.5, PurchaseBook::rent(), "Rent");
        TransferInput input;
        input.from_account = current;
        input.to_account = savings;
        input.date_text = "20/03/2024";
        input.amount = 100;
        input.rate_text = "1.0000";
        const TransferOutcome transfer = make_transfer(db(), input);
        // EXPECT, because gtest's ASSERT macros return from the function and cannot be used in a
        // constructor.
        EXPECT_TRUE(transfer.ok) << transfer.message.toStdString();
        // A transfer's reach is worked out from its input alone: both accounts and the journals,
        // but no receipts or payments.
        expect_reach(transfer_reach(input), {{current, savings}, true, false, false});
        // Current also holds the receipt, the payment and the rent, so the journal id is what
        // singles out the transfer's line.
        transfer_line = db().query("SELECT id FROM bank_transactions WHERE bank_account_id = ? AND amount < 0 AND "
                                   "transfer_journal_id IS NOT NULL",
                                   {current})
                            .first()
                            .value("id")
                            .toLongLong();
    }
    ~BankWriteReachTest() override { app_clock::set_now_function({}); }

    DatabaseService& db() { return book.db(); }
    qint64 line_of(const QString& number) { return book.bank_line_of(number).value("id").toLongLong(); }

    // Plans, deletes and reports in the order the services need, since the reach is taken from
    // both the plan and the outcome. The line is really gone afterwards, so a test can pass each
    // id once.
    BankWriteReach deleted(qint64 id)
    {
        const BankDeletionPlan plan = plan_bank_deletion(db(), {id});
        EXPECT_FALSE(plan.refusal);
        const BankDeletionOutcome outcome = delete_bank_lines(db(), plan, false);
        EXPECT_TRUE(outcome.ok) << outcome.message.toStdString();
        return deletion_reach(plan, outcome);
    }

    // The line as the dialog hands it over, with `change` made to it.
    BankWriteReach saved(std::optional<qint64> id, const std::function<void(BankTransactionInput&)>& change)
    {
        // These values stand for a new line, 9.00 paid out; for an existing line the block below
        // replaces them with what is stored.
        BankTransactionInput input;
        input.bank_account_id = current;
        input.date_text = "25/03/2024";
        input.description = "Stationery";
        input.amount = 9;
        input.money_in = false;
        input.chosen_code = PurchaseBook::rent();
        // Copies the stored row back into the input, so that `change` is the only difference
        // between the original and what is saved.
        if (id) {
            const Record row = db().query("SELECT * FROM bank_transactions WHERE id = ?", {*id}).first();
            input.original = row;
            // Stored dates are year first, the dialog's are day first: 2024-03-15 becomes
            // 15/03/2024.
            input.date_text = QDate::fromString(row.value("transaction_date").toString(), "yyyy-MM-dd").toString("dd/MM/yyyy");
            input.description = row.value("description").toString();
            // The table keeps one signed amount, the input a size and a direction: -12.5 becomes
            // 12.5 with money_in false.
            input.amount = std::abs(row.value("amount").toDouble());
            input.money_in = row.value("amount").toDouble() >= 0;
            input.chosen_code = row.value("nominal_code").toString();
        }
        // Runs after the fields are filled; any earlier and the stored values would overwrite the
        // change.
        change(input);
        const BankTransactionPlan plan = plan_bank_transaction(db(), input);
        EXPECT_FALSE(plan.refusal);
        const BankTransactionOutcome outcome = save_bank_transaction(db(), plan);
        EXPECT_TRUE(outcome.ok) << outcome.message.toStdString();
        return save_reach(plan, outcome);
    }

    PurchaseBook book;
    qint64 current = 0;
    qint64 savings = 0;
    qint64 plain = 0;
    qint64 transfer_line = 0;
};

TEST_F(BankWriteReachTest, ADeletionReachesTheAccountsJournalsAndDocumentsItTook)
{
    // A plain line has no journal or document behind it, so only its own account is reached.
    expect_reach(deleted(plain), {{current}, false, false, false});
    expect_reach(deleted(line_of("RCP-00001")), {{current}, true, true, false});
    expect_reach(deleted(line_of("PAY-00001")), {{current}, true, false, true});
    // Only the Current side is named for deletion, yet Savings is reached too, because the two
    // lines of a transfer go together.
    expect_reach(deleted(transfer_line), {{current, savings}, true, false, false});
}

TEST_F(BankWriteReachTest, ASaveReachesWhatItCarriesTheLinesChangeTo)
{
    // No id and no change: the default input is saved as a new line and reaches its account alone.
    expect_reach(saved(std::nullopt, [](BankTransactionInput&) {}), {{current}, false, false, false});
    // The payment was 80, so the new amount has to be carried to its journal and to the payment
    // itself.
    expect_reach(saved(line_of("PAY-00001"), [](BankTransactionInput& input) { input.amount = 70; }),
                 {{current}, true, false, true});
    expect_reach(saved(line_of("RCP-00001"), [](BankTransactionInput& input) { input.date_text = "11/03/2024"; }),
                 {{current}, true, true, false});
    // Here new words alone reach the journals and the other account, unlike on the plain line
    // below.
    expect_reach(saved(transfer_line, [](BankTransactionInput& input) { input.description = "To savings"; }),
                 {{current, savings}, true, false, false});
    // An older line's own "BT-" journal follows its amount, code and date, not its words.
    expect_reach(saved(plain, [](BankTransactionInput& input) { input.description = "Office rent"; }),
                 {{current}, false, false, false});
    // The save above has already changed the words, but saved() reads the row afresh, so the move
    // from 12.50 to 13.00 is the only change here.
    expect_reach(saved(plain, [](BankTransactionInput& input) { input.amount = 13; }), {{current}, true, false, false});
}

}  // namespace
