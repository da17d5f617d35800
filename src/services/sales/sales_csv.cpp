/*
 * Imports customers, invoices, estimates and credit notes from CSV rows, and builds export rows
 * for customers and invoices and a sample file for each of the four. A document import maps the
 * headers to columns, loads an ImportBook of lookups once, then takes each row through a check
 * that gives the first reason to refuse it and a store that writes the document with one line. Row
 * order matters: a stored invoice is added to the book, so a later row can clash with it. The
 * shared trade code drives the row loop and the customer import.
 */
#include "services/sales/sales_csv.h"

#include "core/amount_cells.h"
#include "core/amount_text.h"
#include "core/app_clock.h"
#include "core/dates.h"
#include "ledger/numbering.h"
#include "ledger/year_end_closing.h"
#include "services/sales/customers.h"
#include "services/sales/invoice_status.h"
#include "storage/database.h"
#include "storage/money.h"

#include <QDate>

#include <exception>
#include <optional>

namespace sales {

namespace {

using trade::csv_cell;

// A document table of the sales ledger and how an import's messages name one.
struct DocumentTable {
    // A reference and not a copy, so the table has to outlive this struct.
    const trade::DocumentTable& table;
    QString noun;  // "Invoice", "Estimate", "Credit note"
};

DocumentTable table_of(CsvDocumentKind kind)
{
    const trade::TradeLedger& sales = trade::sales_ledger();
    switch (kind) {
    case CsvDocumentKind::Invoice:
        return {sales.document, QStringLiteral("Invoice")};
    case CsvDocumentKind::Estimate:
        return {sales.order, QStringLiteral("Estimate")};
    // Breaks out to the return after the switch, so each way out of the function gives a table.
    case CsvDocumentKind::CreditNote:
        break;
    }
    return {sales.note, QStringLiteral("Credit note")};
}

// What the import reads of a kind's file: the first five columns of its layout, and the
// optional ones after them. Balance and Status of an invoice file are not read.
trade::DocumentCsvLayout csv_layout(CsvDocumentKind kind)
{
    const QString customer = QStringLiteral("Customer");
    switch (kind) {
    case CsvDocumentKind::Invoice:
        // Filled by position: headers, customer column, second date, linked document, then the
        // optional columns. An empty name stands for a column the kind does not have.
        return {invoice_csv_headers, customer, QStringLiteral("Due Date"), QString(),
                {QStringLiteral("Currency"), QStringLiteral("Reference")}};
    case CsvDocumentKind::Estimate:
        return {estimate_csv_headers, customer, QStringLiteral("Expiry Date"), QString(),
                {QStringLiteral("Status"), QStringLiteral("Currency")}};
    case CsvDocumentKind::CreditNote:
        break;
    }
    // A credit note has no second date but does name an invoice, the reverse of the two kinds
    // above.
    return {credit_note_csv_headers, customer, QString(), QStringLiteral("Invoice #"),
            {QStringLiteral("Status"), QStringLiteral("Currency")}};
}

using DocumentColumns = trade::DocumentCsvColumns;

// What an import of documents reads once instead of on every row; the import adds what it stores.
struct ImportBook {
    // Members are initialised in the order they are declared, with `db_` last, so those before it
    // take the `db` parameter. The condition given to `numbers` tells which documents count as
    // deleted: for invoices it is the constant 0, so none does; for the other kinds it is a flag
    // that is neither null, 0 nor empty.
    ImportBook(DatabaseService& db, CsvDocumentKind kind, const DocumentTable& t)
        : customers(db, trade::sales_ledger()),
          currencies(known_currencies(db)),
          period_lock(db),
          today(app_clock::now().date()),
          // Numbers are unique over deleted documents too, which wait in Deleted Items.
          numbers(db, t.table,
                  kind == CsvDocumentKind::Invoice ? QStringLiteral("0")
                                                   : QStringLiteral("IFNULL(is_deleted, 0) NOT IN (0, '')")),
          db_(db)
    {
        // The index built below serves the clash test, which only invoices go through, so it stays
        // empty for the other kinds.
        if (kind != CsvDocumentKind::Invoice)
            return;
        // Every invoice's numeric part, read from the stored bytes: a book may hold hundreds of
        // thousands, and only the first of each part is kept.
        db.query_each(QStringLiteral("SELECT id, invoice_number FROM sales_invoices ORDER BY rowid"), {},
                      [this](const RowView& row) {
                          if (row.is_null(1))
                              return;
                          const qint64 numeric = NumberingHelper::extract_numeric_part(row.utf8(1));
                          // Rows come in rowid order and the first one stays: if two stored
                          // numbers both give 7, the index holds the id of the earlier.
                          if (!numeric_parts.contains(numeric))
                              numeric_parts.insert(numeric, row.integer(0));
                      });
    }
    void add_invoice(qint64 id, const QString& number)
    {
        // Keeps an entry that is already there, as the constructor does, so the index goes on
        // naming the earliest invoice of each part.
        const qint64 numeric = NumberingHelper::extract_numeric_part(QVariant(number));
        if (!numeric_parts.contains(numeric))
            numeric_parts.insert(numeric, id);
    }
    // The id of the invoice of the number, asked of the invoices' index of numbers.
    std::optional<qint64> invoice(const QString& number) const
    {
        // Stays empty when the query returns no row, because the callback is then not called.
        std::optional<qint64> found;
        db_.query_each(QStringLiteral("SELECT id FROM sales_invoices WHERE invoice_number = ? LIMIT 1"), {number},
                       [&found](const RowView& row) { found = row.integer(0); });
        return found;
    }
    // The number of an invoice stored with another number of the same numeric part, if any.
    std::optional<QString> clashing_invoice(const QString& number) const
    {
        // The index gives an id only; the number for the message is read from the database, and
        // only when the part is already in use.
        const auto clash = numeric_parts.constFind(NumberingHelper::extract_numeric_part(QVariant(number)));
        if (clash == numeric_parts.constEnd())
            return std::nullopt;
        std::optional<QString> clashing;
        db_.query_each(QStringLiteral("SELECT invoice_number FROM sales_invoices WHERE id = ?"), {clash.value()},
                       [&](const RowView& row) {
                           // An equal number is not reported as a clash here; the exact match is
                           // the first test of number_taken_error.
                           if (row.text(0) != number)
                               clashing = row.text(0);
                       });
        return clashing;
    }

    trade::PartyIndex customers;
    QSet<QString> currencies;
    PeriodLock period_lock;
    // The clock's date, read once for the whole file.
    QDate today;
    trade::DocumentNumbers numbers;
    // The first invoice of each numeric part (its id), which clashes with any other number of that part.
    QHash<qint64, qint64> numeric_parts;

private:
    // Used by the two lookups that query on each call, so the connection must outlive the book.
    DatabaseService& db_;
};

// The reason a row is not stored, or none when it may be; `skip` for rows left out silently.
struct RowCheck {
    bool skip = false;
    QString error;
    // From here on the fields are filled as the checks pass, so after a skip or an error the later
    // ones may still hold their defaults.
    QString number;
    qint64 customer_id = 0;
    QString date;
    QString second_date;
    double total = 0.0;
    // Left unset when the note names no invoice, and handed to the insert that way.
    QVariant invoice_id;  // credit notes
};

// Looks at the number, the reference and the status in turn and reports only the first that is too
// long. The reference has the limit for names, the other two the limit for codes.
QString too_long_cell_error(const DocumentTable& t, const DocumentColumns& c, const QStringList& row,
                            const QString& number)
{
    QString too_long = cell_length_error(t.noun + QStringLiteral(" #"), number, cell_limits::kCode);
    if (too_long.isEmpty())
        too_long = cell_length_error(QStringLiteral("Reference"), csv_cell(row, c.reference), cell_limits::kName);
    if (too_long.isEmpty())
        too_long = cell_length_error(QStringLiteral("Status"), csv_cell(row, c.status), cell_limits::kCode);
    return too_long;
}

QString number_taken_error(const ImportBook& book, CsvDocumentKind kind, const QString& number)
{
    // The test is whether there is an answer, not what it says: none means the number is free,
    // false that a live document has it, true that a deleted one does.
    if (const std::optional<bool> deleted = book.numbers.deleted(number))
        return *deleted ? QStringLiteral("already exists in Deleted Items") : QStringLiteral("already exists");
    if (kind == CsvDocumentKind::Invoice) {
        // Stricter than the exact match: a different text with the same numeric part is refused
        // too, and the message names the stored invoice.
        if (const std::optional<QString> clash = book.clashing_invoice(number))
            return QStringLiteral("duplicate number (conflicts with ") + *clash + QLatin1Char(')');
    }
    return QString();
}

// The due or expiry date, the document's date when the cell is blank or unreadable.
QString read_second_date(CsvDocumentKind kind, const DocumentColumns& c, const QStringList& row, RowCheck& check)
{
    // A negative index means there is no such column, as for credit notes; the second date then
    // stays empty.
    if (c.second_date < 0)
        return QString();
    // Falls back on `check.date`, so the document's date must have been read before this is
    // called.
    check.second_date = _parse_csv_date_to_iso(csv_cell(row, c.second_date)).value_or(check.date);
    // Both are ISO texts, which sort as dates do: "2026-01-15" comes before "2026-02-15". Equal
    // dates pass, so the fallback above is never refused.
    if (check.second_date >= check.date)
        return QString();
    return (kind == CsvDocumentKind::Invoice
                ? QStringLiteral("due date ") + check.second_date + QStringLiteral(" cannot be before invoice date ")
                : QStringLiteral("expiry date ") + check.second_date +
                      QStringLiteral(" cannot be before estimate date ")) +
           check.date;
}

// A note that names an invoice the books lack would credit nothing: the link is refused, not dropped.
QString read_linked_invoice(const ImportBook& book, const DocumentColumns& c, const QStringList& row, RowCheck& check)
{
    // A blank cell is no error: the note is stored without a link.
    const QString invoice_number = csv_cell(row, c.link);
    if (invoice_number.isEmpty())
        return QString();
    // Matched on the whole number, without the looser comparison of numeric parts.
    const std::optional<qint64> invoice = book.invoice(invoice_number);
    if (!invoice)
        return QStringLiteral("Invoice # '") + echoed_cell(invoice_number) + QStringLiteral("' is no invoice of these books");
    check.invoice_id = *invoice;
    return QString();
}

// Runs its tests in a fixed order and stops at the first failure, so a row gives at most one
// message. The date has to be read before the tests for a far future date, a closed period and the
// second date, which all use it.
RowCheck check_document_row(const ImportBook& book, CsvDocumentKind kind, const DocumentTable& t,
                            const DocumentColumns& c, const QStringList& row, int row_number)
{
    RowCheck check;
    // A row that ends before the required columns is left out without a message.
    if (!c.file.reaches_required(row)) {
        check.skip = true;
        return check;
    }
    check.number = csv_cell(row, c.number);
    // A row is named by its document's number, or by its line in the file when it has none.
    const QString row_name =
        check.number.isEmpty() ? QString(QStringLiteral("Row ") + QString::number(row_number)) : echoed_cell(check.number);
    // Gives, for example, "Invoice INV-00001: ", or "Invoice Row 4: " when the number is blank.
    const QString prefix = t.noun + QLatin1Char(' ') + row_name + QStringLiteral(": ");
    // Read before the test for a blank number or customer, so a row that fails on its total is
    // reported even when it has no number.
    const AmountReading total =
        read_amount_cell(QStringLiteral("Total"), csv_cell(row, c.total), AmountRule::NotNegative);
    if (!total.value) {
        check.error = prefix + total.error;
        return check;
    }
    check.total = *total.value;
    const QString customer_cell = csv_cell(row, c.party);
    // A row whose total was read but which lacks its number or its customer is passed over
    // silently.
    if (check.number.isEmpty() || customer_cell.isEmpty()) {
        check.skip = true;
        return check;
    }
    const QString too_long = too_long_cell_error(t, c, row, check.number);
    if (!too_long.isEmpty()) {
        check.error = prefix + too_long;
        return check;
    }
    const QString date_cell = csv_cell(row, c.date);
    const std::optional<QString> date = _parse_csv_date_to_iso(date_cell);
    if (!date) {
        check.error = prefix + QStringLiteral("invalid date '") + echoed_cell(date_cell) +
                      QStringLiteral("' (use DD/MM/YYYY or YYYY-MM-DD)");
        return check;
    }
    check.date = *date;
    // Measured from the date held by the book, so all rows of a file are judged by the same day
    // even when the import runs past midnight.
    if (is_more_than_a_year_ahead(date_from_text(check.date), book.today)) {
        check.error = prefix + future_date_error(QStringLiteral("Date"), date_cell);
        return check;
    }
    // An unknown customer refuses the row; the import of documents does not create one.
    const std::optional<qint64> customer = book.customers.resolve(customer_cell);
    if (!customer) {
        check.error = prefix + QStringLiteral("Customer not found: ") + echoed_cell(customer_cell);
        return check;
    }
    check.customer_id = *customer;

    if (const QString taken = number_taken_error(book, kind, check.number); !taken.isEmpty()) {
        check.error = prefix + taken;
        return check;
    }
    // Only the document's own date is held against the lock; a due or expiry date is not.
    if (book.period_lock.is_locked(check.date)) {
        check.error = prefix + QStringLiteral("date ") + check.date + QStringLiteral(" is in locked period (year-end closed)");
        return check;
    }
    if (const QString second = read_second_date(kind, c, row, check); !second.isEmpty()) {
        check.error = prefix + second;
        return check;
    }
    // The last test, so an error set here simply falls through to the return.
    if (kind == CsvDocumentKind::CreditNote) {
        if (const QString link = read_linked_invoice(book, c, row, check); !link.isEmpty())
            check.error = prefix + link;
    }
    return check;
}

// Expects a row whose check ended with neither `skip` nor `error`. The checked values come from
// `check`, while currency, status and reference are read from the row again.
qint64 store_document(DatabaseService& db, const ImportBook& book, CsvDocumentKind kind, const DocumentTable& t,
                      const DocumentColumns& c, const QStringList& row, const RowCheck& check,
                      const QString& income_account)
{
    const QString currency = import_currency(book.currencies, csv_cell(row, c.currency));
    // Used for estimates and credit notes. The invoice insert names no status column, so an
    // invoice starts with whatever the table gives by default.
    const QString status = csv_cell(row, c.status).isEmpty() ? QStringLiteral("Draft") : csv_cell(row, c.status);
    TransactionScope scope(db);
    qint64 id = 0;
    switch (kind) {
    case CsvDocumentKind::Invoice:
        // The file has one amount only, so it is stored both as subtotal and as total; the other
        // two kinds do the same.
        id = db.execute_return_id(
            QStringLiteral("INSERT INTO sales_invoices (invoice_number, customer_id, invoice_date, due_date, "
                           "reference, subtotal, total, currency, exchange_rate) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 1.0)"),
            {check.number, check.customer_id, check.date, check.second_date, csv_cell(row, c.reference), check.total,
             check.total, currency});
        break;
    case CsvDocumentKind::Estimate:
        // The reference is stored empty because the layout of estimates asks for no such column;
        // credit notes are treated alike.
        id = db.execute_return_id(
            QStringLiteral("INSERT INTO sales_estimates (estimate_number, customer_id, estimate_date, expiry_date, "
                           "reference, subtotal, total, currency, status, is_deleted) "
                           "VALUES (?, ?, ?, ?, '', ?, ?, ?, ?, 0)"),
            {check.number, check.customer_id, check.date, check.second_date, check.total, check.total, currency,
             status});
        break;
    case CsvDocumentKind::CreditNote:
        id = db.execute_return_id(
            QStringLiteral("INSERT INTO sales_credit_notes (credit_note_number, invoice_id, customer_id, "
                           "credit_note_date, reference, subtotal, total, currency, status, is_deleted) "
                           "VALUES (?, ?, ?, ?, '', ?, ?, ?, ?, 0)"),
            {check.number, check.invoice_id, check.customer_id, check.date, check.total, check.total, currency,
             status});
        break;
    }
    // Puts the whole total on one line against the income account. It belongs to the same
    // transaction as the document, so neither is kept without the other.
    trade::insert_imported_line(db, t.table, id, check.total, income_account);
    scope.commit();
    return id;
}

}  // namespace

// Gives either an id or a message, never both; a cell of blanks counts as missing, not as unknown.
CsvCustomer _resolve_customer_from_csv(DatabaseService& db, const QString& cell)
{
    if (cell.trimmed().isEmpty())
        return {std::nullopt, QStringLiteral("Customer is required")};
    const std::optional<qint64> id = trade::resolve_party_from_csv(db, trade::sales_ledger(), cell);
    if (!id)
        return {std::nullopt, QStringLiteral("Customer not found: ") + echoed_cell(cell)};
    return {id, QString()};
}

// Trims and upper-cases before looking, so " usd " is found as "USD" if the books know it. A blank
// or unknown code becomes "GBP" without an error, and `known` has to hold its codes in upper case.
QString import_currency(const QSet<QString>& known, const QString& cell)
{
    const QString code = cell.trimmed().toUpper();
    return !code.isEmpty() && known.contains(code) ? code : QStringLiteral("GBP");
}

// Takes the first account by rowid that meets either condition, so the order of the accounts
// decides and not which condition was met.
QString default_import_income_account(DatabaseService& db)
{
    // A failed query is not passed on: it ends in the same fallback code as a chart without a
    // match.
    try {
        const Records rows = db.query(QStringLiteral("SELECT code FROM chart_of_accounts WHERE category = 'Income' "
                                                     "OR name LIKE '%Sales%' ORDER BY rowid LIMIT 1"));
        if (!rows.isEmpty())
            return rows.first().value(QStringLiteral("code")).toString();
    } catch (const std::exception&) {
    }
    return QStringLiteral("4000");
}

QVector<QVariantList> customer_export_rows(DatabaseService& db, bool include_inactive)
{
    // The %1 becomes either nothing or the filter on active customers; with the filter, a customer
    // whose flag is null is left out.
    const Records customers = db.query(
        QStringLiteral("SELECT code, name, contact_name, email, phone, credit_limit, currency FROM customers%1 "
                       "ORDER BY name")
            .arg(include_inactive ? QString() : QStringLiteral(" WHERE is_active = 1")));
    QVector<QVariantList> rows;
    rows.reserve(customers.size());
    for (const Record& c : customers) {
        const QString currency = c.value(QStringLiteral("currency")).toString();
        // The cells keep the order of the query's columns, which is also that of the customer
        // sample below, so a new column has to go into the same place in each.
        rows.append({c.value(QStringLiteral("code")).toString(), c.value(QStringLiteral("name")).toString(),
                     c.value(QStringLiteral("contact_name")).toString(), c.value(QStringLiteral("email")).toString(),
                     c.value(QStringLiteral("phone")).toString(),
                     number_text(c.value(QStringLiteral("credit_limit")).toDouble()),
                     currency.isEmpty() ? QStringLiteral("GBP") : currency});
    }
    return rows;
}

QVector<QVariantList> invoice_export_rows(DatabaseService& db, const QSet<qint64>& invoice_ids)
{
    // The condition is SQL text written for the alias `n`, so it holds only while the shared query
    // calls the credit notes by that name.
    return trade::document_export_rows(db, trade::sales_ledger(), counted_credit_note_condition(QStringLiteral("n")),
                                       invoice_ids, [](const QString& currency) {
                                           return currency.isEmpty() ? QStringLiteral("GBP") : currency;
                                       });
}

CsvImportResult import_documents(DatabaseService& db, CsvDocumentKind kind, const QStringList& headers,
                                 const QVector<QStringList>& rows, const ImportProgress& progress)
{
    const trade::DocumentCsvHeader header = trade::read_document_csv_header(headers, csv_layout(kind));
    // Returns before the books are read or a row is looked at, so a refused header stores nothing.
    if (!header.refusal.isEmpty()) {
        CsvImportResult refused;
        refused.refusal = header.refusal;
        return refused;
    }
    const DocumentTable table = table_of(kind);
    const DocumentColumns& columns = header.columns;
    // Looked up once, so each document of the file is booked to the same income account.
    const QString income_account = default_import_income_account(db);
    // Not const, because the row callback below adds invoices to it.
    ImportBook book(db, kind, table);
    return trade::import_csv_rows(
        db, rows,
        [&](const QStringList& row, int line) -> trade::CsvRowOutcome {
            const RowCheck check = check_document_row(book, kind, table, columns, row, line);
            // A silent skip returns an empty error, which is how it differs from a refusal: both
            // say that nothing was stored, but only the refusal has a text.
            if (check.skip || !check.error.isEmpty())
                return {false, check.error};
            const qint64 id = store_document(db, book, kind, table, columns, row, check, income_account);
            // A stored invoice's numeric part clashes with the rows after it.
            if (kind == CsvDocumentKind::Invoice)
                book.add_invoice(id, check.number);
            return {true, QString()};
        },
        progress);
}

CsvImportResult import_customers(DatabaseService& db, const QStringList& headers, const QVector<QStringList>& rows,
                                 const ImportProgress& progress)
{
    // The shared import does the work; the layout tells it what is particular to customers: a
    // credit limit column, "GBP" for an empty currency, and party_refusal as the test that may
    // turn a customer down.
    trade::PartyCsvLayout layout{trade::sales_ledger(), customer_csv_headers};
    layout.credit_limit = true;
    layout.empty_currency = QStringLiteral("GBP");
    layout.refusal = party_refusal;
    return trade::import_parties(db, layout, headers, rows, progress);
}

CsvSample customer_csv_sample()
{
    // Nothing here checks the cells against the headers, so their number and order have to be kept
    // in step by hand; this goes for the samples below as well.
    return {QStringLiteral("customers_sample.csv"),
            customer_csv_headers,
            {{QStringLiteral("CUST001"), QStringLiteral("ABC Trading Ltd"), QStringLiteral("John Smith"),
              QStringLiteral("john.smith@abctrading.co.uk"), QStringLiteral("020 1234 5678"), QStringLiteral("10000.00"),
              QStringLiteral("GBP")},
             {QStringLiteral("CUST002"), QStringLiteral("XYZ Services"), QStringLiteral("Sarah Jones"),
              QStringLiteral("sarah.jones@xyzservices.co.uk"), QStringLiteral("020 9876 5432"),
              QStringLiteral("5000.00"), QStringLiteral("GBP")}}};
}

CsvSample invoice_csv_sample()
{
    // The customers are those of the customer sample, written as code and name, so that file has
    // to be imported first for these rows to find them. The sixth and seventh cells, balance and
    // status, are there to fill the layout and are not read by the import.
    return {QStringLiteral("invoices_sample.csv"),
            invoice_csv_headers,
            {{QStringLiteral("INV-00001"), QStringLiteral("CUST001 - ABC Trading Ltd"), QStringLiteral("2026-01-15"),
              QStringLiteral("2026-02-15"), QStringLiteral("1250.00"), QStringLiteral("1250.00"),
              QStringLiteral("Invoiced"), QStringLiteral("GBP"), QStringLiteral("Order 123")},
             {QStringLiteral("INV-00002"), QStringLiteral("CUST002 - XYZ Services"), QStringLiteral("2026-01-20"),
              QStringLiteral("2026-02-20"), QStringLiteral("850.50"), QStringLiteral("0.00"), QStringLiteral("Paid"),
              QStringLiteral("GBP"), QString()}}};
}

CsvSample estimate_csv_sample()
{
    // Each expiry date lies after its estimate date, as read_second_date demands. The status cells
    // are read here, so the second estimate is stored as "Sent".
    return {QStringLiteral("estimates_sample.csv"),
            estimate_csv_headers,
            {{QStringLiteral("EST-00001"), QStringLiteral("CUST001 - ABC Trading Ltd"), QStringLiteral("2026-01-10"),
              QStringLiteral("2026-02-10"), QStringLiteral("2500.00"), QStringLiteral("Draft"), QStringLiteral("GBP")},
             {QStringLiteral("EST-00002"), QStringLiteral("CUST002 - XYZ Services"), QStringLiteral("2026-01-12"),
              QStringLiteral("2026-02-12"), QStringLiteral("1200.00"), QStringLiteral("Sent"), QStringLiteral("GBP")}}};
}

CsvSample credit_note_csv_sample()
{
    // The second cell names an invoice of the invoice sample, so that file has to be imported
    // before this one; otherwise the rows are refused for a missing invoice.
    return {QStringLiteral("credit_notes_sample.csv"),
            credit_note_csv_headers,
            {{QStringLiteral("CN-00001"), QStringLiteral("INV-00001"), QStringLiteral("CUST001 - ABC Trading Ltd"),
              QStringLiteral("2026-01-25"), QStringLiteral("250.00"), QStringLiteral("Posted"), QStringLiteral("GBP")},
             {QStringLiteral("CN-00002"), QStringLiteral("INV-00002"), QStringLiteral("CUST002 - XYZ Services"),
              QStringLiteral("2026-01-26"), QStringLiteral("100.00"), QStringLiteral("Draft"), QStringLiteral("GBP")}}};
}

}  // namespace sales
