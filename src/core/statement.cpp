/*
 * Turns typed date bounds into comparable text, and document entries into statement rows that can
 * be searched and exported. The running balance follows the order in which entries arrive, so
 * sort_statement_entries belongs before statement_rows. Search and export read the rounded figures
 * held in the rows, not the entries, and so agree with the balance.
 */
#include "core/statement.h"

#include "core/amount_text.h"
#include "core/rounding.h"

#include <QRegularExpression>

#include <algorithm>

namespace statement {

std::optional<QString> parse_statement_date_uk(const QString& text)
{
    QString compact = text.trimmed();
    compact.remove(QRegularExpression(QStringLiteral("\\s")));
    if (compact.isEmpty())
        return std::nullopt;
    // A slash anywhere decides the separator, so "1/2-3" has two parts and is refused.
    const QStringList parts =
        compact.split(compact.contains(QLatin1Char('/')) ? QLatin1Char('/') : QLatin1Char('-'));
    if (parts.size() != 3)
        return std::nullopt;
    const QString day = parts.at(0).rightJustified(2, QLatin1Char('0'));
    const QString month = parts.at(1).rightJustified(2, QLatin1Char('0'));
    // "5/3/24" ends up as "2024-03-05"; a year of any other length is kept as typed.
    const QString year = parts.at(2).size() == 2 ? QStringLiteral("20") + parts.at(2) : parts.at(2);
    return year + QLatin1Char('-') + month + QLatin1Char('-') + day;
}

DateRange parse_statement_date_range(const QString& from_text, const QString& to_text)
{
    // Each bound is read on its own, and an empty one and an unreadable one both give nullopt.
    return {parse_statement_date_uk(from_text), parse_statement_date_uk(to_text)};
}

void sort_statement_entries(QVector<StatementEntry>& entries)
{
    // Comparing text gives calendar order because the dates are "YYYY-MM-DD".
    std::stable_sort(entries.begin(), entries.end(),
                     [](const StatementEntry& a, const StatementEntry& b) { return a.date < b.date; });
}

QVector<StatementRow> statement_rows(const QVector<StatementEntry>& entries)
{
    QVector<StatementRow> rows;
    rows.reserve(entries.size());
    double balance = 0.0;
    for (const StatementEntry& entry : entries) {
        StatementRow row;
        // Zero-based, as the row is appended only at the end of the loop.
        row.row = rows.size();
        row.date = entry.date;
        row.type = entry.type;
        row.number = entry.number;
        // Each figure to pennies, as shown, so the balance runs over the figures shown.
        const double amount = round_money(entry.amount);
        const double payment = round_money(entry.payment);
        if (amount > 0)
            row.debit = amount;
        else
            row.credit = -amount;
        row.note = entry.amount < 0;
        // Rounded at every step so that binary errors do not build up over a long statement.
        balance = round_money(balance + amount);
        // A payment shares the row of its document: amount 100 with payment 30 gives debit 100,
        // credit 30 and a balance 70 higher.
        if (payment > 0) {
            row.credit += payment;
            balance = round_money(balance - payment);
        }
        row.balance = balance;
        rows.append(row);
    }
    return rows;
}

namespace {

QString separated_or_empty(double amount) { return amount != 0.0 ? format_amount(amount) : QString(); }

}  // namespace

bool statement_row_matches(const StatementRow& row, const QString& search_text)
{
    QString search = search_text.trimmed().toLower();
    // Done before the empty test, so a search of commas alone matches every row.
    search.remove(QLatin1Char(','));
    if (search.isEmpty())
        return true;
    // Joined into one text, so a search can run from one field into the next, such as type and
    // number.
    QString text = QStringList{row.date,
                               row.type,
                               row.number,
                               separated_or_empty(row.debit),
                               separated_or_empty(row.credit),
                               format_amount(row.balance),
                               QString::number(row.debit, 'f', 2),
                               QString::number(row.credit, 'f', 2),
                               QString::number(row.balance, 'f', 2)}
                       .join(QLatin1Char(' '))
                       .toLower();
    text.remove(QLatin1Char(','));
    return text.contains(search);
}

QString statement_money(const QString& sign, double amount) { return format_money(amount, sign); }

QStringList statement_export_cells(const StatementRow& row, const QString& sign)
{
    // The cells keep the order of statement_headers; change both together.
    return {row.date,
            row.type,
            row.number,
            row.debit != 0.0 ? statement_money(sign, row.debit) : QString(),
            row.credit != 0.0 ? statement_money(sign, row.credit) : QString(),
            statement_money(sign, row.balance)};
}

}  // namespace statement
