#pragma once

#include "documents/user_interaction.h"

#include <QString>
#include <QVector>

#include <optional>

class DatabaseService;

// The rules of the item catalogue: products and services kept in `inventory_items`, listed,
// added, edited and deleted (made inactive; document lines keep pointing at them).
namespace inventory {

enum class ItemKind { Product, Service };

// "Product" or "Service": the stored type and the word of titles.
QString kind_type(ItemKind kind);
// "product" or "service".
QString kind_word(ItemKind kind);
// "Products" or "Services".
QString kind_plural(ItemKind kind);

struct Item {
    qint64 id = 0;
    QString code;
    QString name;
    QString description;
    double unit_price = 0.0;
    // Empty when the item has no account.
    QString account_code;
    // Empty when the item has no account or the account does not exist.
    QString account_name;
};

// The active items of the kind (a null flag counts as active), by code, in one query.
QVector<Item> load_items(DatabaseService& db, ItemKind kind);

// The accounts an item may be sold to: every account typed "Income" or "Revenue", active or
// not, by code, shown as "{code} - {name}".
struct AccountChoice {
    QString code;
    QString text;
};
QVector<AccountChoice> income_accounts(DatabaseService& db);

// A typed unit price: nothing for an empty field or text that is no finite number, 0 for blanks
// only; a comma is read as the decimal point, so "10,50" is 10.5 and "1,234.50" is refused.
std::optional<double> _parse_amount(const QString& text);

// What the item dialog hands over, as typed.
struct ItemForm {
    QString code;
    QString name;
    QString description;
    QString unit_price;
    // Empty for no account.
    QString account_code;
};

// Adds an item of the kind (`id` absent) or writes the form over the item of that id. A new
// item's code is upper-cased; a code that an item of the kind has, deleted or not, is refused.
ShownResult save_item(DatabaseService& db, ItemKind kind, const ItemForm& form, std::optional<qint64> id);

// The question asked before a deletion: "Delete Product" / "Are you sure ...?".
QString delete_title(ItemKind kind);
QString delete_question(ItemKind kind);
// Makes the item inactive; it leaves the lists but stays for the documents that name it.
ShownResult delete_item(DatabaseService& db, ItemKind kind, qint64 id);

}  // namespace inventory

// Only values and implicitly shared texts: vectors of items move them as raw memory.
Q_DECLARE_TYPEINFO(inventory::Item, Q_MOVABLE_TYPE);
