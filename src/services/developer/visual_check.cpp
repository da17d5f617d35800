/*
 * Works out a period's key accounting figures and lays them out for comparison between areas of
 * the program. The date functions turn the stored year end into a range; compute_figures loads
 * three trial balances and the chart once, then derives its figures from them in separately
 * guarded blocks, so a failure in one block does not stop the next. Those optional values pass
 * through place_figures into a grid of rows, where an unset value and an area without the figure
 * look alike. match_status works on cell texts instead, reading them back into numbers. Nothing is
 * kept between calls.
 */
#include "services/developer/visual_check.h"

#include "core/console.h"
#include "core/error_text.h"
#include "core/rounding.h"
#include "ledger/chart_accounts.h"
#include "ledger/ledger.h"
#include "storage/database.h"

#include <cmath>
#include <functional>

namespace visual_check {

namespace {

// The code is stored trimmed because it is the key looked up in a TrialBalance; the category is
// compared exactly, letter case included.
struct Account {
    QString code;
    QString category;
};

double debit_less_credit(const TrialBalance& tb, const QVector<Account>& accounts,
                         const std::function<bool(const Account&)>& wanted)
{
    double sum = 0.0;
    for (const Account& account : accounts) {
        if (wanted(account))
            sum += tb.value(account.code).balance();
    }
    return sum;
}

// The condition is joined into the SQL as it stands, so pass fixed text, as the callers here do.
// Rowid order makes the choice repeatable when several accounts match: the lowest rowid wins.
std::optional<QString> first_code(DatabaseService& db, const QString& condition)
{
    const Records rows = db.query(QStringLiteral("SELECT code FROM chart_of_accounts WHERE ") + condition +
                                  QStringLiteral(" ORDER BY rowid LIMIT 1"));
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first().value(QStringLiteral("code")).toString().trimmed();
}

// Stops a std::exception at the block's edge and prints it. What the block assigned before the
// throw stays assigned, so figures that must stand or fall together belong in one block.
void guarded(const char* what, const std::function<void()>& block)
{
    try {
        block();
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error linking %1: ").arg(QString::fromLatin1(what)) + error_text(error));
    }
}

}  // namespace

QDate load_year_end(DatabaseService& db, const QDate& today)
{
    const QDate fallback(today.year(), 12, 31);
    const auto settings = db.get_company_settings();
    if (!settings)
        return fallback;
    QString text = settings->value(QStringLiteral("year_end")).toString().trimmed();
    if (text.isEmpty())
        text = settings->value(QStringLiteral("year_end_date")).toString().trimmed();
    if (text.isEmpty())
        return fallback;
    // The slash picks the format: "31/03/2024" is read day first, "2024-03-31" year first. The
    // whole text must fit the format, so a date followed by a time is invalid and gives the
    // fallback.
    const QDate date = text.contains(QLatin1Char('/')) ? QDate::fromString(text, QStringLiteral("dd/MM/yyyy"))
                                                       : QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    return date.isValid() ? date : fallback;
}

Period period_of_year(const QDate& year_end, int year)
{
    // Needs a valid year_end. For 29 February 2024 and the year 2023 this date is invalid, and the
    // next step takes 28 February 2023.
    QDate to(year, year_end.month(), year_end.day());
    if (!to.isValid())
        to = QDate(year, year_end.month(), 28);
    return {QDate(year, 1, 1), to};
}

Figures compute_figures(DatabaseService& db, const QString& from_date, const QString& to_date)
{
    Figures f;
    LedgerEngine engine(db);
    std::vector<TrialBalance> tbs;
    QVector<Account> accounts;
    guarded("Dashboard values", [&] {
        // Period (closing left out), cumulative with closing, cumulative without closing.
        const QString start = LedgerEngine::beginning_of_books();
        // The order of these requests fixes the meaning of tbs[0], tbs[1] and tbs[2] below; change
        // both together.
        tbs = engine.get_trial_balances({{from_date, to_date, true, true},
                                         {start, to_date, false, false},
                                         {start, to_date, false, true}});
        // Every account, active or not, as the reports count them.
        for (const ChartAccount& account : chart_accounts(db, ChartOrder::Stored))
            accounts.append({account.code.trimmed(), account.category});
    });
    // If loading the balances threw, the vector is still empty; returning here leaves every figure
    // unset and keeps the indexing below within bounds.
    if (tbs.size() != 3)
        return f;
    const TrialBalance& period = tbs[0];
    const TrialBalance& with_closing = tbs[1];
    const TrialBalance& without_closing = tbs[2];
    const auto in_category = [](const char* name) {
        return [name](const Account& a) { return a.category == QLatin1String(name); };
    };

    guarded("Dashboard values", [&] {
        // The dashboard, the profit and loss and the ledger take these from the engine's one
        // profit rule.
        const NetIncome income = engine.net_income_of(period);
        f.revenue = income.total_revenue;
        f.expenditure = income.total_expenses;
        f.net_profit = income.net_income;
        f.pl_expenditure = income.total_expenses;
        // Negated so that a credit balance, a gain, shows as positive.
        f.forex = -period.value(QStringLiteral("2044")).balance();
    });
    guarded("Banking values", [&] {
        // Account 5001 is left out here but counted in current assets below. With 40 on 5001 and
        // 100 on another "Bank & Cash" account, this figure is 100 and the current assets get 140
        // from the two.
        f.bank = debit_less_credit(with_closing, accounts, [](const Account& a) {
            return a.category == QLatin1String("Bank & Cash") && a.code != QLatin1String("5001");
        });
    });
    guarded("Debtors values", [&] {
        std::optional<QString> debtors =
            first_code(db, QStringLiteral("instr(name, 'Trade Debtors') > 0 OR instr(name, 'Accounts Receivable') > 0"));
        // The code patterns are tried only when no account name matches, so a named account wins
        // over a lower rowid with a 55 code. The figure is one account's balance, not a sum over
        // the matches.
        if (!debtors)
            debtors = first_code(db, QStringLiteral("TRIM(code) LIKE '55%' OR TRIM(code) = '1100'"));
        if (debtors)
            f.debtors = without_closing.value(*debtors).balance();
    });
    guarded("Creditors values", [&] {
        const std::optional<QString> creditors = first_code(
            db, QStringLiteral("instr(name, 'Trade Creditors') > 0 OR instr(name, 'Accounts Payable') > 0"));
        // Without a matching name the figure stays unset rather than 0, so a missing account can
        // be told from a nil balance. The sign is turned to show a credit balance as positive.
        if (creditors)
            f.creditors = -without_closing.value(*creditors).balance();
    });
    guarded("Fixed Assets/Current Assets/Current Liabilities", [&] {
        f.fixed_assets = debit_less_credit(with_closing, accounts, in_category("Fixed Assets"));
        f.current_assets = debit_less_credit(with_closing, accounts, [](const Account& a) {
            return a.category == QLatin1String("Bank & Cash") || a.category == QLatin1String("Current Assets");
        });
        f.current_liabilities = -debit_less_credit(with_closing, accounts, in_category("Current Liabilities"));
    });
    // Repeats the net profit calculation in a block of its own, so this figure does not depend on
    // the first block having succeeded.
    guarded("Profit/Retained values", [&] {
        // The engine's net income and retained earnings are made from these same trial balances.
        f.profit_after_tax = engine.net_income_of(period).net_income;
        f.retained = engine.net_income_of(without_closing).net_income;
    });
    // Sums the trial balance's own entries rather than the chart's accounts, so an entry whose
    // code is not in the chart counts too. Rounding at the end drops the binary noise of adding
    // many doubles.
    double debits = 0.0;
    double credits = 0.0;
    for (const TrialBalanceEntry& entry : without_closing) {
        debits += entry.debit;
        credits += entry.credit;
    }
    f.dr_cr_difference = round_money(debits - credits);
    return f;
}

QVector<Row> place_figures(const Figures& f)
{
    using Cells = std::initializer_list<Area>;
    QVector<Row> rows;
    const auto add = [&rows](const char* metric, const std::optional<double>& value, Cells areas) {
        // The cells are indexed by Area, so AreaCount must stay the last enumerator for the vector
        // to have a place for each area.
        Row row{QString::fromUtf8(metric), QVector<std::optional<double>>(AreaCount)};
        for (Area area : areas)
            row.cells[area] = value;
        rows.append(row);
        return &rows.last();
    };
    add("Total revenue", f.revenue, {Dashboard, SalesLedger, GL, TB, PL});
    add("Total expenditures", f.expenditure, {Dashboard, PurchaseLedger, GL, TB});
    // Fills the row added just before, so it must directly follow that call. The PL cell has its
    // own figure, which is why PL is not in that row's list.
    rows.last().cells[PL] = f.pl_expenditure;
    add("Net profit", f.net_profit, {Dashboard, GL, TB, PL});
    add("Forex Gain/Loss", f.forex, {GL, TB, PL});
    add("Bank balances", f.bank, {Dashboard, Banking, GL, TB, BS});
    add("Debtors", f.debtors, {Dashboard, SalesLedger, GL, TB, BS});
    add("Creditors", f.creditors, {Dashboard, PurchaseLedger, GL, TB, BS});
    add("Profit after tax", f.profit_after_tax, {GL, TB, PL});
    add("Fixed Assets", f.fixed_assets, {GL, TB, BS});
    add("Current Assets", f.current_assets, {GL, TB, BS});
    add("Current Liabilities", f.current_liabilities, {GL, TB, BS});
    add("Retained P&L b/f 7001", f.retained, {GL, TB, BS});
    add("CY P&L 7002", f.profit_after_tax, {GL, TB, PL});
    add("Dr = Cr check", f.dr_cr_difference, {Dashboard, Banking, SalesLedger, PurchaseLedger, GL, TB, PL, BS});
    return rows;
}

// The absolute value treats -0.01 like 0.01. The 1e-9 allowance keeps a penny that binary holds
// slightly low from slipping under the limit.
bool is_out_of_balance(double difference) { return std::abs(round_money(difference)) >= 0.01 - 1e-9; }

// Reduces each text to a number and compares the numbers with the first one. "£1,234.50",
// "1234.50" and "N/A" give 1234.5 twice and one skipped cell, hence "Match"; "10.00" and "10.01"
// give "Don't-Match".
QString match_status(const QStringList& cells)
{
    QVector<double> values;
    for (QString text : cells) {
        text = text.trimmed();
        if (text.isEmpty() || text == QLatin1String("N/A"))
            continue;
        for (const QString& mark : {QStringLiteral("GBP"), QStringLiteral("USD"), QStringLiteral("EUR"),
                                    QStringLiteral("£"), QStringLiteral("$"), QStringLiteral("€"), QStringLiteral(",")})
            text.remove(mark);
        // "-GBP 3.00" leaves "- 3.00".
        text.remove(QLatin1Char(' '));
        bool ok = false;
        const double value = text.trimmed().toDouble(&ok);
        if (ok)
            values << value;
    }
    // Tells a row without readable numbers from one that agrees. A single number has nothing to
    // differ from and ends as "Match".
    if (values.isEmpty())
        return QStringLiteral("N/A");
    for (double value : values) {
        // Binary noise must not bring a penny's difference under the penny.
        if (std::abs(value - values.first()) >= 0.01 - 1e-9)
            return QStringLiteral("Don't-Match");
    }
    return QStringLiteral("Match");
}

}  // namespace visual_check
