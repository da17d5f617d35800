/*
 * Lists the debit notes in a searchable table with buttons on each row. Loading reads the rows
 * from the purchase service into the model, which supplies the texts, the sort keys and the state
 * of the buttons. A click comes back as a record index and a button number, and _act turns it into
 * a signal. The tab changes no note itself; whoever receives the signals does the work and asks
 * for a new load.
 */
#include "windows/purchase_ledger/debit_notes_tab.h"

#include "core/console.h"
#include "core/error_text.h"
#include "services/purchase/debit_notes.h"
#include "storage/database.h"
#include "widgets/action_buttons_delegate.h"
#include "widgets/action_list_model.h"
#include "widgets/column_fit.h"
#include "windows/base_page.h"
#include "windows/page_style.h"
#include "windows/purchase_ledger/purchase_tab_parts.h"
#include "windows/trade_ledgers/document_tab_parts.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The order has to match the titles given to the model's constructor. The export in
// csv_exchange.cpp also counts on it, with Date as 4 and Total as 5.
enum Column { SerialNo, Number, Bill, Supplier, Date, Total, Status, Actions };
// These numbers index the button list in the tab's constructor and the lists in actions_data, so
// all three must keep the same order.
enum Button { Edit, Preview, Delete, Reverse };

}  // namespace

// The notes of a load, newest first, with their actions by status: a reversed note is only
// previewed; an applied one is reversed rather than edited.
class DebitNoteListModel : public ActionListModel {
public:
    explicit DebitNoteListModel(QObject* parent)
        : ActionListModel({QStringLiteral("S/No"), QStringLiteral("Debit Note #"), QStringLiteral("Bill #"),
                           QStringLiteral("Supplier"), QStringLiteral("Date"), QStringLiteral("Total"),
                           QStringLiteral("Status"), QStringLiteral("Actions")},
                          parent)
    {
        // The base class looks after this column, which is why text() has no case for it.
        set_serial_column(SerialNo);
    }

    void set_notes(QVector<purchase::DebitNoteRow> notes)
    {
        // The new notes and their count change inside one reset, so a view does not read old row
        // numbers against the new list.
        beginResetModel();
        notes_ = std::move(notes);
        show_records(notes_.size());
        endResetModel();
    }
    // The reference is good only until the next set_notes, which replaces the whole list.
    const purchase::DebitNoteRow& note(int record) const { return notes_.at(record); }

protected:
    QString text(int record, int column) const override
    {
        const purchase::DebitNoteRow& note = notes_.at(record);
        switch (column) {
        case Number:
            return note.debit_note_number;
        case Bill:
            return note.bill_number;
        case Supplier:
            return note.supplier_text;
        case Date:
            return purchase_date_display(note.debit_note_date);
        case Total:
            return note.total_text();
        case Status:
            return note.status;
        default:
            return QString();
        }
    }

    // Dates and totals sort by their stored values, because shown text would put 10.00 before
    // 9.00. The remaining columns use the base class's key.
    QVariant sort_key(int record, int column) const override
    {
        if (column == Date)
            return notes_.at(record).debit_note_date;
        if (column == Total)
            return notes_.at(record).total;
        return ActionListModel::sort_key(record, column);
    }

    QVariant actions_data(int record, int role) const override
    {
        const QString& status = notes_.at(record).status;
        const bool applied = purchase::is_applied_debit_note_status(status);
        switch (role) {
        case ActionButtonsDelegate::VisibleRole:
            // The entries stand for Edit, Preview, Delete and Reverse. A reversed note shows
            // Preview alone, an applied one shows all four, and any other shows all but Reverse.
            if (status == QLatin1String("Reversed"))
                return QVariantList{false, true, false, false};
            return QVariantList{true, true, true, applied};
        case ActionButtonsDelegate::EnabledRole:
            // Edit stays visible on an applied note but cannot be pressed, and the tooltip says
            // why. Delete stays enabled there; DebitNoteActions checks for a refusal before
            // deleting.
            return QVariantList{!applied, true, true, true};
        case ActionButtonsDelegate::ToolTipsRole:
            // The single entry belongs to the first button, Edit.
            if (applied)
                return QStringList{QStringLiteral("Cannot edit - debit note has been applied")};
            return QVariant();
        default:
            return QVariant();
        }
    }

private:
    QVector<purchase::DebitNoteRow> notes_;
};

DebitNotesTab::DebitNotesTab(BasePage& page) : page(page)
{
    const DocumentTabTop top =
        document_tab_top(this, QStringLiteral("Add Debit Note"), QStringLiteral("Search debit notes..."));
    connect(top.add, &QPushButton::clicked, this, [this] { emit add_requested(); });
    debit_note_search_input = top.search;
    connect(debit_note_search_input, &QLineEdit::textChanged, this, [this] { filter_debit_notes(); });
    debit_notes_table = document_list_table();
    debit_note_model = new DebitNoteListModel(this);
    const QString black = QStringLiteral("#000000");
    ActionButtonsDelegate::Button reverse{QStringLiteral("Reverse"), QStringLiteral("#e74c3c")};
    reverse.bold = true;
    // The buttons are given in the order of the Button enum, as the callback passes back only a
    // position. The note is looked up at the moment of the click, from the list then loaded.
    show_action_list(debit_notes_table, debit_note_model,
                     {{QStringLiteral("Edit"), QStringLiteral("#f39c12"), QString(), black, false, false,
                       QStringLiteral("#bdc3c7"), QStringLiteral("#7f8c8d")},
                      {QStringLiteral("Preview"), QStringLiteral("#3498db"), QString(), black},
                      {QStringLiteral("Delete"), QStringLiteral("#e74c3c"), QString(), black},
                      reverse},
                     this, [this](int record, int button) { _act(debit_note_model->note(record), button); });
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
    // Runs after a failed load too: notes is then still empty, so the table is cleared and does
    // not keep rows from an earlier load.
    debit_note_model->set_notes(std::move(notes));
    // Where the room runs out the supplier gives way, the status never: the figures and the
    // buttons stay in sight, and the supplier takes any room left over.
    fit_columns_in_view(debit_notes_table, {Supplier}, Supplier);
}

void DebitNotesTab::_act(const purchase::DebitNoteRow& note, int button)
{
    // The values are copied before any signal goes out, because a receiver may reload the list and
    // so replace the note this reference points to. Do not read note after an emit. A note without
    // a bill carries a null bill_id.
    const Record record{{QStringLiteral("id"), note.id},
                        {QStringLiteral("debit_note_number"), note.debit_note_number},
                        {QStringLiteral("bill_id"), note.bill_id ? QVariant(*note.bill_id) : QVariant()}};
    switch (button) {
    case Edit:
        emit edit_requested(record);
        break;
    case Preview:
        emit preview_requested(record);
        break;
    case Delete:
        emit delete_requested(note.id);
        break;
    case Reverse:
        emit reverse_requested(record);
        break;
    default:
        break;
    }
}

// Searching works on the notes already loaded and does not query the database.
void DebitNotesTab::filter_debit_notes() { debit_note_model->set_search(debit_note_search_input->text()); }

// Columns are positions in the Column enum, so 1 to 6 asks for the number through to the status.
// The rows come in the order on show, not in the order loaded.
QVector<QStringList> DebitNotesTab::listed_texts(const QVector<int>& columns) const
{
    return debit_note_model->texts_in_shown_order(columns);
}

int DebitNotesTab::listed_count() const { return debit_note_model->record_count(); }
