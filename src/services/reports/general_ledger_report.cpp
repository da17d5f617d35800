#include "services/reports/general_ledger_report.h"

#include "ledger/ledger.h"
#include "services/reports/report_period.h"
#include "storage/database.h"

#include <QDate>
#include <QHash>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace reports {

namespace {

using namespace gl_column;

// A period line, light: its date and account are numbers into the report's own lists, so the
// sort compares numbers; its texts are the engine's, shared.
struct Line {
    int account = 0;  // into the distinct trimmed codes
    int day = 0;      // into the distinct stored dates
    int rank = 0;     // within a day and account: nominal sides, bank sides, journal lines
    double debit = 0.0;
    double credit = 0.0;
    QString reference;
    QString description;
};

// The period's lines in each account's order, kept for the account rows made later.
struct PeriodLines {
    std::vector<Line> lines;
    // (account, day, rank) as one number with the line's index, sorted: each account a run.
    std::vector<std::pair<quint64, quint32>> order;
    std::vector<QString> shown_days;  // by day number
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
std::vector<ReportRow> account_rows(const PeriodLines& ledger, std::pair<size_t, size_t> run,
                                    std::optional<double> brought_forward, const QString& from, const QString& to,
                                    const QString& symbol)
{
    std::vector<ReportRow> rows;
    rows.reserve(run.second - run.first + 3);
    double running = brought_forward.value_or(0.0);
    double debit = 0.0;
    double credit = 0.0;
    if (brought_forward)
        rows.push_back(forward_row(from, QStringLiteral("B/F"), QStringLiteral("Brought Forward"), *brought_forward, symbol));
    for (size_t index = run.first; index < run.second; ++index) {
        const Line& line = ledger.lines[ledger.order[index].second];
        running += line.debit - line.credit;
        debit += line.debit;
        credit += line.credit;
        ReportRow row = make_row(ReportRow::Kind::Adjustment, kCount);
        row.cells[kDate].text = ledger.shown_days[static_cast<size_t>(line.day)];
        row.cells[kReference].text = line.reference;
        row.cells[kDescription].text = line.description;
        if (line.debit > 0)
            row.cells[kDebit] = amount_cell(line.debit, symbol);
        if (line.credit > 0)
            row.cells[kCredit] = amount_cell(line.credit, symbol);
        row.cells[kBalance] = balance(running, symbol);
        rows.push_back(std::move(row));
    }
    if (debit > 0 || credit > 0) {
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
    GeneralLedgerReport report;
    const QString symbol = home_report_symbol(db);

    // The latest closing decides whether the closing journals count; one that does not read as
    // a date makes the period take every journal and the B/F none of them.
    QString closing;
    if (const std::optional<QDate> latest = parse_date_string(load_latest_closing(db).date))
        closing = latest->toString(QStringLiteral("yyyy-MM-dd"));
    const bool from_after_closing = !closing.isEmpty() && from > closing;
    const bool to_after_closing = !closing.isEmpty() && to > closing;
    const bool period_without_closing = !closing.isEmpty() && from <= closing;

    LedgerEngine engine(db);
    const QString day_before = QDate::fromString(from, QStringLiteral("yyyy-MM-dd")).addDays(-1).toString(QStringLiteral("yyyy-MM-dd"));
    const std::vector<TrialBalance> trial_balances =
        engine.get_trial_balances({{QString(), day_before, false, false}, {QString(), to, false, false}});
    QHash<QString, double> brought_forward;
    QHash<QString, double> at_to;
    for (auto entry = trial_balances[0].cbegin(); entry != trial_balances[0].cend(); ++entry)
        brought_forward[entry.key()] += entry.value().balance();
    for (auto entry = trial_balances[1].cbegin(); entry != trial_balances[1].cend(); ++entry)
        at_to[entry.key()] += entry.value().balance();
    // The program's closing journals, which the engine never counts: after a closing the accounts
    // it cleared start from zero and retained earnings carry the result.
    if (from_after_closing || to_after_closing) {
        db.query_each(QStringLiteral("SELECT e.entry_date, l.account_code, IFNULL(l.debit, 0) - IFNULL(l.credit, 0) "
                                     "FROM journal_entries e JOIN journal_entry_lines l ON l.journal_entry_id = e.id "
                                     "WHERE e.reference = 'YEAR-END-CLOSING' AND COALESCE(e.is_year_end, 0) <> 0"),
                      {}, [&](const RowView& row) {
                          const QString date = row.text(0);
                          const QString code = row.text(1).trimmed();
                          if (from_after_closing && date < from)
                              brought_forward[code] += row.real(2);
                          if (to_after_closing && date <= to)
                              at_to[code] += row.real(2);
                      });
    }

    // Dates and codes are few against the lines: each distinct one is numbered once, and its
    // shown date made once.
    QHash<QString, int> day_numbers;
    std::vector<QString> days;
    QHash<QString, int> account_numbers;
    const auto number_of = [](QHash<QString, int>& numbers, const QString& text) {
        auto found = numbers.constFind(text);
        if (found == numbers.constEnd())
            found = numbers.insert(text, numbers.size());
        return found.value();
    };
    // The lines and their order outlive the build: an account's rows are made from them when
    // they are first shown.
    const auto ledger = std::make_shared<PeriodLines>();
    std::vector<Line>& lines = ledger->lines;
    PostingStreamOptions options;
    options.exclude_year_end_closing = period_without_closing;
    engine.for_each_posting(from, to, options, [&](const LedgerPosting& posting) {
        Line line;
        line.account = number_of(account_numbers, posting.account_code.trimmed());
        line.day = number_of(day_numbers, posting.date);
        if (line.day == static_cast<int>(days.size()))
            days.push_back(posting.date);
        line.rank = posting.source == QLatin1String("bank_nominal") ? 0 : posting.source == QLatin1String("bank") ? 1 : 2;
        line.debit = posting.debit;
        line.credit = posting.credit;
        line.reference = posting.reference;
        line.description = posting.description;
        lines.push_back(std::move(line));
    });
    // Dates sort as text.
    std::vector<quint64> day_rank(days.size());
    {
        std::vector<int> by_text(days.size());
        for (size_t i = 0; i < by_text.size(); ++i)
            by_text[i] = static_cast<int>(i);
        std::sort(by_text.begin(), by_text.end(),
                  [&days](int a, int b) { return days[static_cast<size_t>(a)] < days[static_cast<size_t>(b)]; });
        for (size_t i = 0; i < by_text.size(); ++i)
            day_rank[static_cast<size_t>(by_text[i])] = i;
    }
    std::vector<QString>& shown_days = ledger->shown_days;
    shown_days.resize(days.size());
    for (size_t i = 0; i < days.size(); ++i)
        shown_days[i] = ledger_date_text(days[i]);
    // By date, then account, stable: each account's lines are a run in date order, within a day
    // the nominal sides, the bank sides, then the journal lines in the engine's order. Sorted as
    // a number per line (account, day, rank) with the line's index, which is the engine's order:
    // the 144,000 lines of a large book's year sort in a few milliseconds.
    std::vector<std::pair<quint64, quint32>>& order = ledger->order;
    order.resize(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        order[i] = {(quint64(line.account) << 32) | (day_rank[static_cast<size_t>(line.day)] << 2) | quint64(line.rank),
                    static_cast<quint32>(i)};
    }
    std::sort(order.begin(), order.end());
    // Each account's run in `order`: [first, end).
    std::vector<std::pair<size_t, size_t>> runs(static_cast<size_t>(account_numbers.size()), {0, 0});
    for (size_t i = 0; i < order.size();) {
        const quint64 account = order[i].first >> 32;
        size_t end = i;
        while (end < order.size() && order[end].first >> 32 == account)
            ++end;
        runs[static_cast<size_t>(account)] = {i, end};
        i = end;
    }

    report.tree.headers = QStringList{QStringLiteral("Date"),  QStringLiteral("Reference"), QStringLiteral("Description"),
                                      QStringLiteral("Debit"), QStringLiteral("Credit"),    QStringLiteral("Balance")};
    report.tree.code_column = kDate;
    double total_debit = 0.0;
    double total_credit = 0.0;
    double total_balance = 0.0;
    db.query_each(QStringLiteral("SELECT code, name FROM chart_of_accounts WHERE is_active = 1 ORDER BY code"), {},
                  [&](const RowView& account_row) {
        const QString code = account_row.text(0).trimmed();
        const double bf = period_balances_only ? 0.0 : brought_forward.value(code);
        const bool has_bf = !is_nothing(bf);
        const auto number = account_numbers.constFind(code);
        const std::pair<size_t, size_t> run =
            number == account_numbers.constEnd() ? std::pair<size_t, size_t>(0, 0) : runs[static_cast<size_t>(*number)];
        const bool has_lines = run.second > run.first;
        if (!has_lines && !has_bf && is_nothing(at_to.value(code)))
            return;

        ReportRow account = make_row(ReportRow::Kind::Account, kCount);
        account.code = code;
        double running = has_bf ? bf : 0.0;
        double debit = 0.0;
        double credit = 0.0;
        for (size_t index = run.first; index < run.second; ++index) {
            const Line& line = lines[order[index].second];
            running += line.debit - line.credit;
            debit += line.debit;
            credit += line.credit;
        }
        const bool has_total = debit > 0 || credit > 0;
        account.deferred_count =
            (has_bf ? 1 : 0) + static_cast<int>(run.second - run.first) + (has_total ? 1 : 0) + 1;
        account.make_children = [ledger, run, bf, has_bf, from, to, symbol]() {
            return account_rows(*ledger, run, has_bf ? std::optional<double>(bf) : std::nullopt, from, to, symbol);
        };
        account.cells[kDescription].text = code + QStringLiteral(" - ") + account_row.text(1);
        account.cells[kDescription].bold = true;
        account.cells[kDescription].foreground = kHeaderBlue;
        account.cells[kDebit] = amount_cell(debit, symbol, true);
        account.cells[kCredit] = amount_cell(credit, symbol, true);
        account.cells[kBalance] = balance(running, symbol, true);
        report.tree.rows.push_back(std::move(account));
        total_debit += debit;
        total_credit += credit;
        total_balance += running;
    });

    report.total_debit = total_debit;
    report.total_credit = total_credit;
    report.total_balance = total_balance;
    report.difference = std::fabs(total_debit - total_credit);
    report.balanced = report.difference < 0.01;
    const BalanceIndicator indicator = balance_indicator(report.balanced, report.difference, symbol);
    report.indicator_text = indicator.text;
    report.indicator_style = indicator.style;

    ReportRow grand = make_row(ReportRow::Kind::Total, kCount);
    grand.cells[kDescription].text = QStringLiteral("GRAND TOTAL");
    grand.cells[kDebit] = amount_cell(total_debit, symbol, true);
    grand.cells[kCredit] = amount_cell(total_credit, symbol, true);
    grand.cells[kBalance] = balance(total_balance, symbol, true);
    for (const int column : {kDescription, kDebit, kCredit, kBalance}) {
        grand.cells[static_cast<size_t>(column)].bold = true;
        grand.cells[static_cast<size_t>(column)].background = QColor(230, 230, 230);
    }
    report.tree.rows.push_back(std::move(grand));
    if (rows == LedgerRows::Made)
        ensure_all_children(report.tree);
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
