#include "ledger/ledger.h"

#include "ledger/currency_converter.h"
#include "ledger/posting_scan.h"
#include "ledger/scan_keys.h"
#include "storage/database.h"

#include <algorithm>
#include <string_view>

namespace {

// Sums and counts the postings of each window by account number.
class MovementTotals : public PostingSink {
public:
    explicit MovementTotals(size_t windows) : sums_(windows) {}

    void add(size_t window, int account, double debit, double credit, qint64 postings)
    {
        Sums& sums = sums_[window];
        const size_t index = static_cast<size_t>(account);
        if (index >= sums.postings.size()) {
            const size_t size = std::max<size_t>(64, index * 2);
            sums.debit.resize(size, 0.0);
            sums.credit.resize(size, 0.0);
            sums.postings.resize(size, 0);
        }
        sums.postings[index] += postings;
        if (sums.postings[index] == 0) {
            // Every posting taken off again: the account has none, as if never met.
            sums.debit[index] = 0.0;
            sums.credit[index] = 0.0;
            return;
        }
        sums.debit[index] += debit;
        sums.credit[index] += credit;
    }

    void journal_line(const ScannedJournalLine&) override {}

    void bank_line(const ScannedBankLine& line) override
    {
        const double debit = line.amount > 0 ? line.amount : 0.0;
        const double credit = line.amount < 0 ? -line.amount : 0.0;
        for (quint32 windows = line.windows; windows != 0; windows &= windows - 1) {
            const size_t window = static_cast<size_t>(__builtin_ctz(windows));
            // A line of a bank without a chart code, or with an empty nominal code, posts one
            // side only.
            if (line.bank_account >= 0)
                add(window, line.bank_account, debit, credit, 1);
            if (line.nominal >= 0)
                add(window, line.nominal, credit, debit, 1);
        }
    }

    // Codes are trimmed once each; codes that differ only in blanks add up.
    AccountMovements movements(size_t window, const AccountCodeTable& codes) const
    {
        const Sums& sums = sums_[window];
        AccountMovements movements;
        for (size_t account = 0; account < sums.postings.size(); ++account) {
            if (sums.postings[account] <= 0)
                continue;
            const QString code = codes.code(static_cast<int>(account)).trimmed();
            if (code.isEmpty())
                continue;
            AccountMovement& movement = movements[code];
            movement.debit += sums.debit[account];
            movement.credit += sums.credit[account];
            movement.postings += sums.postings[account];
        }
        return movements;
    }

private:
    struct Sums {
        std::vector<double> debit;
        std::vector<double> credit;
        std::vector<qint64> postings;
    };
    std::vector<Sums> sums_;
};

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
    std::vector<ScanWindow> scan_windows;
    // Dates compare as UTF-8 bytes, as SQLite compares them.
    std::vector<std::pair<QByteArray, QByteArray>> bounds;
    QByteArray span_from;
    QByteArray span_to;
    for (const TrialBalanceWindow& window : windows) {
        const QString from = window.period_balances_only ? window.from_date : beginning_of_books();
        scan_windows.push_back({from, window.to_date, window.exclude_year_end_closing});
        bounds.emplace_back(from.toUtf8(), window.to_date.toUtf8());
        span_from = span_from.isNull() ? bounds.back().first : std::min(span_from, bounds.back().first);
        span_to = span_to.isNull() ? bounds.back().second : std::max(span_to, bounds.back().second);
    }

    CurrencyConverter converter(db_);
    AccountCodeTable codes;
    MovementTotals totals(windows.size());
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
    // The bank lines, each converted at its day's rate and tested against the exclusion.
    PostingScan scan(db_, converter, codes);
    scan.set_bank_lines_only();
    scan.run(scan_windows, totals);

    std::vector<AccountMovements> movements;
    for (size_t w = 0; w < windows.size(); ++w)
        movements.push_back(totals.movements(w, codes));
    return movements;
}
