#pragma once

#include "services/sales/invoice_list.h"

#include <QString>
#include <QWidget>

#include <functional>

class DatabaseService;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

// Parts the sales page's document tabs share.

// A running-total strip, hidden until something is selected; `label` receives its text label.
QWidget* running_total_strip(QLabel** label);

// The Estimates and Credit Notes tabs share one layout: "Add ...", a search row, "Enable
// Filters", the two dates, the running-total strip and the list. Each tab connects the parts.
class SalesDocumentListTab : public QWidget {
public:
    // The list as shown, for the exports.
    const QTableWidget* list_table() const { return document_table; }
    // Empties the list before a load, so a failed one shows nothing stale.
    void clear_rows();

protected:
    SalesDocumentListTab(const QString& add_text, const QString& search_placeholder);

    // The strip: "Selected {n} {noun}(s) | Total: " and the sum in the home currency; a failure
    // is printed and hides it.
    void _show_selection_strip(DatabaseService& db, const QString& noun,
                               const std::function<sales::DocumentSelectionTotal()>& total_of);

    QPushButton* add_button = nullptr;
    QLineEdit* search_input = nullptr;
    QCheckBox* enable_filters_checkbox = nullptr;
    QLineEdit* date_from = nullptr;
    QLineEdit* date_to = nullptr;
    QWidget* running_total_widget = nullptr;
    QLabel* running_total_label = nullptr;
    QTableWidget* document_table = nullptr;
};
