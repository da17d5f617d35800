#include "ledger/cumulative_balances.h"

#include "ledger/bank_line_figures.h"
#include "ledger/currency_converter.h"
#include "ledger/ledger.h"
#include "ledger/scan_keys.h"
#include "storage/database.h"

#include <QHash>

#include <vector>

namespace {

// The sums of one stored code, journal lines first, then bank lines, as the engine adds them.
struct CodeSums {
    double debit = 0.0;
    double credit = 0.0;
    bool touched = false;
};

}  // namespace

TrialBalance read_cumulative_balances(DatabaseService& db, const QSet<QString>& trimmed_codes, const QString& to_date)
{
    if (trimmed_codes.isEmpty())
        return {};
    const QString from_date = LedgerEngine::beginning_of_books();
    CurrencyConverter converter(db);
    AccountCodeTable codes;
    DayKeys days;
    std::vector<signed char> wanted;  // by code number: -1 not yet asked
    const auto is_wanted = [&](int number) {
        const size_t index = static_cast<size_t>(number);
        if (index >= wanted.size())
            wanted.resize(index + 1, -1);
        if (wanted[index] < 0)
            wanted[index] = trimmed_codes.contains(codes.code(number).trimmed()) ? 1 : 0;
        return wanted[index] != 0;
    };
    std::vector<CodeSums> sums;
    const auto sums_of = [&sums](int number) -> CodeSums& {
        const size_t index = static_cast<size_t>(number);
        if (index >= sums.size())
            sums.resize(index + 1);
        return sums[index];
    };

    // The journal lines of the period, day by day, from the totals the file keeps of them
    // (storage/journal_totals.h): the closings flagged as such are not in them. The table in
    // its own order: the period is most of it, and its key would look up each row.
    db.query_each(QStringLiteral("SELECT account_code, debit, credit FROM journal_day_totals "
                                 "WHERE +entry_date >= ? AND +entry_date <= ?"),
                  {from_date, to_date}, [&](const RowView& row) {
                      const int account = codes.number(row.utf8(0));
                      if (!is_wanted(account))
                          return;
                      CodeSums& code = sums_of(account);
                      code.debit += row.real(1);
                      code.credit += row.real(2);
                      code.touched = true;
                  });

    // The bank lines of the period by bank account, day and nominal code: the bank account's
    // chart code takes one side, the nominal code the other.
    QHash<qint64, int> bank_codes;  // by bank account: its code's number, -1 for none
    db.query_each(QStringLiteral("SELECT id, coa_code FROM bank_accounts"), {}, [&](const RowView& row) {
        const std::string_view coa = row.utf8(1);
        bank_codes.insert(row.integer(0), coa.empty() ? -1 : codes.number(coa));
    });
    bank_line_figures::for_each_group(
        db, converter, codes, days, from_date, to_date, [&](const bank_line_figures::Group& group) {
            if (group.postings <= 0)
                return;
            const int bank_code = bank_codes.value(group.bank_account_id, -1);
            if (bank_code >= 0 && is_wanted(bank_code)) {
                CodeSums& code = sums_of(bank_code);
                code.debit += group.debit;
                code.credit += group.credit;
                code.touched = true;
            }
            if (!codes.code(group.nominal).isEmpty() && is_wanted(group.nominal)) {
                CodeSums& code = sums_of(group.nominal);
                code.debit += group.credit;
                code.credit += group.debit;
                code.touched = true;
            }
        });

    // Codes that differ only in blanks add up, in the order they were numbered.
    TrialBalance trial_balance;
    for (size_t account = 0; account < sums.size(); ++account) {
        if (!sums[account].touched)
            continue;
        const QString code = codes.code(static_cast<int>(account)).trimmed();
        if (code.isEmpty() || !trimmed_codes.contains(code))
            continue;
        TrialBalanceEntry& entry = trial_balance[code];
        entry.debit += sums[account].debit;
        entry.credit += sums[account].credit;
    }
    return trial_balance;
}
