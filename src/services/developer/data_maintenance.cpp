/*
 * Wipes a company's records and renumbers its documents. Both wipes delete from fixed tables,
 * lines ahead of the documents that own them, and run in one outer transaction with nested scopes
 * round the steps that may fail on their own. The full wipe goes on to reload the default chart
 * and returns label and value pairs, which wipe_summary_lines turns into text. Renumbering walks
 * number_kinds one kind at a time, builds a map from former to new numbers and carries it into
 * journals and bank lines. Its per-kind results then go to normalize_report, which picks the
 * closing message.
 */
#include "services/developer/data_maintenance.h"

#include "core/console.h"
#include "core/error_text.h"
#include "core/reference_match.h"
#include "installation/data_folders.h"
#include "installation/database_opener.h"
#include "storage/database.h"

#include <QFileInfo>

namespace data_maintenance {

namespace {

// Table names come from the fixed lists of this file only.
qint64 empty_table(DatabaseService& db, const QString& table)
{
    // SQL takes no placeholder for a table name, so the name is joined into the statement. The
    // result is the figure wipe_counted shows as the number of rows removed.
    return db.execute(QStringLiteral("DELETE FROM ") + table);
}

int count_rows(DatabaseService& db, const QString& table)
{
    // COUNT(*) yields one row even for an empty table, so there is always a first row to read.
    return db.query(QStringLiteral("SELECT COUNT(*) AS n FROM ") + table).value(0).value(QStringLiteral("n")).toInt();
}

// A closing row that cannot go must not stop the wipe: it is left out in a savepoint.
void empty_closings(DatabaseService& db, bool* emptied = nullptr)
{
    // If the DELETE throws, the inner scope ends without its commit. Only this step is undone, and
    // the caller's transaction can go on.
    try {
        TransactionScope savepoint(db);
        empty_table(db, QStringLiteral("year_end_closings"));
        savepoint.commit();
        if (emptied)
            *emptied = true;
    } catch (const std::exception&) {
        // The error is not passed on. The flag is the only trace of it, and clear_all_data uses it
        // to leave the closings out of its summary.
        if (emptied)
            *emptied = false;
    }
}

// The order matters: lines come before their documents, receipts before invoices and payments
// before bills, so a row goes before the row it refers to. A new table belongs ahead of whatever
// it points at. Tables missing from this list, such as bank_accounts and customers, keep their
// rows.
const QStringList& financial_tables()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const QStringList tables = {
        "sales_receipts",    "sales_credit_note_lines",   "sales_credit_notes",   "sales_estimate_lines",
        "sales_estimates",   "sales_invoice_lines",       "sales_invoices",       "purchase_payments",
        "purchase_debit_note_lines", "purchase_debit_notes", "purchase_order_lines", "purchase_orders",
        "purchase_bill_lines", "purchase_bills",          "journal_entry_lines",  "journal_entries",
        "bank_transactions"};
    return tables;
}

}  // namespace

QVector<WipeEntry> clear_all_data(DatabaseService& db)
{
    QVector<WipeEntry> entries;
    const QString all = QStringLiteral("All");
    // Opened before the first delete. An exception from any unguarded step below leaves the
    // function before the commit at the end, so no half-wiped company remains.
    TransactionScope scope(db);
    bool closings = false;
    empty_closings(db, &closings);
    // Listed only when the closings are really gone; a failed attempt adds no line to the summary.
    if (closings)
        entries.append({QStringLiteral("Year-End Closings"), all});
    // One entry stands for a whole group of tables and carries the word "All" instead of a row
    // count. A group's tables must be given lines first, as they are emptied in list order.
    const auto wipe_all = [&](const QStringList& tables, const QString& label) {
        for (const QString& table : tables)
            empty_table(db, table);
        entries.append({label, all});
    };
    // For single tables whose row count means something to the user: 12 customers removed gives
    // "Customers" with the value "12".
    const auto wipe_counted = [&](const QString& table, const QString& label) {
        entries.append({label, QString::number(empty_table(db, table))});
    };
    // From here on, rows that refer to others go first: bank transactions before bank accounts,
    // and documents before the customers, suppliers and items. The chart comes last, once the
    // journals are empty.
    wipe_all({QStringLiteral("journal_entry_lines")}, QStringLiteral("Journal Entry Lines"));
    wipe_all({QStringLiteral("journal_entries")}, QStringLiteral("Journal Entries"));
    wipe_counted(QStringLiteral("bank_transactions"), QStringLiteral("Bank Transactions"));
    wipe_counted(QStringLiteral("bank_accounts"), QStringLiteral("Bank Accounts"));
    wipe_all({QStringLiteral("sales_receipts")}, QStringLiteral("Sales Receipts"));
    wipe_all({QStringLiteral("sales_credit_note_lines"), QStringLiteral("sales_credit_notes")},
             QStringLiteral("Sales Credit Notes"));
    wipe_all({QStringLiteral("sales_estimate_lines"), QStringLiteral("sales_estimates")},
             QStringLiteral("Sales Estimates"));
    wipe_all({QStringLiteral("sales_invoice_lines"), QStringLiteral("sales_invoices")}, QStringLiteral("Sales Invoices"));
    wipe_all({QStringLiteral("purchase_payments")}, QStringLiteral("Purchase Payments"));
    wipe_all({QStringLiteral("purchase_debit_note_lines"), QStringLiteral("purchase_debit_notes")},
             QStringLiteral("Purchase Debit Notes"));
    wipe_all({QStringLiteral("purchase_order_lines"), QStringLiteral("purchase_orders")},
             QStringLiteral("Purchase Orders"));
    wipe_all({QStringLiteral("purchase_bill_lines"), QStringLiteral("purchase_bills")}, QStringLiteral("Purchase Bills"));
    wipe_counted(QStringLiteral("customers"), QStringLiteral("Customers"));
    wipe_counted(QStringLiteral("suppliers"), QStringLiteral("Suppliers"));
    wipe_counted(QStringLiteral("inventory_items"), QStringLiteral("Inventory Items"));

    const QString chart_label = QStringLiteral("Chart of Accounts");
    // The chart is emptied and refilled as a unit. Should either loader throw, the deletes are
    // undone with it, so the company is not left without accounts.
    try {
        TransactionScope chart(db);
        // Has to be counted before the delete. With 120 accounts before and 80 after loading, the
        // entry reads "120 deleted, 80 default system accounts restored".
        const int before = count_rows(db, QStringLiteral("chart_of_accounts"));
        empty_table(db, QStringLiteral("chart_of_accounts"));
        empty_table(db, QStringLiteral("coa_categories"));
        db._load_default_coa_categories();
        db._load_default_chart_of_accounts_from_csv();
        const int after = count_rows(db, QStringLiteral("chart_of_accounts"));
        chart.commit();
        // Added after the inner commit, so the success line and the error line below cannot both
        // appear.
        entries.append({chart_label, QStringLiteral("%1 deleted, %2 default system accounts restored").arg(before).arg(after)});
    } catch (const std::exception& error) {
        // Not rethrown, so the outer commit still follows and the other tables stay empty although
        // the chart was not reset.
        console::print(QStringLiteral("Error resetting Chart of Accounts: ") + error_text(error));
        entries.append({chart_label, QStringLiteral("Error: ") + error_text(error)});
    }
    scope.commit();
    return entries;
}

QString wipe_summary_lines(const QVector<WipeEntry>& entries)
{
    QString lines;
    // Both texts go into one arg call, so a "%1" inside an error text is not mistaken for a
    // placeholder. An empty list gives an empty string.
    for (const WipeEntry& entry : entries)
        lines += QStringLiteral("• %1: %2\n").arg(entry.label, entry.value);
    return lines;
}

void delete_financial_data(DatabaseService& db)
{
    TransactionScope scope(db);
    empty_closings(db);
    for (const QString& table : financial_tables())
        empty_table(db, table);
    // The account rows stay, so their starting amounts need clearing separately from the deleted
    // transactions.
    db.execute(QStringLiteral("UPDATE bank_accounts SET opening_balance = 0"));
    scope.commit();
}

void delete_live_financial_data()
{
    const QFileInfo live(_get_live_db_path());
    // The opener wants the file name and its folder as two arguments, hence the split through
    // QFileInfo.
    const std::shared_ptr<DatabaseService> db = open_mode_database(live.fileName(), live.absolutePath());
    delete_financial_data(*db);
    db->close();
}

// Both the order of renumbering and the order of the report. Table and column go straight into SQL
// text, so they must be plain fixed identifiers. Prefix and digits shape the number: the third
// invoice becomes INV-00003, the third bill BILL000003.
const QVector<NumberKind>& number_kinds()
{
    static const QVector<NumberKind> kinds = {
        {QStringLiteral("invoice"), QStringLiteral("sales_invoices"), QStringLiteral("invoice_number"), QStringLiteral("INV-"), 5},
        {QStringLiteral("estimate"), QStringLiteral("sales_estimates"), QStringLiteral("estimate_number"), QStringLiteral("EST-"), 5},
        {QStringLiteral("credit_note"), QStringLiteral("sales_credit_notes"), QStringLiteral("credit_note_number"), QStringLiteral("CN-"), 5},
        {QStringLiteral("receipt"), QStringLiteral("sales_receipts"), QStringLiteral("receipt_number"), QStringLiteral("RCP-"), 5},
        {QStringLiteral("bill"), QStringLiteral("purchase_bills"), QStringLiteral("bill_number"), QStringLiteral("BILL"), 6},
        {QStringLiteral("purchase_order"), QStringLiteral("purchase_orders"), QStringLiteral("po_number"), QStringLiteral("PO"), 6},
        {QStringLiteral("payment"), QStringLiteral("purchase_payments"), QStringLiteral("payment_number"), QStringLiteral("PAY-"), 5},
        {QStringLiteral("debit_note"), QStringLiteral("purchase_debit_notes"), QStringLiteral("debit_note_number"), QStringLiteral("DN-"), 5},
    };
    return kinds;
}

namespace {

// Rewrites one text column of a table through the mapping; only changed rows are written.
void rewrite_column(DatabaseService& db, const QString& table, const QString& column, const ReferenceRewriter& rewriter)
{
    // The alias lets the loop read whichever column was asked for under one key. NULL and empty
    // texts have nothing to rewrite and are not fetched.
    const Records rows = db.query(QStringLiteral("SELECT id, %1 AS text FROM %2 WHERE %1 IS NOT NULL AND %1 <> ''")
                                      .arg(column, table));
    const QString update = QStringLiteral("UPDATE %1 SET %2 = ? WHERE id = ?").arg(table, column);
    for (const Record& row : rows) {
        const QString text = row.value(QStringLiteral("text")).toString();
        const QString rewritten = rewriter.rewrite(text);
        if (rewritten != text)
            db.execute(update, {rewritten, row.value(QStringLiteral("id"))});
    }
}

// Works in three steps: plan the new numbers, write them in two passes, then carry them into the
// texts that mention them. Returns how many documents the kind has, including those whose number
// was right already.
int normalize_kind(DatabaseService& db, const NumberKind& kind)
{
    const Records documents =
        db.query(QStringLiteral("SELECT id, %1 AS number FROM %2 ORDER BY id").arg(kind.column, kind.table));
    if (documents.isEmpty())
        return 0;
    TransactionScope scope(db);
    const QString set_number = QStringLiteral("UPDATE %1 SET %2 = ? WHERE id = ?").arg(kind.table, kind.column);
    // Two forms of the same mapping: the hash finds a journal whose whole reference is a former
    // number, while the rewriter replaces numbers inside longer text.
    QHash<QString, QString> by_former;  // exact former number -> new number
    ReferenceRewriter rewriter;
    QVector<QString> new_numbers;
    new_numbers.reserve(documents.size());
    for (int i = 0; i < documents.size(); ++i) {
        // Position counts from 1 in id order, so invoices with ids 4, 9 and 12 become INV-00001,
        // INV-00002 and INV-00003. The digits are a minimum width: position 100000 simply gives
        // INV-100000.
        const QString number = kind.prefix + QStringLiteral("%1").arg(i + 1, kind.digits, 10, QLatin1Char('0'));
        new_numbers.append(number);
        const QString former = documents.at(i).value(QStringLiteral("number")).toString();
        // A document without a number still receives one, but no other text can refer to it by a
        // former number.
        if (!former.isEmpty()) {
            by_former.insert(former, number);
            rewriter.add(former, number);
        }
    }
    // Through temporary numbers, so the unique column never holds one number twice.
    for (int i = 0; i < documents.size(); ++i)
        db.execute(set_number, {QString(QStringLiteral("__TEMP_") + new_numbers.at(i)), documents.at(i).value(QStringLiteral("id"))});
    // If the first two invoices hold INV-00002 and INV-00001, writing INV-00001 to the first would
    // clash with the second. After the pass above both hold temporary numbers, so the final ones
    // are free.
    for (int i = 0; i < documents.size(); ++i)
        db.execute(set_number, {new_numbers.at(i), documents.at(i).value(QStringLiteral("id"))});

    if (!by_former.isEmpty()) {
        const Records journals = db.query(QStringLiteral(
            "SELECT id, reference, description FROM journal_entries WHERE reference IS NOT NULL AND reference <> ''"));
        for (const Record& journal : journals) {
            // Only a reference equal to a former number counts; one that merely contains it leaves
            // the journal untouched.
            const auto found = by_former.constFind(journal.value(QStringLiteral("reference")).toString());
            if (found == by_former.constEnd())
                continue;
            const QString description = journal.value(QStringLiteral("description")).toString();
            // A NULL description is written back as NULL, not as an empty string.
            db.execute(QStringLiteral("UPDATE journal_entries SET reference = ?, description = ? WHERE id = ?"),
                       {*found, journal.value(QStringLiteral("description")).isNull() ? QVariant() : QVariant(rewriter.rewrite(description)),
                        journal.value(QStringLiteral("id"))});
        }
        // Unlike the journals above, every line's description is searched, whatever its journal's
        // reference.
        rewrite_column(db, QStringLiteral("journal_entry_lines"), QStringLiteral("description"), rewriter);
        try {
            // A scope of its own, so a failure here costs only the bank descriptions. The new
            // numbers and the journal changes are still committed.
            TransactionScope bank(db);
            rewrite_column(db, QStringLiteral("bank_transactions"), QStringLiteral("description"), rewriter);
            bank.commit();
        } catch (const std::exception& error) {
            console::print(QStringLiteral("Warning: Could not update bank transaction descriptions: ") + error_text(error));
        }
    }
    scope.commit();
    return documents.size();
}

}  // namespace

QVector<KindResult> normalize_document_numbers(DatabaseService& db)
{
    QVector<KindResult> results;
    for (const NumberKind& kind : number_kinds()) {
        // The catch sits inside the loop: a kind that throws is recorded with count 0, and the
        // next kind still gets its turn.
        try {
            const int count = normalize_kind(db, kind);
            if (count > 0)
                results.append({kind.key, count, QString()});
        } catch (const std::exception& error) {
            results.append({kind.key, 0, QStringLiteral("Error: ") + error_text(error)});
        }
    }
    return results;
}

NormalizeReport normalize_report(const QVector<KindResult>& results)
{
    const QString title = QStringLiteral("Normalize Complete");
    int total = 0;
    QStringList failures;
    for (const KindResult& result : results) {
        total += result.count;
        if (!result.error.isEmpty())
            failures << QStringLiteral("• %1: %2").arg(result.key, result.error);
    }
    // Any success decides the outcome, even beside failures: 12 invoices done and receipts failed
    // gives an information box with "12 total", one line for each, and a page reload. The warning
    // is kept for runs where nothing but errors came back.
    if (total > 0) {
        QString text = QStringLiteral("Document numbers normalized (%1 total):\n\n").arg(total);
        for (const KindResult& result : results) {
            text += result.error.isEmpty() ? QStringLiteral("• %1: %2 updated\n").arg(result.key).arg(result.count)
                                           : QStringLiteral("• %1: %2\n").arg(result.key, result.error);
        }
        return {UserMessage::information(title, text), true};
    }
    if (!failures.isEmpty())
        return {UserMessage::warning(title, QStringLiteral("Errors occurred:\n\n") + failures.join(QLatin1Char('\n'))), false};
    return {UserMessage::information(title, QStringLiteral("All document numbers already in consistent format.")), false};
}

}  // namespace data_maintenance
