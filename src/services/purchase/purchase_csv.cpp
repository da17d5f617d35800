/*
 * Turns CSV rows into suppliers, bills, purchase orders and debit notes, and builds supplier and
 * bill export rows and the sample files. For documents, a layout is chosen by kind, the header row
 * is resolved to column positions, and one ImportBook holds the lookups shared by the whole file.
 * Each row goes through check_row, which writes nothing, and only a row that is neither skipped
 * nor refused reaches store_row. That writes the document, its single line and any journal in one
 * transaction, so a row is stored whole or not at all. Suppliers go through the shared party
 * import instead.
 */
#include "services/purchase/purchase_csv.h"

#include "core/amount_cells.h"
#include "core/app_clock.h"
#include "core/dates.h"
#include "ledger/year_end_closing.h"
#include "services/purchase/bill_journal.h"
#include "services/purchase/bill_status.h"
#include "services/purchase/debit_notes.h"
#include "services/purchase/purchase_lines.h"
#include "services/trade_ledgers/party_register.h"
#include "storage/database.h"
#include "storage/money.h"

#include <QDate>

#include <optional>
#include <stdexcept>

namespace purchase {

namespace {

using trade::csv_cell;

// `table` is a reference into the purchase ledger, not a copy, so the ledger must outlive the
// layout.
struct DocumentLayout {
    const trade::DocumentTable& table;
    trade::DocumentCsvLayout csv;
    QString second_date_name;  // in messages: "due date", "expected date"
};

// An empty column name marks a column the kind does not have: bills and orders link to nothing,
// and a debit note has no second date. Debit notes are handled after the switch so that every path
// returns a layout.
DocumentLayout layout_of(PurchaseCsvKind kind)
{
    const trade::TradeLedger& purchase = trade::purchase_ledger();
    const QString supplier = QStringLiteral("Supplier");
    switch (kind) {
    case PurchaseCsvKind::Bill:
        return {purchase.document,
                {bill_csv_headers, supplier, QStringLiteral("Due Date"), QString(),
                 {QStringLiteral("Currency"), QStringLiteral("Reference")}},
                QStringLiteral("due date")};
    case PurchaseCsvKind::PurchaseOrder:
        return {purchase.order,
                {purchase_order_csv_headers, supplier, QStringLiteral("Expected Date"), QString(),
                 {QStringLiteral("Status")}},
                QStringLiteral("expected date")};
    case PurchaseCsvKind::DebitNote:
        break;
    }
    return {purchase.note,
            {debit_note_csv_headers, supplier, QString(), QStringLiteral("Bill #"), {QStringLiteral("Status")}},
            QString()};
}

using DocumentColumns = trade::DocumentCsvColumns;

// A bill as a debit note of the file may name it.
struct NamedBill {
    qint64 id = 0;
    qint64 supplier_id = 0;
    QString currency;  // trimmed; empty when the bill has none
};

// What an import of documents reads once instead of on every row; the import adds what it stores.
struct ImportBook {
    // Only what the kind needs is read. Bills need the control account for their journals and
    // carry their own currency, so they return before the supplier currencies are loaded; orders
    // and notes take their currency from the supplier or the bill.
    ImportBook(DatabaseService& db, PurchaseCsvKind kind, const DocumentLayout& layout)
        : suppliers(db, trade::purchase_ledger()),
          numbers(db, layout.table, QStringLiteral("0")),
          currencies(known_currencies(db)),
          period_lock(db),
          today(app_clock::now().date()),
          home(home_currency(db)),
          db_(db)
    {
        if (kind == PurchaseCsvKind::Bill) {
            journal.control_account = trade::purchase_ledger().posting.control_account(db);
            journal.home_currency = home;
            return;
        }
        db.query_each(QStringLiteral("SELECT id, IFNULL(TRIM(currency), '') FROM suppliers"), {},
                      [this](const RowView& row) { supplier_currencies.insert(row.integer(0), row.text(1)); });
    }
    // The bill of the number, asked of the bills' index of numbers: a note's file names a few of
    // the many bills a book may hold.
    std::optional<NamedBill> bill(const QString& number) const
    {
        // Stays empty when no row matches. The bill's status is not part of the condition, so a
        // bill is found whatever its state.
        std::optional<NamedBill> found;
        db_.query_each(QStringLiteral("SELECT id, supplier_id, IFNULL(TRIM(currency), '') FROM purchase_bills "
                                      "WHERE bill_number = ? LIMIT 1"),
                       {number}, [&found](const RowView& row) {
                           found = NamedBill{row.integer(0), row.integer(1), row.text(2)};
                       });
        return found;
    }
    // An order or a note is in its supplier's currency, the home currency for a supplier without one.
    QString supplier_currency(qint64 supplier_id) const
    {
        // A supplier missing from the hash yields an empty string, just like one stored without a
        // currency, and both end in the home currency. The hash is filled only for orders and
        // notes, so this must not be asked during a bill import.
        const QString currency = supplier_currencies.value(supplier_id);
        return currency.isEmpty() ? home : currency;
    }

    trade::PartyIndex suppliers;
    trade::DocumentNumbers numbers;
    QSet<QString> currencies;
    PeriodLock period_lock;
    // The clock's date, read once for the whole file.
    QDate today;
    QString home;
    // The bills' journals: the creditors account and the home currency, read once.
    BillJournalOptions journal;
    QHash<qint64, QString> supplier_currencies;

private:
    DatabaseService& db_;
};

// A row's cells once checked; `reason` says why it is refused.
struct CheckedRow {
    // Set for a row passed over without an error. The caller tests this before `reason`, and the
    // row is stored only when neither is set, so the other fields may be incomplete in every other
    // case.
    bool skip = false;
    QString reason;
    QString number;
    qint64 supplier_id = 0;
    QString date;
    QString second_date;
    double total = 0.0;
    std::optional<NamedBill> bill;  // debit notes
};

QString unknown_currency_text(const QString& code)
{
    return QStringLiteral("Unknown currency: ") + echoed_cell(code);
}

// Only the first ten characters are parsed, so a cell such as "2025-01-15 00:00:00" is read as
// "2025-01-15". Nothing is returned when the text is no date.
std::optional<QString> read_date(const QString& cell) { return trade::_parse_csv_date_to_iso(cell.left(10)); }

// The first cell that is too long supplies the reason, in the order number, reference, status; an
// empty result means all three fit.
QString too_long_cell_error(const DocumentColumns& c, const QStringList& row, const QString& number)
{
    QString too_long = cell_length_error(QStringLiteral("Number"), number, cell_limits::kCode);
    if (too_long.isEmpty())
        too_long = cell_length_error(QStringLiteral("Reference"), csv_cell(row, c.reference), cell_limits::kName);
    if (too_long.isEmpty())
        too_long = cell_length_error(QStringLiteral("Status"), csv_cell(row, c.status), cell_limits::kCode);
    return too_long;
}

// The due or expected date, the document's date when the cell is blank; the refusal, or nothing.
QString read_second_date(const DocumentLayout& layout, const DocumentColumns& c, const QStringList& row,
                         CheckedRow& checked)
{
    // A negative position means there is no such column, and the second date then stays empty.
    if (c.second_date < 0)
        return QString();
    const QString second_cell = csv_cell(row, c.second_date);
    // The blank case copies the document's date, so check_row must have set `checked.date` before
    // calling this.
    const std::optional<QString> second = second_cell.isEmpty() ? checked.date : read_date(second_cell);
    if (!second)
        return QStringLiteral("invalid ") + layout.second_date_name + QStringLiteral(" '") + echoed_cell(second_cell) +
               QLatin1Char('\'');
    // Both dates are ISO text, where character order is calendar order: "2025-02-15" sorts before
    // "2025-03-01". An equal date is accepted.
    if (*second < checked.date)
        return layout.second_date_name + QLatin1Char(' ') + *second + QStringLiteral(" is before the date ") +
               checked.date;
    checked.second_date = *second;
    return QString();
}

// A note naming a bill the books lack would lower nothing: the link is refused, not dropped.
QString read_named_bill(const ImportBook& book, const DocumentColumns& c, const QStringList& row, CheckedRow& checked)
{
    // A blank cell is no error: the note is simply stored without a bill.
    const QString bill_number = csv_cell(row, c.link);
    if (bill_number.isEmpty())
        return QString();
    const std::optional<NamedBill> bill = book.bill(bill_number);
    if (!bill)
        return QStringLiteral("Bill # '") + echoed_cell(bill_number) + QStringLiteral("' is no bill of these books");
    // The bill is kept with its supplier and currency, so store_row can choose the note's currency
    // without querying the bill again.
    checked.bill = bill;
    return QString();
}

// Checks stop at the first failure, so their order decides which reason the user sees. Later
// checks also lean on earlier ones: the second date is compared with the document date, which has
// to be parsed by then.
CheckedRow check_row(const ImportBook& book, PurchaseCsvKind kind, const DocumentLayout& layout,
                     const DocumentColumns& c, const QStringList& row)
{
    CheckedRow checked;
    // A row too short to hold the required columns is skipped, not reported, so trailing blank or
    // cut-off lines do not fill the error list.
    if (!c.file.reaches_required(row)) {
        checked.skip = true;
        return checked;
    }
    // The total is read first: a row whose total is no number fails even when it lacks the rest.
    const AmountReading total =
        read_amount_cell(QStringLiteral("Total"), csv_cell(row, c.total), AmountRule::NotNegative);
    if (!total.value) {
        checked.reason = total.error;
        return checked;
    }
    checked.total = *total.value;
    checked.number = csv_cell(row, c.number);
    const QString supplier_cell = csv_cell(row, c.party);
    const QString date_cell = csv_cell(row, c.date);
    // With a readable total, a missing number, supplier or date skips the row silently. A row
    // holding "50.00" but no number is therefore passed over, while "abc" in the total has already
    // been reported above.
    if (checked.number.isEmpty() || supplier_cell.isEmpty() || date_cell.isEmpty()) {
        checked.skip = true;
        return checked;
    }
    checked.reason = too_long_cell_error(c, row, checked.number);
    if (!checked.reason.isEmpty())
        return checked;
    // The supplier must already be in the books; a document import does not create one.
    const std::optional<qint64> supplier = book.suppliers.resolve(supplier_cell);
    if (!supplier) {
        checked.reason = QStringLiteral("supplier not found: ") + echoed_cell(supplier_cell);
        return checked;
    }
    checked.supplier_id = *supplier;
    if (book.numbers.deleted(checked.number).has_value()) {
        checked.reason = QStringLiteral("number ") + echoed_cell(checked.number) + QStringLiteral(" is already used");
        return checked;
    }
    const std::optional<QString> date = read_date(date_cell);
    if (!date) {
        checked.reason = QStringLiteral("invalid date '") + echoed_cell(date_cell) + QLatin1Char('\'');
        return checked;
    }
    checked.date = *date;
    // The comparison uses the date held in the book, so every row is judged against the same day
    // even if the import runs past midnight. The message quotes the cell as typed, not the parsed
    // date.
    if (is_more_than_a_year_ahead(date_from_text(checked.date), book.today)) {
        checked.reason = future_date_error(QStringLiteral("Date"), date_cell);
        return checked;
    }
    // Only the document's own date is held against the closed period; the due or expected date is
    // not. Refusing here keeps the row from reaching any insert.
    if (book.period_lock.is_locked(checked.date)) {
        checked.reason = QStringLiteral("date ") + checked.date + QStringLiteral(" is in a locked period");
        return checked;
    }
    // A blank currency passes, because store_row fills in the home currency. Any other code must
    // match a known one exactly, including case. Orders and notes skip this check since their
    // currency is derived, not read from the file.
    if (kind == PurchaseCsvKind::Bill) {
        const QString currency = csv_cell(row, c.currency);
        if (!currency.isEmpty() && !book.currencies.contains(currency)) {
            checked.reason = unknown_currency_text(currency);
            return checked;
        }
    }
    checked.reason = read_second_date(layout, c, row, checked);
    if (!checked.reason.isEmpty())
        return checked;
    // This is the last check, so its reason, empty or not, is returned without another test.
    if (kind == PurchaseCsvKind::DebitNote)
        checked.reason = read_named_bill(book, c, row, checked);
    return checked;
}

// Only a zero-length text gives way to the fallback. Text made of spaces counts as present, which
// is why the exports trim the currency first.
QString text_or(const QString& text, const QString& fallback) { return text.isEmpty() ? fallback : text; }

// The application's refusal on one line. Its advice that the note stays a draft is left out:
// the whole row is undone.
QString application_failure_text(const UserMessage& message)
{
    // Blank lines are dropped, then the first line is used, joined with the second when it ends in
    // a colon. "Cannot apply:\n\nNo account\n\nKept as draft" becomes "Cannot apply: No account".
    // A message without text falls back to its title.
    const QStringList lines = message.text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (lines.isEmpty())
        return message.title;
    QString text = lines.first();
    if (text.endsWith(QLatin1Char(':')) && lines.size() > 1)
        text += QLatin1Char(' ') + lines.at(1);
    return text;
}

// Writes the checked row; throws on a database refusal or a note that cannot be applied.
void store_row(DatabaseService& db, const ImportBook& book, PurchaseCsvKind kind, const DocumentLayout& layout,
               const DocumentColumns& c, const QStringList& row, const CheckedRow& checked, const QString& account)
{
    const QString status = text_or(csv_cell(row, c.status), QStringLiteral("Draft"));
    // Only a debit note can be counted. A counted status is a request to apply the note, not a
    // value to insert: the note goes in as "Draft" and is applied at the end of this function.
    const bool counted = kind == PurchaseCsvKind::DebitNote && is_counted_debit_note(0, status);
    // The scope spans the header, the line, the journal and the application. An exception from any
    // of them leaves before the commit, and the whole row is undone.
    TransactionScope scope(db);
    qint64 id = 0;
    switch (kind) {
    case PurchaseCsvKind::Bill:
        // The file gives one total, so subtotal and total receive the same figure. The status is
        // fixed: a bill marked "Paid" in the file is still stored as "Outstanding", because no
        // payment is imported with it.
        id = db.execute_return_id(
            QStringLiteral("INSERT INTO purchase_bills (bill_number, supplier_id, bill_date, due_date, reference, "
                           "subtotal, total, currency, status) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'Outstanding')"),
            {checked.number, checked.supplier_id, checked.date, checked.second_date, csv_cell(row, c.reference),
             checked.total, checked.total, text_or(csv_cell(row, c.currency), book.home)});
        break;
    case PurchaseCsvKind::PurchaseOrder:
        // An order is in its supplier's currency, as the order dialog makes it.
        id = db.execute_return_id(
            QStringLiteral("INSERT INTO purchase_orders (po_number, supplier_id, po_date, expected_date, reference, "
                           "subtotal, total, currency, status, is_deleted) VALUES (?, ?, ?, ?, '', ?, ?, ?, ?, 0)"),
            {checked.number, checked.supplier_id, checked.date, checked.second_date, checked.total, checked.total,
             book.supplier_currency(checked.supplier_id), status});
        break;
    // The currency follows the bill before the row's supplier: with a EUR bill the note is in EUR,
    // and with a bill lacking a currency it takes that of the bill's supplier, even if the row
    // names another one. Without a bill the link is stored as null and the row's supplier decides.
    case PurchaseCsvKind::DebitNote: {
        // In its bill's currency, else its bill's supplier's, as the debit-note dialog makes it.
        const QString currency = !checked.bill                    ? book.supplier_currency(checked.supplier_id)
                                 : !checked.bill->currency.isEmpty() ? checked.bill->currency
                                                                    : book.supplier_currency(checked.bill->supplier_id);
        // Stored as a draft: a status that counts is reached only through the application below,
        // so the note never lowers its bill without its journal.
        id = db.execute_return_id(
            QStringLiteral("INSERT INTO purchase_debit_notes (debit_note_number, bill_id, supplier_id, "
                           "debit_note_date, reference, subtotal, total, currency, status, is_deleted) "
                           "VALUES (?, ?, ?, ?, '', ?, ?, ?, ?, 0)"),
            {checked.number, checked.bill ? QVariant(checked.bill->id) : QVariant(), checked.supplier_id, checked.date,
             checked.total, checked.total, currency, counted ? QStringLiteral("Draft") : status});
        break;
    }
    }
    // The line needs the id of the header just inserted and has to exist before the steps below,
    // since an applied note's journal is built from its stored lines. It carries the whole total
    // on the one import account.
    trade::insert_imported_line(db, layout.table, id, checked.total, account);
    // An order gets no journal. A note gets one only by being applied, so bills alone are posted
    // directly here.
    if (kind == PurchaseCsvKind::Bill)
        write_bill_journal(db, id, book.journal);
    // The application accepts only a "Draft" note that is linked to a bill. A row marked as
    // applied with a blank bill cell is therefore refused here, and the throw also removes the
    // note and line already written.
    if (counted) {
        const DebitNoteApplication applied = apply_debit_note_to_bill(db, id);
        if (!applied.ok)
            throw std::runtime_error(
                QString(QStringLiteral("could not be applied: ") + application_failure_text(applied.message)).toStdString());
    }
    scope.commit();
}

QString row_error(int line, const QString& reason)
{
    return QStringLiteral("Row ") + QString::number(line) + QStringLiteral(": ") + reason;
}

}  // namespace

std::optional<qint64> _resolve_supplier_from_csv(DatabaseService& db, const QString& cell)
{
    return trade::resolve_party_from_csv(db, trade::purchase_ledger(), cell);
}

QString default_import_expense_account(DatabaseService& db)
{
    try {
        // The creditors exclusion belongs only to the expense half of the condition. "Office
        // Expenses" matches and "Expense Creditors" does not, while any name containing "suspense"
        // matches. The lowest rowid wins, so an expense account entered earlier is taken ahead of
        // a suspense account.
        const Records rows = db.query(
            QStringLiteral("SELECT code FROM chart_of_accounts WHERE LOWER(name) LIKE '%suspense%' OR "
                           "(LOWER(name) LIKE '%expense%' AND LOWER(name) NOT LIKE '%creditors%') ORDER BY rowid LIMIT 1"));
        if (!rows.isEmpty())
            return rows.first().value(QStringLiteral("code")).toString();
    } catch (const std::exception&) {
        // An unreadable chart leaves the lines on suspense, as an empty one does.
    }
    // Reached when nothing matched or the query failed. It is the same code that a debit note line
    // without an account is posted to.
    return QStringLiteral("2045");
}

QVector<QVariantList> supplier_export_rows(DatabaseService& db)
{
    const QString home = home_currency(db);
    QVector<QVariantList> rows;
    // The callback reads the columns by position, so the order of this select list fixes the order
    // of the exported cells. A blank currency is written as the home currency.
    db.query_each(QStringLiteral("SELECT code, name, contact_name, email, phone, currency FROM suppliers ORDER BY name"),
                  {}, [&](const RowView& row) {
                      rows.append({row.text(0), row.text(1), row.text(2), row.text(3), row.text(4),
                                   text_or(row.text(5).trimmed(), home)});
                  });
    return rows;
}

QVector<QVariantList> bill_export_rows(DatabaseService& db, const QSet<qint64>& bill_ids)
{
    // An empty selection exports nothing; it does not stand for all bills.
    if (bill_ids.isEmpty())
        return {};
    const QString home = home_currency(db);
    // The condition tells the shared export which debit notes count against a bill, and the lambda
    // replaces a blank currency with the home one.
    return trade::document_export_rows(db, trade::purchase_ledger(), counted_debit_note_condition(QStringLiteral("n")),
                                       bill_ids,
                                       [&home](const QString& currency) { return text_or(currency.trimmed(), home); });
}

trade::CsvImportResult import_suppliers(DatabaseService& db, const QStringList& headers,
                                        const QVector<QStringList>& rows, const ImportProgress& progress)
{
    trade::PartyCsvLayout layout{trade::purchase_ledger(), supplier_csv_headers};
    // A supplier row without a currency takes the home currency, in line with how the export
    // writes such a supplier.
    layout.empty_currency = home_currency(db);
    layout.refusal = trade::party_refusal;
    return trade::import_parties(db, layout, headers, rows, progress);
}

trade::CsvImportResult import_documents(DatabaseService& db, PurchaseCsvKind kind, const QStringList& headers,
                                        const QVector<QStringList>& rows, const ImportProgress& progress)
{
    const DocumentLayout layout = layout_of(kind);
    const trade::DocumentCsvHeader header = trade::read_document_csv_header(headers, layout.csv);
    // A header that cannot be used ends the import here, before any lookup is loaded or any row is
    // looked at.
    if (!header.refusal.isEmpty()) {
        trade::CsvImportResult refused;
        refused.refusal = header.refusal;
        return refused;
    }
    const DocumentColumns& columns = header.columns;
    // The account is looked up once, so every line of the file lands on the same one.
    const QString account = default_import_expense_account(db);
    ImportBook book(db, kind, layout);
    // The lambda captures the layout, columns, account and book by reference; they are locals of
    // this function and must stay alive while the rows are processed.
    return trade::import_csv_rows(
        db, rows,
        [&](const QStringList& row, int line) -> trade::CsvRowOutcome {
            const CheckedRow checked = check_row(book, kind, layout, columns, row);
            // The default outcome reports neither a stored row nor an error, which is how a
            // skipped row differs from a refused one.
            if (checked.skip)
                return {};
            if (!checked.reason.isEmpty())
                return {false, row_error(line, checked.reason)};
            // store_row reports failure only by throwing, so reaching the next line means the row
            // was committed in its scope.
            store_row(db, book, kind, layout, columns, row, checked, account);
            return {true, QString()};
        },
        progress);
}

trade::CsvSample supplier_csv_sample()
{
    // The document samples name these two codes, so this file has to be imported first for their
    // supplier cells to resolve.
    return {QStringLiteral("suppliers_sample.csv"),
            supplier_csv_headers,
            {{QStringLiteral("SUP001"), QStringLiteral("Office Supplies Co"), QStringLiteral("Jane Carter"),
              QStringLiteral("orders@officesupplies.co.uk"), QStringLiteral("020 1111 2222"), QStringLiteral("GBP")},
             {QStringLiteral("SUP002"), QStringLiteral("IT Solutions Ltd"), QStringLiteral("Tom Reid"),
              QStringLiteral("accounts@itsolutions.co.uk"), QStringLiteral("020 3333 4444"), QStringLiteral("GBP")}}};
}

trade::CsvSample bill_csv_sample()
{
    // Cells must stay in the order of bill_csv_headers. The numbers BILL-001 and BILL-002 are the
    // ones the debit note sample links to, and the last reference is left empty to show that it
    // may be blank.
    return {QStringLiteral("purchase_bills_sample.csv"),
            bill_csv_headers,
            {{QStringLiteral("BILL-001"), QStringLiteral("SUP001 - Office Supplies Co"), QStringLiteral("2025-01-15"),
              QStringLiteral("2025-02-15"), QStringLiteral("500.00"), QStringLiteral("500.00"), QStringLiteral("Unpaid"),
              QStringLiteral("GBP"), QStringLiteral("Ref 123")},
             {QStringLiteral("BILL-002"), QStringLiteral("SUP002 - IT Solutions Ltd"), QStringLiteral("2025-01-20"),
              QStringLiteral("2025-02-20"), QStringLiteral("1200.00"), QStringLiteral("0.00"), QStringLiteral("Paid"),
              QStringLiteral("GBP"), QString()}}};
}

trade::CsvSample purchase_order_csv_sample()
{
    // The status of an order is stored as given, so PO-002 arrives as "Sent"; a blank one would
    // become "Draft".
    return {QStringLiteral("purchase_orders_sample.csv"),
            purchase_order_csv_headers,
            {{QStringLiteral("PO-001"), QStringLiteral("SUP001 - Office Supplies Co"), QStringLiteral("2025-01-10"),
              QStringLiteral("2025-01-25"), QStringLiteral("350.00"), QStringLiteral("Draft")},
             {QStringLiteral("PO-002"), QStringLiteral("SUP002 - IT Solutions Ltd"), QStringLiteral("2025-01-12"),
              QStringLiteral("2025-01-30"), QStringLiteral("800.00"), QStringLiteral("Sent")}}};
}

trade::CsvSample debit_note_csv_sample()
{
    // Both bills must exist before this file is imported, or the rows are refused. The first row
    // shows a note that is applied to its bill on import, the second one that stays a draft and
    // leaves its bill untouched.
    return {QStringLiteral("purchase_debit_notes_sample.csv"),
            debit_note_csv_headers,
            {{QStringLiteral("DN-001"), QStringLiteral("BILL-001"), QStringLiteral("SUP001 - Office Supplies Co"),
              QStringLiteral("2025-02-01"), QStringLiteral("50.00"), QStringLiteral("Applied")},
             {QStringLiteral("DN-002"), QStringLiteral("BILL-002"), QStringLiteral("SUP002 - IT Solutions Ltd"),
              QStringLiteral("2025-02-05"), QStringLiteral("100.00"), QStringLiteral("Draft")}}};
}

}  // namespace purchase
