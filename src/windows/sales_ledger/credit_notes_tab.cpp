/*
 * Shows the stored credit notes as a list that can be searched, ticked and sorted, and turns a
 * click on a row's button into a signal carrying the note's record. A load runs the journal repair
 * first, then reads the whole list into all_credit_notes; each filter pass works from that copy
 * and starts with no ticks. A tick changes the tab's set of selected ids, after which the model is
 * told to refresh and the running total is redone. The model derives each row's buttons from the
 * state the sales service gives for the note.
 */
#include "windows/sales_ledger/credit_notes_tab.h"

#include "core/console.h"
#include "core/dates.h"
#include "core/error_text.h"
#include "documents/user_interaction.h"
#include "services/sales/credit_note_entry.h"
#include "storage/database.h"
#include "storage/money.h"
#include "storage/opening_state.h"
#include "widgets/action_buttons_delegate.h"
#include "widgets/column_fit.h"
#include "widgets/tick_box_delegate.h"
#include "windows/base_page.h"
#include "windows/page_style.h"
#include "windows/sales_ledger/sales_document_tab_parts.h"

#include <QCheckBox>
#include <QColor>
#include <QFont>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace {

// The values are positions. Column must follow the header texts given in the model's constructor,
// and Button the list of buttons in _prepare_credit_notes_table as well as the flags in
// actions_data. A new entry has to be added at the same place in all of them.
enum Column { Tick, SerialNo, Number, Invoice, Customer, Date, Total, Status, Actions };
enum Button { Edit, Preview, Apply, Reverse, Locked };

}  // namespace

// The credit notes the search and dates leave, ticked from the tab's selection, with the buttons
// of their state; a reversed note's status in bold red.
class CreditNoteListModel : public SalesDocumentListModel<sales::CreditNoteListEntry> {
public:
    CreditNoteListModel(const QSet<qint64>& ticks, QObject* parent)
        : SalesDocumentListModel({QString(), QStringLiteral("S/No"), QStringLiteral("Credit Note #"),
                                  QStringLiteral("Invoice #"), QStringLiteral("Customer"), QStringLiteral("Date"),
                                  QStringLiteral("Total"), QStringLiteral("Status"), QStringLiteral("Actions")},
                                 parent)
    {
        set_ticks(ticks);
        set_serial_column(SerialNo);
    }

protected:
    // Tick, S/No and Actions have no text of their own here and fall to the default.
    QString text(int record, int column) const override
    {
        const sales::CreditNoteListEntry& note = entry(record);
        switch (column) {
        case Number:
            return note.credit_note_number;
        case Invoice:
            return note.invoice_number;
        case Customer:
            return sales::customer_shown(note.customer_code, note.customer_name);
        case Date:
            return shown_stored_date(note.credit_note_date);
        case Total:
            // Each total carries the sign of its own note's currency, so one list can show several
            // currencies.
            return format_money(note.total, sign_of(note.currency));
        case Status:
            return sales::credit_note_shown_status(note.status);
        default:
            return QString();
        }
    }

    // Date and Total sort on the stored values instead of the shown text. As text, 100.00 would
    // come before 90.00.
    QVariant sort_key(int record, int column) const override
    {
        if (column == Date)
            return entry(record).credit_note_date;
        if (column == Total)
            return entry(record).total;
        return ActionListModel::sort_key(record, column);
    }

    QVariant text_style(int record, int column, int role) const override
    {
        // Tests the stored status, not the wording shown in the column. The empty value returned
        // for other cells and roles leaves their usual look.
        if (column != Status || entry(record).status != QLatin1String("Reversed"))
            return QVariant();
        if (role == Qt::ForegroundRole)
            return QColor(0xe7, 0x4c, 0x3c);
        if (role == Qt::FontRole) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return QVariant();
    }

    // Each list holds one flag per button in the order Edit, Preview, Apply, Reverse, Locked. For
    // an applied note the visible flags are true, true, false, true, false, so Edit, Preview and
    // Reverse appear; the enabled flags then begin with false, which leaves Edit in sight but
    // disabled.
    QVariant actions_data(int record, int role) const override
    {
        const sales::CreditNoteActions actions = sales::credit_note_actions(entry(record));
        if (role == ActionButtonsDelegate::VisibleRole) {
            switch (actions) {
            case sales::CreditNoteActions::Locked:
                return QVariantList{false, true, false, false, true};
            case sales::CreditNoteActions::Applied:
                return QVariantList{true, true, false, true, false};
            case sales::CreditNoteActions::DraftLinked:
                return QVariantList{true, true, true, false, false};
            case sales::CreditNoteActions::Editable:
                return QVariantList{true, true, false, false, false};
            }
        }
        // Only an applied note has a visible button that is disabled, so only it answers the
        // enabled and tooltip roles. The single tooltip belongs to the first button, Edit.
        if (actions != sales::CreditNoteActions::Applied)
            return QVariant();
        if (role == ActionButtonsDelegate::EnabledRole)
            return QVariantList{false, true, true, true, true};
        if (role == ActionButtonsDelegate::ToolTipsRole)
            return QStringList{QStringLiteral("Cannot edit - credit note has been applied")};
        return QVariant();
    }
};

CreditNotesTab::CreditNotesTab(BasePage& page)
    : SalesDocumentListTab(QStringLiteral("Add Credit Note"), QStringLiteral("Search credit notes...")), page(page)
{
    connect(add_button, &QPushButton::clicked, this, [this] { emit add_requested(); });
    // The search and both dates refilter on every change.
    for (QLineEdit* field : {search_input, date_from, date_to})
        connect(field, &QLineEdit::textChanged, this, [this] { filter_credit_notes(); });
    make_table_responsive(document_table);
    _prepare_credit_notes_table();
}

void CreditNotesTab::_prepare_credit_notes_table()
{
    QTableView* table = document_table;
    credit_note_model = new CreditNoteListModel(selected_credit_notes, this);
    const QString black = QStringLiteral("#000000");
    // The button number handed to the lambda is the position in this list. The row is turned into
    // a note id at once, so _act does not depend on where the note stands in the list.
    show_action_list(table, credit_note_model,
                     {{QStringLiteral("Edit"), QStringLiteral("#f39c12"), QString(), black},
                      {QStringLiteral("Preview"), QStringLiteral("#3498db"), QString(), black},
                      {QStringLiteral("Apply"), QStringLiteral("#27ae60"), QString(), black},
                      {QStringLiteral("Reverse"), QStringLiteral("#e74c3c")},
                      {QStringLiteral("🔒 Locked"), QString(), QString(), QString(), true}},
                     this, [this](int record, int button) { _act(credit_note_model->entry(record).id, button); });
    table->setItemDelegateForColumn(Tick, new TickBoxDelegate(table));
    connect(credit_note_model, &CreditNoteListModel::tick_toggled, this, [this](qint64 id, bool ticked) {
        on_credit_note_checkbox_changed(id, ticked ? Qt::Checked : Qt::Unchecked);
    });
    // No column is sorted until the user picks one: the rows show the loading order.
    table->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    // Qt sorts by the header's current indicator as soon as sorting is enabled, which is why the
    // indicator is cleared first.
    table->setSortingEnabled(true);
    QHeaderView* header = table->horizontalHeader();
    // The minimum is lowered before the resize, because the header raises a narrower section to
    // its minimum width.
    header->setMinimumSectionSize(20);
    header->setSectionResizeMode(Tick, QHeaderView::Fixed);
    header->resizeSection(Tick, 20);
}

// Reads the note again by its id, since the listed entry dates from the last load and the note may
// have changed or gone since. A failed read or an empty record ends in a message and no signal.
// Locked matches none of the branches, so clicking it asks for nothing.
void CreditNotesTab::_act(qint64 credit_note_id, int button)
{
    Record credit_note;
    try {
        credit_note = sales::load_credit_note_record(*page.db, credit_note_id);
    } catch (const std::exception& error) {
        user_interaction().critical(this, QStringLiteral("Error"),
                                    QStringLiteral("Failed to load credit note:\n") + error_text(error));
        return;
    }
    if (credit_note.isEmpty()) {
        user_interaction().warning(this, QStringLiteral("Error"), QStringLiteral("Credit note not found."));
        return;
    }
    if (button == Edit)
        emit edit_requested(credit_note);
    else if (button == Preview)
        emit preview_requested(credit_note);
    else if (button == Apply)
        emit apply_requested(credit_note);
    else if (button == Reverse)
        emit reverse_requested(credit_note);
}

void CreditNotesTab::load_credit_notes()
{
    if (!document_table)
        return;
    // The program's own write: an applied note that lacks its journal gets it.
    try {
        DatabaseService& db = *page.db;
        // The lambda returns true when the repair wrote as many journals as its limit allows,
        // which means that more notes may still be waiting. A failure here is only printed, and
        // the list is loaded all the same.
        repair_once_this_opening(db, sales::credit_note_journal_repair, [&db] {
            return sales::repair_credit_note_journals(db).written >= sales::credit_note_repair_limit;
        });
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error auto-fixing credit note journals: ") + error_text(error));
    }
    try {
        all_credit_notes = sales::load_credit_note_list(*page.db);
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error loading credit notes: ") + error_text(error));
        // After a failed load the list is shown empty instead of keeping rows from an earlier
        // load.
        all_credit_notes.clear();
    }
    apply_credit_note_filters();
}

void CreditNotesTab::filter_credit_notes() { apply_credit_note_filters(); }

void CreditNotesTab::apply_credit_note_filters()
{
    // Ticks do not survive a filter pass. Otherwise a note the filter hides would stay selected
    // and count in the total without being seen. With the set empty, the next call hides the
    // running total.
    selected_credit_notes.clear();
    update_cn_running_total();
    credit_note_model->set_entries(all_credit_notes,
                                   sales::filter_credit_note_list(all_credit_notes, search_input->text(),
                                                                  enable_filters_checkbox->isChecked(),
                                                                  date_from->text(), date_to->text()),
                                   list_currency_symbols(*page.db));
    // Where the room runs out the customer gives way, the status never: the figures and the
    // buttons stay in sight, and the customer takes any room left over.
    fit_columns_in_view(document_table, {Customer}, Customer);
    update_cn_running_total();
}

// The set is changed before the model refreshes and the total is redone, as both are meant to show
// the new selection. Ticking a note twice changes nothing, because a set holds each id once.
void CreditNotesTab::on_credit_note_checkbox_changed(qint64 credit_note_id, int state)
{
    if (state == Qt::Checked)
        selected_credit_notes.insert(credit_note_id);
    else
        selected_credit_notes.remove(credit_note_id);
    credit_note_model->refresh_ticks();
    update_cn_running_total();
}

void CreditNotesTab::update_cn_running_total()
{
    if (selected_credit_notes.isEmpty()) {
        running_total_widget->hide();
        return;
    }
    // The total is worked out from the selected ids by the sales service, not added up from the
    // texts in the list.
    _show_selection_strip(*page.db, QStringLiteral("credit note"),
                          [this] { return sales::credit_note_selection_total(*page.db, selected_credit_notes); });
}

QVector<QStringList> CreditNotesTab::listed_texts(const QVector<int>& columns) const
{
    return credit_note_model->texts_in_shown_order(columns);
}

int CreditNotesTab::listed_count() const { return credit_note_model->record_count(); }
