/*
 * Forwards the customer register's loading, adding, changing and deleting to the shared party
 * register, passing the sales register's description so that the sales rules apply; it keeps no
 * state of its own.
 */
#include "services/sales/customers.h"

namespace sales {

trade::PartyList load_customers(DatabaseService& db) { return trade::load_parties(db, trade::sales_party_register()); }

CustomerWriteResult add_customer(DatabaseService& db, const CustomerInput& input)
{
    return trade::add_party(db, trade::sales_party_register(), input);
}

CustomerWriteResult update_customer(DatabaseService& db, qint64 customer_id, const CustomerInput& input)
{
    return trade::update_party(db, trade::sales_party_register(), customer_id, input);
}

QString customer_deletion_refusal(DatabaseService& db, qint64 customer_id)
{
    return trade::party_deletion_refusal(db, trade::sales_party_register(), customer_id);
}

// Nothing here asks for customer_deletion_refusal before the delete.
void delete_customer(DatabaseService& db, qint64 customer_id)
{
    trade::delete_party(db, trade::sales_party_register(), customer_id);
}

}  // namespace sales
