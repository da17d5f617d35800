#include "services/reports/settlement_journals.h"

#include "storage/database.h"

#include <algorithm>

namespace reports {

DocumentNumberFinder::DocumentNumberFinder(const QStringList& numbers)
{
    for (const QString& number : numbers) {
        if (number.isEmpty())
            continue;
        numbers_.insert(number.toLower());
        last_characters_.insert(number.toLower().back());
        if (!lengths_.contains(number.size()))
            lengths_.append(number.size());
    }
}

QStringList DocumentNumberFinder::numbers_in(const QString& text) const
{
    QStringList found;
    if (numbers_.isEmpty())
        return found;
    const QString lower = text.toLower();
    // A number may end only where the text ends or a non-digit follows.
    for (int end = 1; end <= lower.size(); ++end) {
        if ((end < lower.size() && lower.at(end).isDigit()) || !last_characters_.contains(lower.at(end - 1)))
            continue;
        for (const int length : lengths_) {
            if (length > end)
                continue;
            const QString candidate = lower.mid(end - length, length);
            if (numbers_.contains(candidate) && !found.contains(candidate))
                found << candidate;
        }
    }
    return found;
}

QString settlement_journal_prefix(SettlementKind kind)
{
    return kind == SettlementKind::Receipt ? QStringLiteral("RCP-") : QStringLiteral("PAY-");
}

QVector<UnjournalledSettlement> settlements_without_journal(DatabaseService& db, SettlementKind kind)
{
    const bool receipts = kind == SettlementKind::Receipt;
    const QString sql =
        receipts ? QStringLiteral(
                       "SELECT r.id, r.receipt_number, r.receipt_date, r.amount, r.currency, r.exchange_rate, "
                       "b.coa_code, i.id, i.invoice_number, i.currency, i.invoice_date, i.exchange_rate, "
                       "EXISTS (SELECT 1 FROM journal_entries e WHERE e.reference = r.receipt_number) "
                       "FROM sales_receipts r LEFT JOIN sales_invoices i ON i.id = r.invoice_id "
                       "LEFT JOIN bank_accounts b ON b.id = r.bank_account_id ORDER BY r.receipt_date, r.id")
                 : QStringLiteral(
                       "SELECT p.id, p.payment_number, p.payment_date, p.amount, p.currency, p.exchange_rate, "
                       "b.coa_code, i.id, i.bill_number, i.currency, i.bill_date, i.exchange_rate, "
                       "EXISTS (SELECT 1 FROM journal_entries e WHERE e.reference = p.payment_number) "
                       "FROM purchase_payments p LEFT JOIN purchase_bills i ON i.id = p.bill_id "
                       "LEFT JOIN bank_accounts b ON b.id = p.bank_account_id ORDER BY p.payment_date, p.id");
    QVector<UnjournalledSettlement> candidates;
    QStringList numbers;
    db.query_each(sql, {}, [&](const RowView& row) {
        if (row.integer(12) != 0)
            return;
        UnjournalledSettlement item;
        item.id = row.integer(0);
        item.number = row.text(1);
        item.date = row.text(2);
        item.amount = row.real(3);
        item.currency = row.text(4).trimmed();
        item.exchange_rate = row.value(5);
        item.bank_code = row.text(6).trimmed();
        item.document_id = row.is_null(7) ? 0 : row.integer(7);
        item.document_number = row.text(8);
        item.document_currency = row.text(9).trimmed();
        item.document_date = row.text(10);
        item.document_rate = row.value(11);
        candidates.append(item);
        numbers << item.number;
    });
    if (candidates.isEmpty())
        return candidates;

    // LIKE ignores the letter case of the prefix, as the reference test always has.
    const DocumentNumberFinder finder(numbers);
    QSet<QString> journalled;
    db.query_each(QStringLiteral("SELECT reference FROM journal_entries WHERE reference LIKE ?"),
                  {QVariant(settlement_journal_prefix(kind) + QLatin1Char('%'))}, [&](const RowView& row) {
                      for (const QString& number : finder.numbers_in(row.text(0)))
                          journalled.insert(number);
                  });
    QVector<UnjournalledSettlement> missing;
    for (const UnjournalledSettlement& item : candidates) {
        if (!journalled.contains(item.number.toLower()))
            missing.append(item);
    }
    return missing;
}

}  // namespace reports
