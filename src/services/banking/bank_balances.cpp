#include "services/banking/bank_balances.h"

#include "shared/database.h"

#include <QVector>

#include <utility>

void _recalculate_balances_for_account(DatabaseService& db, qint64 account_id)
{
    const Records account =
        db.query(QStringLiteral("SELECT COALESCE(opening_balance, 0) AS opening FROM bank_accounts WHERE id = ?"),
                 {account_id});
    if (account.isEmpty())
        return;
    double running = account.first().value(QStringLiteral("opening")).toDouble();

    TransactionScope scope(db);
    QVector<std::pair<qint64, double>> balances;
    db.query_each(QStringLiteral("SELECT id, amount FROM bank_transactions WHERE bank_account_id = ? "
                                 "ORDER BY transaction_date, id"),
                  {account_id}, [&](const RowView& row) {
                      running += row.is_null(1) ? 0.0 : row.real(1);
                      balances.append({row.integer(0), running});
                  });
    // One statement text: the connection prepares it once and reuses it for every line.
    const QString update = QStringLiteral("UPDATE bank_transactions SET balance = ? WHERE id = ?");
    for (const auto& [id, balance] : balances)
        db.execute(update, {balance, id});
    scope.commit();
}
