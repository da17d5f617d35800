#pragma once

#include "ledger/ledger.h"
#include "ledger/posting_scan.h"
#include "ledger/scan_keys.h"

#include <algorithm>
#include <vector>

// Sums the postings of each window by account number, and counts them: a few arrays per window,
// no map per row.
class PostingTotals : public PostingSink {
public:
    explicit PostingTotals(size_t windows) : sums_(windows) {}

    void journal_line(const ScannedJournalLine& line) override
    {
        for (quint32 windows = line.windows; windows != 0; windows &= windows - 1)
            add(static_cast<size_t>(__builtin_ctz(windows)), line.account, line.debit, line.credit, 1);
    }

    void bank_line(const ScannedBankLine& line) override
    {
        const double debit = line.amount > 0 ? line.amount : 0.0;
        const double credit = line.amount < 0 ? -line.amount : 0.0;
        for (quint32 windows = line.windows; windows != 0; windows &= windows - 1) {
            const size_t window = static_cast<size_t>(__builtin_ctz(windows));
            // A line of a bank without a chart code, or with an empty nominal code, posts one
            // side only; the reports' balance check shows the difference.
            if (line.bank_account >= 0)
                add(window, line.bank_account, debit, credit, 1);
            if (line.nominal >= 0)
                add(window, line.nominal, credit, debit, 1);
        }
    }

    // `postings` postings of the account in the window, or with a negative count, postings
    // taken off again: an account left with none has none, as if never met.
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
        if (sums.postings[index] <= 0) {
            sums.debit[index] = 0.0;
            sums.credit[index] = 0.0;
            return;
        }
        sums.debit[index] += debit;
        sums.credit[index] += credit;
    }

    // Codes are trimmed once each here; codes that differ only in blanks add up.
    TrialBalance trial_balance(size_t window, const AccountCodeTable& codes) const
    {
        TrialBalance trial_balance;
        _each_account(window, codes, [&trial_balance](const QString& code, double debit, double credit, qint64) {
            TrialBalanceEntry& entry = trial_balance[code];
            entry.debit += debit;
            entry.credit += credit;
        });
        return trial_balance;
    }

    AccountMovements movements(size_t window, const AccountCodeTable& codes) const
    {
        AccountMovements movements;
        _each_account(window, codes, [&movements](const QString& code, double debit, double credit, qint64 postings) {
            AccountMovement& movement = movements[code];
            movement.debit += debit;
            movement.credit += credit;
            movement.postings += postings;
        });
        return movements;
    }

private:
    struct Sums {
        std::vector<double> debit;
        std::vector<double> credit;
        std::vector<qint64> postings;
    };

    template <typename Take>
    void _each_account(size_t window, const AccountCodeTable& codes, Take take) const
    {
        const Sums& sums = sums_[window];
        for (size_t account = 0; account < sums.postings.size(); ++account) {
            if (sums.postings[account] <= 0)
                continue;
            const QString code = codes.code(static_cast<int>(account)).trimmed();
            if (!code.isEmpty())
                take(code, sums.debit[account], sums.credit[account], sums.postings[account]);
        }
    }

    std::vector<Sums> sums_;
};
