#pragma once

#include "services/purchase/purchase_orders.h"
#include "storage/sqlite_connection.h"

#include "windows/trade_ledgers/line_grid_document_dialog.h"

#include <optional>

class DatabaseService;
class QComboBox;
class QLineEdit;

namespace testing_support {
class PurchaseDialogsDriver;
}

// The purchase order dialog: "Add Purchase Order", or "Edit Purchase Order" for a stored order
// (a record with `id`). Its own rules: the number is typed or left to the save, the expected
// date follows the order date, a file may be attached, a stored line keeps an account outside
// the list, and OK asks about lines without a nominal code before saving.
class PurchaseOrderDialog : public LineGridDocumentDialog {
    Q_OBJECT
public:
    PurchaseOrderDialog(DatabaseService& db, const std::optional<Record>& po, QWidget* parent = nullptr);

    purchase::PurchaseOrderInput collect_input() const;
    // The picked supplier's currency; the home currency while none is picked.
    QString current_currency() const;

    // What the save came to, once the dialog was accepted.
    purchase::PurchaseOrderSave saved;

protected:
    bool _check_and_save() override;

private:
    friend class testing_support::PurchaseDialogsDriver;

    QComboBox* supplier_combo = nullptr;
    QLineEdit* po_number_input = nullptr;
    QLineEdit* po_date_input = nullptr;
    QLineEdit* expected_date_input = nullptr;

    void _build_form();
    void _load_order(qint64 po_id);
    void _on_supplier_changed();
    void _update_total();

    std::optional<qint64> po_id_;
    QString home_;
    QVector<purchase::SupplierChoice> suppliers_;
    // The opening "Subtotal | Total" line gives way to "Total:" once a row is filled or changed.
    bool rows_touched_ = false;
};
