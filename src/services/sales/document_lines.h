#pragma once

#include "documents/user_interaction.h"
#include "services/sales/invoice_entry.h"
#include "services/trade_ledgers/document_entry.h"

#include <QDate>
#include <QString>
#include <QVector>

#include <optional>

class DatabaseService;

// The line grid of the credit-note and estimate dialogs: the catalogue items it offers, their
// prices in the dialog's currency, the account a line is saved with, and the checks of its
// lines that both dialogs make.
namespace sales {

using trade::LineItem;
using trade::line_item_description;
using trade::line_item_text;

// Every product, then every service, each group active items first and then by code, in one
// query; inactive items included.
inline QVector<LineItem> load_line_items(DatabaseService& db)
{
    return trade::load_line_items(db, trade::ItemsOffered::All);
}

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

using trade::DocumentLineInput;

// The line checks both dialogs make, after their own: a blank description ("Missing
// Description"), then an account that is not in the chart ("Invalid Nominal Code"), each
// naming the first line at fault (from 1).
EntryCheck check_document_lines(DatabaseService& db, const QVector<DocumentLineInput>& lines);

// Inserts the lines, saved account and all; `with_item_column` also stores the item's id.
void insert_document_lines(DatabaseService& db, const QString& table, const QString& owner_column, qint64 owner_id,
                           const QVector<DocumentLineInput>& lines, bool with_item_column);

}  // namespace sales
