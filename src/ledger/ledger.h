#pragma once

#include "storage/ledger_types.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QVector>

#include <functional>
#include <optional>
#include <vector>

class CurrencyConverter;
class DatabaseService;

// A posting as numbers, for a report that lists many and reads the texts of those it shows:
// `account` indexes CompactPostings::account_codes, `day` is a key of CompactPostings::day_text.
struct CompactPosting {
    // In the order a ledger lists a day's postings on one account.
    enum class Source : quint8 { BankNominal, Bank, Journal };
    Source source = Source::Journal;
    int account = 0;
    int day = 0;
    qint64 source_id = 0;  // the journal's id, or the bank line's
    qint64 line_id = 0;    // the journal line's id, or the bank line's
    double debit = 0.0;
    double credit = 0.0;
};

struct CompactPostings {
    std::vector<CompactPosting> postings;  // journal lines, then bank lines' sides, in no set order
    std::vector<QString> account_codes;    // as stored
    QHash<int, QString> day_text;          // the stored date of each day key used
    std::vector<TrialBalance> trial_balances;  // one per balance window
};

// One account's postings in a window: their gross sums, as the trial balance has them, and how
// many there are.
struct AccountMovement {
    double debit = 0.0;
    double credit = 0.0;
    qint64 postings = 0;
    double balance() const { return debit - credit; }
};

// By trimmed account code, as a TrialBalance: a code without postings is absent.
using AccountMovements = QHash<QString, AccountMovement>;

// The ledger engine: turns journal lines and bank lines into postings, trial balances, account
// balances and profit, all in the home currency, computed on demand from the stored rows.
// Dates are "YYYY-MM-DD" text and compare as text; a period includes both ends. Each call
// reads the rows in a fixed number of streamed queries and converts with one rate cache of its
// own. Nothing is cached between calls: every call sees the rows as they are. Database errors
// reach the caller.
//
// Postings come from the lines of every journal except the year-end closing journal, and from
// every bank line with a nominal code other than 5001 (interbank transfers, whose journal
// already posts both banks) that the receipt-and-payment exclusion does not cover: a debit of
// the bank account's chart code and a credit of the nominal code for money in, the reverse for
// money out, converted at the rate of the line's own date.
class LedgerEngine {
public:
    explicit LedgerEngine(DatabaseService& db) : db_(db) {}

    std::optional<double> get_exchange_rate_to_default(const QString& currency_code,
                                                       const QString& transaction_date = QString());
    double convert_to_default_currency(double amount, const QString& currency_code,
                                       const QString& transaction_date = QString());

    // Debit-positive balance on `as_of_date`, rounded: the journal part, the nominal side and
    // the bank side, each rounded, added up with rounding after each addition. The closing
    // journal counts unless `exclude_year_end_closing` is set.
    double get_account_balance(const QString& account_code, const QString& as_of_date,
                               bool exclude_year_end_closing = false, bool convert_to_default = true,
                               bool include_bank_account_side = true);
    // Every account's get_account_balance on one date, by the same rules, in a fixed number of
    // statements. Keyed by the code as stored; a code without postings is absent (balance 0).
    // With `only_codes`, just those accounts, reading only their journal lines (a few bank
    // codes need a small part of the ledger).
    QHash<QString, double> get_account_balances(const QString& as_of_date, bool exclude_year_end_closing = false,
                                                bool convert_to_default = true,
                                                bool include_bank_account_side = true,
                                                const QStringList& only_codes = {});

    // Revaluation of each foreign-currency bank account with a chart code on `report_date`:
    // its foreign balance at that day's rate less its home balance (get_account_balance's),
    // rounded; only differences of at least 0.01 are listed. `permanent_only` has no effect.
    // Read from the kept day totals and the few lines they do not settle: a bank account's
    // years of lines cost their days.
    FxRevaluations calculate_unrealized_fx_adjustments(const QString& report_date,
                                                       bool permanent_only = false);

    // Journal postings first, then each bank line's "bank" and "bank_nominal" postings.
    QVector<GlPosting> get_gl_postings(const QString& from_date, const QString& to_date,
                                       bool exclude_year_end_closing = false,
                                       bool convert_to_default = true);

    // The postings of the period in the order of get_gl_postings, each with its journal's
    // reference and the line's own description. With an account code, only the postings to
    // that account (stored with or without blanks around the code), read through the account's
    // own rows; bank lines are left out by the same exclusion rule.
    void for_each_posting(const QString& from_date, const QString& to_date, const PostingStreamOptions& options,
                          const std::function<void(const LedgerPosting&)>& sink);

    // Movements of the period, or with `period_balances_only` false everything up to `to_date`.
    // Gross and unrounded.
    TrialBalance get_trial_balance(const QString& from_date, const QString& to_date,
                                   bool period_balances_only = true, bool exclude_year_end_closing = false,
                                   bool convert_to_default = true);
    // get_trial_balance's entries of a few accounts only (codes compared trimmed), read through
    // those accounts' own journal lines and the bank lines: the bank codes of a large book are a
    // small part of its ledger.
    TrialBalance get_trial_balance_of(const QSet<QString>& trimmed_codes, const QString& from_date,
                                      const QString& to_date, bool period_balances_only = true,
                                      bool exclude_year_end_closing = false);
    // Several trial balances at once, each the same as get_trial_balance with its own arguments
    // (to rounding noise: summed in another order). Converting, they are get_account_movements'
    // figures (journal lines from their day totals); without conversion one pass over the rows.
    std::vector<TrialBalance> get_trial_balances(const std::vector<TrialBalanceWindow>& windows,
                                                 bool convert_to_default = true);

    // The postings of `posting_window` as numbers, and the trial balances of `balance_windows`,
    // in one pass over the rows of all of them: each trial balance is get_trial_balance's, each
    // posting for_each_posting's without its texts. With `trimmed_codes`, only the postings to
    // those accounts, read through their own rows (no balance windows then).
    CompactPostings get_compact_postings(const TrialBalanceWindow& posting_window,
                                         const std::vector<TrialBalanceWindow>& balance_windows,
                                         const QSet<QString>& trimmed_codes = {});

    // Each window's trial balance with the number of postings of each account, the journal lines
    // read from their day totals (journal_totals.h) and the bank lines from their figures by bank
    // account, day and nominal code (bank_line_figures.h): a window of years costs its days, not
    // its lines. The same figures as get_trial_balance's scan, summed
    // in another order.
    std::vector<AccountMovements> get_account_movements(const std::vector<TrialBalanceWindow>& windows);

    AccountPeriodBalance get_account_period_balance(const QString& account_code, const QString& from_date,
                                                    const QString& to_date,
                                                    bool exclude_year_end_closing = false,
                                                    bool convert_to_default = true);

    // Deletes the journals whose reference equals `reference`, with their lines; returns how
    // many. Commits unless a TransactionScope is open.
    int delete_journals_for_reference(const QString& reference);

    // Moves a document's journals dated `old_date` to `new_date`: those whose reference is the
    // document's, or begins with it followed by anything but a digit, and, when `description`
    // is given, those whose description begins with "[System]" and names the reference with the
    // same boundary. Returns how many moved. Commits unless a TransactionScope is open.
    int update_system_journal_date(const QString& reference, const QString& old_date,
                                   const QString& new_date, const QString& description);

    // The profit-and-loss accounts: accounts, active or not, of the categories Income, Cost of
    // Sale, Admin Expenses, Depreciation(P&L), Finance Cost, Forex Gain/Loss and Taxation(P&L),
    // and 2044 whatever its category, in the chart's stored order. 2044 always counts among the
    // expenses, as the profit and loss lists it.
    enum class ProfitGroup { Revenue, Expenses, Taxation };
    struct ProfitAccount {
        QString code;  // as stored
        QString name;
        QString category;
        ProfitGroup group = ProfitGroup::Expenses;
    };
    std::vector<ProfitAccount> profit_accounts();
    static bool is_profit_and_loss_category(const QString& category);

    // Profit of the period from its trial balance (closing journals excluded): the signed sum of
    // every profit-and-loss account, so a refund on an income account or a rebate on an expense
    // lowers its group. This one rule gives the profit of the profit and loss, the balance
    // sheet, the dashboard, the verification and the year-end closing. The pass is the trial
    // balance's, summing only those accounts.
    NetIncome calculate_net_income(const QString& from_date, const QString& to_date);
    // The same rule on a trial balance already made: calculate_net_income(From, To) is
    // net_income_of(get_trial_balance(From, To, true, true)).
    NetIncome net_income_of(const TrialBalance& trial_balance);
    // The cumulative net income up to and including `as_of_date`.
    double calculate_retained_earnings(const QString& as_of_date);

    // Earliest date a cumulative trial balance starts from.
    static QString beginning_of_books() { return QStringLiteral("0001-01-01"); }

private:
    double _account_balance(CurrencyConverter& converter, const QString& account_code,
                            const QString& as_of_date, bool exclude_year_end_closing,
                            bool convert_to_default, bool include_bank_account_side);
    // With `wanted_codes` (trimmed), only those accounts' figures.
    TrialBalance _trial_balance(CurrencyConverter& converter, const QString& from_date,
                                const QString& to_date, bool exclude_year_end_closing,
                                bool convert_to_default, const QSet<QString>& wanted_codes = {});

    static QSet<QString> _profit_codes(const std::vector<ProfitAccount>& accounts);
    static NetIncome _net_income(const std::vector<ProfitAccount>& accounts, const TrialBalance& trial_balance);

    DatabaseService& db_;
};
