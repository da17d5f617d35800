#include "services/trade_ledgers/document_deletion.h"

#include "storage/database.h"

namespace trade {

void delete_document_notes(DatabaseService& db, const TradeLedger& ledger, qint64 document_id)
{
    // Table and column names are the ledger's own, never input; notes name their document by the
    // key its lines use.
    const DocumentTable& notes = ledger.note;
    const QString& key = ledger.document.lines_key;
    for (const Record& note :
         db.query(QStringLiteral("SELECT id, %1 FROM %2 WHERE %3 = ?").arg(notes.number_column, notes.table, key),
                  {document_id})) {
        db.delete_journals_for_reference(note.value(notes.number_column).toString());
        db.execute(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(notes.lines_table, notes.lines_key),
                   {note.value(QStringLiteral("id"))});
    }
    db.execute(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(notes.table, key), {document_id});
}

}  // namespace trade
