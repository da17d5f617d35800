#include "services/purchase/purchase_csv.h"

#include "core/amount_cells.h"
#include "core/error_text.h"
#include "core/import_checks.h"
#include "core/rounding.h"
#include "services/purchase/bill_journal.h"
#include "services/purchase/bill_status.h"
#include "services/purchase/debit_notes.h"
#include "services/purchase/purchase_lines.h"
#include "services/sales/customers.h"
#include "storage/database.h"
#include "storage/money.h"
#include "storage/sql_marks.h"

#include <stdexcept>

namespace purchase {

namespace {

const QString imported_line_text = QStringLiteral("Imported from CSV");

QString cell_at(const QStringList& row, int column)
{
    return column >= 0 && column < row.size() ? row.at(column).trimmed() : QString();
}

struct DocumentLayout {
    QString table;
    QString number_column;
    QString lines_table;
    QString line_parent_column;
    int second_date = -1;  // due or expected date
    int total = 4;
    QString second_date_name;
};

DocumentLayout layout_of(PurchaseCsvKind kind)
{
    switch (kind) {
    case PurchaseCsvKind::Bill:
        return {QStringLiteral("purchase_bills"), QStringLiteral("bill_number"), QStringLiteral("purchase_bill_lines"),
                QStringLiteral("bill_id"), 3, 4, QStringLiteral("due date")};
    case PurchaseCsvKind::PurchaseOrder:
        return {QStringLiteral("purchase_orders"), QStringLiteral("po_number"), QStringLiteral("purchase_order_lines"),
                QStringLiteral("po_id"), 3, 4, QStringLiteral("expected date")};
    case PurchaseCsvKind::DebitNote:
        break;
    }
    return {QStringLiteral("purchase_debit_notes"), QStringLiteral("debit_note_number"),
            QStringLiteral("purchase_debit_note_lines"), QStringLiteral("debit_note_id"), -1, 4, QString()};
}

// A row's cells once checked; `reason` says why it is refused.
struct CheckedRow {
    bool skip = false;
    QString reason;
    QString number;
    qint64 supplier_id = 0;
    QString date;
    QString second_date;
    double total = 0.0;
};

bool is_known_currency(DatabaseService& db, const QString& code)
{
    return !db.query(QStringLiteral("SELECT 1 FROM currencies WHERE code = ?"), {code}).isEmpty();
}

QString unknown_currency_text(const QString& code)
{
    return QStringLiteral("Unknown currency: ") + code;
}

std::optional<QString> read_date(const QString& cell) { return sales::_parse_csv_date_to_iso(cell.left(10)); }

CheckedRow check_row(DatabaseService& db, PurchaseCsvKind kind, const DocumentLayout& layout, const QStringList& row)
{
    CheckedRow checked;
    if (row.size() < 5) {
        checked.skip = true;
        return checked;
    }
    const int number_column = 0;
    const int supplier_column = kind == PurchaseCsvKind::DebitNote ? 2 : 1;
    const int date_column = kind == PurchaseCsvKind::DebitNote ? 3 : 2;
    // The total is read first: a row whose total is no number fails even when it lacks the rest.
    const AmountReading total =
        read_amount_cell(QStringLiteral("Total"), cell_at(row, layout.total), AmountRule::NotNegative);
    if (!total.value) {
        checked.reason = total.error;
        return checked;
    }
    checked.total = *total.value;
    checked.number = cell_at(row, number_column);
    const QString supplier_cell = cell_at(row, supplier_column);
    const QString date_cell = cell_at(row, date_column);
    if (checked.number.isEmpty() || supplier_cell.isEmpty() || date_cell.isEmpty()) {
        checked.skip = true;
        return checked;
    }
    const std::optional<qint64> supplier = _resolve_supplier_from_csv(db, supplier_cell);
    if (!supplier) {
        checked.reason = QStringLiteral("supplier not found: ") + supplier_cell;
        return checked;
    }
    checked.supplier_id = *supplier;
    if (!db.query(QStringLiteral("SELECT id FROM %1 WHERE %2 = ?").arg(layout.table, layout.number_column),
                  {checked.number})
             .isEmpty()) {
        checked.reason = QStringLiteral("number ") + checked.number + QStringLiteral(" is already used");
        return checked;
    }
    const std::optional<QString> date = read_date(date_cell);
    if (!date) {
        checked.reason = QStringLiteral("invalid date '") + date_cell + QLatin1Char('\'');
        return checked;
    }
    checked.date = *date;
    if (db.is_period_locked(checked.date)) {
        checked.reason = QStringLiteral("date ") + checked.date + QStringLiteral(" is in a locked period");
        return checked;
    }
    if (kind == PurchaseCsvKind::Bill) {
        const QString currency = cell_at(row, 7);
        if (!currency.isEmpty() && !is_known_currency(db, currency)) {
            checked.reason = unknown_currency_text(currency);
            return checked;
        }
    }
    if (layout.second_date >= 0) {
        const QString second_cell = cell_at(row, layout.second_date);
        const std::optional<QString> second = second_cell.isEmpty() ? checked.date : read_date(second_cell);
        if (!second) {
            checked.reason = QStringLiteral("invalid ") + layout.second_date_name + QStringLiteral(" '") +
                             second_cell + QLatin1Char('\'');
            return checked;
        }
        if (*second < checked.date) {
            checked.reason = layout.second_date_name + QLatin1Char(' ') + *second +
                             QStringLiteral(" is before the date ") + checked.date;
            return checked;
        }
        checked.second_date = *second;
    }
    return checked;
}

QString text_or(const QString& text, const QString& fallback) { return text.isEmpty() ? fallback : text; }

std::optional<qint64> bill_id_of(DatabaseService& db, const QString& bill_number)
{
    if (bill_number.isEmpty())
        return std::nullopt;
    const Records rows = db.query(QStringLiteral("SELECT id FROM purchase_bills WHERE bill_number = ?"), {bill_number});
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first().value(QStringLiteral("id")).toLongLong();
}

// The application's refusal on one line. Its advice that the note stays a draft is left out:
// the whole row is undone.
QString application_failure_text(const UserMessage& message)
{
    const QStringList lines = message.text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (lines.isEmpty())
        return message.title;
    QString text = lines.first();
    if (text.endsWith(QLatin1Char(':')) && lines.size() > 1)
        text += QLatin1Char(' ') + lines.at(1);
    return text;
}

// Writes the checked row; throws on a database refusal or a note that cannot be applied.
void store_row(DatabaseService& db, PurchaseCsvKind kind, const DocumentLayout& layout, const QStringList& row,
               const CheckedRow& checked, const QString& account, const QString& home)
{
    const QString status = text_or(cell_at(row, 5), QStringLiteral("Draft"));
    const bool counted = kind == PurchaseCsvKind::DebitNote && is_counted_debit_note(0, status);
    TransactionScope scope(db);
    qint64 id = 0;
    switch (kind) {
    case PurchaseCsvKind::Bill:
        id = db.execute_return_id(
            QStringLiteral("INSERT INTO purchase_bills (bill_number, supplier_id, bill_date, due_date, reference, "
                           "subtotal, total, currency, status) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'Outstanding')"),
            {checked.number, checked.supplier_id, checked.date, checked.second_date, cell_at(row, 8), checked.total,
             checked.total, text_or(cell_at(row, 7), home)});
        break;
    case PurchaseCsvKind::PurchaseOrder:
        // An order is in its supplier's currency, as the order dialog makes it.
        id = db.execute_return_id(
            QStringLiteral("INSERT INTO purchase_orders (po_number, supplier_id, po_date, expected_date, reference, "
                           "subtotal, total, currency, status, is_deleted) VALUES (?, ?, ?, ?, '', ?, ?, ?, ?, 0)"),
            {checked.number, checked.supplier_id, checked.date, checked.second_date, checked.total, checked.total,
             supplier_currency(db, checked.supplier_id), status});
        break;
    case PurchaseCsvKind::DebitNote: {
        const std::optional<qint64> bill_id = bill_id_of(db, cell_at(row, 1));
        const QString currency = debit_note_currency(db, checked.supplier_id, bill_id);
        // Stored as a draft: a status that counts is reached only through the application below,
        // so the note never lowers its bill without its journal.
        id = db.execute_return_id(
            QStringLiteral("INSERT INTO purchase_debit_notes (debit_note_number, bill_id, supplier_id, "
                           "debit_note_date, reference, subtotal, total, currency, status, is_deleted) "
                           "VALUES (?, ?, ?, ?, '', ?, ?, ?, ?, 0)"),
            {checked.number, bill_id ? QVariant(*bill_id) : QVariant(), checked.supplier_id, checked.date,
             checked.total, checked.total, currency, counted ? QStringLiteral("Draft") : status});
        break;
    }
    }
    db.execute(QStringLiteral("INSERT INTO %1 (%2, description, quantity, unit_price, total, account_code) "
                              "VALUES (?, ?, 1, ?, ?, ?)")
                   .arg(layout.lines_table, layout.line_parent_column),
               {id, imported_line_text, checked.total, checked.total, account});
    if (kind == PurchaseCsvKind::Bill)
        write_bill_journal(db, id);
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
    return sales::resolve_party_from_csv(db, QStringLiteral("suppliers"), cell);
}

QString default_import_expense_account(DatabaseService& db)
{
    try {
        const Records rows = db.query(
            QStringLiteral("SELECT code FROM chart_of_accounts WHERE LOWER(name) LIKE '%suspense%' OR "
                           "(LOWER(name) LIKE '%expense%' AND LOWER(name) NOT LIKE '%creditors%') ORDER BY rowid LIMIT 1"));
        if (!rows.isEmpty())
            return rows.first().value(QStringLiteral("code")).toString();
    } catch (const std::exception&) {
        // An unreadable chart leaves the lines on suspense, as an empty one does.
    }
    return QStringLiteral("2045");
}

QVector<QVariantList> supplier_export_rows(DatabaseService& db)
{
    const QString home = home_currency(db);
    QVector<QVariantList> rows;
    db.query_each(QStringLiteral("SELECT code, name, contact_name, email, phone, currency FROM suppliers ORDER BY name"),
                  {}, [&](const RowView& row) {
                      rows.append({row.text(0), row.text(1), row.text(2), row.text(3), row.text(4),
                                   text_or(row.text(5).trimmed(), home)});
                  });
    return rows;
}

QVector<QVariantList> bill_export_rows(DatabaseService& db, const QSet<qint64>& bill_ids)
{
    if (bill_ids.isEmpty())
        return {};
    const QVariantList params = sql_params(bill_ids);
    const QString marks = sql_marks(bill_ids.size());
    const QString home = home_currency(db);
    QVector<QVariantList> rows;
    // Each sum in its own subquery, so a bill with two payments and two notes counts each once.
    db.query_each(
        QStringLiteral("SELECT b.bill_number, s.code, s.name, b.bill_date, b.due_date, b.total, b.status, b.currency, "
                       "b.reference, s.id IS NOT NULL, "
                       "(SELECT IFNULL(SUM(p.amount), 0) FROM purchase_payments p WHERE p.bill_id = b.id), "
                       "(SELECT IFNULL(SUM(dn.total), 0) FROM purchase_debit_notes dn WHERE dn.bill_id = b.id AND ") +
            counted_debit_note_condition(QStringLiteral("dn")) +
            QStringLiteral(") FROM purchase_bills b LEFT JOIN suppliers s ON s.id = b.supplier_id "
                           "WHERE b.id IN (%1) ORDER BY b.bill_date DESC, b.bill_number")
                .arg(marks),
        params, [&](const RowView& row) {
            const double total = row.real(5);
            const double balance = total - row.real(10) - row.real(11);
            rows.append({row.text(0), row.integer(9) ? row.text(1) + QStringLiteral(" - ") + row.text(2) : QString(),
                         row.text(3), row.text(4), QString::number(round_money(total), 'f', 2),
                         QString::number(round_money(balance), 'f', 2), row.text(6),
                         text_or(row.text(7).trimmed(), home), row.text(8)});
        });
    return rows;
}

sales::CsvImportResult import_suppliers(DatabaseService& db, const QVector<QStringList>& rows)
{
    const QString home = home_currency(db);
    sales::CsvImportResult result;
    const QHash<int, QString> repeated = repeated_cell_errors(rows, 0, QStringLiteral("Code"));
    for (int i = 0; i < rows.size(); ++i) {
        const QStringList& row = rows.at(i);
        const int line = i + 2;
        if (is_blank_row(row))
            continue;
        const QString code = cell_at(row, 0);
        const QString name = cell_at(row, 1);
        if (const std::optional<UserMessage> refusal = sales::party_refusal(code, name)) {
            result.errors.append(row_error(line, refusal->text));
            continue;
        }
        if (repeated.contains(line)) {
            result.errors.append(row_error(line, repeated.value(line)));
            continue;
        }
        try {
            const QString currency = text_or(cell_at(row, 5), home);
            if (!is_known_currency(db, currency)) {
                result.errors.append(row_error(line, unknown_currency_text(currency)));
                continue;
            }
            const QVariantList values = {name, cell_at(row, 2), cell_at(row, 3), cell_at(row, 4), currency, code};
            // The code is the match key as written: "sup001" is not "SUP001".
            if (!db.query(QStringLiteral("SELECT id FROM suppliers WHERE code = ?"), {code}).isEmpty())
                db.execute(QStringLiteral("UPDATE suppliers SET name = ?, contact_name = ?, email = ?, phone = ?, "
                                          "currency = ?, updated_at = CURRENT_TIMESTAMP WHERE code = ?"),
                           values);
            else
                db.execute(QStringLiteral("INSERT INTO suppliers (name, contact_name, email, phone, currency, code) "
                                          "VALUES (?, ?, ?, ?, ?, ?)"),
                           values);
            ++result.imported;
        } catch (const std::exception& error) {
            result.errors.append(row_error(line, error_text(error)));
        }
    }
    return result;
}

sales::CsvImportResult import_documents(DatabaseService& db, PurchaseCsvKind kind, const QVector<QStringList>& rows)
{
    const DocumentLayout layout = layout_of(kind);
    const QString account = default_import_expense_account(db);
    const QString home = home_currency(db);
    sales::CsvImportResult result;
    for (int i = 0; i < rows.size(); ++i) {
        // The file's own line: the header is line 1.
        const int line = i + 2;
        try {
            const CheckedRow checked = check_row(db, kind, layout, rows.at(i));
            if (checked.skip)
                continue;
            if (!checked.reason.isEmpty()) {
                result.errors.append(row_error(line, checked.reason));
                continue;
            }
            store_row(db, kind, layout, rows.at(i), checked, account, home);
            ++result.imported;
        } catch (const std::exception& error) {
            result.errors.append(row_error(line, error_text(error)));
        }
    }
    return result;
}

sales::CsvSample supplier_csv_sample()
{
    return {QStringLiteral("suppliers_sample.csv"),
            supplier_csv_headers,
            {{QStringLiteral("SUP001"), QStringLiteral("Office Supplies Co"), QStringLiteral("Jane Carter"),
              QStringLiteral("orders@officesupplies.co.uk"), QStringLiteral("020 1111 2222"), QStringLiteral("GBP")},
             {QStringLiteral("SUP002"), QStringLiteral("IT Solutions Ltd"), QStringLiteral("Tom Reid"),
              QStringLiteral("accounts@itsolutions.co.uk"), QStringLiteral("020 3333 4444"), QStringLiteral("GBP")}}};
}

sales::CsvSample bill_csv_sample()
{
    return {QStringLiteral("purchase_bills_sample.csv"),
            bill_csv_headers,
            {{QStringLiteral("BILL-001"), QStringLiteral("SUP001 - Office Supplies Co"), QStringLiteral("2025-01-15"),
              QStringLiteral("2025-02-15"), QStringLiteral("500.00"), QStringLiteral("500.00"), QStringLiteral("Unpaid"),
              QStringLiteral("GBP"), QStringLiteral("Ref 123")},
             {QStringLiteral("BILL-002"), QStringLiteral("SUP002 - IT Solutions Ltd"), QStringLiteral("2025-01-20"),
              QStringLiteral("2025-02-20"), QStringLiteral("1200.00"), QStringLiteral("0.00"), QStringLiteral("Paid"),
              QStringLiteral("GBP"), QString()}}};
}

sales::CsvSample purchase_order_csv_sample()
{
    return {QStringLiteral("purchase_orders_sample.csv"),
            purchase_order_csv_headers,
            {{QStringLiteral("PO-001"), QStringLiteral("SUP001 - Office Supplies Co"), QStringLiteral("2025-01-10"),
              QStringLiteral("2025-01-25"), QStringLiteral("350.00"), QStringLiteral("Draft")},
             {QStringLiteral("PO-002"), QStringLiteral("SUP002 - IT Solutions Ltd"), QStringLiteral("2025-01-12"),
              QStringLiteral("2025-01-30"), QStringLiteral("800.00"), QStringLiteral("Sent")}}};
}

sales::CsvSample debit_note_csv_sample()
{
    return {QStringLiteral("purchase_debit_notes_sample.csv"),
            debit_note_csv_headers,
            {{QStringLiteral("DN-001"), QStringLiteral("BILL-001"), QStringLiteral("SUP001 - Office Supplies Co"),
              QStringLiteral("2025-02-01"), QStringLiteral("50.00"), QStringLiteral("Applied")},
             {QStringLiteral("DN-002"), QStringLiteral("BILL-002"), QStringLiteral("SUP002 - IT Solutions Ltd"),
              QStringLiteral("2025-02-05"), QStringLiteral("100.00"), QStringLiteral("Draft")}}};
}

}  // namespace purchase
