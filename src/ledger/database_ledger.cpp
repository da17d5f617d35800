// DatabaseService's ledger operations, each handed to the engine that owns the rule.
#include "ledger/account_lookups.h"
#include "ledger/ledger.h"
#include "ledger/year_end_closing.h"
#include "storage/database.h"

// Passes each ledger request made of DatabaseService to the code that works it out, giving it this
// service as its database. LedgerEngine takes rates, balances, postings and system journals,
// YearEndClosingService takes closings and period locks, and free functions answer the account
// lookups. An engine or closing service lives only for its own return statement, so it carries no
// state to the next call. Arguments go on unchecked and exceptions reach the caller.
std::optional<double> DatabaseService::get_exchange_rate_to_default(const QString& currency_code,
                                                                    const QString& transaction_date)
{
    return LedgerEngine(*this).get_exchange_rate_to_default(currency_code, transaction_date);
}

// The result has no absent state, unlike the optional rate above, so a caller that must know
// whether a rate exists has to ask for the rate.
double DatabaseService::convert_to_default_currency(double amount, const QString& currency_code,
                                                    const QString& transaction_date)
{
    return LedgerEngine(*this).convert_to_default_currency(amount, currency_code, transaction_date);
}

// Three flags stand side by side, so a swapped pair compiles without complaint; keep their order
// equal to the engine's.
double DatabaseService::get_account_balance(const QString& account_code, const QString& as_of_date,
                                            bool exclude_year_end_closing, bool convert_to_default,
                                            bool include_bank_account_side)
{
    return LedgerEngine(*this).get_account_balance(account_code, as_of_date, exclude_year_end_closing,
                                                   convert_to_default, include_bank_account_side);
}

FxRevaluations DatabaseService::calculate_unrealized_fx_adjustments(const QString& report_date, bool permanent_only)
{
    return LedgerEngine(*this).calculate_unrealized_fx_adjustments(report_date, permanent_only);
}

QVector<GlPosting> DatabaseService::get_gl_postings(const QString& from_date, const QString& to_date,
                                                    bool exclude_year_end_closing, bool convert_to_default)
{
    return LedgerEngine(*this).get_gl_postings(from_date, to_date, exclude_year_end_closing, convert_to_default);
}

// `period_balances_only` comes before the closing flag here, while get_gl_postings and
// get_account_period_balance have the closing flag straight after the dates. Arguments copied by
// position from one to the other would set the wrong flag.
TrialBalance DatabaseService::get_trial_balance(const QString& from_date, const QString& to_date,
                                                bool period_balances_only, bool exclude_year_end_closing,
                                                bool convert_to_default)
{
    return LedgerEngine(*this).get_trial_balance(from_date, to_date, period_balances_only,
                                                 exclude_year_end_closing, convert_to_default);
}

AccountPeriodBalance DatabaseService::get_account_period_balance(const QString& account_code,
                                                                 const QString& from_date, const QString& to_date,
                                                                 bool exclude_year_end_closing,
                                                                 bool convert_to_default)
{
    return LedgerEngine(*this).get_account_period_balance(account_code, from_date, to_date,
                                                          exclude_year_end_closing, convert_to_default);
}

// No transaction is opened at this level, and the engine's count is returned without being looked
// at, so a zero raises no error here.
int DatabaseService::delete_journals_for_reference(const QString& reference)
{
    return LedgerEngine(*this).delete_journals_for_reference(reference);
}

// Four strings in a row: exchanging the old and the new date would still compile.
int DatabaseService::update_system_journal_date(const QString& reference, const QString& old_date,
                                                const QString& new_date, const QString& description)
{
    return LedgerEngine(*this).update_system_journal_date(reference, old_date, new_date, description);
}

NetIncome DatabaseService::calculate_net_income(const QString& from_date, const QString& to_date)
{
    return LedgerEngine(*this).calculate_net_income(from_date, to_date);
}

double DatabaseService::calculate_retained_earnings(const QString& as_of_date)
{
    return LedgerEngine(*this).calculate_retained_earnings(as_of_date);
}

QString DatabaseService::get_retained_earnings_account() { return find_retained_earnings_account(*this); }

bool DatabaseService::is_control_account(const QString& account_code)
{
    // The leading :: is required: inside the class the plain name finds this member, which takes
    // one argument, and the call would not compile.
    return ::is_control_account(*this, account_code);
}

std::optional<Record> DatabaseService::get_latest_year_end_closing()
{
    return YearEndClosingService(*this).get_latest_year_end_closing();
}

// The answer is not kept in this class, so a closing made or reversed between two calls is not
// hidden by an earlier result.
bool DatabaseService::is_period_locked(const QString& date)
{
    return YearEndClosingService(*this).is_period_locked(date);
}

YearEndClosingResult DatabaseService::perform_year_end_closing(const QString& year_end_date)
{
    return YearEndClosingService(*this).perform_year_end_closing(year_end_date);
}

// Takes the same argument and returns the same type as perform_year_end_closing, so a caller can
// handle both results alike.
YearEndClosingResult DatabaseService::reverse_year_end_closing(const QString& year_end_date)
{
    return YearEndClosingService(*this).reverse_year_end_closing(year_end_date);
}
