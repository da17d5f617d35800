#pragma once

#include "services/purchase/bill_entry.h"
#include "storage/sqlite_connection.h"
#include "windows/trade_ledgers/line_grid_document_dialog.h"

#include <optional>

class DatabaseService;
class QComboBox;
class QLabel;
class QLineEdit;

namespace testing_support {
class PurchaseDialogsDriver;
}

// The bill dialog: "Add Bill" for a new bill or a copy (a record without `id`, with the lines to
// copy), "Edit Bill" for a stored one (a record with `id`). Its own rules: the due date follows
// the bill date, a file may be attached, a notice tells which stored rate is used while rates
// cannot be fetched, and OK asks about lines without a nominal code before saving.
class BillDialog : public LineGridDocumentDialog {
    Q_OBJECT
public:
    BillDialog(DatabaseService& db, const std::optional<Record>& bill, const Records& lines_to_copy,
               const QString& user_name, QWidget* parent = nullptr);

    // What the dialog holds, as the save takes it.
    purchase::BillInput collect_input() const;
    // The currency of the picked supplier; the home currency while none is picked.
    QString current_currency() const;

    // What the save came to, once the dialog was accepted.
    purchase::BillSaveResult saved;

protected:
    bool _check_and_save() override;

private:
    friend class testing_support::PurchaseDialogsDriver;

    QComboBox* supplier_combo = nullptr;
    QLineEdit* bill_number_input = nullptr;
    QLineEdit* bill_date_input = nullptr;
    QLineEdit* due_date_input = nullptr;
    // Says which stored rate is used while rates cannot be fetched; hidden otherwise.
    QLabel* rate_notice_label = nullptr;

    void _build_form();
    void _load_record(const Record& bill, const Records& lines);
    void _on_supplier_changed();
    void _update_rate_notice();
    void update_due_from_bill_date();
    void _update_total();

    QString user_name_;
    std::optional<qint64> bill_id_;
    QString home_;
    QVector<purchase::SupplierChoice> suppliers_;
};
