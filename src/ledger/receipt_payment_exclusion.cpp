#include "ledger/receipt_payment_exclusion.h"

#include "core/reference_match.h"
#include "storage/database.h"

#include <QRegularExpression>

namespace {

const QString kReceiptPrefix = QStringLiteral("Receipt ");
const QString kPaymentPrefix = QStringLiteral("Payment ");

QString coverage_key(const QString& date, const QString& account_code)
{
    return date + QChar(0x1f) + account_code;
}

}  // namespace

bool is_receipt_or_payment_description(const QString& description)
{
    return description.startsWith(kReceiptPrefix, Qt::CaseInsensitive) ||
           description.startsWith(kPaymentPrefix, Qt::CaseInsensitive);
}

QString receipt_payment_document_number(const QString& description)
{
    if (!is_receipt_or_payment_description(description))
        return QString();
    // Both prefixes are eight characters long.
    static const QRegularExpression number(QStringLiteral("^[A-Za-z]+-?[0-9]+(?![\\w-])"));
    const QRegularExpressionMatch match = number.match(description.mid(kReceiptPrefix.size()));
    return match.hasMatch() ? match.captured(0) : QString();
}

ReceiptPaymentExclusion ReceiptPaymentExclusion::load(DatabaseService& db, const QString& from_date,
                                                      const QString& to_date,
                                                      const QString& account_code)
{
    // LIKE ignores the case of ASCII letters, as the rule wants. Over all accounts, CROSS JOIN
    // makes SQLite pick the few receipt and payment journals first and fetch only their lines;
    // for one account its index on account_code serves better. "+" keeps SQLite off the date
    // index, which is slower than a scan for the long ranges asked for.
    QString sql = QStringLiteral("SELECT e.entry_date, l.account_code, e.reference FROM journal_entries e ") +
                  (account_code.isEmpty() ? QStringLiteral("CROSS JOIN") : QStringLiteral("JOIN")) +
                  QStringLiteral(" journal_entry_lines l ON l.journal_entry_id = e.id "
                                 "WHERE (e.reference LIKE 'RCP%' OR e.reference LIKE 'PAY%') "
                                 "AND +e.entry_date >= ? AND +e.entry_date <= ?");
    QVariantList params = {from_date, to_date};  // a QString always binds as text
    if (!account_code.isEmpty()) {
        sql += QStringLiteral(" AND l.account_code = ?");
        params.append(account_code);
    }
    ReceiptPaymentExclusion exclusion;
    db.query_each(sql, params, [&exclusion](const RowView& row) {
        QStringList& references = exclusion.references_[coverage_key(row.text(0), row.text(1))];
        const QString reference = row.text(2);
        if (!references.contains(reference))
            references.append(reference);
    });
    return exclusion;
}

bool ReceiptPaymentExclusion::is_covered(const QString& date, const QString& description,
                                         const QString& account_code) const
{
    if (references_.isEmpty() || !is_receipt_or_payment_description(description))
        return false;
    const auto found = references_.constFind(coverage_key(date, account_code));
    if (found == references_.constEnd())
        return false;
    const QString number = receipt_payment_document_number(description);
    if (number.isEmpty())
        return true;
    for (const QString& reference : found.value()) {
        if (contains_reference(reference, number))
            return true;
    }
    return false;
}
