#pragma once

#include "services/purchase/purchase_orders.h"
#include "storage/sqlite_connection.h"

#include <QDialog>

#include <optional>

class AttachmentField;
class DatabaseService;
class PurchaseLineGrid;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The purchase order dialog: "Add Purchase Order", or "Edit Purchase Order" for a stored order
// (a record with `id`). OK checks the input, asks about lines without a nominal code and saves
// while the dialog is open, so a refusal or a failed save (a number in use) keeps what was typed.
class PurchaseOrderDialog : public QDialog {
    Q_OBJECT
public:
    PurchaseOrderDialog(DatabaseService& db, const std::optional<Record>& po, QWidget* parent = nullptr);

    purchase::PurchaseOrderInput collect_input() const;
    // The picked supplier's currency; the home currency while none is picked.
    QString current_currency() const;

    QComboBox* supplier_combo = nullptr;
    QLineEdit* po_number_input = nullptr;
    QLineEdit* po_date_input = nullptr;
    QLineEdit* expected_date_input = nullptr;
    QLineEdit* reference_input = nullptr;
    AttachmentField* attachment = nullptr;
    PurchaseLineGrid* lines_table = nullptr;
    QPushButton* add_line_btn = nullptr;
    QLabel* total_label = nullptr;
    QPushButton* ok_button = nullptr;

    // What the save came to, once the dialog was accepted.
    purchase::PurchaseOrderSave saved;

public slots:
    void accept() override;

private:
    void _build_form();
    void _load_order(qint64 po_id);
    void _on_supplier_changed();
    void _update_total();

    DatabaseService& db_;
    std::optional<qint64> po_id_;
    QString home_;
    QVector<purchase::SupplierChoice> suppliers_;
    // The opening "Subtotal | Total" line gives way to "Total:" once a row is filled or changed.
    bool rows_touched_ = false;
};
