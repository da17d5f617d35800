// The Invoices tab: loading with its automatic posting, filters, ticks, running totals and the
// bulk-action selector; the running-total strips of the Estimates and Credit Notes tabs.
#include "windows/sales_ledger/sales_ledger_page.h"

#include "services/sales/invoice_journal.h"
#include "core/console.h"
#include "storage/database.h"
#include "core/dates.h"
#include "core/error_text.h"
#include "storage/money.h"
#include "documents/user_interaction.h"
#include "widgets/prefixed_amount_input.h"
#include "windows/dashboard/dashboard_page.h"
#include "windows/main_window.h"
#include "windows/sales_ledger/invoice_list_model.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>

namespace {

constexpr int kTickColumnWidth = 20;
constexpr int kSerialColumnWidth = 30;
// Side of the square select-all box in pixels. It both sizes the box and centres it in the tick
// column, so the two stay in step.
constexpr int kSelectAllSize = 20;

}  // namespace

// Fills and shows one running-total strip. The total comes as a callable rather than a value so
// that its database query runs inside this try: if it throws, the strip is hidden and the error
// goes to the console, without a message box at each change of selection.
void SalesLedgerPage::_show_selection_strip(QWidget* strip, QLabel* label, const QString& noun,
                                           const std::function<sales::DocumentSelectionTotal()>& total_of)
{
    try {
        const sales::DocumentSelectionTotal total = total_of();
        label->setText(QStringLiteral("Selected ") + QString::number(total.count) + QLatin1Char(' ') + noun +
                       QStringLiteral("(s) | Total: ") + format_money(total.total, home_currency_symbol(*db)));
        strip->show();
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error calculating ") + noun + QStringLiteral(" running total: ") +
                       error_text(error));
        strip->hide();
    }
}

// The two try blocks are separate on purpose of effect: a failed posting is only logged and the
// list still loads, while a failed load empties the list and tells the user.
void SalesLedgerPage::load_invoices()
{
    // Program's own write: posting what "Invoiced" invoices lack is no user action.
    try {
        sales::post_unposted_invoices(*db);
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error auto-fixing invoice journals: ") + error_text(error));
    }
    try {
        // Posting comes before this read, so the list is read with the journals it has just added.
        all_invoices = sales::load_invoice_list(*db);
        _add_select_all_checkbox();
        apply_invoice_filters();
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error loading invoices: ") + error_text(error));
        // The list and the model are emptied together, so the table does not go on showing rows
        // from an earlier load.
        all_invoices.clear();
        invoice_model->clear();
        user_interaction().critical(this, QStringLiteral("Error"),
                                    QStringLiteral("Failed to load invoices:\n") + error_text(error));
    }
}

void SalesLedgerPage::filter_invoices() { apply_invoice_filters(); }

// Rebuilds the shown rows from `all_invoices` without reading the list again. Each pass drops the
// ticks, so a bulk action cannot reach an invoice that was ticked earlier and is now hidden by the
// filter.
void SalesLedgerPage::apply_invoice_filters()
{
    // Cleared before the updates below, since they read the set: the running total finds it empty
    // and hides its strip without a query.
    selected_invoices.clear();
    update_running_total();
    update_select_all_checkbox();
    if (all_invoices.isEmpty()) {
        invoice_model->clear();
        update_bulk_action_visibility();
        return;
    }
    sales::InvoiceListFilter filter;
    filter.search = invoice_search_input->text();
    filter.filters_enabled = enable_filters_checkbox->isChecked();
    filter.date_from = invoice_date_from->text();
    filter.date_to = invoice_date_to->text();
    filter.total = {invoice_total_checkbox->isChecked(), invoice_total_operator->currentText(),
                    invoice_total_value->value()};
    filter.balance = {invoice_balance_checkbox->isChecked(), invoice_balance_operator->currentText(),
                      invoice_balance_value->value()};
    // The filter yields positions in `all_invoices`, not copies of entries. They fit only this
    // list, so list and positions are handed to the model together.
    _display_filtered_invoices(sales::filter_invoice_list(all_invoices, filter));
}

// Both branches end in one filter pass, because clearing the filters runs one itself. Switching
// the filters off also discards their values, so they start blank when switched on again.
void SalesLedgerPage::on_filters_enabled_changed(int state)
{
    const bool on = state == Qt::Checked;
    filter_options_widget->setVisible(on);
    if (on)
        apply_invoice_filters();
    else
        clear_invoice_filters();
}

void SalesLedgerPage::clear_invoice_filters()
{
    // One filter pass at the end rather than one per field reset.
    {
        // The blockers last until the inner scope closes, so signals are back on before the filter
        // pass that follows it.
        const QSignalBlocker blockers[] = {
            QSignalBlocker(invoice_date_from),     QSignalBlocker(invoice_date_to),
            QSignalBlocker(invoice_total_checkbox), QSignalBlocker(invoice_total_value),
            QSignalBlocker(invoice_balance_checkbox), QSignalBlocker(invoice_balance_value),
            QSignalBlocker(invoice_search_input)};
        invoice_date_from->clear();
        invoice_date_to->clear();
        invoice_total_checkbox->setChecked(false);
        invoice_total_value->setValue(0.0);
        invoice_balance_checkbox->setChecked(false);
        invoice_balance_value->setValue(0.0);
        invoice_search_input->clear();
        // With the checkbox signals blocked, no slot reacts to the unticking, so the operator and
        // value fields are disabled here by hand.
        for (QWidget* field : std::initializer_list<QWidget*>{invoice_total_operator, invoice_total_value,
                                                              invoice_balance_operator, invoice_balance_value})
            field->setEnabled(false);
    }
    apply_invoice_filters();
}

// Text that cannot be read as a date is returned unchanged, so an odd stored value stays visible
// instead of turning blank.
QString SalesLedgerPage::_format_date_display(const QString& text)
{
    const QDate date = date_from_text(text);
    return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : text;
}

void SalesLedgerPage::_display_filtered_invoices(const QVector<int>& positions)
{
    invoice_model->set_invoices(all_invoices, positions, CurrencySymbols(*db), home_currency(*db));
    // Runs over the enum values from Number to Status, so a column inserted between them is
    // resized too. Tick, serial number and actions lie outside the range and keep their widths.
    for (int column = InvoiceListModel::Number; column <= InvoiceListModel::Status; ++column)
        invoices_table->resizeColumnToContents(column);
    update_bulk_action_visibility();
    update_select_all_checkbox();
    // Places the box once more after 100 ms, when the event loop has had time to deal with the new
    // column widths. With `this` as context, Qt drops the call if the page is destroyed first.
    QTimer::singleShot(100, this, [this] { _position_select_all_checkbox(); });
}

void SalesLedgerPage::_add_select_all_checkbox()
{
    // Called at each load; without this guard every reload would add another box and connect the
    // signals again.
    if (select_all_checkbox)
        return;
    QHeaderView* header = invoices_table->horizontalHeader();
    // The box is a child widget laid over the header, not a header section, so it does not move
    // with the columns. The two header signals below make it follow them.
    select_all_checkbox = new QCheckBox(header);
    select_all_checkbox->setFixedSize(kSelectAllSize, kSelectAllSize);
    select_all_checkbox->setToolTip(QStringLiteral("Select all"));
    connect(select_all_checkbox, &QCheckBox::stateChanged, this, &SalesLedgerPage::on_select_all_changed);
    connect(header, &QHeaderView::geometriesChanged, this, &SalesLedgerPage::_position_select_all_checkbox);
    connect(header, &QHeaderView::sectionResized, this, &SalesLedgerPage::_position_select_all_checkbox);
    select_all_checkbox->show();
    _position_select_all_checkbox();
}

void SalesLedgerPage::_position_select_all_checkbox()
{
    if (!select_all_checkbox)
        return;
    QHeaderView* header = invoices_table->horizontalHeader();
    const int left = header->sectionViewportPosition(InvoiceListModel::Tick);
    const int width = header->sectionSize(InvoiceListModel::Tick);
    // Centres the box in the tick column: a 30 pixel column gives an offset of (30 - 20) / 2 = 5.
    // The left edge is a viewport position, so it already allows for horizontal scrolling.
    select_all_checkbox->move(left + (width - kSelectAllSize) / 2, 2);
    select_all_checkbox->raise();
}

// Ticks or unticks the rows the model shows, not the whole of `all_invoices`. The select-all box
// is not updated here, as its own change started this.
void SalesLedgerPage::on_select_all_changed(int state)
{
    const bool tick = state == Qt::Checked;
    for (const qint64 id : invoice_model->shown_ids()) {
        if (tick)
            selected_invoices.insert(id);
        else
            selected_invoices.remove(id);
    }
    // One update for all rows: the running total reads the database.
    invoice_model->refresh_ticks();
    update_bulk_action_visibility();
    update_running_total();
}

// The set is changed before the updates run, since the running total is worked out from it.
void SalesLedgerPage::on_invoice_checkbox_changed(qint64 invoice_id, int state)
{
    if (state == Qt::Checked)
        selected_invoices.insert(invoice_id);
    else
        selected_invoices.remove(invoice_id);
    invoice_model->refresh_ticks();
    update_bulk_action_visibility();
    update_select_all_checkbox();
    update_running_total();
}

void SalesLedgerPage::update_select_all_checkbox()
{
    if (!select_all_checkbox)
        return;
    // Without the blocker, setChecked would run on_select_all_changed. With five rows ticked and
    // one then unticked, the box would go to unchecked and that handler would remove the other
    // four ticks as well.
    const QSignalBlocker blocker(select_all_checkbox);
    select_all_checkbox->setChecked(invoice_model->all_ticked());
}

void SalesLedgerPage::on_bulk_action_selected(int index)
{
    // The entry at index 0 stands for no action, and an index of -1 for no entry at all. Both give
    // an empty string and end here, as does an entry without data.
    const QString action = index > 0 ? bulk_action_combo->itemData(index).toString() : QString();
    if (action.isEmpty())
        return;
    auto reset_selector = [this] {
        // Blocked so that going back to index 0 is not announced as a new choice.
        const QSignalBlocker blocker(bulk_action_combo);
        bulk_action_combo->setCurrentIndex(0);
    };
    if (selected_invoices.isEmpty()) {
        user_interaction().warning(this, QStringLiteral("No Selection"), QStringLiteral("Please select invoices first."));
        reset_selector();
        return;
    }
    if (action == QLatin1String("delete"))
        bulk_delete_invoices();
    else if (action == QLatin1String("receipt"))
        bulk_record_receipt();
    else if (action == QLatin1String("mark_sent"))
        bulk_mark_as_sent();
    reset_selector();
}

// A QSet has no fixed order, so the loaded list is walked instead and the ids come out in its
// order. A ticked id that is no longer in the list drops out.
QVector<qint64> SalesLedgerPage::_ticked_in_list_order() const
{
    QVector<qint64> ids;
    for (const sales::InvoiceListEntry& invoice : all_invoices) {
        if (selected_invoices.contains(invoice.id))
            ids.append(invoice.id);
    }
    return ids;
}

// The period for the running total: the dashboard's dates when both can be read, otherwise the
// current calendar year. The fallback is set up first so that each early return can hand it back.
sales::ReferencePeriod SalesLedgerPage::_reference_period()
{
    sales::ReferencePeriod period = sales::calendar_year_of(QDate::currentDate());
    DashboardPage* dashboard =
        parent_window ? parent_window->pages.get<DashboardPage>(QStringLiteral("dashboard")) : nullptr;
    if (!dashboard || !dashboard->from_date || !dashboard->to_date)
        return period;
    const std::optional<QString> from = parse_date_input(dashboard->from_date->text());
    const std::optional<QString> to = parse_date_input(dashboard->to_date->text());
    // One unreadable date discards both, so a dashboard date is never paired with an end of the
    // calendar year.
    if (!from || !to) {
        console::print(QStringLiteral("Error parsing dashboard dates: '") + dashboard->from_date->text() +
                       QStringLiteral("' to '") + dashboard->to_date->text() +
                       QStringLiteral("' is no dd/mm/yyyy period"));
        return period;
    }
    return {*from, *to};
}

void SalesLedgerPage::update_running_total()
{
    if (selected_invoices.isEmpty()) {
        running_total_widget->hide();
        return;
    }
    try {
        const sales::InvoiceSelectionTotals totals =
            sales::invoice_selection_totals(*db, selected_invoices, _reference_period());
        // No rows read means none of the ticked ids was found, so the strip is hidden rather than
        // showing a total of nothing.
        if (totals.rows_read == 0) {
            running_total_widget->hide();
            return;
        }
        running_total_label->setText(
            sales::invoice_selection_text(totals, home_currency_symbol(*db), home_currency(*db)));
        running_total_widget->show();
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error calculating running total: ") + error_text(error));
        running_total_widget->hide();
    }
}

void SalesLedgerPage::on_credit_note_checkbox_changed(qint64 credit_note_id, int state)
{
    if (state == Qt::Checked)
        selected_credit_notes.insert(credit_note_id);
    else
        selected_credit_notes.remove(credit_note_id);
    update_cn_running_total();
}

void SalesLedgerPage::update_cn_running_total()
{
    if (selected_credit_notes.isEmpty()) {
        cn_running_total_widget->hide();
        return;
    }
    // The lambda may use the member set directly, because the strip calls it before returning and
    // does not keep it.
    _show_selection_strip(cn_running_total_widget, cn_running_total_label, QStringLiteral("credit note"),
                         [this] { return sales::credit_note_selection_total(*db, selected_credit_notes); });
}

// Estimates have no tick set: the ids are collected afresh from the selected table rows, each from
// the user data of the item in column 0. Rows without such an item or id are skipped, and if none
// is left the strip is hidden.
void SalesLedgerPage::update_estimate_running_total()
{
    QSet<qint64> estimate_ids;
    if (QItemSelectionModel* selection = estimates_table->selectionModel()) {
        for (const QModelIndex& row : selection->selectedRows()) {
            const QTableWidgetItem* first = estimates_table->item(row.row(), 0);
            const QVariant id = first ? first->data(Qt::UserRole) : QVariant();
            if (id.isValid() && !id.isNull())
                estimate_ids.insert(id.toLongLong());
        }
    }
    if (estimate_ids.isEmpty()) {
        estimate_running_total_widget->hide();
        return;
    }
    _show_selection_strip(estimate_running_total_widget, estimate_running_total_label, QStringLiteral("estimate"),
                         [this, estimate_ids] { return sales::estimate_selection_total(*db, estimate_ids); });
}

void SalesLedgerPage::on_estimate_selection_changed() { update_estimate_running_total(); }
