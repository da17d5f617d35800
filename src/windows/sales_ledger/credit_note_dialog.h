#pragma once

#include "services/sales/credit_note_entry.h"

#include <QDialog>

#include <optional>

class DatabaseService;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class SalesLineGrid;

// The credit-note dialog: "Add Credit Note" for a new note (from nothing, or from an invoice
// whose lines it copies), "Edit Credit Note" for a stored one. OK checks and saves while the
// dialog is open, so a refused or failed save keeps everything typed; it closes only once saved.
class CreditNoteDialog : public QDialog {
    Q_OBJECT
public:
    CreditNoteDialog(DatabaseService& db, const std::optional<Record>& credit_note,
                     const std::optional<Record>& invoice, const QString& user_name, QWidget* parent = nullptr);

    // What the dialog holds, as the save takes it.
    sales::CreditNoteInput collect_input() const;

    QComboBox* customer_combo = nullptr;
    QComboBox* invoice_combo = nullptr;
    QLineEdit* credit_note_number_input = nullptr;
    QLineEdit* date_input = nullptr;
    QLineEdit* reason_input = nullptr;
    SalesLineGrid* lines_table = nullptr;
    QPushButton* add_line_btn = nullptr;
    QLabel* total_label = nullptr;
    QPushButton* ok_button = nullptr;

    // What the save came to, once the dialog was accepted.
    sales::CreditNoteSaveResult saved;

public slots:
    void accept() override;

private:
    std::optional<qint64> _chosen_invoice() const;
    QString _currency() const;
    // Refills the invoice list for the chosen customer, "-- None --" chosen.
    void _fill_invoices();
    void _on_invoice_changed();
    // Rows copied from stored lines: the edited note's, or what an invoice proposes.
    void _copy_lines(const Records& lines);
    void _update_total();

    DatabaseService& db_;
    QString user_name_;
    std::optional<qint64> credit_note_id_;
    std::optional<qint64> opened_from_invoice_id_;
    // While the dialog is filled, customer and invoice changes leave the lines alone.
    bool building_ = true;
};
