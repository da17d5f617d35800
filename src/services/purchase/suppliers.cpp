/*
 * Puts the purchase ledger's names over the shared party functions by handing them the purchase
 * register, and adds the rules for the supplier coded "QB". The lock on that supplier is tested in
 * the deletion refusal, not in the update or the delete themselves, so a caller asks about it
 * first. In the demo database, loading the list may also write to it.
 */
#include "services/purchase/suppliers.h"

#include "core/console.h"
#include "storage/database.h"
#include "core/error_text.h"

#include <algorithm>

namespace purchase {

namespace {

trade::PartyList read_suppliers(DatabaseService& db)
{
    return trade::load_parties(db, trade::purchase_party_register());
}

trade::PartyInput party_input(const SupplierInput& input)
{
    trade::PartyInput party;
    party.code = input.code;
    party.name = input.name;
    party.contact_name = input.contact_name;
    party.email = input.email;
    party.phone = input.phone;
    party.address = input.address;
    party.currency = input.currency;
    return party;
}

// Renames the first supplier coded "QB-11" (any case) to "QB" when none is coded "QB"; true when
// it did.
bool rename_old_reserved_code(DatabaseService& db, const trade::PartyList& suppliers)
{
    // Points into `suppliers`, so the list must stay untouched until the update below has used the
    // id.
    const trade::PartyListRow* old_code = nullptr;
    for (const trade::PartyListRow& supplier : suppliers) {
        // A supplier already coded "QB" ends the search even when a "QB-11" was met earlier, so
        // the rename cannot make a second "QB". For the same reason the update waits until the
        // whole list has been walked.
        if (is_reserved_supplier_code(supplier.code))
            return false;
        if (!old_code && supplier.code.compare(QLatin1String("QB-11"), Qt::CaseInsensitive) == 0)
            old_code = &supplier;
    }
    if (!old_code)
        return false;
    try {
        db.execute(QStringLiteral("UPDATE suppliers SET code = 'QB', updated_at = CURRENT_TIMESTAMP WHERE id = ?"),
                   {old_code->id});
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
    // A setting that is not stored reads as "false", so the lock is on by default.
    return db.get_app_setting(QStringLiteral("allow_qb_supplier_edit"), QStringLiteral("false"))
               .compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

// In a demo database the codes ABC, QB-11, XYZ come back as QB, ABC, XYZ: the rename, a second
// read so that the list carries the stored code, then the move to the front. The partition is
// stable, which keeps the others in the order they were read.
trade::PartyList load_suppliers(DatabaseService& db)
{
    trade::PartyList suppliers = read_suppliers(db);
    if (!db.is_demo() || suppliers.isEmpty())
        return suppliers;
    if (rename_old_reserved_code(db, suppliers))
        suppliers = read_suppliers(db);
    // The reserved supplier first, the others after it in code order.
    std::stable_partition(suppliers.begin(), suppliers.end(),
                          [](const trade::PartyListRow& supplier) { return is_reserved_supplier_code(supplier.code); });
    return suppliers;
}

SupplierWriteResult add_supplier(DatabaseService& db, const SupplierInput& input)
{
    return trade::add_party(db, trade::purchase_party_register(), party_input(input));
}

SupplierWriteResult update_supplier(DatabaseService& db, qint64 supplier_id, const SupplierInput& input)
{
    return trade::update_party(db, trade::purchase_party_register(), supplier_id, party_input(input));
}

QString supplier_deletion_refusal(DatabaseService& db, qint64 supplier_id)
{
    const Records rows = db.query(QStringLiteral("SELECT code FROM suppliers WHERE id = ?"), {supplier_id});
    // The setting is looked up only for the reserved code. An id without a row is not refused here
    // and goes on to the shared checks.
    if (!rows.isEmpty() && is_reserved_supplier_code(rows.first().value(QStringLiteral("code")).toString()) && !reserved_supplier_edit_allowed(db))
        return reserved_supplier_locked_text;
    return trade::party_deletion_refusal(db, trade::purchase_party_register(), supplier_id);
}

void delete_supplier(DatabaseService& db, qint64 supplier_id)
{
    trade::delete_party(db, trade::purchase_party_register(), supplier_id);
}

}  // namespace purchase
