// The Debit Notes tab: the list with its actions by status, and the note operations that act on
// one note (application, reversal, deletion).
#include "windows/purchase_ledger/purchase_ledger_page.h"

#include "core/console.h"
#include "core/error_text.h"
#include "documents/user_interaction.h"
#include "services/purchase/debit_notes.h"
#include "storage/database.h"
#include "windows/page_style.h"
#include "windows/purchase_ledger/debit_note_dialog.h"
#include "widgets/column_fit.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>

namespace {

const QString kGreyedButton = QStringLiteral("QPushButton { font-size: 10px; padding: 2px 8px; "
                                             "background-color: #bdc3c7; color: #7f8c8d; }");

}  // namespace

void PurchaseLedgerPage::load_debit_notes()
{
    QVector<purchase::DebitNoteRow> notes;
    try {
        notes = purchase::load_debit_note_rows(*db);
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error loading debit notes: ") + error_text(error));
    }
    debit_notes_table->setSortingEnabled(false);
    debit_notes_table->setUpdatesEnabled(false);
    debit_notes_table->clear();
    debit_notes_table->setColumnCount(8);
    debit_notes_table->setHorizontalHeaderLabels({QStringLiteral("S/No"), QStringLiteral("Debit Note #"),
                                                  QStringLiteral("Bill #"), QStringLiteral("Supplier"),
                                                  QStringLiteral("Date"), QStringLiteral("Total"),
                                                  QStringLiteral("Status"), QStringLiteral("Actions")});
    debit_notes_table->setRowCount(notes.size());
    for (int row = 0; row < notes.size(); ++row) {
        const purchase::DebitNoteRow& note = notes.at(row);
        const QStringList cells = {QString::number(row + 1), note.debit_note_number, note.bill_number,
                                   note.supplier_text,       _format_date_display(note.debit_note_date),
                                   note.total_text,          note.status};
        for (int column = 0; column < cells.size(); ++column)
            debit_notes_table->setItem(row, column, new QTableWidgetItem(cells.at(column)));
        debit_notes_table->setCellWidget(row, 7, _debit_note_actions(note));
    }
    debit_notes_table->resizeColumnsToContents();
    // "S/No" and its numbers whole, however many rows.
    fit_columns_to_contents(debit_notes_table->horizontalHeader(), {0});
    debit_notes_table->horizontalHeader()->setStretchLastSection(true);
    debit_notes_table->setUpdatesEnabled(true);
    filter_debit_notes();
}

QWidget* PurchaseLedgerPage::_debit_note_actions(const purchase::DebitNoteRow& note)
{
    Record record{{QStringLiteral("id"), note.id},
                  {QStringLiteral("debit_note_number"), note.debit_note_number},
                  {QStringLiteral("bill_id"), note.bill_id ? QVariant(*note.bill_id) : QVariant()}};
    QPushButton* preview = make_action_button(QStringLiteral("Preview"), QStringLiteral("#3498db"));
    connect(preview, &QPushButton::clicked, this, [this, record] { preview_debit_note(record); });
    if (note.status == QLatin1String("Reversed"))
        return action_cell({preview});
    QPushButton* edit = make_action_button(QStringLiteral("Edit"), QStringLiteral("#f39c12"));
    connect(edit, &QPushButton::clicked, this, [this, record] { show_add_debit_note_dialog(record); });
    QPushButton* remove = make_action_button(QStringLiteral("Delete"), QStringLiteral("#e74c3c"));
    const qint64 id = note.id;
    connect(remove, &QPushButton::clicked, this, [this, id] { delete_debit_note(id); });
    if (!purchase::is_applied_debit_note_status(note.status))
        return action_cell({edit, preview, remove});
    edit->setEnabled(false);
    edit->setStyleSheet(kGreyedButton);
    edit->setToolTip(QStringLiteral("Cannot edit - debit note has been applied"));
    QPushButton* reverse = make_action_button(QStringLiteral("Reverse"), QStringLiteral("#e74c3c"));
    reverse->setStyleSheet(reverse->styleSheet() + QStringLiteral(" QPushButton { color: white; font-weight: bold; }"));
    connect(reverse, &QPushButton::clicked, this, [this, record] { reverse_debit_note(record); });
    return action_cell({edit, preview, remove, reverse});
}

void PurchaseLedgerPage::filter_debit_notes()
{
    filter_table_rows(debit_notes_table, debit_note_search_input->text());
}

void PurchaseLedgerPage::apply_debit_note_to_bill(const Record& debit_note)
{
    if (!ensure_can_modify())
        return;
    const purchase::DebitNoteApplication result =
        purchase::apply_debit_note_to_bill(*db, debit_note.value(QStringLiteral("id")).toLongLong());
    show_user_message(this, result.message);
    if (!result.ok)
        return;
    load_debit_notes();
    load_bills();
}

void PurchaseLedgerPage::reverse_debit_note(const Record& debit_note)
{
    if (!ensure_can_modify())
        return;
    const qint64 id = debit_note.value(QStringLiteral("id")).toLongLong();
    try {
        if (const std::optional<UserMessage> refusal = purchase::debit_note_reversal_refusal(*db, id)) {
            show_user_message(this, *refusal);
            return;
        }
        if (!user_interaction().ask_yes_no(
                this, QStringLiteral("Reverse Debit Note"),
                purchase::reverse_debit_note_question(debit_note.value(QStringLiteral("debit_note_number")).toString())))
            return;
        const purchase::DebitNoteReversal result = purchase::reverse_debit_note(*db, id);
        show_user_message(this, result.message);
        if (!result.ok)
            return;
    } catch (const std::exception& error) {
        user_interaction().critical(this, QStringLiteral("Error"),
                                    QStringLiteral("Failed to reverse debit note:\n") + error_text(error));
        return;
    }
    load_debit_notes();
    load_bills();
}

void PurchaseLedgerPage::delete_debit_note(qint64 debit_note_id)
{
    if (!ensure_can_modify())
        return;
    try {
        if (const std::optional<UserMessage> refusal = purchase::debit_note_deletion_refusal(*db, debit_note_id)) {
            show_user_message(this, *refusal);
            return;
        }
        if (!user_interaction().ask_yes_no(this, QStringLiteral("Delete Debit Note"),
                                           QStringLiteral("Are you sure you want to delete this debit note?")))
            return;
        purchase::soft_delete_debit_note(*db, debit_note_id);
    } catch (const std::exception& error) {
        user_interaction().critical(this, QStringLiteral("Error"),
                                    QStringLiteral("Failed to delete debit note:\n") + error_text(error));
        return;
    }
    load_debit_notes();
}

void PurchaseLedgerPage::show_add_debit_note_dialog() { show_add_debit_note_dialog(std::nullopt); }

void PurchaseLedgerPage::show_add_debit_note_dialog(const std::optional<Record>& debit_note,
                                                    const std::optional<Record>& bill)
{
    if (!ensure_can_modify())
        return;
    try {
        DebitNoteDialog dialog(*db, debit_note, bill, this);
        if (dialog.exec() != QDialog::Accepted)
            return;
        show_user_message(this, dialog.saved.message);
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error saving debit note: ") + error_text(error));
        user_interaction().critical(this, QStringLiteral("Error"),
                                    QStringLiteral("Failed to save debit note:\n") + error_text(error) +
                                        QStringLiteral("\n\nCheck console for full details."));
        return;
    }
    load_debit_notes();
    load_bills();
}

void PurchaseLedgerPage::create_debit_note_from_bill(const Record& bill) { show_add_debit_note_dialog(std::nullopt, bill); }
