#include "services/banking/bank_balances.h"

#include "storage/database.h"

#include <QVector>

namespace {

struct StoredLine {
    qint64 id = 0;
    QString date;
    double amount = 0.0;
    bool has_balance = false;
    double balance = 0.0;
};

}  // namespace

Q_DECLARE_TYPEINFO(StoredLine, Q_MOVABLE_TYPE);

qint64 date_sort_key(const QString& date)
{
    if (date.size() != 10 || date.at(4) != QLatin1Char('-') || date.at(7) != QLatin1Char('-'))
        return -1;
    qint64 key = 0;
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        const QChar c = date.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
        key = key * 10 + (c.unicode() - '0');
    }
    return key;
}

void banking::_recalculate_balances_for_account(DatabaseService& db, qint64 account_id)
{
    const Records account =
        db.query(QStringLiteral("SELECT COALESCE(opening_balance, 0) AS opening FROM bank_accounts WHERE id = ?"),
                 {account_id});
    if (account.isEmpty())
        return;
    double running = account.first().value(QStringLiteral("opening")).toDouble();

    TransactionScope scope(db);
    QVector<StoredLine> lines;
    // The index on account and date in its own order: no sort of every line in a temporary table.
    db.query_each(QStringLiteral("SELECT id, transaction_date, amount, balance FROM bank_transactions "
                                 "WHERE bank_account_id = ? ORDER BY transaction_date, id"),
                  {account_id}, [&](const RowView& row) {
                      lines.append({row.integer(0), row.text(1), row.is_null(2) ? 0.0 : row.real(2), !row.is_null(3),
                                    row.is_null(3) ? 0.0 : row.real(3)});
                  });
    order_by_date_then_id(lines);

    QVector<std::pair<qint64, double>> changed;
    for (const StoredLine& line : lines) {
        running += line.amount;
        // A balance already stored exactly needs no write: after an edit only the lines from it on change.
        if (!line.has_balance || line.balance != running)
            changed.append({line.id, running});
    }
    // In id order, the order of the table's pages.
    std::sort(changed.begin(), changed.end());
    const QString update = QStringLiteral("UPDATE bank_transactions SET balance = ? WHERE id = ?");
    for (const auto& [id, balance] : changed)
        db.execute(update, {balance, id});
    scope.commit();
}
