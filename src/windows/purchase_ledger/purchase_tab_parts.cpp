#include "windows/purchase_ledger/purchase_tab_parts.h"

#include <QHeaderView>
#include <QTableWidget>

QTableWidget* document_list_table()
{
    auto* table = new QTableWidget;
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSortingEnabled(true);
    table->horizontalHeader()->setStretchLastSection(true);
    // "S/No" numbers the rows already.
    table->verticalHeader()->hide();
    return table;
}
