/*
 * Closes and reopens financial years by writing and deleting journals. A closing runs in one
 * transaction: it posts the currency revaluation, reads the year's trial balance, builds the lines
 * that empty the profit-and-loss accounts, writes the closing journal and finally inserts the
 * year_end_closings row. That row is the shared state: its greatest date is the period lock, and
 * it holds the journal id a reversal needs. The public entry points turn errors into results,
 * while _perform and _reverse let them escape, so a redo can chain both inside its own
 * transaction. The two free functions at the end read posted balances and account codes for other
 * callers.
 */
#include "ledger/year_end_closing.h"

#include "core/dates.h"
#include "core/error_text.h"
#include "ledger/account_lookups.h"
#include "ledger/journal_lines.h"
#include "ledger/ledger.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QVector>

#include <cmath>
#include <optional>

namespace {

// A clearing account: the closed balances go in and the year's profit goes out, so the closing
// journal leaves it at nil when the engine's profit equals the sum of those balances.
const QString kIncomeSummary = QStringLiteral("7002");
const QString kRetainedEarnings = QStringLiteral("7001");

// One side of a posting before it becomes a JournalLine. The builders below put a magnitude in
// either debit or credit and 0.0 in the other, and add lines in pairs of equal amounts, so each
// list balances by construction.
struct ClosingLine {
    QString account_code;
    double debit;
    double credit;
    QString description;
};

// Sums of binary fractions leave noise such as 5.6e-17 where the books hold nothing; any real
// amount, however small, is far above this.
bool is_nothing(double amount) { return std::fabs(amount) < 1e-9; }

// Only the message is set. Callers test ok, so the result type has to start out as not ok.
YearEndClosingResult failure(const QString& error)
{
    YearEndClosingResult result;
    result.message = error;
    return result;
}

// Runs `work`, turning any error into a failed result with the error's text; the work's own
// transaction scope has rolled back by then.
template <typename Work>
YearEndClosingResult reporting_failures(Work work)
{
    // Handlers are tried in order, so the specific one stays ahead of the general one; otherwise
    // its message() could be bypassed.
    try {
        return work();
    } catch (const DatabaseError& error) {
        return failure(error.message());
    } catch (const std::exception& error) {
        return failure(error_text(error));
    }
}

}  // namespace

// The dates are stored as year-month-day text, where the greatest text is also the latest day;
// _perform refuses other spellings, which keeps this ordering valid.
std::optional<Record> YearEndClosingService::get_latest_year_end_closing()
{
    const Records rows =
        db_.query(QStringLiteral("SELECT * FROM year_end_closings ORDER BY year_end_date DESC LIMIT 1"));
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

// Builds a new PeriodLock and so runs a query on each call. A loop over many rows should hold one
// PeriodLock instead.
bool YearEndClosingService::is_period_locked(const QString& date)
{
    return PeriodLock(db_).is_locked(date);
}

// Takes a snapshot: a closing written or reversed afterwards is not seen by this object. Without a
// closing the date stays empty and is_locked answers false for every date.
PeriodLock::PeriodLock(DatabaseService& db)
{
    const std::optional<Record> latest = YearEndClosingService(db).get_latest_year_end_closing();
    if (latest)
        closed_through_ = latest->value(QStringLiteral("year_end_date")).toString();
}

YearEndClosingResult YearEndClosingService::perform_year_end_closing(const QString& year_end_date)
{
    return reporting_failures([&] { return _perform(year_end_date); });
}

YearEndClosingResult YearEndClosingService::reverse_year_end_closing(const QString& year_end_date)
{
    return reporting_failures([&] { return _reverse(year_end_date); });
}

namespace {

// Codes are kept exactly as stored, without trimming, because journal lines must name the chart
// code exactly. "4000" and "4000 " are two entries here.
QSet<QString> chart_codes(DatabaseService& db)
{
    QSet<QString> codes;
    db.query_each(QStringLiteral("SELECT code FROM chart_of_accounts"), {},
                  [&codes](const RowView& row) { codes.insert(row.text(0)); });
    return codes;
}

// Refused before a journal is written, with the account named, rather than by a foreign key.
std::optional<QString> missing_account(const QSet<QString>& chart_codes, const QVector<ClosingLine>& lines)
{
    // Stops at the first unknown code in line order, so the user is told of one account at a time.
    for (const ClosingLine& line : lines) {
        if (!chart_codes.contains(line.account_code))
            return QStringLiteral("Account ") + line.account_code + QStringLiteral(" is missing from the chart of accounts.");
    }
    return std::nullopt;
}

// The is_year_end flag decides whether the trial balance counts the journal. The revaluation
// passes false, since it belongs in the year's profit; the closing journal passes true, since
// counting it would show the closed accounts as empty. Returns the journal's id, which the closing
// row keeps for a later reversal.
qint64 write_closing_journal(DatabaseService& db, const QString& year_end_date, const QString& reference,
                             const QString& description, bool is_year_end, const QVector<ClosingLine>& lines)
{
    QVector<JournalLine> rounded;
    for (const ClosingLine& line : lines)
        rounded.append({line.account_code, line.debit, line.credit, line.description});
    return write_journal(db, {year_end_date, reference, description, false, is_year_end}, rounded);
}

// Each bank's revaluation against the exchange account: a gain debits the bank, a loss credits it.
QVector<ClosingLine> revaluation_lines(const FxRevaluations& revaluations, const QString& fx_account)
{
    QVector<ClosingLine> lines;
    for (const FxRevaluation& revaluation : revaluations) {
        const QString suffix = revaluation.account_name + QStringLiteral(" (") + revaluation.currency + QLatin1Char(')');
        const QString bank_text = QStringLiteral("Year-End FX Adjustment - ") + suffix;
        // The sign only chooses the side; the posted amount is the magnitude. An adjustment of
        // -25.40 debits the exchange account 25.40 and credits the bank 25.40.
        const double value = std::fabs(revaluation.adjustment);
        if (revaluation.adjustment > 0) {
            lines.append({revaluation.coa_code, value, 0.0, bank_text});
            lines.append({fx_account, 0.0, value, QStringLiteral("Year-End FX Gain - ") + suffix});
        } else {
            lines.append({fx_account, value, 0.0, QStringLiteral("Year-End FX Loss - ") + suffix});
            lines.append({revaluation.coa_code, 0.0, value, bank_text});
        }
    }
    return lines;
}

// Every profit-and-loss account with a balance in the year closed to the income summary, the
// revenue accounts first.
QVector<ClosingLine> income_summary_lines(const std::vector<LedgerEngine::ProfitAccount>& accounts,
                                          const TrialBalance& year)
{
    QVector<ClosingLine> lines;
    QSet<QString> closed;
    // Two passes over the same list: the first takes the revenue group, the second all other
    // groups. Within a pass the engine's order is kept.
    for (const bool revenue : {true, false}) {
        for (const LedgerEngine::ProfitAccount& account : accounts) {
            if ((account.group == LedgerEngine::ProfitGroup::Revenue) != revenue)
                continue;
            // The trimmed code is for looking up the balance and spotting repeats. The lines below
            // post to account.code as stored, because the chart check compares exactly.
            const QString code = account.code.trimmed();
            const double balance = year.value(code).balance();
            // Codes that differ only in blanks are one account in the trial balance.
            if (is_nothing(balance) || closed.contains(code))
                continue;
            // Without this, "4000" and "4000 " would both find the same balance of, say, -500, and
            // 1000 would reach the income summary instead of 500.
            closed.insert(code);
            const double value = std::fabs(balance);
            const QString close_text = QStringLiteral("Close ") + account.name + QStringLiteral(" to Income Summary");
            const QString transfer_text =
                QStringLiteral("Transfer ") + account.name + QStringLiteral(" to Income Summary");
            // Balances are debit positive, so a negative one is a credit and is emptied by a
            // debit. Sales of -1200 give a debit of 1200 on the account and a credit of 1200 on
            // 7002; rent of 300 gives the opposite pair. Account 7002 is then left with a credit
            // of 900, the profit.
            if (balance < 0) {
                lines.append({account.code, value, 0.0, close_text});
                lines.append({kIncomeSummary, 0.0, value, transfer_text});
            } else {
                lines.append({account.code, 0.0, value, close_text});
                lines.append({kIncomeSummary, value, 0.0, transfer_text});
            }
        }
    }
    return lines;
}

// The year's profit, or loss, moved from the income summary to retained earnings.
void append_profit_transfer(QVector<ClosingLine>& lines, double net_profit)
{
    // An exact comparison is enough because the caller has already replaced rounding noise with
    // 0.0.
    if (net_profit == 0.0)
        return;
    const double value = std::fabs(net_profit);
    const QString summary_text = QStringLiteral("Transfer profit to Retained Earnings");
    const QString retained_text = QStringLiteral("Net profit for year");
    // A profit sits on 7002 as a credit, so a debit there clears it: for 900, debit 7002 and
    // credit 7001. A loss of 900 swaps the two sides.
    if (net_profit > 0) {
        lines.append({kIncomeSummary, value, 0.0, summary_text});
        lines.append({kRetainedEarnings, 0.0, value, retained_text});
    } else {
        lines.append({kIncomeSummary, 0.0, value, summary_text});
        lines.append({kRetainedEarnings, value, 0.0, retained_text});
    }
}

}  // namespace

// Does the closing itself and lets database errors escape to the caller. Every early return leaves
// the scope uncommitted, so a refusal after the revaluation has been written takes that journal
// away too. The year runs from the day after the previous year's same date: 2024-12-31 goes back
// to 2023-12-31 and starts on 2024-01-01.
YearEndClosingResult YearEndClosingService::_perform(const QString& year_end_date)
{
    TransactionScope scope(db_);
    // One closing per date: a second one would post the revaluation and the closing journal twice.
    if (!db_.query(QStringLiteral("SELECT id FROM year_end_closings WHERE year_end_date = ?"), {year_end_date})
             .isEmpty())
        return failure(QStringLiteral("Year ending ") + year_end_date + QStringLiteral(" has already been closed."));

    // Only the canonical form: the lock compares dates as text.
    const QDate year_end = date_from_text(year_end_date);
    // The date must survive a round trip through QDate unchanged. As text "2024-3-31" sorts after
    // "2024-12-31", so a loose spelling would upset both the lock and the search for the latest
    // closing.
    if (!year_end.isValid() || date_to_text(year_end) != year_end_date)
        return failure(QStringLiteral("Invalid year-end date: ") + year_end_date);
    // A 29 February year end counts back to 28 February, so its year starts on 1 March.
    const QString period_start = date_to_text(year_end.addYears(-1).addDays(1));
    const QString shown_date = year_end.toString(QStringLiteral("dd/MM/yyyy"));
    // Read once before anything is written and used to check the lines of both journals.
    const QSet<QString> codes = chart_codes(db_);

    // The revaluation is a gain or loss of the year like any other: written first, it is in the
    // year's trial balance, so in the profit closed below and in every report of the year.
    LedgerEngine engine(db_);
    const FxRevaluations revaluations = engine.calculate_unrealized_fx_adjustments(year_end_date);
    // The exchange account is looked up only when there is something to revalue, so books without
    // adjustments get no revaluation journal and need no such account.
    if (!revaluations.empty()) {
        const QVector<ClosingLine> lines = revaluation_lines(revaluations, find_fx_account(db_));
        if (const std::optional<QString> missing = missing_account(codes, lines))
            return failure(*missing);
        // The closing row does not store this journal's id. _reverse finds it again by reference
        // and entry date, so both must stay as they are written here.
        write_closing_journal(db_, year_end_date, kYearEndRevaluationReference,
                              QStringLiteral("Year-End FX Revaluation for ") + shown_date, false, lines);
    }

    // Each profit-and-loss account's movement in the year's trial balance, and the year's profit
    // by the engine's one rule on that same trial balance: what the profit and loss shows.
    const TrialBalance year = engine.get_trial_balance(period_start, year_end_date, true, true);
    const std::vector<LedgerEngine::ProfitAccount> accounts = engine.profit_accounts();
    // Uses the same trial balance as the closing lines, so the profit carried to 7001 and the
    // balances emptied into 7002 come from one set of figures.
    const NetIncome income = engine.net_income_of(year);
    QVector<ClosingLine> lines = income_summary_lines(accounts, year);
    // Noise becomes an exact zero, which suppresses the transfer lines and is also what the
    // closing row and the result then hold.
    const double net_profit = is_nothing(income.net_income) ? 0.0 : income.net_income;
    append_profit_transfer(lines, net_profit);
    // Runs after the profit transfer is appended, so 7001 and 7002 are checked along with the
    // closed accounts.
    if (const std::optional<QString> missing = missing_account(codes, lines))
        return failure(*missing);

    const qint64 journal_id = write_closing_journal(db_, year_end_date, QStringLiteral("YEAR-END-CLOSING"),
                                                    QStringLiteral("Year-End Closing for ") + shown_date, true, lines);
    // This row moves the period lock and carries the journal id for _reverse. It shares the
    // transaction with the journals, so a year is never marked closed without them.
    db_.execute(QStringLiteral("INSERT INTO year_end_closings (year_end_date, journal_entry_id, net_profit_loss) "
                               "VALUES (?, ?, ?)"),
                {year_end_date, journal_id, net_profit});
    scope.commit();

    YearEndClosingResult result;
    result.ok = true;
    result.net_profit = net_profit;
    result.total_revenue = income.total_revenue;
    // Every charge against the revenue: expenses, exchange differences and taxation.
    result.total_expenses = income.total_expenses + income.taxation;
    result.journal_entry_id = journal_id;
    return result;
}

// Undoes a closing by deleting its row and both of its journals in one transaction. Errors escape
// to the caller, and a date without a closing is refused before anything is deleted.
YearEndClosingResult YearEndClosingService::_reverse(const QString& year_end_date)
{
    TransactionScope scope(db_);
    const Records rows = db_.query(
        QStringLiteral("SELECT id, journal_entry_id FROM year_end_closings WHERE year_end_date = ?"), {year_end_date});
    if (rows.isEmpty())
        return failure(QStringLiteral("No closing found for ") + year_end_date);
    const QVariant journal_id = rows.first().value(QStringLiteral("journal_entry_id"));
    // The closing row goes before the journal it names, and lines go before their entry, so no
    // step leaves a row pointing at a deleted one.
    db_.execute(QStringLiteral("DELETE FROM year_end_closings WHERE id = ?"),
                QVariantList{rows.first().value(QStringLiteral("id"))});
    // A closing row may hold no journal id; then only the row and the revaluation are removed.
    if (!journal_id.isNull()) {
        db_.execute(QStringLiteral("DELETE FROM journal_entry_lines WHERE journal_entry_id = ?"), QVariantList{journal_id});
        db_.execute(QStringLiteral("DELETE FROM journal_entries WHERE id = ?"), QVariantList{journal_id});
    }
    // Shared by the two deletes below; its placeholders take the reference first and then the
    // date, the order of params.
    const QString revaluation =
        QStringLiteral("(SELECT id FROM journal_entries WHERE reference = ? AND entry_date = ?)");
    const QVariantList params{kYearEndRevaluationReference, year_end_date};
    // Lines must go first: the subquery finds them through journal_entries, and once the entry is
    // deleted it would match nothing. A year without a revaluation simply matches no rows in
    // either statement.
    db_.execute(QStringLiteral("DELETE FROM journal_entry_lines WHERE journal_entry_id IN ") + revaluation, params);
    db_.execute(QStringLiteral("DELETE FROM journal_entries WHERE id IN ") + revaluation, params);
    scope.commit();
    YearEndClosingResult result;
    result.ok = true;
    return result;
}

// The start date itself is included. The ascending order matters to the redo, which walks the list
// backwards to reverse and forwards to close.
QStringList YearEndClosingService::closings_from(const QString& date)
{
    QStringList dates;
    db_.query_each(QStringLiteral("SELECT year_end_date FROM year_end_closings WHERE year_end_date >= ? "
                                  "ORDER BY year_end_date"),
                   {date}, [&dates](const RowView& row) { dates << row.text(0); });
    return dates;
}

// Opens an outer transaction around the scopes of _reverse and _perform, so their commits become
// final only with the one here. If any year fails, the early return drops the outer scope and all
// closings stay as they were. With no closings from the date on, it succeeds with an empty list.
// The list of dates remains filled after a failure.
YearEndClosingService::Redo YearEndClosingService::redo_year_end_closings(const QString& date)
{
    Redo redo;
    try {
        TransactionScope scope(db_);
        redo.year_end_dates = closings_from(date);
        // With closings at the ends of 2022, 2023 and 2024 and a date of 2023-06-30, this reverses
        // 2024 and then 2023; the loop below closes 2023 and then 2024. The closing of 2022 is not
        // touched.
        for (auto it = redo.year_end_dates.crbegin(); it != redo.year_end_dates.crend(); ++it) {
            const YearEndClosingResult reversed = _reverse(*it);
            if (!reversed.ok) {
                redo.message = reversed.message;
                return redo;
            }
        }
        // In date order: each year's revaluation is measured against the years before it.
        for (const QString& year_end : qAsConst(redo.year_end_dates)) {
            const YearEndClosingResult closed = _perform(year_end);
            if (!closed.ok) {
                redo.message = closed.message;
                return redo;
            }
        }
        scope.commit();
        // Set only after the commit, so an error thrown by the commit still reports a failure.
        redo.ok = true;
    } catch (const DatabaseError& error) {
        redo.message = error.message();
    } catch (const std::exception& error) {
        redo.message = error_text(error);
    }
    return redo;
}

// Sums every revaluation journal up to the date, not just the latest. Gains of 120 in one year and
// a loss of 45 in the next leave 75 on the bank's code. The exchange account's opposite lines are
// in the result too, as -75.
QHash<QString, double> posted_revaluations(DatabaseService& db, const QString& as_of_date)
{
    QHash<QString, double> balances;
    // IFNULL is needed on both sides, because in SQL a null debit or credit would make the whole
    // difference null.
    db.query_each(QStringLiteral("SELECT l.account_code, IFNULL(l.debit, 0) - IFNULL(l.credit, 0) "
                                 "FROM journal_entries e JOIN journal_entry_lines l ON l.journal_entry_id = e.id "
                                 "WHERE e.reference = ? AND e.entry_date <= ?"),
                  {kYearEndRevaluationReference, as_of_date},
                  [&balances](const RowView& row) { balances[row.text(0).trimmed()] += row.real(1); });
    return balances;
}

// Collects codes from three places: journal lines, the nominal side of bank lines, and the bank
// accounts those lines belong to. The set removes repeats, and trimming merges codes that differ
// only in outer blanks.
QSet<QString> accounts_posted_on_or_before(DatabaseService& db, const QString& date, const QString& code)
{
    QSet<QString> codes;
    const auto take = [&codes](const RowView& row) { codes.insert(row.text(0).trimmed()); };
    if (code.isEmpty()) {
        db.query_each(QStringLiteral("SELECT DISTINCT l.account_code FROM journal_entry_lines l "
                                     "JOIN journal_entries e ON e.id = l.journal_entry_id WHERE e.entry_date <= ?"),
                      {date}, take);
        db.query_each(QStringLiteral("SELECT DISTINCT nominal_code FROM bank_transactions "
                                     "WHERE transaction_date <= ? AND nominal_code IS NOT NULL"),
                      {date}, take);
    } else {
        // Through the indexes on the codes (lines name the chart code exactly): one account of a
        // large book.
        db.query_each(QStringLiteral("SELECT l.account_code FROM journal_entry_lines l "
                                     "JOIN journal_entries e ON e.id = l.journal_entry_id "
                                     "WHERE l.account_code = ?2 AND e.entry_date <= ?1 LIMIT 1"),
                      {date, code}, take);
        // The numbered placeholders let both queries take {date, code} in that order although the
        // code comes first in the text. One row is enough, as only existence matters.
        db.query_each(QStringLiteral("SELECT nominal_code FROM bank_transactions "
                                     "WHERE nominal_code = ?2 AND transaction_date <= ?1 LIMIT 1"),
                      {date, code}, take);
    }
    // Runs in both cases and does not filter by code, so with a code given the set may now hold
    // other banks' accounts as well.
    db.query_each(QStringLiteral("SELECT DISTINCT b.coa_code FROM bank_transactions t "
                                 "JOIN bank_accounts b ON b.id = t.bank_account_id "
                                 "WHERE t.transaction_date <= ? AND b.coa_code IS NOT NULL"),
                  {date}, take);
    // Reduces the set to the requested account, giving one trimmed code or an empty set.
    if (!code.isEmpty())
        return codes.contains(code.trimmed()) ? QSet<QString>{code.trimmed()} : QSet<QString>{};
    return codes;
}
