#pragma once

#include <QString>

class QTableWidget;
class QWidget;

// Parts the purchase page's tabs share.

// "YYYY-MM-DD" as dd/mm/yyyy; a dd/mm/yyyy text as it is; anything else trimmed.
QString purchase_date_display(const QString& date_text);

// The list of the Purchase Orders and Debit Notes tabs: whole-row selection, read-only, sorting
// on, the last column stretched.
QTableWidget* document_list_table();
