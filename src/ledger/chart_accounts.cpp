/*
 * Reads the whole chart in one query and marks an inactive account by a suffix on its name, so a
 * report can still list it.
 */
#include "ledger/chart_accounts.h"

#include "storage/database.h"

QString shown_account_name(const QString& name, bool active)
{
    return active ? name : name + QStringLiteral(" (inactive)");
}

QString ChartAccount::shown_name() const
{
    return shown_account_name(name, active);
}

std::vector<ChartAccount> chart_accounts(DatabaseService& db, ChartOrder order)
{
    std::vector<ChartAccount> accounts;
    // The sort column comes from two fixed literals because a bound parameter would sort by a
    // constant value, not by a column.
    db.query_each(QStringLiteral("SELECT code, name, type, category, is_active FROM chart_of_accounts ORDER BY ") +
                      (order == ChartOrder::Code ? QStringLiteral("code") : QStringLiteral("rowid")),
                  {}, [&accounts](const RowView& row) {
                      // The chart page's reading of the flag, so a report marks what the page greys.
                      accounts.push_back({row.text(0), row.text(1), row.text(2), row.text(3), row.integer(4) != 0});
                  });
    return accounts;
}
