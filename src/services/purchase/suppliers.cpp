#include "services/purchase/suppliers.h"

#include "core/console.h"
#include "services/sales/customers.h"
#include "storage/database.h"
#include "core/error_text.h"

namespace purchase {

namespace {

Records read_suppliers(DatabaseService& db) { return db.query(QStringLiteral("SELECT * FROM suppliers ORDER BY code")); }

QString code_of(const Record& supplier) { return supplier.value(QStringLiteral("code")).toString(); }

// Renames the first supplier coded "QB-11" (any case) to "QB" when none is coded "QB"; true when
// it did.
bool rename_old_reserved_code(DatabaseService& db, const Records& suppliers)
{
    const Record* old_code = nullptr;
    for (const Record& supplier : suppliers) {
        if (is_reserved_supplier_code(code_of(supplier)))
            return false;
        if (!old_code && code_of(supplier).compare(QLatin1String("QB-11"), Qt::CaseInsensitive) == 0)
            old_code = &supplier;
    }
    if (!old_code)
        return false;
    try {
        db.execute(QStringLiteral("UPDATE suppliers SET code = 'QB', updated_at = CURRENT_TIMESTAMP WHERE id = ?"),
                   {old_code->value(QStringLiteral("id"))});
        return true;
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error renaming supplier QB-11 to QB: ") + error_text(error));
        return false;
    }
}

}  // namespace

bool is_reserved_supplier_code(const QString& code)
{
    return code.compare(QLatin1String("QB"), Qt::CaseInsensitive) == 0;
}

bool reserved_supplier_edit_allowed(DatabaseService& db)
{
    return db.get_app_setting(QStringLiteral("allow_qb_supplier_edit"), QStringLiteral("false"))
               .compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

Records load_suppliers(DatabaseService& db)
{
    Records suppliers = read_suppliers(db);
    if (!db.is_demo() || suppliers.isEmpty())
        return suppliers;
    if (rename_old_reserved_code(db, suppliers))
        suppliers = read_suppliers(db);
    Records ordered;
    for (const Record& supplier : suppliers) {
        if (is_reserved_supplier_code(code_of(supplier)))
            ordered.append(supplier);
    }
    for (const Record& supplier : suppliers) {
        if (!is_reserved_supplier_code(code_of(supplier)))
            ordered.append(supplier);
    }
    return ordered;
}

SupplierWriteResult add_supplier(DatabaseService& db, const SupplierInput& input)
{
    SupplierWriteResult result;
    result.refusal = sales::party_refusal(input.code, input.name);
    if (result.refusal)
        return result;
    try {
        result.supplier_id = db.execute_return_id(
            QStringLiteral("INSERT INTO suppliers (code, name, contact_name, email, phone, address, currency) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?)"),
            {input.code.toUpper(), input.name, input.contact_name, input.email, input.phone, input.address,
             input.currency});
        result.ok = true;
    } catch (const std::exception& error) {
        result.error = error_text(error);
    }
    return result;
}

SupplierWriteResult update_supplier(DatabaseService& db, qint64 supplier_id, const SupplierInput& input)
{
    SupplierWriteResult result;
    result.supplier_id = supplier_id;
    result.refusal = sales::party_refusal(input.code, input.name);
    if (result.refusal)
        return result;
    try {
        db.execute(QStringLiteral("UPDATE suppliers SET name = ?, contact_name = ?, email = ?, phone = ?, address = ?, "
                                  "updated_at = CURRENT_TIMESTAMP WHERE id = ?"),
                   {input.name, input.contact_name, input.email, input.phone, input.address, supplier_id});
        result.ok = true;
    } catch (const std::exception& error) {
        result.error = error_text(error);
    }
    return result;
}

QString supplier_deletion_refusal(DatabaseService& db, qint64 supplier_id)
{
    const Records rows = db.query(QStringLiteral("SELECT code FROM suppliers WHERE id = ?"), {supplier_id});
    if (!rows.isEmpty() && is_reserved_supplier_code(code_of(rows.first())) && !reserved_supplier_edit_allowed(db))
        return reserved_supplier_locked_text;
    auto has_rows = [&](const char* table) {
        return !db.query(QStringLiteral("SELECT 1 FROM ") + QLatin1String(table) +
                             QStringLiteral(" WHERE supplier_id = ? LIMIT 1"),
                         {supplier_id})
                    .isEmpty();
    };
    if (has_rows("purchase_bills"))
        return QStringLiteral("Supplier has bills and cannot be deleted.");
    if (has_rows("purchase_orders") || has_rows("purchase_payments") || has_rows("purchase_debit_notes"))
        return QStringLiteral("Supplier has purchase orders, payments or debit notes and cannot be deleted.");
    return QString();
}

void delete_supplier(DatabaseService& db, qint64 supplier_id)
{
    db.execute(QStringLiteral("DELETE FROM suppliers WHERE id = ?"), {supplier_id});
}

}  // namespace purchase
