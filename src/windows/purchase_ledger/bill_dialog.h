#pragma once

#include "services/purchase/bill_entry.h"
#include "storage/sqlite_connection.h"

#include <QDialog>

#include <optional>

class DatabaseService;
class AttachmentField;
class PurchaseLineGrid;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The bill dialog: "Add Bill" for a new bill or a copy (a record without `id`, with the lines to
// copy), "Edit Bill" for a stored one (a record with `id`). OK checks the input, asks about
// lines without a nominal code and saves while the dialog is still open, so a refused or failed
// save keeps everything typed; the dialog closes only on a successful save.
class BillDialog : public QDialog {
    Q_OBJECT
public:
    BillDialog(DatabaseService& db, const std::optional<Record>& bill, const Records& lines_to_copy,
               const QString& user_name, QWidget* parent = nullptr);

    // What the dialog holds, as the save takes it.
    purchase::BillInput collect_input() const;
    // The currency of the picked supplier; the home currency while none is picked.
    QString current_currency() const;

    QComboBox* supplier_combo = nullptr;
    QLineEdit* bill_number_input = nullptr;
    QLineEdit* bill_date_input = nullptr;
    QLineEdit* due_date_input = nullptr;
    QLineEdit* reference_input = nullptr;
    AttachmentField* attachment = nullptr;
    QLineEdit* attachment_input = nullptr;
    QPushButton* browse_button = nullptr;
    QPushButton* clear_attachment_button = nullptr;
    PurchaseLineGrid* lines_table = nullptr;
    QPushButton* add_line_btn = nullptr;
    QLabel* total_label = nullptr;
    // Says which stored rate is used while rates cannot be fetched; hidden otherwise.
    QLabel* rate_notice_label = nullptr;
    QPushButton* ok_button = nullptr;

    // What the save came to, once the dialog was accepted.
    purchase::BillSaveResult saved;

public slots:
    void accept() override;

private:
    void _build_form();
    void _load_record(const Record& bill, const Records& lines);
    void _on_supplier_changed();
    void _update_rate_notice();
    void update_due_from_bill_date();
    void _update_total();

    DatabaseService& db_;
    QString user_name_;
    std::optional<qint64> bill_id_;
    QString home_;
    QVector<purchase::SupplierChoice> suppliers_;
};
