#pragma once

#include "core/document_totals.h"

#include <QString>
#include <QVector>

#include <optional>

class DatabaseService;

// What the document dialogs of both ledgers offer and hand to the save: the parties a document
// may be for, the catalogue items a line may be taken from, the accounts it may post to, and a
// line as entered.
namespace trade {

// A customer or supplier a document may be for, shown "{code} - {name}".
struct PartyChoice {
    qint64 id = 0;
    QString code;
    QString name;
    // The party's currency; the home currency when it has none.
    QString currency;
};

// Active parties of the ledger's party table by code; a party without a currency takes the
// home currency.
QVector<PartyChoice> load_active_parties(DatabaseService& db, const QString& party_table);

// A new document's number: the one typed (trimmed), or the next free one of the `numbering`
// kind when none was.
QString typed_or_next_number(DatabaseService& db, const QString& typed, const QString& numbering);

// An account a line may post to, shown "{code} - {name}".
struct AccountChoice {
    QString code;
    QString name;
};

// A catalogue item of the grid's "Item" list.
struct LineItem {
    qint64 id = 0;
    // "product" or "service".
    QString kind;
    QString code;
    QString name;
    QString description;
    // In the home currency.
    double unit_price = 0.0;
    QString account_code;
    bool active = true;
};

// Which catalogue items a ledger's grid offers.
enum class ItemsOffered { All, ActiveOnly };

// Every product, then every service, each group active items first and then by code, in one
// query.
QVector<LineItem> load_line_items(DatabaseService& db, ItemsOffered offered);

// "PROD: {code} - {name}{ [Inactive]} ({sign}{price})" or "SERV: ...".
QString line_item_text(const LineItem& item, const QString& home_sign);

// What picking an item puts in a line: its description, or its name when it has none.
QString line_item_description(const LineItem& item);

// A line as the grid hands it to the save.
struct DocumentLineInput {
    std::optional<qint64> inventory_item_id;
    // The code picked or typed in the nominal code field; empty for none.
    QString account_code;
    // The picked item's account, taken when the line has none of its own.
    QString item_account_code;
    QString description;
    double quantity = 1.0;
    double unit_price = 0.0;

    // The account the line is saved with.
    QString saved_account() const { return account_code.isEmpty() ? item_account_code : account_code; }
    // The line's total as stored: quantity times unit price, to pennies.
    double total() const { return document_line_total(quantity, unit_price); }
};

}  // namespace trade
