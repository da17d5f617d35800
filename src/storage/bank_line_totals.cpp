/*
 * Keeps two tables in step with bank_transactions through triggers: sums per account, day and
 * nominal code, and a count of changes per account. Small functions write SQL for a row named NEW
 * or OLD, and own_objects() and change_objects() gather it into the lists that kept_schema makes,
 * checks and drops. ensure() is the way in: count_bank_lines() fills the day totals, and from then
 * on the triggers carry each write over. They keep the line count and the sum themselves, but only
 * set debit, credit and postings to null, for other code to work out.
 */
#include "storage/bank_line_totals.h"

#include "storage/database.h"
#include "storage/kept_schema.h"
#include "storage/opening_progress.h"
#include "storage/text_numbers.h"

#include <QHash>
#include <QVariantList>

#include <algorithm>
#include <tuple>
#include <vector>

namespace bank_line_totals {

namespace {

// The SQL below spells this name out instead of inserting it, so a rename has to change both.
const char* const kTable = "bank_line_day_totals";

// The group of bank line `l` (NEW or OLD).
QString group_of(const QString& l)
{
    // The COALESCE calls have to match those of add_line, or a line without a date or code would
    // not find the group it was added to. A null account id compares as null and picks no row,
    // just as add_line stores none for it.
    return QStringLiteral("bank_account_id = %1.bank_account_id AND transaction_date = COALESCE(%1.transaction_date, '') "
                          "AND nominal_code = COALESCE(%1.nominal_code, '')")
        .arg(l);
}

// An amount as SQLite's sum reads it: text as a number, null as 0.
QString amount(const QString& l) { return QStringLiteral("COALESCE(CAST(%1.amount AS REAL), 0.0)").arg(l); }

// One bank line added to its group, or taken off it: the group's figures are to be worked out again.
QString add_line(const QString& l)
{
    // The first line of a group inserts a row with a count of 1 and no figures; a later one meets
    // the primary key and is added on. A group of 2 lines and 30.0 that gets a line of 5.0 becomes
    // 3 lines and 35.0, with its figures null again.
    return QStringLiteral("INSERT INTO bank_line_day_totals (bank_account_id, transaction_date, nominal_code, lines, "
                          "amount) SELECT %1.bank_account_id, COALESCE(%1.transaction_date, ''), "
                          "COALESCE(%1.nominal_code, ''), 1, %2 WHERE %1.bank_account_id IS NOT NULL "
                          "ON CONFLICT (bank_account_id, transaction_date, nominal_code) DO UPDATE SET "
                          "lines = lines + 1, amount = amount + excluded.amount, debit = NULL, credit = NULL, "
                          "postings = NULL; ")
        .arg(l, amount(l));
}

QString remove_line(const QString& l)
{
    // The subtraction has to come first, since the delete looks at the new count. Taking the last
    // line off (1 becomes 0) removes the row, and with it any tiny remainder that adding and
    // subtracting doubles has left in the amount.
    return QStringLiteral("UPDATE bank_line_day_totals SET lines = lines - 1, amount = amount - %2, debit = NULL, "
                          "credit = NULL, postings = NULL WHERE %1; DELETE FROM bank_line_day_totals WHERE %1 AND "
                          "lines <= 0; ")
        .arg(group_of(l), amount(l));
}

// The figures of the groups `where` picks are no longer right.
QString forget_figures(const QString& where)
{
    // Groups whose postings are null already are passed over, which saves writing them again. The
    // condition follows an AND without parentheses, so one that contains OR has to bring its own.
    return QStringLiteral("UPDATE bank_line_day_totals SET debit = NULL, credit = NULL, postings = NULL "
                          "WHERE postings IS NOT NULL AND %1; ")
        .arg(where);
}

// The groups of the bank accounts on code `r`.account_code on day `r`.entry_date, whose receipt
// and payment journals row `r` of receipt_payment_journal_days names.
QString receipt_day_groups(const QString& r)
{
    // An account without a code counts as having the code '', so it is found by a journal row
    // whose account_code is ''. One code may belong to several bank accounts; the groups of all of
    // them are picked.
    return QStringLiteral("transaction_date = %1.entry_date AND bank_account_id IN (SELECT id FROM bank_accounts "
                          "WHERE COALESCE(coa_code, '') = %1.account_code)")
        .arg(r);
}

// The groups whose lines a rate row `r` may convert: those of its effective date and later.
QString rate_day_groups(const QString& r)
{
    // The dates are compared as text, which puts year-month-day dates in order: a rate of
    // 2024-03-10 reaches the groups of 2024-03-10 and 2024-04-01 but not 2024-03-09. A rate
    // without a date becomes '' and reaches every group. The currency is not looked at, so
    // accounts in other currencies lose their figures too.
    return QStringLiteral("transaction_date >= COALESCE(%1.effective_date, '')").arg(r);
}

// Any of `columns` differs between OLD and NEW.
QString changed(const QStringList& columns)
{
    // IS NOT compares nulls as values: null to null is no change, null to 'x' is one, where <>
    // would give null and miss it. The test is needed because UPDATE OF fires when a column is
    // named in the SET, even if it is given the value it had.
    QStringList tests;
    for (const QString& column : columns)
        tests << QStringLiteral("OLD.%1 IS NOT NEW.%1").arg(column);
    return tests.join(QStringLiteral(" OR "));
}

// END follows the body directly, so each statement in the body has to finish with its own
// semicolon and blank. With a condition the text reads "CREATE TRIGGER name AFTER event WHEN
// condition BEGIN body END".
QString trigger(const QString& name, const QString& event, const QString& body, const QString& when = QString())
{
    const QString condition = when.isEmpty() ? QString() : QStringLiteral(" WHEN ") + when;
    return QStringLiteral("CREATE TRIGGER %1 AFTER %2%3 BEGIN %4END").arg(name, event, condition, body);
}

// The list is built on first use and shared afterwards. Its texts are also what a file's stored
// objects are compared with, so rewording one makes existing files count as out of date, and their
// next opening counts the lines again.
const KeptSchema& own_objects()
{
    static const KeptSchema objects = [] {
        KeptSchema list;
        // The three key columns refuse null because SQLite treats nulls in a key as different from
        // each other, and ON CONFLICT would then not find the group. The figures may be null,
        // which is how a group waits for them.
        list.push_back({QStringLiteral("table"), QLatin1String(kTable),
                        QStringLiteral("CREATE TABLE bank_line_day_totals (bank_account_id INTEGER NOT NULL, "
                                       "transaction_date TEXT NOT NULL, nominal_code TEXT NOT NULL, "
                                       "lines INTEGER NOT NULL, amount REAL NOT NULL, debit REAL, credit REAL, "
                                       "postings INTEGER, converted REAL, "
                                       "PRIMARY KEY (bank_account_id, transaction_date, nominal_code))")});
        const auto add = [&list](const char* name, const QString& event, const QString& body,
                                 const QString& when = QString()) {
            const QString text = QString::fromLatin1(name);
            list.push_back({QStringLiteral("trigger"), text, trigger(text, event, body, when)});
        };
        // A new description moves no line to another group and changes no sum, but it is listed so
        // that the group's figures are cleared.
        const QStringList line_columns = {QStringLiteral("bank_account_id"), QStringLiteral("transaction_date"),
                                          QStringLiteral("nominal_code"), QStringLiteral("amount"),
                                          QStringLiteral("description")};
        add("bank_line_totals_line_insert", QStringLiteral("INSERT ON bank_transactions"), add_line(QStringLiteral("NEW")));
        add("bank_line_totals_line_delete", QStringLiteral("DELETE ON bank_transactions"),
            remove_line(QStringLiteral("OLD")));
        // The old line is taken off before the new one is added, which covers a move between
        // groups as well as a new amount within one. A line of 20.0 recoded from 4000 to 5000
        // lowers the first group by 20.0 and raises the second. A group of one line is deleted and
        // inserted afresh.
        add("bank_line_totals_line_update",
            QStringLiteral("UPDATE OF %1 ON bank_transactions").arg(line_columns.join(QStringLiteral(", "))),
            remove_line(QStringLiteral("OLD")) + add_line(QStringLiteral("NEW")), changed(line_columns));

        const QStringList receipt_columns = {QStringLiteral("account_code"), QStringLiteral("entry_date"),
                                             QStringLiteral("reference")};
        add("bank_line_totals_receipt_insert", QStringLiteral("INSERT ON receipt_payment_journal_days"),
            forget_figures(receipt_day_groups(QStringLiteral("NEW"))));
        add("bank_line_totals_receipt_delete", QStringLiteral("DELETE ON receipt_payment_journal_days"),
            forget_figures(receipt_day_groups(QStringLiteral("OLD"))));
        // Both sides are cleared, because a row that moves to another day or code changes what
        // holds for the place it left and for the place it reaches.
        add("bank_line_totals_receipt_update",
            QStringLiteral("UPDATE OF %1 ON receipt_payment_journal_days").arg(receipt_columns.join(QStringLiteral(", "))),
            forget_figures(receipt_day_groups(QStringLiteral("OLD"))) +
                forget_figures(receipt_day_groups(QStringLiteral("NEW"))),
            changed(receipt_columns));

        const QStringList account_columns = {QStringLiteral("id"), QStringLiteral("coa_code"),
                                             QStringLiteral("currency")};
        // Lines may already stand under this id before its account row is there; their groups then
        // lose any figures they have.
        add("bank_line_totals_account_insert", QStringLiteral("INSERT ON bank_accounts"),
            forget_figures(QStringLiteral("bank_account_id = NEW.id")));
        add("bank_line_totals_account_delete", QStringLiteral("DELETE ON bank_accounts"),
            forget_figures(QStringLiteral("bank_account_id = OLD.id")));
        // Both ids are named so that a renumbered account clears the groups under its old id and
        // its new one.
        add("bank_line_totals_account_update",
            QStringLiteral("UPDATE OF %1 ON bank_accounts").arg(account_columns.join(QStringLiteral(", "))),
            forget_figures(QStringLiteral("bank_account_id IN (OLD.id, NEW.id)")), changed(account_columns));

        const QStringList rate_columns = {QStringLiteral("currency_code"), QStringLiteral("rate_to_default"),
                                          QStringLiteral("effective_date"), QStringLiteral("created_at")};
        add("bank_line_totals_rate_insert", QStringLiteral("INSERT ON exchange_rates"),
            forget_figures(rate_day_groups(QStringLiteral("NEW"))));
        add("bank_line_totals_rate_delete", QStringLiteral("DELETE ON exchange_rates"),
            forget_figures(rate_day_groups(QStringLiteral("OLD"))));
        // One statement covers both dates, in effect from the earlier one on: a rate moved from
        // 2024-03-10 to 2024-02-01 clears the groups from 2024-02-01. The parentheses keep the OR
        // together behind the AND that forget_figures puts before it.
        add("bank_line_totals_rate_update",
            QStringLiteral("UPDATE OF %1 ON exchange_rates").arg(rate_columns.join(QStringLiteral(", "))),
            forget_figures(QStringLiteral("(%1 OR %2)")
                               .arg(rate_day_groups(QStringLiteral("OLD")), rate_day_groups(QStringLiteral("NEW")))),
            changed(rate_columns));

        // The home currency is the last settings row's.
        const QStringList home_columns = {QStringLiteral("id"), QStringLiteral("default_currency")};
        // The condition 1 picks every group, since all figures are in the home currency, whatever
        // the account or day.
        add("bank_line_totals_home_insert", QStringLiteral("INSERT ON company_settings"),
            forget_figures(QStringLiteral("1")));
        add("bank_line_totals_home_delete", QStringLiteral("DELETE ON company_settings"),
            forget_figures(QStringLiteral("1")));
        add("bank_line_totals_home_update",
            QStringLiteral("UPDATE OF %1 ON company_settings").arg(home_columns.join(QStringLiteral(", "))),
            forget_figures(QStringLiteral("1")), changed(home_columns));
        return list;
    }();
    return objects;
}

const char* const kChangesTable = "bank_line_changes";

// One more change to the lines of the account of bank line `l` (NEW or OLD), when `also` holds.
QString count_change(const QString& l, const QString& also = QStringLiteral("1"))
{
    // The first change of an account inserts its row with 1, later ones raise it. `also` stands
    // behind an AND, so a condition with OR would need parentheses.
    return QStringLiteral("INSERT INTO bank_line_changes (bank_account_id, changes) SELECT %1.bank_account_id, 1 "
                          "WHERE %1.bank_account_id IS NOT NULL AND %2 ON CONFLICT (bank_account_id) DO UPDATE SET "
                          "changes = changes + 1; ")
        .arg(l, also);
}

// The changes of each account's lines, by what a register reads of them. Not an INTEGER PRIMARY
// KEY: an account id that is no whole number (another tool's) must not make the write fail.
const KeptSchema& change_objects()
{
    static const KeptSchema objects = [] {
        KeptSchema list;
        // UNIQUE is what ON CONFLICT (bank_account_id) in count_change relies on; without it
        // SQLite refuses the statement.
        list.push_back({QStringLiteral("table"), QLatin1String(kChangesTable),
                        QStringLiteral("CREATE TABLE bank_line_changes (bank_account_id INTEGER NOT NULL UNIQUE, "
                                       "changes INTEGER NOT NULL)")});
        const auto add = [&list](const char* name, const QString& event, const QString& body, const QString& when) {
            const QString text = QString::fromLatin1(name);
            list.push_back({QStringLiteral("trigger"), text, trigger(text, event, body, when)});
        };
        // The stored running balance and the attachment are not among them: the balances are
        // rewritten after every write, and neither decides which lines a register lists.
        const QStringList read_columns = {QStringLiteral("bank_account_id"), QStringLiteral("transaction_date"),
                                          QStringLiteral("description"), QStringLiteral("amount"),
                                          QStringLiteral("nominal_code")};
        add("bank_line_changes_insert", QStringLiteral("INSERT ON bank_transactions"), count_change(QStringLiteral("NEW")),
            QStringLiteral("NEW.bank_account_id IS NOT NULL"));
        add("bank_line_changes_delete", QStringLiteral("DELETE ON bank_transactions"), count_change(QStringLiteral("OLD")),
            QStringLiteral("OLD.bank_account_id IS NOT NULL"));
        // A line that stays in its account counts once, through OLD. One moved from account 1 to
        // account 2 counts once for each, as both registers change. A line that had no account
        // counts only for the one it gets.
        add("bank_line_changes_update",
            QStringLiteral("UPDATE OF %1 ON bank_transactions").arg(read_columns.join(QStringLiteral(", "))),
            count_change(QStringLiteral("OLD")) +
                count_change(QStringLiteral("NEW"), QStringLiteral("NEW.bank_account_id IS NOT OLD.bank_account_id")),
            changed(read_columns));
        return list;
    }();
    return objects;
}

}  // namespace

QStringList table_names() { return {QLatin1String(kTable), QLatin1String(kChangesTable)}; }

// The two lists are kept apart because ensure() renews them separately, so each question about an
// object has to be put to both.
bool is_own_object(const QString& type, const QString& name, const QString& sql)
{
    return kept_schema::is_own(own_objects(), type, name, sql) || kept_schema::is_own(change_objects(), type, name, sql);
}

bool has_own_name(const QString& type, const QString& name)
{
    return kept_schema::has_own_name(own_objects(), type, name) || kept_schema::has_own_name(change_objects(), type, name);
}

void drop(SqliteConnection& connection)
{
    kept_schema::drop(connection, own_objects());
    kept_schema::drop(connection, change_objects());
}

qint64 line_changes(DatabaseService& db, qint64 bank_account_id)
{
    // The account id is unique in the table, so at most one row is read, and the 0 stands when
    // there is none.
    qint64 changes = 0;
    db.query_each(QStringLiteral("SELECT changes FROM bank_line_changes WHERE bank_account_id = ?"), {bank_account_id},
                  [&changes](const RowView& row) { changes = row.integer(0); });
    return changes;
}

namespace {

// One row of the day totals while it is being counted. `day` and `nominal` are numbers that stand
// for texts in the two TextNumbers of count_bank_lines() and mean nothing without them.
struct Group {
    qint64 account;
    int day;
    int nominal;
    qint64 lines = 0;
    double amount = 0.0;
};

// The groups of the bank lines counted in one read of the table in its own order, never a line
// fetched at random; each group's amounts added in the order its lines are read.
void count_bank_lines(DatabaseService& db, OpeningStep& step)
{
    TextNumbers days;
    TextNumbers nominals;
    std::vector<Group> groups;
    // Maps an account with its day and code to a position in `groups`. Positions stay right when
    // the vector grows and moves its elements, which pointers would not.
    QHash<std::pair<qint64, quint64>, int> group_of;
    bool other_accounts = false;
    qint64 read = 0;
    db.query_each(QStringLiteral("SELECT typeof(bank_account_id) = 'integer', bank_account_id, "
                                 "COALESCE(transaction_date, ''), COALESCE(nominal_code, ''), ") +
                      amount(QStringLiteral("bank_transactions")) +
                      QStringLiteral(" FROM bank_transactions WHERE bank_account_id IS NOT NULL"),
                  {}, [&](const RowView& row) {
                      step.advance(++read);
                      // An id that is not stored as an integer cannot be told apart reliably as a
                      // qint64, so the row is only noted here and left to the SQL at the end.
                      if (row.integer(0) == 0) {
                          other_accounts = true;
                          return;
                      }
                      const qint64 account = row.integer(1);
                      const int day = days.number(row.utf8(2));
                      const int nominal = nominals.number(row.utf8(3));
                      // The day takes the upper 32 bits and the code the lower: day 3 and code 7
                      // give 3 * 4294967296 + 7 = 12884901895. The two cannot run into each other.
                      const std::pair<qint64, quint64> key(
                          account, (static_cast<quint64>(day) << 32) | static_cast<quint32>(nominal));
                      auto slot = group_of.constFind(key);
                      if (slot == group_of.constEnd()) {
                          // The size before the push is the position the new group gets, so the
                          // two steps have to keep this order.
                          slot = group_of.insert(key, static_cast<int>(groups.size()));
                          groups.push_back({account, day, nominal});
                      }
                      Group& group = groups[static_cast<size_t>(slot.value())];
                      ++group.lines;
                      group.amount += row.real(4);
                  });
    // The sort must wait until the reading is over, because it moves the groups and the positions
    // in the map stop being right. It follows the columns of the primary key, comparing the texts
    // and not their numbers.
    std::sort(groups.begin(), groups.end(), [&](const Group& a, const Group& b) {
        return std::make_tuple(a.account, days.text(a.day), nominals.text(a.nominal)) <
               std::make_tuple(b.account, days.text(b.day), nominals.text(b.nominal));
    });
    // The 5 is the number of columns named, and the values have to be added in the same order. The
    // columns not named start as null, so each group begins without figures.
    kept_schema::insert_rows(db, QStringLiteral("INSERT INTO bank_line_day_totals (bank_account_id, transaction_date, "
                                                "nominal_code, lines, amount) VALUES "),
                             5, static_cast<int>(groups.size()), [&](int row, QVariantList& values) {
                                 const Group& group = groups[static_cast<size_t>(row)];
                                 values << group.account << QString::fromUtf8(days.bytes(group.day))
                                        << QString::fromUtf8(nominals.bytes(group.nominal)) << group.lines
                                        << group.amount;
                             });
    // An account id that is no whole number (a file another tool wrote) keeps its own groups.
    if (other_accounts) {
        // total() gives 0.0 for a group whose amounts are all null, where sum() would give null
        // and the NOT NULL column would refuse it. Lines with a null id are left out, as in the
        // read above.
        db.execute(QStringLiteral("INSERT INTO bank_line_day_totals (bank_account_id, transaction_date, nominal_code, "
                                  "lines, amount) SELECT bank_account_id, COALESCE(transaction_date, ''), "
                                  "COALESCE(nominal_code, ''), count(*), total(CAST(amount AS REAL)) "
                                  "FROM bank_transactions WHERE typeof(bank_account_id) NOT IN ('integer', 'null') "
                                  "GROUP BY 1, 2, 3"));
    }
}

}  // namespace

void ensure(DatabaseService& db)
{
    kept_schema::ensure(db, own_objects(), QStringLiteral("bank_transactions"),
                        QStringLiteral("Adding the bank line day totals of the banking page..."),
                        QStringLiteral("Counting this book's bank lines by day for the banking page (once)..."),
                        [&db](OpeningStep& step) { count_bank_lines(db, step); });
    // Counts from now on: a reader compares two of them, never one with the lines.
    if (!kept_schema::is_current(db, change_objects())) {
        // No lines are counted here: the table starts empty, and line_changes() gives 0 until an
        // account's first write. A table that is already current is left alone, so its counts go
        // on from where they were.
        TransactionScope scope(db);
        kept_schema::make_again(db, change_objects());
        scope.commit();
    }
}

}  // namespace bank_line_totals
