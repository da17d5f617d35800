/*
 * Recalculates the balance sheet from the ledger's account balances, compares it with the totals a
 * report showed, and writes the result as plain text. analyse_balance_sheet runs first and does
 * the database work; the heading and the text are then made from its result and the same shown
 * figures, without reading the database again. Possible causes are searched for only when the
 * recalculated sheet itself is out by more than a penny. Balances arrive debit-positive, so
 * liabilities and equity have their sign turned wherever they are added up or printed.
 */
#include "services/reports/balance_sheet_analysis.h"

#include "core/amount_text.h"
#include "core/dates.h"
#include "core/rounding.h"
#include "ledger/ledger.h"
#include "services/reports/ledger_repairs.h"
#include "services/reports/report_rows.h"
#include "services/reports/settlement_journals.h"
#include "storage/database.h"

#include <QStringList>

#include <cmath>

namespace reports {

namespace {

// Account lines are wider than the 59-character rules: 8 + 1 + 40 + 1 characters and a figure of
// 13 with a one-character symbol make 63. The 70-character rule above their totals covers that.
const QString kDoubleRule = QString(59, QChar(0x2550));
const QString kSingleRule = QString(59, QChar(0x2500));
const QString kLongRule = QString(70, QChar(0x2500));

// The small margin keeps a difference of exactly one penny from counting when floating point holds
// it slightly high: 0.01 is within the limit, 0.02 is beyond it.
bool beyond_a_penny(double amount) { return std::fabs(amount) > 0.01 + 1e-9; }

int settlements_up_to(DatabaseService& db, SettlementKind kind, const QString& to)
{
    int count = 0;
    // The dates are compared as text, which follows the calendar only while both are written year
    // first, as in "2024-03-31".
    for (const UnjournalledSettlement& settlement : settlements_without_journal(db, kind))
        count += settlement.date <= to ? 1 : 0;
    return count;
}

// Collects the report line by line and joins the lines once in text(). Columns are made by padding
// with spaces, so they line up only in a fixed-width font.
class TextBuilder {
public:
    explicit TextBuilder(const QString& symbol) : symbol_(symbol) {}

    void line(const QString& text = QString()) { lines_ << text; }
    void banner(const QString& title)
    {
        line(kDoubleRule);
        line(title);
        line(kDoubleRule);
    }
    void label(const QString& label, double amount, int width = 46)
    {
        // Padding does not cut: a label longer than `width` pushes its figure to the right.
        line(label.leftJustified(width) + format_money(amount, symbol_));
    }
    void account(const QString& code, const QString& name, double amount)
    {
        // A name is cut at 40 characters to hold the column; a code is padded to 8 but not cut.
        line(code.leftJustified(8) + QLatin1Char(' ') + name.left(40).leftJustified(40) + QLatin1Char(' ') + figure(amount));
    }
    void total(const QString& title, double amount)
    {
        line(kLongRule);
        line(title.leftJustified(50) + QLatin1Char(' ') + figure(amount));
        line();
    }
    QString text() const { return lines_.join(QLatin1Char('\n')); }

private:
    QString figure(double amount) const
    {
        // Adding 0.0 turns a negative zero, such as -1.0 times a zero balance, into plain zero, so
        // that no "-0.00" can appear; it must not be simplified away. The width grows with the
        // symbol, which leaves the number itself 12 characters.
        return format_money(round_money(amount) + 0.0, symbol_).rightJustified(12 + symbol_.size());
    }

    QString symbol_;
    QStringList lines_;
};

}  // namespace

// With accounts of 800 (asset), -500 (liability) and -300 (equity) and no profit, this gives
// assets 800, liabilities 500, equity 300, net assets 300 and a difference of 0. If the equity
// account held -250, the difference would be 50 and the search for causes would run.
BalanceSheetAnalysis analyse_balance_sheet(DatabaseService& db, const BalanceSheetShown& shown)
{
    BalanceSheetAnalysis analysis;
    analysis.symbol = home_report_symbol(db);
    LedgerEngine engine(db);

    // Cumulative to To whatever the report's option, the closing journal included.
    const std::vector<ClassifiedAccount> accounts =
        classified_accounts(db, balances_by_trimmed_code(engine.get_account_balances(shown.to)));
    // Kept unrounded so that accounts, retained earnings and profit are rounded once, together:
    // 10.004 + 5.004 + 0.004 gives 15.01, where rounding each part first would give 15.00.
    double equity_accounts = 0.0;
    for (const ClassifiedAccount& account : accounts) {
        // A balance under a blank code enters neither the totals nor the lists.
        if (account.code.trimmed().isEmpty())
            continue;
        // Decides only whether the account is listed. A balance that rounds to nothing is still
        // added to its class total.
        const bool listed = !is_nothing(round_money(account.balance));
        if (account.asset) {
            analysis.assets += account.balance;
            if (listed)
                analysis.asset_accounts.push_back(account);
        }
        if (account.liability) {
            analysis.liabilities -= account.balance;
            if (listed)
                analysis.liability_accounts.push_back(account);
        }
        if (account.equity) {
            equity_accounts -= account.balance;
            if (listed)
                analysis.equity_accounts.push_back(account);
        }
    }
    analysis.assets = round_money(analysis.assets);
    analysis.liabilities = round_money(analysis.liabilities);
    analysis.equity = round_money(equity_accounts);

    // Without a readable From the equity total is the accounts' alone.
    if (date_from_text(shown.from).isValid()) {
        // Both windows are asked for in one call and come back in the order given: index 0 is the
        // time before the period, index 1 the period itself. Swapping them would exchange retained
        // earnings and profit.
        try {
            const std::vector<TrialBalance> trial_balances = engine.get_trial_balances(
                {retained_earnings_window(shown.from), period_profit_window(shown.from, shown.to)});
            const double retained = engine.net_income_of(trial_balances[0]).net_income;
            analysis.retained_earnings = round_money(retained);
            const double profit = engine.net_income_of(trial_balances[1]).net_income;
            analysis.equity = round_money(equity_accounts + retained + profit);
        } catch (const std::exception&) {
            // A failed read is not reported; equity falls back to the accounts alone, as it does
            // without a readable From.
            analysis.equity = round_money(equity_accounts);
        }
    }
    // Taken from the rounded totals, so the figures agree with the ones printed above them.
    analysis.net_assets = round_money(analysis.assets - analysis.liabilities);
    analysis.difference = round_money(analysis.net_assets - analysis.equity);

    // The test is on the recalculated difference, not on the one the report showed. When it passes
    // as balanced, the searches are skipped and `investigated` is not set.
    if (beyond_a_penny(analysis.difference)) {
        analysis.investigated = true;
        analysis.receipts_without_journal = settlements_up_to(db, SettlementKind::Receipt, shown.to);
        analysis.payments_without_journal = settlements_up_to(db, SettlementKind::Payment, shown.to);
        // Every kind of journal, the closing journal included.
        db.query_each(QStringLiteral("SELECT e.reference, e.entry_date, SUM(IFNULL(l.debit, 0)), SUM(IFNULL(l.credit, 0)) "
                                     "FROM journal_entries e JOIN journal_entry_lines l ON l.journal_entry_id = e.id "
                                     "WHERE e.entry_date <= ? GROUP BY e.id "
                                     "HAVING ABS(ROUND(SUM(IFNULL(l.debit, 0)) - SUM(IFNULL(l.credit, 0)), 2)) > 0.01 "
                                     "ORDER BY e.entry_date, e.id LIMIT 10"),
                      {shown.to}, [&](const RowView& row) {
                          // Columns are read by position: reference, date, debits, credits. The
                          // query rounds the gap before testing it, so a journal out by 0.01
                          // passes and one out by 0.02 is listed. It stops at ten journals,
                          // earliest first.
                          analysis.unbalanced_journals.append({row.text(0), row.text(1), row.real(2), row.real(3)});
                      });
        // Unlike the counts above, this search is not given the To date. Its outcome is only a
        // flag in the analysis; the text does not mention it.
        const RepairSearch orphans = find_orphan_interbank_journals(db);
        // Offered only where the repair will delete something.
        analysis.orphan_transfer_journals = !orphans.ids.isEmpty();
    }
    return analysis;
}

QString balance_sheet_analysis_heading(const BalanceSheetAnalysis& analysis, const BalanceSheetShown& shown)
{
    // Uses the report's own difference without its sign, so -12.50 and 12.50 give the same
    // heading. Only the symbol comes from the analysis.
    return QStringLiteral("Out of Balance: ") + format_money(std::fabs(shown.difference), analysis.symbol);
}

namespace {

// The upper block prints the recalculated figures, the lower one the report's as they were passed
// in. Nothing is compared here; write_discrepancies does that.
void write_totals(TextBuilder& out, const BalanceSheetAnalysis& analysis, const BalanceSheetShown& shown)
{
    out.line();
    out.line(QStringLiteral("CALCULATED FROM INDIVIDUAL ACCOUNTS:"));
    out.line(kSingleRule);
    out.label(QStringLiteral("Assets Total (sum of all asset accounts):"), analysis.assets);
    out.label(QStringLiteral("Liabilities Total (sum of all liability):"), analysis.liabilities);
    out.line(kSingleRule);
    out.label(QStringLiteral("Net Assets (Assets - Liabilities):"), analysis.net_assets, 47);
    out.line();
    out.label(QStringLiteral("Equity Total (sum of all equity accounts):"), analysis.equity);
    out.line(kSingleRule);
    out.label(QStringLiteral("DIFFERENCE (Net Assets - Equity):"), analysis.difference);

    out.line();
    out.line(QStringLiteral("COMPARISON WITH REPORT TOTALS:"));
    out.line(kSingleRule);
    out.label(QStringLiteral("Report Assets Total:"), shown.assets);
    out.label(QStringLiteral("Report Liabilities Total:"), shown.liabilities, 47);
    out.label(QStringLiteral("Report Equity Total:"), shown.equity);
    out.label(QStringLiteral("Report Net Assets:"), shown.net_assets);
    out.label(QStringLiteral("Report Difference:"), shown.difference);
}

void write_discrepancies(TextBuilder& out, const BalanceSheetAnalysis& analysis, const BalanceSheetShown& shown)
{
    out.line();
    out.line(QStringLiteral("DISCREPANCIES:"));
    out.line(kSingleRule);
    bool any = false;
    for (const auto& [name, report, calculated] :
         {std::make_tuple(QStringLiteral("Assets"), shown.assets, analysis.assets),
          std::make_tuple(QStringLiteral("Liabilities"), shown.liabilities, analysis.liabilities),
          std::make_tuple(QStringLiteral("Equity"), shown.equity, analysis.equity)}) {
        // Report less calculated, so a positive figure means the report shows more: 1000.00
        // against 999.98 writes a line with 0.02.
        const double difference = round_money(report - calculated);
        if (!beyond_a_penny(difference))
            continue;
        any = true;
        out.line(name + QStringLiteral(" difference: ") + format_money(difference, analysis.symbol) +
                 QStringLiteral(" (Report vs Calculated)"));
    }
    // Stricter than the test in the loop. A gap of exactly one penny is too small for a line of
    // its own but too large for this sentence, so neither is written.
    if (!any && std::fabs(round_money(shown.assets - analysis.assets)) < 0.01 &&
        std::fabs(round_money(shown.liabilities - analysis.liabilities)) < 0.01 &&
        std::fabs(round_money(shown.equity - analysis.equity)) < 0.01)
        out.line(QStringLiteral("No discrepancies found between report totals and calculated totals."));
}

// One class's accounts on their own side (assets debit-positive, the others credit-positive)
// with the computed figures it adds, and their sum.
double write_account_block(TextBuilder& out, const QString& title, const std::vector<ClassifiedAccount>& accounts,
                           double sign, const QVector<std::pair<QString, double>>& computed,
                           const QString& total_title)
{
    out.line(title);
    out.line(kSingleRule);
    double sum = 0.0;
    for (const ClassifiedAccount& account : accounts) {
        out.account(account.code, account.name, sign * account.balance);
        // The sum takes the unrounded balances while each line prints a rounded one. Two accounts
        // of 10.004 print as 10.00 each under a total of 20.01.
        sum += sign * account.balance;
    }
    for (const auto& [label, figure] : computed) {
        if (is_nothing(figure))
            continue;
        // The label is split by position: four characters of code, one space, then the name. "7001
        // Retained Earnings" becomes "7001" and "Retained Earnings", so a computed label needs a
        // code of exactly four characters.
        out.account(label.left(4), label.mid(5), figure);
        sum += figure;
    }
    out.total(total_title, sum);
    // Returned unrounded; write_accounts rounds after combining the sums.
    return sum;
}

// The accounts with a balance, class by class, and whether their sums agree; equity adds
// retained earnings and the report's result.
void write_accounts(TextBuilder& out, const BalanceSheetAnalysis& analysis, const BalanceSheetShown& shown)
{
    out.line();
    out.banner(QStringLiteral("ACCOUNTS WITH NON-ZERO BALANCES:"));
    out.line();
    const double asset_sum = write_account_block(out, QStringLiteral("ASSET ACCOUNTS:"), analysis.asset_accounts, 1.0,
                                                 {}, QStringLiteral("TOTAL ASSETS"));
    out.line();
    const double liability_sum = write_account_block(out, QStringLiteral("LIABILITY ACCOUNTS:"),
                                                     analysis.liability_accounts, -1.0, {},
                                                     QStringLiteral("TOTAL LIABILITIES"));
    out.line();
    // The year's result is the report's own figure, while the equity in the analysis uses the
    // profit worked out from the ledger. The verification below can therefore differ from the
    // calculated difference printed earlier.
    const double equity_sum =
        write_account_block(out, QStringLiteral("EQUITY ACCOUNTS:"), analysis.equity_accounts, -1.0,
                            {{QStringLiteral("7001 Retained Earnings"), analysis.retained_earnings},
                             {QStringLiteral("7002 Current Year Profit / (Loss)"), shown.current_year_result}},
                            QStringLiteral("TOTAL EQUITY"));

    out.line();
    out.banner(QStringLiteral("VERIFICATION:"));
    out.line();
    out.label(QStringLiteral("Net Assets (Assets - Liabilities):"), round_money(asset_sum - liability_sum));
    out.label(QStringLiteral("Total Equity:"), round_money(equity_sum));
    out.line(kSingleRule);
    // Subtracts the unrounded sums and rounds last, so small fractions in the three classes are
    // not rounded separately. Sums of 800, 500 and 300 give 0.
    out.label(QStringLiteral("DIFFERENCE:"), round_money(asset_sum - liability_sum - equity_sum));
    out.line();
}

// Prints what the analysis found and reads nothing itself. A count of zero adds no line, so with
// no findings just the banner and the opening sentence appear.
void write_investigation(TextBuilder& out, const BalanceSheetAnalysis& analysis)
{
    out.line();
    out.banner(QStringLiteral("INVESTIGATING DIFFERENCE:"));
    out.line();
    out.line(QStringLiteral("Checking for unposted transactions or missing journal entries..."));
    if (analysis.receipts_without_journal > 0) {
        out.line();
        out.line(QStringLiteral("⚠️ Found %1 receipt(s) without journal entries!").arg(analysis.receipts_without_journal));
    }
    if (analysis.payments_without_journal > 0) {
        out.line();
        out.line(QStringLiteral("⚠️ Found %1 payment(s) without journal entries!").arg(analysis.payments_without_journal));
    }
    // Leaves before the journal list, so a finding of another kind has to be written above this
    // point.
    if (analysis.unbalanced_journals.isEmpty())
        return;
    out.line();
    // This counts the journals gathered, which the query limits to ten, and not necessarily every
    // unbalanced one in the book.
    out.line(QStringLiteral("⚠️ Found %1 unbalanced journal entry/entries:").arg(analysis.unbalanced_journals.size()));
    for (const UnbalancedJournal& journal : analysis.unbalanced_journals) {
        // Diff carries no sign: debits of 100 and credits of 90 give 10, and so does the reverse.
        // Which side is short shows in Dr and Cr.
        out.line(QStringLiteral("   • ") + journal.reference + QStringLiteral(" (") + journal.date +
                 QStringLiteral("): Dr=") + format_amount(round_money(journal.debit)) + QStringLiteral(", Cr=") +
                 format_amount(round_money(journal.credit)) + QStringLiteral(", Diff=") +
                 format_amount(round_money(std::fabs(journal.debit - journal.credit))));
    }
}

}  // namespace

// `analysis` should come from analyse_balance_sheet with this same `shown`: the printed date is
// taken from `shown`, the calculated figures from `analysis`, and the comparison has meaning only
// when they cover the same period.
QString balance_sheet_analysis_text(const BalanceSheetAnalysis& analysis, const BalanceSheetShown& shown)
{
    TextBuilder out(analysis.symbol);
    out.line();
    out.banner(QStringLiteral("EXACT BALANCE SHEET CALCULATION"));
    out.line();
    out.line(QStringLiteral("Date: ") + shown.to);
    write_totals(out, analysis, shown);
    write_discrepancies(out, analysis, shown);
    write_accounts(out, analysis, shown);
    if (analysis.investigated)
        write_investigation(out, analysis);
    return out.text();
}

}  // namespace reports
