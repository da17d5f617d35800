/*
 * Checks the account services behind the chart page: free codes, category ranges, lists and
 * filters, adding, editing and deleting, and the balances and codes in use. The tests build a
 * small set of books through LedgerBook, call the services and compare both the messages for the
 * user and what is stored. Balances are debit less credit, with bank lines entering at the
 * opposite sign and converted to the home currency. The later tests hold three ways of getting the
 * figures against each other: chart_figures for the whole chart, calculate_account_balance and
 * account_uses for one code, and a plain reading of every line written in the test itself.
 */
#include "services/chart_of_accounts/accounts.h"
#include "ledger/bank_line_figures.h"
#include "ledger/currency_converter.h"
#include "storage/database.h"
#include "storage/money.h"
#include "support/ledger_book.h"
#include "support/qt_printers.h"

#include <QDate>

#include <gtest/gtest.h>

using namespace chart_of_accounts;
using testing_support::LedgerBook;
using Kind = UserInteraction::MessageKind;

namespace {

// Each test starts with its own LedgerBook, whose ready-made accounts include 1000 Sales, 1500
// Purchases, 2000 Rent and 3500 for corporation tax. Expected codes and counts in the tests depend
// on that starting chart.
class ChartOfAccounts : public ::testing::Test {
protected:
    DatabaseService& db() { return book.db(); }

    std::optional<Account> account(const QString& code) { return find_account(db(), code); }

    // Writes both locks straight to the table, past the checks that would refuse a locked account.
    // Both are set at each call, so passing false clears a lock set earlier.
    void set_flags(const QString& code, bool locked, bool locked_by_dev)
    {
        db().execute(QStringLiteral("UPDATE chart_of_accounts SET is_locked = ?, locked_by_dev = ? WHERE code = ?"),
                     {locked ? 1 : 0, locked_by_dev ? 1 : 0, code});
    }

    // Fields not named here keep the defaults of AccountForm. An empty type stands for
    // "auto-detect", where the service works out the type on saving.
    static AccountForm form(const QString& category, const QString& code, const QString& name,
                            const QString& type = QString())
    {
        AccountForm f;
        f.category = category;
        f.code = code;
        f.name = name;
        f.type = type;
        return f;
    }

    LedgerBook book;
};

}  // namespace

TEST_F(ChartOfAccounts, NextFreeCodeIsTheFirstGapOfTheCategoryRange)
{
    // 1000 is already Sales, so with 1001 and 1003 taken the first gap in 1000-1499 is 1002.
    book.add_account(QStringLiteral("1001"), QStringLiteral("Fees"), QStringLiteral("Income"));
    book.add_account(QStringLiteral("1003"), QStringLiteral("Royalties"), QStringLiteral("Income"));
    // Read as a number it is 1002, but only codes of digits count as taken.
    book.add_account(QStringLiteral("1002A"), QStringLiteral("Odd"), QStringLiteral("Income"));
    EXPECT_EQ(get_next_available_code(db(), QStringLiteral("Income")), QStringLiteral("1002"));
    // The range starts at 3000, which is in use, so the next number is given. In the category
    // below nothing holds 6500, so the start of the range itself comes back.
    EXPECT_EQ(get_next_available_code(db(), QStringLiteral("Finance Cost")), QStringLiteral("3001"));
    EXPECT_EQ(get_next_available_code(db(), QStringLiteral("Long Term Liabilities")), QStringLiteral("6500"));
    // Any other category searches 1000-9999.
    EXPECT_EQ(get_next_available_code(db(), QStringLiteral("Custom")), QStringLiteral("1002"));

    {
        TransactionScope scope(db());
        // Fills the whole range 1500-1999. OR IGNORE is needed because 1500 is already Purchases
        // and a plain insert would fail on it.
        for (int code = 1500; code <= 1999; ++code) {
            db().execute(
                QStringLiteral("INSERT OR IGNORE INTO chart_of_accounts (code, name, category) VALUES (?, ?, ?)"),
                {QString::number(code), QStringLiteral("Cost"), QStringLiteral("Cost of Sale")});
        }
        scope.commit();
    }
    // With no gap left, the answer is the number after the end of the range, 1999 + 1 = 2000, and
    // not an empty string. The caller therefore gets a code that belongs to Admin Expenses.
    EXPECT_EQ(get_next_available_code(db(), QStringLiteral("Cost of Sale")), QStringLiteral("2000"));
}

TEST_F(ChartOfAccounts, CategoryRangesAndTypesOfTheAddDialog)
{
    EXPECT_EQ(get_category_range(QStringLiteral("Bank & Cash")).start, 5000);
    EXPECT_EQ(get_category_range(QStringLiteral("Bank & Cash")).end, 5499);
    // A name without a range of its own gets the full span 1000-9999, so a free code can still be
    // searched for.
    EXPECT_EQ(get_category_range(QStringLiteral("Custom")).start, 1000);
    EXPECT_EQ(get_category_range(QStringLiteral("Custom")).end, 9999);
    EXPECT_EQ(account_type_for_category(QStringLiteral("Income")), QStringLiteral("Income"));
    EXPECT_EQ(account_type_for_category(QStringLiteral("Cost of Sale")), QStringLiteral("COS"));
    EXPECT_EQ(account_type_for_category(QStringLiteral("Taxation(P&L)")), QStringLiteral("Expense"));
    EXPECT_EQ(account_type_for_category(QStringLiteral("Equity and Reserves")), QStringLiteral("Equity"));
    // No type can be derived for an unknown category, and the empty string says so.
    EXPECT_EQ(account_type_for_category(QStringLiteral("Custom")), QString());
}

TEST_F(ChartOfAccounts, BalancesComeFromJournalLinesAndBankLinesInTheHomeCurrency)
{
    const qint64 current = book.add_bank_account(QStringLiteral("Current"), LedgerBook::current_account());
    const qint64 dollars = book.add_bank_account(QStringLiteral("Dollars"), LedgerBook::dollar_account(), "USD");
    // The rate is dated before the dollar line of 3 February and applies to it: 100.00 dollars in
    // become 80.00 in the home currency.
    book.add_rate(QStringLiteral("USD"), QStringLiteral("2024-01-01"), 0.8);
    book.add_journal(QStringLiteral("2024-02-01"),
                     {{LedgerBook::rent(), 100.0, 0.0}, {LedgerBook::creditors(), 0.0, 100.0}});
    // Money out of the bank is a debit to its nominal account; money in a credit.
    book.add_bank_line(current, QStringLiteral("2024-02-02"), -50.0, LedgerBook::bank_charges());
    // Money into the bank credits other income, so its expected balance is -(100 * 0.8) = -80.
    book.add_bank_line(dollars, QStringLiteral("2024-02-03"), 100.0, LedgerBook::other_income());
    book.add_journal(QStringLiteral("2024-02-04"),
                     {{LedgerBook::purchases(), 30.0, 0.0}, {LedgerBook::purchases(), 0.0, 30.0}});

    struct Case {
        QString code;
        double balance;
    };
    // Debits are positive and credits negative. Purchases has lines that cancel out and sales has
    // none; both must read as zero.
    const Case cases[] = {
        {LedgerBook::rent(), 100.0},         {LedgerBook::creditors(), -100.0}, {LedgerBook::bank_charges(), 50.0},
        {LedgerBook::other_income(), -80.0}, {LedgerBook::purchases(), 0.0},    {LedgerBook::sales(), 0.0},
    };
    // An account without lines may be absent from the hash, so it is looked up with 0.0 as the
    // fallback.
    const QHash<QString, double> all = chart_figures(db()).balances;
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(calculate_account_balance(db(), c.code), c.balance) << c.code.toStdString();
        EXPECT_DOUBLE_EQ(all.value(c.code, 0.0), c.balance) << c.code.toStdString();
    }
}

TEST_F(ChartOfAccounts, CategoryListsCountTheStandardCategoriesInNameOrder)
{
    // The category has to exist before the account is added, because accounts refer to it through
    // a foreign key.
    db().execute(
        QStringLiteral("INSERT INTO coa_categories (name, range_from, range_to) VALUES ('Custom', 8000, 8999)"));
    book.add_account(QStringLiteral("8000"), QStringLiteral("Suspense"), QStringLiteral("Custom"));
    // Account 8000 carries the Custom category into the list builder, yet Custom must show up in
    // neither list.
    const CategoryLists lists = category_lists(load_accounts(db()));
    QStringList pl;
    for (const CategoryEntry& entry : lists.profit_and_loss)
        pl.append(entry.text);
    // The number in round brackets counts the accounts of the category and the square brackets
    // give its code range. Admin Expenses, with 2000 and 2044, shows 2.
    EXPECT_EQ(pl,
              QStringList({"Admin Expenses (2) [2000-2499]", "Cost of Sale (1) [1500-1999]",
                           "Finance Cost (1) [3000-3499]", "Income (2) [1000-1499]", "Taxation(P&L) (1) [3500-3999]"}));
    QStringList bs;
    for (const CategoryEntry& entry : lists.balance_sheet)
        bs.append(entry.category);
    EXPECT_EQ(bs, QStringList({"Bank & Cash", "Current Assets", "Current Liabilities", "Equity and Reserves"}));
}

TEST_F(ChartOfAccounts, FilterMatchesCodeOrNameWithoutCaseWithinTheCategory)
{
    book.add_account(QStringLiteral("2050"), QStringLiteral("travel"), QStringLiteral("Admin Expenses"));
    const QVector<Account> accounts = load_accounts(db());
    auto codes = [](const QVector<Account>& shown) {
        QStringList list;
        for (const Account& a : shown)
            list.append(a.code);
        return list;
    };
    // The spaces around the search text are trimmed, and the rest may stand anywhere in the code:
    // 1500 and 5001 both contain 50. The matches keep the order of the codes.
    EXPECT_EQ(codes(filter_accounts(accounts, QString(), QStringLiteral(" 50 "))),
              QStringList({"1500", "2050", "3500", "5001", "5010", "5020", "5030", "5500"}));
    EXPECT_EQ(codes(filter_accounts(accounts, QString(), QStringLiteral("TRAVEL"))), QStringList({"2050"}));
    EXPECT_EQ(codes(filter_accounts(accounts, QStringLiteral("Admin Expenses"), QString())),
              QStringList({"2000", "2044", "2050"}));
    // Both conditions must hold. 1500 and 3500 contain 50 too, but drop out because they belong to
    // other categories.
    EXPECT_EQ(codes(filter_accounts(accounts, QStringLiteral("Admin Expenses"), QStringLiteral("50"))),
              QStringList({"2050"}));
}

TEST_F(ChartOfAccounts, AddingChecksInTheOrderTheUserIsTold)
{
    struct Case {
        const char* what;
        AccountForm form;
        Kind kind;
        QString title;
        QString text;
    };
    // The order of the checks shows in the second form: its name is empty as well, yet the user
    // hears about the duplicate code. The last form has a code but no category, and 9100 lies in
    // no range from which one could be derived.
    const Case cases[] = {
        {"no category and no code", form(QString(), QString(), QStringLiteral("X")), Kind::Warning,
         QStringLiteral("Error"),
         QStringLiteral("Please select a category to auto-generate the account code, or enter a code manually.")},
        {"a code in use", form(QStringLiteral("Admin Expenses"), QStringLiteral("2000"), QString()), Kind::Warning,
         QStringLiteral("Duplicate Code"),
         QStringLiteral("Account code '2000' already exists.\n\nExisting account: 2000 - Rent\n\n"
                        "Please choose a different code or edit the existing account.")},
        {"a blank name", form(QStringLiteral("Income"), QStringLiteral("1200"), QStringLiteral("  ")), Kind::Warning,
         QStringLiteral("Error"), QStringLiteral("Account name cannot be empty.")},
        {"a code outside every range", form(QString(), QStringLiteral("9100"), QStringLiteral("Misc")), Kind::Warning,
         QStringLiteral("Error"), QStringLiteral("Please select a category for the account.")},
    };
    // Counted before the attempts, so that an account stored despite a refusal would be noticed at
    // the end.
    const QVector<Account> before = load_accounts(db());
    for (const Case& c : cases) {
        const ShownResult outcome = add_account(db(), c.form);
        EXPECT_FALSE(outcome.ok) << c.what;
        EXPECT_EQ(outcome.kind, c.kind) << c.what;
        EXPECT_EQ(outcome.title, c.title) << c.what;
        EXPECT_EQ(outcome.message, c.text) << c.what;
    }
    EXPECT_EQ(load_accounts(db()).size(), before.size());
}

TEST_F(ChartOfAccounts, AddedAccountsTakeTheFormOrWhatTheCategoryAndCodeGive)
{
    // Without a code the service takes the next free one of the category. 1500 is Purchases, so
    // Freight becomes 1501, and the spaces around its name are dropped.
    ShownResult outcome = add_account(
        db(), form(QStringLiteral("Cost of Sale"), QString(), QStringLiteral(" Freight "), QStringLiteral("COS")));
    EXPECT_TRUE(outcome.ok);
    EXPECT_EQ(outcome.title, QStringLiteral("Success"));
    EXPECT_EQ(outcome.message, QStringLiteral("Account added!"));
    std::optional<Account> added = account(QStringLiteral("1501"));
    ASSERT_TRUE(added);
    EXPECT_EQ(added->name, QStringLiteral("Freight"));
    EXPECT_EQ(added->type, QStringLiteral("COS"));
    EXPECT_TRUE(added->is_active);
    EXPECT_FALSE(added->is_locked);

    // A code left in the field from an earlier choice gives the category; "auto-detect" the
    // data store's type for it.
    AccountForm left = form(QString(), QStringLiteral(" 2100 "), QStringLiteral("Travel"));
    // Both flags are turned away from their defaults, so the checks below fail if the form's
    // values are not carried into the new account.
    left.is_active = false;
    left.is_locked = true;
    ASSERT_TRUE(add_account(db(), left).ok);
    added = account(QStringLiteral("2100"));
    ASSERT_TRUE(added);
    // The code is trimmed to 2100, which lies in 2000-2499 and so gives Admin Expenses.
    EXPECT_EQ(added->category, QStringLiteral("Admin Expenses"));
    EXPECT_EQ(added->type, QStringLiteral("Expense"));
    EXPECT_FALSE(added->is_active);
    EXPECT_TRUE(added->is_locked);
}

TEST_F(ChartOfAccounts, EditingRefusesLockedAccountsAndEmptyNames)
{
    // One account gets just the system lock and the other just the developer lock, which shows
    // that either one is enough to refuse an edit.
    set_flags(LedgerBook::rent(), true, false);
    set_flags(LedgerBook::sales(), false, true);
    const std::optional<UserMessage> system = edit_refusal(*account(LedgerBook::rent()));
    ASSERT_TRUE(system);
    EXPECT_EQ(system->title, QStringLiteral("Account Locked"));
    EXPECT_EQ(system->text,
              QStringLiteral("This account is locked by system and cannot be edited.\n\nCode: 2000\nName: Rent"));
    const std::optional<UserMessage> developer = edit_refusal(*account(LedgerBook::sales()));
    ASSERT_TRUE(developer);
    EXPECT_TRUE(developer->text.startsWith(QStringLiteral("This account is locked by developer")));
    // An empty optional means the account may be edited; a message means the page shows it instead
    // of the form.
    EXPECT_FALSE(edit_refusal(*account(LedgerBook::purchases())));

    // The write itself refuses them too, and an empty name.
    EXPECT_FALSE(
        update_account(db(), form(QStringLiteral("Income"), LedgerBook::sales(), QStringLiteral("Takings"))).ok);
    // A name of blanks is refused like an empty one, because it is trimmed before the check.
    const ShownResult empty =
        update_account(db(), form(QStringLiteral("Cost of Sale"), LedgerBook::purchases(), QStringLiteral(" ")));
    EXPECT_FALSE(empty.ok);
    EXPECT_EQ(empty.message, QStringLiteral("Account name cannot be empty."));
    // A refusal must leave the stored names alone, not merely report an error.
    EXPECT_EQ(account(LedgerBook::sales())->name, QStringLiteral("Sales"));
    EXPECT_EQ(account(LedgerBook::purchases())->name, QStringLiteral("Purchases"));
}

TEST_F(ChartOfAccounts, EditingWritesTheFormClearsTheParentAndReportsFailures)
{
    // "Odd" is no type the form knows, which leads to the auto-detect case further down.
    book.add_account(QStringLiteral("1200"), QStringLiteral("Fees"), QStringLiteral("Income"), true,
                     QStringLiteral("Odd"));
    // The parent is set directly in the table, since the form helper has no parent to give. The
    // check after it makes sure the parent was really there before the edit, so that finding it
    // empty later means something.
    db().execute(QStringLiteral("UPDATE chart_of_accounts SET parent_code = '1000' WHERE code = '1200'"));
    ASSERT_EQ(account(QStringLiteral("1200"))->parent_name, QStringLiteral("Sales"));

    AccountForm edited = form(QStringLiteral("Income"), QStringLiteral("1200"), QStringLiteral("Fees Earned"));
    edited.is_active = false;
    // The form's type is empty, so the service chooses one. For this Income account it stores
    // "Revenue", which differs from the "Income" that account_type_for_category returns for the
    // same category.
    const ShownResult outcome = update_account(db(), edited);
    EXPECT_TRUE(outcome.ok);
    EXPECT_EQ(outcome.message, QStringLiteral("Account updated!"));
    const Account after = *account(QStringLiteral("1200"));
    EXPECT_EQ(after.name, QStringLiteral("Fees Earned"));
    // An unknown stored type shows "auto-detect", which saves the data store's type.
    EXPECT_EQ(after.type, QStringLiteral("Revenue"));
    // Saving an edit drops the link to the parent even though the user changed nothing about it.
    EXPECT_TRUE(after.parent_code.isEmpty());
    EXPECT_FALSE(after.is_active);

    // The category does not exist, so the database's foreign key refuses the write. Such a failure
    // is shown as Critical, while the refused input in the add test is a Warning.
    const ShownResult failed =
        update_account(db(), form(QStringLiteral("No Such Category"), QStringLiteral("1200"), QStringLiteral("Fees")));
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(failed.kind, Kind::Critical);
    EXPECT_EQ(failed.title, QStringLiteral("Error"));
    EXPECT_TRUE(
        failed.message.startsWith(QStringLiteral("Failed to update account:\nFOREIGN KEY constraint failed")))
        << failed.message.toStdString();
}

TEST_F(ChartOfAccounts, DeletionIsRefusedForBalancesLocksAndLinesThatNameTheAccount)
{
    // Leaves Rent at +1234.50 and creditors at -1234.50, so a balance on either side is tested.
    book.add_journal(QStringLiteral("2024-03-01"),
                     {{LedgerBook::rent(), 1234.5, 0.0}, {LedgerBook::creditors(), 0.0, 1234.5}});
    // A debit and a credit of 10 on the same account give a zero balance, yet two lines still
    // refer to it. That gets past the balance check and reaches the check for use.
    book.add_journal(QStringLiteral("2024-03-02"),
                     {{LedgerBook::purchases(), 10.0, 0.0}, {LedgerBook::purchases(), 0.0, 10.0}});
    set_flags(LedgerBook::sales(), true, false);
    set_flags(LedgerBook::other_income(), false, true);

    struct Case {
        QString code;
        QString text;
    };
    // A credit balance is written with the minus before the currency sign. The two locked accounts
    // have no lines at this point, so it is their lock that is reported and not a balance.
    const Case refusals[] = {
        {LedgerBook::rent(), QStringLiteral("Account 2000 has a balance of £1,234.50 and cannot be deleted.\n\n"
                                            "Only accounts with zero balance can be deleted.")},
        {LedgerBook::creditors(), QStringLiteral("Account 6000 has a balance of -£1,234.50 and cannot be deleted.\n\n"
                                                 "Only accounts with zero balance can be deleted.")},
        {LedgerBook::sales(), QStringLiteral("Account 1000 is locked and cannot be deleted.")},
        {LedgerBook::other_income(), QStringLiteral("Account 1100 is locked by developer and cannot be deleted.")},
    };
    for (const Case& c : refusals) {
        const std::optional<UserMessage> refusal = delete_refusal(db(), c.code);
        ASSERT_TRUE(refusal) << c.code.toStdString();
        EXPECT_EQ(refusal->title, QStringLiteral("Cannot Delete"));
        EXPECT_EQ(refusal->text, c.text);
    }

    // Lines that net to nothing still name the account: refused up front, not by the database.
    const std::optional<UserMessage> in_use = delete_refusal(db(), LedgerBook::purchases());
    ASSERT_TRUE(in_use);
    EXPECT_EQ(in_use->title, QStringLiteral("Cannot Delete"));
    EXPECT_EQ(in_use->text, QStringLiteral("Account 1500 is still used by journal lines, so it cannot be deleted."));
    // Returns the words that go into the refusal text, and an empty string when nothing names the
    // account. Callers test for emptiness to learn whether the code is in use.
    EXPECT_EQ(account_uses(db(), LedgerBook::purchases()), QStringLiteral("journal lines"));
    // A bank account refers to its nominal account, so that code counts as used before any bank
    // line exists.
    const qint64 bank = book.add_bank_account(QStringLiteral("Current"), LedgerBook::current_account());
    book.add_bank_line(bank, QStringLiteral("2024-03-03"), 5.0, LedgerBook::sales(), QStringLiteral("Takings"));
    EXPECT_EQ(account_uses(db(), LedgerBook::current_account()), QStringLiteral("a bank account"));
    EXPECT_EQ(account_uses(db(), LedgerBook::sales()), QStringLiteral("bank transactions"));
    // The set for the whole page has to agree with the single lookups: purchases is in use through
    // its journal lines, corporation tax through nothing.
    const QSet<QString> used = chart_figures(db()).in_use;
    EXPECT_TRUE(used.contains(LedgerBook::purchases()));
    EXPECT_FALSE(used.contains(LedgerBook::corporation_tax()));
    // Called all the same, the database keeps it.
    const ShownResult failed = delete_account(db(), LedgerBook::purchases());
    // delete_account does not repeat the refusal for use, so the foreign key is what keeps an
    // account whose lines still name it. Its message is passed on to the user.
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(failed.message, QStringLiteral("Failed to delete account:\nFOREIGN KEY constraint failed"));
    EXPECT_TRUE(account(LedgerBook::purchases()));

    // Without a balance, lock or use there is no refusal, and the page may go on to ask the
    // question and delete.
    EXPECT_FALSE(delete_refusal(db(), LedgerBook::corporation_tax()));
    EXPECT_EQ(delete_question(QStringLiteral("3500")),
              QStringLiteral("Are you sure you want to delete account 3500?\n\n"
                             "This account has a zero balance and can be safely deleted."));
    const ShownResult deleted = delete_account(db(), LedgerBook::corporation_tax());
    EXPECT_TRUE(deleted.ok);
    EXPECT_EQ(deleted.message, QStringLiteral("Account deleted!"));
    EXPECT_FALSE(account(LedgerBook::corporation_tax()));
}

// The page reads every balance and every code in use in one go; each figure is the one asked
// for alone, to the last bit, and every table that names a code counts.
TEST_F(ChartOfAccounts, ThePagesFiguresAreEachAccountsOwnToTheLastBit)
{
    // Sums whose rounding depends on the order of their lines, the lines of two accounts interleaved.
    const QString rent = LedgerBook::rent();
    const QString creditors = LedgerBook::creditors();
    // Read in order, Rent adds up as 0.1 + 1e16 - 1e16 + 0.3. Doubles near 1e16 are 2 apart, so
    // the 0.1 is lost and a plain running sum gives 0.3. Cancelling the large amounts first would
    // give 0.4, so a change in the order of adding shows up.
    book.add_journal(QStringLiteral("2024-01-01"), {{rent, 0.1, 0.0}, {creditors, 0.0, 0.1}});
    book.add_journal(QStringLiteral("2024-01-02"), {{rent, 1e16, 0.0}, {creditors, 0.0, 0.7}});
    book.add_journal(QStringLiteral("2024-01-03"), {{rent, 0.0, 1e16}, {creditors, 0.0, 0.2}});
    book.add_journal(QStringLiteral("2024-01-04"), {{rent, 0.3, 0.0}, {LedgerBook::purchases(), 0.0, 0.3}});
    const qint64 bank = book.add_bank_account(QStringLiteral("Current"), LedgerBook::current_account());
    // A bank line naming an account with no journal lines, and one that nets it to nothing.
    book.add_bank_line(bank, QStringLiteral("2024-01-05"), 12.5, LedgerBook::other_income());
    // Other income ends at zero through bank lines alone, and must still count as in use.
    book.add_bank_line(bank, QStringLiteral("2024-01-06"), -12.5, LedgerBook::other_income());
    // A sub-account names its parent, which has no lines at all.
    book.add_account(QStringLiteral("2101"), QStringLiteral("Office rent"), QStringLiteral("Admin Expenses"));
    db().execute(QStringLiteral("UPDATE chart_of_accounts SET parent_code = ? WHERE code = '2101'"),
                 {LedgerBook::bank_charges()});

    const ChartFigures figures = chart_figures(db());
    for (const Account& account : load_accounts(db())) {
        const QString& code = account.code;
        // Compares for exact equality, without the small tolerance of EXPECT_DOUBLE_EQ, because
        // both ways must add the same lines in the same order.
        EXPECT_EQ(figures.balances.value(code, 0.0), calculate_account_balance(db(), code)) << code.toStdString();
        EXPECT_EQ(figures.in_use.contains(code), !account_uses(db(), code).isEmpty()) << code.toStdString();
    }
    EXPECT_TRUE(figures.in_use.contains(LedgerBook::other_income()));
    // Nothing but the sub-account 2101 names this code here, so the parent column has to be among
    // the places searched.
    EXPECT_TRUE(figures.in_use.contains(LedgerBook::bank_charges()));
    EXPECT_FALSE(figures.in_use.contains(LedgerBook::sales()));
}

namespace {

// The balances and codes in use as the page first read them: every journal line by the page's
// rule (its debit when positive, else minus its credit, whatever its journal) and every bank line
// converted on its own, read one by one.
ChartFigures figures_line_by_line(DatabaseService& db)
{
    ChartFigures figures;
    CurrencyConverter converter(db);
    // The left join keeps bank lines whose bank account no longer exists; they come back without a
    // currency. Lines without a nominal code are left out at once, as they belong to no account.
    db.query_each(QStringLiteral("SELECT bt.nominal_code, bt.amount, bt.transaction_date, ba.currency "
                                 "FROM bank_transactions bt LEFT JOIN bank_accounts ba ON ba.id = bt.bank_account_id "
                                 "WHERE bt.nominal_code IS NOT NULL"),
                  {}, [&](const RowView& row) {
                      // A blank code still goes into the set of codes in use, but the next check
                      // keeps its amount out of the balances.
                      figures.in_use.insert(row.text(0));
                      if (!row.text(0).isEmpty())
                          figures.balances[row.text(0)] -= converter.convert(row.real(1), row.text(3), row.text(2));
                  });
    // A line counts for one side only. A debit of 30 with a credit of 12.5 gives 30, and a debit
    // of -7.25 with a credit of 3 gives -3, because a debit that is not positive is passed over.
    db.query_each(QStringLiteral("SELECT account_code, CASE WHEN COALESCE(debit, 0) > 0 THEN debit "
                                 "ELSE -COALESCE(credit, 0) END FROM journal_entry_lines"),
                  {}, [&](const RowView& row) {
                      // Unlike the bank lines, a journal line with a blank code does get a balance
                      // under that code. A line with no code at all is not put into the set.
                      if (!row.is_null(0))
                          figures.in_use.insert(row.text(0));
                      figures.balances[row.text(0)] += row.real(1);
                  });
    return figures;
}

}  // namespace

// Lines the program's own dialogs never write, but older files, imports and other tools may
// hold: the page shows the same balances, Delete buttons and codes in use as reading every line.
TEST_F(ChartOfAccounts, FiguresOfAnAwkwardBookAreThoseOfEveryLineReadOnItsOwn)
{
    const QString rent = LedgerBook::rent();
    const QString creditors = LedgerBook::creditors();
    // The spaces belong to these two codes. Trimming them anywhere in the figures would credit the
    // amounts to another code, 2100 or 2200.
    const QString padded = QStringLiteral(" 2100");
    const QString trailing = QStringLiteral("2200 ");
    book.add_account(padded, QStringLiteral("Padded"), QStringLiteral("Admin Expenses"));
    book.add_account(trailing, QStringLiteral("Trailing"), QStringLiteral("Admin Expenses"));
    book.add_account(QStringLiteral("2300"), QStringLiteral("Only an invoice line"), QStringLiteral("Admin Expenses"));
    book.add_account(QStringLiteral("2400"), QStringLiteral("Nets to nothing"), QStringLiteral("Admin Expenses"));
    book.add_account(QStringLiteral("2500"), QStringLiteral("One penny"), QStringLiteral("Admin Expenses"));
    book.add_account(QStringLiteral("2600"), QStringLiteral("Only a closing"), QStringLiteral("Admin Expenses"));
    // Two rates, so that the day of a dollar line decides its value: January lines use 0.7913 and
    // lines from February on 0.8127, until the loop below adds a third rate.
    book.add_rate(QStringLiteral("USD"), QStringLiteral("2024-01-01"), 0.7913);
    book.add_rate(QStringLiteral("USD"), QStringLiteral("2024-02-01"), 0.8127);
    const qint64 current = book.add_bank_account(QStringLiteral("Current"), LedgerBook::current_account());
    const qint64 dollars = book.add_bank_account(QStringLiteral("Dollars"), LedgerBook::dollar_account(), "USD");

    book.add_journal(QStringLiteral("2024-01-05"), {{rent, 100.0, 0.0}, {creditors, 0.0, 100.0}});
    book.add_journal(QStringLiteral("2024-01-05"), {{rent, 0.1, 0.0}, {creditors, 0.0, 0.1}});
    book.add_journal(QStringLiteral("2024-01-06"), {{padded, 12.34, 0.0}, {trailing, 0.0, 12.34}});
    book.add_journal(QStringLiteral("2024-01-07"), {{QStringLiteral("2400"), 5.0, 0.0}, {QStringLiteral("2400"), 0.0, 5.0}});
    // Together with the next journal this leaves 0.21 - 0.20 on 2500, a single penny. It must not
    // be taken for zero, as the account could then be offered for deletion.
    book.add_journal(QStringLiteral("2024-01-08"), {{QStringLiteral("2500"), 0.21, 0.0}, {creditors, 0.0, 0.21}});
    book.add_journal(QStringLiteral("2024-01-09"), {{QStringLiteral("2500"), 0.0, 0.2}, {creditors, 0.2, 0.0}});
    // Closings post nothing in the ledger, but the page counts their lines.
    book.add_journal(QStringLiteral("2023-12-31"),
                     {{QStringLiteral("2600"), 0.0, 40.0}, {LedgerBook::retained_earnings(), 55.0, 15.0}},
                     QStringLiteral("YEAR-END-CLOSING"), QStringLiteral("Year end"), true);
    // Lines with both a debit and a credit, a negative debit, no credit at all, and lines whose
    // codes are blank or missing from the chart: written as an older file or another tool would.
    db().execute(QStringLiteral("PRAGMA foreign_keys = OFF"));
    // Creates the journal without lines; the odd ones are then inserted under its id by plain SQL,
    // which stores the debit and credit just as given.
    const qint64 odd = book.add_journal(QStringLiteral("2024-01-10"), {});
    const struct {
        QVariant code;
        QVariant debit;
        QVariant credit;
    } odd_lines[] = {
        {rent, 30.0, 12.5},          {rent, -7.25, 3.0},         {creditors, -4.0, 0.0},
        {creditors, QVariant(), 9.99}, {rent, 2.5, QVariant()},  {QString(""), 8.0, 1.0},
        {QStringLiteral("9999"), 0.0, 6.0}, {padded, 1.0, 1.0},
    };
    for (const auto& line : odd_lines) {
        db().execute(QStringLiteral("INSERT INTO journal_entry_lines (journal_entry_id, account_code, debit, credit) "
                                    "VALUES (?, ?, ?, ?)"),
                     {odd, line.code, line.debit, line.credit});
    }
    // A closing that carries a line with both sides filled. It counts as its debit of 20, so with
    // the 40 credited by the earlier closing, 2600 comes to -40 + 20 = -20.
    const qint64 closing_with_odd_line = book.add_journal(QStringLiteral("2022-12-31"), {}, QStringLiteral("YEAR-END-CLOSING"),
                                                          QStringLiteral("Year end"), true);
    db().execute(QStringLiteral("INSERT INTO journal_entry_lines (journal_entry_id, account_code, debit, credit) "
                                "VALUES (?, ?, 20.0, 15.0)"),
                 {closing_with_odd_line, QStringLiteral("2600")});
    // Bank lines: converted one by one at their own day's rate, with amounts whose rounding
    // differs line by line; one of a bank account that is gone (so of no currency), one with a
    // blank code, one with none.
    book.add_bank_line(dollars, QStringLiteral("2024-01-15"), 100.005, LedgerBook::other_income());
    book.add_bank_line(dollars, QStringLiteral("2024-02-15"), 33.333, LedgerBook::other_income());
    // This line is dated before the first stored rate, so it covers the conversion of a day that
    // no rate reaches.
    book.add_bank_line(dollars, QStringLiteral("2023-06-01"), -10.0, LedgerBook::bank_charges());
    book.add_bank_line(current, QStringLiteral("2024-01-16"), -19.999, LedgerBook::bank_charges());
    book.add_bank_line(current, QStringLiteral("2024-01-17"), 250.0, LedgerBook::transfers());
    // The sum of two positive ids is larger than either, so it matches neither of the two bank
    // accounts in this book. The foreign keys are still off, which lets the line be stored.
    book.add_bank_line(current + dollars, QStringLiteral("2024-01-18"), -1.115, LedgerBook::bank_charges());
    book.add_bank_line(current, QStringLiteral("2024-01-18"), 5.0, QString(""));
    book.add_bank_line(current, QStringLiteral("2024-01-19"), 6.0, QVariant());
    // Receipts whose journals post them, which the ledger leaves out of its bank figures and the
    // page counts: one in dollars, one in pounds beside a line of the same day that is no receipt.
    const QString debtors = LedgerBook::debtors();
    book.add_bank_line(dollars, QStringLiteral("2024-02-20"), 45.678, debtors,
                       QStringLiteral("Receipt RCP-00009 - Invoice INV-00009"));
    // The journal posts the receipt rounded to pence: 45.678 * 0.8127 is about 37.1225, hence
    // 37.12. The page counts both this journal line and the bank line, so debtors is credited
    // twice.
    book.add_journal(QStringLiteral("2024-02-20"), {{LedgerBook::dollar_account(), 37.12, 0.0}, {debtors, 0.0, 37.12}},
                     QStringLiteral("RCP-RCP-00009"));
    book.add_bank_line(current, QStringLiteral("2024-02-21"), 70.125, debtors,
                       QStringLiteral("Receipt RCP-00010 - Invoice INV-00010"));
    // Same day and same account as the receipt above but with another description, so a figure
    // kept per day has to treat the two lines separately.
    book.add_bank_line(current, QStringLiteral("2024-02-21"), 0.333, debtors, QStringLiteral("Interest"));
    book.add_journal(QStringLiteral("2024-02-21"), {{LedgerBook::current_account(), 70.13, 0.0}, {debtors, 0.0, 70.13}},
                     QStringLiteral("RCP-RCP-00010"));
    // A document line names an account no journal or bank line does.
    db().execute(QStringLiteral("INSERT INTO sales_invoice_lines (invoice_id, description, unit_price, total, "
                                "account_code) VALUES (1, 'Work', 10, 10, '2300')"));
    // SQLite does not check rows already stored when the keys are switched on again, so the odd
    // lines stay as written.
    db().execute(QStringLiteral("PRAGMA foreign_keys = ON"));

    // The file's kept bank figures as written, worked out as an opening does, and forgotten again
    // from a later rate on.
    for (int state = 0; state < 3; ++state) {
        SCOPED_TRACE("state " + std::to_string(state));
        if (state == 1)
            bank_line_figures::refresh(db());
        // The rate falls between the dollar lines of January and those of 15 and 20 February. The
        // later ones change in value, and a kept figure still based on 0.8127 would be caught.
        if (state == 2)
            book.add_rate(QStringLiteral("USD"), QStringLiteral("2024-02-10"), 0.8011);
        // Worked out anew in each state, because the rate added in state 2 changes the expected
        // balances too.
        const ChartFigures expected = figures_line_by_line(db());
        const ChartFigures figures = chart_figures(db());
        // Collects the codes of both results, so a code that one of them lacks is compared with
        // zero and not passed over.
        QSet<QString> codes;
        for (auto it = expected.balances.cbegin(); it != expected.balances.cend(); ++it)
            codes.insert(it.key());
        for (auto it = figures.balances.cbegin(); it != figures.balances.cend(); ++it)
            codes.insert(it.key());
        for (const QString& code : qAsConst(codes)) {
            SCOPED_TRACE("'" + code.toStdString() + "'");
            const double was = expected.balances.value(code, 0.0);
            const double is = figures.balances.value(code, 0.0);
            // The two may add in a different order, so the last bits can differ. What the user
            // sees may not: the formatted amount and the zero test that decides about deletion are
            // compared exactly below.
            EXPECT_NEAR(is, was, 1e-9);
            EXPECT_EQ(format_money(is, QStringLiteral("£")), format_money(was, QStringLiteral("£")));
            EXPECT_EQ(is_zero_balance(is), is_zero_balance(was));
            // Between the page's figure and that of the single account no tolerance is given.
            EXPECT_EQ(calculate_account_balance(db(), code), is);
        }
        // The awkward lines counted: 100 + 0.1 + 30 - 3 + 2.5 by the page's rule.
        EXPECT_NEAR(figures.balances.value(rent), 129.6, 1e-9);
        // The closings are included here: -40 from the first and +20 from the second.
        EXPECT_NEAR(figures.balances.value(QStringLiteral("2600")), -20.0, 1e-9);
        EXPECT_NEAR(figures.balances.value(QStringLiteral("2500")), 0.01, 1e-9);

        for (const Account& account : load_accounts(db())) {
            SCOPED_TRACE(account.code.toStdString());
            // Covers the codes that are in the chart. Codes found only on lines, such as 9999, are
            // covered by comparing the whole sets at the end.
            EXPECT_EQ(figures.in_use.contains(account.code), !account_uses(db(), account.code).isEmpty());
        }
        // The reading line by line knows just journal and bank lines. The code on the invoice line
        // and the nominal accounts of the two bank accounts are added by hand before the sets are
        // compared.
        QSet<QString> lines_in_use = expected.in_use;
        for (const QString& code : {QStringLiteral("2300"), LedgerBook::current_account(), LedgerBook::dollar_account()})
            lines_in_use.insert(code);
        EXPECT_EQ(figures.in_use, lines_in_use);
    }
}

// A book whose kept bank figures were never worked out, of more days than are read one by one:
// the page reads every line at once, and an account read alone, a day at a time, comes out the
// same to the last bit.
TEST_F(ChartOfAccounts, ManyBankDaysWithoutFiguresGiveTheSameFiguresReadAtOnceOrAlone)
{
    const qint64 dollars = book.add_bank_account(QStringLiteral("Dollars"), LedgerBook::dollar_account(), "USD");
    const qint64 current = book.add_bank_account(QStringLiteral("Current"), LedgerBook::current_account());
    // The second rate starts in the middle of the days written below, so the dollar lines are
    // converted at both.
    book.add_rate(QStringLiteral("USD"), QStringLiteral("2015-01-01"), 0.7913);
    book.add_rate(QStringLiteral("USD"), QStringLiteral("2018-06-01"), 0.8127);
    {
        TransactionScope scope(db());
        const QDate first(2016, 1, 1);
        // One line a day from 1 January 2016 to 12 February 2023. Two days in three go to the
        // dollar account, and odd and even days go to different nominal accounts.
        for (int day = 0; day < 2600; ++day) {
            const QString date = first.addDays(day).toString(QStringLiteral("yyyy-MM-dd"));
            // Amounts run from -40 up to 96 * 1.013 - 40 = 57.248 and then start again. As 97
            // shares no factor with 2 or 3, the amounts spread over both bank accounts and both
            // nominal accounts.
            const double amount = (day % 97) * 1.013 - 40.0;
            book.add_bank_line(day % 3 ? dollars : current, date, amount,
                               day % 2 ? LedgerBook::other_income() : LedgerBook::bank_charges());
        }
        scope.commit();
    }
    // The figures are read without a refresh first, so both readings have to work from the bank
    // lines themselves.
    const ChartFigures expected = figures_line_by_line(db());
    const ChartFigures figures = chart_figures(db());
    for (const QString& code : {LedgerBook::other_income(), LedgerBook::bank_charges()}) {
        SCOPED_TRACE(code.toStdString());
        // The plain reading may differ in the last bits, hence the tolerance; the next check,
        // between the two services, allows none.
        EXPECT_NEAR(figures.balances.value(code), expected.balances.value(code), 1e-9);
        EXPECT_EQ(calculate_account_balance(db(), code), figures.balances.value(code));
    }
}
