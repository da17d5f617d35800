/*
 * Runs the bill register: it loads the bills, narrows them by search and filters, and keeps the
 * ticks with their running total. A load goes from load_bills through _read_bills, on a thread or
 * at once, to _show_bills, which stores all_bills and applies the filters. Filtering only picks
 * positions in all_bills, so typing in the search box does not read the bills again. Ticks are
 * kept as bill ids in selected_bills and so outlast filtering, sorting and reloading. Repairs of
 * bill postings run before the read, or after their searches have answered.
 */
#include "windows/purchase_ledger/bills_tab.h"

#include "core/console.h"
#include "core/error_text.h"
#include "core/latest_job_runner.h"
#include "core/thread_answers.h"
#include "documents/user_interaction.h"
#include "services/purchase/bill_register.h"
#include "widgets/action_buttons_delegate.h"
#include "widgets/tick_box_delegate.h"
#include "windows/base_page.h"
#include "windows/off_window_reading.h"
#include "windows/page_style.h"
#include "windows/purchase_ledger/bill_list_model.h"
#include "widgets/decimal_spin_box.h"
#include "widgets/column_fit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

// The fields display dd/MM/yyyy, but the filter gets year first: 5 March 2024 becomes
// "2024-03-05".
QString iso(const QDateEdit* field) { return field->date().toString(QStringLiteral("yyyy-MM-dd")); }

}  // namespace

// The list and the running total each have their own runner, so cancelling one reading leaves the
// other alone.
BillsTab::BillsTab(BasePage& page)
    : bill_reader(new LatestJobRunner(this)), bill_total_reader(new LatestJobRunner(this)), page(page)
{
    const DocumentTabTop top = document_tab_top(this, QStringLiteral("Add Bill"),
                                                QStringLiteral("Search by bill #, supplier, date, or reference..."));
    connect(top.add, &QPushButton::clicked, this, [this] { emit add_requested(); });
    bill_search_input = top.search;
    connect(bill_search_input, &QLineEdit::textChanged, this, [this] { filter_bills(); });
    _build_bill_register(top.layout);
}

void BillsTab::_build_bill_register(QVBoxLayout* layout)
{
    enable_bill_filters_checkbox = new QCheckBox(QStringLiteral("Enable Filters"));
    enable_bill_filters_checkbox->setStyleSheet(QStringLiteral("font-weight: bold;"));
    connect(enable_bill_filters_checkbox, &QCheckBox::stateChanged, this,
            &BillsTab::on_bill_filters_enabled_changed);
    layout->addWidget(enable_bill_filters_checkbox);

    _build_bill_filter_panel(layout);

    bill_running_total_label = new QLabel;
    bill_running_total_label->setStyleSheet(QStringLiteral(
        "font-weight: bold; font-size: 12px; background-color: #e8f5e9; border: 1px solid #c8e6c9; padding: 6px;"));
    // Stays hidden until a bill is ticked; update_bill_running_total shows and hides it.
    bill_running_total_label->hide();
    layout->addWidget(bill_running_total_label);

    _build_bills_table(layout);
}

void BillsTab::_build_bill_filter_panel(QVBoxLayout* layout)
{
    bill_filter_panel = new QWidget;
    auto* panel = new QHBoxLayout(bill_filter_panel);
    panel->setContentsMargins(0, 0, 0, 0);
    // The start date goes in through the constructor, before the signal is connected, so building
    // the field does not run the filters.
    auto date_field = [this](const QDate& start) {
        auto* field = new QDateEdit(start);
        field->setCalendarPopup(true);
        field->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        connect(field, &QDateEdit::dateChanged, this, [this] { apply_bill_filters(); });
        return field;
    };
    // The past year is only the starting range. Once clear_bill_filters has run, the fields hold
    // 1900 to 2100, and ticking the filter box again does not bring this range back.
    bill_date_from = date_field(QDate::currentDate().addYears(-1));
    bill_date_to = date_field(QDate::currentDate());
    panel->addWidget(new QLabel(QStringLiteral("Date From:")));
    panel->addWidget(bill_date_from);
    panel->addWidget(new QLabel(QStringLiteral("Date To:")));
    panel->addWidget(bill_date_to);
    // Takes the member pointers by reference so that one lambda can create both sets of fields.
    // The toggled handler copies the pointers, since it outlives this call.
    auto amount_test = [this, panel](const QString& label, QCheckBox*& box, QComboBox*& op, DecimalSpinBox*& value) {
        box = new QCheckBox(label);
        op = new QComboBox;
        op->addItems({QStringLiteral("="), QStringLiteral(">"), QStringLiteral("<")});
        value = new DecimalSpinBox;
        value->setRange(0.0, 999999999.0);
        value->setDecimals(2);
        value->setFixedWidth(100);
        // Matches the unticked box: the toggled handler enables both fields later, and
        // clear_bill_filters has to disable them by hand.
        op->setEnabled(false);
        value->setEnabled(false);
        connect(box, &QCheckBox::toggled, this, [this, op, value](bool on) {
            op->setEnabled(on);
            value->setEnabled(on);
            apply_bill_filters();
        });
        connect(op, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { apply_bill_filters(); });
        connect(value, qOverload<double>(&QDoubleSpinBox::valueChanged), this, [this] { apply_bill_filters(); });
        panel->addWidget(box);
        panel->addWidget(op);
        panel->addWidget(value);
    };
    amount_test(QStringLiteral("Bill Total:"), bill_total_checkbox, bill_total_operator, bill_total_value);
    amount_test(QStringLiteral("Balance:"), bill_balance_checkbox, bill_balance_operator, bill_balance_value);
    clear_bill_filters_btn = new QPushButton(QStringLiteral("Clear Filters"));
    clear_bill_filters_btn->setStyleSheet(QStringLiteral("background-color: #95a5a6; color: white;"));
    connect(clear_bill_filters_btn, &QPushButton::clicked, this, &BillsTab::clear_bill_filters);
    panel->addWidget(clear_bill_filters_btn);
    panel->addStretch();
    bill_filter_panel->hide();
    layout->addWidget(bill_filter_panel);
}

void BillsTab::_build_bills_table(QVBoxLayout* layout)
{
    bills_table = new QTableView;
    // The model is given the tab's own tick set once and afterwards only told to refresh. Change
    // selected_bills in place, then call refresh_ticks.
    bill_model = new BillListModel(selected_bills, bills_table);
    bills_table->setModel(bill_model);
    bills_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    bills_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // No sort arrow until a header is clicked: the arrow would sit under the select-all box.
    bills_table->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    bills_table->setSortingEnabled(true);
    // "S/No" numbers the rows already.
    bills_table->verticalHeader()->hide();
    // A text cut short shows its letters up to the cut, not only its first whole words.
    bills_table->setWordWrap(false);
    bills_table->setItemDelegateForColumn(BillListModel::Tick, new TickBoxDelegate(bills_table));
    auto* actions = new ActionButtonsDelegate({{QStringLiteral("Preview"), QStringLiteral("#3498db")}}, bills_table);
    bills_table->setItemDelegateForColumn(BillListModel::Actions, actions);
    // There is a single button, so its number is ignored. The bill is looked up at the moment of
    // the click, which keeps it right after a sort or a new filter.
    connect(actions, &ActionButtonsDelegate::button_clicked, this,
            [this](const QModelIndex& index, int) { emit preview_requested(bill_model->bill_at(index.row())); });
    // A toggled box arrives as bill id and new state; on_bill_checkbox_changed writes it to
    // selected_bills and updates what depends on it.
    connect(bill_model, &BillListModel::tick_toggled, this,
            [this](qint64 id, bool ticked) { on_bill_checkbox_changed(id, ticked ? Qt::Checked : Qt::Unchecked); });
    connect(bills_table, &QTableView::clicked, this, [this](const QModelIndex& index) {
        // The clip column acts only for a bill whose file was found at load; clicks in other cells
        // do nothing here.
        if (index.column() == BillListModel::Attachment && bill_model->bill_at(index.row()).attachment_exists)
            open_document_attachment(this, bill_model->bill_at(index.row()).attachment_path);
    });
    layout->addWidget(bills_table);
}

void BillsTab::load_bills()
{
    // The repairs are the program's own writes, no user action; once per opening of the file.
    // While the searches ahead have not answered, the list shows now and the repairs follow
    // their answer: they mend journals, which the list does not show.
    repairs_after_answer = repair_check.searching();
    if (!repairs_after_answer) {
        // A large book is searched on a thread, at every load while the repairs are due (a pass
        // that reached its limit leaves more): the list shows meanwhile.
        check_repairs_ahead();
        // Asked a second time because the call above may just have started searches. If none are
        // under way, the repairs run right here, before the read, so the list already shows their
        // result. An exception from them goes to the caller of load_bills.
        repairs_after_answer = repair_check.searching();
        if (!repairs_after_answer)
            repair_check.repair_once(*page.db);
    }
    _read_bills();
}

void BillsTab::_read_bills()
{
    if (reads_off_window(*page.db, reads_always_off_window)) {
        // Taken once before the job starts and copied into it, so all rows are worked out for the
        // same day even if the thread runs past midnight.
        const QDate today = QDate::currentDate();
        read_off_window(
            *bill_reader, page.db, [today](DatabaseService& reader) { return purchase::load_bill_rows(reader, today); },
            [this](QVector<purchase::BillRow> bills) { _show_bills(std::move(bills)); },
            [this](const QString& error) {
                user_interaction().critical(this, QStringLiteral("Error"),
                                            QStringLiteral("Failed to load Bills:\n") + error);
            });
        return;
    }
    // Read now: a reading still under way would show an older list after this one.
    bill_reader->cancel();
    // An exception on this path reaches the caller, whereas the threaded path above reports its
    // failure in its own message box.
    _show_bills(purchase::load_bill_rows(*page.db));
}

void BillsTab::_show_bills(QVector<purchase::BillRow> bills)
{
    all_bills = std::move(bills);
    // A bill's clip shows while its file is there (as the load found it).
    bills_with_attachment = std::any_of(all_bills.cbegin(), all_bills.cend(),
                                        [](const purchase::BillRow& bill) { return bill.attachment_exists; });
    // Ticks are cut down to the ids just loaded, using all bills and not only the filtered ones.
    // With 3, 7 and 9 ticked and bill 7 deleted, 3 and 9 stay ticked, so the exports and the total
    // get no dead id.
    if (!selected_bills.isEmpty()) {
        // A deleted bill's id names nothing any more.
        QSet<qint64> existing;
        existing.reserve(all_bills.size());
        for (const purchase::BillRow& bill : all_bills)
            existing.insert(bill.id);
        selected_bills.intersect(existing);
    }
    // Creates the header box on the first load and returns at once later. It comes before the
    // filters so that they find a box to update.
    _add_bill_select_all_checkbox();
    apply_bill_filters();
}

void BillsTab::check_repairs_ahead()
{
    // The end of the searches is passed on through post_thread_answer and not handled in the
    // callback itself, because _repair_after_answer writes to the database and may refill the
    // list.
    repair_check.start(page.db, [this] { post_thread_answer(this, [this] { _repair_after_answer(); }); });
}

void BillsTab::_repair_after_answer()
{
    // A call of searches since dropped for newer ones, still under way, is not their answer.
    if (!repairs_after_answer || repair_check.searching())
        return;
    // Cleared before the repairs, so a further answer does not run them again, even when they
    // throw.
    repairs_after_answer = false;
    try {
        const std::optional<purchase::BillRepairReport> report = repair_check.repair_once(*page.db);
        // The list again, not the repairs: those left for the next load wait for it.
        if (report && report->posted + report->notes_moved + report->rebuilt_short + report->rebuilt_unbalanced > 0)
            _read_bills();
    } catch (const std::exception& error) {
        // This runs from a posted answer with no caller to catch the error, so it ends here and
        // the list already shown stays.
        console::print(QStringLiteral("Error repairing bill postings: ") + error_text(error));
    }
}

void BillsTab::filter_bills() { apply_bill_filters(); }

// The one way to refresh the displayed rows: loads, the search box and the filter fields all lead
// here. It works on all_bills in memory and leaves the ticks untouched.
void BillsTab::apply_bill_filters()
{
    // The search box and the filter fields are connected before the constructor creates the model,
    // so a signal could arrive ahead of it.
    if (!bill_model)
        return;
    // With nothing loaded there is nothing to filter or fit to the columns, but the total and the
    // header box must still follow the emptied table.
    if (all_bills.isEmpty()) {
        bill_model->set_bills({}, {});
        update_bill_running_total();
        update_bill_select_all_checkbox();
        return;
    }
    QVector<int> shown;
    try {
        purchase::BillFilter filter;
        filter.search = bill_search_input->text();
        filter.filters_enabled = enable_bill_filters_checkbox->isChecked();
        filter.date_from = iso(bill_date_from);
        filter.date_to = iso(bill_date_to);
        // Each amount test is switch, operator and value: a ticked box with ">" and 500 gives
        // {true, ">", 500.0}.
        filter.total = {bill_total_checkbox->isChecked(), bill_total_operator->currentText(), bill_total_value->value()};
        filter.balance = {bill_balance_checkbox->isChecked(), bill_balance_operator->currentText(),
                          bill_balance_value->value()};
        shown = purchase::filter_bill_rows(all_bills, filter);
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Filter error: ") + error_text(error));
        // A filter that fails shows the whole list instead of an empty one: three bills give the
        // positions 0, 1 and 2.
        shown.clear();
        for (int position = 0; position < all_bills.size(); ++position)
            shown.append(position);
    }
    // The rows go in first, because the header box asks the model whether the rows now shown are
    // all ticked.
    _display_filtered_bills(shown);
    update_bill_running_total();
    update_bill_select_all_checkbox();
}

void BillsTab::on_bill_filters_enabled_changed(int state)
{
    const bool on = state == Qt::Checked;
    bill_filter_panel->setVisible(on);
    // Switching the filters off also empties the search box, since clear_bill_filters resets both.
    if (!on)
        clear_bill_filters();
}

void BillsTab::clear_bill_filters()
{
    {
        // Each setter below would otherwise run the filters on a half-reset form. The blocks end
        // with this scope, and a single refresh follows.
        const QSignalBlocker blockers[] = {QSignalBlocker(bill_date_from),        QSignalBlocker(bill_date_to),
                                           QSignalBlocker(bill_total_checkbox),   QSignalBlocker(bill_total_value),
                                           QSignalBlocker(bill_balance_checkbox), QSignalBlocker(bill_balance_value),
                                           QSignalBlocker(bill_search_input)};
        bill_total_checkbox->setChecked(false);
        bill_total_value->setValue(0.0);
        bill_balance_checkbox->setChecked(false);
        bill_balance_value->setValue(0.0);
        // Blocked boxes send no toggled signal, so the handler that normally disables these fields
        // does not run. The operators keep their chosen sign.
        for (QWidget* field : std::initializer_list<QWidget*>{bill_total_operator, bill_total_value,
                                                              bill_balance_operator, bill_balance_value})
            field->setEnabled(false);
        // A range this wide keeps bills with ordinary dates in the list, where the starting range
        // of one year would cut off older ones.
        bill_date_from->setDate(QDate(1900, 1, 1));
        bill_date_to->setDate(QDate(2100, 12, 31));
        bill_search_input->clear();
    }
    apply_bill_filters();
}

void BillsTab::_display_filtered_bills(const QVector<int>& positions)
{
    // Positions refer to all_bills, so both must come from the same load. The column widths are
    // fitted afterwards, to the new rows.
    bill_model->set_bills(all_bills, positions);
    QHeaderView* header = bills_table->horizontalHeader();
    header->setSectionResizeMode(BillListModel::Tick, QHeaderView::Fixed);
    bills_table->setColumnWidth(BillListModel::Tick, 30);
    // Where the room runs out the status gives way first, no further than the status itself (what
    // it adds, an overdue mark or the order's number, may go), then the supplier: the figures and
    // "Preview" stay in sight, and the supplier takes any room left over.
    hide_column_while_empty(bills_table, BillListModel::Attachment, bills_with_attachment);
    fit_columns_in_view(bills_table, {{BillListModel::Status, GivesWay::ToLead}, BillListModel::Supplier},
                        BillListModel::Supplier);
    _place_bill_select_all_checkbox_later();
}

void BillsTab::_add_bill_select_all_checkbox()
{
    // Reached at every load, but one box serves the table for its whole life; a second would be
    // connected twice over.
    if (bill_select_all_checkbox)
        return;
    bill_select_all_checkbox = new SelectAllBox(bills_table, SelectAllBox::Placement::Middle);
    connect(bill_select_all_checkbox, &QCheckBox::stateChanged, this, &BillsTab::on_bill_select_all_changed);
    bill_select_all_checkbox->show();
    _place_bill_select_all_checkbox_later();
}

void BillsTab::_place_bill_select_all_checkbox_later()
{
    // Waits 100 ms for the header to be laid out. With the tab as context the call is dropped if
    // the tab is destroyed first, and the pointer is tested again when the timer fires.
    QTimer::singleShot(100, this, [this] {
        if (bill_select_all_checkbox)
            bill_select_all_checkbox->place();
    });
}

void BillsTab::on_bill_select_all_changed(int state)
{
    // Only the shown bills are changed. With 1, 2 and 9 ticked and only 1 and 2 shown, unticking
    // the header box leaves 9 ticked.
    tick_ids(selected_bills, bill_model->shown_ids(), state == Qt::Checked);
    // One update for all shown rows: the running total reads the database.
    bill_model->refresh_ticks();
    update_bill_running_total();
}

void BillsTab::on_bill_checkbox_changed(qint64 bill_id, int state)
{
    tick_ids(selected_bills, {bill_id}, state == Qt::Checked);
    bill_model->refresh_ticks();
    update_bill_running_total();
    // Needed for single ticks only: the header box must follow the rows here, whereas
    // on_bill_select_all_changed starts from the box itself.
    update_bill_select_all_checkbox();
}

void BillsTab::update_bill_select_all_checkbox()
{
    // The box exists only from the first load on, while the filters can run earlier.
    if (bill_select_all_checkbox)
        bill_select_all_checkbox->show_all_ticked(bill_model->all_ticked());
}

// Sums all ticked bills, including those the filters hide, so narrowing the list does not change
// the total.
void BillsTab::update_bill_running_total()
{
    if (selected_bills.isEmpty()) {
        // A total still worked out for an earlier selection must not show it again.
        bill_total_reader->cancel();
        bill_running_total_label->hide();
        return;
    }
    // On a large book the sums over many ticked bills take a while: the thread works them out.
    read_now_or_off_window(
        *bill_total_reader, page.db, reads_always_off_window,
        [ids = selected_bills](DatabaseService& db) {
            return purchase::bill_selection_text(purchase::bill_selection_totals(db, ids),
                                                 purchase::home_sign_for_totals(db));
        },
        [this](const QString& text) {
            // Text and visibility change only once the answer is there; until then, and after an
            // error, the label stays as it was.
            bill_running_total_label->setText(text);
            bill_running_total_label->show();
        },
        [](const QString& error) { console::print(QStringLiteral("Error updating bill running total: ") + error); });
}
