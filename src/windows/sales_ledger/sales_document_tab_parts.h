#pragma once

#include "services/sales/invoice_list.h"

#include <QString>

#include <functional>

class DatabaseService;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QWidget;

// Parts the sales page's document tabs share.

// A running-total strip, hidden until something is selected; `label` receives its text label.
QWidget* running_total_strip(QLabel** label);

// A Credit Notes or Estimates strip: "Selected {n} {noun}(s) | Total: " and the sum in the home
// currency; a failure is printed and hides it.
void show_selection_strip(DatabaseService& db, QWidget* strip, QLabel* label, const QString& noun,
                          const std::function<sales::DocumentSelectionTotal()>& total_of);

// The Estimates and Credit Notes tabs share one layout, built into `tab`: "Add ...", a search
// row, "Enable Filters", the two dates, the running-total strip and the list. The tab connects
// the parts.
struct DocumentTabParts {
    QPushButton* add = nullptr;
    QLineEdit* search = nullptr;
    QCheckBox* enable_filters = nullptr;
    QLineEdit* date_from = nullptr;
    QLineEdit* date_to = nullptr;
    QWidget* strip = nullptr;
    QLabel* strip_label = nullptr;
    QTableWidget* table = nullptr;
};
DocumentTabParts build_document_tab(QWidget* tab, const QString& add_text, const QString& search_placeholder);
