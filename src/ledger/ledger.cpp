#include "ledger/ledger.h"

#include "core/dates.h"
#include "core/reference_match.h"
#include "ledger/currency_converter.h"
#include "ledger/receipt_payment_exclusion.h"
#include "storage/database.h"
#include "storage/money.h"

#include <QHash>
#include <QVector>
#include <QStringList>

#include <algorithm>
#include <cmath>

// A note on the queries: "+" before a date column keeps SQLite off the date index. The ranges
// asked for usually cover much of a table, and a plain scan in row order is several times faster
// than walking the index and fetching each row from elsewhere. For the same reason CROSS JOIN
// makes SQLite scan the journals and fetch each one's lines by the index on journal_entry_id.

namespace {

const QString kYearEndReference = QStringLiteral("YEAR-END-CLOSING");
const QString kTransferCode = QStringLiteral("5001");
const QString kFxCode = QStringLiteral("2044");
const QString kIncomeCategory = QStringLiteral("Income");
const QString kTaxationCategory = QStringLiteral("Taxation(P&L)");

bool is_expense_category(const QString& category)
{
    return category == QLatin1String("Cost of Sale") || category == QLatin1String("Admin Expenses") ||
           category == QLatin1String("Depreciation(P&L)") || category == QLatin1String("Finance Cost");
}

// Journals the closing filter leaves out, besides those flagged as the closing journal.
QString year_end_reference_filter(bool exclude_year_end_closing)
{
    return exclude_year_end_closing ? QStringLiteral(" AND COALESCE(e.reference, '') <> '") +
                                          kYearEndReference + QStringLiteral("'")
                                    : QString();
}

QString day_before(const QString& date)
{
    return date_to_text(date_from_text(date).addDays(-1));
}

}  // namespace

std::optional<double> LedgerEngine::get_exchange_rate_to_default(const QString& currency_code,
                                                                 const QString& transaction_date)
{
    CurrencyConverter converter(db_);
    return converter.rate(currency_code, transaction_date);
}

double LedgerEngine::convert_to_default_currency(double amount, const QString& currency_code,
                                                 const QString& transaction_date)
{
    CurrencyConverter converter(db_);
    return converter.convert(amount, currency_code, transaction_date);
}

double LedgerEngine::get_account_balance(const QString& account_code, const QString& as_of_date,
                                         bool exclude_year_end_closing, bool convert_to_default,
                                         bool include_bank_account_side)
{
    CurrencyConverter converter(db_);
    return _account_balance(converter, account_code, as_of_date, exclude_year_end_closing,
                            convert_to_default, include_bank_account_side);
}

double LedgerEngine::_account_balance(CurrencyConverter& converter, const QString& account_code,
                                      const QString& as_of_date, bool exclude_year_end_closing,
                                      bool convert_to_default, bool include_bank_account_side)
{
    // Without conversion (no caller asks for it) amounts stay in their own currencies.
    auto home_amount = [&](double amount, const QString& currency, const QString& date) {
        return convert_to_default ? converter.convert(amount, currency, date) : round_money(amount);
    };

    double journal_part = 0.0;
    db_.query_each(QStringLiteral("SELECT l.debit, l.credit FROM journal_entry_lines l "
                                  "JOIN journal_entries e ON e.id = l.journal_entry_id "
                                  "WHERE l.account_code = ? AND +e.entry_date <= ?") +
                       year_end_reference_filter(exclude_year_end_closing),
                   {account_code, as_of_date},
                   [&journal_part](const RowView& row) { journal_part += row.real(0) - row.real(1); });

    // Both bank sides ask whether a line is covered on this very account.
    const ReceiptPaymentExclusion exclusion =
        ReceiptPaymentExclusion::load(db_, QString(), as_of_date, account_code);

    // Money in is a credit to the nominal account.
    double nominal_part = 0.0;
    db_.query_each(QStringLiteral("SELECT t.transaction_date, t.description, t.amount, a.currency "
                                  "FROM bank_transactions t JOIN bank_accounts a ON a.id = t.bank_account_id "
                                  "WHERE t.nominal_code = ? AND +t.transaction_date <= ?"),
                   {account_code, as_of_date}, [&](const RowView& row) {
                       const QString date = row.text(0);
                       if (exclusion.is_covered(date, row.text(1), account_code))
                           return;
                       nominal_part -= home_amount(row.real(2), row.text(3), date);
                   });

    double balance = round_money(round_money(journal_part) + round_money(nominal_part));
    if (!include_bank_account_side)
        return balance;

    // Money in is a debit to the bank account itself.
    double bank_part = 0.0;
    db_.query_each(QStringLiteral("SELECT t.transaction_date, t.description, t.amount, a.currency "
                                  "FROM bank_accounts a JOIN bank_transactions t ON t.bank_account_id = a.id "
                                  "WHERE a.coa_code = ? AND +t.transaction_date <= ? "
                                  "AND t.nominal_code IS NOT NULL AND t.nominal_code <> '") +
                       kTransferCode + QStringLiteral("'"),
                   {account_code, as_of_date}, [&](const RowView& row) {
                       const QString date = row.text(0);
                       if (exclusion.is_covered(date, row.text(1), account_code))
                           return;
                       bank_part += home_amount(row.real(2), row.text(3), date);
                   });
    balance = round_money(balance + round_money(bank_part));
    return balance;
}

FxRevaluations LedgerEngine::calculate_unrealized_fx_adjustments(const QString& report_date,
                                                                 bool permanent_only)
{
    Q_UNUSED(permanent_only);
    CurrencyConverter converter(db_);

    struct BankAccount {
        qint64 id;
        QString name;
        QString coa_code;
        QString currency;
    };
    QVector<BankAccount> accounts;
    db_.query_each(QStringLiteral("SELECT id, name, coa_code, currency FROM bank_accounts ORDER BY id"), {},
                   [&](const RowView& row) {
                       BankAccount account{row.integer(0), row.text(1), row.text(2), row.text(3)};
                       if (!converter.is_home(account.currency) && !account.coa_code.trimmed().isEmpty())
                           accounts.append(account);
                   });
    if (accounts.isEmpty())
        return {};

    // Every line with a nominal code counts, covered receipts included: their journals put them
    // in the home balance, so leaving them out here would report a loss that is not there.
    QHash<qint64, double> foreign_balances;
    db_.query_each(QStringLiteral("SELECT bank_account_id, amount FROM bank_transactions "
                                  "WHERE +transaction_date <= ? AND nominal_code IS NOT NULL"),
                   {report_date},
                   [&](const RowView& row) { foreign_balances[row.integer(0)] += row.real(1); });

    FxRevaluations revaluations;
    for (const BankAccount& account : accounts) {
        const double foreign_balance = foreign_balances.value(account.id);
        if (std::fabs(foreign_balance) < 0.01)
            continue;
        const double home_balance =
            _account_balance(converter, account.coa_code, report_date, false, true, true);
        const std::optional<double> rate = converter.rate(account.currency, report_date);
        if (!rate)
            continue;
        const double at_report_rate = foreign_balance * *rate;
        const double adjustment = round_money(at_report_rate - home_balance);
        if (std::fabs(adjustment) < 0.01)
            continue;
        FxRevaluation revaluation{account.coa_code, adjustment,   account.name, account.currency,
                                  foreign_balance,  home_balance, at_report_rate};
        // A later bank account on the same chart code replaces the earlier one in its place.
        auto same_code = std::find_if(revaluations.begin(), revaluations.end(),
                                      [&](const FxRevaluation& r) { return r.coa_code == account.coa_code; });
        if (same_code != revaluations.end())
            *same_code = revaluation;
        else
            revaluations.push_back(revaluation);
    }
    return revaluations;
}

void LedgerEngine::_for_each_posting(CurrencyConverter& converter, const QString& from_date,
                                     const QString& to_date, bool exclude_year_end_closing,
                                     bool convert_to_default, bool details, const PostingSink& sink)
{
    GlPosting posting;
    posting.source = QStringLiteral("journal");
    // The flag keeps the closing journal out; the reference test also catches closing journals
    // stored without it.
    db_.query_each(QStringLiteral("SELECT e.id, l.account_code, l.debit, l.credit, e.entry_date, "
                                  "l.description, e.reference "
                                  "FROM journal_entries e CROSS JOIN journal_entry_lines l ON l.journal_entry_id = e.id "
                                  "WHERE +e.entry_date >= ? AND +e.entry_date <= ? "
                                  "AND COALESCE(e.is_year_end, 0) = 0") +
                       year_end_reference_filter(exclude_year_end_closing) + QStringLiteral(" ORDER BY e.id, l.id"),
                   {from_date, to_date}, [&](const RowView& row) {
                       posting.source_id = row.integer(0);
                       posting.account_code = row.text(1);
                       posting.debit = row.real(2);
                       posting.credit = row.real(3);
                       if (details) {
                           posting.date = row.text(4);
                           posting.description = row.text(5);
                           if (posting.description.isEmpty())
                               posting.description = row.text(6);
                           if (posting.description.isNull())
                               posting.description = QLatin1String("");
                       }
                       sink(posting);
                   });

    // Bank accounts are few: read them once instead of joining them onto every bank line.
    struct BankAccount {
        QString coa_code;
        QString currency;
        bool is_home;
    };
    QHash<qint64, BankAccount> bank_accounts;
    db_.query_each(QStringLiteral("SELECT id, coa_code, currency FROM bank_accounts"), {}, [&](const RowView& row) {
        const QString currency = row.text(2);
        bank_accounts.insert(row.integer(0), {row.text(1), currency, converter.is_home(currency)});
    });

    const ReceiptPaymentExclusion exclusion = ReceiptPaymentExclusion::load(db_, from_date, to_date);
    const QString bank_source = QStringLiteral("bank");
    const QString nominal_source = QStringLiteral("bank_nominal");
    // The last column lets SQLite pick out the few lines the exclusion may cover, so the others
    // need neither their description nor, in the home currency, their date.
    db_.query_each(QStringLiteral("SELECT t.id, t.bank_account_id, t.amount, t.nominal_code, t.transaction_date, "
                                  "t.description, (t.description LIKE 'Receipt %' OR t.description LIKE 'Payment %') "
                                  "FROM bank_transactions t "
                                  "WHERE +t.transaction_date >= ? AND +t.transaction_date <= ? "
                                  "AND t.nominal_code IS NOT NULL AND t.nominal_code <> '") +
                       kTransferCode + QStringLiteral("' ORDER BY t.id"),
                   {from_date, to_date}, [&](const RowView& row) {
                       const auto account = bank_accounts.constFind(row.integer(1));
                       if (account == bank_accounts.constEnd())
                           return;  // its bank account no longer exists
                       const bool maybe_covered = row.integer(6) != 0;
                       const bool need_date = details || maybe_covered || (convert_to_default && !account->is_home);
                       const QString date = need_date ? row.text(4) : QString();
                       const QString description = details || maybe_covered ? row.text(5) : QString();
                       if (maybe_covered && exclusion.is_covered(date, description, account->coa_code))
                           return;
                       const double amount = convert_to_default
                                                 ? converter.convert(row.real(2), account->currency, date)
                                                 : round_money(row.real(2));
                       const QString nominal_code = row.text(3);
                       posting.source_id = row.integer(0);
                       if (details) {
                           posting.date = date;
                           posting.description = description.isNull() ? QLatin1String("") : description;
                       }
                       // A line of a bank without a chart code, or with an empty nominal code, posts
                       // one side only; the reports' balance check shows the difference.
                       if (!account->coa_code.isEmpty()) {
                           posting.source = bank_source;
                           posting.account_code = account->coa_code;
                           posting.debit = amount > 0 ? amount : 0.0;
                           posting.credit = amount < 0 ? -amount : 0.0;
                           sink(posting);
                       }
                       if (!nominal_code.isEmpty()) {
                           posting.source = nominal_source;
                           posting.account_code = nominal_code;
                           posting.debit = amount < 0 ? -amount : 0.0;
                           posting.credit = amount > 0 ? amount : 0.0;
                           sink(posting);
                       }
                   });
}

QVector<GlPosting> LedgerEngine::get_gl_postings(const QString& from_date, const QString& to_date,
                                                 bool exclude_year_end_closing, bool convert_to_default)
{
    CurrencyConverter converter(db_);
    QVector<GlPosting> postings;
    _for_each_posting(converter, from_date, to_date, exclude_year_end_closing, convert_to_default, true,
                      [&postings](const GlPosting& posting) { postings.append(posting); });
    return postings;
}

TrialBalance LedgerEngine::get_trial_balance(const QString& from_date, const QString& to_date,
                                             bool period_balances_only, bool exclude_year_end_closing,
                                             bool convert_to_default)
{
    CurrencyConverter converter(db_);
    return _trial_balance(converter, period_balances_only ? from_date : beginning_of_books(), to_date,
                          exclude_year_end_closing, convert_to_default);
}

TrialBalance LedgerEngine::_trial_balance(CurrencyConverter& converter, const QString& from_date,
                                          const QString& to_date, bool exclude_year_end_closing,
                                          bool convert_to_default)
{
    // Summed under the code as stored, trimmed once per code at the end.
    QHash<QString, TrialBalanceEntry> totals;
    _for_each_posting(converter, from_date, to_date, exclude_year_end_closing, convert_to_default, false,
                      [&totals](const GlPosting& posting) {
                          TrialBalanceEntry& entry = totals[posting.account_code];
                          entry.debit += posting.debit;
                          entry.credit += posting.credit;
                      });
    TrialBalance trial_balance;
    for (auto it = totals.cbegin(); it != totals.cend(); ++it) {
        const QString code = it.key().trimmed();
        if (code.isEmpty())
            continue;
        TrialBalanceEntry& entry = trial_balance[code];
        entry.debit += it.value().debit;
        entry.credit += it.value().credit;
    }
    return trial_balance;
}

AccountPeriodBalance LedgerEngine::get_account_period_balance(const QString& account_code,
                                                              const QString& from_date,
                                                              const QString& to_date,
                                                              bool exclude_year_end_closing,
                                                              bool convert_to_default)
{
    CurrencyConverter converter(db_);
    AccountPeriodBalance result;
    result.opening = _account_balance(converter, account_code, day_before(from_date), exclude_year_end_closing,
                                      convert_to_default, true);
    result.closing =
        _account_balance(converter, account_code, to_date, exclude_year_end_closing, convert_to_default, true);
    const double movement = result.closing - result.opening;
    result.period_debit = movement > 0 ? movement : 0.0;
    result.period_credit = movement < 0 ? -movement : 0.0;
    return result;
}

int LedgerEngine::delete_journals_for_reference(const QString& reference)
{
    if (reference.isEmpty())
        return 0;
    TransactionScope scope(db_);
    const Records journals =
        db_.query(QStringLiteral("SELECT id FROM journal_entries WHERE reference = ?"), {reference});
    if (journals.isEmpty())
        return 0;
    db_.execute(QStringLiteral("DELETE FROM journal_entry_lines WHERE journal_entry_id IN "
                               "(SELECT id FROM journal_entries WHERE reference = ?)"),
                {reference});
    db_.execute(QStringLiteral("DELETE FROM journal_entries WHERE reference = ?"), {reference});
    scope.commit();
    return journals.size();
}

int LedgerEngine::update_system_journal_date(const QString& reference, const QString& old_date,
                                             const QString& new_date, const QString& description)
{
    // An empty reference would be a prefix of every reference and move every journal of the day.
    if (old_date == new_date || reference.isEmpty())
        return 0;
    const bool match_description = !description.isEmpty();
    QStringList ids;
    db_.query_each(QStringLiteral("SELECT id, reference, description FROM journal_entries WHERE entry_date = ?"),
                   {old_date}, [&](const RowView& row) {
                       const QString journal_reference = row.text(1);
                       const QString journal_description = row.text(2);
                       const bool matches =
                           journal_reference == reference || starts_with_reference(journal_reference, reference) ||
                           (match_description &&
                            journal_description.startsWith(QLatin1String("[System]"), Qt::CaseInsensitive) &&
                            contains_reference(journal_description, reference));
                       if (matches)
                           ids.append(QString::number(row.integer(0)));
                   });
    if (ids.isEmpty())
        return 0;
    return static_cast<int>(db_.execute(QStringLiteral("UPDATE journal_entries SET entry_date = ? WHERE id IN (") +
                                             ids.join(QLatin1Char(',')) + QLatin1Char(')'),
                                         {new_date}));
}

NetIncome LedgerEngine::calculate_net_income(const QString& from_date, const QString& to_date)
{
    CurrencyConverter converter(db_);
    return _net_income_from(_trial_balance(converter, from_date, to_date, true, true));
}

double LedgerEngine::calculate_retained_earnings(const QString& as_of_date)
{
    CurrencyConverter converter(db_);
    return _net_income_from(_trial_balance(converter, beginning_of_books(), as_of_date, true, true)).net_income;
}

NetIncome LedgerEngine::_net_income_from(const TrialBalance& trial_balance)
{
    double revenue = 0.0;
    double expenses = 0.0;
    double fx_result = 0.0;
    double taxation = 0.0;
    db_.query_each(QStringLiteral("SELECT code, category FROM chart_of_accounts WHERE is_active = 1 ORDER BY rowid"),
                   {}, [&](const RowView& row) {
                       const QString code = row.text(0);
                       const QString category = row.text(1);
                       const TrialBalanceEntry entry = trial_balance.value(code.trimmed());
                       // An account on the wrong side adds nothing to its group rather than reducing it.
                       if (category == kIncomeCategory)
                           revenue += std::max(0.0, entry.credit - entry.debit);
                       if (is_expense_category(category) && code != kFxCode)
                           expenses += std::max(0.0, entry.debit - entry.credit);
                       if (category == kTaxationCategory)
                           taxation += std::max(0.0, entry.debit - entry.credit);
                       if (code == kFxCode)
                           fx_result = entry.credit - entry.debit;
                   });
    return {revenue - expenses + fx_result - taxation, revenue, expenses};
}
