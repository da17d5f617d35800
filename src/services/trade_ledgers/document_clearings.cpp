/*
 * Gathers what clears one invoice or bill and hands it on as one list. The document's row is read
 * first and gives the total, the rate and the control account; its receipts or payments and then
 * its counted notes follow, each with its amount and the ids of its journals. Only
 * align_clearing_journals, called last, acts on that list; the steps before it just read.
 */
#include "services/trade_ledgers/document_clearings.h"

#include "ledger/counted_notes.h"
#include "ledger/currency_converter.h"
#include "ledger/document_clearing.h"
#include "ledger/receipt_payment_links.h"
#include "storage/database.h"

namespace trade {

void align_document_clearings(DatabaseService& db, const TradeLedger& ledger, qint64 document_id,
                              const std::function<QString()>& control_account,
                              const std::function<double(const Record& document)>& posted_rate)
{
    // Table and column names are the ledger's own, never input.
    const DocumentTable& documents = ledger.document;
    const DocumentTable& settlements = ledger.settlement;
    const DocumentTable& notes = ledger.note;
    const Records rows = db.query(QStringLiteral("SELECT * FROM %1 WHERE id = ?").arg(documents.table), {document_id});
    if (rows.isEmpty())
        return;
    const Record& row = rows.first();
    ClearedDocument document;
    document.reference = row.value(documents.number_column).toString();
    document.name = documents.noun + QLatin1Char(' ') + document.reference;
    // Both callbacks run only after the row is found, so for a missing document neither the
    // account nor the rate is asked for.
    document.control_account = control_account();
    // An invoice stands as a debit on its control account and a bill as a credit, so what clears
    // them falls on the opposite side.
    document.document_debits = ledger.kind == LedgerKind::Sales;
    document.total = row.value(QStringLiteral("total")).toDouble();
    document.rate = posted_rate(row);
    // The settlement query reads no currency, so each amount is taken to be in the document's own.
    const QString currency = row.value(QStringLiteral("currency")).toString();

    // Receipts and payments, and the notes, name their document by the key its lines use.
    const QString& key = documents.lines_key;
    QVector<ClearingItem> items;
    CurrencyConverter rates(db);
    for (const Record& settlement :
         db.query(QStringLiteral("SELECT id, %1, %2, amount FROM %3 WHERE %4 = ?")
                      .arg(settlements.number_column, settlements.date_column, settlements.table, key),
                  {document_id})) {
        ClearingItem item;
        item.date = settlement.value(settlements.date_column).toString();
        item.id = settlement.value(QStringLiteral("id")).toLongLong();
        const QString number = settlement.value(settlements.number_column).toString();
        item.amount = settlement.value(QStringLiteral("amount")).toDouble();
        // Journals are found through the settlement's number, as a receipt's in the sales ledger
        // and as a payment's in the purchase ledger.
        item.journal_ids = receipt_payment_journal_ids(
            db, ledger.kind == LedgerKind::Sales ? DocumentNumberKind::Receipt : DocumentNumberKind::Payment, number);
        // A bank line alone (a bulk receipt in the home currency) posts at its day's rate.
        item.bank_line_clearing = rates.convert(item.amount, currency, item.date);
        item.name = settlements.noun + QLatin1Char(' ') + number;
        items.append(item);
    }
    // The condition is given the alias `n` to match this query, and it is joined on after the
    // placeholders are filled.
    for (const Record& note :
         db.query(QStringLiteral("SELECT n.id, n.%1, n.%2, n.total FROM %3 n WHERE n.%4 = ? AND ")
                          .arg(notes.number_column, notes.date_column, notes.table, key) +
                      counted_note_condition(QStringLiteral("n")),
                  {document_id})) {
        ClearingItem item;
        item.date = note.value(notes.date_column).toString();
        item.id = note.value(QStringLiteral("id")).toLongLong();
        const QString number = note.value(notes.number_column).toString();
        item.amount = note.value(QStringLiteral("total")).toDouble();
        // A note's journals are those that carry its number as their reference. A note with none
        // still joins the list, with no ids.
        for (const Record& journal :
             db.query(QStringLiteral("SELECT id FROM journal_entries WHERE reference = ? ORDER BY id"), {number}))
            item.journal_ids.append(journal.value(QStringLiteral("id")).toLongLong());
        item.settlement = false;
        item.name = notes.noun + QLatin1Char(' ') + number;
        items.append(item);
    }
    // Neither query sorts its rows and settlements come before notes, so the list is not in date
    // order; each item carries its date and id.
    align_clearing_journals(db, document, items);
}

}  // namespace trade
