#pragma once

#include "services/purchase/purchase_lines.h"

#include <QString>
#include <QVector>

class DatabaseService;
class PurchaseLineGrid;
class QComboBox;
class QDialog;
class QLabel;
class QPushButton;
class QVBoxLayout;

// What the bill, order and debit-note dialogs share around their own fields.

// "-- Select Supplier --", then the suppliers shown "{code} - {name}" carrying their id, with
// type-ahead.
QComboBox* create_supplier_combo(const QVector<purchase::SupplierChoice>& suppliers);
// The picked supplier's currency; `fallback` while none is picked.
QString picked_supplier_currency(const QComboBox* combo, const QVector<purchase::SupplierChoice>& suppliers,
                                 const QString& fallback);

// The lower half: the bold `title`, the line grid, "Add Line", the bold totals label and OK and
// Cancel, wired to the dialog's accept and reject.
struct PurchaseLinesSection {
    PurchaseLineGrid* grid = nullptr;
    QPushButton* add_line_btn = nullptr;
    QLabel* total_label = nullptr;
    QPushButton* ok_button = nullptr;
};
PurchaseLinesSection add_purchase_lines_section(QDialog* dialog, QVBoxLayout* layout, DatabaseService& db,
                                                const QString& title);
