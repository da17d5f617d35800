#include "ledger/year_end_closing.h"

#include "core/dates.h"
#include "core/error_text.h"
#include "ledger/account_lookups.h"
#include "ledger/currency_converter.h"
#include "ledger/ledger.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QVector>

#include <cmath>

namespace {

const QString kIncomeSummary = QStringLiteral("7002");
const QString kRetainedEarnings = QStringLiteral("7001");

bool is_closed_expense_category(const QString& category)
{
    static const QSet<QString> categories = {
        QStringLiteral("Cost of Sale"),  QStringLiteral("Admin Expenses"), QStringLiteral("Depreciation(P&L)"),
        QStringLiteral("Finance Cost"),  QStringLiteral("Taxation(P&L)"),  QStringLiteral("Expenses"),
    };
    return categories.contains(category);
}

struct ClosingLine {
    QString account_code;
    double debit;
    double credit;
    QString description;
};

struct ChartAccount {
    QString code;
    QString name;
    QString category;
};

// Debit-positive movement of each account over the closed period: journal lines of journals not
// flagged as closing journals, less every bank line on the account as nominal code, converted at
// its own date's rate. No exclusion applies here and the sums stay unrounded. (The query
// plan follows the ledger engine's, for the same reasons.)
QHash<QString, double> period_balances(DatabaseService& db, const QString& from_date, const QString& to_date)
{
    QHash<QString, double> balances;
    db.query_each(QStringLiteral("SELECT l.account_code, l.debit, l.credit FROM journal_entries e "
                                 "CROSS JOIN journal_entry_lines l ON l.journal_entry_id = e.id "
                                 "WHERE +e.entry_date >= ? AND +e.entry_date <= ? AND COALESCE(e.is_year_end, 0) = 0"),
                  {from_date, to_date},
                  [&](const RowView& row) { balances[row.text(0)] += row.real(1) - row.real(2); });
    CurrencyConverter converter(db);
    db.query_each(QStringLiteral("SELECT t.nominal_code, t.amount, t.transaction_date, a.currency "
                                 "FROM bank_transactions t LEFT JOIN bank_accounts a ON a.id = t.bank_account_id "
                                 "WHERE +t.transaction_date >= ? AND +t.transaction_date <= ? "
                                 "AND t.nominal_code IS NOT NULL"),
                  {from_date, to_date}, [&](const RowView& row) {
                      balances[row.text(0)] -= converter.convert(row.real(1), row.text(3), row.text(2));
                  });
    return balances;
}

// Sums of binary fractions leave noise such as 5.6e-17 where the books hold nothing; any real
// amount, however small, is far above this.
bool is_nothing(double amount) { return std::fabs(amount) < 1e-9; }

YearEndClosingResult failure(const QString& error)
{
    YearEndClosingResult result;
    result.error = error;
    return result;
}

// Runs `work`, turning any error into a failed result with the error's text; the work's own
// transaction scope has rolled back by then.
template <typename Work>
YearEndClosingResult reporting_failures(Work work)
{
    try {
        return work();
    } catch (const DatabaseError& error) {
        return failure(error.message());
    } catch (const std::exception& error) {
        return failure(error_text(error));
    }
}

}  // namespace

std::optional<Record> YearEndClosingService::get_latest_year_end_closing()
{
    const Records rows =
        db_.query(QStringLiteral("SELECT * FROM year_end_closings ORDER BY year_end_date DESC LIMIT 1"));
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

bool YearEndClosingService::is_period_locked(const QString& date)
{
    const std::optional<Record> latest = get_latest_year_end_closing();
    return latest && date <= latest->value(QStringLiteral("year_end_date")).toString();
}

YearEndClosingResult YearEndClosingService::perform_year_end_closing(const QString& year_end_date)
{
    return reporting_failures([&] { return _perform(year_end_date); });
}

YearEndClosingResult YearEndClosingService::reverse_year_end_closing(const QString& year_end_date)
{
    return reporting_failures([&] { return _reverse(year_end_date); });
}

YearEndClosingResult YearEndClosingService::_perform(const QString& year_end_date)
{
    TransactionScope scope(db_);
    if (!db_.query(QStringLiteral("SELECT id FROM year_end_closings WHERE year_end_date = ?"), {year_end_date})
             .isEmpty())
        return failure(QStringLiteral("Year ending ") + year_end_date + QStringLiteral(" has already been closed."));

    // Only the canonical form: the lock compares dates as text.
    const QDate year_end = date_from_text(year_end_date);
    if (!year_end.isValid() || date_to_text(year_end) != year_end_date)
        return failure(QStringLiteral("Invalid year-end date: ") + year_end_date);
    // A 29 February year end counts back to 28 February, so its year starts on 1 March.
    const QString period_start = date_to_text(year_end.addYears(-1).addDays(1));

    const QHash<QString, double> balances = period_balances(db_, period_start, year_end_date);
    QVector<ChartAccount> chart;
    db_.query_each(QStringLiteral("SELECT code, name, category FROM chart_of_accounts WHERE is_active = 1 "
                                  "ORDER BY rowid"),
                   {}, [&chart](const RowView& row) { chart.append({row.text(0), row.text(1), row.text(2)}); });

    QVector<ClosingLine> lines;
    double total_revenue = 0.0;
    double total_expenses = 0.0;
    auto close_account = [&](const ChartAccount& account, double balance) {
        const double value = std::fabs(balance);
        const QString close_text = QStringLiteral("Close ") + account.name + QStringLiteral(" to Income Summary");
        const QString transfer_text = QStringLiteral("Transfer ") + account.name + QStringLiteral(" to Income Summary");
        if (balance < 0) {
            lines.append({account.code, value, 0.0, close_text});
            lines.append({kIncomeSummary, 0.0, value, transfer_text});
        } else {
            lines.append({account.code, 0.0, value, close_text});
            lines.append({kIncomeSummary, value, 0.0, transfer_text});
        }
    };
    for (const ChartAccount& account : chart) {
        const double balance = balances.value(account.code);
        if (account.category != QLatin1String("Income") || is_nothing(balance))
            continue;
        close_account(account, balance);
        total_revenue -= balance;  // a credit balance is revenue, a refund's debit reduces it
    }
    for (const ChartAccount& account : chart) {
        const double balance = balances.value(account.code);
        if (!is_closed_expense_category(account.category) || is_nothing(balance))
            continue;
        close_account(account, balance);
        total_expenses += balance;
    }

    const FxRevaluations revaluations = LedgerEngine(db_).calculate_unrealized_fx_adjustments(year_end_date);
    if (!revaluations.empty()) {
        const QString fx_account = find_fx_account(db_);
        for (const FxRevaluation& revaluation : revaluations) {
            const QString suffix =
                revaluation.account_name + QStringLiteral(" (") + revaluation.currency + QLatin1Char(')');
            const QString bank_text = QStringLiteral("Year-End FX Adjustment - ") + suffix;
            const double value = std::fabs(revaluation.adjustment);
            if (revaluation.adjustment > 0) {
                lines.append({revaluation.coa_code, value, 0.0, bank_text});
                lines.append({fx_account, 0.0, value, QStringLiteral("Year-End FX Gain - ") + suffix});
            } else {
                lines.append({fx_account, value, 0.0, QStringLiteral("Year-End FX Loss - ") + suffix});
                lines.append({revaluation.coa_code, 0.0, value, bank_text});
            }
        }
    }

    double net_profit = total_revenue - total_expenses;
    if (is_nothing(net_profit))
        net_profit = 0.0;
    if (net_profit != 0.0) {
        const double value = std::fabs(net_profit);
        const QString summary_text = QStringLiteral("Transfer profit to Retained Earnings");
        const QString retained_text = QStringLiteral("Net profit for year");
        if (net_profit > 0) {
            lines.append({kIncomeSummary, value, 0.0, summary_text});
            lines.append({kRetainedEarnings, 0.0, value, retained_text});
        } else {
            lines.append({kIncomeSummary, 0.0, value, summary_text});
            lines.append({kRetainedEarnings, value, 0.0, retained_text});
        }
    }

    // Refuse before writing anything rather than leave a half-written closing behind.
    QSet<QString> chart_codes;
    db_.query_each(QStringLiteral("SELECT code FROM chart_of_accounts"), {},
                   [&chart_codes](const RowView& row) { chart_codes.insert(row.text(0)); });
    for (const ClosingLine& line : lines) {
        if (!chart_codes.contains(line.account_code))
            return failure(QStringLiteral("Account ") + line.account_code +
                           QStringLiteral(" is missing from the chart of accounts."));
    }

    const qint64 journal_id = db_.execute_return_id(
        QStringLiteral("INSERT INTO journal_entries (entry_date, reference, description, is_year_end, is_system) "
                       "VALUES (?, 'YEAR-END-CLOSING', ?, 1, 0)"),
        {year_end_date, QString(QStringLiteral("Year-End Closing for ") + year_end.toString(QStringLiteral("dd/MM/yyyy")))});
    for (const ClosingLine& line : lines) {
        db_.execute(QStringLiteral("INSERT INTO journal_entry_lines (journal_entry_id, account_code, debit, credit, "
                                   "description) VALUES (?, ?, ?, ?, ?)"),
                    {journal_id, line.account_code, line.debit, line.credit, line.description});
    }
    db_.execute(QStringLiteral("INSERT INTO year_end_closings (year_end_date, journal_entry_id, net_profit_loss) "
                               "VALUES (?, ?, ?)"),
                {year_end_date, journal_id, net_profit});
    scope.commit();

    YearEndClosingResult result;
    result.success = true;
    result.net_profit = net_profit;
    result.total_revenue = total_revenue;
    result.total_expenses = total_expenses;
    result.journal_entry_id = journal_id;
    return result;
}

YearEndClosingResult YearEndClosingService::_reverse(const QString& year_end_date)
{
    TransactionScope scope(db_);
    const Records rows = db_.query(
        QStringLiteral("SELECT id, journal_entry_id FROM year_end_closings WHERE year_end_date = ?"), {year_end_date});
    if (rows.isEmpty())
        return failure(QStringLiteral("No closing found for ") + year_end_date);
    const QVariant journal_id = rows.first().value(QStringLiteral("journal_entry_id"));
    db_.execute(QStringLiteral("DELETE FROM year_end_closings WHERE id = ?"),
                QVariantList{rows.first().value(QStringLiteral("id"))});
    if (!journal_id.isNull()) {
        db_.execute(QStringLiteral("DELETE FROM journal_entry_lines WHERE journal_entry_id = ?"), QVariantList{journal_id});
        db_.execute(QStringLiteral("DELETE FROM journal_entries WHERE id = ?"), QVariantList{journal_id});
    }
    scope.commit();
    YearEndClosingResult result;
    result.success = true;
    return result;
}
