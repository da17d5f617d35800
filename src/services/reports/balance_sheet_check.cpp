#include "services/reports/balance_sheet_check.h"

#include "core/dates.h"
#include "ledger/ledger.h"
#include "storage/database.h"

#include <cmath>
#include <exception>

namespace reports {

double BalanceSheetFigures::difference() const
{
    return std::fabs((assets - liabilities) - equity);
}

BalanceSheetFigures recompute_balance_sheet(DatabaseService& db, const QString& from_date, const QString& to_date)
{
    LedgerEngine engine(db);
    const QHash<QString, double> balances = engine.get_account_balances(to_date);
    BalanceSheetFigures figures;
    // LIKE ignores the case of ASCII letters; an account in two classes counts in both.
    db.query_each(QStringLiteral("SELECT code, "
                                 "(category LIKE '%Asset%' OR type LIKE 'Asset'), "
                                 "(category LIKE '%Liability%' OR type LIKE 'Liability'), "
                                 "(category LIKE '%Equity%' OR type LIKE 'Equity') AND code NOT IN ('7001', '7002') "
                                 "FROM chart_of_accounts WHERE is_active = 1"),
                  {}, [&](const RowView& row) {
                      const double balance = balances.value(row.text(0));
                      if (row.integer(1) != 0)
                          figures.assets += balance;
                      if (row.integer(2) != 0)
                          figures.liabilities -= balance;
                      if (row.integer(3) != 0)
                          figures.equity -= balance;
                  });
    try {
        figures.retained_earnings =
            engine.calculate_retained_earnings(date_to_text(date_from_text(from_date).addDays(-1)));
    } catch (const std::exception&) {
        figures.retained_earnings = 0.0;
    }
    figures.period_profit = engine.calculate_net_income(from_date, to_date).net_income;
    figures.equity += figures.retained_earnings + figures.period_profit;
    return figures;
}

}  // namespace reports
