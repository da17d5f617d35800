/*
 * Turns a book's ledger and documents into the figures the dashboard shows, and holds the layout,
 * date, trend and card rules around them. read_summary runs compute_summary and
 * compute_quick_summary one after the other and catches the errors of each apart. compute_summary
 * picks the comparison period, asks for four trial balances at once, and takes the bank, profit
 * and outstanding figures from them before counting records with SQL. The outstanding figures go
 * through a chain of fallbacks that ends at the documents or at zero. The card functions share the
 * keys of dashboard_cards, under which the user's choice is stored as JSON. Nothing here writes to
 * the database.
 */
#include "services/dashboard/dashboard_summary.h"

#include "core/console.h"
#include "core/error_text.h"
#include "ledger/account_lookups.h"
#include "ledger/chart_accounts.h"
#include "ledger/currency_converter.h"
#include "ledger/ledger.h"
#include "ledger/sliced_trial_balances.h"
#include "services/reports/report_period.h"
#include "services/reports/report_rows.h"
#include "services/sales/invoice_journal.h"
#include "services/sales/invoice_status.h"
#include "storage/database.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <exception>
#include <vector>

namespace dashboard {

namespace {

// The form in which dates go to SQL and the ledger: year first and zero-padded, so that comparing
// the texts compares the dates. An invalid date gives an empty string.
QString day_text(const QDate& date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

// The first account in stored order whose code begins with `prefix`.
QString first_code_beginning(const std::vector<ChartAccount>& chart, const QString& prefix)
{
    // Stored order decides, not the lowest code: with 5510 stored before 5500, the prefix 55 gives
    // 5510.
    for (const ChartAccount& account : chart) {
        if (account.code.startsWith(prefix))
            return account.code;
    }
    // Callers test for the empty string to move on to their next fallback.
    return QString();
}

}  // namespace

WidthBand width_band(int width)
{
    if (width < 600)
        return WidthBand::Narrow;
    return width < 900 ? WidthBand::Medium : WidthBand::Wide;
}

// The values are given by position, so they must stay in the order of the fields of BandSizes; a
// field added in the middle shifts every number after it. The medium row repeats the struct's
// defaults, apart from nav_padding, which has none.
BandSizes band_sizes(WidthBand band)
{
    switch (band) {
    case WidthBand::Narrow:
        return {1, 8, 8, 20, 10, 4, QStringLiteral("4px 8px"), 10, 10, 4, 16, 10, 8, 18};
    case WidthBand::Medium:
        return {2, 10, 10, 24, 11, 6, QStringLiteral("6px 12px"), 11, 12, 6, 18, 11, 9, 22};
    case WidthBand::Wide:
        // Wide leaves the switch for the return below it, so every path returns a value, even for
        // a number outside the enum.
        break;
    }
    return {4, 20, 20, 32, 13, 10, QStringLiteral("8px 16px"), 11, 16, 8, 20, 12, 10, 28};
}

Period previous_period(const QDate& from, const QDate& to)
{
    const QDate end = from.addDays(-1);
    // daysTo leaves out one end, so both periods hold the same number of days: 1 to 31 March 2024
    // gives 30, and 30 days before 29 February is 30 January, again 31 days with both ends.
    return {end.addDays(-from.daysTo(to)), end};
}

Period comparison_period(const QDate& year_end, const QDate& from, const QDate& to)
{
    // The year is chosen by To alone; the test below then asks whether the period is exactly that
    // year, so a period one day shorter is compared by length.
    const int year = reports::financial_year_holding(year_end, to);
    const reports::ReportPeriod shown = reports::financial_year(year_end, year);
    if (shown.from != from || shown.to != to)
        return previous_period(from, to);
    // Counting days would miss by one after a leap year: for 1 January to 31 December 2024,
    // previous_period starts on 31 December 2022, while the financial year before starts on 1
    // January 2023.
    const reports::ReportPeriod before = reports::financial_year(year_end, year - 1);
    return {before.from, before.to};
}

std::optional<QDate> read_typed_date(const QString& text)
{
    // Anchored at both ends, so text before or after the date is refused; static, so the pattern
    // is compiled once.
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4})$"));
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    // The groups are day, month, year and QDate takes year, month, day: 5/3/2024 is 5 March. The
    // pattern lets 31/02/2024 through, and isValid refuses it.
    const QDate date(match.captured(3).toInt(), match.captured(2).toInt(), match.captured(1).toInt());
    if (!date.isValid())
        return std::nullopt;
    return date;
}

QString calculate_trend(double current, double previous)
{
    // Nothing can be divided by zero, so a rise from nothing is worded instead; a current value of
    // zero or below shows no trend.
    if (previous == 0.0)
        return current > 0 ? QStringLiteral("↑ New") : QString();
    // Divided by the previous value with its sign: from -100 to 50 is a fall of 150 %.
    const double change = (current - previous) / previous * 100.0;
    // The limit is in percent, not in money: a change under a hundredth of one percent counts as
    // none.
    if (std::fabs(change) < 0.01)
        return QString();
    // The arrow carries the direction, so the number is printed without its sign: 100 to 112.5
    // gives 12.5 with the up arrow.
    return (change > 0 ? QStringLiteral("↑ ") : QStringLiteral("↓ ")) + QString::number(std::fabs(change), 'f', 1) +
           QLatin1Char('%');
}

// Works in two passes: the first stores each invoice's total less its receipts in home currency,
// the second takes off the credit notes. The sum comes last, because a credit note can bring an
// invoice down to nothing. An invoice of 1000 with 400 received at rate 0.8 stands at 480; a
// credit note of 100 in the same currency leaves 400.
double outstanding_invoices_from_documents(DatabaseService& db)
{
    CurrencyConverter converter(db);
    struct Invoice {
        QString currency;
        QString date;
        double rate = 1.0;
        double balance = 0.0;
    };
    // The hash finds a credit note's invoice by id. Its own order is unspecified, so the ids are
    // also kept in the order read, and the floating-point sum is added up the same way each time.
    QHash<qint64, Invoice> invoices;
    QVector<qint64> order;
    // Older files have no deleted flag on invoices.
    bool has_deleted_flag = false;
    // SQLite refuses a query that names a missing column, so the table's columns are listed first
    // and the condition is added only where the flag exists. A null flag counts as not deleted.
    for (const Record& column : db.query(QStringLiteral("PRAGMA table_info(sales_invoices)")))
        has_deleted_flag = has_deleted_flag || column.value(QStringLiteral("name")).toString() == QLatin1String("is_deleted");
    db.query_each(QStringLiteral("SELECT i.id, i.total, i.currency, i.invoice_date, i.exchange_rate, "
                                 "(SELECT IFNULL(SUM(r.amount), 0) FROM sales_receipts r WHERE r.invoice_id = i.id) "
                                 "FROM sales_invoices i") +
                      (has_deleted_flag ? QStringLiteral(" WHERE IFNULL(i.is_deleted, 0) <> 1") : QString()),
                  {}, [&](const RowView& row) {
                      Invoice invoice;
                      invoice.currency = row.text(2).trimmed();
                      invoice.date = row.text(3);
                      const bool home = converter.is_home(invoice.currency);
                      invoice.rate = home ? 1.0
                                          : sales::invoice_posting_rate(db, invoice.currency, row.value(4), invoice.date);
                      invoice.balance = (row.real(1) - row.real(5)) * invoice.rate;
                      invoices.insert(row.integer(0), invoice);
                      order.append(row.integer(0));
                  });
    db.query_each(QStringLiteral("SELECT n.invoice_id, n.total, n.currency FROM sales_credit_notes n WHERE ") +
                      sales::counted_credit_note_condition(QStringLiteral("n")),
                  {}, [&](const RowView& row) {
                      auto invoice = invoices.find(row.integer(0));
                      // Credit notes of invoices the first pass left out, such as deleted ones,
                      // have nothing to reduce.
                      if (invoice == invoices.end())
                          return;
                      const QString currency = row.text(2).trimmed();
                      double rate = 1.0;
                      // A credit note in the invoice's currency must use the invoice's own rate,
                      // or a full credit would leave a remainder from the difference in rates.
                      // Another foreign currency is converted at the rate of the invoice's date.
                      if (currency.compare(invoice->currency, Qt::CaseInsensitive) == 0)
                          rate = invoice->rate;
                      else if (!converter.is_home(currency))
                          rate = converter.rate(currency, invoice->date).value_or(1.0);
                      invoice->balance -= row.real(1) * rate;
                  });
    double total = 0.0;
    for (const qint64 id : order) {
        const double balance = invoices.value(id).balance;
        // Tested invoice by invoice, so an overpaid one does not reduce what others owe: balances
        // of 100, -30 and 0.005 add up to 100.
        if (balance > 0.01)
            total += balance;
    }
    return total;
}

namespace {

// What customers owe at the end of the period: the debtors account's balance.
double outstanding_invoices_figure(DatabaseService& db, const std::vector<ChartAccount>& chart,
                                   const TrialBalance& outstanding)
{
    try {
        // Three sources in turn: the account the lookup finds, the first account beginning with
        // 55, and the invoices themselves when the chart has neither.
        QString debtors = find_debtors_account(db);
        if (debtors.isEmpty())
            debtors = first_code_beginning(chart, QStringLiteral("55"));
        return debtors.isEmpty() ? outstanding_invoices_from_documents(db) : outstanding.value(debtors.trimmed()).balance();
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error calculating outstanding invoices with credit notes: ") + error_text(error));
        // This fallback reads the invoice table alone, without the ledger, receipts or rates. An
        // invoice with no paid date is counted whatever its status. If this query fails too, the
        // figure is 0 and the other cards still get theirs.
        try {
            return db.query(QStringLiteral("SELECT IFNULL(SUM(total), 0) AS t FROM sales_invoices "
                                           "WHERE status <> 'Paid' OR paid_date IS NULL OR paid_date = ''"))
                .first()
                .value(QStringLiteral("t"))
                .toDouble();
        } catch (const std::exception&) {
        }
    }
    return 0.0;
}

// What is owed to suppliers at the end of the period: the creditors account's balance.
double outstanding_bills_figure(DatabaseService& db, const std::vector<ChartAccount>& chart,
                                const TrialBalance& outstanding)
{
    try {
        QString creditors = find_creditors_account(db);
        if (creditors.isEmpty())
            creditors = first_code_beginning(chart, QStringLiteral("60"));
        // The sign is turned so that money owed shows as positive: a balance of -250 becomes 250.
        // Without a creditors account the figure is 0, as bills have no count from documents here.
        return creditors.isEmpty() ? 0.0 : -outstanding.value(creditors.trimmed()).balance();
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error getting Outstanding Bills from TB: ") + error_text(error));
    }
    return 0.0;
}

// Active customers and suppliers, and the documents dated in the period.
void count_records(DatabaseService& db, const QDate& from, const QDate& to, SummaryFigures& figures)
{
    // The numbered parameters are reused, so two values serve all four date ranges, and both end
    // days are included. A SELECT of subqueries without FROM gives exactly one row, so first() has
    // a row to take.
    const Record counts = db.query(
        QStringLiteral("SELECT (SELECT COUNT(*) FROM customers WHERE is_active = 1) AS customers, "
                       "(SELECT COUNT(*) FROM suppliers WHERE is_active = 1) AS suppliers, "
                       "(SELECT COUNT(*) FROM bank_transactions WHERE transaction_date >= ?1 AND transaction_date <= ?2) "
                       "AS transactions, "
                       "(SELECT COUNT(*) FROM sales_invoices WHERE invoice_date >= ?1 AND invoice_date <= ?2) AS invoices, "
                       "(SELECT COUNT(*) FROM purchase_bills WHERE bill_date >= ?1 AND bill_date <= ?2) AS bills, "
                       "(SELECT COUNT(*) FROM journal_entries WHERE entry_date >= ?1 AND entry_date <= ?2) AS journals"),
        {day_text(from), day_text(to)}).first();
    figures.customers = counts.value(QStringLiteral("customers")).toLongLong();
    figures.suppliers = counts.value(QStringLiteral("suppliers")).toLongLong();
    figures.transactions = counts.value(QStringLiteral("transactions")).toLongLong();
    figures.invoices = counts.value(QStringLiteral("invoices")).toLongLong();
    figures.bills = counts.value(QStringLiteral("bills")).toLongLong();
    figures.journals = counts.value(QStringLiteral("journals")).toLongLong();
}

}  // namespace

SummaryFigures compute_summary(DatabaseService& db, const QDate& from, const QDate& to)
{
    SummaryFigures figures;
    figures.symbol = reports::home_report_symbol(db);
    const Period previous = comparison_period(reports::load_company_year_end(db), from, to);
    const QString to_text = day_text(to);
    LedgerEngine engine(db);
    // The results are read by position below, so the order of these requests and the indexes must
    // change together. The last two have no start date, since balances run up to To while revenue
    // and expenses belong to a period.
    const std::vector<TrialBalance> trial_balances = get_trial_balances_in_slices(db, {
        {day_text(from), to_text, true, true},
        {day_text(previous.from), day_text(previous.to), true, true},
        {QString(), to_text, false, false},
        {QString(), to_text, false, true},
    });
    // References into the vector, which must stay alive and unchanged until the figures are done.
    const TrialBalance& period = trial_balances[0];
    const TrialBalance& before = trial_balances[1];
    const TrialBalance& cumulative = trial_balances[2];
    const TrialBalance& outstanding = trial_balances[3];

    // Every bank and cash account, active or not, but the transfers' clearing account.
    const std::vector<ChartAccount> chart = chart_accounts(db, ChartOrder::Stored);
    for (const ChartAccount& account : chart) {
        // Balances are looked up by trimmed code, here and in the outstanding figures, so a code
        // stored with spaces around it is still matched.
        const QString code = account.code.trimmed();
        if (account.category == QLatin1String("Bank & Cash") && code != QLatin1String("5001"))
            figures.bank_balance += cumulative.value(code).balance();
    }
    // Revenue, expenses and profit after tax as the profit and loss report shows them: the
    // engine's one profit rule.
    const NetIncome income = engine.net_income_of(period);
    const NetIncome previous_income = engine.net_income_of(before);
    figures.revenue = income.total_revenue;
    figures.previous_revenue = previous_income.total_revenue;
    figures.expenses = income.total_expenses;
    figures.previous_expenses = previous_income.total_expenses;
    figures.profit = income.net_income;

    // These two catch their own errors, whereas an error in count_records leaves this function,
    // and the figures already computed are lost with it.
    figures.outstanding_invoices = outstanding_invoices_figure(db, chart, outstanding);
    figures.outstanding_bills = outstanding_bills_figure(db, chart, outstanding);
    count_records(db, from, to, figures);
    return figures;
}

// Counts whole tables, with no dates and no active flag, so its customers can outnumber those on
// the Customers card.
QuickSummary compute_quick_summary(DatabaseService& db)
{
    const Record row = db.query(QStringLiteral(
                                    "SELECT (SELECT COUNT(*) FROM bank_accounts) AS a, "
                                    "(SELECT COUNT(*) FROM bank_transactions) AS t, (SELECT COUNT(*) FROM customers) AS c, "
                                    "(SELECT COUNT(*) FROM suppliers) AS s, (SELECT COUNT(*) FROM sales_invoices) AS i, "
                                    "(SELECT COUNT(*) FROM purchase_bills) AS b"))
                           .first();
    // Filled by position, in the field order of QuickSummary.
    return {row.value(QStringLiteral("a")).toLongLong(), row.value(QStringLiteral("t")).toLongLong(),
            row.value(QStringLiteral("c")).toLongLong(), row.value(QStringLiteral("s")).toLongLong(),
            row.value(QStringLiteral("i")).toLongLong(), row.value(QStringLiteral("b")).toLongLong()};
}

SummaryReading read_summary(DatabaseService& db, const QDate& from, const QDate& to)
{
    SummaryReading reading;
    try {
        // If compute_summary throws, the assignment never happens and the optional stays empty;
        // that, not the error text, tells whether there are figures.
        reading.figures = compute_summary(db, from, to);
    } catch (const std::exception& error) {
        reading.figures_error = error_text(error);
    }
    try {
        reading.quick = compute_quick_summary(db);
    } catch (const std::exception& error) {
        reading.quick_error = error_text(error);
    }
    return reading;
}

QString quick_summary_html(const QuickSummary& summary)
{
    // The label goes into the markup unescaped, which suits the fixed labels below; text from the
    // book would need escaping first.
    const auto cell = [](const QString& label, qint64 value) -> QString {
        return QStringLiteral("<td style=\"padding: 4px 12px;\"><b style=\"color: #2c3e50;\">") + label +
               QStringLiteral("</b></td><td style=\"padding: 4px 12px; color: #34495e; font-weight: 600;\">") +
               QString::number(value) + QStringLiteral("</td>");
    };
    return QStringLiteral("<table>") + QStringLiteral("<tr>") + cell(QStringLiteral("🏦 Bank Accounts:"), summary.bank_accounts) +
           cell(QStringLiteral("👥 Customers:"), summary.customers) + QStringLiteral("</tr><tr>") +
           cell(QStringLiteral("💳 Transactions:"), summary.transactions) +
           cell(QStringLiteral("🏢 Suppliers:"), summary.suppliers) + QStringLiteral("</tr><tr>") +
           cell(QStringLiteral("📝 Sales Invoices:"), summary.invoices) +
           cell(QStringLiteral("🧾 Purchase Bills:"), summary.bills) + QStringLiteral("</tr></table>");
}

const QVector<CardSpec>& dashboard_cards()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid. The keys are also the names in the stored choice: after a key is renamed, the
    // old entry no longer applies and the card is shown again.
    static const QVector<CardSpec> cards = {
        {QStringLiteral("revenue"), QStringLiteral("Total Revenue"), QStringLiteral("Selected period"), QStringLiteral("💰"), QStringLiteral("#27ae60"), true},
        {QStringLiteral("expenses"), QStringLiteral("Total Expenses"), QStringLiteral("Selected period"), QStringLiteral("💸"), QStringLiteral("#e74c3c"), true},
        {QStringLiteral("profit"), QStringLiteral("Net Profit"), QStringLiteral("Selected period"), QStringLiteral("📊"), QStringLiteral("#3498db"), true},
        {QStringLiteral("bank_balance"), QStringLiteral("Bank Balance"), QStringLiteral("All accounts"), QStringLiteral("🏦"), QStringLiteral("#9b59b6"), true},
        {QStringLiteral("outstanding_invoices"), QStringLiteral("Outstanding Invoices"), QStringLiteral("Unpaid invoices"), QStringLiteral("📄"), QStringLiteral("#f39c12"), true},
        {QStringLiteral("outstanding_bills"), QStringLiteral("Outstanding Bills"), QStringLiteral("Unpaid bills"), QStringLiteral("📋"), QStringLiteral("#e67e22"), true},
        {QStringLiteral("customers"), QStringLiteral("Customers"), QStringLiteral("Active customers"), QStringLiteral("👥"), QStringLiteral("#16a085"), false},
        {QStringLiteral("suppliers"), QStringLiteral("Suppliers"), QStringLiteral("Active suppliers"), QStringLiteral("🏢"), QStringLiteral("#2980b9"), false},
        {QStringLiteral("transactions"), QStringLiteral("Transactions"), QStringLiteral("Selected period"), QStringLiteral("💳"), QStringLiteral("#34495e"), false},
        {QStringLiteral("invoices"), QStringLiteral("Invoices"), QStringLiteral("Selected period"), QStringLiteral("📝"), QStringLiteral("#1abc9c"), false},
        {QStringLiteral("bills"), QStringLiteral("Bills"), QStringLiteral("Selected period"), QStringLiteral("🧾"), QStringLiteral("#e74c3c"), false},
        {QStringLiteral("journals"), QStringLiteral("Journal Entries"), QStringLiteral("Selected period"), QStringLiteral("📚"), QStringLiteral("#95a5a6"), false},
    };
    return cards;
}

QVariantMap parse_card_visibility(const QString& json)
{
    QVariantMap all;
    for (const CardSpec& card : dashboard_cards())
        all.insert(card.key, true);
    if (json.trimmed().isEmpty())
        return all;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return all;
    // Keys the object lacks are not filled in: {"bills": false} gives a map of one entry, and
    // is_card_shown treats the other cards as shown. Read the map through that function, not
    // directly.
    return document.object().toVariantMap();
}

QString card_visibility_json(const QVariantMap& visibility)
{
    // Compact JSON is a single line, and its keys are sorted, so the same choice gives the same
    // text.
    return QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(visibility)).toJson(QJsonDocument::Compact));
}

bool is_card_shown(const QVariantMap& visibility, const QString& key)
{
    // The missing key must be tested first, since value() would give an invalid variant that reads
    // as false and hides the card. A stored 0 or null also hides it.
    return !visibility.contains(key) || visibility.value(key).toBool();
}

}  // namespace dashboard
