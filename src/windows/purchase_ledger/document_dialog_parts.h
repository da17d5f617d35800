#pragma once

#include "services/purchase/purchase_lines.h"
#include "storage/sqlite_connection.h"

#include <QString>
#include <QVector>

#include <functional>

class DatabaseService;
class LineGrid;
class QLineEdit;

// What the bill, order and debit-note dialogs share around their own fields.

// The purchase documents' line grid: the accounts a purchase line may post to and the active
// catalogue items, in the purchase grid's rules. A catalogue price is converted at the stored
// rate of the `currency` the dialog gives on the date typed in `date_input`.
LineGrid* create_purchase_line_grid(DatabaseService& db, std::function<QString()> currency,
                                    const QLineEdit* date_input);

// How a stored line goes back into the grid beyond what every document does.
struct PurchaseStoredLineRules {
    // An account outside the list is shown "{code} - {name}" and kept by the save while it is
    // left so (one not in the chart shows as its bare code and is resolved anew); else the
    // line's item's account shows instead.
    bool keep_chart_account = false;
    // A line without an item takes the first catalogue item named as its description.
    bool link_item_by_name = false;
};
// Appends a stored or copied purchase line: its item when still offered, its own description,
// account (when listed, or kept by the rules), quantity and price.
void put_purchase_line(DatabaseService& db, LineGrid* grid, const Record& line,
                       const PurchaseStoredLineRules& rules = PurchaseStoredLineRules());
