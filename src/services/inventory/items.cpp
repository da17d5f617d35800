/*
 * Lists, saves and deactivates catalogue items of two kinds that share one table, told apart by
 * the type text from kind_type. Reads return plain values, while saving and deleting turn their
 * outcome, database exceptions included, into a ShownResult for the user. Deletion only clears the
 * active flag: load_items then passes the row over, but save_item still finds its code when
 * checking for duplicates.
 */
#include "services/inventory/items.h"

#include "storage/database.h"
#include "core/error_text.h"

#include <cmath>

namespace inventory {

namespace {

// Stores "no account" as NULL rather than as an empty text that would pass for an account code.
QVariant _text_or_null(const QString& text) { return text.isEmpty() ? QVariant() : QVariant(text); }

}  // namespace

// The text is stored in the type column and bound into the queries here, so rewording it would cut
// existing rows off from their kind.
QString kind_type(ItemKind kind)
{
    return kind == ItemKind::Product ? QStringLiteral("Product") : QStringLiteral("Service");
}

QString kind_word(ItemKind kind) { return kind_type(kind).toLower(); }

QString kind_plural(ItemKind kind) { return kind_type(kind) + QLatin1Char('s'); }

QVector<Item> load_items(DatabaseService& db, ItemKind kind)
{
    QVector<Item> items;
    // Streamed, the texts many items share (descriptions, accounts) made once each: a catalogue of
    // many thousand items loads at once.
    RepeatedTexts texts;
    // The left join keeps items whose account is absent or unknown. The column order matters,
    // because the row reader below picks columns by position and fills Item in its field order.
    db.query_each(QStringLiteral("SELECT i.id, i.code, i.name, i.description, i.unit_price, i.account_code, a.name "
                                 "FROM inventory_items i LEFT JOIN chart_of_accounts a ON a.code = i.account_code "
                                 "WHERE i.type = ? AND (i.is_active = 1 OR i.is_active IS NULL) ORDER BY i.code"),
                  {kind_type(kind)}, [&](const RowView& row) {
                      items.append({row.integer(0), row.text(1), row.text(2), texts.text(row, 3), row.real(4),
                                    texts.text(row, 5), texts.text(row, 6)});
                  });
    return items;
}

QVector<AccountChoice> income_accounts(DatabaseService& db)
{
    QVector<AccountChoice> choices;
    db.query_each(QStringLiteral("SELECT code, name FROM chart_of_accounts WHERE type IN ('Income', 'Revenue') "
                                 "ORDER BY code"),
                  {}, [&choices](const RowView& row) {
                      choices.append({row.text(0), row.text(0) + QStringLiteral(" - ") + row.text(1)});
                  });
    return choices;
}

// Trimming comes after the first test, which is what separates an empty field (nothing) from
// blanks (0). "10,50" becomes "10.50" and reads as 10.5; "1,234.50" becomes "1.234.50", which is
// no number.
std::optional<double> _parse_amount(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    QString number = text.trimmed();
    if (number.isEmpty())
        return 0.0;
    number.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = number.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Input is checked before the database is touched: bad input comes back as refused, a database
// exception as failed. The code is required for an edit too, although an edit does not write it.
ShownResult save_item(DatabaseService& db, ItemKind kind, const ItemForm& form, std::optional<qint64> id)
{
    const QString error_title = QStringLiteral("Error");
    if (form.code.isEmpty() || form.name.isEmpty())
        return ShownResult::refused(error_title, QStringLiteral("Code and Name are required!"));
    const std::optional<double> price = _parse_amount(form.unit_price);
    if (!price || *price < 0.0)
        return ShownResult::refused(error_title, QStringLiteral("Please enter a valid unit price (e.g. 10.50)."));

    const QString type = kind_type(kind);
    try {
        // The stored code and active flag stay as they are. Matching the type as well as the id
        // keeps a product form from overwriting a service.
        if (id) {
            db.execute(QStringLiteral("UPDATE inventory_items SET name = ?, description = ?, unit_price = ?, "
                                      "account_code = ?, updated_at = CURRENT_TIMESTAMP WHERE id = ? AND type = ?"),
                       {form.name, form.description, *price, _text_or_null(form.account_code), *id, type});
            return ShownResult::done(QStringLiteral("Success"), type + QStringLiteral(" updated!"));
        }
        // Upper-cased before the lookup, so typing "ab1" is refused when "AB1" exists. The lookup
        // has no active filter, so a deleted item's code remains taken within its kind.
        const QString code = form.code.toUpper();
        if (!db.query(QStringLiteral("SELECT 1 FROM inventory_items WHERE code = ? AND type = ?"), {code, type})
                 .isEmpty())
            return ShownResult::refused(error_title, type + QStringLiteral(" code already exists!"));
        db.execute(QStringLiteral("INSERT INTO inventory_items (code, name, type, description, unit_price, "
                                  "account_code, is_active) VALUES (?, ?, ?, ?, ?, ?, 1)"),
                   {code, form.name, type, form.description, *price, _text_or_null(form.account_code)});
    } catch (const std::exception& error) {
        return ShownResult::failed(error_title,
                                   QStringLiteral("Failed to save %1:\n").arg(kind_word(kind)) + error_text(error));
    }
    return ShownResult::done(QStringLiteral("Success"), type + QStringLiteral(" added!"));
}

QString delete_title(ItemKind kind) { return QStringLiteral("Delete ") + kind_type(kind); }

QString delete_question(ItemKind kind)
{
    return QStringLiteral("Are you sure you want to delete this %1?").arg(kind_word(kind));
}

// The row is found by id alone; the kind only words the messages. Deleting an item twice leaves it
// inactive and just renews updated_at.
ShownResult delete_item(DatabaseService& db, ItemKind kind, qint64 id)
{
    try {
        db.execute(QStringLiteral("UPDATE inventory_items SET is_active = 0, updated_at = CURRENT_TIMESTAMP "
                                  "WHERE id = ?"),
                   {id});
    } catch (const std::exception& error) {
        return ShownResult::failed(QStringLiteral("Error"),
                                   QStringLiteral("Failed to delete %1:\n").arg(kind_word(kind)) + error_text(error));
    }
    return ShownResult::done(QStringLiteral("Success"), kind_type(kind) + QStringLiteral(" deleted!"));
}

}  // namespace inventory
