#include "ledger/ledger.h"

#include "ledger/bank_line_figures.h"
#include "ledger/currency_converter.h"
#include "ledger/posting_scan.h"
#include "ledger/posting_totals.h"
#include "ledger/scan_keys.h"
#include "storage/database.h"

#include <algorithm>
#include <string_view>

namespace {

bool in_window(std::string_view date, const std::pair<QByteArray, QByteArray>& window)
{
    return date >= std::string_view(window.first.constData(), static_cast<size_t>(window.first.size())) &&
           date <= std::string_view(window.second.constData(), static_cast<size_t>(window.second.size()));
}

}  // namespace

std::vector<AccountMovements> LedgerEngine::get_account_movements(const std::vector<TrialBalanceWindow>& windows)
{
    if (windows.empty())
        return {};
    // Dates compare as UTF-8 bytes, as SQLite compares them.
    std::vector<std::pair<QByteArray, QByteArray>> bounds;
    QByteArray span_from;
    QByteArray span_to;
    for (const TrialBalanceWindow& window : windows) {
        const QString from = window.period_balances_only ? window.from_date : beginning_of_books();
        bounds.emplace_back(from.toUtf8(), window.to_date.toUtf8());
        span_from = span_from.isNull() ? bounds.back().first : std::min(span_from, bounds.back().first);
        span_to = span_to.isNull() ? bounds.back().second : std::max(span_to, bounds.back().second);
    }

    CurrencyConverter converter(db_);
    AccountCodeTable codes;
    PostingTotals totals(windows.size());
    // The journal lines of the days, added up by the file as they were written.
    const QVariantList span = {QString::fromUtf8(span_from), QString::fromUtf8(span_to)};
    db_.query_each(QStringLiteral("SELECT entry_date, account_code, debit, credit, lines FROM journal_day_totals "
                                  "WHERE entry_date >= ?1 AND entry_date <= ?2"),
                   span, [&](const RowView& row) {
                       const std::string_view date = row.utf8(0);
                       const int account = codes.number(row.utf8(1));
                       for (size_t w = 0; w < windows.size(); ++w) {
                           if (in_window(date, bounds[w]))
                               totals.add(w, account, row.real(2), row.real(3), row.integer(4));
                       }
                   });
    // The windows that leave out journals referenced as the closing one leave out those the
    // totals count: the closing journals without the flag (the program's own carry it).
    if (std::any_of(windows.begin(), windows.end(),
                    [](const TrialBalanceWindow& window) { return window.exclude_year_end_closing; })) {
        db_.query_each(QStringLiteral("SELECT e.entry_date, l.account_code, l.debit, l.credit FROM journal_entries e "
                                      "JOIN journal_entry_lines l ON l.journal_entry_id = e.id "
                                      "WHERE e.reference = 'YEAR-END-CLOSING' AND COALESCE(e.is_year_end, 0) = 0 "
                                      "AND e.entry_date >= ?1 AND e.entry_date <= ?2"),
                       span, [&](const RowView& row) {
                           const std::string_view date = row.utf8(0);
                           const int account = codes.number(row.utf8(1));
                           for (size_t w = 0; w < windows.size(); ++w) {
                               if (windows[w].exclude_year_end_closing && in_window(date, bounds[w]))
                                   totals.add(w, account, -row.real(2), -row.real(3), -1);
                           }
                       });
    }
    // The bank lines by bank account, day and nominal code, as the file keeps their figures
    // (bank_line_figures.h): each line converted at its day's rate and tested against the
    // exclusion when they were worked out. A bank account without a chart code posts its
    // nominal side only.
    QHash<qint64, int> bank_codes;
    db_.query_each(QStringLiteral("SELECT id, coa_code FROM bank_accounts"), {}, [&](const RowView& row) {
        const std::string_view coa = row.utf8(1);
        bank_codes.insert(row.integer(0), coa.empty() ? -1 : codes.number(coa));
    });
    DayKeys days;
    bank_line_figures::for_each_group(
        db_, converter, codes, days, QString::fromUtf8(span_from), QString::fromUtf8(span_to),
        [&](const bank_line_figures::Group& group) {
            const QByteArray date = days.text(group.day).toUtf8();
            const std::string_view day(date.constData(), static_cast<size_t>(date.size()));
            const int bank = bank_codes.value(group.bank_account_id, -1);
            for (size_t w = 0; w < windows.size(); ++w) {
                if (!in_window(day, bounds[w]))
                    continue;
                if (bank >= 0)
                    totals.add(w, bank, group.debit, group.credit, group.postings);
                totals.add(w, group.nominal, group.credit, group.debit, group.postings);
            }
        });

    std::vector<AccountMovements> movements;
    for (size_t w = 0; w < windows.size(); ++w)
        movements.push_back(totals.movements(w, codes));
    return movements;
}
