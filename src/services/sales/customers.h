#pragma once

#include "services/trade_ledgers/party_register.h"

#include <QString>

#include <optional>

class DatabaseService;

// The customer register: the sales ledger's names over the shared party register
// (services/trade_ledgers/party_register.h), whose rules it follows.
namespace sales {

using trade::parties_matching;
using trade::party_refusal;

using CustomerInput = trade::PartyInput;
using CustomerWriteResult = trade::PartyWriteResult;

// Every customer, ordered by code.
trade::PartyList load_customers(DatabaseService& db);

CustomerWriteResult add_customer(DatabaseService& db, const CustomerInput& input);
CustomerWriteResult update_customer(DatabaseService& db, qint64 customer_id, const CustomerInput& input);

// Why the customer may not be deleted ("Customer has invoices and cannot be deleted." and the
// like for estimates, credit notes and receipts, which the database would refuse too); empty
// when it may.
QString customer_deletion_refusal(DatabaseService& db, qint64 customer_id);

// Deletes the customer row. Database errors throw.
void delete_customer(DatabaseService& db, qint64 customer_id);

}  // namespace sales
