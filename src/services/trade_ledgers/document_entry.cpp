/*
 * Supplies the document dialogs with their choices and turns a choice into text. Parties and
 * catalogue items are each read in one query into plain lists, with defaults already filled in, so
 * the text functions need no database. A number is generated only when the user typed none.
 */
#include "services/trade_ledgers/document_entry.h"

#include "core/amount_text.h"
#include "ledger/numbering.h"
#include "storage/database.h"
#include "storage/money.h"

namespace trade {

QVector<PartyChoice> load_active_parties(DatabaseService& db, const QString& party_table)
{
    const QString home = home_currency(db);
    QVector<PartyChoice> parties;
    // The table name is the ledger's own, never input.
    for (const Record& row : db.query(
             QStringLiteral("SELECT id, code, name, currency FROM %1 WHERE is_active = 1 ORDER BY code").arg(party_table))) {
        // A currency of blanks alone counts as none and gives way to the home currency, which was
        // read once before the loop.
        const QString currency = row.value(QStringLiteral("currency")).toString().trimmed();
        parties.append({row.value(QStringLiteral("id")).toLongLong(), row.value(QStringLiteral("code")).toString(),
                        row.value(QStringLiteral("name")).toString(), currency.isEmpty() ? home : currency});
    }
    return parties;
}

QString typed_or_next_number(DatabaseService& db, const QString& typed, const QString& numbering)
{
    // Trimming comes first, so a field holding only spaces also gets the next number.
    const QString number = typed.trimmed();
    return number.isEmpty() ? NumberingHelper::generate_next_number(db, numbering) : number;
}

QVector<LineItem> load_line_items(DatabaseService& db, ItemsOffered offered)
{
    // An item whose is_active is NULL counts as active, both in this filter and in the query's
    // `active` column; the two tests must stay alike.
    const QString active_only = offered == ItemsOffered::ActiveOnly
                                    ? QStringLiteral("AND (is_active IS NULL OR is_active = 1) ")
                                    : QString();
    QVector<LineItem> items;
    // Columns are read by position below, so a change to the SELECT list must be matched in the
    // row indexes. With ActiveOnly, `active` is 1 on each row and the order within a type comes
    // down to the code.
    db.query_each(QStringLiteral("SELECT id, type, code, name, description, unit_price, account_code, "
                                 "CASE WHEN is_active IS NULL OR is_active = 1 THEN 1 ELSE 0 END AS active "
                                 "FROM inventory_items WHERE type IN ('Product', 'Service') ") +
                      active_only +
                      QStringLiteral("ORDER BY CASE type WHEN 'Product' THEN 0 ELSE 1 END, active DESC, code"),
                  {}, [&items](const RowView& row) {
                      LineItem item;
                      item.id = row.integer(0);
                      // The WHERE clause admits just two types, so whatever is not a product is a
                      // service.
                      item.kind = row.text(1) == QLatin1String("Product") ? QStringLiteral("product")
                                                                          : QStringLiteral("service");
                      item.code = row.text(2);
                      item.name = row.text(3);
                      item.description = row.text(4);
                      item.unit_price = row.real(5);
                      item.account_code = row.text(6);
                      item.active = row.integer(7) == 1;
                      items.append(item);
                  });
    return items;
}

QString line_item_text(const LineItem& item, const QString& home_sign)
{
    // An inactive product P1 named Widget reads "PROD: P1 - Widget [Inactive]", followed by its
    // price in brackets.
    return (item.kind == QLatin1String("product") ? QStringLiteral("PROD: ") : QStringLiteral("SERV: ")) + item.code +
           QStringLiteral(" - ") + item.name + (item.active ? QString() : QStringLiteral(" [Inactive]")) +
           QStringLiteral(" (") + format_money(item.unit_price, home_sign) + QLatin1Char(')');
}

QString line_item_description(const LineItem& item)
{
    // Only an empty description gives way to the name; one made of spaces is kept.
    return item.description.isEmpty() ? item.name : item.description;
}

}  // namespace trade
