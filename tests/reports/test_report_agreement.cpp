// One figure for profit and one for each account: the profit and loss, the balance sheet, the
// trial balance, the general ledger, the dashboard and the verification read on books planted
// with what once made them disagree: a refund, a revaluation at the year end, an adjustment
// after the close, taxation with exchange losses, a drill-down of a cumulative row, a category
// change after the close and repairs of broken transfers.
#include "services/chart_of_accounts/accounts.h"
#include "services/chart_of_accounts/chart_csv.h"
#include "services/dashboard/dashboard_summary.h"
#include "services/journals/journal_entry.h"
#include "services/reports/balance_sheet_analysis.h"
#include "services/reports/balance_sheet_report.h"
#include "services/reports/drill_down.h"
#include "services/reports/general_ledger_report.h"
#include "services/reports/ledger_repairs.h"
#include "services/reports/profit_loss_report.h"
#include "services/reports/system_verification.h"
#include "services/reports/trial_balance_report.h"

#include "support/ledger_book.h"

#include "ledger/ledger.h"
#include "storage/database.h"

#include <QDate>
#include <QMap>

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

using testing_support::LedgerBook;
using Line = LedgerBook::Line;

namespace {

// Half a penny: figures that differ only by floating-point noise pass, while a gap of one whole
// penny (0.01) fails.
constexpr double kPenny = 0.005;

// Dates are ISO text, as the report builders take them; the dashboard needs a QDate, so
// expect_one_profit parses the same strings.
struct Period {
    QString from;
    QString to;
};
// The last day belongs to the period: the tax journal dated 2025-12-31 in book 4 is expected in
// the 2025 profit.
const Period k2024{"2024-01-01", "2024-12-31"};
const Period k2025{"2025-01-01", "2025-12-31"};

// A bottom row of the profit and loss, credit positive.
double profit_loss_figure(const reports::ReportTree& tree, const QString& label)
{
    using namespace reports::column;
    // Searches the top level only, without going into children, and the first row with the label
    // wins. An empty cell counts as zero, so a loss of 30000 standing in the debit column reads as
    // 0 - 30000 = -30000.
    for (const reports::ReportRow& row : tree.rows) {
        if (row.text(kAccount) == label)
            return row.figure(kCredit).value_or(0.0) - row.figure(kDebit).value_or(0.0);
    }
    // ADD_FAILURE records the failure without leaving the function, so the 0.0 below is only a
    // filler. Without it a renamed row would read as a profit of nothing and could match another
    // zero.
    ADD_FAILURE() << "no row " << label.toStdString();
    return 0.0;
}

// Each account row's Debit less Credit, at any depth, by code.
void collect_balances(const std::vector<reports::ReportRow>& rows, QMap<QString, double>& balances)
{
    using namespace reports::column;
    // Rows are taken parent first, and a code met again later overwrites the earlier figure in the
    // map.
    for (const reports::ReportRow& row : rows) {
        if (!row.code.isEmpty())
            balances[row.code] = row.figure(kDebit).value_or(0.0) - row.figure(kCredit).value_or(0.0);
        // Stands outside the test for a code: headings and sections carry none, yet the accounts
        // beneath them must still be reached.
        collect_balances(row.children, balances);
    }
}

// Flattens a trial balance or balance sheet to one figure for each code, debit positive. That is
// also the sign of the general ledger's balance column, so the maps can be compared directly.
QMap<QString, double> tree_balances(const reports::ReportTree& tree)
{
    QMap<QString, double> balances;
    collect_balances(tree.rows, balances);
    return balances;
}

// The carried-forward balance of each account of the general ledger.
QMap<QString, double> ledger_balances(const reports::GeneralLedgerReport& report)
{
    QMap<QString, double> balances;
    // Only the top rows are read, since an account's children are its entries and their balance
    // column holds running figures such as the B/F one. The top row's balance needs no debit less
    // credit.
    for (const reports::ReportRow& row : report.tree.rows) {
        if (!row.code.isEmpty())
            balances[row.code] = row.figure(reports::gl_column::kBalance).value_or(0.0);
    }
    return balances;
}

// The yardstick for the other reports. The last argument leaves out the comparative columns, which
// this figure does not need.
double profit_after_tax(DatabaseService& db, const Period& period)
{
    return profit_loss_figure(reports::build_profit_loss(db, period.from, period.to, false),
                              QStringLiteral("Profit / (Loss) After Tax"));
}

// The profit every report gives for the period, and the balance-sheet figures of the
// verification against the report's.
void expect_one_profit(DatabaseService& db, const Period& period)
{
    // The trace names the period in failures and ends with this function, which is why
    // expect_one_figure sets its own after calling here.
    SCOPED_TRACE(QString(period.from + " to " + period.to).toStdString());
    // The profit and loss is the reference; the balance sheet, the dashboard, the ledger engine
    // and the verification are each held against it, so one wrong report shows up by itself.
    const double profit = profit_after_tax(db, period);
    const reports::BalanceSheetReport balance_sheet =
        reports::build_balance_sheet(db, period.from, period.to, false, false);
    const dashboard::SummaryFigures cards = dashboard::compute_summary(
        db, QDate::fromString(period.from, Qt::ISODate), QDate::fromString(period.to, Qt::ISODate));
    const reports::VerificationRecord verification = reports::verify_system(db, period.from, period.to);

    EXPECT_NEAR(balance_sheet.current_year_result, profit, kPenny);
    EXPECT_NEAR(cards.profit, profit, kPenny);
    // Asks the ledger engine directly, so a disagreement can be placed either in the engine or in
    // a report.
    EXPECT_NEAR(LedgerEngine(db).calculate_net_income(period.from, period.to).net_income, profit, kPenny);
    // Guards the dereferences below. ASSERT leaves only this function, so a caller goes on with
    // its own checks.
    ASSERT_TRUE(verification.balance_sheet.has_value()) << verification.balance_sheet_error.toStdString();
    EXPECT_NEAR(verification.balance_sheet->period_profit, profit, kPenny);
    // The verification gives the size of the difference while the report keeps its sign, hence
    // fabs. The two need only agree, not be zero, which lets this function run on a book with
    // broken transfers too.
    EXPECT_NEAR(verification.balance_sheet->difference(), std::fabs(balance_sheet.difference), kPenny);
}

// On a sound book: one profit, every check passes, and each balance-sheet account has the same
// balance in the cumulative trial balance, the balance sheet and the general ledger.
void expect_one_figure(DatabaseService& db, const Period& period)
{
    // Runs before this function's own trace is set, so that the period is not printed twice in its
    // failures.
    expect_one_profit(db, period);
    SCOPED_TRACE(QString(period.from + " to " + period.to).toStdString());
    const reports::BalanceSheetReport balance_sheet =
        reports::build_balance_sheet(db, period.from, period.to, false, false);
    const reports::TrialBalanceReport trial_balance =
        reports::build_trial_balance(db, period.from, period.to, false, false);
    const reports::GeneralLedgerReport ledger = reports::build_general_ledger(db, period.from, period.to, false);
    const reports::VerificationRecord verification = reports::verify_system(db, period.from, period.to);

    // The checks carry the report's own wording into the failure, so a broken book explains itself
    // without a debugger.
    EXPECT_TRUE(balance_sheet.balanced) << balance_sheet.indicator_text.toStdString();
    EXPECT_TRUE(trial_balance.balanced) << trial_balance.indicator_text.toStdString();
    EXPECT_TRUE(ledger.balanced) << ledger.indicator_text.toStdString();
    EXPECT_TRUE(verification.integrity_good()) << reports::verification_report_text(verification).toStdString();
    EXPECT_TRUE(verification.banking_issues.isEmpty()) << verification.banking_issues.join("; ").toStdString();

    const QMap<QString, double> tb = tree_balances(trial_balance.tree);
    const QMap<QString, double> bs = tree_balances(balance_sheet.tree);
    const QMap<QString, double> gl = ledger_balances(ledger);
    // The union of the codes in all three reports. QMap::value gives 0.0 for a missing key, so an
    // account that one report omits passes only if the others hold it at nothing; walking a single
    // report's codes would miss accounts absent from it.
    QStringList codes = tb.keys() + bs.keys() + gl.keys();
    codes.removeDuplicates();
    for (const QString& code : codes) {
        // Profit-and-loss accounts start each year afresh in the ledger after a closing, and
        // retained earnings and the year's result are the balance sheet's own rows.
        if (code.toInt() < 4000 || code == LedgerBook::retained_earnings() || code == LedgerBook::income_summary())
            continue;
        // The trial balance is the reference for both comparisons, so agreement with it also makes
        // the balance sheet and the ledger agree with each other, within twice the tolerance.
        EXPECT_NEAR(bs.value(code), tb.value(code), kPenny) << code.toStdString();
        EXPECT_NEAR(gl.value(code), tb.value(code), kPenny) << code.toStdString();
    }
}

// The result stored when the year was closed. A year without a closing gives 0.0, which a test
// expecting a real profit then reports as a mismatch.
double closing_result(DatabaseService& db, const QString& year_end)
{
    const Records rows =
        db.query("SELECT net_profit_loss FROM year_end_closings WHERE year_end_date = ?", {year_end});
    return rows.isEmpty() ? 0.0 : rows.first().value("net_profit_loss").toDouble();
}

// The pointer leads into the report's own rows, so the report must outlive it; nullptr means that
// the account has no row.
const reports::ReportRow* ledger_row(const reports::GeneralLedgerReport& report, const QString& code)
{
    for (const reports::ReportRow& row : report.tree.rows)
        if (row.code == code)
            return &row;
    return nullptr;
}

// The brought-forward figure of an account in the general ledger; nothing without a B/F row.
double brought_forward(const reports::GeneralLedgerReport& report, const QString& code)
{
    const reports::ReportRow* row = ledger_row(report, code);
    // The B/F row counts only as the first child, since it opens the account's entries. An absent
    // account, an account without entries and one opening with another reference all read as zero,
    // so an expected 0 does not prove that a B/F row exists.
    if (!row || row->children.empty() || row->children.front().text(reports::gl_column::kReference) != "B/F")
        return 0.0;
    return row->children.front().figure(reports::gl_column::kBalance).value_or(0.0);
}

// The current account, which every planted book has.
qint64 current_account(LedgerBook& book)
{
    // Found by its chart code on each call, so the planting functions need only the book. first()
    // needs a row, so the account on 5010 must be added before any call to bank or trade.
    return book.db().query("SELECT id FROM bank_accounts WHERE coa_code = '5010'").first().value("id").toLongLong();
}

// Money through the current account: a bank line against a nominal code.
void bank(LedgerBook& book, const QString& date, double amount, const QString& nominal, const QString& description)
{
    // A positive amount is money in and a negative one money out; the nominal code takes the other
    // side.
    book.add_bank_line(current_account(book), date, amount, nominal, description);
}

// A year of trade through the current account: sales, purchases and rent.
void trade(LedgerBook& book, int year, double sales, double costs)
{
    // Rent is half the stock cost, so the year's expenses come to one and a half times costs.
    // trade(book, 2025, 50000, 10000) gives 50000 - 10000 - 5000 = 35000 profit.
    const QString y = QString::number(year);
    bank(book, y + "-03-01", sales, "1000", "Takings");
    bank(book, y + "-04-01", -costs, "1500", "Stock");
    bank(book, y + "-05-01", -costs / 2, "2000", "Rent");
}

// One finding as data: plant fills a fresh book, the reports must agree on each of the periods,
// then also checks amounts worked out by hand. Agreement alone would not notice reports that are
// all wrong by the same amount. The default for also checks nothing.
struct PlantedBook {
    const char* finding;
    std::function<void(LedgerBook&)> plant;
    // Periods on which every report must agree.
    std::vector<Period> periods;
    // The finding's own figures.
    std::function<void(LedgerBook&)> also = [](LedgerBook&) {};
};

// The lambdas run only inside the test, each on its own book, so no entry sees what another
// planted. An ASSERT within a lambda leaves just that lambda, and the test still goes on to the
// comparisons.
const PlantedBook kPlantedBooks[] = {
    {"1. A refund on an income account",
     [](LedgerBook& book) {
         // A year whose only income movement is a refund, then a year with sales and a refund.
         bank(book, "2024-06-01", -30000, "1100", "Refund");
         // This trade earns 35000, so the refund in the next line brings 2025 down to 5000.
         trade(book, 2025, 50000, 10000);
         bank(book, "2025-06-01", -30000, "1100", "Refund");
     },
     {k2024, k2025},
     [](LedgerBook& book) {
         // With income of -30000 and nothing else in 2024, the loss must keep its sign. No tax is
         // posted, so the rows before and after tax are equal.
         const reports::ReportTree pl = reports::build_profit_loss(book.db(), k2024.from, k2024.to, false);
         EXPECT_NEAR(profit_loss_figure(pl, "Profit / (Loss) Before Tax"), -30000, kPenny);
         EXPECT_NEAR(profit_loss_figure(pl, "Profit / (Loss) After Tax"), -30000, kPenny);
         EXPECT_NEAR(profit_after_tax(book.db(), k2025), 50000 - 15000 - 30000, kPenny);
     }},
    {"2. A revaluation at the year end, and an ordinary close whose rates did not move",
     [](LedgerBook& book) {
         const qint64 dollars = book.add_bank_account("Dollars", "5030", "USD");
         // Two rates in one year make the dollar balance move: 1000 dollars taken in March at 0.8
         // are 800, and at the year-end rate of 0.95 they are 950.
         book.add_rate("USD", "2024-01-01", 0.8);
         book.add_rate("USD", "2024-12-31", 0.95);
         book.add_bank_line(dollars, "2024-03-01", 1000, "1000", "Dollar takings");
         // Nine lines of one euro at 0.8333 convert to 0.83 each: 0.03 short of the balance at
         // the same rate, which the closing revalues.
         book.add_account("5040", "Euro Account", "Bank & Cash");
         // The test's own call came before 5040 existed, so it is repeated after the account is
         // added.
         book.set_standard_types();
         const qint64 euros = book.add_bank_account("Euros", "5040", "EUR");
         // The only euro rate, so any change at the closing comes from rounding and not from a
         // moved rate: nine lines of 0.83 make 7.47, while 9 x 0.8333 is 7.50.
         book.add_rate("EUR", "2024-01-01", 0.8333);
         for (int day = 1; day <= 9; ++day)
             book.add_bank_line(euros, QString("2024-02-%1").arg(day, 2, 10, QChar('0')), 1.0, "1000", "Euro takings");
         trade(book, 2024, 5000, 1000);
         // Must follow every 2024 line, so that the closing revalues the full balances, and
         // precede the 2025 lines, which trade in the year after the close.
         ASSERT_TRUE(book.db().perform_year_end_closing("2024-12-31").ok);
         book.add_bank_line(dollars, "2025-02-01", 100, "1000", "Dollar takings");
         trade(book, 2025, 6000, 2000);
     },
     {k2024, k2025},
     [](LedgerBook& book) {
         // The profit and loss is read after the closing and must still show the year's profit, so
         // the entries that emptied its accounts may not count as trade.
         EXPECT_NEAR(closing_result(book.db(), "2024-12-31"), profit_after_tax(book.db(), k2024), kPenny);
         // The dollar account carried into 2025 at the year-end rate.
         const reports::GeneralLedgerReport ledger = reports::build_general_ledger(book.db(), k2025.from, k2025.to, false);
         // 1000 dollars at 0.95; the 800 first posted would mean that the revaluation did not
         // reach the opening balance.
         EXPECT_NEAR(brought_forward(ledger, "5030"), 950, kPenny);
         // 7.47 here would mean that the rounding shortfall was left in the account; the gap of
         // 0.03 is six times the tolerance.
         EXPECT_NEAR(brought_forward(ledger, "5040"), 7.50, kPenny);
     }},
    {"3. An accountant's adjustment after the close",
     [](LedgerBook& book) {
         book.add_account("6100", "Accruals", "Current Liabilities");
         book.set_standard_types();
         trade(book, 2024, 200000, 20000);
         // The year is closed before the adjustment is saved, which is the whole point of this
         // book: at this moment its result is 170000.
         ASSERT_TRUE(book.db().perform_year_end_closing("2024-12-31").ok);
         trade(book, 2025, 1000, 100);
         // Dated inside the closed year, so saving it has to bring that year's closing up to date.
         // Its lines run code, description, debit, credit, unlike those of add_journal, which put
         // the description last.
         journals::save_accountant_journal(book.db(), "2024-12-30", "Accountant YE Adj Jnl",
                                           "Accountant Year-End Adjustment Journal",
                                           {{"2000", "Rent accrued", 1000, 0}, {"6100", "Rent accrued", 0, 1000}});
     },
     {k2024, k2025},
     [](LedgerBook& book) {
         const double closed_year = profit_after_tax(book.db(), k2024);
         // Sales of 200000 less stock 20000, rent 10000 and the accrued 1000 leave 169000.
         EXPECT_NEAR(closed_year, 200000 - 20000 - 10000 - 1000, kPenny);
         // The stored result must have followed the adjustment from 170000 to 169000.
         EXPECT_NEAR(closing_result(book.db(), "2024-12-31"), closed_year, kPenny);
         const reports::GeneralLedgerReport ledger = reports::build_general_ledger(book.db(), k2025.from, k2025.to, false);
         // The 1000 added to rent after the close must be closed too; otherwise it would stand on
         // account 2000 at the start of 2025.
         EXPECT_NEAR(brought_forward(ledger, "2000"), 0, kPenny);
         // Retained earnings are a credit, and the ledger's balance is debit positive, hence the
         // minus: -169000.
         EXPECT_NEAR(brought_forward(ledger, "7001"), -closed_year, kPenny);
     }},
    {"4. Taxation and an exchange loss",
     [](LedgerBook& book) {
         trade(book, 2025, 10000, 2000);
         bank(book, "2025-07-01", -300, "2044", "Exchange loss");
         // No bank line is involved, so the tax reaches the reports through the journal alone: a
         // debit on 3500 and a credit on 6000.
         book.add_journal("2025-12-31", {{"3500", 1500, 0, "Tax"}, {"6000", 0, 1500}}, "TAX-1");
     },
     {k2025},
     [](LedgerBook& book) {
         const reports::ReportTree pl = reports::build_profit_loss(book.db(), k2025.from, k2025.to, false);
         // Trade costs are 2000 of stock and 1000 of rent; with the exchange loss of 300 the
         // profit before tax is 6700.
         EXPECT_NEAR(profit_loss_figure(pl, "Profit / (Loss) Before Tax"), 10000 - 3000 - 300, kPenny);
         // Tax is a debit and the helper is credit positive, so the charge reads as negative.
         EXPECT_NEAR(profit_loss_figure(pl, "Taxation(P&L)"), -1500, kPenny);
         const dashboard::SummaryFigures cards =
             dashboard::compute_summary(book.db(), QDate(2025, 1, 1), QDate(2025, 12, 31));
         // The card shows profit after tax, 6700 - 1500 = 5200.
         EXPECT_NEAR(cards.profit, 10000 - 3000 - 300 - 1500, kPenny);
         EXPECT_NEAR(cards.revenue, 10000, kPenny);
         // Stock, rent and the exchange loss, without the tax. Revenue less expenses is therefore
         // 6700 and not the profit card's 5200; the 1500 between them is the taxation.
         EXPECT_NEAR(cards.expenses, 3300, kPenny);
     }},
    {"5. The drill-down of a cumulative trial-balance row",
     [](LedgerBook& book) {
         // No closing follows, so the sales and stock accounts also run on into 2025 and have
         // something to bring forward.
         trade(book, 2024, 40000, 5000);
         trade(book, 2025, 1000, 3000);
     },
     {k2025},
     [](LedgerBook& book) {
         // The rows are cumulative although the period is 2025: the current account holds 32500
         // from 2024 less 3500 in 2025, so 29000.
         const QMap<QString, double> rows =
             tree_balances(reports::build_trial_balance(book.db(), k2025.from, k2025.to, false, false).tree);
         for (const QString code : {"5010", "1000", "1500"}) {
             const std::vector<reports::DrillDownLine> lines =
                 reports::load_drill_down(book.db(), code, k2025.from, k2025.to, true);
             // Stops before front() and back() on an empty vector, which would be undefined
             // behaviour.
             ASSERT_FALSE(lines.empty()) << code.toStdString();
             // The earlier year arrives as one opening line. Without it the running balance of
             // 5010 would end at -3500 instead of the 29000 in the row that was opened.
             EXPECT_EQ(lines.front().reference, "B/F");
             EXPECT_NEAR(lines.back().balance, rows.value(code), kPenny) << code.toStdString();
         }
     }},
    {"6. A category change and a deletion after the close",
     [](LedgerBook& book) {
         trade(book, 2024, 9000, 1000);
         // Gives account 3000 a posting that the closing brings to zero, for the deletion check at
         // the end.
         bank(book, "2024-09-01", -12, "3000", "Bank charges");
         const qint64 savings = book.add_bank_account("Savings", "5020");
         // A posting on 5020 inside the year about to be closed; this is what locks the account's
         // category.
         book.add_bank_line(savings, "2024-08-01", 700, "1000", "Interest received");
         ASSERT_TRUE(book.db().perform_year_end_closing("2024-12-31").ok);
         trade(book, 2025, 100, 10);
     },
     {k2024, k2025},
     [](LedgerBook& book) {
         // Taken before the edits are tried, so the later comparison shows whether any of them
         // altered the closed year: 9000 - 1500 - 12 + 700 = 8188.
         const double closed_year = profit_after_tax(book.db(), k2024);
         chart_of_accounts::AccountForm form;
         form.code = "5020";
         form.name = "Savings Account";
         // Moving 5020 from the bank category to income would change what the closed year's 700
         // means in the reports.
         form.category = "Income";
         const ShownResult edited = chart_of_accounts::update_account(book.db(), form);
         EXPECT_FALSE(edited.ok);
         EXPECT_TRUE(edited.message.contains("closed period")) << edited.message.toStdString();
         // A category whose range holds the code, as the developer tools may add, so only the lock refuses it.
         book.db().execute("INSERT INTO coa_categories (name, range_from, range_to, display_order) "
                           "VALUES ('Interest Income', 5000, 5999, 99)");
         // Two rows in one import: the first must be refused and the second still go in, so one
         // bad row does not stop the others. Account 2000 has closed postings as well, which shows
         // that these alone do not refuse a row.
         const chart_of_accounts::ChartImportResult imported = chart_of_accounts::import_chart_rows(
             book.db(), chart_of_accounts::chart_csv_headers(), {{"5020", "Savings Account", "", "", "Interest Income", "Yes", "No"},
                         {"2000", "Rent and Rates", "", "", "Admin Expenses", "Yes", "No"}});
         EXPECT_EQ(imported.imported, 1);
         // Fatal, because first() below needs an element. The message says row 2 for the first
         // data row, as the header line counts as row 1.
         ASSERT_EQ(imported.errors.size(), 1);
         EXPECT_TRUE(imported.errors.first().startsWith("Row 2: Account 5020 has postings dated in a closed period"))
             << imported.errors.first().toStdString();
         // The refusal must leave the stored account as it was, not merely report an error.
         EXPECT_EQ(chart_of_accounts::find_account(book.db(), "5020")->category, "Bank & Cash");
         EXPECT_NEAR(profit_after_tax(book.db(), k2024), closed_year, kPenny);

         // An account the closing emptied is at nothing, yet its lines stay.
         EXPECT_TRUE(chart_of_accounts::is_zero_balance(chart_of_accounts::calculate_account_balance(book.db(), "3000")));
         // The refusal goes by the lines that use the account and not by its balance: the charge
         // of 12 and the closing's entry cancel out, yet both would lose their account.
         const std::optional<UserMessage> refusal = chart_of_accounts::delete_refusal(book.db(), "3000");
         ASSERT_TRUE(refusal.has_value());
         EXPECT_EQ(refusal->text, "Account 3000 is still used by journal lines and bank transactions, so it "
                                  "cannot be deleted.");
     }},
};

// Each finding gets a new book with standard types and the current account, which the planting
// functions rely on. The first trace names the finding, so a failure deep in a helper can be
// placed.
TEST(ReportAgreement, EveryReportGivesOneFigureForProfitAndForEachAccountOnThePlantedBooks)
{
    for (const PlantedBook& planted : kPlantedBooks) {
        SCOPED_TRACE(planted.finding);
        LedgerBook book;
        book.set_standard_types();
        book.add_bank_account("Current", "5010");
        planted.plant(book);
        // The comparisons come before also, since that step may change the book: the one for book
        // 6 adds a category and imports chart rows.
        for (const Period& period : planted.periods)
            expect_one_figure(book.db(), period);
        planted.also(book);
    }
}

// Inactive only closes an account to new entries: the reports count the money it holds and
// show it marked, and an inactive account without figures stays out as an active one does.

// The figures of every total and check the reports show for 2025, with 2024 as comparatives.
QMap<QString, double> shown_totals(DatabaseService& db)
{
    using namespace reports::column;
    // Each figure is stored under a label, so two snapshots of one book can be compared entry by
    // entry and a failure names the total that moved.
    QMap<QString, double> totals;
    const reports::TrialBalanceReport trial_balance = reports::build_trial_balance(db, k2025.from, k2025.to, false, true);
    // The grand total is the trial balance's last row.
    const reports::ReportRow& grand_total = trial_balance.tree.rows.back();
    for (const int column : {kDebit, kCredit, kCompareDebit, kCompareCredit})
        totals[QString("TB column %1").arg(column)] = grand_total.figure(column).value_or(0.0);
    totals["TB difference"] = trial_balance.difference;

    const reports::ReportTree pl = reports::build_profit_loss(db, k2025.from, k2025.to, true);
    for (const reports::ReportRow& row : pl.rows) {
        if (row.kind != reports::ReportRow::Kind::Total)
            continue;
        // Looked up again by its label, so both maps take their figure the same way; rows sharing
        // a label would fall together under one key.
        totals["P&L " + row.text(kAccount)] = profit_loss_figure(pl, row.text(kAccount));
        totals["P&L compare " + row.text(kAccount)] =
            row.figure(kCompareCredit).value_or(0.0) - row.figure(kCompareDebit).value_or(0.0);
    }

    const reports::BalanceSheetReport bs = reports::build_balance_sheet(db, k2025.from, k2025.to, false, true);
    totals["BS assets"] = bs.assets;
    totals["BS liabilities"] = bs.liabilities;
    totals["BS equity"] = bs.equity;
    totals["BS difference"] = bs.difference;
    // The analysis is given the balance sheet's own figures and returns its own, which are
    // recorded beside them.
    const reports::BalanceSheetAnalysis analysis = reports::analyse_balance_sheet(
        db, {bs.difference, bs.current_year_result, k2025.from, k2025.to, bs.assets, bs.liabilities, bs.equity,
             bs.net_assets});
    totals["analysis assets"] = analysis.assets;
    totals["analysis difference"] = analysis.difference;
    const reports::VerificationRecord verification = reports::verify_system(db, k2025.from, k2025.to);
    // difference() is a size and so not below zero, which leaves -1 free to mark a missing balance
    // sheet.
    totals["verification balance sheet"] = verification.balance_sheet ? verification.balance_sheet->difference() : -1;

    const reports::GeneralLedgerReport gl = reports::build_general_ledger(db, k2025.from, k2025.to, false);
    totals["GL debit"] = gl.total_debit;
    totals["GL credit"] = gl.total_credit;
    totals["GL balance"] = gl.total_balance;

    const dashboard::SummaryFigures cards = dashboard::compute_summary(db, QDate(2025, 1, 1), QDate(2025, 12, 31));
    totals["dashboard revenue"] = cards.revenue;
    totals["dashboard expenses"] = cards.expenses;
    totals["dashboard profit"] = cards.profit;
    totals["dashboard bank"] = cards.bank_balance;
    return totals;
}

// The text of the first row, at any depth, that names the account: "code - name...".
QString account_text(const std::vector<reports::ReportRow>& rows, int column, const QString& code)
{
    for (const reports::ReportRow& row : rows) {
        // The separator belongs to the match: code 500 must not find "5001 - ...". The column is a
        // parameter because the general ledger keeps this text in its description column and the
        // others in the account column.
        if (row.text(column).startsWith(code + " - "))
            return row.text(column);
        const QString below = account_text(row.children, column, code);
        if (!below.isEmpty())
            return below;
    }
    // An empty text means that no row names the account. The recursion relies on this to go on
    // searching, and a test can check for absence with it.
    return QString();
}

// Two years of trade through two banks, with a deposit, an accrual and an exchange loss.
void trade_two_years(LedgerBook& book)
{
    // Both accounts are added before the types are set, so that the call covers them.
    book.add_account("5600", "Deposits", "Current Assets");
    book.add_account("6100", "Accruals", "Current Liabilities");
    book.set_standard_types();
    const qint64 savings = book.add_bank_account("Savings", "5020");
    // 2024 earns 8000 - 1500 = 6500 from trade and 700 of interest, so 7200. The function closes
    // nothing; a caller that needs a closing makes it afterwards.
    trade(book, 2024, 8000, 1000);
    book.add_bank_line(savings, "2024-08-01", 700, "1000", "Interest received");
    trade(book, 2025, 10000, 2000);
    book.add_bank_line(savings, "2025-08-01", 300, "1000", "Interest received");
    // Money turned into an asset: it moves the bank and 5600 but not the profit.
    bank(book, "2025-06-01", -400, "5600", "Deposit paid");
    // An expense without a bank line, so rent for 2025 is 1000 paid and 250 accrued.
    book.add_journal("2025-12-31", {{"2000", 250, 0}, {"6100", 0, 250}}, "ACC-1", "Rent accrued");
    bank(book, "2025-07-01", -120, "2044", "Exchange loss");
}

TEST(InactiveAccounts, AnInactiveAccountWithPostingsKeepsEveryReportsFiguresAndShowsMarked)
{
    struct Case {
        const char* what;
        QString code;
        QString shown;
        // Chooses the statement that should show the account: the profit and loss if true, the
        // balance sheet if false.
        bool profit_and_loss;
    };
    const Case cases[] = {
        {"an expense", "2000", "2000 - Rent (inactive)", true},
        {"an income account", "1000", "1000 - Sales (inactive)", true},
        {"the exchange account", "2044", "2044 - Foreign Exchange Gains and Losses (inactive)", true},
        {"a bank account", "5020", "5020 - Savings Account (inactive)", false},
        {"an asset", "5600", "5600 - Deposits (inactive)", false},
        {"a liability", "6100", "6100 - Accruals (inactive)", false},
    };
    // A fresh book each time, so only one account is inactive and its effect is not mixed with
    // that of the case before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LedgerBook book;
        book.add_bank_account("Current", "5010");
        trade_two_years(book);
        // The snapshot must be taken while the account is still active; it is the standard for the
        // second one.
        const QMap<QString, double> active = shown_totals(book.db());

        book.set_account_active(c.code, false);
        const QMap<QString, double> inactive = shown_totals(book.db());
        // Walks the keys of the first snapshot, so a total that vanishes reads as 0.0 and fails
        // unless it was zero before.
        for (auto figure = active.cbegin(); figure != active.cend(); ++figure)
            EXPECT_NEAR(inactive.value(figure.key()), figure.value(), kPenny) << figure.key().toStdString();
        // Unchanged totals could still hide a figure moved between accounts, so the accounts are
        // compared one by one as well.
        expect_one_figure(book.db(), k2025);

        using namespace reports::column;
        DatabaseService& db = book.db();
        EXPECT_EQ(account_text(reports::build_trial_balance(db, k2025.from, k2025.to, false, true).tree.rows, kAccount,
                               c.code),
                  c.shown);
        EXPECT_EQ(account_text(reports::build_general_ledger(db, k2025.from, k2025.to, false).tree.rows,
                               reports::gl_column::kDescription, c.code),
                  c.shown);
        // The rows are held by value because the report they come from is a temporary that ends
        // with this statement.
        const std::vector<reports::ReportRow> statement =
            c.profit_and_loss ? reports::build_profit_loss(db, k2025.from, k2025.to, true).rows
                              : reports::build_balance_sheet(db, k2025.from, k2025.to, false, true).tree.rows;
        EXPECT_EQ(account_text(statement, kAccount, c.code), c.shown);
    }
}

TEST(InactiveAccounts, AnInactiveAccountWithoutFiguresStaysOutOfEveryReport)
{
    LedgerBook book;
    book.add_bank_account("Current", "5010");
    // The four accounts are created inactive and nothing below posts to them. They cover an
    // expense, an asset, a liability and equity, so both statements are tested.
    book.add_account("2500", "Depreciation", "Depreciation(P&L)", false);
    book.add_account("4000", "Old Van", "Fixed Assets", false);
    book.add_account("6500", "Old Loan", "Long Term Liabilities", false);
    book.add_account("7100", "Old Capital", "Equity and Reserves", false);
    book.set_standard_types();
    trade_two_years(book);

    using namespace reports::column;
    DatabaseService& db = book.db();
    const reports::TrialBalanceReport trial_balance = reports::build_trial_balance(db, k2025.from, k2025.to, false, true);
    const reports::ReportTree pl = reports::build_profit_loss(db, k2025.from, k2025.to, true);
    const reports::BalanceSheetReport bs = reports::build_balance_sheet(db, k2025.from, k2025.to, false, true);
    const reports::GeneralLedgerReport gl = reports::build_general_ledger(db, k2025.from, k2025.to, false);
    // The comparative columns are on in three of the reports, so an account must have nothing in
    // 2024 either to stay out.
    for (const QString code : {"2500", "4000", "6500", "7100"}) {
        SCOPED_TRACE(code.toStdString());
        EXPECT_EQ(account_text(trial_balance.tree.rows, kAccount, code), "");
        EXPECT_EQ(account_text(pl.rows, kAccount, code), "");
        EXPECT_EQ(account_text(bs.tree.rows, kAccount, code), "");
        EXPECT_EQ(account_text(gl.tree.rows, reports::gl_column::kDescription, code), "");
    }
    // Categories that hold only such accounts get no row.
    for (const QString heading : {"DEPRECIATION(P&L)", "FIXED ASSETS", "LONG TERM LIABILITIES"}) {
        // Headings stand in capitals at the top level of the profit and loss, but one level down
        // in the balance sheet, inside its sections; hence the extra loop for the latter.
        const auto named = [&](const reports::ReportRow& row) { return row.text(kAccount) == heading; };
        EXPECT_TRUE(std::none_of(pl.rows.begin(), pl.rows.end(), named)) << heading.toStdString();
        for (const reports::ReportRow& section : bs.tree.rows)
            EXPECT_TRUE(std::none_of(section.children.begin(), section.children.end(), named)) << heading.toStdString();
    }
}

TEST(InactiveAccounts, TheYearEndClosingClosesAnInactiveAccountsYearToo)
{
    LedgerBook book;
    book.add_bank_account("Current", "5010");
    trade_two_years(book);
    // Read before the account is made inactive and before the closing, so neither can influence
    // the expected 7200.
    const double profit_2024 = profit_after_tax(book.db(), k2024);
    // Account 2000 holds 500 of rent for 2024 when it is switched off, so the closing has
    // something to miss.
    book.set_account_active("2000", false);

    ASSERT_TRUE(book.db().perform_year_end_closing("2024-12-31").ok);

    EXPECT_NEAR(closing_result(book.db(), "2024-12-31"), profit_2024, kPenny);
    EXPECT_NEAR(profit_after_tax(book.db(), k2024), profit_2024, kPenny);
    const reports::GeneralLedgerReport ledger = reports::build_general_ledger(book.db(), k2025.from, k2025.to, false);
    EXPECT_NEAR(brought_forward(ledger, "2000"), 0, kPenny);
    // Had the closing passed over 2000, its 500 would stay there and retained earnings would carry
    // 7700 instead of 7200.
    EXPECT_NEAR(brought_forward(ledger, "7001"), -profit_2024, kPenny);
    expect_one_figure(book.db(), k2025);
}

// Finding 7: Verify's repairs on a book with a transfer that lost one leg, one that lost both,
// and two bank lines without a nominal code.
class BrokenTransfersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        book.set_standard_types();
        current = book.add_bank_account("Current", "5010");
        savings = book.add_bank_account("Savings", "5020");
        book.add_bank_line(current, "2025-01-02", 5000, "1000", "Takings");
        // The flags say which bank lines survive: both for the first transfer, only the sending
        // one for the second, none for the third. Each repair below depends on this difference.
        transfer("2025-03-01", "TRF-DEMO-1", 500, true, true);
        transfer("2025-04-01", "TRF-DEMO-2", 750, true, false);
        transfer("2025-05-01", "TRF-DEMO-3", 300, false, false);
        // The null QVariant leaves the nominal code unset. The wording suggests a transfer, but no
        // journal matches it, so a repair that went by the description alone would code it
        // wrongly.
        transfer_like = book.add_bank_line(current, "2025-06-01", 25, QVariant(), "Transfer from old account");
        card = book.add_bank_line(current, "2025-06-02", -40, QVariant(), "Card payment");
    }

    // A transfer from the current account to savings, with the legs that are left.
    void transfer(const QString& date, const QString& reference, double amount, bool sent, bool received)
    {
        const QString description = "Transfer " + reference;
        // Both legs are coded to 5001, while the journal below moves the money between 5020 and
        // 5010.
        if (sent)
            book.add_bank_line(current, date, -amount, "5001", description);
        if (received)
            book.add_bank_line(savings, date, amount, "5001", description);
        // Written whichever legs are left. A missing leg thus leaves the journal moving money that
        // one register does not show: 750 into savings for TRF-DEMO-2.
        book.add_journal(date, {{"5020", amount, 0}, {"5010", 0, amount}}, reference, description);
    }

    // A NULL code comes back as an empty string; the id must exist, since first() needs a row.
    QString nominal_of(qint64 id)
    {
        return book.db().query("SELECT nominal_code FROM bank_transactions WHERE id = ?", {id}).first().value("nominal_code").toString();
    }

    // Reads the book afresh on each call, so it is to be called after the repairs whose effect is
    // being checked.
    reports::VerificationRecord verify() { return reports::verify_system(book.db(), k2025.from, k2025.to); }

    LedgerBook book;
    // The ids are filled by SetUp; zero is only the value before it runs.
    qint64 current = 0;
    qint64 savings = 0;
    qint64 transfer_like = 0;
    qint64 card = 0;
};

TEST_F(BrokenTransfersTest, RepairsKeepEveryBankLinePostedAndVerifyReadsTheReportsFigures)
{
    // Only the profit check is used here: expect_one_figure also wants no banking issues, which
    // this book cannot meet while legs are missing.
    expect_one_profit(book.db(), k2025);

    // Exactly the two lines planted without a code; the legs of the transfers already have theirs
    // and are not counted.
    const reports::RepairOutcome nominals = reports::fix_missing_bank_nominal_codes(book.db());
    EXPECT_EQ(nominals.done, 2);
    // No transfer journal carries either line: both must post, against suspense.
    EXPECT_EQ(nominal_of(transfer_like), "2045");
    EXPECT_EQ(nominal_of(card), "2045");
    // Repeated after each repair, because posting the two lines or deleting a journal must reach
    // every report alike.
    expect_one_profit(book.db(), k2025);

    const reports::RepairSearch orphans = reports::find_orphan_interbank_journals(book.db());
    // TRF-DEMO-3 has no bank line left and may go. TRF-DEMO-2 still has its sending leg and is
    // refused, since deleting its journal would leave that line without the entry that carries it.
    // TRF-DEMO-1 is whole and appears in neither list.
    ASSERT_EQ(orphans.ids.size(), 1);
    ASSERT_EQ(orphans.refused.size(), 1);
    EXPECT_TRUE(orphans.refused.first().startsWith("TRF-DEMO-2 (01/04/2025): a bank line that may be its own stands "
                                                   "(Current, 01/04/2025, \"Transfer TRF-DEMO-2\", -750.00 GBP)"))
        << orphans.refused.first().toStdString();
    // Deletes from the search result passed in, so what was found and refused above is what the
    // outcome speaks of.
    const reports::RepairOutcome deleted = reports::delete_orphan_interbank_journals(book.db(), orphans);
    EXPECT_EQ(deleted.done, 1);
    // The refused transfer must be named to the user, not silently left behind.
    EXPECT_TRUE(deleted.message.contains("TRF-DEMO-2")) << deleted.message.toStdString();
    EXPECT_TRUE(book.db().query("SELECT id FROM journal_entries WHERE reference = 'TRF-DEMO-3'").isEmpty());
    EXPECT_FALSE(book.db().query("SELECT id FROM journal_entries WHERE reference = 'TRF-DEMO-2'").isEmpty());

    // The current account's ledger is its register; only the savings account, which lost a
    // leg, differs, and the balance sheet agrees with the report.
    const reports::VerificationRecord record = verify();
    // The journal kept for TRF-DEMO-2 puts 750 into 5020 that the savings register lacks, so one
    // issue has to remain.
    ASSERT_EQ(record.banking_issues.size(), 1) << record.banking_issues.join("; ").toStdString();
    EXPECT_TRUE(record.banking_issues.first().startsWith("5020: ")) << record.banking_issues.first().toStdString();
    // The journal's debit and credit are equal, so a missing register line does not upset the
    // balance sheet.
    EXPECT_TRUE(record.bs_balanced());
    expect_one_profit(book.db(), k2025);
}

TEST_F(BrokenTransfersTest, ALineItsTransferJournalCarriesTakesTheTransfersAccount)
{
    // The line the transfer dialog would have written, left without its code.
    book.db().execute("UPDATE bank_transactions SET nominal_code = NULL WHERE description = 'Transfer TRF-DEMO-1' "
                      "AND bank_account_id = ?",
                      {savings});
    // Both legs share the description, so the bank account is needed to pick out the receiving
    // one.
    const qint64 leg = book.db()
                           .query("SELECT id FROM bank_transactions WHERE description = 'Transfer TRF-DEMO-1' "
                                  "AND bank_account_id = ?",
                                  {savings})
                           .first()
                           .value("id")
                           .toLongLong();
    reports::fix_missing_bank_nominal_codes(book.db());
    // The journal TRF-DEMO-1 already moves this money, so the line goes to the transfers' account;
    // suspense would count the 500 a second time.
    EXPECT_EQ(nominal_of(leg), "5001");
    // In the same run, the line that only sounds like a transfer still goes to suspense: the
    // journal decides, not the wording.
    EXPECT_EQ(nominal_of(transfer_like), "2045");
}

}  // namespace
