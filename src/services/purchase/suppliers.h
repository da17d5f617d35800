#pragma once

#include "services/trade_ledgers/party_register.h"

#include <QString>

#include <optional>

class DatabaseService;

// The supplier register: the purchase ledger's names over the shared party register
// (services/trade_ledgers/party_register.h), with the ledger's own reserved accountant supplier,
// the supplier coded "QB" (letter case ignored), whose editing and deletion stay locked until the
// developer tools allow them.
namespace purchase {

bool is_reserved_supplier_code(const QString& code);
// The app setting `allow_qb_supplier_edit` is "true" in any letter case.
bool reserved_supplier_edit_allowed(DatabaseService& db);
// What the Edit and Delete of the reserved supplier say while they are locked.
inline const QString reserved_supplier_locked_text =
    QStringLiteral("Edit/delete of accountant supplier (QB) is disabled. Enable it in Developer Tools > System Info.");

// Every supplier, ordered by code. In the demo database the reserved supplier comes first: its
// older code "QB-11" is first renamed to "QB" (the program's own write) when no supplier is
// coded "QB"; a failed rename is printed and the list read as it is.
trade::PartyList load_suppliers(DatabaseService& db);

// A supplier's fields: a customer's but the credit limit.
struct SupplierInput {
    QString code;
    QString name;
    QString contact_name;
    QString email;
    QString phone;
    QString address;
    QString currency;
};

// "Code and Name are required!" when either is empty (nothing is stored then), else the
// database's error text when it refused.
using SupplierWriteResult = trade::PartyWriteResult;

// A new supplier; the code is stored in upper case, the other fields as typed. A code in use, or
// any other refusal of the database, stores nothing and gives its error text.
SupplierWriteResult add_supplier(DatabaseService& db, const SupplierInput& input);

// Stores everything but the code and the currency, which never change once a supplier has bills
// in that currency; `updated_at` becomes now.
SupplierWriteResult update_supplier(DatabaseService& db, qint64 supplier_id, const SupplierInput& input);

// Why the supplier may not be deleted, in the order asked: the reserved supplier while locked
// (its code read anew), then bills of any status, then purchase orders (deleted ones too),
// payments or debit notes, which the database would refuse anyway. Empty when it may; the
// warning's title is "Cannot Delete".
QString supplier_deletion_refusal(DatabaseService& db, qint64 supplier_id);

// Deletes the supplier row. Database errors throw.
void delete_supplier(DatabaseService& db, qint64 supplier_id);

}  // namespace purchase
