#pragma once

class QTableView;

// Parts the purchase page's tabs share.

// The list of the Purchase Orders and Debit Notes tabs: whole-row selection, read-only, sorting
// on (no arrow until a title is clicked), the last column stretched.
QTableView* document_list_table();
