/*
 * Turns stored journals into table rows, a PDF table and CSV records, and reads CSV records back
 * into journals. Reading goes in stages: header names become column positions, records are
 * gathered into groups by date, reference and description, and a group is then checked, compared
 * with the stored journals and saved. The regular and the accountant's import share these stages
 * and differ in their checks, defaults and messages. Each opens one transaction and commits it
 * after the last group, so a return or an exception before that keeps nothing. JournalBook holds
 * what the checks share during one import. The table exports draw on one joined query and read its
 * columns by position.
 */
#include "services/journals/journal_csv.h"

#include "core/amount_cells.h"
#include "core/amount_text.h"
#include "core/app_clock.h"
#include "core/csv_columns.h"
#include "core/csv_reader.h"
#include "core/dates.h"
#include "core/error_text.h"
#include "core/import_checks.h"
#include "core/message_lists.h"
#include "ledger/account_lookups.h"
#include "ledger/year_end_closing.h"
#include "services/journals/journal_entry.h"
#include "services/journals/journal_list.h"
#include "storage/bulk_write.h"
#include "storage/database.h"
#include "storage/sql_marks.h"

#include <QDate>
#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>

#include <stdexcept>

namespace journals {

namespace {

QString _plain(double amount)
{
    // Two decimals and no thousands separator, so 1234.5 is written as "1234.50" and zero as
    // "0.00".
    return QString::asprintf("%.2f", amount);
}

// One row per line of the journals the condition keeps (a journal without lines gives one row
// with null line columns), newest first, lines in stored order.
template <typename RowFn>
void _for_each_journal_line(DatabaseService& db, const QString& condition, const QVariantList& params, RowFn row_fn)
{
    // The condition is pasted between the joins and the ordering, so it must be empty or a whole
    // WHERE clause, with its values as marks filled from `params`. Callers read the columns by
    // number (0 the journal id, 4 the line id, 8 and 9 the amounts), so a new column belongs at
    // the end. Ordering by journal id within a date keeps the lines of one journal together.
    db.query_each(QStringLiteral("SELECT je.id, je.entry_date, je.reference, je.description, jel.id, "
                                 "jel.account_code, coa.name, jel.description, jel.debit, jel.credit "
                                 "FROM journal_entries je "
                                 "LEFT JOIN journal_entry_lines jel ON jel.journal_entry_id = je.id "
                                 "LEFT JOIN chart_of_accounts coa ON coa.code = jel.account_code ")
                      + condition + QStringLiteral(" ORDER BY je.entry_date DESC, je.id DESC, jel.id"),
                  params, row_fn);
}

// `journal_count` may be null when the caller has no use for the number of journals.
TableRows _journal_rows(DatabaseService& db, const QString& condition, const QVariantList& params,
                        int* journal_count)
{
    TableRows rows;
    // A journal comes back once per line, so its id goes into a set: two journals of three lines
    // each give six rows and a count of 2.
    QSet<qint64> journals;
    _for_each_journal_line(db, condition, params, [&](const RowView& row) {
        journals.insert(row.integer(0));
        // A null line id marks a journal without lines. Its amounts are then written as 0.00
        // instead of being read from null columns.
        const bool has_line = !row.is_null(4);
        rows.append(QVariantList{row.text(1), row.text(2), row.text(3), row.text(5), row.text(6), row.text(7),
                                 _plain(has_line ? row.real(8) : 0.0), _plain(has_line ? row.real(9) : 0.0)});
    });
    if (journal_count)
        *journal_count = journals.size();
    return rows;
}

// Falls back to "My Company" in three cases: no settings record, a blank name, or a read that
// throws. The pdf can thus still be made when the settings cannot be read.
QString _company_name(DatabaseService& db)
{
    try {
        const std::optional<Record> settings = db.get_company_settings();
        const QString name =
            settings ? settings->value(QStringLiteral("business_name")).toString().trimmed() : QString();
        return name.isEmpty() ? QStringLiteral("My Company") : name;
    } catch (const std::exception&) {
        return QStringLiteral("My Company");
    }
}

// The pdf's date cell: dd/mm/yyyy when the stored date reads.
QString _shown_date(const QString& stored)
{
    // The length test keeps longer text, such as a date with a time behind it, away from the
    // parse. "2024-01-15" gives "15/01/2024", while ten characters that are no calendar day come
    // back unchanged.
    if (stored.size() == 10) {
        const QDate date = QDate::fromString(stored, QStringLiteral("yyyy-MM-dd"));
        if (date.isValid())
            return date.toString(QStringLiteral("dd/MM/yyyy"));
    }
    return stored;
}

// Just 1 takes the singular, so a count of 0 reads "0 entries".
QString _plural(int count, const QString& one, const QString& many)
{
    return count == 1 ? one : many;
}

// A column of -1 (not in the header) and a record that ends before the column both give an empty
// text, so callers need not test for either.
QString _cell(const QStringList& row, int column)
{
    return column >= 0 && column < row.size() ? row.at(column).trimmed() : QString();
}

// One journal as the file gives it, not yet checked. It can hold good lines and problems side by
// side when some of its records are bad, and is then refused as a whole. When it holds neither,
// its records named no account code and the imports pass over it.
struct ImportGroup {
    QString date;  // as written
    QString reference;
    QString description;
    QVector<JournalLine> lines;
    // What is wrong with its records' cells ("row 5: Debit '1O0' is not an amount"): the
    // journal is not imported. The first few are kept to be named, the others only counted.
    QStringList problems;
    // Can be larger than the list: eight bad records leave five texts in `problems` and 8 here,
    // and both go into the refusal.
    int problem_count = 0;

    void add_problem(const QString& problem)
    {
        if (problems.size() < kNamedProblems)
            problems.append(problem);
        ++problem_count;
    }
    static constexpr int kNamedProblems = 5;

    // Added up anew at each call, from the good lines alone. A bad record is missing from the sum,
    // so `problems` has to be looked at before the totals mean anything.
    double debit() const
    {
        double sum = 0.0;
        for (const JournalLine& line : lines)
            sum += line.debit;
        return sum;
    }
    double credit() const
    {
        double sum = 0.0;
        for (const JournalLine& line : lines)
            sum += line.credit;
        return sum;
    }
};

// Groups by (date as written, reference, description) in order of first appearance.
class GroupCollector {
public:
    // The reference points into the vector and holds only until the next call, which may append a
    // group and move the others. Use it for the record at hand and do not keep it.
    ImportGroup& group(const QString& date, const QString& reference, const QString& description)
    {
        // The separator keeps apart parts that would otherwise join to the same text, such as
        // reference "A1" with description "B" and reference "A" with description "1B". The date
        // counts as written, so "15/01/2024" and "2024-01-15" open two groups although they are
        // one day.
        const QString key = date + QChar(0x1f) + reference + QChar(0x1f) + description;
        auto found = index_.constFind(key);
        if (found != index_.constEnd())
            return groups_[*found];
        // The size is taken before the append, so it is the position the new group is about to
        // get.
        index_.insert(key, groups_.size());
        groups_.append(ImportGroup{date, reference, description, {}, {}});
        return groups_.last();
    }
    const QVector<ImportGroup>& groups() const { return groups_; }

private:
    QHash<QString, int> index_;
    QVector<ImportGroup> groups_;
};

// The stored date of a file's date text, day/month/year with "/" or "YYYY-MM-DD"; empty when it
// does not read or is no calendar day.
QString _file_date(const QString& text)
{
    return date_to_text(read_import_date(text, DayMonthYearSlash | YearMonthDayDash));
}

// What an import reads once rather than for every journal: the chart's accounts, the period
// lock, and the stored journals dated within the file's dates with their positive debits and
// credits, by (date, reference, description). The import adds what it stores.
class JournalBook {
public:
    // Being in the chart and being active are kept apart because the regular import asks for both
    // and the accountant's import for the first alone.
    struct Account {
        bool active = false;
        QString name;
        QString type;
    };

    // The accounts and today's date are taken once, so one import judges its groups by the same
    // chart and the same day, even when it runs past midnight. An account whose active flag is
    // null counts as inactive.
    explicit JournalBook(DatabaseService& db) : db_(db), period_lock_(db), today_(app_clock::now().date())
    {
        db.query_each(QStringLiteral("SELECT code, IFNULL(is_active, 0), name, type FROM chart_of_accounts"), {},
                      [this](const RowView& row) {
                          accounts_.insert(row.text(0), {row.integer(1) == 1, row.text(2), row.text(3)});
                      });
    }

    // Null for a code that is not in the chart; an inactive account is still returned, so the
    // caller must test `active` where it matters. The pointer leads into the hash, which is not
    // changed after the constructor, so it holds as long as the book does.
    const Account* account(const QString& code) const
    {
        const auto found = accounts_.constFind(code);
        return found == accounts_.constEnd() ? nullptr : &found.value();
    }
    // This test and the next take a date in its stored form, so `_file_date` must have read the
    // file's text first.
    bool is_locked(const QString& date) const { return period_lock_.is_locked(date); }
    bool is_far_ahead(const QString& date) const { return is_more_than_a_year_ahead(date_from_text(date), today_); }
    // A stored journal of the same date, reference and description (none counting as empty)
    // whose positive debits and credits each come within a penny of these, those stored earlier in
    // the import included. Found through the index of references and dates: only the few journals
    // of that reference and day are read, however many the book holds.
    bool is_duplicate(const QString& date, const QString& reference, const QString& description, double debit,
                      double credit) const
    {
        bool found = false;
        const auto look = [&](const QString& where, const QVariantList& params) {
            // The sums take positive amounts only, which makes them comparable with a group's
            // totals, where negative amounts were refused on reading. The `where` text must come
            // from this method alone, with the values passed as parameters.
            db_.query_each(QStringLiteral("SELECT coalesce(e.description, ''), "
                                          "(SELECT SUM(CASE WHEN l.debit > 0 THEN l.debit ELSE 0 END) FROM "
                                          "journal_entry_lines l WHERE l.journal_entry_id = e.id), "
                                          "(SELECT SUM(CASE WHEN l.credit > 0 THEN l.credit ELSE 0 END) FROM "
                                          "journal_entry_lines l WHERE l.journal_entry_id = e.id) "
                                          "FROM journal_entries e WHERE ") +
                               where,
                           params, [&](const RowView& row) {
                               // The margin absorbs the tiny errors of adding doubles: a total of
                               // 100.00 still matches a stored 100.00, but 100.02 does not. Both
                               // totals have to match. After the first match the remaining rows
                               // are passed over.
                               if (!found && row.text(0) == description && qAbs(row.real(1) - debit) < 0.01 &&
                                   qAbs(row.real(2) - credit) < 0.01)
                                   found = true;
                           });
        };
        // A journal without a reference can be stored with an empty text or with NULL, and "="
        // does not match NULL. An empty reference therefore needs the second search, while a given
        // one is settled by the first.
        look(QStringLiteral("e.reference = ? AND e.entry_date = ?"), {reference, date});
        if (!found && reference.isEmpty())
            look(QStringLiteral("e.reference IS NULL AND e.entry_date = ?"), {date});
        return found;
    }

private:
    DatabaseService& db_;
    PeriodLock period_lock_;
    const QDate today_;
    QHash<QString, Account> accounts_;
};

QString _duplicate_detail(const ImportGroup& group)
{
    // Handing the texts to one `arg` call fills the places in a single pass, so a "%2" typed in a
    // cell of the file is not taken for a place mark.
    return QStringLiteral("%1 - %2 - %3 (Dr: %4, Cr: %5)")
        .arg(echoed_cell(group.date), echoed_cell(group.reference), echoed_cell(group.description),
             _plain(group.debit()), _plain(group.credit()));
}

QString _entries(int count)
{
    return _plural(count, QStringLiteral("journal entry"), QStringLiteral("journal entries"));
}

QString _duplicate_details(const QStringList& duplicates)
{
    // The 10 in the heading and the 10 given to `listed_items` must stay the same number. Exactly
    // ten duplicates are listed in full, so the heading says "First 10" from the eleventh on.
    return (duplicates.size() <= 10 ? QStringLiteral("\n\nDuplicate entries:\n")
                                    : QStringLiteral("\n\nFirst 10 duplicates:\n")) +
           listed_items(duplicates, 10);
}

QString _duplicate_warning(int count)
{
    return QStringLiteral("⚠️ DUPLICATE WARNING: %1 duplicate %2 detected and skipped.").arg(count).arg(_entries(count));
}

// The columns an import reads, by header name.
struct ImportColumns {
    // Positions count from 0 within a record; -1 stands for a column the header does not have,
    // which `_cell` turns into an empty text.
    int date = -1;
    int reference = -1;
    int description = -1;
    int account = -1;
    int line_description = -1;
    int debit = -1;
    int credit = -1;

    bool complete() const { return date >= 0 && account >= 0 && (debit >= 0 || credit >= 0); }
};

// The columns by the header row's names, all read when present: Date, Account Code and one of
// Debit and Credit are needed (`complete`); Account Name and any other column are not read.
// `doubled` is the refusal of a file that names one of them twice.
ImportColumns _import_columns(const QStringList& headers, QString& doubled)
{
    QVector<CsvColumn> wanted;
    for (const char* name : {"Date", "Reference", "Description", "Account Code", "Line Description", "Debit", "Credit"})
        wanted.append({QString::fromLatin1(name), false});
    const CsvHeaderReading reading = read_csv_header(headers, wanted);
    // Callers must look at this message before they use the positions, and stop when it is not
    // empty.
    doubled = reading.message;
    const CsvColumns& file = reading.columns;
    ImportColumns found;
    found.date = file.index(QStringLiteral("Date"));
    found.reference = file.index(QStringLiteral("Reference"));
    found.description = file.index(QStringLiteral("Description"));
    found.account = file.index(QStringLiteral("Account Code"));
    found.line_description = file.index(QStringLiteral("Line Description"));
    found.debit = file.index(QStringLiteral("Debit"));
    found.credit = file.index(QStringLiteral("Credit"));
    return found;
}

// How the two imports read their records.
struct ImportReading {
    // A record must reach every present amount column too, not only both when both exist.
    bool needs_every_amount = false;
    // "£" and "$" are dropped from amounts besides the thousands commas.
    bool drops_currency_signs = true;
    // What a file without the column (or a record too short for it) gives; null keeps it empty.
    QString default_reference;
    QString default_description;
};

// The line of a record: each amount read as the journal dialog's fields take it (0.00 to
// 999,999,999.99, pence exact, a blank cell 0), or what is wrong with the record.
struct ImportLine {
    JournalLine line;
    QString problem;
};

ImportLine _import_line(const QStringList& row, int line_number, const ImportColumns& columns,
                        const ImportReading& reading)
{
    ImportLine read;
    const QString signs = reading.drops_currency_signs ? QStringLiteral("£$") : QString();
    const AmountReading debit =
        read_amount_cell(QStringLiteral("Debit"), _cell(row, columns.debit), AmountRule::NotNegative, signs);
    const AmountReading credit =
        read_amount_cell(QStringLiteral("Credit"), _cell(row, columns.credit), AmountRule::NotNegative, signs);
    const QString at = QStringLiteral("row %1: ").arg(line_number);
    const QString too_long = cell_length_error(QStringLiteral("Line Description"), _cell(row, columns.line_description),
                                               cell_limits::kDescription);
    // One problem is named per record, the first found in the order debit, credit, line
    // description. The line is filled in all the same, with 0.0 for an amount that did not read,
    // so the caller must test `problem` before using it.
    if (!debit.value)
        read.problem = at + debit.error;
    else if (!credit.value)
        read.problem = at + credit.error;
    else if (!too_long.isEmpty())
        read.problem = at + too_long;
    read.line.debit = debit.value.value_or(0.0);
    read.line.credit = credit.value.value_or(0.0);
    read.line.account_code = _cell(row, columns.account);
    read.line.description = _cell(row, columns.line_description);
    return read;
}

// The records in groups by (date as written, reference, description); a record too short for
// the columns it needs, or without a date, is skipped; one without an account code opens its
// group and adds no line.
QVector<ImportGroup> _import_groups(const QVector<QStringList>& rows, const ImportColumns& columns,
                                    const ImportReading& reading)
{
    // The highest position a record has to reach. With Date at 0, Account Code at 3, Debit at 6
    // and Credit at 7 it becomes 7, so a record of seven cells is skipped. With Debit as the one
    // amount column and the flag off it stays 3, and a record that ends before Debit counts as a
    // blank amount.
    int needed = qMax(columns.date, columns.account);
    if (reading.needs_every_amount || (columns.debit >= 0 && columns.credit >= 0))
        needed = qMax(needed, qMax(columns.debit, columns.credit));
    const auto text_or_default = [](const QStringList& row, int column, const QString& fallback) {
        // The default replaces a cell that is not there, not one that is blank: where the file has
        // a Reference column, a blank cell in it gives an empty reference and not "ACC-YE". A null
        // default turns this off, which is why the test is for null and not for empty.
        if (!fallback.isNull() && (column < 0 || column >= row.size()))
            return fallback;
        return _cell(row, column);
    };
    GroupCollector collector;
    for (int index = 0; index < rows.size(); ++index) {
        const QStringList& row = rows.at(index);
        if (row.size() <= needed)
            continue;
        const QString date = _cell(row, columns.date);
        if (date.isEmpty())
            continue;
        // The defaults are applied before the grouping, so they are part of the group's key and
        // records without the column can fall into one journal.
        const QString reference = text_or_default(row, columns.reference, reading.default_reference);
        const QString description = text_or_default(row, columns.description, reading.default_description);
        ImportGroup& group = collector.group(date, reference, description);
        // The header is line 1 of the file.
        const ImportLine read = _import_line(row, index + 2, columns, reading);
        QString too_long = cell_length_error(QStringLiteral("Reference"), reference, cell_limits::kName);
        if (too_long.isEmpty())
            too_long = cell_length_error(QStringLiteral("Description"), description, cell_limits::kDescription);
        // A record adds at most one problem, and an overlong reference or description is named
        // ahead of a bad amount. Problems are noted even when the account code is blank. One bad
        // record marks the whole group, because a journal posted without one of its lines would
        // differ from the file.
        if (!too_long.isEmpty())
            group.add_problem(QStringLiteral("row %1: ").arg(index + 2) + too_long);
        else if (!read.problem.isEmpty())
            group.add_problem(read.problem);
        else if (!read.line.account_code.isEmpty())
            group.lines.append(read.line);
    }
    return collector.groups();
}

// Why a group read from a file is no journal: a cell that is no amount, or no amount at all
// (the journal dialog wants two lines with amounts); empty when it may be checked further.
QString _group_refusal(const ImportGroup& group)
{
    // This comes before the totals, which leave out the bad records. A journal with one unreadable
    // credit would otherwise be reported as not balanced, hiding the cell that caused it.
    if (!group.problems.isEmpty())
        return QStringLiteral("is not imported: ") + listed_items(group.problems, ImportGroup::kNamedProblems,
                                                                  QStringLiteral("; "), QString(), group.problem_count);
    // Comparing doubles with exactly 0.0 works here because negative amounts are refused on
    // reading: amounts cannot cancel out, so a sum is zero when each of its amounts is.
    if (group.debit() == 0.0 && group.credit() == 0.0)
        return QStringLiteral("has no amounts");
    return QString();
}

ImportOutcome cancelled_outcome()
{
    // A fresh outcome leaves behind the messages and the count gathered before the cancel, which
    // would speak of journals that are not kept.
    ImportOutcome outcome;
    outcome.cancelled = true;
    return outcome;
}

UserMessage _no_groups_message()
{
    return UserMessage::warning(QStringLiteral("Import Error"), QStringLiteral("No valid journal entries found in CSV."));
}

}  // namespace

const QStringList& journal_csv_headers()
{
    // `_journal_rows` and `journal_sample_rows` fill their cells in this order, so a change here
    // must be made in both. The import finds its columns by name and does not depend on the order.
    static const QStringList headers = {QStringLiteral("Date"),         QStringLiteral("Reference"),
                                        QStringLiteral("Description"),  QStringLiteral("Account Code"),
                                        QStringLiteral("Account Name"), QStringLiteral("Line Description"),
                                        QStringLiteral("Debit"),        QStringLiteral("Credit")};
    return headers;
}

const QStringList& accountant_csv_headers()
{
    // The order followed by `accountant_ye_journal_records` and `all_accountant_ye_rows`. Unlike
    // the regular headers it has no account name and puts the line description last.
    static const QStringList headers = {QStringLiteral("Journal Type"), QStringLiteral("Date"),
                                        QStringLiteral("Reference"),    QStringLiteral("Description"),
                                        QStringLiteral("Account Code"), QStringLiteral("Debit"),
                                        QStringLiteral("Credit"),       QStringLiteral("Line Description")};
    return headers;
}

TableRows journal_export_rows(DatabaseService& db, const QVector<qint64>& ids, int* journal_count)
{
    // An empty list is answered here, so the query is not built with an empty IN list, and the
    // count is set to 0 so that the caller's variable does not keep an old value. Otherwise the
    // rows come newest first, not in the order of `ids`, and an id without a journal adds nothing.
    if (ids.isEmpty()) {
        if (journal_count)
            *journal_count = 0;
        return {};
    }
    return _journal_rows(db, QStringLiteral("WHERE je.id IN (") + sql_marks(ids.size()) + QLatin1Char(')'),
                         sql_params(ids), journal_count);
}

TableRows all_journal_rows(DatabaseService& db)
{
    // Without a condition the query keeps the whole journal table, journals without lines
    // included.
    return _journal_rows(db, QString(), {}, nullptr);
}

QString export_summary(int journals, int lines)
{
    return QStringLiteral("Exported %1 journal %2 with %3 %4.")
        .arg(journals)
        .arg(_plural(journals, QStringLiteral("entry"), QStringLiteral("entries")))
        .arg(lines)
        .arg(_plural(lines, QStringLiteral("line"), QStringLiteral("lines")));
}

PdfTable journal_pdf_table(DatabaseService& db, const QVector<qint64>& ids, const QString& currency_sign)
{
    PdfTable table;
    const QString company = _company_name(db);
    // Without ids the table goes back as it is, with neither rows nor a title.
    if (ids.isEmpty())
        return table;
    QString first;
    QString last;
    QSet<qint64> journals;
    _for_each_journal_line(
        db, QStringLiteral("WHERE je.id IN (") + sql_marks(ids.size()) + QLatin1Char(')'), sql_params(ids),
        [&](const RowView& row) {
            journals.insert(row.integer(0));
            const QString date = row.text(1);
            // Dates stored as yyyy-MM-dd sort as text in calendar order, so the first and last day
            // are found by plain comparison. A journal without a date is kept in the rows but
            // takes no part in the period.
            if (!date.isEmpty()) {
                if (first.isEmpty() || date < first)
                    first = date;
                if (last.isEmpty() || date > last)
                    last = date;
            }
            const bool has_line = !row.is_null(4);
            table.rows.append(QVariantList{_shown_date(date), row.text(2), row.text(3), row.text(5), row.text(6),
                                           row.text(7),
                                           QString(format_money(has_line ? row.real(8) : 0.0, currency_sign)),
                                           QString(format_money(has_line ? row.real(9) : 0.0, currency_sign))});
        });
    table.journals = journals.size();
    table.title = company + QStringLiteral("\nJournal Entries");
    const QDate first_date = QDate::fromString(first, QStringLiteral("yyyy-MM-dd"));
    const QDate last_date = QDate::fromString(last, QStringLiteral("yyyy-MM-dd"));
    // Both ends must read as dates for the period line to be added; otherwise the title stops
    // after "Journal Entries".
    if (first_date.isValid() && last_date.isValid()) {
        table.title += QStringLiteral("\nPeriod: %1 to %2 (%3 %4)")
                           .arg(first_date.toString(QStringLiteral("dd/MM/yyyy")),
                                last_date.toString(QStringLiteral("dd/MM/yyyy")))
                           .arg(ids.size())
                           .arg(_plural(ids.size(), QStringLiteral("entry"), QStringLiteral("entries")));
    }
    return table;
}

TableRows journal_sample_rows()
{
    // The rows of a journal repeat its date, reference and description letter for letter, since
    // that is what joins records into one group on import. Each journal balances: 1000.00 against
    // 1000.00, then 500.00 against 500.00.
    return {
        {QStringLiteral("15/01/2024"), QStringLiteral("J001"), QStringLiteral("Opening Balance Entry"),
         QStringLiteral("1000"), QStringLiteral("Sales Account"), QStringLiteral("Opening balance"),
         QStringLiteral("1000.00"), QStringLiteral("0.00")},
        {QStringLiteral("15/01/2024"), QStringLiteral("J001"), QStringLiteral("Opening Balance Entry"),
         QStringLiteral("2000"), QStringLiteral("Bank Account"), QStringLiteral("Opening balance"),
         QStringLiteral("0.00"), QStringLiteral("1000.00")},
        {QStringLiteral("01/02/2024"), QStringLiteral("J002"), QStringLiteral("Adjustment Entry"),
         QStringLiteral("5000"), QStringLiteral("Expense Account"), QStringLiteral("Monthly adjustment"),
         QStringLiteral("500.00"), QStringLiteral("0.00")},
        {QStringLiteral("01/02/2024"), QStringLiteral("J002"), QStringLiteral("Adjustment Entry"),
         QStringLiteral("6000"), QStringLiteral("Accruals Account"), QStringLiteral("Monthly adjustment"),
         QStringLiteral("0.00"), QStringLiteral("500.00")},
    };
}

QString journal_sample_file_name()
{
    return QStringLiteral("journals_sample.csv");
}

bool is_accountant_file(const QStringList& headers, const QVector<QStringList>& rows)
{
    const int column =
        read_csv_header(headers, {{QStringLiteral("Journal Type"), false}}).columns.index(QStringLiteral("Journal Type"));
    // The first record decides for the whole file. A file without the column or without records,
    // or whose first record ends before the column, is not taken as an accountant's.
    if (column < 0 || rows.isEmpty() || column >= rows.first().size())
        return false;
    // Letter case does not count and the two parts may stand anywhere. "Accountant journal for
    // YE", as the exports here write it, passes, and so does "Accountant year end", because "year"
    // contains "ye".
    const QString type = rows.first().at(column).trimmed().toLower();
    return type.contains(QStringLiteral("accountant")) && type.contains(QStringLiteral("ye"));
}

namespace {

// Why a group of the regular import cannot be posted, or empty; `stored_date` takes its date.
QString _regular_group_error(const ImportGroup& group, const JournalBook& book, QString& stored_date)
{
    const QString date = echoed_cell(group.date);
    const QString ref_text = QStringLiteral("(Ref: %1)").arg(echoed_cell(group.reference));
    // The checks stop at the first failure, so a group yields one message. Their order matters:
    // the totals need cells that read, and the future and lock tests need a date that reads.
    if (const QString refusal = _group_refusal(group); !refusal.isEmpty())
        return QStringLiteral("Journal entry for %1 %2 %3").arg(date, ref_text, refusal);
    const double debit = group.debit();
    const double credit = group.credit();
    // The margin is there because sums of doubles are not exact: three lines of 0.10 do not add up
    // to exactly 0.30. A journal that is out by 0.02 is refused.
    if (qAbs(debit - credit) > 0.01)
        return QStringLiteral("Journal entry for %1 %2 is not balanced. Dr: %3, Cr: %4")
            .arg(date, ref_text, _plain(debit), _plain(credit));
    // Filled before the remaining checks, so it can hold a date although an error is returned. The
    // caller should use it only when the result is empty.
    stored_date = _file_date(group.date);
    if (stored_date.isEmpty())
        return QStringLiteral("Invalid date format for %1").arg(date);
    if (book.is_far_ahead(stored_date))
        return future_date_error(QStringLiteral("Journal date"), group.date);
    if (book.is_locked(stored_date))
        return QStringLiteral("Journal date %1 is locked (on or before year-end closing date)").arg(date);
    for (const JournalLine& line : group.lines) {
        const JournalBook::Account* account = book.account(line.account_code);
        // A code missing from the chart gives a null pointer, so that test has to come before
        // `active` is read.
        if (!account || !account->active)
            return QStringLiteral("Account code '%1' not found or inactive in journal %2 %3")
                .arg(echoed_cell(line.account_code), date, ref_text);
        if (is_control_account(line.account_code, account->name, account->type))
            return QStringLiteral("Cannot post to control account '%1' in journal %2 %3")
                .arg(line.account_code, date, ref_text);
    }
    return {};
}

UserMessage _regular_import_message(int imported, const QStringList& errors, const QStringList& duplicates)
{
    QString text = QStringLiteral("Imported %1 %2.")
                       .arg(imported)
                       .arg(_plural(imported, QStringLiteral("journal entry"), QStringLiteral("journal entries")));
    if (!errors.isEmpty()) {
        text += QStringLiteral("\n\n%1 error(s) occurred:\n").arg(errors.size()) +
                listed_items(errors, 10, QStringLiteral("\n"), QStringLiteral(" errors"));
    }
    if (!duplicates.isEmpty()) {
        text += QStringLiteral("\n\n") + _duplicate_warning(duplicates.size()) + _duplicate_details(duplicates)
                + QStringLiteral("\n\nDuplicates are skipped to prevent duplicate entries in your records.");
    }
    // Anything left out makes the box a warning, even when other journals of the file were
    // imported.
    if (!errors.isEmpty() || !duplicates.isEmpty())
        return UserMessage::warning(QStringLiteral("Import Complete"), text);
    return UserMessage::information(QStringLiteral("Import Successful"), text);
}

// Why a group of the accountant's import cannot be posted, or empty; `stored_date` takes its
// date. Closed periods and control accounts are the accountant's to post to, but a code must
// name an account of the chart.
QString _accountant_group_error(const ImportGroup& group, const JournalBook& book, QString& stored_date)
{
    const QString date = echoed_cell(group.date);
    if (const QString refusal = _group_refusal(group); !refusal.isEmpty())
        return QStringLiteral("Journal entry for %1 %2").arg(date, refusal);
    const double debit = group.debit();
    const double credit = group.credit();
    if (qAbs(debit - credit) > 0.01)
        return QStringLiteral("Journal entry for %1 is not balanced.\nTotal Debit: %2, Total Credit: %3")
            .arg(date, _plain(debit), _plain(credit));
    stored_date = _file_date(group.date);
    if (stored_date.isEmpty())
        return QStringLiteral("Invalid date format for %1").arg(date);
    if (book.is_far_ahead(stored_date))
        return future_date_error(QStringLiteral("Journal date"), group.date);
    for (const JournalLine& line : group.lines) {
        // Only the presence in the chart is tested, so an inactive account passes here although
        // the regular import refuses it.
        if (!book.account(line.account_code))
            return QStringLiteral("Journal entry for %1: account code '%2' is not in the chart of accounts")
                .arg(date, echoed_cell(line.account_code));
    }
    return {};
}

// The year-end closings that the journals dated from `earliest_date` put out of date, redone
// (their dates); throws when one cannot be, so the caller's transaction keeps nothing.
QStringList _redo_closings_from(DatabaseService& db, const QString& earliest_date)
{
    // An empty date means that the import saved no journal, so there is no closing to redo.
    if (earliest_date.isEmpty())
        return {};
    const YearEndClosingService::Redo redo = YearEndClosingService(db).redo_year_end_closings(earliest_date);
    if (!redo.ok)
        throw std::runtime_error(
            QString(QStringLiteral("The year-end closing could not be redone: ") + redo.message).toStdString());
    return redo.year_end_dates;
}

void _append_accountant_import_messages(ImportOutcome& outcome, const QStringList& redone,
                                        const QStringList& duplicates)
{
    QString duplicate_block;
    // Built once because two of the endings below show it: the one with imported journals and the
    // one where duplicates stopped the import.
    if (!duplicates.isEmpty())
        duplicate_block = _duplicate_warning(duplicates.size()) + _duplicate_details(duplicates);
    // Adds a single closing message behind the refusals already in the outcome, chosen by whether
    // anything was imported and, if not, whether there were duplicates.
    if (outcome.imported > 0) {
        QString text = QStringLiteral("Successfully imported %1 Accountant YE Journal %2.\n\n")
                           .arg(outcome.imported)
                           .arg(_plural(outcome.imported, QStringLiteral("entry"), QStringLiteral("entries")))
                       + QStringLiteral("All entries are marked as 'Accountant journal for YE'.");
        if (!redone.isEmpty()) {
            QStringList dates;
            for (const QString& date : redone)
                dates << QDate::fromString(date, QStringLiteral("yyyy-MM-dd")).toString(QStringLiteral("dd/MM/yyyy"));
            text += QStringLiteral("\n\nThe year-end closing of %1 has been redone to include them.")
                        .arg(dates.join(QStringLiteral(", ")));
        }
        if (!duplicates.isEmpty()) {
            text += QStringLiteral("\n\n") + duplicate_block
                    + QStringLiteral("\n\nDuplicates are skipped to prevent duplicate entries in your records.");
            outcome.messages.append(UserMessage::warning(QStringLiteral("Import Complete"), text));
        } else {
            outcome.messages.append(UserMessage::information(QStringLiteral("Import Successful"), text));
        }
    } else if (!duplicates.isEmpty()) {
        outcome.messages.append(UserMessage::warning(
            QStringLiteral("Import"),
            QStringLiteral("No journal entries were imported.\n\n") + duplicate_block
                + QStringLiteral("\n\nAll entries in the CSV file were duplicates of existing entries.")));
    } else {
        outcome.messages.append(
            UserMessage::warning(QStringLiteral("Import"), QStringLiteral("No journal entries were imported.")));
    }
}

}  // namespace

ImportOutcome import_regular_journal(DatabaseService& db, const QStringList& headers,
                                     const QVector<QStringList>& rows, const ImportProgress& progress)
{
    ImportOutcome outcome;
    QString doubled;
    const ImportColumns columns = _import_columns(headers, doubled);
    // The header checks come before the transaction opens, so a file with the wrong columns is
    // turned away without touching the books. The doubled name goes first because the positions
    // mean little without it.
    if (!doubled.isEmpty()) {
        outcome.messages.append(UserMessage::warning(QStringLiteral("Import Error"), doubled));
        return outcome;
    }
    if (!columns.complete()) {
        outcome.messages.append(UserMessage::warning(
            QStringLiteral("Import Error"),
            QStringLiteral("CSV must contain: Date, Account Code, and Debit/Credit columns.\n\nExpected format:\n"
                           "Date, Reference, Description, Account Code, Account Name, Line Description, Debit, "
                           "Credit")));
        return outcome;
    }
    const QVector<ImportGroup> groups = _import_groups(rows, columns, ImportReading());
    if (groups.isEmpty()) {
        outcome.messages.append(_no_groups_message());
        return outcome;
    }

    // One transaction for the file: a Cancel leaves the books as they were.
    // The savepoints' journals of the triggers in memory, and room for the changed pages.
    const BulkWriteScope bulk(db);
    // Declared after `bulk`, so that on every way out the transaction ends before the bulk
    // settings are given up. Keep this order.
    TransactionScope whole(db);
    JournalBook book(db);
    ImportSteps steps(progress, groups.size());
    QStringList errors;
    QStringList duplicates;
    for (int index = 0; index < groups.size(); ++index) {
        // False means that the import was cancelled. Returning here destroys the transaction
        // without a commit, which takes back the journals saved so far.
        if (!steps.reached(index))
            return cancelled_outcome();
        const ImportGroup& group = groups.at(index);
        // Such a group came from records without an account code: there is nothing to post and
        // nothing to report, so it is passed over without a message.
        if (group.lines.isEmpty() && group.problems.isEmpty())
            continue;
        QString stored_date;
        if (const QString error = _regular_group_error(group, book, stored_date); !error.isEmpty()) {
            errors.append(error);
            continue;
        }
        // Asked after the checks, since it needs the stored date, and before the save, since the
        // journal would then match itself. A journal written twice in the file, once under
        // "15/01/2024" and once under "2024-01-15", makes two groups; the second is found here
        // because the first is already saved.
        if (book.is_duplicate(stored_date, group.reference, group.description, group.debit(), group.credit())) {
            duplicates.append(_duplicate_detail(group));
            continue;
        }
        // A save that throws is listed and the loop goes on with the next group. The count rises
        // after the call, so a failed journal is not counted.
        try {
            save_journal(db, std::nullopt, stored_date, group.reference, group.description, group.lines);
            ++outcome.imported;
        } catch (const std::exception& error) {
            errors.append(QStringLiteral("Failed to import journal entry for %1 (Ref: %2): %3")
                              .arg(echoed_cell(group.date), echoed_cell(group.reference), error_text(error)));
        }
    }
    // Asked once more after the last group, so a cancel that comes while it is being saved still
    // stops the commit.
    if (!steps.reached(groups.size()))
        return cancelled_outcome();
    whole.commit();
    outcome.messages.append(_regular_import_message(outcome.imported, errors, duplicates));
    return outcome;
}

ImportOutcome import_accountant_ye_journal(DatabaseService& db, const QStringList& headers,
                                           const QVector<QStringList>& rows, const ImportProgress& progress)
{
    ImportOutcome outcome;
    QString doubled;
    const ImportColumns columns = _import_columns(headers, doubled);
    if (!doubled.isEmpty()) {
        outcome.messages.append(UserMessage::warning(QStringLiteral("Import Error"), doubled));
        return outcome;
    }
    if (!columns.complete()) {
        outcome.messages.append(
            UserMessage::warning(QStringLiteral("Import Error"),
                                 QStringLiteral("CSV must contain: Date, Account Code, and Debit/Credit columns.")));
        return outcome;
    }
    ImportReading reading;
    // Stricter than the regular import: a record must reach the amount column even when the file
    // has just one of the two, or it is skipped.
    reading.needs_every_amount = true;
    reading.drops_currency_signs = false;
    // This default contains the "acc-ye" that `all_accountant_ye_rows` looks for in references, so
    // change the two together.
    reading.default_reference = QStringLiteral("ACC-YE");
    reading.default_description = QStringLiteral("Accountant YE Journal");
    const QVector<ImportGroup> groups = _import_groups(rows, columns, reading);
    if (groups.isEmpty()) {
        outcome.messages.append(_no_groups_message());
        return outcome;
    }

    // The journals and the closings they put out of date change together: a closing that
    // cannot be redone keeps none of them, and a Cancel none either.
    const BulkWriteScope bulk(db);
    TransactionScope scope(db);
    JournalBook book(db);
    ImportSteps steps(progress, groups.size());
    QString earliest_date;
    QStringList duplicates;
    // Each refusal shows as it comes, up to a few; the others are counted in one more box.
    constexpr int kShownRefusals = 10;
    int refused = 0;
    const auto refuse = [&](const QString& text) {
        // The counter rises for hidden refusals too. With 13 refused, ten boxes are added here and
        // the count after the loop reports 3 more.
        if (++refused <= kShownRefusals)
            outcome.messages.append(UserMessage::warning(QStringLiteral("Import Error"), text));
    };
    for (int index = 0; index < groups.size(); ++index) {
        if (!steps.reached(index))
            return cancelled_outcome();
        const ImportGroup& group = groups.at(index);
        if (group.lines.isEmpty() && group.problems.isEmpty())
            continue;
        const QString date = echoed_cell(group.date);
        QString stored_date;
        if (const QString error = _accountant_group_error(group, book, stored_date); !error.isEmpty()) {
            refuse(error);
            continue;
        }
        // The journal is stored with this suffix, so the duplicate search must use the same text
        // or it would miss a journal imported before. The suffix is also what lets
        // `all_accountant_ye_rows` find the journal by its description.
        const QString stored_description = group.description + QStringLiteral(" - Accountant journal for YE");
        if (book.is_duplicate(stored_date, group.reference, stored_description, group.debit(), group.credit())) {
            duplicates.append(_duplicate_detail(group));
            continue;
        }
        try {
            save_journal(db, std::nullopt, stored_date, group.reference, stored_description, group.lines);
            ++outcome.imported;
            // Moved only after a successful save, so refused and duplicate journals cause no
            // closing to be redone. Text order is calendar order for stored dates: saving
            // 2024-03-31 and then 2024-01-15 leaves 2024-01-15.
            if (earliest_date.isEmpty() || stored_date < earliest_date)
                earliest_date = stored_date;
        } catch (const std::exception& error) {
            refuse(QStringLiteral("Failed to import journal entry for %1:\n%2").arg(date, error_text(error)));
        }
    }
    if (!steps.reached(groups.size()))
        return cancelled_outcome();
    if (refused > kShownRefusals)
        outcome.messages.append(UserMessage::warning(
            QStringLiteral("Import Error"), QStringLiteral("... and %1 more %2 not imported.")
                                                .arg(refused - kShownRefusals)
                                                .arg(_plural(refused - kShownRefusals,
                                                             QStringLiteral("journal entry was"),
                                                             QStringLiteral("journal entries were")))));
    // Runs before the commit, within the same transaction, so the closings are redone with the new
    // journals in place. If this throws, the commit is not reached and the exception goes on to
    // the caller.
    const QStringList redone = _redo_closings_from(db, earliest_date);
    scope.commit();
    _append_accountant_import_messages(outcome, redone, duplicates);
    return outcome;
}

AccountantExport accountant_ye_journal_records(DatabaseService& db, qint64 journal_id)
{
    AccountantExport result;
    const Records journal = db.query(
        QStringLiteral("SELECT entry_date, reference, description FROM journal_entries WHERE id = ?"), {journal_id});
    // On this and the next refusal `records` stays empty, so the caller has to look at `refusal`
    // before writing a file.
    if (journal.isEmpty()) {
        result.refusal = UserMessage::critical(QStringLiteral("Error"), QStringLiteral("Journal entry not found."));
        return result;
    }
    const Record& header = journal.first();
    result.reference = header.value(QStringLiteral("reference")).toString();
    const QVector<StoredLine> lines = load_journal_lines(db, journal_id);
    if (lines.isEmpty()) {
        result.refusal = UserMessage::critical(QStringLiteral("Error"), QStringLiteral("No journal lines found."));
        return result;
    }
    // The headers are the first record, so the result can go to `write_plain_csv` as it is.
    result.records.append(accountant_csv_headers());
    for (const StoredLine& stored : lines) {
        // The type is written for whatever journal was asked for, without testing that it is an
        // accountant's. `is_accountant_file` recognises this text when the file is read back. The
        // date goes out as stored, without the day/month/year form of the pdf.
        result.records.append({QStringLiteral("Accountant journal for YE"),
                               header.value(QStringLiteral("entry_date")).toString(), result.reference,
                               header.value(QStringLiteral("description")).toString(), stored.line.account_code,
                               _plain(stored.line.debit), _plain(stored.line.credit), stored.line.description});
    }
    return result;
}

QString accountant_ye_file_name(const QString& reference, const QDateTime& now)
{
    // Reference "ACC-YE" at five past two in the afternoon of 15/01/2024 gives
    // "Accountant_YE_Journal_ACC-YE_20240115_140500.csv". The seconds keep repeated exports of one
    // journal from sharing a name.
    return QStringLiteral("Accountant_YE_Journal_%1_%2.csv")
        .arg(reference, now.toString(QStringLiteral("yyyyMMdd_HHmmss")));
}

void write_plain_csv(const QString& path, const QVector<QStringList>& records)
{
    // QSaveFile writes to a temporary file and puts it in place on commit, so a failure on the way
    // leaves an existing file at `path` as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw FileAccessError(path + QStringLiteral(": ") + file.errorString());
    // The result of the write is not tested here because QSaveFile remembers a failed write and
    // `commit` then returns false.
    file.write(format_csv(records).toUtf8());
    if (!file.commit())
        throw FileAccessError(path + QStringLiteral(": ") + file.errorString());
}

TableRows all_accountant_ye_rows(DatabaseService& db, int* journals)
{
    TableRows rows;
    QSet<qint64> ids;
    // The brackets are needed because AND binds tighter than OR; without them the test for a line
    // would apply to the last pattern alone. That test drops journals without lines, so the
    // amounts can be read without a null check. The patterns are in lower case and rely on LIKE
    // ignoring the case of letters to match "Accountant journal for YE". They select by text, so a
    // journal typed by hand with such wording is included.
    _for_each_journal_line(
        db,
        QStringLiteral("WHERE (je.description LIKE '%accountant%ye%' OR je.description LIKE '%accountant%year end%' "
                       "OR je.reference LIKE '%acc-ye%' OR je.reference LIKE '%acct-ye%') AND jel.id IS NOT NULL"),
        {}, [&](const RowView& row) {
            ids.insert(row.integer(0));
            rows.append(QVariantList{QStringLiteral("Accountant journal for YE"), row.text(1), row.text(2),
                                     row.text(3), row.text(5), _plain(row.real(8)), _plain(row.real(9)),
                                     row.text(7)});
        });
    if (journals)
        *journals = ids.size();
    return rows;
}

}  // namespace journals
