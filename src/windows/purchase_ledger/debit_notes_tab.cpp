#include "windows/purchase_ledger/debit_notes_tab.h"

#include "core/console.h"
#include "core/error_text.h"
#include "services/purchase/debit_notes.h"
#include "storage/database.h"
#include "windows/base_page.h"
#include "windows/page_style.h"
#include "windows/purchase_ledger/purchase_tab_parts.h"
#include "windows/trade_ledgers/document_tab_parts.h"
#include "widgets/column_fit.h"

#include <QHeaderView>
#include <QPushButton>
#include <QLineEdit>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const QString kGreyedButton = QStringLiteral("QPushButton { font-size: 10px; padding: 2px 8px; "
                                             "background-color: #bdc3c7; color: #7f8c8d; }");

}  // namespace

DebitNotesTab::DebitNotesTab(BasePage& page) : page(page)
{
    const DocumentTabTop top =
        document_tab_top(this, QStringLiteral("Add Debit Note"), QStringLiteral("Search debit notes..."));
    connect(top.add, &QPushButton::clicked, this, [this] { emit add_requested(); });
    debit_note_search_input = top.search;
    connect(debit_note_search_input, &QLineEdit::textChanged, this, [this] { filter_debit_notes(); });
    debit_notes_table = document_list_table();
    top.layout->addWidget(debit_notes_table);
}

void DebitNotesTab::load_debit_notes()
{
    QVector<purchase::DebitNoteRow> notes;
    try {
        notes = purchase::load_debit_note_rows(*page.db);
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
                                   note.supplier_text,       purchase_date_display(note.debit_note_date),
                                   note.total_text,          note.status};
        for (int column = 0; column < cells.size(); ++column) {
            auto* item = new QTableWidgetItem(cells.at(column));
            item->setToolTip(cells.at(column));
            debit_notes_table->setItem(row, column, item);
        }
        debit_notes_table->setCellWidget(row, 7, _debit_note_actions(note));
    }
    debit_notes_table->horizontalHeader()->setStretchLastSection(true);
    // The supplier and the status give way first where the room runs out: the buttons stay in sight.
    fit_columns_in_view(debit_notes_table, {3, 6});
    debit_notes_table->setUpdatesEnabled(true);
    filter_debit_notes();
}

QWidget* DebitNotesTab::_debit_note_actions(const purchase::DebitNoteRow& note)
{
    Record record{{QStringLiteral("id"), note.id},
                  {QStringLiteral("debit_note_number"), note.debit_note_number},
                  {QStringLiteral("bill_id"), note.bill_id ? QVariant(*note.bill_id) : QVariant()}};
    QPushButton* preview = make_action_button(QStringLiteral("Preview"), QStringLiteral("#3498db"));
    connect(preview, &QPushButton::clicked, this, [this, record] { emit preview_requested(record); });
    if (note.status == QLatin1String("Reversed"))
        return action_cell({preview});
    QPushButton* edit = make_action_button(QStringLiteral("Edit"), QStringLiteral("#f39c12"));
    connect(edit, &QPushButton::clicked, this, [this, record] { emit edit_requested(record); });
    QPushButton* remove = make_action_button(QStringLiteral("Delete"), QStringLiteral("#e74c3c"));
    const qint64 id = note.id;
    connect(remove, &QPushButton::clicked, this, [this, id] { emit delete_requested(id); });
    if (!purchase::is_applied_debit_note_status(note.status))
        return action_cell({edit, preview, remove});
    edit->setEnabled(false);
    edit->setStyleSheet(kGreyedButton);
    edit->setToolTip(QStringLiteral("Cannot edit - debit note has been applied"));
    QPushButton* reverse = make_action_button(QStringLiteral("Reverse"), QStringLiteral("#e74c3c"));
    reverse->setStyleSheet(reverse->styleSheet() + QStringLiteral(" QPushButton { color: white; font-weight: bold; }"));
    connect(reverse, &QPushButton::clicked, this, [this, record] { emit reverse_requested(record); });
    return action_cell({edit, preview, remove, reverse});
}

void DebitNotesTab::filter_debit_notes()
{
    filter_table_rows(debit_notes_table, debit_note_search_input->text());
}
