#pragma once

#include <QString>

class QTableWidget;

// Parts the purchase page's tabs share.

// The list of the Purchase Orders and Debit Notes tabs: whole-row selection, read-only, sorting
// on, the last column stretched.
QTableWidget* document_list_table();
