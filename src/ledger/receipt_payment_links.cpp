/*
 * Finds the journals and bank lines tied to a document number, and deletes them. Each finder lets
 * SQL pick candidates by plain text and then keeps only those that pass the stricter tests in its
 * row callback. Each delete function runs its finder to the end before it removes rows by id, so
 * no query is still reading a table while it changes.
 */
#include "ledger/receipt_payment_links.h"

#include "storage/database.h"
#include "core/reference_match.h"

namespace {

QString prefix_of(DocumentNumberKind kind)
{
    return kind == DocumentNumberKind::Receipt ? QStringLiteral("RCP") : QStringLiteral("PAY");
}

}  // namespace

QVector<qint64> receipt_payment_journal_ids(DatabaseService& db, DocumentNumberKind kind, const QString& number)
{
    QVector<qint64> ids;
    // An empty number would leave only the prefix to compare, and the SQL would then select every
    // journal beginning with it.
    if (number.trimmed().isEmpty())
        return ids;
    const QString with_hyphen = prefix_of(kind) + QLatin1Char('-') + number;
    const QString joined = prefix_of(kind) + number;
    // The query narrows by the text; the boundary is checked here.
    db.query_each(QStringLiteral("SELECT id, reference FROM journal_entries WHERE upper(substr(reference, 1, ?)) = "
                                 "upper(?) OR upper(substr(reference, 1, ?)) = upper(?) OR upper(reference) = upper(?) "
                                 "ORDER BY id"),
                  {with_hyphen.size(), with_hyphen, joined.size(), joined, number}, [&](const RowView& row) {
                      const QString reference = row.text(1);
                      // For RCP-00001 the SQL also lets RCP-RCP-000012 through, since its first 13
                      // characters agree; the boundary test drops it. A reference without the
                      // added prefix must equal the whole number.
                      if (starts_with_reference(reference, with_hyphen) || starts_with_reference(reference, joined) ||
                          reference.compare(number, Qt::CaseInsensitive) == 0)
                          ids.append(row.integer(0));
                  });
    return ids;
}

int delete_receipt_payment_journals(DatabaseService& db, DocumentNumberKind kind, const QString& number)
{
    const QVector<qint64> ids = receipt_payment_journal_ids(db, kind, number);
    for (const qint64 id : ids) {
        db.execute(QStringLiteral("DELETE FROM journal_entry_lines WHERE journal_entry_id = ?"), {id});
        db.execute(QStringLiteral("DELETE FROM journal_entries WHERE id = ?"), {id});
    }
    // Counts journals, not their lines; 0 when nothing matched or the number was blank.
    return ids.size();
}

QVector<NamedBankLine> bank_lines_naming(DatabaseService& db, const QString& number)
{
    QVector<NamedBankLine> lines;
    // SQLite's instr finds an empty text at position 1, so an empty number would select every line
    // that has a description.
    if (number.trimmed().isEmpty())
        return lines;
    db.query_each(QStringLiteral("SELECT id, bank_account_id, description, transaction_date FROM bank_transactions "
                                 "WHERE instr(upper(description), upper(?)) > 0 ORDER BY id"),
                  {number}, [&](const RowView& row) {
                      if (contains_reference(row.text(2), number))
                          lines.append({row.integer(0), row.integer(1), row.text(3)});
                  });
    return lines;
}

QVector<NamedBankLine> delete_bank_lines_naming(DatabaseService& db, const QString& number)
{
    // Read before deleting, because the account and date handed back can't be looked up once the
    // rows are gone.
    const QVector<NamedBankLine> lines = bank_lines_naming(db, number);
    for (const NamedBankLine& line : lines)
        db.execute(QStringLiteral("DELETE FROM bank_transactions WHERE id = ?"), {line.id});
    return lines;
}
