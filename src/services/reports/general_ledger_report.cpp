#include "services/reports/general_ledger_report.h"

#include "ledger/chart_accounts.h"
#include "ledger/ledger.h"
#include "services/reports/report_period.h"
#include "storage/database.h"
#include "storage/sql_marks.h"

#include <QDate>
#include <QHash>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace reports {

namespace {

using namespace gl_column;

// A period line as numbers: its date and account index the report's own lists, its texts are
// read when its account's rows are made.
struct Line {
    quint64 order = 0;  // account, day's rank and source: a ledger's order
    int account = 0;    // into the distinct trimmed codes
    int day = 0;        // into the distinct stored dates
    CompactPosting::Source source = CompactPosting::Source::Journal;
    qint64 source_id = 0;
    qint64 line_id = 0;
    double debit = 0.0;
    double credit = 0.0;
};

// The texts of some rows of a table, by id: one read of the ids' whole range when they fill a
// good part of it, else through the primary key a batch at a time (one statement of a fixed
// number of values, the last id repeated to fill it).
void read_by_ids(DatabaseService& db, const QString& select, std::vector<qint64> ids,
                 const std::function<void(const RowView&)>& row_fn)
{
    if (ids.empty())
        return;
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    const qint64 span = ids.back() - ids.front() + 1;
    if (static_cast<qint64>(ids.size()) * 16 >= span) {
        db.query_each(select + QStringLiteral(" WHERE id >= ? AND id <= ?"), {ids.front(), ids.back()},
                      [&](const RowView& row) {
                          if (std::binary_search(ids.begin(), ids.end(), row.integer(0)))
                              row_fn(row);
                      });
        return;
    }
    constexpr int kBatch = 200;
    const QString sql = select + QStringLiteral(" WHERE id IN (") + sql_marks(kBatch) + QLatin1Char(')');
    for (size_t first = 0; first < ids.size(); first += kBatch) {
        QVariantList params;
        params.reserve(kBatch);
        for (size_t i = first; i < first + kBatch; ++i)
            params << ids[std::min(i, ids.size() - 1)];
        db.query_each(sql, params, row_fn);
    }
}

// The period's lines of every account or of a few, each account's in its order, with their
// texts read when first asked for.
struct PeriodLines {
    std::shared_ptr<DatabaseService> db;
    std::vector<Line> lines;          // sorted by `order`, then the engine's order: each account a run
    std::vector<QString> shown_days;  // by day
    QHash<QString, std::pair<size_t, size_t>> runs;  // by trimmed code: [first, end) in `lines`

    struct Texts {
        QString reference;
        QString description;
    };
    // The reference and description of each line of a run. An account's own are read for it;
    // once a good part of the period has been asked for (Expand All, a search, an export), the
    // whole period's are read in one go and kept.
    std::vector<Texts> texts(std::pair<size_t, size_t> run) const
    {
        if (run.first == run.second)
            return {};
        if (all_.empty()) {
            asked_ += run.second - run.first;
            if (asked_ * 4 < lines.size())
                return _read(run);
            all_ = _read({0, lines.size()});
        }
        return std::vector<Texts>(all_.begin() + static_cast<std::ptrdiff_t>(run.first),
                                  all_.begin() + static_cast<std::ptrdiff_t>(run.second));
    }

    // Every line's texts at once, for a build that makes every row.
    void read_all() const
    {
        if (all_.empty())
            all_ = _read({0, lines.size()});
    }

private:
    mutable std::vector<Texts> all_;
    mutable size_t asked_ = 0;

    std::vector<Texts> _read(std::pair<size_t, size_t> run) const
    {
        std::vector<Texts> texts(run.second - run.first);
        std::vector<qint64> journal_ids;
        std::vector<qint64> line_ids;
        std::vector<qint64> bank_ids;
        for (size_t i = run.first; i < run.second; ++i) {
            const Line& line = lines[i];
            if (line.source == CompactPosting::Source::Journal) {
                journal_ids.push_back(line.source_id);
                line_ids.push_back(line.line_id);
            } else {
                bank_ids.push_back(line.line_id);
            }
        }
        QHash<qint64, QString> references;
        QHash<qint64, QString> descriptions;
        QHash<qint64, QString> bank_descriptions;
        const auto text_of = [](const RowView& row, int column) {
            return row.is_null(column) ? QString() : row.text(column);
        };
        read_by_ids(*db, QStringLiteral("SELECT id, reference FROM journal_entries"), journal_ids,
                    [&](const RowView& row) { references.insert(row.integer(0), text_of(row, 1)); });
        read_by_ids(*db, QStringLiteral("SELECT id, description FROM journal_entry_lines"), line_ids,
                    [&](const RowView& row) { descriptions.insert(row.integer(0), text_of(row, 1)); });
        read_by_ids(*db, QStringLiteral("SELECT id, description FROM bank_transactions"), bank_ids,
                    [&](const RowView& row) { bank_descriptions.insert(row.integer(0), text_of(row, 1)); });
        for (size_t i = run.first; i < run.second; ++i) {
            const Line& line = lines[i];
            Texts& text = texts[i - run.first];
            if (line.source == CompactPosting::Source::Journal) {
                text.reference = references.value(line.source_id);
                text.description = descriptions.value(line.line_id);
            } else {
                text.description = bank_descriptions.value(line.line_id);
            }
        }
        return texts;
    }
};

// The balance cell: red below zero.
ReportCell balance(double amount, const QString& symbol, bool bold = false)
{
    ReportCell cell = amount_cell(amount, symbol, bold);
    if (amount < 0 && !is_nothing(amount))
        cell.foreground = kRed;
    return cell;
}

QString shown_day(const QString& day)
{
    return QDate::fromString(day, QStringLiteral("yyyy-MM-dd")).toString(QStringLiteral("dd/MM/yyyy"));
}

// The B/F or C/F row.
ReportRow forward_row(const QString& day, const QString& reference, const QString& description, double amount,
                      const QString& symbol)
{
    ReportRow row = make_row(ReportRow::Kind::Adjustment, kCount);
    row.cells[kDate].text = shown_day(day);
    row.cells[kReference].text = reference;
    row.cells[kReference].bold = true;
    row.cells[kDescription].text = description;
    row.cells[kDescription].bold = true;
    row.cells[kDescription].background = kLightBackground;
    row.cells[kDebit] = amount_cell(amount > 0 ? amount : 0.0, symbol, true);
    row.cells[kCredit] = amount_cell(amount < 0 ? -amount : 0.0, symbol, true);
    row.cells[kBalance] = balance(amount, symbol, true);
    return row;
}

// An account's rows: its B/F, a row per line of its run with the running balance, its period
// total, its C/F. The running balance adds up the lines in the order the account's figures did.
// The rows are as many as the account row announced (`lines`, `with_total`): should the book have
// changed since, the run is cut to that many lines or filled with empty rows, and the next load
// of the report shows it as it is.
std::vector<ReportRow> account_rows(const PeriodLines& ledger, std::pair<size_t, size_t> run, qint64 lines,
                                    bool with_total, std::optional<double> brought_forward, const QString& from,
                                    const QString& to, const QString& symbol)
{
    run.second = std::min(run.second, run.first + static_cast<size_t>(std::max<qint64>(lines, 0)));
    std::vector<ReportRow> rows;
    rows.reserve(static_cast<size_t>(lines) + 3);
    double running = brought_forward.value_or(0.0);
    double debit = 0.0;
    double credit = 0.0;
    if (brought_forward)
        rows.push_back(forward_row(from, QStringLiteral("B/F"), QStringLiteral("Brought Forward"), *brought_forward, symbol));
    std::vector<PeriodLines::Texts> texts = ledger.texts(run);
    for (size_t index = run.first; index < run.second; ++index) {
        const Line& line = ledger.lines[index];
        running += line.debit - line.credit;
        debit += line.debit;
        credit += line.credit;
        ReportRow row = make_row(ReportRow::Kind::Adjustment, kCount);
        row.cells[kDate].text = ledger.shown_days[static_cast<size_t>(line.day)];
        PeriodLines::Texts& text = texts[index - run.first];
        row.cells[kReference].text = std::move(text.reference);
        row.cells[kDescription].text = std::move(text.description);
        if (line.debit > 0)
            row.cells[kDebit] = amount_cell(line.debit, symbol);
        if (line.credit > 0)
            row.cells[kCredit] = amount_cell(line.credit, symbol);
        row.cells[kBalance] = balance(running, symbol);
        rows.push_back(std::move(row));
    }
    for (qint64 missing = lines - static_cast<qint64>(run.second - run.first); missing > 0; --missing)
        rows.push_back(make_row(ReportRow::Kind::Adjustment, kCount));
    if (with_total) {
        ReportRow total = make_row(ReportRow::Kind::Total, kCount);
        total.cells[kDescription].text = QStringLiteral("Period Total");
        total.cells[kDescription].bold = true;
        total.cells[kDescription].background = kLightBackground;
        total.cells[kDebit] = amount_cell(debit, symbol, true);
        total.cells[kCredit] = amount_cell(credit, symbol, true);
        rows.push_back(std::move(total));
    }
    rows.push_back(forward_row(to, QStringLiteral("C/F"), QStringLiteral("Carried Forward"), running, symbol));
    return rows;
}

// The cumulative balances by trimmed code of the day before From and of To.
struct EdgeBalances {
    QHash<QString, double> brought_forward;
    QHash<QString, double> at_to;
};

// How the latest closing bears on the period. One that does not read as a date makes the
// period take every journal and the B/F none of them.
struct ClosingRule {
    bool from_after_closing = false;
    bool to_after_closing = false;
    bool period_without_closing = false;
};

ClosingRule closing_rule(DatabaseService& db, const QString& from, const QString& to)
{
    QString closing;
    if (const std::optional<QDate> latest = parse_date_string(load_latest_closing(db).date))
        closing = latest->toString(QStringLiteral("yyyy-MM-dd"));
    ClosingRule rule;
    rule.from_after_closing = !closing.isEmpty() && from > closing;
    rule.to_after_closing = !closing.isEmpty() && to > closing;
    rule.period_without_closing = !closing.isEmpty() && from <= closing;
    return rule;
}

// The program's closing journals, which the engine never counts: after a closing the accounts
// it cleared start from zero and retained earnings carry the result.
void add_closing_journals(DatabaseService& db, const QString& from, const QString& to, const ClosingRule& rule,
                          EdgeBalances& edges)
{
    if (!rule.from_after_closing && !rule.to_after_closing)
        return;
    db.query_each(QStringLiteral("SELECT e.entry_date, l.account_code, IFNULL(l.debit, 0) - IFNULL(l.credit, 0) "
                                 "FROM journal_entries e JOIN journal_entry_lines l ON l.journal_entry_id = e.id "
                                 "WHERE e.reference = 'YEAR-END-CLOSING' AND COALESCE(e.is_year_end, 0) <> 0"),
                  {}, [&](const RowView& row) {
                      const QString date = row.text(0);
                      const QString code = row.text(1).trimmed();
                      if (rule.from_after_closing && date < from)
                          edges.brought_forward[code] += row.real(2);
                      if (rule.to_after_closing && date <= to)
                          edges.at_to[code] += row.real(2);
                  });
}

// Codes that differ only in blanks are one account; each distinct trimmed code is numbered.
struct AccountNumbers {
    QHash<QString, int> of_code;
    std::vector<int> of_scanned_code;  // by the scan's account index
};

AccountNumbers number_accounts(const CompactPostings& scanned)
{
    AccountNumbers numbers;
    numbers.of_scanned_code.resize(scanned.account_codes.size());
    for (size_t i = 0; i < scanned.account_codes.size(); ++i) {
        const QString code = scanned.account_codes[i].trimmed();
        auto found = numbers.of_code.constFind(code);
        if (found == numbers.of_code.constEnd())
            found = numbers.of_code.insert(code, numbers.of_code.size());
        numbers.of_scanned_code[i] = found.value();
    }
    return numbers;
}

// The days sort as their stored texts; each is shown once. Gives the scan's day keys their
// place in `shown_days`.
QHash<int, int> number_days(const CompactPostings& scanned, std::vector<QString>& shown_days)
{
    std::vector<int> day_keys;
    day_keys.reserve(static_cast<size_t>(scanned.day_text.size()));
    for (auto day = scanned.day_text.cbegin(); day != scanned.day_text.cend(); ++day)
        day_keys.push_back(day.key());
    std::sort(day_keys.begin(), day_keys.end(), [&scanned](int a, int b) {
        return scanned.day_text.value(a) < scanned.day_text.value(b);
    });
    QHash<int, int> day_of_key;
    for (size_t i = 0; i < day_keys.size(); ++i) {
        day_of_key.insert(day_keys[i], static_cast<int>(i));
        shown_days.push_back(ledger_date_text(scanned.day_text.value(day_keys[i])));
    }
    return day_of_key;
}

// The scan's postings as lines, by account, date and source (within a day the nominal sides,
// the bank sides, then the journal lines), then in the engine's order: journals and their
// lines by id, bank lines by id. Each account's lines are then a run. Empties the scan's list.
std::vector<Line> sorted_lines(CompactPostings& scanned, const AccountNumbers& accounts,
                               const QHash<int, int>& day_of_key)
{
    std::vector<Line> lines;
    lines.reserve(scanned.postings.size());
    int last_key = 0;
    int last_day = -1;
    for (const CompactPosting& posting : scanned.postings) {
        Line line;
        line.account = accounts.of_scanned_code[static_cast<size_t>(posting.account)];
        if (last_day < 0 || posting.day != last_key) {
            last_key = posting.day;
            last_day = day_of_key.value(posting.day);
        }
        line.day = last_day;
        line.source = posting.source;
        line.order = (quint64(line.account) << 32) | (quint64(line.day) << 2) | quint64(posting.source);
        line.source_id = posting.source_id;
        line.line_id = posting.line_id;
        line.debit = posting.debit;
        line.credit = posting.credit;
        lines.push_back(line);
    }
    scanned.postings.clear();
    scanned.postings.shrink_to_fit();
    std::sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) {
        if (a.order != b.order)
            return a.order < b.order;
        if (a.source_id != b.source_id)
            return a.source_id < b.source_id;
        return a.line_id < b.line_id;
    });
    return lines;
}

// Each account's run in `lines`, by its trimmed code.
QHash<QString, std::pair<size_t, size_t>> account_runs(const std::vector<Line>& lines, const AccountNumbers& accounts)
{
    std::vector<QString> code_of(static_cast<size_t>(accounts.of_code.size()));
    for (auto it = accounts.of_code.cbegin(); it != accounts.of_code.cend(); ++it)
        code_of[static_cast<size_t>(it.value())] = it.key();
    QHash<QString, std::pair<size_t, size_t>> runs;
    for (size_t i = 0; i < lines.size();) {
        const int account = lines[i].account;
        size_t end = i;
        while (end < lines.size() && lines[end].account == account)
            ++end;
        runs.insert(code_of[static_cast<size_t>(account)], {i, end});
        i = end;
    }
    return runs;
}

// The period's lines of every account, or of the accounts `trimmed_codes` only (read through
// their own rows), without the closing journals when `without_closing`.
std::shared_ptr<PeriodLines> read_period_lines(const std::shared_ptr<DatabaseService>& db, const QString& from,
                                               const QString& to, bool without_closing,
                                               const QSet<QString>& trimmed_codes = {})
{
    CompactPostings scanned =
        LedgerEngine(*db).get_compact_postings({from, to, true, without_closing}, {}, trimmed_codes);
    auto ledger = std::make_shared<PeriodLines>();
    ledger->db = db;
    const AccountNumbers accounts = number_accounts(scanned);
    const QHash<int, int> day_of_key = number_days(scanned, ledger->shown_days);
    ledger->lines = sorted_lines(scanned, accounts, day_of_key);
    ledger->runs = account_runs(ledger->lines, accounts);
    return ledger;
}

// What every account row of one build shares: the period, and its lines once read. An account's
// lines are read for it alone when it is opened; once the accounts opened hold a good part of
// the period (Expand All), or every row is wanted at once (a search, an export), the whole
// period's are read in one pass and kept.
struct LedgerSource {
    std::shared_ptr<DatabaseService> db;
    QString from;
    QString to;
    QString symbol;
    bool without_closing = false;
    qint64 period_postings = 0;
    mutable std::shared_ptr<PeriodLines> whole;
    mutable qint64 asked = 0;

    void read_whole() const
    {
        if (!whole)
            whole = read_period_lines(db, from, to, without_closing);
    }

    std::vector<ReportRow> rows_of(const QString& code, std::optional<double> brought_forward, qint64 lines,
                                   bool with_total) const
    {
        asked += lines;
        if (!whole && asked * 4 > period_postings)
            read_whole();
        const std::shared_ptr<PeriodLines> source =
            whole ? whole : (lines > 0 ? read_period_lines(db, from, to, without_closing, {code}) : nullptr);
        if (!source) {
            PeriodLines none;
            none.db = db;
            return account_rows(none, {0, 0}, 0, with_total, brought_forward, from, to, symbol);
        }
        return account_rows(*source, source->runs.value(code), lines, with_total, brought_forward, from, to, symbol);
    }
};

// An account's row with its period's debits, credits and closing balance; its own rows are
// made when first asked for.
ReportRow ledger_account_row(const std::shared_ptr<const LedgerSource>& source, const QString& code,
                             const QString& name, std::optional<double> brought_forward,
                             const AccountMovement& period, double& running)
{
    ReportRow account = make_row(ReportRow::Kind::Account, kCount);
    account.code = code;
    running = brought_forward.value_or(0.0) + period.debit - period.credit;
    const bool with_total = period.debit > 0 || period.credit > 0;
    const qint64 lines = period.postings;
    account.deferred_count = (brought_forward ? 1 : 0) + static_cast<int>(lines) + (with_total ? 1 : 0) + 1;
    account.make_children = [source, code, brought_forward, lines, with_total]() {
        return source->rows_of(code, brought_forward, lines, with_total);
    };
    account.cells[kDescription].text = code + QStringLiteral(" - ") + name;
    account.cells[kDescription].bold = true;
    account.cells[kDescription].foreground = kHeaderBlue;
    account.cells[kDebit] = amount_cell(period.debit, source->symbol, true);
    account.cells[kCredit] = amount_cell(period.credit, source->symbol, true);
    account.cells[kBalance] = balance(running, source->symbol, true);
    return account;
}

ReportRow grand_total_row(double debit, double credit, double running, const QString& symbol)
{
    ReportRow grand = make_row(ReportRow::Kind::Total, kCount);
    grand.cells[kDescription].text = QStringLiteral("GRAND TOTAL");
    grand.cells[kDebit] = amount_cell(debit, symbol, true);
    grand.cells[kCredit] = amount_cell(credit, symbol, true);
    grand.cells[kBalance] = balance(running, symbol, true);
    for (const int column : {kDescription, kDebit, kCredit, kBalance}) {
        grand.cells[static_cast<size_t>(column)].bold = true;
        grand.cells[static_cast<size_t>(column)].background = QColor(230, 230, 230);
    }
    return grand;
}

}  // namespace

QString ledger_date_text(const QString& stored)
{
    // Read by hand: QDate::fromString with a format sets up a parser per call, and a year's
    // ledger has a date on every one of its lines.
    if (stored.size() != 10)
        return stored;
    const auto number = [&stored](int from, int length) {
        int value = 0;
        for (int i = from; i < from + length; ++i) {
            const QChar c = stored.at(i);
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return -1;
            value = value * 10 + (c.unicode() - '0');
        }
        return value;
    };
    int year = -1, month = -1, day = -1;
    const QChar a = stored.at(4), b = stored.at(7), c = stored.at(2), d = stored.at(5);
    if ((a == QLatin1Char('-') && b == QLatin1Char('-')) || (a == QLatin1Char('/') && b == QLatin1Char('/'))) {
        year = number(0, 4);
        month = number(5, 2);
        day = number(8, 2);
    } else if ((c == QLatin1Char('/') && d == QLatin1Char('/')) || (c == QLatin1Char('-') && d == QLatin1Char('-'))) {
        day = number(0, 2);
        month = number(3, 2);
        year = number(6, 4);
    }
    if (year < 0 || month < 0 || day < 0 || !QDate(year, month, day).isValid())
        return stored;
    return QStringLiteral("%1/%2/%3")
        .arg(day, 2, 10, QLatin1Char('0'))
        .arg(month, 2, 10, QLatin1Char('0'))
        .arg(year, 4, 10, QLatin1Char('0'));
}

GeneralLedgerReport build_general_ledger(DatabaseService& db, const QString& from, const QString& to,
                                         bool period_balances_only, LedgerRows rows)
{
    // Made rows need the database only during the build; deferred ones read through it later,
    // while the caller keeps it.
    return build_general_ledger(std::shared_ptr<DatabaseService>(&db, [](DatabaseService*) {}), from, to,
                                period_balances_only, rows);
}

GeneralLedgerReport build_general_ledger(const std::shared_ptr<DatabaseService>& database, const QString& from,
                                         const QString& to, bool period_balances_only, LedgerRows rows)
{
    DatabaseService& db = *database;
    GeneralLedgerReport report;
    const QString symbol = home_report_symbol(db);
    const ClosingRule closing = closing_rule(db, from, to);

    // Each account's figures from the journals' day totals and the bank lines: the cumulative
    // balances of the day before From and of To, and the period's movements with the number of
    // its lines. The lines themselves are read when an account's rows are made.
    const QString day_before = QDate::fromString(from, QStringLiteral("yyyy-MM-dd")).addDays(-1).toString(QStringLiteral("yyyy-MM-dd"));
    const std::vector<AccountMovements> movements = LedgerEngine(db).get_account_movements(
        {{QString(), day_before, false, false}, {QString(), to, false, false}, {from, to, true, closing.period_without_closing}});
    EdgeBalances edges;
    for (auto entry = movements[0].cbegin(); entry != movements[0].cend(); ++entry)
        edges.brought_forward[entry.key()] += entry->balance();
    for (auto entry = movements[1].cbegin(); entry != movements[1].cend(); ++entry)
        edges.at_to[entry.key()] += entry->balance();
    add_closing_journals(db, from, to, closing, edges);
    const AccountMovements& period = movements[2];

    auto source = std::make_shared<LedgerSource>();
    source->db = database;
    source->from = from;
    source->to = to;
    source->symbol = symbol;
    source->without_closing = closing.period_without_closing;
    for (const AccountMovement& movement : period)
        source->period_postings += movement.postings;

    report.tree.headers = QStringList{QStringLiteral("Date"),  QStringLiteral("Reference"), QStringLiteral("Description"),
                                      QStringLiteral("Debit"), QStringLiteral("Credit"),    QStringLiteral("Balance")};
    report.tree.code_column = kDate;
    for (const ChartAccount& account : chart_accounts(db)) {
        const QString code = account.code.trimmed();
        const double bf = period_balances_only ? 0.0 : edges.brought_forward.value(code);
        const bool has_bf = !is_nothing(bf);
        const AccountMovement movement = period.value(code);
        if (movement.postings == 0 && !has_bf && is_nothing(edges.at_to.value(code)))
            continue;
        double running = 0.0;
        report.tree.rows.push_back(ledger_account_row(source, code, account.shown_name(),
                                                      has_bf ? std::optional<double>(bf) : std::nullopt, movement,
                                                      running));
        report.total_debit += movement.debit;
        report.total_credit += movement.credit;
        report.total_balance += running;
    }

    report.difference = std::fabs(report.total_debit - report.total_credit);
    report.balanced = report.difference < 0.01;
    const BalanceIndicator indicator = balance_indicator(report.balanced, report.difference, symbol);
    report.indicator_text = indicator.text;
    report.indicator_style = indicator.style;
    report.tree.rows.push_back(grand_total_row(report.total_debit, report.total_credit, report.total_balance, symbol));
    // Every row at once (a search, an export, Expand All): the period's lines in one pass.
    report.tree.prepare_all_rows = [source]() { source->read_whole(); };
    if (rows == LedgerRows::Made) {
        source->read_whole();
        source->whole->read_all();
        ensure_all_children(report.tree);
    }
    return report;
}

std::optional<DrillDownTarget> general_ledger_drill_down(const ReportRow& row, bool top_level)
{
    if (!top_level)
        return std::nullopt;
    QString text = row.text(kDescription);
    if (text == QLatin1String("GRAND TOTAL"))
        return std::nullopt;
    if (text.isEmpty())
        text = row.text(kReference);
    if (text.isEmpty())
        return std::nullopt;
    QString code;
    QString name;
    const int dash = text.indexOf(QStringLiteral(" - "));
    const QString trimmed = text.trimmed();
    if (dash >= 0) {
        code = text.left(dash).trimmed();
        name = text.mid(dash + 3);
    } else if (!trimmed.isEmpty() && trimmed.at(0).isDigit()) {
        code = trimmed.section(QLatin1Char(' '), 0, 0);
        name = trimmed.section(QLatin1Char(' '), 1).trimmed();
        if (name.isEmpty())
            name = code;
    }
    if (!is_digits_code(code))
        return std::nullopt;
    return DrillDownTarget{code, name};
}

}  // namespace reports
