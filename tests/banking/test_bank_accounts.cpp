/*
 * Exercises the bank account services against a real ledger database: allocating chart codes,
 * adding, editing and deleting accounts, and working out the balances and total shown on the
 * account cards. A test first shapes the chart, rates and bank lines through the shared
 * LedgerBook, then calls a service function, and finally reads the tables back as well as the
 * returned outcome. Refusals are checked both by their message and by the rows they must leave
 * alone. SQL triggers that abort a write are used to provoke failures halfway through an
 * operation.
 */
#include "support/fixtures.h"
#include "support/ledger_book.h"

#include "services/banking/bank_accounts.h"
#include "services/banking/bank_cards.h"
#include "services/banking/bank_codes.h"
#include "services/banking/bank_register.h"
#include "storage/money.h"

#include <gtest/gtest.h>

using testing_support::ConsoleCapture;
using testing_support::LedgerBook;

namespace {

// Passed to the card loader in place of the clock, so results do not depend on the day of the run.
// It limits which exchange rates and ledger postings count, but not register lines: a line dated
// 2024-07-15 still enters its account's register balance.
const QString kToday = QStringLiteral("2024-06-30");

class BankAccountsTest : public ::testing::Test {
protected:
    DatabaseService& db() { return book.db(); }

    // A chart whose Bank & Cash range holds exactly these codes.
    void bank_range_holds(const QStringList& codes)
    {
        // Removes by category, so accounts elsewhere in the chart, such as Trade Debtors, stay.
        // The tests call it before adding bank accounts, because a bank account's code refers to a
        // chart row.
        db().execute("DELETE FROM chart_of_accounts WHERE category = 'Bank & Cash'");
        for (const QString& code : codes)
            book.add_account(code, "Bank " + code, "Bank & Cash");
    }

    // Gives an empty string when the chart lacks the code, which the tests use as the sign that no
    // chart account exists.
    QString chart_name(const QString& code)
    {
        const Records rows = db().query("SELECT name FROM chart_of_accounts WHERE code = ?", {code});
        return rows.isEmpty() ? QString() : rows.first().value("name").toString();
    }

    // An account stored by an older version, whose code the chart does not hold.
    qint64 add_account_with_stray_code(const QString& name, const QString& code)
    {
        db().execute("PRAGMA foreign_keys = OFF");
        const qint64 id = book.add_bank_account(name, code);
        db().execute("PRAGMA foreign_keys = ON");
        return id;
    }

    // value(0) yields an empty Record when no row matches, so isEmpty() on the result tells
    // whether the account is gone.
    Record account(qint64 id) { return db().query("SELECT * FROM bank_accounts WHERE id = ?", {id}).value(0); }

    // A closing row locks the period up to and including its date, which is why a line dated on
    // the closing day itself counts as closed in the deletion test.
    void close_period(const QString& date)
    {
        db().execute("INSERT INTO year_end_closings (year_end_date) VALUES (?)", {date});
    }

    // Returns the first card with that name, so names have to differ within a test. A missing card
    // is recorded as a failure and an empty card is returned, which lets the test run on and
    // report its other mismatches.
    BankAccountCard card_named(const BankCardsSummary& summary, const QString& name)
    {
        for (const BankAccountCard& card : summary.cards) {
            if (card.name == name)
                return card;
        }
        ADD_FAILURE() << "no card " << name.toStdString();
        return {};
    }

    LedgerBook book;
};

// Allocation takes the lowest free code from 5002 up. 5000 and 5001 are passed over even when the
// chart lacks them, as the empty chart shows, and gaps are filled first: with 5002 and 5004 taken,
// the answer is 5003. Entries that are not numbers are ignored; "5OO4" is written with letters, so
// 5004 is still free.
TEST_F(BankAccountsTest, BankCodesSkipTheControlAndTransferCodes)
{
    const struct {
        QStringList chart;
        QString expected;
    } cases[] = {
        {{"5000", "5001", "5002", "5004"}, "5003"},
        {{"5000"}, "5002"},
        {{}, "5002"},
        {{"5001", "5002", "5003", "abc", "5OO4"}, "5004"},
        {{"5002", "5499"}, "5003"},  // 5500 (Trade Debtors) lies beyond the range
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chart.join(",").toStdString());
        bank_range_holds(c.chart);
        EXPECT_EQ(get_next_available_bank_code(db()), c.expected);
    }
}

// Adding an account writes two rows, the bank account and an active, unlocked chart account under
// the same code and name. The first add fills the gap at 5003; the second then finds 5003 and 5004
// taken and moves on to 5005.
TEST_F(BankAccountsTest, NewAccountsTakeTheNextFreeCodesWithTheirChartAccounts)
{
    bank_range_holds({"5000", "5001", "5002", "5004"});
    // The spaces around the name are there to show that it is trimmed before it reaches either
    // table.
    const BankAccountOutcome first = add_bank_account(db(), {"  Main Account ", "12345678", "Barclays", "GBP"});
    ASSERT_TRUE(first.ok) << first.message.toStdString();
    EXPECT_EQ(first.coa_code, "5003");
    EXPECT_EQ(first.message,
              "Account added!\n\nCoA Code 5003 has been automatically allocated from Bank & Cash category.");
    const BankAccountOutcome second = add_bank_account(db(), {"Savings", "", "", "GBP"});
    EXPECT_EQ(second.coa_code, "5005");

    const Record stored = account(first.account_id);
    EXPECT_EQ(stored.value("name").toString(), "Main Account");
    EXPECT_EQ(stored.value("account_number").toString(), "12345678");
    EXPECT_EQ(stored.value("bank_name").toString(), "Barclays");
    EXPECT_EQ(stored.value("coa_code").toString(), "5003");
    EXPECT_DOUBLE_EQ(stored.value("opening_balance").toDouble(), 0.0);
    const Record chart = db().query("SELECT * FROM chart_of_accounts WHERE code = '5003'").value(0);
    EXPECT_EQ(chart.value("name").toString(), "Main Account");
    EXPECT_EQ(chart.value("type").toString(), "Asset");
    EXPECT_EQ(chart.value("category").toString(), "Bank & Cash");
    EXPECT_EQ(chart.value("is_active").toInt(), 1);
    EXPECT_EQ(chart.value("is_locked").toInt(), 0);
}

TEST_F(BankAccountsTest, ARefusedOrFailedNewAccountWritesNothing)
{
    // Fills every code that can be handed out, 5002 to 5499, together with the two reserved ones.
    QStringList full = {"5000", "5001"};
    for (int code = 5002; code <= 5499; ++code)
        full << QString::number(code);
    bank_range_holds(full);
    const qint64 chart_before = book.count("chart_of_accounts");

    // The second case has a blank name while no code is free, and still gets the message about the
    // name, so the name is checked before a code is looked for.
    const struct {
        BankAccountFields fields;
        QString reason;
    } cases[] = {
        {{"Main", "", "", "GBP"}, "No free Bank & Cash code is left (5002-5499)."},
        {{"   ", "", "", "GBP"}, "Account name cannot be empty."},
    };
    for (const auto& c : cases) {
        const BankAccountOutcome outcome = add_bank_account(db(), c.fields);
        EXPECT_FALSE(outcome.ok);
        EXPECT_EQ(outcome.message, c.reason);
    }

    // A currency the store does not know fails after the chart account was written: both go.
    db().execute("DELETE FROM chart_of_accounts WHERE code = '5300'");
    const BankAccountOutcome failed = add_bank_account(db(), {"Main", "", "", "XXX"});
    EXPECT_FALSE(failed.ok);
    EXPECT_FALSE(failed.message.isEmpty());
    EXPECT_TRUE(chart_name("5300").isEmpty());
    EXPECT_EQ(book.count("bank_accounts"), 0);
    // One less than at the start, which accounts for the 5300 row deleted above; the chart row
    // written by the failed add has been rolled back.
    EXPECT_EQ(book.count("chart_of_accounts"), chart_before - 1);
}

// Both functions look for an existing account before creating one, so calling them again gives the
// same code and adds no second row. The transfers account belongs on 5001, while the control
// account is found by name wherever it stands.
TEST_F(BankAccountsTest, SpecialChartAccountsAreFoundOrCreated)
{
    bank_range_holds({"5000"});
    EXPECT_EQ(get_or_create_interbank_transfers_account(db()), "5001");
    const Record transfers = db().query("SELECT * FROM chart_of_accounts WHERE code = '5001'").value(0);
    EXPECT_EQ(transfers.value("name").toString(), "Interbank Transfers");
    EXPECT_EQ(transfers.value("is_system").toInt(), 1);
    // Size taken after the first call has created the account, so the equality below shows that
    // the second call only found it.
    const qint64 chart_size = book.count("chart_of_accounts");
    EXPECT_EQ(get_or_create_interbank_transfers_account(db()), "5001");
    EXPECT_EQ(book.count("chart_of_accounts"), chart_size);

    // The order of choice is an account with the control name, then 5490, then the next free bank
    // code. In the last case 5490 is held by another account and 5002 is taken, which leaves 5003.
    const struct {
        const char* name;
        QStringList chart;
        QString control_at;  // an existing control account's code, or empty
        QString expected;
    } cases[] = {
        {"found by name", {"5000", "5001"}, "5480", "5480"},
        {"created on 5490", {"5000", "5001"}, "", "5490"},
        {"5490 taken by another account", {"5000", "5001", "5002", "5490"}, "", "5003"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bank_range_holds(c.chart);
        if (!c.control_at.isEmpty())
            book.add_account(c.control_at, bank_codes::control_account_name, "Bank & Cash");
        EXPECT_EQ(get_or_create_control_account(db()), c.expected);
        EXPECT_EQ(chart_name(c.expected), bank_codes::control_account_name);
        // The second call has to find by name what the first one found or created, including the
        // one placed on 5003.
        EXPECT_EQ(get_or_create_control_account(db()), c.expected);
    }
    // Reads the chart left by the last case, so that case has to stay last. The account that
    // already held 5490 must not have been renamed or taken over.
    EXPECT_EQ(chart_name("5490"), "Bank 5490");
}

// The edit carries no code of its own; the chart account to rename is found through the code
// stored with the bank account. The currency may change from GBP to USD here because the account
// has no transactions yet.
TEST_F(BankAccountsTest, EditingRenamesTheChartAccountOfTheStoredCode)
{
    const BankAccountOutcome added = add_bank_account(db(), {"Main", "1", "Old Bank", "GBP"});
    ASSERT_TRUE(added.ok);
    const BankAccountOutcome edited = update_bank_account(db(), added.account_id, {"Business", "2", "New Bank", "USD"});
    ASSERT_TRUE(edited.ok) << edited.message.toStdString();
    EXPECT_EQ(edited.message, "Account updated!");
    const Record stored = account(added.account_id);
    EXPECT_EQ(stored.value("name").toString(), "Business");
    EXPECT_EQ(stored.value("account_number").toString(), "2");
    EXPECT_EQ(stored.value("bank_name").toString(), "New Bank");
    EXPECT_EQ(stored.value("currency").toString(), "USD");
    EXPECT_EQ(chart_name(added.coa_code), "Business");

    // A stored code without a chart account: nothing to rename, the edit still stands.
    const qint64 orphan = add_account_with_stray_code("Orphan", "5444");
    EXPECT_TRUE(update_bank_account(db(), orphan, {"Orphan 2", "", "", "GBP"}).ok);
    EXPECT_TRUE(chart_name("5444").isEmpty());
    EXPECT_EQ(account(orphan).value("name").toString(), "Orphan 2");
}

TEST_F(BankAccountsTest, EditRefusalsChangeNothing)
{
    const qint64 id = book.add_bank_account("Current", LedgerBook::current_account());
    // A single line is enough to lock the currency, which the second case tries to change.
    book.add_bank_line(id, "2024-01-05", 10.0, LedgerBook::sales());

    const struct {
        BankAccountFields fields;
        QString reason;
    } cases[] = {
        {{"", "", "", "GBP"}, "Account name cannot be empty."},
        {{"Current", "", "", "USD"}, "The currency cannot be changed while the account has transactions."},
    };
    // Both refusals have to come before any write, so name and currency are read back after each
    // one.
    for (const auto& c : cases) {
        const BankAccountOutcome outcome = update_bank_account(db(), id, c.fields);
        EXPECT_FALSE(outcome.ok);
        EXPECT_EQ(outcome.message, c.reason);
        EXPECT_EQ(account(id).value("currency").toString(), "GBP");
        EXPECT_EQ(account(id).value("name").toString(), "Current");
    }
}

// Unlike adding an account, where both rows stand or fall together, an edit keeps the bank
// account's new data even when the chart rename fails. The outcome stays ok, and the problem is
// reported on the console alone.
TEST_F(BankAccountsTest, AFailedChartRenameIsAWarningAndTheEditStands)
{
    const qint64 id = book.add_bank_account("Current", LedgerBook::current_account());
    // Aborts updates that set the name column of the chart, so the write to bank_accounts goes
    // through and the rename fails with this text.
    db().execute("CREATE TRIGGER no_rename BEFORE UPDATE OF name ON chart_of_accounts "
                 "BEGIN SELECT RAISE(ABORT, 'chart is frozen'); END");
    // Has to exist before the call below, as it collects what is printed while it is alive.
    ConsoleCapture console;
    const BankAccountOutcome outcome = update_bank_account(db(), id, {"Renamed", "", "", "GBP"});
    EXPECT_TRUE(outcome.ok) << outcome.message.toStdString();
    EXPECT_EQ(account(id).value("name").toString(), "Renamed");
    EXPECT_EQ(chart_name(LedgerBook::current_account()), "Current Account");
    EXPECT_TRUE(console.contains("Warning: Could not update CoA name for code 5010: chart is frozen"))
        << console.text().toStdString();
}

// Lines that nothing else depends on are deleted along with their account. The Savings account and
// its line are there to show that the deletion keeps to the given id, and the chart account
// outlives the bank account that used it.
TEST_F(BankAccountsTest, AnAccountGoesWithItsPlainLinesTogether)
{
    const qint64 id = book.add_bank_account("Current", LedgerBook::current_account());
    const qint64 other = book.add_bank_account("Savings", LedgerBook::savings_account());
    book.add_bank_line(id, "2024-01-05", 10.0, LedgerBook::sales(), "Takings");
    book.add_bank_line(id, "2024-01-06", -4.0, LedgerBook::rent(), "Rent");
    book.add_bank_line(other, "2024-01-06", 7.0, LedgerBook::sales(), "Takings");

    const AccountDeletionCheck check = check_account_deletion(db(), id);
    EXPECT_EQ(check.transaction_count, 2);
    EXPECT_TRUE(check.message.isEmpty());
    // The question takes just the count, and with zero lines the warning about losing transactions
    // is left out.
    EXPECT_EQ(delete_account_question(2),
              "This account has 2 transaction(s).\n\nDeleting the account will also delete all associated "
              "transactions.\n\nThis action cannot be undone!\n\nAre you sure you want to delete this account?");
    EXPECT_EQ(delete_account_question(0), "Are you sure you want to delete this account?");

    const BankAccountOutcome outcome = delete_bank_account(db(), id);
    EXPECT_TRUE(outcome.ok);
    EXPECT_EQ(outcome.message, "Account deleted successfully.");
    EXPECT_EQ(book.count("bank_accounts"), 1);
    EXPECT_EQ(book.count("bank_transactions"), 1);
    EXPECT_FALSE(chart_name(LedgerBook::current_account()).isEmpty());
}

// Some lines must not vanish along with their account: those in a closed period, without a nominal
// code, or belonging to a transfer, receipt or payment. One such line is enough to refuse the
// whole deletion, including the ordinary line beside it.
TEST_F(BankAccountsTest, AccountsWithLinesThatMustStayAreNotDeleted)
{
    close_period("2023-12-31");
    // The first case has the same nominal code and description as the ordinary line, so its date
    // on the closing day is what holds it back. The other cases are dated after the closing and
    // are held back by what they record.
    const struct {
        const char* name;
        QString date;
        QVariant nominal;
        QString description;
    } cases[] = {
        {"closed period", "2023-12-31", LedgerBook::sales(), "Takings"},
        {"no nominal code", "2024-02-01", QVariant(), "Transfer to Savings"},
        {"transfer line", "2024-02-01", LedgerBook::transfers(), "Transfer to Savings"},
        {"receipt line", "2024-02-01", LedgerBook::debtors(), "Receipt RCP-00012 - Invoice INV-00003"},
        {"payment line", "2024-02-01", LedgerBook::creditors(), "Payment PAY-00007 - Bill BILL000004"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Refused deletions leave their accounts behind, so a further "Current" on the same code
        // joins them with each case. The row count below is therefore filtered by account id.
        const qint64 id = book.add_bank_account("Current", LedgerBook::current_account());
        book.add_bank_line(id, "2024-03-01", 10.0, LedgerBook::sales(), "Takings");
        book.add_bank_line(id, c.date, 5.0, c.nominal, c.description);

        const AccountDeletionCheck check = check_account_deletion(db(), id);
        EXPECT_EQ(check.kept_count, 1);
        EXPECT_TRUE(check.message.contains("1 of its transactions")) << check.message.toStdString();
        EXPECT_TRUE(check.message.endsWith("Delete those transactions from the register first."));
        const BankAccountOutcome outcome = delete_bank_account(db(), id);
        EXPECT_FALSE(outcome.ok);
        // Deleting checks again for itself and answers with the same text as the check made
        // beforehand, so a caller that skips the check is refused too.
        EXPECT_EQ(outcome.message, check.message);
        EXPECT_EQ(db().query("SELECT COUNT(*) AS n FROM bank_transactions WHERE bank_account_id = ?", {id})
                      .first()
                      .value("n")
                      .toInt(),
                  2);
        EXPECT_FALSE(account(id).isEmpty());
    }
}

// The trigger stops the account row from being deleted. The line must still be there afterwards,
// so lines and account have to go in one transaction, and the trigger's own text comes back as the
// message.
TEST_F(BankAccountsTest, AFailedDeletionLeavesTheLinesInPlace)
{
    const qint64 id = book.add_bank_account("Current", LedgerBook::current_account());
    book.add_bank_line(id, "2024-01-05", 10.0, LedgerBook::sales(), "Takings");
    db().execute("CREATE TRIGGER keep_accounts BEFORE DELETE ON bank_accounts "
                 "BEGIN SELECT RAISE(ABORT, 'accounts are kept'); END");
    const BankAccountOutcome outcome = delete_bank_account(db(), id);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.message, "accounts are kept");
    EXPECT_EQ(book.count("bank_transactions"), 1);
}

// A card shows the ledger balance or the register balance, depending on the account's code and
// currency. The total adds each Bank & Cash chart account once, plus the register balances of
// accounts the ledger does not cover, which makes it differ from the sum of the cards.
TEST_F(BankAccountsTest, CardsShowLedgerOrRegisterBalancesAndOneTotal)
{
    // USD on 5030: its register holds $1,000.00, its ledger balance is 1,250.00 in pounds.
    book.add_rate("USD", "2024-01-01", 1.25);
    const qint64 dollar = book.add_bank_account("Dollar", LedgerBook::dollar_account(), "USD");
    book.add_bank_line(dollar, "2024-01-10", 1000.0, LedgerBook::sales(), "Takings");
    // No code: opening 100.00, +50.00 and -30.00, the second after today.
    const qint64 petty = book.add_bank_account("Petty Cash", QString());
    // The opening balance is part of the register balance: 100 + 50 - 30 gives the 120.00 expected
    // on the card, with the line after today included.
    db().execute("UPDATE bank_accounts SET opening_balance = 100 WHERE id = ?", {petty});
    book.add_bank_line(petty, "2024-06-01", 50.0, QVariant(), "Float");
    book.add_bank_line(petty, "2024-07-15", -30.0, QVariant(), "Stamps");
    // Two accounts on one code count once.
    book.add_bank_account("Current", LedgerBook::current_account());
    book.add_bank_account("Current Mirror", LedgerBook::current_account());
    book.add_journal("2024-02-01", {{LedgerBook::current_account(), 500.0, 0.0}, {LedgerBook::sales(), 0.0, 500.0}});
    // A Bank & Cash account no bank account uses still counts.
    book.add_journal("2024-02-01", {{LedgerBook::savings_account(), 200.0, 0.0}, {LedgerBook::sales(), 0.0, 200.0}});
    // An account on 5001 shows its register; 5001's ledger balance never counts.
    const qint64 on_transfers = book.add_bank_account("Clearing", LedgerBook::transfers());
    book.add_bank_line(on_transfers, "2024-03-01", 70.0, LedgerBook::sales(), "Takings");
    // Negative, and a code outside the chart.
    const qint64 overdrawn = add_account_with_stray_code("Overdrawn", "5400");
    book.add_bank_line(overdrawn, "2024-03-01", -1234.5, QVariant(), "Cheque");

    const BankCardsSummary summary = load_bank_account_cards(db(), kToday);
    QStringList names;
    for (const BankAccountCard& card : summary.cards)
        names << card.name;
    // The accounts were added in another order, so this list shows that the cards are sorted by
    // name.
    EXPECT_EQ(names, (QStringList{"Clearing", "Current", "Current Mirror", "Dollar", "Overdrawn", "Petty Cash"}));

    // The text for the code has three forms: code with chart name, the code alone when the chart
    // does not know it, as with 5400, and "Not assigned" when there is none. The minus sign stands
    // before the currency symbol.
    const struct {
        const char* name;
        double balance;
        QString balance_text;
        QString coa_text;
    } cases[] = {
        {"Dollar", 1000.0, "$ USD | Balance: $1,000.00", "CoA: 5030 - Dollar Account"},
        {"Petty Cash", 120.0, "£ GBP | Balance: £120.00", "CoA: Not assigned"},
        {"Current", 500.0, "£ GBP | Balance: £500.00", "CoA: 5010 - Current Account"},
        {"Current Mirror", 500.0, "£ GBP | Balance: £500.00", "CoA: 5010 - Current Account"},
        {"Clearing", 70.0, "£ GBP | Balance: £70.00", "CoA: 5001 - Interbank Transfers"},
        {"Overdrawn", -1234.5, "£ GBP | Balance: -£1,234.50", "CoA: 5400"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const BankAccountCard card = card_named(summary, c.name);
        EXPECT_NEAR(card.balance, c.balance, 1e-9);
        EXPECT_EQ(card_balance_text(card), c.balance_text);
        EXPECT_EQ(card_coa_text(card), c.coa_text);
    }
    // Comes to 905.50. Dollar enters as 1,250.00 in pounds and not as the 1,000.00 on its card,
    // the shared code 5010 is counted once, and the 200.00 belongs to a chart account that has no
    // card.
    EXPECT_NEAR(summary.total, 1250.0 + 120.0 + 500.0 + 200.0 + 70.0 - 1234.5, 1e-9);
    EXPECT_EQ(summary.home_currency, "GBP");
}

TEST_F(BankAccountsTest, AForeignAccountShowsItsRegisterBalanceWhateverTodaysRate)
{
    // The card says what the bank holds in dollars; the total what the books hold in pounds.
    book.add_rate("USD", "2024-01-01", 1.25);
    const qint64 dollar = book.add_bank_account("Dollar", LedgerBook::dollar_account(), "USD");
    db().execute("UPDATE bank_accounts SET opening_balance = 50 WHERE id = ?", {dollar});
    book.add_bank_line(dollar, "2024-01-10", 1000.0, LedgerBook::sales(), "Takings");
    book.add_rate("USD", "2024-02-01", 1.3);
    book.add_bank_line(dollar, "2024-03-01", -200.0, LedgerBook::bank_charges(), "Fees");
    // A receipt the journal of its own day posts, and a line dated after today.
    book.add_journal("2024-04-01", {{LedgerBook::dollar_account(), 130.0, 0.0}, {LedgerBook::debtors(), 0.0, 130.0}},
                     "RCP-RCP-00001", "Receipt RCP-00001");
    book.add_bank_line(dollar, "2024-04-01", 100.0, LedgerBook::debtors(), "Receipt RCP-00001 - Invoice INV-00001");
    book.add_bank_line(dollar, "2024-08-01", 10.0, LedgerBook::sales(), "Takings");
    // In pounds, each line is taken at the rate of its own date: 1000 x 1.25 = 1250 and 200 x 1.3
    // = 260. The receipt counts through its journal at 130 and not a second time through its bank
    // line. The opening balance and the line dated after today are not in this figure, which comes
    // to 1120.
    const double ledger = 1250.0 - 260.0 + 130.0;

    // The first line in the register carries the final running balance, 960.00 here, so it can be
    // compared with the card directly.
    const double register_balance = load_register(db(), dollar, {}).lines.first().balance;
    EXPECT_NEAR(register_balance, 50.0 + 1000.0 - 200.0 + 100.0 + 10.0, 1e-9);
    // 0.0 stands for no rate entered for today, so that pass runs with the February rate as the
    // latest one.
    for (const double todays_rate : {0.0, 0.9, 2.0}) {
        SCOPED_TRACE(todays_rate);
        if (todays_rate > 0.0)
            book.add_rate("USD", kToday, todays_rate);
        const BankCardsSummary summary = load_bank_account_cards(db(), kToday);
        EXPECT_NEAR(card_named(summary, "Dollar").balance, register_balance, 1e-9);
        EXPECT_EQ(card_balance_text(card_named(summary, "Dollar")), "$ USD | Balance: $960.00");
        EXPECT_NEAR(summary.total, ledger, 1e-9);
        // Removes the rate of this pass, so that the next one does not meet two rates for the same
        // day.
        db().execute("DELETE FROM exchange_rates WHERE effective_date = ?", {kToday});
    }
    // The register's sum follows its lines: one without a code, a transfer, an edit, a deletion.
    book.add_bank_line(dollar, "2024-05-01", 7.5, QVariant(), "Float");
    book.add_bank_line(dollar, "2024-05-02", -3.25, "5001", "Transfer");
    // The lines are picked by amount, which works because no two lines of this account share one.
    // After the edit and the deletion the register comes to 1166.25.
    db().execute("UPDATE bank_transactions SET amount = 12 WHERE bank_account_id = ? AND amount = 10", {dollar});
    db().execute("DELETE FROM bank_transactions WHERE bank_account_id = ? AND amount = -200", {dollar});
    EXPECT_NEAR(card_named(load_bank_account_cards(db(), kToday), "Dollar").balance,
                50.0 + 1000.0 + 100.0 + 12.0 + 7.5 - 3.25, 1e-9);
}

// Accounts without a code have no ledger balance to draw on, so their register balance is
// converted at the latest rate not after today: 100 x 0.85 = 85. Where a currency has no rate the
// amount is added as it stands, giving 85 + 1000. The cards still show the amounts in the
// account's own currency.
TEST_F(BankAccountsTest, RegisterBalancesOfForeignAccountsEnterTheTotalAtTodaysRate)
{
    book.add_rate("EUR", "2024-06-01", 0.85);
    book.add_rate("EUR", "2024-07-01", 0.9);  // after today: not used
    const qint64 euro = book.add_bank_account("Euro", QString(), "EUR");
    book.add_bank_line(euro, "2024-06-10", 100.0, QVariant(), "Float");
    // The currency has to exist before an account can use it; an add with an unknown one fails, as
    // an earlier test shows.
    db().execute("INSERT INTO currencies (code, name, country) VALUES ('JPY', 'Japanese Yen', 'Japan')");
    const qint64 yen = book.add_bank_account("Yen", QString(), "JPY");  // no rate: unconverted
    book.add_bank_line(yen, "2024-06-10", 1000.0, QVariant(), "Float");
    db().execute("UPDATE chart_of_accounts SET is_active = 0 WHERE category = 'Bank & Cash'");

    const BankCardsSummary summary = load_bank_account_cards(db(), kToday);
    EXPECT_NEAR(summary.total, 85.0 + 1000.0, 1e-9);
    EXPECT_EQ(card_balance_text(card_named(summary, "Euro")), "€ EUR | Balance: €100.00");
    EXPECT_EQ(card_balance_text(card_named(summary, "Yen")), "¥ JPY | Balance: ¥1,000.00");
}

TEST_F(BankAccountsTest, InactiveBankAndCashAccountsStillCountInTheTotal)
{
    // Inactive closes an account to new entries; what it holds stays in the total.
    const qint64 current = book.add_bank_account("Current", LedgerBook::current_account());
    book.add_bank_line(current, "2024-03-01", 500.0, LedgerBook::sales(), "Takings");
    book.add_journal("2024-02-01", {{LedgerBook::savings_account(), 200.0, 0.0}, {LedgerBook::sales(), 0.0, 200.0}});
    // Done after the postings, since an inactive account is closed to new ones. The total is then
    // 500 from Current plus 200 from the savings code, which no bank account uses here.
    book.set_account_active(LedgerBook::current_account(), false);
    book.set_account_active(LedgerBook::savings_account(), false);

    const BankCardsSummary summary = load_bank_account_cards(db(), kToday);
    EXPECT_NEAR(card_named(summary, "Current").balance, 500.0, 1e-9);
    EXPECT_NEAR(summary.total, 700.0, 1e-9);
}

// The number in brackets and the bank on a second line appear once they are set; with both empty,
// the title is the bare name.
TEST_F(BankAccountsTest, CardTitlesNameNumberAndBank)
{
    BankAccountCard card;
    card.name = "Main";
    EXPECT_EQ(card_title_text(card), "Main");
    card.account_number = "1234";
    card.bank_name = "Lloyds";
    EXPECT_EQ(card_title_text(card), "Main (1234)\nLloyds");
}

TEST_F(BankAccountsTest, CurrencySymbolsAndMoneyText)
{
    // A currency without a symbol of its own in the table, such as CHF or SEK, gives back its
    // code, and an empty code gives empty text. JPY and CNY share a sign, so the sign alone does
    // not identify a currency.
    const struct {
        QString code;
        QString symbol;
    } symbols[] = {{"GBP", "£"}, {"USD", "$"},   {"EUR", "€"},   {"JPY", "¥"},   {"AUD", "A$"},  {"CAD", "C$"},
                   {"CHF", "CHF"}, {"CNY", "¥"}, {"INR", "₹"}, {"NZD", "NZ$"}, {"SGD", "S$"}, {"HKD", "HK$"},
                   {"SEK", "SEK"}, {"", ""}};
    for (const auto& s : symbols)
        EXPECT_EQ(get_currency_symbol(s.code), s.symbol) << s.code.toStdString();

    // -0.001 rounds to zero and must lose its minus sign. 2.675 gives 2.67 because the nearest
    // double lies slightly below the written value, so it does not round up.
    const struct {
        double amount;
        QString text;
    } amounts[] = {{0.0, "0.00"},           {-0.001, "0.00"},       {1234.5, "1,234.50"}, {-1234.5, "-1,234.50"},
                   {999.999, "1,000.00"},   {1234567.891, "1,234,567.89"}, {100.0, "100.00"}, {2.675, "2.67"}};
    for (const auto& a : amounts)
        EXPECT_EQ(format_amount(a.amount), a.text) << a.amount;
    EXPECT_EQ(format_money(-1234.5, "£"), "-£1,234.50");
}

// Both a missing code and an empty one count as unassigned, so Alpha and Beta get 5002 and 5003
// with chart accounts named after them. Gamma has a code and is left out of the returned count.
TEST_F(BankAccountsTest, MissingCodesAreAssignedWithTheirChartAccounts)
{
    EXPECT_TRUE(ensure_coa_code_column(db()));
    const qint64 a = book.add_bank_account("Alpha", QString());
    // An empty string matches no chart account, so this row has to be written through the helper
    // that suspends foreign keys.
    const qint64 b = add_account_with_stray_code("Beta", "");
    book.add_bank_account("Gamma", LedgerBook::current_account());
    EXPECT_EQ(auto_assign_missing_coa_codes(db()), 2);
    EXPECT_EQ(account(a).value("coa_code").toString(), "5002");
    EXPECT_EQ(account(b).value("coa_code").toString(), "5003");
    EXPECT_EQ(chart_name("5002"), "Alpha");
    EXPECT_EQ(chart_name("5003"), "Beta");
    // A second run finds nothing left to assign, so repeating the call neither moves codes nor
    // adds chart accounts.
    EXPECT_EQ(auto_assign_missing_coa_codes(db()), 0);
}

}  // namespace
