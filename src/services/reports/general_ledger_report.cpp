#include "services/reports/general_ledger_report.h"

#include "ledger/ledger.h"
#include "services/reports/report_period.h"
#include "storage/database.h"

#include <QDate>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <vector>

namespace reports {

namespace {

using namespace gl_column;

struct Line {
    QString date;
    QString reference;
    QString description;
    double debit = 0.0;
    double credit = 0.0;
    QString account;  // trimmed
    int rank = 0;     // within a day and account: nominal sides, bank sides, journal lines
};

ReportCell money(double amount, const QString& symbol, bool bold = false)
{
    ReportCell cell;
    cell.text = format_money(amount, symbol);
    cell.figure = amount;
    cell.bold = bold;
    return cell;
}

// The balance cell: red below zero.
ReportCell balance(double amount, const QString& symbol, bool bold = false)
{
    ReportCell cell = money(amount, symbol, bold);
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
    row.cells[kDebit] = money(amount > 0 ? amount : 0.0, symbol, true);
    row.cells[kCredit] = money(amount < 0 ? -amount : 0.0, symbol, true);
    row.cells[kBalance] = balance(amount, symbol, true);
    return row;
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
                                         bool period_balances_only)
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

    std::vector<Line> lines;
    PostingStreamOptions options;
    options.exclude_year_end_closing = period_without_closing;
    engine.for_each_posting(from, to, options, [&](const LedgerPosting& posting) {
        const int rank = posting.source == QLatin1String("bank_nominal") ? 0 : posting.source == QLatin1String("bank") ? 1 : 2;
        lines.push_back({posting.date, posting.reference, posting.description, posting.debit, posting.credit,
                         posting.account_code.trimmed(), rank});
    });
    std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) {
        if (a.date != b.date)
            return a.date < b.date;
        if (a.account != b.account)
            return a.account < b.account;
        return a.rank < b.rank;
    });
    QHash<QString, std::vector<size_t>> lines_of;
    for (size_t i = 0; i < lines.size(); ++i)
        lines_of[lines[i].account].push_back(i);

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
        const auto own = lines_of.constFind(code);
        const bool has_lines = own != lines_of.constEnd() && !own->empty();
        if (!has_lines && !has_bf && is_nothing(at_to.value(code)))
            return;

        ReportRow account = make_row(ReportRow::Kind::Account, kCount);
        account.code = code;
        double running = has_bf ? bf : 0.0;
        double debit = 0.0;
        double credit = 0.0;
        if (has_bf)
            account.children.push_back(forward_row(from, QStringLiteral("B/F"), QStringLiteral("Brought Forward"), bf, symbol));
        if (has_lines) {
            for (const size_t index : *own) {
                const Line& line = lines[index];
                running += line.debit - line.credit;
                debit += line.debit;
                credit += line.credit;
                ReportRow row = make_row(ReportRow::Kind::Adjustment, kCount);
                row.cells[kDate].text = ledger_date_text(line.date);
                row.cells[kReference].text = line.reference;
                row.cells[kDescription].text = line.description;
                if (line.debit > 0)
                    row.cells[kDebit] = money(line.debit, symbol);
                if (line.credit > 0)
                    row.cells[kCredit] = money(line.credit, symbol);
                row.cells[kBalance] = balance(running, symbol);
                account.children.push_back(std::move(row));
            }
        }
        if (debit > 0 || credit > 0) {
            ReportRow total = make_row(ReportRow::Kind::Total, kCount);
            total.cells[kDescription].text = QStringLiteral("Period Total");
            total.cells[kDescription].bold = true;
            total.cells[kDescription].background = kLightBackground;
            total.cells[kDebit] = money(debit, symbol, true);
            total.cells[kCredit] = money(credit, symbol, true);
            account.children.push_back(std::move(total));
        }
        account.children.push_back(forward_row(to, QStringLiteral("C/F"), QStringLiteral("Carried Forward"), running, symbol));

        account.cells[kDescription].text = code + QStringLiteral(" - ") + account_row.text(1);
        account.cells[kDescription].bold = true;
        account.cells[kDescription].foreground = kHeaderBlue;
        account.cells[kDebit] = money(debit, symbol, true);
        account.cells[kCredit] = money(credit, symbol, true);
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
    grand.cells[kDebit] = money(total_debit, symbol, true);
    grand.cells[kCredit] = money(total_credit, symbol, true);
    grand.cells[kBalance] = balance(total_balance, symbol, true);
    for (const int column : {kDescription, kDebit, kCredit, kBalance}) {
        grand.cells[static_cast<size_t>(column)].bold = true;
        grand.cells[static_cast<size_t>(column)].background = QColor(230, 230, 230);
    }
    report.tree.rows.push_back(std::move(grand));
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
