#include "services/chart_of_accounts/accounts.h"

#include "core/coa_categories.h"
#include "ledger/year_end_closing.h"
#include "ledger/currency_converter.h"
#include "storage/database.h"
#include "storage/database_schema.h"
#include "core/error_text.h"
#include "storage/money.h"

#include <QByteArray>
#include <QDate>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

namespace chart_of_accounts {

namespace {

QVariant _text_or_null(const QString& text) { return text.isEmpty() ? QVariant() : QVariant(text); }

const QString kAccountSelect = QStringLiteral(
    "SELECT a.code, a.name, a.type, a.category, a.parent_code, a.is_active, a.is_locked, "
    "COALESCE(a.locked_by_dev, 0) AS locked_by_dev, p.name AS parent_name "
    "FROM chart_of_accounts a LEFT JOIN chart_of_accounts p ON p.code = a.parent_code");

// A row of kAccountSelect, by position: a chart of many thousand accounts reads at once. The
// categories and types repeat from account to account and are made once each.
Account _account_from(const RowView& row, RepeatedTexts& repeated)
{
    Account account;
    account.code = row.text(0);
    account.name = row.text(1);
    account.type = repeated.text(row, 2);
    account.category = repeated.text(row, 3);
    account.parent_code = row.text(4);
    account.is_active = row.integer(5) != 0;
    account.is_locked = row.integer(6) != 0;
    account.locked_by_dev = row.integer(7) != 0;
    account.parent_name = row.text(8);
    return account;
}

QVector<Account> _accounts(DatabaseService& db, const QString& condition, const QVariantList& params)
{
    QVector<Account> accounts;
    RepeatedTexts repeated;
    db.query_each(kAccountSelect + condition, params,
                  [&](const RowView& row) { accounts.append(_account_from(row, repeated)); });
    return accounts;
}

// Figures summed per account code, keyed by the code's UTF-8 bytes so that a read of many rows
// makes one string per account, not one per row. Given a code, it keeps that account's alone.
class CodeSums {
public:
    explicit CodeSums(const std::optional<QString>& only_code = std::nullopt)
        : only_code_(only_code ? std::optional<QByteArray>(only_code->toUtf8()) : std::nullopt)
    {
    }

    // Whether the figures of the code are kept.
    bool keeps(std::string_view code) const
    {
        return !only_code_ || std::string_view(only_code_->constData(), static_cast<size_t>(only_code_->size())) == code;
    }

    void add(std::string_view code, double amount)
    {
        // Rows often come by code: the code of the row before is found without a look-up.
        if (last_sum_ && code == last_code_) {
            *last_sum_ += amount;
            return;
        }
        if (!keeps(code))
            return;
        const int size = static_cast<int>(code.size());
        auto sum = sums_.find(QByteArray::fromRawData(code.data(), size));
        if (sum == sums_.end())
            sum = sums_.insert(QByteArray(code.data(), size), 0.0);
        *sum += amount;
        last_code_.assign(code.data(), code.size());
        last_sum_ = &sum.value();
    }
    void add(const QString& code, double amount)
    {
        const QByteArray utf8 = code.toUtf8();
        add(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())), amount);
    }
    // A code named without a figure of its own.
    void name(std::string_view code) { add(code, 0.0); }

    // Adds the sums to `balances` and the codes to `in_use`.
    void hand_over(QHash<QString, double>& balances, QSet<QString>* in_use) const
    {
        for (auto sum = sums_.cbegin(); sum != sums_.cend(); ++sum) {
            const QString code = QString::fromUtf8(sum.key());
            balances[code] += sum.value();
            if (in_use)
                in_use->insert(code);
        }
    }

private:
    std::optional<QByteArray> only_code_;
    QHash<QByteArray, double> sums_;
    std::string last_code_;
    double* last_sum_ = nullptr;  // the sum of last_code_; an insertion moves no other sum
};

// Bank lines naming a nominal account, each converted at its own date's rate. Money in (positive)
// is a credit to the nominal account. Lines with an empty code name no account; `in_use` takes
// every code a line stores, those included. Read by bank account, day and nominal code from the
// kept day totals (storage/bank_line_totals.h), whose `converted` figure is this sum of the
// group's lines; the lines of a group without it (not worked out since a change, or of a bank
// account that is gone) are read on their own. An account's sum comes out the same to the last
// bit whether it is read alone or with the others.
// Past this many groups to read on their own, one pass over every line.
constexpr size_t kFewGroupsAlone = 2000;

void _add_bank_lines(DatabaseService& db, const std::optional<QString>& only_code, QHash<QString, double>& balances,
                     QSet<QString>* in_use)
{
    CurrencyConverter converter(db);
    // A line of a bank account that is gone counts in the home currency, as an empty code does.
    QHash<qint64, const CurrencyConverter::DayRates*> rates_of_account;
    db.query_each(QStringLiteral("SELECT id, currency FROM bank_accounts"), {}, [&](const RowView& row) {
        rates_of_account.insert(row.integer(0), &converter.day_rates(row.text(1)));
    });
    const CurrencyConverter::DayRates& home = converter.day_rates(QString());
    CodeSums sums(only_code);
    struct Group {
        qint64 account = 0;
        QString date;
        QString code;
    };
    std::vector<Group> read_alone;
    std::vector<Group> empty_code;
    db.query_each(QStringLiteral("SELECT bank_account_id, transaction_date, nominal_code, postings IS NOT NULL, "
                                 "converted FROM bank_line_day_totals") +
                      (only_code ? QStringLiteral(" WHERE nominal_code = ?") : QString()) +
                      QStringLiteral(" ORDER BY rowid"),
                  only_code ? QVariantList{*only_code} : QVariantList(), [&](const RowView& row) {
                      const std::string_view code = row.utf8(2);
                      if (!sums.keeps(code))
                          return;
                      const qint64 account = row.integer(0);
                      // The group of no code also holds the lines of none.
                      if (code.empty()) {
                          empty_code.push_back({account, row.text(1), QString()});
                          return;
                      }
                      if (row.integer(3) != 0 && !row.is_null(4) && rates_of_account.contains(account))
                          sums.add(code, -row.real(4));
                      else
                          read_alone.push_back({account, row.text(1), row.text(2)});
                  });
    // Each group's lines summed in the order of their ids, then added to their account as one.
    const auto line_amount = [&](const CurrencyConverter::DayRates* rates, const RowView& row) {
        // A home-currency line needs no day: its date is not even read.
        const double amount = row.real(0);
        return -(rates->is_home ? round_money(amount) : converter.convert(amount, *rates, row.utf8(1)));
    };
    if (read_alone.size() > kFewGroupsAlone) {
        // Many groups without figures (a file whose figures were never worked out): one pass over
        // the lines costs less than a look-up per group.
        QHash<QString, double> group_sums;
        const auto key = [](qint64 account, const QString& date, const QString& code) -> QString {
            return QString::number(account) + QLatin1Char('|') + date + QLatin1Char('|') + code;
        };
        for (const Group& group : read_alone)
            group_sums.insert(key(group.account, group.date, group.code), 0.0);
        db.query_each(QStringLiteral("SELECT amount, transaction_date, bank_account_id, nominal_code FROM "
                                     "bank_transactions WHERE nominal_code IS NOT NULL ORDER BY id"),
                      {}, [&](const RowView& row) {
                          const auto sum = group_sums.find(key(row.integer(2), row.text(1), row.text(3)));
                          if (sum != group_sums.end())
                              *sum += line_amount(rates_of_account.value(row.integer(2), &home), row);
                      });
        for (const Group& group : read_alone)
            sums.add(group.code, group_sums.value(key(group.account, group.date, group.code)));
    } else {
        for (const Group& group : read_alone) {
            const CurrencyConverter::DayRates* rates = rates_of_account.value(group.account, &home);
            double sum = 0.0;
            db.query_each(QStringLiteral("SELECT amount, transaction_date FROM bank_transactions WHERE "
                                         "bank_account_id = ? AND transaction_date = ? AND nominal_code = ? ORDER BY id"),
                          {group.account, group.date, group.code},
                          [&](const RowView& row) { sum += line_amount(rates, row); });
            sums.add(group.code, sum);
        }
    }
    for (const Group& group : empty_code) {
        if (!db.query(QStringLiteral("SELECT 1 FROM bank_transactions WHERE bank_account_id = ? AND "
                                     "transaction_date = ? AND nominal_code = '' LIMIT 1"),
                      {group.account, group.date})
                 .isEmpty()) {
            sums.name(std::string_view());
            break;
        }
    }
    sums.hand_over(balances, in_use);
}

// A journal line counts its debit when that is positive, else minus its credit.
const QString kLineAmount =
    QStringLiteral("CASE WHEN COALESCE(debit, 0) > 0 THEN debit ELSE -COALESCE(credit, 0) END");

// Every journal line by the page's rule, whatever its journal, without reading every line: the
// day totals hold each account's debits less credits of the journals the ledger counts; the
// lines of the year-end closings, which the ledger leaves out, and the few lines whose figure is
// not their debit less their credit (a debit and a credit both, a negative debit) are read on
// their own. Lines without a code count under the empty code, as do lines whose code is empty.
void _add_journal_lines(DatabaseService& db, const std::optional<QString>& only_code, QHash<QString, double>& balances,
                        QSet<QString>* in_use)
{
    // One account's figures come from the same reads as every account's, in the same order, so
    // that its sum is the same to the last bit; these reads are short whatever the book's size.
    CodeSums sums(only_code);
    db.query_each(QStringLiteral("SELECT account_code, debit, credit FROM journal_day_totals ORDER BY rowid"), {},
                  [&](const RowView& row) { sums.add(row.utf8(0), row.real(1) - row.real(2)); });
    // What the page's rule adds to the debit less the credit: the credit of a line counted by its
    // debit, minus the debit of a line counted by its credit.
    const QString uneven = schema::index(QStringLiteral("idx_journal_entry_lines_uneven")).where;
    db.query_each(QStringLiteral("SELECT COALESCE(l.account_code, ''), CASE WHEN COALESCE(l.debit, 0) > 0 "
                                 "THEN COALESCE(CAST(l.credit AS REAL), 0.0) ELSE -COALESCE(CAST(l.debit AS REAL), 0.0) END "
                                 "FROM journal_entry_lines l JOIN journal_entries e ON e.id = l.journal_entry_id "
                                 "WHERE (") +
                      uneven + QStringLiteral(") AND COALESCE(e.is_year_end, 0) = 0 ORDER BY l.account_code, l.id"),
                  {}, [&](const RowView& row) { sums.add(row.utf8(0), row.real(1)); });
    db.query_each(QStringLiteral("SELECT COALESCE(l.account_code, ''), ") + kLineAmount +
                      QStringLiteral(" FROM journal_entries e JOIN journal_entry_lines l ON l.journal_entry_id = e.id "
                                     "WHERE COALESCE(e.is_year_end, 0) <> 0 ORDER BY e.id, l.id"),
                  {}, [&](const RowView& row) { sums.add(row.utf8(0), row.real(1)); });

    QSet<QString> named;
    sums.hand_over(balances, &named);
    if (!in_use)
        return;
    // The day totals hold a line without a code under the empty code; only a stored empty code
    // names an account.
    if (named.remove(QString()) &&
        !db.query(QStringLiteral("SELECT 1 FROM journal_entry_lines WHERE account_code = '' LIMIT 1")).isEmpty())
        in_use->insert(QString());
    in_use->unite(named);
}

QHash<QString, double> _balances_of(DatabaseService& db, const std::optional<QString>& only_code, QSet<QString>* in_use)
{
    QHash<QString, double> balances;
    _add_journal_lines(db, only_code, balances, in_use);
    _add_bank_lines(db, only_code, balances, in_use);
    return balances;
}

QString _balance_text(DatabaseService& db, double balance)
{
    return format_money(balance, home_currency_symbol(db));
}

}  // namespace

QVector<Account> load_accounts(DatabaseService& db)
{
    return _accounts(db, QStringLiteral(" ORDER BY a.code"), {});
}

std::optional<Account> find_account(DatabaseService& db, const QString& code)
{
    const QVector<Account> accounts = _accounts(db, QStringLiteral(" WHERE a.code = ?"), {code});
    if (accounts.isEmpty())
        return std::nullopt;
    return accounts.first();
}

double calculate_account_balance(DatabaseService& db, const QString& code)
{
    return _balances_of(db, code, nullptr).value(code, 0.0);
}

bool is_zero_balance(double balance) { return std::fabs(balance) < 0.01; }

bool is_numeric_code(const QString& code)
{
    return !code.isEmpty() && std::all_of(code.cbegin(), code.cend(), [](QChar c) {
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    });
}

CodeRange get_category_range(const QString& category)
{
    if (const CoaCategory* standard = find_standard_coa_category(category))
        return {standard->range_from, standard->range_to};
    return {};
}

QString account_type_for_category(const QString& category)
{
    const CoaCategory* standard = find_standard_coa_category(category);
    return standard ? standard->account_type : QString();
}

const QStringList& account_type_choices()
{
    static const QStringList choices = {
        QStringLiteral("Asset"),   QStringLiteral("Liability"), QStringLiteral("Equity"), QStringLiteral("Revenue"),
        QStringLiteral("Expense"), QStringLiteral("Income"),    QStringLiteral("COS"),
    };
    return choices;
}

QString get_next_available_code(DatabaseService& db, const QString& category)
{
    const CodeRange range = get_category_range(category);
    QSet<int> taken;
    db.query_each(QStringLiteral("SELECT code FROM chart_of_accounts WHERE CAST(code AS INTEGER) BETWEEN ? AND ?"),
                  {range.start, range.end}, [&taken](const RowView& row) {
                      const QString code = row.text(0);
                      if (is_numeric_code(code))
                          taken.insert(code.toInt());
                  });
    for (int code = range.start; code <= range.end; ++code) {
        if (!taken.contains(code))
            return QString::number(code);
    }
    return QString::number(range.end + 1);
}

CategoryLists category_lists(const QVector<Account>& accounts)
{
    QHash<QString, int> counts;
    for (const Account& account : accounts)
        ++counts[account.category];
    QVector<const CoaCategory*> used;
    for (const CoaCategory& category : standard_coa_categories()) {
        if (counts.value(category.name) > 0)
            used.append(&category);
    }
    std::sort(used.begin(), used.end(), [](const CoaCategory* a, const CoaCategory* b) { return a->name < b->name; });

    CategoryLists lists;
    for (const CoaCategory* category : used) {
        const QString text = QStringLiteral("%1 (%2) [%3-%4]")
                                 .arg(category->name)
                                 .arg(counts.value(category->name))
                                 .arg(category->range_from)
                                 .arg(category->range_to);
        (category->profit_and_loss ? lists.profit_and_loss : lists.balance_sheet).append({category->name, text});
    }
    return lists;
}

QVector<Account> filter_accounts(const QVector<Account>& accounts, const QString& selected_category,
                                 const QString& search_text)
{
    const QString search = search_text.trimmed().toLower();
    QVector<Account> shown;
    for (const Account& account : accounts) {
        if (!selected_category.isEmpty() && account.category != selected_category)
            continue;
        if (!search.isEmpty() && !account.code.toLower().contains(search) && !account.name.toLower().contains(search))
            continue;
        shown.append(account);
    }
    return shown;
}

QStringList used_categories(DatabaseService& db)
{
    QStringList categories;
    db.query_each(QStringLiteral("SELECT DISTINCT category FROM chart_of_accounts "
                                 "WHERE category IS NOT NULL AND category <> '' ORDER BY category"),
                  {}, [&categories](const RowView& row) { categories.append(row.text(0)); });
    return categories;
}

namespace {

ShownResult _add_account(DatabaseService& db, const AccountForm& form)
{
    const QString error_title = QStringLiteral("Error");
    QString code = form.code.trimmed().toUpper();
    const QString category = form.category.isEmpty() ? db.get_category_from_code(code) : form.category;
    const QString type = form.type.isEmpty() ? DatabaseService::get_type_from_category(category) : form.type;
    if (code.isEmpty()) {
        if (category.isEmpty()) {
            return ShownResult::refused(error_title,
                                        QStringLiteral("Please select a category to auto-generate the account "
                                                       "code, or enter a code manually."));
        }
        code = get_next_available_code(db, category);
    }
    auto duplicate = [&]() -> std::optional<ShownResult> {
        const std::optional<Account> existing = find_account(db, code);
        if (!existing)
            return std::nullopt;
        return ShownResult::refused(
            QStringLiteral("Duplicate Code"),
            QStringLiteral("Account code '%1' already exists.\n\nExisting account: %1 - %2\n\n"
                           "Please choose a different code or edit the existing account.")
                .arg(code, existing->name));
    };
    if (auto refused = duplicate())
        return *refused;
    const QString name = form.name.trimmed();
    if (name.isEmpty())
        return ShownResult::refused(error_title, QStringLiteral("Account name cannot be empty."));
    if (category.isEmpty())
        return ShownResult::refused(error_title, QStringLiteral("Please select a category for the account."));

    try {
        db.execute(QStringLiteral("INSERT INTO chart_of_accounts (code, name, type, category, parent_code, "
                                  "is_active, is_locked, is_system) VALUES (?, ?, ?, ?, NULL, ?, ?, 0)"),
                   {code, name, _text_or_null(type), category, form.is_active ? 1 : 0, form.is_locked ? 1 : 0});
    } catch (const std::exception& error) {
        const QString reason = error_text(error);
        if (reason.contains(QLatin1String("UNIQUE constraint"))) {
            if (auto refused = duplicate())
                return *refused;
        } else if (reason.contains(QLatin1String("FOREIGN KEY constraint"))) {
            return ShownResult::failed(error_title,
                                       QStringLiteral("Invalid category or parent code.\n\n"
                                                      "Please ensure the category exists and is valid."));
        }
        return ShownResult::failed(error_title, QStringLiteral("Failed to add account:\n") + reason);
    }
    return ShownResult::done(QStringLiteral("Success"), QStringLiteral("Account added!"));
}

}  // namespace

ShownResult add_account(DatabaseService& db, const AccountForm& form)
{
    try {
        return _add_account(db, form);
    } catch (const std::exception& error) {
        return ShownResult::failed(QStringLiteral("Error"),
                                   QStringLiteral("Failed to add account:\n") + error_text(error));
    }
}

std::optional<UserMessage> edit_refusal(const Account& account)
{
    if (!account.locked())
        return std::nullopt;
    const QString kind = account.locked_by_dev ? QStringLiteral("developer") : QStringLiteral("system");
    return UserMessage::warning(
        QStringLiteral("Account Locked"),
        QStringLiteral("This account is locked by %1 and cannot be edited.\n\nCode: %2\nName: %3")
            .arg(kind, account.code, account.name));
}

ShownResult update_account(DatabaseService& db, const AccountForm& form)
{
    const QString error_title = QStringLiteral("Error");
    try {
        const std::optional<Account> account = find_account(db, form.code);
        if (!account)
            return ShownResult::failed(error_title, QStringLiteral("Account %1 no longer exists.").arg(form.code));
        if (const std::optional<UserMessage> refusal = edit_refusal(*account))
            return ShownResult::answered(false, *refusal);
        if (form.name.trimmed().isEmpty())
            return ShownResult::refused(error_title, QStringLiteral("Account name cannot be empty."));
        const QString category = form.category.isEmpty() ? db.get_category_from_code(form.code) : form.category;
        const CategoryLock category_lock(db, account->code);
        if (const std::optional<QString> locked = category_lock.refusal(account->code, account->category, category))
            return ShownResult::refused(QStringLiteral("Category Locked"), *locked);
        const QString type = form.type.isEmpty() ? DatabaseService::get_type_from_category(category) : form.type;
        db.execute(QStringLiteral("UPDATE chart_of_accounts SET name = ?, type = ?, category = ?, is_active = ?, "
                                  "is_locked = ?, parent_code = NULL WHERE code = ?"),
                   {form.name, _text_or_null(type), _text_or_null(category), form.is_active ? 1 : 0,
                    form.is_locked ? 1 : 0, form.code});
    } catch (const std::exception& error) {
        return ShownResult::failed(error_title, QStringLiteral("Failed to update account:\n") + error_text(error));
    }
    return ShownResult::done(QStringLiteral("Success"), QStringLiteral("Account updated!"));
}

std::optional<UserMessage> delete_refusal(DatabaseService& db, const QString& code)
{
    const QString title = QStringLiteral("Cannot Delete");
    const std::optional<Account> account = find_account(db, code);
    if (!account)
        return UserMessage::warning(title, QStringLiteral("Account %1 no longer exists.").arg(code));
    const double balance = calculate_account_balance(db, code);
    if (!is_zero_balance(balance)) {
        return UserMessage::warning(title, QStringLiteral("Account %1 has a balance of %2 and cannot be deleted.\n\n"
                                                          "Only accounts with zero balance can be deleted.")
                                               .arg(code, _balance_text(db, balance)));
    }
    if (account->locked_by_dev)
        return UserMessage::warning(
            title, QStringLiteral("Account %1 is locked by developer and cannot be deleted.").arg(code));
    if (account->is_locked)
        return UserMessage::warning(title, QStringLiteral("Account %1 is locked and cannot be deleted.").arg(code));
    // Balances of nothing are common (every account a closing emptied), and the store would
    // refuse the deletion with a bare foreign-key error.
    const QString uses = account_uses(db, code);
    if (!uses.isEmpty())
        return UserMessage::warning(title, QStringLiteral("Account %1 is still used by %2, so it cannot be deleted.")
                                               .arg(code, uses));
    return std::nullopt;
}

namespace {

struct ChartReference {
    QString table;
    QString column;
    QString words;  // what its rows are to the user
};

// Every column that refers to a chart code, found in the schema itself so a later table counts too.
QVector<ChartReference> _chart_references(DatabaseService& db)
{
    QVector<ChartReference> references;
    const Records tables =
        db.query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
                                "ORDER BY name"));
    for (const Record& table : tables) {
        const QString name = table.value(QStringLiteral("name")).toString();
        // The name comes from the schema, not from the user.
        const Records keys = db.query(QStringLiteral("PRAGMA foreign_key_list(\"") + name + QStringLiteral("\")"));
        for (const Record& key : keys) {
            if (key.value(QStringLiteral("table")).toString() != QLatin1String("chart_of_accounts"))
                continue;
            QString words;
            if (name == QLatin1String("journal_entry_lines"))
                words = QStringLiteral("journal lines");
            else if (name == QLatin1String("bank_transactions"))
                words = QStringLiteral("bank transactions");
            else if (name == QLatin1String("bank_accounts"))
                words = QStringLiteral("a bank account");
            else if (name == QLatin1String("chart_of_accounts"))
                words = QStringLiteral("sub-accounts");
            else if (name == QLatin1String("inventory_items"))
                words = QStringLiteral("items");
            else if (name.endsWith(QLatin1String("_lines")))
                words = QStringLiteral("document lines");
            else
                words = QString(name).replace(QLatin1Char('_'), QLatin1Char(' '));
            references.append({name, key.value(QStringLiteral("from")).toString(), words});
        }
    }
    return references;
}

}  // namespace

QString account_uses(DatabaseService& db, const QString& code)
{
    QVector<ChartReference> references = _chart_references(db);
    // Postings first, then what else may name an account.
    const QStringList order = {QStringLiteral("journal lines"), QStringLiteral("bank transactions"),
                               QStringLiteral("a bank account"), QStringLiteral("document lines"),
                               QStringLiteral("items"), QStringLiteral("sub-accounts")};
    const auto rank = [&order](const ChartReference& reference) {
        const int at = order.indexOf(reference.words);
        return at < 0 ? order.size() : at;
    };
    std::stable_sort(references.begin(), references.end(),
                     [&](const ChartReference& a, const ChartReference& b) { return rank(a) < rank(b); });
    QStringList uses;
    for (const ChartReference& reference : qAsConst(references)) {
        if (uses.contains(reference.words))
            continue;
        const QString sql =
            QStringLiteral("SELECT 1 FROM \"%1\" WHERE \"%2\" = ? LIMIT 1").arg(reference.table, reference.column);
        if (!db.query(sql, {code}).isEmpty())
            uses << reference.words;
    }
    if (uses.size() < 2)
        return uses.join(QString());
    const QString last = uses.takeLast();
    return uses.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

namespace {

// Whether an index of every row leads with the column, so that the column's distinct values can
// be stepped through rather than read row by row.
bool _is_indexed(DatabaseService& db, const QString& table, const QString& column)
{
    return !db.query(QStringLiteral("SELECT 1 FROM pragma_index_list(?) i JOIN pragma_index_info(i.name) c "
                                    "WHERE i.partial = 0 AND c.seqno = 0 AND c.name = ? LIMIT 1"),
                     {table, column})
                .isEmpty();
}

// The distinct values of the column, null left out.
void _add_distinct_values(DatabaseService& db, const ChartReference& reference, QSet<QString>& values)
{
    const auto add = [&values](const RowView& row) { values.insert(row.text(0)); };
    // The names come from the schema, not from the user.
    if (_is_indexed(db, reference.table, reference.column)) {
        // One step down the index per value: a table of a million lines naming a dozen accounts
        // takes a dozen steps.
        db.query_each(QStringLiteral("WITH RECURSIVE v(value) AS (SELECT (SELECT MIN(\"%2\") FROM \"%1\") UNION ALL "
                                     "SELECT (SELECT MIN(\"%2\") FROM \"%1\" WHERE \"%2\" > v.value) FROM v "
                                     "WHERE v.value IS NOT NULL) SELECT value FROM v WHERE value IS NOT NULL")
                          .arg(reference.table, reference.column),
                      {}, add);
        return;
    }
    db.query_each(QStringLiteral("SELECT DISTINCT \"%2\" FROM \"%1\" WHERE \"%2\" IS NOT NULL")
                      .arg(reference.table, reference.column),
                  {}, add);
}

}  // namespace

QString delete_button_refusal(const Account& account, const ChartFigures& figures, const QString& currency_symbol)
{
    if (account.locked_by_dev)
        return QStringLiteral("Cannot delete: Account is locked by developer");
    if (account.is_locked)
        return QStringLiteral("Cannot delete: Account is locked");
    const double balance = figures.balances.value(account.code, 0.0);
    if (!is_zero_balance(balance))
        return QStringLiteral("Cannot delete: Account has balance of ") + format_money(balance, currency_symbol);
    if (figures.in_use.contains(account.code))
        return QStringLiteral("Cannot delete: Account is in use");
    return QString();
}

ChartFigures chart_figures(DatabaseService& db)
{
    ChartFigures figures;
    figures.balances = _balances_of(db, std::nullopt, &figures.in_use);
    for (const ChartReference& reference : _chart_references(db)) {
        // Read with the balances.
        const auto is = [&reference](const char* table, const char* column) {
            return reference.table == QLatin1String(table) && reference.column == QLatin1String(column);
        };
        if (is("journal_entry_lines", "account_code") || is("bank_transactions", "nominal_code"))
            continue;
        _add_distinct_values(db, reference, figures.in_use);
    }
    return figures;
}

CategoryLock::CategoryLock(DatabaseService& db, const QString& only_code)
{
    const std::optional<Record> latest = YearEndClosingService(db).get_latest_year_end_closing();
    if (!latest)
        return;
    closing_ = latest->value(QStringLiteral("year_end_date")).toString();
    posted_ = accounts_posted_on_or_before(db, closing_, only_code);
}

std::optional<QString> CategoryLock::refusal(const QString& code, const QString& stored, const QString& wanted) const
{
    if (closing_.isEmpty() || stored.trimmed() == wanted.trimmed() || !posted_.contains(code.trimmed()))
        return std::nullopt;
    const QDate closing = QDate::fromString(closing_, QStringLiteral("yyyy-MM-dd"));
    return QStringLiteral("Account %1 has postings dated in a closed period (on or before %2), so its category "
                          "stays %3: another category would change the reports of a closed year.")
        .arg(code.trimmed(), closing.isValid() ? closing.toString(QStringLiteral("dd/MM/yyyy")) : closing_,
             stored.trimmed().isEmpty() ? QStringLiteral("empty") : stored.trimmed());
}

QString delete_question(const QString& code)
{
    return QStringLiteral(
               "Are you sure you want to delete account %1?\n\n"
               "This account has a zero balance and can be safely deleted.")
        .arg(code);
}

ShownResult delete_account(DatabaseService& db, const QString& code)
{
    try {
        db.execute(QStringLiteral("DELETE FROM chart_of_accounts WHERE code = ?"), {code});
    } catch (const std::exception& error) {
        return ShownResult::failed(QStringLiteral("Error"),
                                   QStringLiteral("Failed to delete account:\n") + error_text(error));
    }
    return ShownResult::done(QStringLiteral("Success"), QStringLiteral("Account deleted!"));
}

}  // namespace chart_of_accounts
