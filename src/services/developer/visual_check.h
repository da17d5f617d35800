#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

class DatabaseService;

// The key figures the developer tools' visual check lays side by side, computed from the ledger
// engine for one period, where each area of the program shows them, and the row's Match Status.
namespace visual_check {

// The company year end (year_end, else year_end_date; "dd/mm/yyyy" when it holds "/", else
// "YYYY-MM-DD"); 31 December of `today`'s year when missing or unreadable.
QDate load_year_end(DatabaseService& db, const QDate& today);

// 1 January of `year` to the year end's day and month in `year`; a 29 February year end ends on
// 28 February in other years.
struct Period {
    QDate from;
    QDate to;
};
Period period_of_year(const QDate& year_end, int year);

struct Figures {
    std::optional<double> revenue, expenditure, net_profit, pl_expenditure, forex, bank, debtors, creditors,
        fixed_assets, current_assets, current_liabilities, profit_after_tax, retained, dr_cr_difference;
};

// Every figure of the period, from one pass over the ledger's rows. A block that fails leaves
// its figures unset and prints "Error linking …" to the console; debtors and creditors stay
// unset when the chart has no such account.
Figures compute_figures(DatabaseService& db, const QString& from_date, const QString& to_date);

enum Area { Dashboard, Banking, SalesLedger, PurchaseLedger, GL, TB, PL, BS, AreaCount };

struct Row {
    QString metric;
    // One per Area; unset where that area does not show the figure.
    QVector<std::optional<double>> cells;
};

// The fourteen rows of the grid in order, each figure placed in the areas that show it.
QVector<Row> place_figures(const Figures& figures);

// The Dr = Cr difference is flagged from a penny either way.
bool is_out_of_balance(double difference);

// "Match", "Don't-Match" or "N/A" for the texts of a row's area cells: marks of GBP, USD and EUR
// and thousands separators are removed; texts that do not then read as numbers are skipped.
QString match_status(const QStringList& cells);

}  // namespace visual_check
