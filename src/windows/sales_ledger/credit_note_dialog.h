#pragma once

#include "services/sales/credit_note_entry.h"

#include "windows/trade_ledgers/line_grid_document_dialog.h"

#include <optional>

class DatabaseService;
class QComboBox;
class QLineEdit;

namespace testing_support {
class SalesDialogsDriver;
}

// The credit-note dialog: "Add Credit Note" for a new note (from nothing, or from an invoice
// whose lines it copies), "Edit Credit Note" for a stored one. Its own rules: the invoice it is
// linked to (the customer's invoices offered, the invoice's lines proposed), its currency, and
// the question before crediting more than the invoice owes.
class CreditNoteDialog : public LineGridDocumentDialog {
    Q_OBJECT
public:
    CreditNoteDialog(DatabaseService& db, const std::optional<Record>& credit_note,
                     const std::optional<Record>& invoice, const QString& user_name, QWidget* parent = nullptr);

    // What the dialog holds, as the save takes it.
    sales::CreditNoteInput collect_input() const;

    // What the save came to, once the dialog was accepted.
    sales::CreditNoteSaveResult saved;

protected:
    bool _check_and_save() override;

private:
    friend class testing_support::SalesDialogsDriver;

    QComboBox* customer_combo = nullptr;
    QComboBox* invoice_combo = nullptr;
    QLineEdit* credit_note_number_input = nullptr;
    QLineEdit* date_input = nullptr;
    QLineEdit* reason_input = nullptr;

    std::optional<qint64> _chosen_invoice() const;
    QString _currency() const;
    // Refills the invoice list for the chosen customer, "-- None --" chosen.
    void _fill_invoices();
    void _on_invoice_changed();
    // Rows copied from stored lines: the edited note's, or what an invoice proposes.
    void _copy_lines(const Records& lines);
    void _update_total();

    QString user_name_;
    std::optional<qint64> credit_note_id_;
    std::optional<qint64> opened_from_invoice_id_;
    // While the dialog is filled, customer and invoice changes leave the lines alone.
    bool building_ = true;
};
