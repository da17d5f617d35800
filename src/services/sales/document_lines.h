#pragma once

#include "documents/user_interaction.h"
#include "services/sales/invoice_entry.h"

#include <QDate>
#include <QString>
#include <QVector>

#include <optional>

class DatabaseService;

// The line grid of the credit-note and estimate dialogs: the catalogue items it offers, their
// prices in the dialog's currency, the account a line is saved with, and the checks of its
// lines that both dialogs make.
namespace sales {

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

// Every product, then every service, each group active items first and then by code, in one
// query; inactive items included.
QVector<LineItem> load_line_items(DatabaseService& db);

// "PROD: {code} - {name}{ [Inactive]} ({sign}{price})" or "SERV: ...".
QString line_item_text(const LineItem& item, const QString& home_sign);

// What picking an item puts in a line: its description, or its name when it has none.
QString line_item_description(const LineItem& item);

// A catalogue price in the dialog's currency on `date`, from the stored rates only (nothing is
// fetched): the home price for the home currency, for an invalid date or when no positive rate
// is stored; otherwise the home price over the rate, to two decimals.
double line_item_price(DatabaseService& db, double home_price, const QString& currency, const QDate& date);

// The item a stored estimate line was taken from, found from its description: a leading
// "product:", "prod:", "service:", "serv:", "t:", "p:" or "s:" (the first that matches, case
// ignored) is dropped; the first item whose lower-cased name equals the rest, lies in it,
// contains it, or contains one of its words longer than three characters. The position in
// `items`, or none.
std::optional<int> find_item_for_description(const QVector<LineItem>& items, const QString& description);

// How a stored line's account shows when the N/C list does not offer it (an inactive or
// non-income account): "{code} - {name}", or the bare code when the chart lacks it.
QString account_label(DatabaseService& db, const QString& code);

// A line as the dialogs hand it to the save.
struct DocumentLineInput {
    std::optional<qint64> inventory_item_id;
    // The code picked or typed in the N/C field; empty for none.
    QString account_code;
    // The picked item's account, taken when the line has none of its own.
    QString item_account_code;
    QString description;
    double quantity = 1.0;
    double unit_price = 0.0;

    // The account the line is saved with.
    QString saved_account() const { return account_code.isEmpty() ? item_account_code : account_code; }
    // Quantity times unit price, unrounded, as stored on the line.
    double total() const { return quantity * unit_price; }
};

// The document's total: each line's amount to two decimals, as the grid shows it, summed.
double document_lines_total(const QVector<DocumentLineInput>& lines);

// The line checks both dialogs make, after their own: a blank description ("Missing
// Description"), then an account that is not in the chart ("Invalid Nominal Code"), each
// naming the first line at fault (from 1).
EntryCheck check_document_lines(DatabaseService& db, const QVector<DocumentLineInput>& lines);

// Inserts the lines, saved account and all; `with_item_column` also stores the item's id.
void insert_document_lines(DatabaseService& db, const QString& table, const QString& owner_column, qint64 owner_id,
                           const QVector<DocumentLineInput>& lines, bool with_item_column);

}  // namespace sales
