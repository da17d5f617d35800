#include "storage/journal_totals.h"

#include "storage/database.h"
#include "storage/kept_schema.h"
#include "storage/opening_progress.h"
#include "storage/text_numbers.h"

#include <QByteArray>
#include <QHash>
#include <QStringList>
#include <QVariantList>

#include <algorithm>
#include <tuple>
#include <vector>

namespace journal_totals {

namespace {

const char* const kDayTotals = "journal_day_totals";
const char* const kReceiptPaymentDays = "receipt_payment_journal_days";

// The tests the ledger engine makes of a journal, on the row `j` (a table alias, NEW or OLD).
QString counted(const QString& j) { return QStringLiteral("COALESCE(%1.is_year_end, 0) = 0").arg(j); }
QString receipt_or_payment(const QString& j)
{
    return QStringLiteral("upper(substr(%1.reference, 1, 3)) IN ('RCP', 'PAY')").arg(j);
}
// An amount as the engine reads a column as a number: null as 0.
QString amount(const QString& value) { return QStringLiteral("COALESCE(CAST(%1 AS REAL), 0.0)").arg(value); }

// One line `l` (NEW or OLD) added to the totals of its journal's day, or taken off them.
QString add_line(const QString& l)
{
    return QStringLiteral(
               "INSERT INTO journal_day_totals (entry_date, account_code, debit, credit, lines) "
               "SELECT COALESCE(e.entry_date, ''), COALESCE(%1.account_code, ''), %2, %3, 1 FROM journal_entries e "
               "WHERE e.id = %1.journal_entry_id AND %4 ON CONFLICT (entry_date, account_code) DO UPDATE SET "
               "debit = debit + excluded.debit, credit = credit + excluded.credit, lines = lines + 1; "
               "INSERT INTO receipt_payment_journal_days (account_code, entry_date, reference, lines) "
               "SELECT COALESCE(%1.account_code, ''), COALESCE(e.entry_date, ''), e.reference, 1 FROM journal_entries e "
               "WHERE e.id = %1.journal_entry_id AND %5 ON CONFLICT (account_code, entry_date, reference) DO UPDATE SET "
               "lines = lines + 1; ")
        .arg(l, amount(l + QStringLiteral(".debit")), amount(l + QStringLiteral(".credit")), counted(QStringLiteral("e")),
             receipt_or_payment(QStringLiteral("e")));
}

QString remove_line(const QString& l)
{
    const QString day = QStringLiteral("(SELECT COALESCE(e.entry_date, '') FROM journal_entries e WHERE e.id = "
                                       "%1.journal_entry_id AND %2)")
                            .arg(l, counted(QStringLiteral("e")));
    const QString where = QStringLiteral("entry_date = %1 AND account_code = COALESCE(%2.account_code, '')").arg(day, l);
    const QString receipt_day = QStringLiteral("(SELECT COALESCE(e.entry_date, '') FROM journal_entries e WHERE e.id = "
                                               "%1.journal_entry_id AND %2)")
                                    .arg(l, receipt_or_payment(QStringLiteral("e")));
    const QString receipt_reference = QStringLiteral("(SELECT e.reference FROM journal_entries e WHERE e.id = "
                                                     "%1.journal_entry_id AND %2)")
                                          .arg(l, receipt_or_payment(QStringLiteral("e")));
    const QString receipt_where = QStringLiteral("account_code = COALESCE(%1.account_code, '') AND entry_date = %2 AND "
                                                 "reference = %3")
                                      .arg(l, receipt_day, receipt_reference);
    return QStringLiteral("UPDATE journal_day_totals SET debit = debit - %1, credit = credit - %2, lines = lines - 1 "
                          "WHERE %3; DELETE FROM journal_day_totals WHERE %3 AND lines <= 0; "
                          "UPDATE receipt_payment_journal_days SET lines = lines - 1 WHERE %4; "
                          "DELETE FROM receipt_payment_journal_days WHERE %4 AND lines <= 0; ")
        .arg(amount(l + QStringLiteral(".debit")), amount(l + QStringLiteral(".credit")), where, receipt_where);
}

// Every line of journal `j` (NEW or OLD; its lines found by its id) added to the totals of its
// day, or taken off them, when `when` holds; the same for its receipt or payment lines.
QString add_journal_days(const QString& j, const QString& when)
{
    return QStringLiteral(
               "INSERT INTO journal_day_totals (entry_date, account_code, debit, credit, lines) "
               "SELECT COALESCE(%1.entry_date, ''), COALESCE(l.account_code, ''), total(CAST(l.debit AS REAL)), "
               "total(CAST(l.credit AS REAL)), count(*) FROM journal_entry_lines l WHERE l.journal_entry_id = %1.id "
               "AND %2 AND %3 GROUP BY COALESCE(l.account_code, '') ON CONFLICT (entry_date, account_code) DO UPDATE SET "
               "debit = debit + excluded.debit, credit = credit + excluded.credit, lines = lines + excluded.lines; ")
        .arg(j, counted(j), when);
}

QString add_journal_receipts(const QString& j, const QString& when)
{
    return QStringLiteral(
               "INSERT INTO receipt_payment_journal_days (account_code, entry_date, reference, lines) "
               "SELECT COALESCE(l.account_code, ''), COALESCE(%1.entry_date, ''), %1.reference, count(*) "
               "FROM journal_entry_lines l WHERE l.journal_entry_id = %1.id AND %2 AND %3 "
               "GROUP BY COALESCE(l.account_code, '') ON CONFLICT (account_code, entry_date, reference) DO UPDATE SET "
               "lines = lines + excluded.lines; ")
        .arg(j, receipt_or_payment(j), when);
}

// The codes of journal `j`'s lines, and its lines on the code of the row being changed in `table`.
QString journal_codes(const QString& j)
{
    return QStringLiteral("(SELECT COALESCE(l.account_code, '') FROM journal_entry_lines l WHERE l.journal_entry_id = "
                          "%1.id)")
        .arg(j);
}
QString journal_lines_on(const QString& j, const char* table)
{
    return QStringLiteral("FROM journal_entry_lines l WHERE l.journal_entry_id = %1.id AND "
                          "COALESCE(l.account_code, '') = %2.account_code")
        .arg(j, QLatin1String(table));
}

QString remove_journal_days(const QString& j, const QString& when)
{
    const QString lines = journal_lines_on(j, kDayTotals);
    const QString where = QStringLiteral("entry_date = COALESCE(%1.entry_date, '') AND %2 AND %3").arg(j, counted(j), when);
    return QStringLiteral("UPDATE journal_day_totals SET debit = debit - (SELECT total(CAST(l.debit AS REAL)) %1), "
                          "credit = credit - (SELECT total(CAST(l.credit AS REAL)) %1), "
                          "lines = lines - (SELECT count(*) %1) WHERE %2 AND account_code IN %3; "
                          "DELETE FROM journal_day_totals WHERE %2 AND lines <= 0; ")
        .arg(lines, where, journal_codes(j));
}

QString remove_journal_receipts(const QString& j, const QString& when)
{
    const QString where = QStringLiteral("account_code IN %1 AND entry_date = COALESCE(%2.entry_date, '') AND "
                                         "reference = %2.reference AND %3 AND %4")
                              .arg(journal_codes(j), j, receipt_or_payment(j), when);
    return QStringLiteral("UPDATE receipt_payment_journal_days SET lines = lines - (SELECT count(*) %1) WHERE %2; "
                          "DELETE FROM receipt_payment_journal_days WHERE %2 AND lines <= 0; ")
        .arg(journal_lines_on(j, kReceiptPaymentDays), where);
}

QString trigger(const char* name, const QString& event, const QString& body)
{
    return QStringLiteral("CREATE TRIGGER %1 AFTER %2 BEGIN %3END").arg(QLatin1String(name), event, body);
}

const KeptSchema& own_objects()
{
    static const KeptSchema objects = [] {
        const QString table = QStringLiteral("table");
        const QString kind = QStringLiteral("trigger");
        // A journal moves when its id, its day or whether it counts changes; its receipt or
        // payment lines also when its reference does.
        const QString day_moves =
            QStringLiteral("(OLD.id IS NOT NEW.id OR OLD.entry_date IS NOT NEW.entry_date OR "
                           "(COALESCE(OLD.is_year_end, 0) = 0) IS NOT (COALESCE(NEW.is_year_end, 0) = 0))");
        const QString reference_moves = QStringLiteral(
            "(OLD.id IS NOT NEW.id OR OLD.entry_date IS NOT NEW.entry_date OR OLD.reference IS NOT NEW.reference)");
        const QString always = QStringLiteral("1");
        return KeptSchema{
            {table, QLatin1String(kDayTotals),
             QStringLiteral("CREATE TABLE journal_day_totals (entry_date TEXT NOT NULL, account_code TEXT NOT NULL, "
                            "debit REAL NOT NULL, credit REAL NOT NULL, lines INTEGER NOT NULL, "
                            "PRIMARY KEY (entry_date, account_code))")},
            {table, QLatin1String(kReceiptPaymentDays),
             QStringLiteral("CREATE TABLE receipt_payment_journal_days (account_code TEXT NOT NULL, "
                            "entry_date TEXT NOT NULL, reference TEXT NOT NULL, lines INTEGER NOT NULL, "
                            "PRIMARY KEY (account_code, entry_date, reference))")},
            {kind, QStringLiteral("journal_totals_line_insert"),
             trigger("journal_totals_line_insert", QStringLiteral("INSERT ON journal_entry_lines"),
                     add_line(QStringLiteral("NEW")))},
            {kind, QStringLiteral("journal_totals_line_delete"),
             trigger("journal_totals_line_delete", QStringLiteral("DELETE ON journal_entry_lines"),
                     remove_line(QStringLiteral("OLD")))},
            {kind, QStringLiteral("journal_totals_line_update"),
             trigger("journal_totals_line_update",
                     QStringLiteral("UPDATE OF journal_entry_id, account_code, debit, credit ON journal_entry_lines"),
                     remove_line(QStringLiteral("OLD")) + add_line(QStringLiteral("NEW")))},
            {kind, QStringLiteral("journal_totals_journal_insert"),
             trigger("journal_totals_journal_insert", QStringLiteral("INSERT ON journal_entries"),
                     add_journal_days(QStringLiteral("NEW"), always) + add_journal_receipts(QStringLiteral("NEW"), always))},
            {kind, QStringLiteral("journal_totals_journal_delete"),
             trigger("journal_totals_journal_delete", QStringLiteral("DELETE ON journal_entries"),
                     remove_journal_days(QStringLiteral("OLD"), always) +
                         remove_journal_receipts(QStringLiteral("OLD"), always))},
            {kind, QStringLiteral("journal_totals_journal_update"),
             trigger("journal_totals_journal_update",
                     QStringLiteral("UPDATE OF id, entry_date, is_year_end, reference ON journal_entries"),
                     remove_journal_days(QStringLiteral("OLD"), day_moves) +
                         remove_journal_receipts(QStringLiteral("OLD"), reference_moves) +
                         add_journal_days(QStringLiteral("NEW"), day_moves) +
                         add_journal_receipts(QStringLiteral("NEW"), reference_moves))},
        };
    }();
    return objects;
}

}  // namespace

QStringList table_names() { return {QLatin1String(kDayTotals), QLatin1String(kReceiptPaymentDays)}; }

bool is_own_object(const QString& type, const QString& name, const QString& sql)
{
    return kept_schema::is_own(own_objects(), type, name, sql);
}

bool has_own_name(const QString& type, const QString& name) { return kept_schema::has_own_name(own_objects(), type, name); }

namespace {

// A receipt or payment journal's lines on one code and day, by reference.
struct ReceiptDayKey {
    int code;
    int day;
    int reference;
    bool operator==(const ReceiptDayKey& other) const
    {
        return code == other.code && day == other.day && reference == other.reference;
    }
};

uint qHash(const ReceiptDayKey& key, uint seed = 0)
{
    return ::qHash((static_cast<quint64>(key.code) << 42) ^ (static_cast<quint64>(key.day) << 21) ^
                       static_cast<quint64>(key.reference),
                   seed);
}

// The place of each group of a day and a code, counted from 1 (0: none yet): a row of places per
// code, one per day, while that stays small, else a hash.
class GroupPlaces {
public:
    explicit GroupPlaces(int days) : days_(std::max(days, 1)), codes_in_rows_(std::max(1, kMostPlaces / days_)) {}
    int& place(int day, int code)
    {
        if (code < codes_in_rows_) {
            if (code >= static_cast<int>(rows_.size()))
                rows_.resize(static_cast<size_t>(code) + 1);
            std::vector<int>& row = rows_[static_cast<size_t>(code)];
            if (row.empty())
                row.assign(static_cast<size_t>(days_), 0);
            return row[static_cast<size_t>(day)];
        }
        return others_[(static_cast<quint64>(day) << 32) | static_cast<quint32>(code)];
    }

private:
    static constexpr int kMostPlaces = 4 * 1024 * 1024;
    int days_;
    int codes_in_rows_;
    std::vector<std::vector<int>> rows_;
    QHash<quint64, int> others_;
};

struct DayTotal {
    int day;
    int code;
    double debit = 0.0;
    double credit = 0.0;
    qint64 lines = 0;
};

// Whether a reference begins "RCP" or "PAY" in any letter case, as receipt_or_payment() asks
// of SQLite (upper() folds ASCII letters only), on its stored bytes.
bool is_receipt_or_payment_reference(std::string_view reference)
{
    if (reference.size() < 3)
        return false;
    char folded[3];
    for (int i = 0; i < 3; ++i)
        folded[i] = reference[i] >= 'a' && reference[i] <= 'z' ? static_cast<char>(reference[i] - 32) : reference[i];
    const std::string_view start(folded, 3);
    return start == "RCP" || start == "PAY";
}

// The journals by id, read in the order of their ids: a line finds its journal's place at once
// when the ids lie close together, else by a search.
class JournalPlaces {
public:
    void add(qint64 id) { ids_.push_back(id); }
    // Done adding: ids that leave few gaps get a table of places.
    void seal()
    {
        if (ids_.empty())
            return;
        const quint64 span = static_cast<quint64>(ids_.back()) - static_cast<quint64>(ids_.front());
        if (span >= 4 * static_cast<quint64>(ids_.size()) + 1024)
            return;
        first_ = ids_.front();
        place_of_.assign(static_cast<size_t>(span) + 1, -1);
        for (size_t i = 0; i < ids_.size(); ++i)
            place_of_[static_cast<size_t>(static_cast<quint64>(ids_[i]) - static_cast<quint64>(first_))] =
                static_cast<int>(i);
    }
    // The place of journal `id`, -1 for none.
    int place(qint64 id) const
    {
        if (!place_of_.empty()) {
            const quint64 offset = static_cast<quint64>(id) - static_cast<quint64>(first_);
            return id < first_ || offset >= place_of_.size() ? -1 : place_of_[static_cast<size_t>(offset)];
        }
        const auto found = std::lower_bound(ids_.begin(), ids_.end(), id);
        return found == ids_.end() || *found != id ? -1 : static_cast<int>(found - ids_.begin());
    }

private:
    std::vector<qint64> ids_;
    qint64 first_ = 0;
    std::vector<int> place_of_;
};

// The tables filled from the journals in one pass over their lines, in the order they are
// stored, each line's journal looked up in memory: what the journals hold is read before, through
// indexes a fraction of the table's size. A large book's lines are never fetched at random, nor
// read twice. The same groups and counts as the statements of the triggers' rules give; each
// group's sums added in the order its lines are read.
void count_journals(DatabaseService& db, OpeningStep& step)
{
    // Every journal: its day, whether the ledger counts it, and a receipt's or payment's
    // reference, in the order of their ids.
    struct Journal {
        int day;
        int reference;  // -1 for a journal neither receipt nor payment
        bool counted;
    };
    JournalPlaces places;
    std::vector<Journal> journals;
    TextNumbers days;
    TextNumbers references;
    TextNumbers codes;
    // Every journal's day, through the index of the journals by date, which holds their ids too:
    // a fraction of the table, read in date order.
    std::vector<std::pair<qint64, int>> dated;
    db.query_each(QStringLiteral("SELECT id, COALESCE(entry_date, '') FROM journal_entries"), {},
                  [&](const RowView& row) { dated.emplace_back(row.integer(0), days.number(row.utf8(1))); });
    std::sort(dated.begin(), dated.end());
    journals.reserve(dated.size());
    for (const auto& [id, day] : dated) {
        places.add(id);
        journals.push_back({day, -1, true});
    }
    dated = {};
    places.seal();
    // The closings the ledger leaves out, through the index of them.
    db.query_each(QStringLiteral("SELECT id FROM journal_entries WHERE COALESCE(is_year_end, 0) <> 0"), {},
                  [&](const RowView& row) {
                      const int place = places.place(row.integer(0));
                      if (place >= 0)
                          journals[static_cast<size_t>(place)].counted = false;
                  });
    // The receipts and payments, through the index of the references: a reference that begins
    // "RCP" or "PAY" in any letter case lies in one of these ranges (or is stored as bytes, after
    // every text).
    QStringList ranges = {QStringLiteral("reference >= X''")};
    QVariantList bounds;
    for (const char* prefix : {"RCP", "PAY"}) {
        for (int letters = 0; letters < 8; ++letters) {
            QByteArray from(prefix);
            for (int i = 0; i < 3; ++i) {
                if (letters & (1 << i))
                    from[i] = static_cast<char>(from[i] + 32);
            }
            QByteArray to = from;
            to[2] = static_cast<char>(to[2] + 1);
            ranges << QStringLiteral("(reference >= ? AND reference < ?)");
            bounds << QString::fromLatin1(from) << QString::fromLatin1(to);
        }
    }
    db.query_each(QStringLiteral("SELECT id, reference FROM journal_entries WHERE ") + ranges.join(QStringLiteral(" OR ")),
                  bounds, [&](const RowView& row) {
                      const std::string_view reference = row.utf8(1);
                      const int place = places.place(row.integer(0));
                      if (place >= 0 && is_receipt_or_payment_reference(reference))
                          journals[static_cast<size_t>(place)].reference = references.number(reference);
                  });
    std::vector<DayTotal> totals;
    GroupPlaces total_of(days.size());
    QHash<ReceiptDayKey, qint64> receipt_lines;
    qint64 read = 0;
    // Only a whole number names a journal: a line that names none counts nowhere.
    db.query_each(QStringLiteral("SELECT CASE WHEN typeof(journal_entry_id) = 'integer' THEN journal_entry_id END, "
                                 "COALESCE(account_code, ''), ") + amount(QStringLiteral("debit")) +
                      QStringLiteral(", ") + amount(QStringLiteral("credit")) + QStringLiteral(" FROM journal_entry_lines"),
                  {}, [&](const RowView& row) {
                      step.advance(++read);
                      if (row.is_null(0))
                          return;
                      const int place = places.place(row.integer(0));
                      if (place < 0)
                          return;
                      const Journal& journal = journals[static_cast<size_t>(place)];
                      const int code = codes.number(row.utf8(1));
                      if (journal.counted) {
                          int& group = total_of.place(journal.day, code);
                          if (group == 0) {
                              totals.push_back({journal.day, code});
                              group = static_cast<int>(totals.size());
                          }
                          DayTotal& total = totals[static_cast<size_t>(group) - 1];
                          total.debit += row.real(2);
                          total.credit += row.real(3);
                          ++total.lines;
                      }
                      if (journal.reference >= 0)
                          ++receipt_lines[{code, journal.day, journal.reference}];
                  });

    // Written in the tables' key order, so each insert lands at the end of its table.
    std::sort(totals.begin(), totals.end(), [&](const DayTotal& a, const DayTotal& b) {
        return std::make_tuple(days.text(a.day), codes.text(a.code)) <
               std::make_tuple(days.text(b.day), codes.text(b.code));
    });
    kept_schema::insert_rows(db, QStringLiteral("INSERT INTO journal_day_totals (entry_date, account_code, debit, "
                                                "credit, lines) VALUES "),
                             5, static_cast<int>(totals.size()), [&](int row, QVariantList& values) {
                                 const DayTotal& total = totals[static_cast<size_t>(row)];
                                 values << QString::fromUtf8(days.bytes(total.day))
                                        << QString::fromUtf8(codes.bytes(total.code)) << total.debit << total.credit
                                        << total.lines;
                             });
    std::vector<std::pair<ReceiptDayKey, qint64>> receipt_days(receipt_lines.keyValueBegin(),
                                                                receipt_lines.keyValueEnd());
    std::sort(receipt_days.begin(), receipt_days.end(), [&](const auto& a, const auto& b) {
        return std::make_tuple(codes.text(a.first.code), days.text(a.first.day), references.text(a.first.reference)) <
               std::make_tuple(codes.text(b.first.code), days.text(b.first.day), references.text(b.first.reference));
    });
    kept_schema::insert_rows(db, QStringLiteral("INSERT INTO receipt_payment_journal_days (account_code, entry_date, "
                                                "reference, lines) VALUES "),
                             4, static_cast<int>(receipt_days.size()), [&](int row, QVariantList& values) {
                                 const auto& [key, lines] = receipt_days[static_cast<size_t>(row)];
                                 values << QString::fromUtf8(codes.bytes(key.code))
                                        << QString::fromUtf8(days.bytes(key.day))
                                        << QString::fromUtf8(references.bytes(key.reference)) << lines;
                             });
}

}  // namespace

void rebuild(DatabaseService& db)
{
    TransactionScope scope(db);
    db.execute(QStringLiteral("DELETE FROM journal_day_totals"));
    db.execute(QStringLiteral("DELETE FROM receipt_payment_journal_days"));
    OpeningStep quiet(nullptr, db.connection(), QString(), 0);
    count_journals(db, quiet);
    scope.commit();
}

void drop(SqliteConnection& connection) { kept_schema::drop(connection, own_objects()); }

void ensure(DatabaseService& db)
{
    kept_schema::ensure(db, own_objects(), QStringLiteral("journal_entry_lines"),
                        QStringLiteral("Adding the journal day totals of the ledger's reports..."),
                        QStringLiteral("Counting this book's journals by day for the reports (once)..."),
                        [&db](OpeningStep& step) { count_journals(db, step); });
}

}  // namespace journal_totals
