#include "windows/purchase_ledger/purchase_tab_parts.h"

#include "windows/trade_ledgers/document_tab_parts.h"

#include <QHeaderView>
#include <QTableView>

QTableView* document_list_table()
{
    auto* table = new QTableView;
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    table->setSortingEnabled(true);
    // "S/No" numbers the rows already.
    table->verticalHeader()->hide();
    // A text cut short shows its letters up to the cut, not only its first whole words.
    table->setWordWrap(false);
    measure_few_rows(table);
    return table;
}
