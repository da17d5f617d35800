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
    table->horizontalHeader()->setStretchLastSection(true);
    // "S/No" numbers the rows already.
    table->verticalHeader()->hide();
    measure_few_rows(table);
    return table;
}
