/*
 * Serves customers and suppliers with the same functions, each taking the `PartyRegister` where
 * table, credit limit or deletion rules matter. Input is checked before any SQL is built, and
 * adding or updating reports a refusal, an error text or success in its result. Reading and
 * deleting let database errors through. The deletion check and the deletion itself are separate
 * calls, and the first has to be made before the second.
 */
#include "services/trade_ledgers/party_register.h"

#include "core/error_text.h"
#include "storage/database.h"
#include "storage/sql_marks.h"

namespace trade {

namespace {

PartyRegister make_customers()
{
    const TradeLedger& l = sales_ledger();
    auto refusal = [](const char* documents) -> QString {
        return QStringLiteral("Customer has ") + QLatin1String(documents) + QStringLiteral(" and cannot be deleted.");
    };
    // Each kind of document is its own block, so a customer with both invoices and receipts is
    // told about the invoices.
    return {l,
            true,
            {{{&l.document}, refusal("invoices")},
             {{&l.order}, refusal("estimates")},
             {{&l.note}, refusal("credit notes")},
             {{&l.settlement}, refusal("receipts")}}};
}

PartyRegister make_suppliers()
{
    const TradeLedger& l = purchase_ledger();
    // The three tables share one text, so they sit in one block. The pointers lead into the ledger
    // object, which must outlive the register.
    return {l,
            false,
            {{{&l.document}, QStringLiteral("Supplier has bills and cannot be deleted.")},
             {{&l.order, &l.settlement, &l.note},
              QStringLiteral("Supplier has purchase orders, payments or debit notes and cannot be deleted.")}}};
}

}  // namespace

const PartyRegister& sales_party_register()
{
    static const PartyRegister reg = make_customers();
    return reg;
}

const PartyRegister& purchase_party_register()
{
    static const PartyRegister reg = make_suppliers();
    return reg;
}

PartyList load_parties(DatabaseService& db, const PartyRegister& reg)
{
    PartyList parties;
    // The select order fixes the indexes read below; the credit limit comes last so that leaving
    // it out shifts no other column.
    db.query_each(QStringLiteral("SELECT id, code, name, contact_name, email, phone, currency") +
                      (reg.has_credit_limit ? QStringLiteral(", credit_limit") : QString()) + QStringLiteral(" FROM ") +
                      reg.ledger.party_table + QStringLiteral(" ORDER BY code"),
                  {}, [&](const RowView& row) {
                      PartyListRow party;
                      party.id = row.integer(0);
                      party.code = row.text(1);
                      party.name = row.text(2);
                      party.contact_name = row.text(3);
                      party.email = row.text(4);
                      party.phone = row.text(5);
                      party.currency = row.text(6);
                      // Column 7 exists only when it was selected above; otherwise the row keeps
                      // its 0.0.
                      if (reg.has_credit_limit)
                          party.credit_limit = row.real(7);
                      parties.append(party);
                  });
    return parties;
}

Record load_party(DatabaseService& db, const PartyRegister& reg, qint64 party_id)
{
    const Records rows =
        db.query(QStringLiteral("SELECT * FROM ") + reg.ledger.party_table + QStringLiteral(" WHERE id = ?"), {party_id});
    return rows.isEmpty() ? Record() : rows.first();
}

PartyList parties_matching(const PartyList& parties, const QString& search_text)
{
    const QString search = search_text.trimmed();
    if (search.isEmpty())
        return parties;
    const auto has = [&search](const QString& text) { return text.contains(search, Qt::CaseInsensitive); };
    PartyList found;
    for (const PartyListRow& party : parties) {
        // The text has to lie within one field: a search that runs from the end of the code into
        // the name matches neither.
        if (has(party.code) || has(party.name) || has(party.email) || has(party.phone) || has(party.contact_name))
            found.append(party);
    }
    return found;
}

Records load_currencies(DatabaseService& db)
{
    return db.query(QStringLiteral("SELECT code, name FROM currencies ORDER BY code"));
}

std::optional<UserMessage> party_refusal(const QString& code, const QString& name)
{
    // Trimming serves the test only: a name with blanks around it passes and is stored with them.
    if (code.trimmed().isEmpty() || name.trimmed().isEmpty())
        return UserMessage::warning(QStringLiteral("Error"), QStringLiteral("Code and Name are required!"));
    return std::nullopt;
}

std::optional<UserMessage> party_input_refusal(const PartyRegister& reg, const PartyInput& input)
{
    if (std::optional<UserMessage> refusal = party_refusal(input.code, input.name))
        return refusal;
    if (reg.has_credit_limit && input.credit_limit < 0.0)
        return UserMessage::warning(QStringLiteral("Error"), QStringLiteral("Credit Limit cannot be negative."));
    return std::nullopt;
}

PartyWriteResult add_party(DatabaseService& db, const PartyRegister& reg, const PartyInput& input)
{
    PartyWriteResult result;
    result.refusal = party_input_refusal(reg, input);
    if (result.refusal)
        return result;
    QString columns = QStringLiteral("code, name, contact_name, email, phone, address");
    // These values follow the order of `columns`, and each later addition must extend both alike.
    QVariantList values{input.code.toUpper(), input.name, input.contact_name, input.email, input.phone, input.address};
    if (reg.has_credit_limit) {
        columns += QStringLiteral(", credit_limit");
        values << input.credit_limit;
    }
    values << input.currency;
    try {
        // The marks are counted from the values: 8 for a customer, 7 for a supplier, with the
        // currency last in both lists.
        result.party_id = db.execute_return_id(QStringLiteral("INSERT INTO ") + reg.ledger.party_table +
                                                   QStringLiteral(" (") + columns + QStringLiteral(", currency) VALUES (") +
                                                   sql_marks(values.size()) + QStringLiteral(")"),
                                               values);
        result.ok = true;
    } catch (const std::exception& error) {
        // `ok` stays false and `refusal` stays empty, which tells a database error from refused
        // input.
        result.error = error_text(error);
    }
    return result;
}

PartyWriteResult update_party(DatabaseService& db, const PartyRegister& reg, qint64 party_id, const PartyInput& input)
{
    PartyWriteResult result;
    result.party_id = party_id;
    // The code is checked here too, although it is not written: an edit with a blank code is
    // refused.
    result.refusal = party_input_refusal(reg, input);
    if (result.refusal)
        return result;
    // The trailing comma is needed because `updated_at` follows in either register.
    QString sets = QStringLiteral("name = ?, contact_name = ?, email = ?, phone = ?, address = ?, ");
    QVariantList values{input.name, input.contact_name, input.email, input.phone, input.address};
    if (reg.has_credit_limit) {
        sets += QStringLiteral("credit_limit = ?, ");
        values << input.credit_limit;
    }
    // The id belongs to the WHERE mark, which is the last one, so it goes in after the optional
    // credit limit.
    values << party_id;
    try {
        db.execute(QStringLiteral("UPDATE ") + reg.ledger.party_table + QStringLiteral(" SET ") + sets +
                       QStringLiteral("updated_at = CURRENT_TIMESTAMP WHERE id = ?"),
                   values);
        result.ok = true;
    } catch (const std::exception& error) {
        result.error = error_text(error);
    }
    return result;
}

QString party_deletion_refusal(DatabaseService& db, const PartyRegister& reg, qint64 party_id)
{
    for (const PartyRegister::DeletionBlock& block : reg.deletion_blocks) {
        for (const DocumentTable* documents : block.documents) {
            // One row is enough to refuse, so the query looks no further.
            const Records rows = db.query(QStringLiteral("SELECT 1 FROM ") + documents->table + QStringLiteral(" WHERE ") +
                                              reg.ledger.party_key + QStringLiteral(" = ? LIMIT 1"),
                                          {party_id});
            if (!rows.isEmpty())
                return block.refusal;
        }
    }
    return QString();
}

void delete_party(DatabaseService& db, const PartyRegister& reg, qint64 party_id)
{
    db.execute(QStringLiteral("DELETE FROM ") + reg.ledger.party_table + QStringLiteral(" WHERE id = ?"), {party_id});
}

}  // namespace trade
