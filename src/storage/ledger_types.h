#pragma once

#include "core/service_result.h"

#include <QMap>
#include <QString>

#include <vector>

// One general-ledger posting, in the home currency. `source` is "journal" (a journal line),
// "bank" (the bank-account side of a bank line) or "bank_nominal" (its nominal side);
// `source_id` is the journal's or the bank line's id.
struct GlPosting {
    QString date;
    QString source;
    qint64 source_id = 0;
    QString account_code;
    double debit = 0.0;
    double credit = 0.0;
    QString description;
};

// A posting of the engine's stream: a GlPosting with the line's own description (empty when
// it has none) and, for a journal line, its journal's reference (empty for bank postings).
// `line_id` is the journal line's id, or the bank line's.
struct LedgerPosting {
    QString date;
    QString source;
    qint64 source_id = 0;
    qint64 line_id = 0;
    QString account_code;
    double debit = 0.0;
    double credit = 0.0;
    QString description;
    QString reference;
};

struct PostingStreamOptions {
    bool exclude_year_end_closing = false;
    bool convert_to_default = true;
    // Empty for every account.
    QString account_code;
};

// One trial balance of several read together: the arguments of get_trial_balance.
struct TrialBalanceWindow {
    QString from_date;
    QString to_date;
    bool period_balances_only = true;
    bool exclude_year_end_closing = false;
};

// Gross, unrounded sums of one account's postings; an account's balance is debit minus credit.
struct TrialBalanceEntry {
    double debit = 0.0;
    double credit = 0.0;
    double balance() const { return debit - credit; }
};

// Account code (trimmed) to its totals. A code without postings is absent, and value() of an
// absent code gives zero on both sides, which is how every reader must treat it.
using TrialBalance = QMap<QString, TrialBalanceEntry>;

struct AccountPeriodBalance {
    double opening = 0.0;
    double period_debit = 0.0;
    double period_credit = 0.0;
    double closing = 0.0;
};

// The revaluation of one foreign-currency bank account on a date. A positive adjustment is a
// gain, a negative one a loss.
struct FxRevaluation {
    QString coa_code;
    double adjustment = 0.0;
    QString account_name;
    QString currency;
    double foreign_balance = 0.0;
    double balance_in_default = 0.0;
    double balance_at_report_rate = 0.0;
};

// In the order of the bank accounts, one per chart code.
using FxRevaluations = std::vector<FxRevaluation>;

// Profit of a period: the signed sum of every profit-and-loss account, split as the profit and
// loss report shows it. net income = revenue - expenses - taxation.
struct NetIncome {
    double net_income = 0.0;
    // Income accounts, credit positive: a refund lowers it.
    double total_revenue = 0.0;
    // Every other profit-and-loss account but taxation, 2044 included, debit positive.
    double total_expenses = 0.0;
    // Taxation(P&L) accounts, debit positive.
    double taxation = 0.0;

    double profit_before_tax() const { return total_revenue - total_expenses; }
};

// Outcome of a year-end closing or its reversal; the figures are set by a successful closing.
struct YearEndClosingResult : ServiceResult {
    double net_profit = 0.0;
    double total_revenue = 0.0;
    double total_expenses = 0.0;
    qint64 journal_entry_id = 0;
};
