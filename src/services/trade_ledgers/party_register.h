#pragma once

#include "documents/user_interaction.h"
#include "services/trade_ledgers/trade_ledger.h"
#include "storage/sqlite_connection.h"

#include <QString>
#include <QVector>

#include <optional>

class DatabaseService;

// The register of a ledger's parties (customers, suppliers): read, search, add, edit, delete.
// The two registers differ only in what `PartyRegister` says; a supplier register's reserved
// accountant supplier is the purchase ledger's own rule (services/purchase/suppliers.h).
namespace trade {

struct PartyRegister {
    const TradeLedger& ledger;
    // Customers carry a credit limit, never negative; suppliers have none.
    bool has_credit_limit = false;
    // Documents that keep a party from deletion, asked in this order: the first group with a row
    // of the party gives its text.
    struct DeletionBlock {
        QVector<const DocumentTable*> documents;
        QString refusal;
    };
    QVector<DeletionBlock> deletion_blocks;
};

const PartyRegister& sales_party_register();
const PartyRegister& purchase_party_register();

// A party as its register lists it.
struct PartyListRow {
    qint64 id = 0;
    QString code;
    QString name;
    QString contact_name;
    QString email;
    QString phone;
    double credit_limit = 0.0;  // where the register has one
    QString currency;
};
using PartyList = QVector<PartyListRow>;

// Every party, ordered by code; one statement, read row by row rather than as records, so a
// register of many thousand parties loads at once.
PartyList load_parties(DatabaseService& db, const PartyRegister& reg);

// The party's whole row; empty when there is none.
Record load_party(DatabaseService& db, const PartyRegister& reg, qint64 party_id);

// The parties whose code, name, e-mail, phone or contact name contains the search text (trimmed,
// letter case ignored), in the order given; all of them for an empty search.
PartyList parties_matching(const PartyList& parties, const QString& search_text);

// Currencies for the party dialog: `code` and `name`, ordered by code.
Records load_currencies(DatabaseService& db);

struct PartyInput {
    QString code;
    QString name;
    QString contact_name;
    QString email;
    QString phone;
    QString address;
    double credit_limit = 0.0;  // read only where the register has one
    QString currency;
};

// "Error" / "Code and Name are required!" when the code or the name is empty or blank; none when
// both are there.
std::optional<UserMessage> party_refusal(const QString& code, const QString& name);
// The above, then where there is a credit limit "Error" / "Credit Limit cannot be negative.".
std::optional<UserMessage> party_input_refusal(const PartyRegister& reg, const PartyInput& input);

// The outcome of a write: the refusal of the rules above, or the database's error text when it
// refused.
struct PartyWriteResult {
    bool ok = false;
    qint64 party_id = 0;
    std::optional<UserMessage> refusal;
    QString error;
};

// A new party; the code is stored in upper case (not otherwise changed). A refused input, a code
// already in use, or any other refusal of the database stores nothing.
PartyWriteResult add_party(DatabaseService& db, const PartyRegister& reg, const PartyInput& input);

// Stores everything but the code and the currency, which never change once a party has documents
// in that currency; `updated_at` becomes now. A refused input stores nothing.
PartyWriteResult update_party(DatabaseService& db, const PartyRegister& reg, qint64 party_id,
                              const PartyInput& input);

// The refusal of the first deletion block the party has documents in; empty when it has none.
QString party_deletion_refusal(DatabaseService& db, const PartyRegister& reg, qint64 party_id);

// Deletes the party row. Database errors throw.
void delete_party(DatabaseService& db, const PartyRegister& reg, qint64 party_id);

}  // namespace trade
