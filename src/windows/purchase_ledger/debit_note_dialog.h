#pragma once

#include "services/purchase/debit_notes.h"
#include "storage/sqlite_connection.h"

#include <QDialog>

#include <optional>

class DatabaseService;
class PurchaseLineGrid;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The debit note dialog: "Add Debit Note" (alone, or from a bill whose lines it copies as they
// are), or "Edit Debit Note" for a stored note (a record with `id`). The note's currency follows
// the picked bill, else the picked supplier. OK checks the input, asks about lines without a
// nominal code and saves while the dialog is open, so a refused date keeps what was typed.
class DebitNoteDialog : public QDialog {
    Q_OBJECT
public:
    DebitNoteDialog(DatabaseService& db, const std::optional<Record>& debit_note, const std::optional<Record>& bill,
                    QWidget* parent = nullptr);

    purchase::DebitNoteInput collect_input() const;
    // The currency by the picked bill and supplier (their rule); the home currency with neither.
    QString current_currency() const;

    QComboBox* supplier_combo = nullptr;
    QComboBox* bill_combo = nullptr;
    QLineEdit* debit_note_number_input = nullptr;
    QLineEdit* date_input = nullptr;
    QLineEdit* reason_input = nullptr;
    PurchaseLineGrid* lines_table = nullptr;
    QPushButton* add_line_btn = nullptr;
    QLabel* total_label = nullptr;
    QPushButton* ok_button = nullptr;

    // What the save came to, once the dialog was accepted.
    purchase::DebitNoteSave saved;

public slots:
    void accept() override;

private:
    void _build_form();
    // The picked supplier's bills, "-- None --" first and picked.
    void _fill_bills();
    void _pick(QComboBox* combo, const QVariant& id);
    std::optional<qint64> _picked(const QComboBox* combo) const;
    void _put_lines(const Records& lines);
    Records _bill_lines(qint64 bill_id) const;
    // Sign and catalogue prices of the currency the picks give.
    void _apply_currency();
    void _on_supplier_changed();
    void _on_bill_changed();
    void _update_total();

    DatabaseService& db_;
    std::optional<qint64> debit_note_id_;
    QVector<purchase::SupplierChoice> suppliers_;
};
