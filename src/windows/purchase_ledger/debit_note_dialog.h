#pragma once

#include "services/purchase/debit_notes.h"
#include "storage/sqlite_connection.h"

#include "windows/trade_ledgers/line_grid_document_dialog.h"

#include <optional>

class DatabaseService;
class QComboBox;
class QLineEdit;

namespace testing_support {
class PurchaseDialogsDriver;
}

// The debit note dialog: "Add Debit Note" (alone, or from a bill whose lines it copies as they
// are), or "Edit Debit Note" for a stored note (a record with `id`). Its own rules: the bill it
// is linked to (the supplier's bills offered, the bill's lines copied), its currency (the picked
// bill's, else the picked supplier's), and OK asks about lines without a nominal code.
class DebitNoteDialog : public LineGridDocumentDialog {
    Q_OBJECT
public:
    DebitNoteDialog(DatabaseService& db, const std::optional<Record>& debit_note, const std::optional<Record>& bill,
                    QWidget* parent = nullptr);

    purchase::DebitNoteInput collect_input() const;
    // The currency by the picked bill and supplier (their rule); the home currency with neither.
    QString current_currency() const;

    // What the save came to, once the dialog was accepted.
    purchase::DebitNoteSave saved;

protected:
    bool _check_and_save() override;

private:
    friend class testing_support::PurchaseDialogsDriver;

    QComboBox* supplier_combo = nullptr;
    QComboBox* bill_combo = nullptr;
    QLineEdit* debit_note_number_input = nullptr;
    QLineEdit* date_input = nullptr;
    QLineEdit* reason_input = nullptr;

    void _build_form();
    // The picked supplier's bills, "-- None --" first and picked.
    void _fill_bills();
    void _pick(QComboBox* combo, const QVariant& id);
    void _put_lines(const Records& lines);
    Records _bill_lines(qint64 bill_id) const;
    // Sign and catalogue prices of the currency the picks give.
    void _apply_currency();
    void _on_supplier_changed();
    void _on_bill_changed();
    void _update_total();

    std::optional<qint64> debit_note_id_;
    QVector<purchase::SupplierChoice> suppliers_;
};
