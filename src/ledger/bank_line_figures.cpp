/*
 * Sums bank lines by bank account, day and nominal code, and keeps the sums in
 * bank_line_day_totals, where null postings mark a row still to be worked out. One entry point
 * hands groups to a caller, working out missing days in memory without storing them; the other
 * fills the missing rows in. Both go through a scan that loads the bank accounts first, then the
 * receipt and payment journal days, then the lines, because a line can be judged only against
 * journals already loaded. Days and codes travel as numbers from the caller's key tables and mean
 * nothing outside them.
 */
#include "ledger/bank_line_figures.h"

#include "ledger/currency_converter.h"
#include "ledger/receipt_payment_exclusion.h"
#include "ledger/scan_keys.h"
#include "storage/database.h"
#include "storage/opening_progress.h"
#include "storage/sql_marks.h"

#include <QHash>
#include <QStringList>

#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

namespace bank_line_figures {

namespace {

// Past this many days of bank accounts without figures, one pass over the period's lines
// costs less than reading each day on its own.
constexpr size_t kFewDays = 256;

// `account` is the id of the bank account, while `nominal` is a number handed out by the code
// table, not the code itself.
struct GroupKey {
    qint64 account = 0;
    int day = 0;
    int nominal = 0;
    bool operator==(const GroupKey& other) const
    {
        return account == other.account && day == other.day && nominal == other.nominal;
    }
};

// Different keys may share a hash, and equality then separates them. A field added to the key
// belongs in both.
struct GroupKeyHash {
    size_t operator()(const GroupKey& key) const
    {
        quint64 hash = static_cast<quint64>(key.account) * 0x9E3779B97F4A7C15ull;
        hash ^= (quint64(static_cast<quint32>(key.day)) << 20) + static_cast<quint32>(key.nominal) * 0xBF58476D1CE4E5B9ull;
        return static_cast<size_t>(hash ^ (hash >> 31));
    }
};

// Debit and credit are seen from the bank account: money in is debit. The ledger swaps the two for
// the nominal side.
struct Sums {
    double debit = 0.0;
    double credit = 0.0;
    qint64 postings = 0;
    // Every line with a nominal code, converted, with its sign: those that do not post too.
    double converted = 0.0;
    // Whether any line posts: a group of transfers or covered lines only gives the ledger nothing.
    bool posts = false;
};
using GroupSums = std::unordered_map<GroupKey, Sums, GroupKeyHash>;

// A day of one bank account, its date as stored.
struct AccountDay {
    qint64 account = 0;
    QString date;
};

// Reads bank lines and sums them into their groups by the engine's rules.
class LineScan {
public:
    // The key tables and the converter are held by reference and have to outlive the scan.
    // Accounts are read once here, so one added later is unknown to it.
    LineScan(DatabaseService& db, CurrencyConverter& converter, AccountCodeTable& codes, DayKeys& days)
        : db_(db), converter_(converter), codes_(codes), days_(days)
    {
        db_.query_each(QStringLiteral("SELECT id, coa_code, currency FROM bank_accounts"), {}, [this](const RowView& row) {
            // The exclusion asks about the account's code as stored, none as ''.
            accounts_.insert(row.integer(0), {codes_.number(row.utf8(1)), &converter_.day_rates(row.text(2))});
            // An account without a code is asked for as '', the same value `of_days` gets from
            // COALESCE; a NULL inside `IN` would match nothing.
            const QString coa = row.is_null(1) ? QString(QLatin1String("")) : row.text(1);
            if (!coa_codes_.contains(coa))
                coa_codes_ << coa;
        });
    }

    bool has_account(qint64 id) const { return accounts_.contains(id); }

    // Every line dated `from_date` to `to_date`; null dates for every line.
    GroupSums all(const QString& from_date, const QString& to_date)
    {
        GroupSums sums;
        // Without bank accounts the `IN` list below would be empty, and no line could be summed
        // anyway.
        if (accounts_.isEmpty())
            return sums;
        QStringList marks;
        QVariantList params;
        for (const QString& code : qAsConst(coa_codes_)) {
            marks << QStringLiteral("?");
            params << code;
        }
        QString journal_days = QStringLiteral("SELECT entry_date, account_code, reference FROM "
                                              "receipt_payment_journal_days WHERE account_code IN (%1)")
                                   .arg(marks.join(QStringLiteral(", ")));
        QString lines = QStringLiteral("SELECT bank_account_id, amount, nominal_code, transaction_date, description "
                                       "FROM bank_transactions WHERE nominal_code IS NOT NULL");
        QVariantList line_params;
        // The test is for a null string, not an empty one. The plus sign before transaction_date
        // in the SQL keeps SQLite from using an index on that column.
        if (!from_date.isNull()) {
            journal_days += QStringLiteral(" AND entry_date >= ? AND entry_date <= ?");
            params << from_date << to_date;
            // The whole table in id order: the date index would look up each row on its own.
            lines += QStringLiteral(" AND +transaction_date >= ? AND +transaction_date <= ?");
            line_params << from_date << to_date;
        }
        // The journal days go in first: a line read before its journal would not be seen as
        // covered and would be posted twice.
        db_.query_each(journal_days, params, [this](const RowView& row) { _add_journal_day(row); });
        db_.query_each(lines, line_params, [this, &sums](const RowView& row) { _add_line(row, sums); });
        return sums;
    }

    // The lines of each of `account_days`, through the index on account and date.
    GroupSums of_days(const std::vector<AccountDay>& account_days)
    {
        GroupSums sums;
        QHash<qint64, QString> coa_of;
        db_.query_each(QStringLiteral("SELECT id, COALESCE(coa_code, '') FROM bank_accounts"), {},
                       [&coa_of](const RowView& row) { coa_of.insert(row.integer(0), row.text(1)); });
        for (const AccountDay& day : account_days) {
            db_.query_each(QStringLiteral("SELECT entry_date, account_code, reference FROM receipt_payment_journal_days "
                                          "WHERE account_code = ? AND entry_date = ?"),
                           {coa_of.value(day.account), day.date},
                           [this](const RowView& row) { _add_journal_day(row); });
        }
        // A second loop, so that the journals of all the days are loaded before the first line is
        // judged. Ordering by id adds the amounts in the same order as the pass over the whole
        // table, which keeps floating-point sums alike.
        for (const AccountDay& day : account_days) {
            db_.query_each(QStringLiteral("SELECT bank_account_id, amount, nominal_code, transaction_date, description "
                                          "FROM bank_transactions WHERE bank_account_id = ? AND transaction_date = ? "
                                          "AND nominal_code IS NOT NULL ORDER BY id"),
                           {day.account, day.date}, [this, &sums](const RowView& row) { _add_line(row, sums); });
        }
        return sums;
    }

private:
    struct Account {
        int coa = 0;
        // Borrowed from the converter, so that a line needs no lookup by currency.
        const CurrencyConverter::DayRates* rates = nullptr;
    };

    // Day and code are keyed through the same tables as in `_add_line`; otherwise the coverage
    // test could not match them.
    void _add_journal_day(const RowView& row)
    {
        const std::string_view reference = row.utf8(2);
        exclusion_.add_journal_line(days_.key(row.utf8(0)), codes_.number(row.utf8(1)),
                                    exclusion_.add_reference(reference));
    }

    void _add_line(const RowView& row, GroupSums& sums)
    {
        // Lines of one account mostly follow one another.
        const qint64 id = row.integer(0);
        // The pointer stays valid because `accounts_` does not change after the constructor. An
        // unknown id leaves it null, so the next line is looked up again.
        if (!last_account_ || id != last_id_) {
            const auto found = accounts_.constFind(id);
            last_account_ = found == accounts_.constEnd() ? nullptr : &found.value();
            last_id_ = id;
            if (!last_account_)
                return;  // its bank account no longer exists
        }
        const Account& account = *last_account_;
        const std::string_view date = row.utf8(3);
        const int day = days_.key(date);
        const std::string_view nominal = row.utf8(2);
        const double amount = converter_.convert(row.real(1), *account.rates, date);
        // This creates the group even when the line turns out not to post. `refresh` relies on
        // that to store the converted total of a group holding only transfers or covered lines.
        Sums& group = sums[{id, day, codes_.number(nominal)}];
        group.converted += amount;
        // Transfers post through their journal.
        if (nominal == std::string_view("5001"))
            return;
        const std::string_view description = row.utf8(4);
        if (receipt_payment_utf8::is_description(description) && exclusion_.is_covered(day, account.coa, description))
            return;
        // Converted amounts of 100, -30 and 0 give debit 100, credit 30, postings 3 and converted
        // 70: a zero line moves no money but still counts as a posting.
        group.debit += amount > 0 ? amount : 0.0;
        group.credit += amount < 0 ? -amount : 0.0;
        ++group.postings;
        group.posts = true;
    }

    DatabaseService& db_;
    CurrencyConverter& converter_;
    AccountCodeTable& codes_;
    DayKeys& days_;
    // Journal days pile up here over the life of the scan; nothing clears them between calls.
    ReceiptPaymentExclusion exclusion_;
    QHash<qint64, Account> accounts_;
    QStringList coa_codes_;
    qint64 last_id_ = 0;
    const Account* last_account_ = nullptr;
};

// Leaves out `converted` and `posts`, so callers test `posts` before handing a group on.
Group group_of(const GroupKey& key, const Sums& sums)
{
    return {key.account, key.day, key.nominal, sums.debit, sums.credit, sums.postings};
}

}  // namespace

// Calls `take` for the groups dated from `from_date` to `to_date`, both included, and an empty
// `only_accounts` means every bank account. Groups are collected before the first call, because
// one missing row changes how its whole day is read. Worked-out groups come in hash order, so
// `take` must not depend on the sequence.
void for_each_group(DatabaseService& db, CurrencyConverter& converter, AccountCodeTable& codes, DayKeys& days,
                    const QString& from_date, const QString& to_date, const std::function<void(const Group&)>& take,
                    const QSet<qint64>& only_accounts)
{
    LineScan scan(db, converter, codes, days);
    std::vector<Group> stored;
    std::set<std::pair<qint64, int>> missing;
    std::vector<AccountDay> missing_days;
    QString sql = QStringLiteral("SELECT bank_account_id, transaction_date, nominal_code, debit, credit, postings "
                                 "FROM bank_line_day_totals WHERE transaction_date >= ? AND transaction_date <= ?");
    if (!only_accounts.isEmpty())
        sql += QStringLiteral(" AND bank_account_id IN (") + sql_marks(only_accounts.size()) + QLatin1Char(')');
    db.query_each(sql, QVariantList{from_date, to_date} + sql_params(only_accounts), [&](const RowView& row) {
                      const qint64 account = row.integer(0);
                      if (!scan.has_account(account))
                          return;
                      const int day = days.key(row.utf8(1));
                      if (row.is_null(5)) {
                          // Three missing nominal codes on one day of an account give three rows
                          // here but a single day to read.
                          if (missing.insert({account, day}).second)
                              missing_days.push_back({account, row.text(1)});
                          return;
                      }
                      stored.push_back({account, day, codes.number(row.utf8(2)), row.real(3), row.real(4),
                                        row.integer(5)});
                  });
    // With 257 or more missing days the whole period is summed again, stored groups included, so
    // `stored` is dropped. That pass knows nothing of `only_accounts`, hence the filter here.
    if (missing_days.size() > kFewDays) {
        for (const auto& [key, sums] : scan.all(from_date, to_date)) {
            if (sums.posts && (only_accounts.isEmpty() || only_accounts.contains(key.account)))
                take(group_of(key, sums));
        }
        return;
    }
    // A day worked out again is taken whole: a change to one group can leave its others stored.
    for (const Group& group : stored) {
        // If nominal 4000 is stored and 7500 is missing on the same day, the scan below returns
        // both, and taking the stored 4000 as well would count it twice.
        if (missing.count({group.bank_account_id, group.day}) == 0)
            take(group);
    }
    if (!missing_days.empty()) {
        // No account filter is needed: the missing days came from a query already limited to the
        // wanted accounts.
        for (const auto& [key, sums] : scan.of_days(missing_days)) {
            if (sums.posts)
                take(group_of(key, sums));
        }
    }
}

// Works out the rows whose postings are null and updates them in place. It inserts no rows, so a
// group has to be in the table already to be given figures.
void refresh(DatabaseService& db, OpeningProgress* progress)
{
    // Every opening asks: mostly nothing is missing.
    if (db.query(QStringLiteral("SELECT 1 FROM bank_line_day_totals WHERE postings IS NULL LIMIT 1")).isEmpty())
        return;
    qint64 groups = 0;
    // The count serves the progress display alone, so it is skipped when nobody is watching.
    if (progress) {
        db.query_each(QStringLiteral("SELECT COUNT(*) FROM bank_line_day_totals WHERE postings IS NULL"), {},
                      [&](const RowView& row) { groups = row.integer(0); });
    }
    OpeningStep step(progress, db.connection(),
                     QStringLiteral("Working out the ledger figures of this book's bank lines (once)..."), groups);
    // The reads and all the updates share one transaction, committed after the last row.
    TransactionScope scope(db);
    CurrencyConverter converter(db);
    AccountCodeTable codes;
    DayKeys days;
    LineScan scan(db, converter, codes, days);
    struct Missing {
        GroupKey key;
        // The account, date and nominal code as stored, in the order of the last three marks of
        // the UPDATE. The numbers in `key` serve only to find the sums.
        QVariantList where;
    };
    std::vector<Missing> rows;
    std::set<std::pair<qint64, int>> missing;
    std::vector<AccountDay> missing_days;
    db.query_each(QStringLiteral("SELECT bank_account_id, transaction_date, nominal_code FROM bank_line_day_totals "
                                 "WHERE postings IS NULL"),
                  {}, [&](const RowView& row) {
                      const qint64 account = row.integer(0);
                      if (!scan.has_account(account))
                          return;  // no line of a bank account that is gone posts
                      const int day = days.key(row.utf8(1));
                      rows.push_back({{account, day, codes.number(row.utf8(2))}, {account, row.text(1), row.text(2)}});
                      if (missing.insert({account, day}).second)
                          missing_days.push_back({account, row.text(1)});
                  });
    if (rows.empty())
        return;
    // Missing days can lie anywhere in the book, so the large case passes null dates and reads
    // every line.
    const GroupSums sums = missing_days.size() > kFewDays ? scan.all(QString(), QString()) : scan.of_days(missing_days);
    qint64 done = 0;
    // Goes through the missing rows rather than the sums, which can also hold groups of the same
    // days that already have figures.
    for (const Missing& row : rows) {
        step.advance(++done);
        const auto found = sums.find(row.key);
        // A group whose lines have no nominal code: nothing.
        const Sums group = found == sums.end() ? Sums{} : found->second;
        // Any number in postings, even 0, marks the row as worked out. A group of one transfer of
        // -50 is stored with debit 0, credit 0, postings 0 and converted -50.
        db.execute(QStringLiteral("UPDATE bank_line_day_totals SET debit = ?, credit = ?, postings = ?, converted = ? "
                                  "WHERE bank_account_id = ? AND transaction_date = ? AND nominal_code = ?"),
                   QVariantList{group.debit, group.credit, group.postings, group.converted} + row.where);
    }
    scope.commit();
}

}  // namespace bank_line_figures
