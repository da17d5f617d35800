#pragma once

#include "documents/user_interaction.h"
#include "storage/sqlite_connection.h"

#include <QString>

#include <optional>

class DatabaseService;

// The customer register.
namespace sales {

// Every customer, ordered by code.
Records load_customers(DatabaseService& db);

// The customers (or suppliers: the purchase ledger searches its register by the same rule) whose
// code, name, e-mail, phone or contact name contains the search text (trimmed, letter case
// ignored), in the order given; all of them for an empty search.
Records parties_matching(const Records& parties, const QString& search_text);

// Currencies for the customer dialog: `code` and `name`, ordered by code.
Records load_currencies(DatabaseService& db);

struct CustomerInput {
    QString code;
    QString name;
    QString contact_name;
    QString email;
    QString phone;
    QString address;
    double credit_limit = 0.0;
    QString currency;
};

// "Error" / "Code and Name are required!" for a customer or supplier whose code or name is empty
// or blank; none when both are there.
std::optional<UserMessage> party_refusal(const QString& code, const QString& name);
// The party's refusal, then "Error" / "Credit Limit cannot be negative.".
std::optional<UserMessage> customer_refusal(const CustomerInput& input);

// The outcome of a write: the refusal of the rules above, or the database's error text when it
// refused.
struct CustomerWriteResult {
    bool ok = false;
    qint64 customer_id = 0;
    std::optional<UserMessage> refusal;
    QString error;
};

// A new customer; the code is stored in upper case (not otherwise changed). A refused input, a
// code already in use, or any other refusal of the database stores nothing.
CustomerWriteResult add_customer(DatabaseService& db, const CustomerInput& input);

// Stores everything but the code and the currency, which never change once a customer has
// documents in that currency; `updated_at` becomes now. A refused input stores nothing.
CustomerWriteResult update_customer(DatabaseService& db, qint64 customer_id, const CustomerInput& input);

// Why the customer may not be deleted ("Customer has invoices and cannot be deleted." and the
// like for estimates, credit notes and receipts, which the database would refuse too); empty
// when it may.
QString customer_deletion_refusal(DatabaseService& db, qint64 customer_id);

// Deletes the customer row. Database errors throw.
void delete_customer(DatabaseService& db, qint64 customer_id);

}  // namespace sales
