#include "services/sales/sales_csv.h"

#include "core/amount_cells.h"
#include "core/amount_text.h"
#include "core/error_text.h"
#include "core/import_checks.h"
#include "core/rounding.h"
#include "ledger/numbering.h"
#include "services/sales/customers.h"
#include "services/sales/invoice_status.h"
#include "storage/database.h"
#include "storage/sql_marks.h"

#include <QDate>
#include <QRegularExpression>

#include <cmath>
#include <stdexcept>

namespace sales {

namespace {

const QString imported_line_text = QStringLiteral("Imported from CSV");

QString cell_at(const QStringList& row, int column)
{
    return column >= 0 && column < row.size() ? row.at(column).trimmed() : QString();
}

// "£" and thousands commas dropped, as the lists and the sample files write amounts.
QString plain_number_text(const QString& text)
{
    QString plain = text;
    plain.remove(QStringLiteral("£")).remove(QLatin1Char(','));
    return plain.trimmed();
}

CustomerInput customer_input_of(const QStringList& row)
{
    CustomerInput input;
    input.code = cell_at(row, 0);
    input.name = cell_at(row, 1);
    input.contact_name = cell_at(row, 2);
    input.email = cell_at(row, 3);
    input.phone = cell_at(row, 4);
    input.currency = cell_at(row, 6).isEmpty() ? QStringLiteral("GBP") : cell_at(row, 6);
    return input;
}

std::optional<double> read_number(const QString& text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

struct DocumentTable {
    QString noun;  // "Invoice", "Estimate", "Credit note"
    QString table;
    QString number_column;
    QString date_column;
    QString lines_table;
    QString line_parent_column;
};

DocumentTable table_of(CsvDocumentKind kind)
{
    switch (kind) {
    case CsvDocumentKind::Invoice:
        return {QStringLiteral("Invoice"), QStringLiteral("sales_invoices"), QStringLiteral("invoice_number"),
                QStringLiteral("invoice_date"), QStringLiteral("sales_invoice_lines"), QStringLiteral("invoice_id")};
    case CsvDocumentKind::Estimate:
        return {QStringLiteral("Estimate"), QStringLiteral("sales_estimates"), QStringLiteral("estimate_number"),
                QStringLiteral("estimate_date"), QStringLiteral("sales_estimate_lines"), QStringLiteral("estimate_id")};
    case CsvDocumentKind::CreditNote:
        break;
    }
    return {QStringLiteral("Credit note"), QStringLiteral("sales_credit_notes"), QStringLiteral("credit_note_number"),
            QStringLiteral("credit_note_date"), QStringLiteral("sales_credit_note_lines"),
            QStringLiteral("credit_note_id")};
}

// Where each column of a document file stands: by header, else by the layout's position.
struct DocumentColumns {
    int number = 0;
    int customer = 1;
    int date = 2;
    int second_date = 3;  // due or expiry date
    int total = 4;
    int status = -1;
    int currency = 7;
    int reference = -1;
    int invoice = -1;  // credit notes: the invoice they belong to
};

DocumentColumns columns_of(CsvDocumentKind kind, const QStringList& headers)
{
    const auto find = [&](std::initializer_list<const char*> names, int fallback) {
        QStringList list;
        for (const char* name : names)
            list.append(QString::fromLatin1(name));
        return _column_index(headers, list, fallback);
    };
    DocumentColumns c;
    switch (kind) {
    case CsvDocumentKind::Invoice:
        c.number = find({"invoice", "inv #", "invoice #"}, 0);
        c.customer = find({"customer"}, 1);
        c.date = find({"date"}, 2);
        c.second_date = find({"due", "due date"}, 3);
        c.total = find({"total"}, 4);
        c.currency = find({"currency"}, 7);
        c.reference = find({"reference", "ref"}, 8);
        break;
    case CsvDocumentKind::Estimate:
        c.number = find({"estimate", "est #", "estimate #"}, 0);
        c.customer = find({"customer"}, 1);
        c.date = find({"date"}, 2);
        c.second_date = find({"expiry", "expiry date"}, 3);
        c.total = find({"total"}, 4);
        c.status = find({"status"}, 5);
        c.currency = find({"currency"}, 6);
        break;
    case CsvDocumentKind::CreditNote:
        c.number = find({"credit note", "cn #", "credit note #"}, 0);
        c.invoice = find({"invoice", "invoice #", "inv #"}, 1);
        c.customer = find({"customer"}, 2);
        c.date = find({"date"}, 3);
        c.second_date = -1;
        c.total = find({"total"}, 4);
        c.status = find({"status"}, 5);
        c.currency = find({"currency"}, 6);
        break;
    }
    return c;
}

// The reason a row is not stored, or none when it may be; `skip` for rows left out silently.
struct RowCheck {
    bool skip = false;
    QString error;
    QString number;
    qint64 customer_id = 0;
    QString date;
    QString second_date;
    double total = 0.0;
};

RowCheck check_document_row(DatabaseService& db, CsvDocumentKind kind, const DocumentTable& t,
                            const DocumentColumns& c, const QStringList& row, int row_number)
{
    RowCheck check;
    if (row.size() < 5) {
        check.skip = true;
        return check;
    }
    check.number = cell_at(row, c.number);
    const QString prefix = t.noun + QLatin1Char(' ') +
                           (check.number.isEmpty() ? QStringLiteral("Row ") + QString::number(row_number)
                                                   : check.number) +
                           QStringLiteral(": ");
    const AmountReading total =
        read_amount_cell(QStringLiteral("Total"), cell_at(row, c.total), AmountRule::NotNegative);
    if (!total.value) {
        check.error = prefix + total.error;
        return check;
    }
    check.total = *total.value;
    const QString customer_cell = cell_at(row, c.customer);
    if (check.number.isEmpty() || customer_cell.isEmpty()) {
        check.skip = true;
        return check;
    }
    const QString date_cell = cell_at(row, c.date);
    const std::optional<QString> date = _parse_csv_date_to_iso(date_cell);
    if (!date) {
        check.error = prefix + QStringLiteral("invalid date '") + date_cell +
                      QStringLiteral("' (use DD/MM/YYYY or YYYY-MM-DD)");
        return check;
    }
    check.date = *date;
    const CsvCustomer customer = _resolve_customer_from_csv(db, customer_cell);
    if (!customer.id) {
        check.error = prefix + customer.error;
        return check;
    }
    check.customer_id = *customer.id;

    // Numbers are unique over deleted documents too, which wait in Deleted Items.
    const QString deleted =
        kind == CsvDocumentKind::Invoice ? QStringLiteral("0") : QStringLiteral("IFNULL(is_deleted, 0) NOT IN (0, '')");
    const Records same_number = db.query(
        QStringLiteral("SELECT %1 AS deleted FROM %2 WHERE %3 = ?").arg(deleted, t.table, t.number_column),
        {check.number});
    if (!same_number.isEmpty()) {
        check.error = prefix + (same_number.first().value(QStringLiteral("deleted")).toInt() != 0
                                    ? QStringLiteral("already exists in Deleted Items")
                                    : QStringLiteral("already exists"));
        return check;
    }
    if (kind == CsvDocumentKind::Invoice) {
        const qint64 numeric = NumberingHelper::extract_numeric_part(check.number);
        for (const Record& other : db.query(QStringLiteral("SELECT invoice_number FROM sales_invoices"))) {
            const QString other_number = other.value(QStringLiteral("invoice_number")).toString();
            if (other_number != check.number && NumberingHelper::extract_numeric_part(other_number) == numeric) {
                check.error = prefix + QStringLiteral("duplicate number (conflicts with ") + other_number +
                              QLatin1Char(')');
                return check;
            }
        }
    }
    if (db.is_period_locked(check.date)) {
        check.error = prefix + QStringLiteral("date ") + check.date + QStringLiteral(" is in locked period (year-end closed)");
        return check;
    }
    if (c.second_date >= 0) {
        check.second_date = _parse_csv_date_to_iso(cell_at(row, c.second_date)).value_or(check.date);
        if (check.second_date < check.date) {
            check.error = prefix +
                          (kind == CsvDocumentKind::Invoice
                               ? QStringLiteral("due date ") + check.second_date +
                                     QStringLiteral(" cannot be before invoice date ")
                               : QStringLiteral("expiry date ") + check.second_date +
                                     QStringLiteral(" cannot be before estimate date ")) +
                          check.date;
            return check;
        }
    }
    return check;
}

void store_document(DatabaseService& db, CsvDocumentKind kind, const DocumentTable& t, const DocumentColumns& c,
                    const QStringList& row, const RowCheck& check, const QString& income_account)
{
    const QString currency = import_currency(db, cell_at(row, c.currency));
    const QString status = cell_at(row, c.status).isEmpty() ? QStringLiteral("Draft") : cell_at(row, c.status);
    TransactionScope scope(db);
    qint64 id = 0;
    switch (kind) {
    case CsvDocumentKind::Invoice:
        id = db.execute_return_id(
            QStringLiteral("INSERT INTO sales_invoices (invoice_number, customer_id, invoice_date, due_date, "
                           "reference, subtotal, total, currency, exchange_rate) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 1.0)"),
            {check.number, check.customer_id, check.date, check.second_date, cell_at(row, c.reference), check.total,
             check.total, currency});
        break;
    case CsvDocumentKind::Estimate:
        id = db.execute_return_id(
            QStringLiteral("INSERT INTO sales_estimates (estimate_number, customer_id, estimate_date, expiry_date, "
                           "reference, subtotal, total, currency, status, is_deleted) "
                           "VALUES (?, ?, ?, ?, '', ?, ?, ?, ?, 0)"),
            {check.number, check.customer_id, check.date, check.second_date, check.total, check.total, currency,
             status});
        break;
    case CsvDocumentKind::CreditNote: {
        QVariant invoice_id;
        const QString invoice_number = cell_at(row, c.invoice);
        if (!invoice_number.isEmpty()) {
            const Records found =
                db.query(QStringLiteral("SELECT id FROM sales_invoices WHERE invoice_number = ?"), {invoice_number});
            if (!found.isEmpty())
                invoice_id = found.first().value(QStringLiteral("id"));
        }
        id = db.execute_return_id(
            QStringLiteral("INSERT INTO sales_credit_notes (credit_note_number, invoice_id, customer_id, "
                           "credit_note_date, reference, subtotal, total, currency, status, is_deleted) "
                           "VALUES (?, ?, ?, ?, '', ?, ?, ?, ?, 0)"),
            {check.number, invoice_id, check.customer_id, check.date, check.total, check.total, currency, status});
        break;
    }
    }
    db.execute(QStringLiteral("INSERT INTO %1 (%2, description, quantity, unit_price, total, account_code) "
                              "VALUES (?, ?, 1, ?, ?, ?)")
                   .arg(t.lines_table, t.line_parent_column),
               {id, imported_line_text, check.total, check.total, income_account});
    scope.commit();
}

}  // namespace

int _column_index(const QStringList& headers, const QStringList& names, int fallback)
{
    QStringList lowered;
    lowered.reserve(headers.size());
    for (const QString& header : headers)
        lowered.append(header.trimmed().toLower());
    for (const QString& name : names) {
        const QString candidate = name.toLower();
        for (int i = 0; i < lowered.size(); ++i) {
            if (lowered.at(i).contains(candidate) || candidate.contains(lowered.at(i)))
                return i;
        }
    }
    return fallback;
}

std::optional<QString> _parse_csv_date_to_iso(const QString& text)
{
    QString head = text.trimmed().left(10);
    head.remove(QRegularExpression(QStringLiteral("\\s")));
    if (head.size() < 8)
        return std::nullopt;
    const QStringList parts = head.split(head.contains(QLatin1Char('/')) ? QLatin1Char('/') : QLatin1Char('-'));
    if (parts.size() != 3)
        return std::nullopt;
    QString year;
    QString month;
    QString day;
    bool first_is_number = false;
    const int first = parts.at(0).toInt(&first_is_number);
    if (parts.at(0).size() == 4 && first_is_number && first > 31) {
        year = parts.at(0);
        month = parts.at(1);
        day = parts.at(2);
    } else {
        day = parts.at(0);
        month = parts.at(1);
        year = parts.at(2).size() == 2 ? QStringLiteral("20") + parts.at(2) : parts.at(2);
    }
    static const QRegularExpression digits(QStringLiteral("^\\d+$"));
    if (!digits.match(year).hasMatch() || !digits.match(month).hasMatch() || !digits.match(day).hasMatch() ||
        year.size() != 4 || month.size() > 2 || day.size() > 2)
        return std::nullopt;
    const QString iso = year + QLatin1Char('-') + month.rightJustified(2, QLatin1Char('0')) + QLatin1Char('-') +
                        day.rightJustified(2, QLatin1Char('0'));
    if (!QDate::fromString(iso, QStringLiteral("yyyy-MM-dd")).isValid())
        return std::nullopt;
    return iso;
}

std::optional<qint64> resolve_party_from_csv(DatabaseService& db, const QString& party_table, const QString& cell)
{
    if (party_table != QLatin1String("customers") && party_table != QLatin1String("suppliers"))
        throw std::invalid_argument("Unknown party table: " + party_table.toStdString());
    const QString text = cell.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    const int dash = text.indexOf(QStringLiteral(" - "));
    const QString code = dash >= 0 ? text.left(dash).trimmed() : text;
    const auto first_id = [&](const QString& column, const QString& value) -> std::optional<qint64> {
        const Records rows =
            db.query(QStringLiteral("SELECT id FROM %1 WHERE %2 = ? ORDER BY id LIMIT 1").arg(party_table, column),
                     {value});
        if (rows.isEmpty())
            return std::nullopt;
        return rows.first().value(QStringLiteral("id")).toLongLong();
    };
    std::optional<qint64> id = first_id(QStringLiteral("code"), code);
    if (!id)
        id = first_id(QStringLiteral("name"), text);
    if (!id && dash >= 0)
        id = first_id(QStringLiteral("name"), text.mid(dash + 3).trimmed());
    return id;
}

CsvCustomer _resolve_customer_from_csv(DatabaseService& db, const QString& cell)
{
    if (cell.trimmed().isEmpty())
        return {std::nullopt, QStringLiteral("Customer is required")};
    const std::optional<qint64> id = resolve_party_from_csv(db, QStringLiteral("customers"), cell);
    if (!id)
        return {std::nullopt, QStringLiteral("Customer not found: ") + cell};
    return {id, QString()};
}

QString _export_number(const QString& shown)
{
    const QString plain = plain_number_text(shown);
    if (plain.isEmpty())
        return QStringLiteral("0.00");
    const std::optional<double> value = read_number(plain);
    return value ? QString::number(round_money(*value), 'f', 2) : shown;
}

QString _export_date_iso(const QString& shown)
{
    if (shown.trimmed().isEmpty())
        return QString();
    return _parse_csv_date_to_iso(shown).value_or(shown);
}

QString import_currency(DatabaseService& db, const QString& cell)
{
    const QString code = cell.trimmed().toUpper();
    if (code.isEmpty())
        return QStringLiteral("GBP");
    try {
        if (!db.query(QStringLiteral("SELECT code FROM currencies WHERE code = ?"), {code}).isEmpty())
            return code;
    } catch (const std::exception&) {
        // An unreadable currency table leaves the document in pounds, as an unknown code does.
    }
    return QStringLiteral("GBP");
}

QString default_import_income_account(DatabaseService& db)
{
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
    const Records customers = db.query(
        QStringLiteral("SELECT code, name, contact_name, email, phone, credit_limit, currency FROM customers%1 "
                       "ORDER BY name")
            .arg(include_inactive ? QString() : QStringLiteral(" WHERE is_active = 1")));
    QVector<QVariantList> rows;
    rows.reserve(customers.size());
    for (const Record& c : customers) {
        const QString currency = c.value(QStringLiteral("currency")).toString();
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
    if (invoice_ids.isEmpty())
        return {};
    const QVariantList params = sql_params(invoice_ids);
    const QString marks = sql_marks(invoice_ids.size());
    // Each sum in its own subquery, so an invoice with two receipts and two notes counts each once.
    const Records invoices = db.query(
        QStringLiteral("SELECT i.invoice_number, i.invoice_date, i.due_date, i.total, i.status, i.currency, "
                       "i.reference, c.code AS customer_code, c.name AS customer_name, "
                       "(SELECT IFNULL(SUM(r.amount), 0) FROM sales_receipts r WHERE r.invoice_id = i.id) AS paid, "
                       "(SELECT IFNULL(SUM(cn.total), 0) FROM sales_credit_notes cn WHERE cn.invoice_id = i.id AND ") +
            counted_credit_note_condition(QStringLiteral("cn")) +
            QStringLiteral(") AS credited FROM sales_invoices i LEFT JOIN customers c ON c.id = i.customer_id "
                           "WHERE i.id IN (%1) ORDER BY i.invoice_date DESC, i.invoice_number")
                .arg(marks),
        params);
    QVector<QVariantList> rows;
    rows.reserve(invoices.size());
    for (const Record& i : invoices) {
        const double total = i.value(QStringLiteral("total")).toDouble();
        const double balance =
            total - i.value(QStringLiteral("paid")).toDouble() - i.value(QStringLiteral("credited")).toDouble();
        const QString code = i.value(QStringLiteral("customer_code")).toString();
        const QString name = i.value(QStringLiteral("customer_name")).toString();
        const bool has_customer = !i.value(QStringLiteral("customer_name")).isNull();
        const QString currency = i.value(QStringLiteral("currency")).toString();
        rows.append({i.value(QStringLiteral("invoice_number")).toString(),
                     has_customer ? code + QStringLiteral(" - ") + name : QString(),
                     i.value(QStringLiteral("invoice_date")).toString(), i.value(QStringLiteral("due_date")).toString(),
                     QString::number(round_money(total), 'f', 2), QString::number(round_money(balance), 'f', 2),
                     i.value(QStringLiteral("status")).toString(), currency.isEmpty() ? QStringLiteral("GBP") : currency,
                     i.value(QStringLiteral("reference")).toString()});
    }
    return rows;
}

CsvImportResult import_documents(DatabaseService& db, CsvDocumentKind kind, const QStringList& headers,
                                 const QVector<QStringList>& rows)
{
    const DocumentTable table = table_of(kind);
    const DocumentColumns columns = columns_of(kind, headers);
    const QString income_account = default_import_income_account(db);
    CsvImportResult result;
    for (int i = 0; i < rows.size(); ++i) {
        // The file's own line: the header is line 1.
        const int row_number = i + 2;
        try {
            const RowCheck check = check_document_row(db, kind, table, columns, rows.at(i), row_number);
            if (check.skip)
                continue;
            if (!check.error.isEmpty()) {
                result.errors.append(check.error);
                continue;
            }
            store_document(db, kind, table, columns, rows.at(i), check, income_account);
            ++result.imported;
        } catch (const std::exception& error) {
            result.errors.append(QStringLiteral("Row ") + QString::number(row_number) + QStringLiteral(": ") +
                                 error_text(error));
        }
    }
    return result;
}

CsvImportResult import_customers(DatabaseService& db, const QVector<QStringList>& rows)
{
    CsvImportResult result;
    const QHash<int, QString> repeated = repeated_cell_errors(rows, 0, QStringLiteral("Code"));
    for (int i = 0; i < rows.size(); ++i) {
        const QStringList& row = rows.at(i);
        const int line = i + 2;
        const auto fail = [&result, line](const QString& reason) {
            result.errors.append(QStringLiteral("Row ") + QString::number(line) + QStringLiteral(": ") + reason);
        };
        if (is_blank_row(row))
            continue;
        const CustomerInput input = customer_input_of(row);
        if (const std::optional<UserMessage> refusal = customer_refusal(input)) {
            fail(refusal->text);
            continue;
        }
        if (repeated.contains(line)) {
            fail(repeated.value(line));
            continue;
        }
        const AmountReading limit =
            read_amount_cell(QStringLiteral("Credit Limit"), cell_at(row, 5), AmountRule::NotNegative);
        if (!limit.value) {
            fail(limit.error);
            continue;
        }
        try {
            if (db.query(QStringLiteral("SELECT code FROM currencies WHERE code = ?"), {input.currency}).isEmpty()) {
                fail(QStringLiteral("Unknown currency: ") + input.currency);
                continue;
            }
            const QVariantList values = {input.name,  input.contact_name, input.email, input.phone,
                                         *limit.value, input.currency,     input.code};
            if (!db.query(QStringLiteral("SELECT id FROM customers WHERE code = ?"), {input.code}).isEmpty())
                db.execute(QStringLiteral("UPDATE customers SET name = ?, contact_name = ?, email = ?, phone = ?, "
                                          "credit_limit = ?, currency = ?, updated_at = CURRENT_TIMESTAMP "
                                          "WHERE code = ?"),
                           values);
            else
                db.execute(QStringLiteral("INSERT INTO customers (name, contact_name, email, phone, credit_limit, "
                                          "currency, code) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                           values);
            ++result.imported;
        } catch (const std::exception& error) {
            fail(error_text(error));
        }
    }
    return result;
}

QString import_summary_text(const CsvImportResult& result, const QString& noun)
{
    QString text = QStringLiteral("Imported ") + QString::number(result.imported) + QLatin1Char(' ') + noun +
                   QStringLiteral("(s).");
    if (!result.errors.isEmpty())
        text += QStringLiteral("\n\n") + listed_errors_text(result.errors);
    return text;
}

CsvSample customer_csv_sample()
{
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
    return {QStringLiteral("estimates_sample.csv"),
            estimate_csv_headers,
            {{QStringLiteral("EST-00001"), QStringLiteral("CUST001 - ABC Trading Ltd"), QStringLiteral("2026-01-10"),
              QStringLiteral("2026-02-10"), QStringLiteral("2500.00"), QStringLiteral("Draft"), QStringLiteral("GBP")},
             {QStringLiteral("EST-00002"), QStringLiteral("CUST002 - XYZ Services"), QStringLiteral("2026-01-12"),
              QStringLiteral("2026-02-12"), QStringLiteral("1200.00"), QStringLiteral("Sent"), QStringLiteral("GBP")}}};
}

CsvSample credit_note_csv_sample()
{
    return {QStringLiteral("credit_notes_sample.csv"),
            credit_note_csv_headers,
            {{QStringLiteral("CN-00001"), QStringLiteral("INV-00001"), QStringLiteral("CUST001 - ABC Trading Ltd"),
              QStringLiteral("2026-01-25"), QStringLiteral("250.00"), QStringLiteral("Posted"), QStringLiteral("GBP")},
             {QStringLiteral("CN-00002"), QStringLiteral("INV-00002"), QStringLiteral("CUST002 - XYZ Services"),
              QStringLiteral("2026-01-26"), QStringLiteral("100.00"), QStringLiteral("Draft"), QStringLiteral("GBP")}}};
}

}  // namespace sales
