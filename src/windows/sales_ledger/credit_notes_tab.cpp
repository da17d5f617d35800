// The Credit Notes tab: the list with its journal repair, search, dates, ticks and row actions,
// and the credit-note dialog.
#include "windows/sales_ledger/sales_ledger_page.h"

#include "core/console.h"
#include "core/error_text.h"
#include "documents/user_interaction.h"
#include "services/sales/credit_note_entry.h"
#include "storage/database.h"
#include "storage/money.h"
#include "widgets/action_buttons_delegate.h"
#include "widgets/date_table_widget_item.h"
#include "widgets/tick_box_delegate.h"
#include "windows/sales_ledger/credit_note_dialog.h"
#include "widgets/column_fit.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTableWidget>

namespace {

enum Column { Tick, SerialNo, Number, Invoice, Customer, Date, Total, Status, Actions, ColumnCount };
enum Button { Edit, Preview, Apply, Reverse, Locked };

// The entry's position in `all_credit_notes`, on the row's actions cell: sorting moves rows.
constexpr int kEntryRole = Qt::UserRole + 1;

}  // namespace

void SalesLedgerPage::_prepare_credit_notes_table()
{
    QTableWidget* table = credit_notes_table;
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
        const QTableWidgetItem* cell = credit_notes_table->item(index.row(), Actions);
        const int position = cell ? cell->data(kEntryRole).toInt() : -1;
        if (position < 0 || position >= all_credit_notes.size())
            return;
        Record credit_note;
        try {
            credit_note = sales::load_credit_note_record(*db, all_credit_notes.at(position).id);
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
            show_add_credit_note_dialog(credit_note);
        else if (button == Preview)
            preview_credit_note(credit_note);
        else if (button == Apply)
            apply_credit_note_to_invoice(credit_note);
        else if (button == Reverse)
            reverse_credit_note(credit_note);
    });
    connect(table, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (item->column() != Tick)
            return;
        on_credit_note_checkbox_changed(item->data(Qt::UserRole).toLongLong(), item->checkState());
    });
}

void SalesLedgerPage::load_credit_notes()
{
    if (!credit_notes_table)
        return;
    // The program's own write: an applied note that lacks its journal gets it.
    try {
        sales::repair_credit_note_journals(*db);
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error auto-fixing credit note journals: ") + error_text(error));
    }
    credit_notes_table->setSortingEnabled(false);
    credit_notes_table->setRowCount(0);
    try {
        all_credit_notes = sales::load_credit_note_list(*db);
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error loading credit notes: ") + error_text(error));
        all_credit_notes.clear();
    }
    apply_credit_note_filters();
}

void SalesLedgerPage::filter_credit_notes() { apply_credit_note_filters(); }

void SalesLedgerPage::apply_credit_note_filters()
{
    QTableWidget* table = credit_notes_table;
    selected_credit_notes.clear();
    update_cn_running_total();
    const QSignalBlocker blocker(table);
    table->setSortingEnabled(false);
    table->setUpdatesEnabled(false);
    table->setRowCount(0);
    try {
        const QVector<int> shown =
            sales::filter_credit_note_list(all_credit_notes, credit_note_search_input->text(),
                                           enable_cn_filters_checkbox->isChecked(), cn_date_from->text(),
                                           cn_date_to->text());
        std::optional<CurrencySymbols> symbols;
        try {
            symbols.emplace(*db);
        } catch (const std::exception& error) {
            console::print(QStringLiteral("Error loading currency symbols: ") + error_text(error));
        }
        QFont bold = table->font();
        bold.setBold(true);
        table->setRowCount(shown.size());
        for (int row = 0; row < shown.size(); ++row) {
            const sales::CreditNoteListEntry& entry = all_credit_notes.at(shown.at(row));
            auto* tick = new QTableWidgetItem;
            tick->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            tick->setCheckState(selected_credit_notes.contains(entry.id) ? Qt::Checked : Qt::Unchecked);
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
            const QString sign = symbols ? symbols->of(entry.currency) : entry.currency;
            table->setItem(row, Total, new QTableWidgetItem(format_money(entry.total, sign)));
            auto* status = new QTableWidgetItem(sales::credit_note_shown_status(entry.status));
            if (entry.status == QLatin1String("Reversed")) {
                status->setForeground(QColor(QStringLiteral("#e74c3c")));
                status->setFont(bold);
            }
            table->setItem(row, Status, status);

            auto* actions = new QTableWidgetItem;
            actions->setData(kEntryRole, shown.at(row));
            QVariantList visible;
            switch (sales::credit_note_actions(entry)) {
            case sales::CreditNoteActions::Locked:
                visible = {false, true, false, false, true};
                break;
            case sales::CreditNoteActions::Applied:
                visible = {true, true, false, true, false};
                ActionButtonsDelegate::set_button_states(
                    actions, {false, true, true, true, true},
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
            table->setItem(row, Actions, actions);
        }
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error loading credit notes: ") + error_text(error));
    }
    table->setSortingEnabled(true);
    QHeaderView* header = table->horizontalHeader();
    header->setMinimumSectionSize(20);
    header->setSectionResizeMode(Tick, QHeaderView::Fixed);
    header->resizeSection(Tick, 20);
    // "S/No" and its numbers whole, however many rows.
    fit_columns_to_contents(header, {SerialNo});
    for (int column = Number; column < Actions; ++column)
        table->resizeColumnToContents(column);
    header->setSectionResizeMode(Actions, QHeaderView::Stretch);
    table->setUpdatesEnabled(true);
    update_cn_running_total();
}

void SalesLedgerPage::show_add_credit_note_dialog(const std::optional<Record>& credit_note,
                                                  const std::optional<Record>& invoice)
{
    if (!ensure_can_modify())
        return;
    try {
        CreditNoteDialog dialog(*db, credit_note, invoice, current_user_name(), this);
        if (dialog.exec() != QDialog::Accepted)
            return;
        if (dialog.saved.warning)
            show_user_message(this, *dialog.saved.warning);
        show_user_message(this, dialog.saved.message);
        load_credit_notes();
        load_invoices();
    } catch (const std::exception& error) {
        user_interaction().critical(this, QStringLiteral("Error"),
                                    QStringLiteral("Failed to save credit note:\n") + error_text(error));
    }
}

void SalesLedgerPage::create_credit_note_from_invoice(const Record& invoice)
{
    show_add_credit_note_dialog(std::nullopt, invoice);
}
