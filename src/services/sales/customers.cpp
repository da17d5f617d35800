#include "services/sales/customers.h"

#include "storage/database.h"
#include "core/error_text.h"

namespace sales {

Records load_customers(DatabaseService& db)
{
    return db.query(QStringLiteral("SELECT * FROM customers ORDER BY code"));
}

Records parties_matching(const Records& parties, const QString& search_text)
{
    const QString search = search_text.trimmed().toLower();
    if (search.isEmpty())
        return parties;
    static const char* const searched[] = {"code", "name", "email", "phone", "contact_name"};
    Records found;
    for (const Record& party : parties) {
        for (const char* field : searched) {
            if (party.value(QLatin1String(field)).toString().toLower().contains(search)) {
                found.append(party);
                break;
            }
        }
    }
    return found;
}

Records load_currencies(DatabaseService& db)
{
    return db.query(QStringLiteral("SELECT code, name FROM currencies ORDER BY code"));
}

std::optional<UserMessage> party_refusal(const QString& code, const QString& name)
{
    if (code.trimmed().isEmpty() || name.trimmed().isEmpty())
        return UserMessage::warning(QStringLiteral("Error"), QStringLiteral("Code and Name are required!"));
    return std::nullopt;
}

std::optional<UserMessage> customer_refusal(const CustomerInput& input)
{
    if (std::optional<UserMessage> refusal = party_refusal(input.code, input.name))
        return refusal;
    if (input.credit_limit < 0.0)
        return UserMessage::warning(QStringLiteral("Error"), QStringLiteral("Credit Limit cannot be negative."));
    return std::nullopt;
}

CustomerWriteResult add_customer(DatabaseService& db, const CustomerInput& input)
{
    CustomerWriteResult result;
    result.refusal = customer_refusal(input);
    if (result.refusal)
        return result;
    try {
        result.customer_id = db.execute_return_id(
            QStringLiteral("INSERT INTO customers (code, name, contact_name, email, phone, address, credit_limit, "
                           "currency) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
            {input.code.toUpper(), input.name, input.contact_name, input.email, input.phone, input.address,
             input.credit_limit, input.currency});
        result.ok = true;
    } catch (const std::exception& error) {
        result.error = error_text(error);
    }
    return result;
}

CustomerWriteResult update_customer(DatabaseService& db, qint64 customer_id, const CustomerInput& input)
{
    CustomerWriteResult result;
    result.customer_id = customer_id;
    result.refusal = customer_refusal(input);
    if (result.refusal)
        return result;
    try {
        db.execute(QStringLiteral("UPDATE customers SET name = ?, contact_name = ?, email = ?, phone = ?, address = ?, "
                                  "credit_limit = ?, updated_at = CURRENT_TIMESTAMP WHERE id = ?"),
                   {input.name, input.contact_name, input.email, input.phone, input.address, input.credit_limit,
                    customer_id});
        result.ok = true;
    } catch (const std::exception& error) {
        result.error = error_text(error);
    }
    return result;
}

QString customer_deletion_refusal(DatabaseService& db, qint64 customer_id)
{
    struct Documents {
        const char* table;
        const char* kind;
    };
    static const Documents documents[] = {{"sales_invoices", "invoices"},
                                          {"sales_estimates", "estimates"},
                                          {"sales_credit_notes", "credit notes"},
                                          {"sales_receipts", "receipts"}};
    for (const Documents& d : documents) {
        const Records rows = db.query(QStringLiteral("SELECT 1 FROM ") + QLatin1String(d.table) +
                                          QStringLiteral(" WHERE customer_id = ? LIMIT 1"),
                                      {customer_id});
        if (!rows.isEmpty())
            return QStringLiteral("Customer has ") + QLatin1String(d.kind) + QStringLiteral(" and cannot be deleted.");
    }
    return QString();
}

void delete_customer(DatabaseService& db, qint64 customer_id)
{
    db.execute(QStringLiteral("DELETE FROM customers WHERE id = ?"), {customer_id});
}

}  // namespace sales
