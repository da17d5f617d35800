#pragma once

#include "documents/user_interaction.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

class DatabaseService;

// The rules of the chart-of-accounts page: listing and filtering accounts, their balances, the
// code offered to a new account, and adding, editing and deleting one.
namespace chart_of_accounts {

struct Account {
    QString code;
    QString name;
    QString type;
    QString category;
    QString parent_code;
    // The name of the parent account; empty when there is none or it does not exist.
    QString parent_name;
    bool is_active = true;
    bool is_locked = false;
    // The developer lock, set by the developer tools.
    bool locked_by_dev = false;

    // Either lock: the page neither edits nor deletes such an account.
    bool locked() const { return is_locked || locked_by_dev; }
};

// Every account, ordered by code (text order), in one query.
QVector<Account> load_accounts(DatabaseService& db);
// The account of the code, read afresh; nothing when there is none.
std::optional<Account> find_account(DatabaseService& db, const QString& code);

// The balance of one account, as `chart_figures` gives it for every account.
double calculate_account_balance(DatabaseService& db, const QString& code);
// Balances under a penny count as nothing: such an account may be deleted.
bool is_zero_balance(double balance);

// A code of the digits 0-9 only, as every category's range holds.
bool is_numeric_code(const QString& code);

// The block of codes of a standard category; 1000-9999 for any other name.
struct CodeRange {
    int start = 1000;
    int end = 9999;
};
CodeRange get_category_range(const QString& category);
// The type a new account of the category gets ("Income", "COS", "Expense", "Asset",
// "Liability", "Equity"); empty for a category outside the thirteen.
QString account_type_for_category(const QString& category);
// The types the account dialog offers, after its "auto-detect" entry.
const QStringList& account_type_choices();

// The first code of the category's range that no account uses (codes of digits only count);
// the first code of the next range when all are taken.
QString get_next_available_code(DatabaseService& db, const QString& category);

// One entry of the category lists: "Income (12) [1000-1499]".
struct CategoryEntry {
    QString category;
    QString text;
};
struct CategoryLists {
    QVector<CategoryEntry> profit_and_loss;
    QVector<CategoryEntry> balance_sheet;
};
// The standard categories that hold at least one account, each list by category name.
CategoryLists category_lists(const QVector<Account>& accounts);

// The accounts of the category (all when it is empty) whose code or name holds the search text
// (trimmed, letter case ignored).
QVector<Account> filter_accounts(const QVector<Account>& accounts, const QString& selected_category,
                                 const QString& search_text);

// The distinct categories the accounts use, in text order: the account dialog's choices.
QStringList used_categories(DatabaseService& db);

// What the account dialog hands over.
struct AccountForm {
    // Empty when no category was chosen.
    QString category;
    // The code field as it stands.
    QString code;
    QString name;
    // Empty for "auto-detect from category".
    QString type;
    bool is_active = true;
    bool is_locked = false;
};

ShownResult add_account(DatabaseService& db, const AccountForm& form);

// Why the account may not be edited; nothing when it may.
std::optional<UserMessage> edit_refusal(const Account& account);
// Writes the form over the account of its code (whose parent it clears).
ShownResult update_account(DatabaseService& db, const AccountForm& form);

// Why the account may not be deleted (a balance, a lock, rows that still name it); nothing when
// it may.
std::optional<UserMessage> delete_refusal(DatabaseService& db, const QString& code);
// What still names the account, as a phrase ("journal lines and bank transactions"); empty when
// nothing does. The store refuses to delete an account that anything names.
QString account_uses(DatabaseService& db, const QString& code);

// The page's figures of every account, with the journal and bank lines read once for both.
// `balances`: in the home currency, debit positive, of every account that has journal lines or
// bank lines naming it as nominal code. A journal line counts its debit when that is positive,
// else minus its credit; a bank line, converted at its own date's rate, counts minus its amount,
// money into the bank being a credit to the nominal account. An account without either is absent
// (balance 0).
// `in_use`: the codes that anything names, for the page's Delete buttons.
struct ChartFigures {
    QHash<QString, double> balances;
    QSet<QString> in_use;
};
ChartFigures chart_figures(DatabaseService& db);
// Why the list's Delete button is greyed for `account` (its tool tip), from the chart's figures;
// empty when the account may be deleted.
QString delete_button_refusal(const Account& account, const ChartFigures& figures, const QString& currency_symbol);

// The period lock's hold on categories: the profit and loss and the balance sheet of a closed year
// read its accounts by category, so an account with postings dated in a closed period keeps its
// category. Reads the closed-period postings once, of one account or of all.
class CategoryLock {
public:
    explicit CategoryLock(DatabaseService& db, const QString& only_code = QString());
    // Why the account's category may not change from `stored` to `wanted`; nothing when it may.
    std::optional<QString> refusal(const QString& code, const QString& stored, const QString& wanted) const;

private:
    QString closing_;  // the latest closing date, empty without one
    QSet<QString> posted_;
};
// The question asked before a deletion.
QString delete_question(const QString& code);
// Deletes the account row; the database refuses one that anything still names.
ShownResult delete_account(DatabaseService& db, const QString& code);

}  // namespace chart_of_accounts
