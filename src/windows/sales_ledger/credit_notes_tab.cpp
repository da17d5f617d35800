#include "windows/sales_ledger/credit_notes_tab.h"

#include "core/console.h"
#include "core/error_text.h"
#include "documents/user_interaction.h"
#include "services/sales/credit_note_entry.h"
#include "storage/database.h"
#include "storage/opening_state.h"
#include "storage/money.h"
#include "widgets/action_buttons_delegate.h"
#include "widgets/date_table_widget_item.h"
#include "widgets/tick_box_delegate.h"
#include "windows/base_page.h"
#include "windows/page_style.h"
#include "windows/sales_ledger/sales_document_tab_parts.h"
#include "windows/trade_ledgers/document_tab_parts.h"
#include "widgets/column_fit.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>

namespace {

enum Column { Tick, SerialNo, Number, Invoice, Customer, Date, Total, Status, Actions, ColumnCount };
enum Button { Edit, Preview, Apply, Reverse, Locked };

// The entry's position in `all_credit_notes`, on the row's actions cell: sorting moves rows.
constexpr int kEntryRole = Qt::UserRole + 1;

// The row's buttons: which show and which are greyed for the note's state.
QTableWidgetItem* credit_note_actions_item(const sales::CreditNoteListEntry& entry, int entry_position)
{
    auto* actions = new QTableWidgetItem;
    actions->setData(kEntryRole, entry_position);
    QVariantList visible;
    switch (sales::credit_note_actions(entry)) {
    case sales::CreditNoteActions::Locked:
        visible = {false, true, false, false, true};
        break;
    case sales::CreditNoteActions::Applied:
        visible = {true, true, false, true, false};
        ActionButtonsDelegate::set_button_states(actions, {false, true, true, true, true},
                                                 {QStringLiteral("Cannot edit - credit note has been applied")});
        break;
    case sales::CreditNoteActions::DraftLinked:
        visible = {true, true, true, false, false};
        break;
    case sales::CreditNoteActions::Editable:
        visible = {true, true, false, false, false};
        break;
    }
    actions->setData(ActionButtonsDelegate::VisibleRole, visible);
    return actions;
}

// Every cell of the row but the buttons.
void fill_credit_note_row(QTableWidget* table, int row, const sales::CreditNoteListEntry& entry, bool ticked,
                          const QString& sign, const QFont& bold)
{
    auto* tick = new QTableWidgetItem;
    tick->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    tick->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    tick->setData(Qt::UserRole, entry.id);
    table->setItem(row, Tick, tick);
    auto* serial = new QTableWidgetItem;
    serial->setData(Qt::DisplayRole, row + 1);
    table->setItem(row, SerialNo, serial);
    table->setItem(row, Number, new QTableWidgetItem(entry.credit_note_number));
    table->setItem(row, Invoice, new QTableWidgetItem(entry.invoice_number));
    table->setItem(row, Customer,
                   new QTableWidgetItem(sales::customer_shown(entry.customer_code, entry.customer_name)));
    table->setItem(row, Date, DateTableWidgetItem::from_stored_date(entry.credit_note_date));
    table->setItem(row, Total, new QTableWidgetItem(format_money(entry.total, sign)));
    auto* status = new QTableWidgetItem(sales::credit_note_shown_status(entry.status));
    if (entry.status == QLatin1String("Reversed")) {
        status->setForeground(QColor(QStringLiteral("#e74c3c")));
        status->setFont(bold);
    }
    table->setItem(row, Status, status);
}

}  // namespace

CreditNotesTab::CreditNotesTab(BasePage& page)
    : SalesDocumentListTab(QStringLiteral("Add Credit Note"), QStringLiteral("Search credit notes...")), page(page)
{
    connect(add_button, &QPushButton::clicked, this, [this] { emit add_requested(); });
    // The search and both dates refilter on every change.
    for (QLineEdit* field : {search_input, date_from, date_to})
        connect(field, &QLineEdit::textChanged, this, [this] { filter_credit_notes(); });
    _prepare_credit_notes_table();
    make_table_responsive(document_table);
    measure_few_rows(document_table);
}

void CreditNotesTab::_prepare_credit_notes_table()
{
    QTableWidget* table = document_table;
    table->setColumnCount(ColumnCount);
    table->setHorizontalHeaderLabels({QString(), QStringLiteral("S/No"), QStringLiteral("Credit Note #"),
                                      QStringLiteral("Invoice #"), QStringLiteral("Customer"), QStringLiteral("Date"),
                                      QStringLiteral("Total"), QStringLiteral("Status"), QStringLiteral("Actions")});
    table->verticalHeader()->hide();
    // No column is sorted until the user picks one: the rows show the loading order.
    table->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    table->setItemDelegateForColumn(Tick, new TickBoxDelegate(table));
    auto* actions = new ActionButtonsDelegate(
        {{QStringLiteral("Edit"), QStringLiteral("#f39c12"), QString(), QStringLiteral("#000000")},
         {QStringLiteral("Preview"), QStringLiteral("#3498db"), QString(), QStringLiteral("#000000")},
         {QStringLiteral("Apply"), QStringLiteral("#27ae60"), QString(), QStringLiteral("#000000")},
         {QStringLiteral("Reverse"), QStringLiteral("#e74c3c")},
         {QStringLiteral("🔒 Locked"), QString(), QString(), QString(), true}},
        table);
    actions->set_collapse_hidden(true);
    table->setItemDelegateForColumn(Actions, actions);
    connect(actions, &ActionButtonsDelegate::button_clicked, this, [this](const QModelIndex& index, int button) {
        const QTableWidgetItem* cell = document_table->item(index.row(), Actions);
        const int position = cell ? cell->data(kEntryRole).toInt() : -1;
        if (position < 0 || position >= all_credit_notes.size())
            return;
        Record credit_note;
        try {
            credit_note = sales::load_credit_note_record(*page.db, all_credit_notes.at(position).id);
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
    });
    connect(table, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (item->column() != Tick)
            return;
        on_credit_note_checkbox_changed(item->data(Qt::UserRole).toLongLong(), item->checkState());
    });
}

void CreditNotesTab::load_credit_notes()
{
    if (!document_table)
        return;
    // The program's own write: an applied note that lacks its journal gets it.
    try {
        DatabaseService& db = *page.db;
        repair_once_this_opening(db, sales::credit_note_journal_repair, [&db] {
            return sales::repair_credit_note_journals(db).written >= sales::credit_note_repair_limit;
        });
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error auto-fixing credit note journals: ") + error_text(error));
    }
    document_table->setSortingEnabled(false);
    document_table->setRowCount(0);
    try {
        all_credit_notes = sales::load_credit_note_list(*page.db);
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error loading credit notes: ") + error_text(error));
        all_credit_notes.clear();
    }
    apply_credit_note_filters();
}

void CreditNotesTab::filter_credit_notes() { apply_credit_note_filters(); }

void CreditNotesTab::apply_credit_note_filters()
{
    QTableWidget* table = document_table;
    selected_credit_notes.clear();
    update_cn_running_total();
    const QSignalBlocker blocker(table);
    table->setSortingEnabled(false);
    table->setUpdatesEnabled(false);
    table->setRowCount(0);
    try {
        const QVector<int> shown =
            sales::filter_credit_note_list(all_credit_notes, search_input->text(),
                                           enable_filters_checkbox->isChecked(), date_from->text(),
                                           date_to->text());
        std::optional<CurrencySymbols> symbols;
        try {
            symbols.emplace(*page.db);
        } catch (const std::exception& error) {
            console::print(QStringLiteral("Error loading currency symbols: ") + error_text(error));
        }
        QFont bold = table->font();
        bold.setBold(true);
        table->setRowCount(shown.size());
        for (int row = 0; row < shown.size(); ++row) {
            const sales::CreditNoteListEntry& entry = all_credit_notes.at(shown.at(row));
            const QString sign = symbols ? symbols->of(entry.currency) : entry.currency;
            fill_credit_note_row(table, row, entry, selected_credit_notes.contains(entry.id), sign, bold);
            table->setItem(row, Actions, credit_note_actions_item(entry, shown.at(row)));
        }
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error loading credit notes: ") + error_text(error));
    }
    table->setSortingEnabled(true);
    QHeaderView* header = table->horizontalHeader();
    header->setMinimumSectionSize(20);
    header->setSectionResizeMode(Tick, QHeaderView::Fixed);
    header->resizeSection(Tick, 20);
    // The customer and the status give way first where the room runs out: the buttons stay in
    // sight, and the actions take what is left over.
    fit_columns_in_view(table, {Customer, Status}, Actions);
    table->setUpdatesEnabled(true);
    update_cn_running_total();
}

void CreditNotesTab::on_credit_note_checkbox_changed(qint64 credit_note_id, int state)
{
    if (state == Qt::Checked)
        selected_credit_notes.insert(credit_note_id);
    else
        selected_credit_notes.remove(credit_note_id);
    update_cn_running_total();
}

void CreditNotesTab::update_cn_running_total()
{
    if (selected_credit_notes.isEmpty()) {
        running_total_widget->hide();
        return;
    }
    _show_selection_strip(*page.db, QStringLiteral("credit note"),
                          [this] { return sales::credit_note_selection_total(*page.db, selected_credit_notes); });
}
