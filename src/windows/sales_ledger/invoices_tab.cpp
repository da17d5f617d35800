/*
 * Runs the invoice tab: it reads the invoice list, narrows it by search and filters, shows it in a
 * table and keeps the set of ticked invoices. Loading goes through `load_invoices`, directly or by
 * way of a background thread, and both ways end in `_show_loaded`, which stores the list and
 * filters it. `all_invoices` holds the full list, while the model is given the positions to show.
 * The ticked ids in `selected_invoices` drive the select-all box, the bulk actions and the running
 * total, so a change to them must be followed by the matching update calls. Actions on invoices
 * leave the tab as signals.
 */
#include "windows/sales_ledger/invoices_tab.h"

#include "core/console.h"
#include "core/dates.h"
#include "core/error_text.h"
#include "core/thread_answers.h"
#include "documents/user_interaction.h"
#include "services/sales/invoice_journal.h"
#include "storage/database.h"
#include "storage/money.h"
#include "widgets/action_buttons_delegate.h"
#include "widgets/column_fit.h"
#include "widgets/entry_fields.h"
#include "widgets/prefixed_amount_input.h"
#include "widgets/tick_box_delegate.h"
#include "windows/base_page.h"
#include "windows/off_window_reading.h"
#include "windows/page_style.h"
#include "windows/sales_ledger/sales_document_tab_parts.h"
#include "windows/sales_ledger/invoice_list_model.h"
#include "windows/trade_ledgers/document_tab_parts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

// Builds the tab from top to bottom; the order of the calls is the order on screen. The table and
// its model come last, yet the handlers connected earlier use them, so nothing may fire those
// handlers before the constructor is done.
InvoicesTab::InvoicesTab(BasePage& page) : page(page)
{
    const DocumentTabTop top = document_tab_top(this, QStringLiteral("Add Invoice"),
                                                QStringLiteral("Search by invoice #, customer, date, or reference..."));
    QVBoxLayout* layout = top.layout;
    connect(top.add, &QPushButton::clicked, this, [this] { emit add_requested(); });
    invoice_search_input = top.search;
    connect(invoice_search_input, &QLineEdit::textChanged, this, [this] { filter_invoices(); });

    _build_invoice_filters(layout);
    running_total_widget = running_total_strip(&running_total_label);
    layout->addWidget(running_total_widget);

    _build_bulk_actions(layout);
    _build_invoices_table(layout);
}

void InvoicesTab::_build_invoice_filters(QVBoxLayout* layout)
{
    enable_filters_checkbox = new QCheckBox(QStringLiteral("Enable Filters"));
    enable_filters_checkbox->setStyleSheet(QStringLiteral("font-weight: bold;"));
    connect(enable_filters_checkbox, &QCheckBox::stateChanged, this, &InvoicesTab::on_filters_enabled_changed);
    layout->addWidget(enable_filters_checkbox);

    filter_options_widget = new QWidget;
    auto* filters = new QHBoxLayout(filter_options_widget);
    filters->setContentsMargins(0, 0, 0, 0);
    filters->addWidget(new QLabel(QStringLiteral("Date From:")));
    invoice_date_from = create_date_input(QDate(), 100, filter_options_widget);
    filters->addWidget(invoice_date_from);
    filters->addWidget(new QLabel(QStringLiteral("Date To:")));
    invoice_date_to = create_date_input(QDate(), 100, filter_options_widget);
    filters->addWidget(invoice_date_to);
    // Filtering follows each keystroke, so a half-typed date reaches the filter as the text it is
    // at that moment.
    for (QLineEdit* field : {invoice_date_from, invoice_date_to}) {
        connect(field, &QLineEdit::textChanged, this, [this] { apply_invoice_filters(); });
        check_typed_date(field);
    }

    // Builds one amount filter: a check box, a comparison and a value. The double pointers let it
    // fill the tab's member fields, so the total and the balance share this code. Comparison and
    // value start disabled, matching the unticked box.
    auto amount_filter = [&](const QString& text, QCheckBox** box, QComboBox** op, PrefixedAmountInput** value) {
        *box = new QCheckBox(text);
        *op = new QComboBox;
        (*op)->addItems({QStringLiteral("="), QStringLiteral(">"), QStringLiteral("<")});
        *value = create_amount_input(QStringLiteral("0.00"), QStringLiteral("0.00"), 0.0, 999999999.0, 2,
                                     QStringLiteral("£"));
        (*value)->setFixedWidth(100);
        (*op)->setEnabled(false);
        (*value)->setEnabled(false);
        // The handler below outlives this call, so it captures the widgets themselves and not the
        // parameters, which are gone by then.
        QComboBox* op_box = *op;
        PrefixedAmountInput* value_field = *value;
        connect(*box, &QCheckBox::toggled, this, [this, op_box, value_field](bool on) {
            op_box->setEnabled(on);
            value_field->setEnabled(on);
            apply_invoice_filters();
        });
        // Connected after the box was filled: adding the first item moves the index from -1 to 0,
        // which would start a filter pass before the model exists.
        connect(*op, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { apply_invoice_filters(); });
        connect(*value, &QLineEdit::textChanged, this, [this] { apply_invoice_filters(); });
        filters->addWidget(*box);
        filters->addWidget(*op);
        filters->addWidget(*value);
    };
    amount_filter(QStringLiteral("Invoice Total:"), &invoice_total_checkbox, &invoice_total_operator,
                  &invoice_total_value);
    amount_filter(QStringLiteral("Balance:"), &invoice_balance_checkbox, &invoice_balance_operator,
                  &invoice_balance_value);
    auto* clear_filters = new QPushButton(QStringLiteral("Clear Filters"));
    clear_filters->setStyleSheet(
        QStringLiteral("QPushButton { background-color: #95a5a6; color: white; padding: 4px 10px; }"));
    connect(clear_filters, &QPushButton::clicked, this, [this] { clear_invoice_filters(); });
    filters->addWidget(clear_filters);
    filters->addStretch();
    filter_options_widget->hide();
    layout->addWidget(filter_options_widget);
}

// Each action carries a key as item data, and that key, not the visible text, is what
// `bulk_action_requested` sends. The first entry has no key and so stands for no action. Label and
// box stay hidden until an invoice is ticked.
void InvoicesTab::_build_bulk_actions(QVBoxLayout* layout)
{
    auto* bulk_row = new QHBoxLayout;
    bulk_action_label = new QLabel(QStringLiteral("Bulk Actions:"));
    bulk_action_combo = new QComboBox;
    bulk_action_combo->addItem(QStringLiteral("-- Select Action --"));
    bulk_action_combo->addItem(QStringLiteral("Delete Selected"), QStringLiteral("delete"));
    bulk_action_combo->addItem(QStringLiteral("Record Receipt"), QStringLiteral("receipt"));
    bulk_action_combo->addItem(QStringLiteral("Mark as Sent"), QStringLiteral("mark_sent"));
    bulk_action_label->hide();
    bulk_action_combo->hide();
    // Connected after the items are in, because adding the first one already changes the current
    // index.
    connect(bulk_action_combo, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &InvoicesTab::on_bulk_action_selected);
    bulk_row->addWidget(bulk_action_label);
    bulk_row->addWidget(bulk_action_combo);
    bulk_row->addStretch();
    layout->addLayout(bulk_row);
}

void InvoicesTab::_build_invoices_table(QVBoxLayout* layout)
{
    invoices_table = new QTableView;
    // "S/No" numbers the rows.
    invoices_table->verticalHeader()->hide();
    // A text cut short shows its letters up to the cut, not only its first whole words.
    invoices_table->setWordWrap(false);
    invoices_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    invoices_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The model receives the tab's own tick set. The tab changes that set and then calls
    // `refresh_ticks` so that the table shows it.
    invoice_model = new InvoiceListModel(selected_invoices, this);
    invoices_table->setModel(invoice_model);
    invoices_table->setItemDelegateForColumn(InvoiceListModel::Tick, new TickBoxDelegate(invoices_table));
    // "Mark as Sent" shows on drafts only (the model's VisibleRole).
    auto* actions = new ActionButtonsDelegate(
        {{QStringLiteral("Preview"), QStringLiteral("#3498db"), QString(), QStringLiteral("#000000")},
         {QStringLiteral("Mark as Sent"), QStringLiteral("#27ae60")}},
        invoices_table);
    invoices_table->setItemDelegateForColumn(InvoiceListModel::Actions, actions);
    connect(invoice_model, &InvoiceListModel::tick_toggled, this, [this](qint64 id, bool ticked) {
        on_invoice_checkbox_changed(id, ticked ? Qt::Checked : Qt::Unchecked);
    });
    // `button` counts in the order of the list above: 0 is "Preview" and 1 is "Mark as Sent". The
    // preview needs just the id, while marking as sent passes on a whole record, which is read
    // from the database at the click.
    connect(actions, &ActionButtonsDelegate::button_clicked, this, [this](const QModelIndex& index, int button) {
        const qint64 id = index.data(InvoiceListModel::IdRole).toLongLong();
        if (button == 0) {
            emit preview_requested(id);
            return;
        }
        Record invoice;
        try {
            invoice = sales::load_invoice_row(*this->page.db, id);
        } catch (const std::exception& error) {
            user_interaction().critical(this, QStringLiteral("Error"),
                                        QStringLiteral("Failed to mark invoice as sent:\n") + error_text(error));
            return;
        }
        emit mark_as_sent_requested(invoice);
    });
    invoices_table->setSortingEnabled(true);
    QHeaderView* header = invoices_table->horizontalHeader();
    // "S/No" numbers the rows of a fill and is no sort key: choosing it shows the fill's order.
    connect(header, &QHeaderView::sortIndicatorChanged, this, [header](int section, Qt::SortOrder) {
        // Setting the indicator to -1 makes the header send this signal again. That second call
        // carries -1, fails this test and ends there, so there is no endless round.
        if (section == InvoiceListModel::SerialNo)
            header->setSortIndicator(-1, Qt::AscendingOrder);
    });
    make_table_responsive(invoices_table);
    // The fixed columns, set after the defaults above.
    header->setMinimumSectionSize(20);
    header->setSectionResizeMode(InvoiceListModel::Tick, QHeaderView::Fixed);
    header->resizeSection(InvoiceListModel::Tick, 20);
    measure_few_rows(invoices_table);
    layout->addWidget(invoices_table);
}

// Waits for a reading under way, because its thread still uses this tab to post the answer.
// Destruction can therefore take as long as the rest of that reading.
InvoicesTab::~InvoicesTab()
{
    // Its answer, posted to this tab, goes with it.
    if (list_thread_)
        list_thread_->wait();
}

// Reads the list again and shows it. On the background path it returns before the new list is
// there; on the direct path the list is in place when it returns, or the error has been shown.
void InvoicesTab::load_invoices()
{
    if (_reads_in_background()) {
        _read_in_background();
        return;
    }
    // Program's own write: posting what "Invoiced" invoices lack is no user action; once per
    // opening of the file, and again after an import.
    _show_loaded([this] { return sales::load_invoice_list_after_posting(*page.db); });
}

// Takes the reading as a function so that an error in it is handled in the same place as one in
// the display. On failure the old list is dropped as well, so that no outdated rows stay under the
// error message.
void InvoicesTab::_show_loaded(const std::function<QVector<sales::InvoiceListEntry>()>& read)
{
    try {
        all_invoices = read();
        // Must come before the filter pass, which sets the box's state and position.
        _add_select_all_checkbox();
        apply_invoice_filters();
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error loading invoices: ") + error_text(error));
        all_invoices.clear();
        invoice_model->clear();
        user_interaction().critical(this, QStringLiteral("Error"),
                                    QStringLiteral("Failed to load invoices:\n") + error_text(error));
    }
}

// A reading under way counts as yes. A further load then goes to `_read_in_background`, which
// notes the request, instead of reading directly beside the thread.
bool InvoicesTab::_reads_in_background()
{
    return list_thread_ || reads_off_window(*page.db, background_reads_);
}

void InvoicesTab::_read_in_background()
{
    // The reading under way is read again once it answers.
    if (list_thread_) {
        // No second thread is started. However many requests arrive meanwhile, they lead to one
        // new reading once the current one has answered.
        read_again_ = true;
        return;
    }
    std::shared_ptr<DatabaseService> book = page.db;
    try {
        // The version is taken before the thread starts. A write that lands during the reading
        // then makes the later comparison differ, and the list is read again. If the version
        // cannot be read, that check is impossible, so the list is read directly.
        reading_version_ = data_version(*book);
    } catch (const std::exception&) {
        _show_loaded([this] { return sales::load_invoice_list_after_posting(*page.db); });
        return;
    }
    reading_book_ = book.get();
    read_again_ = false;
    const QDate today = QDate::currentDate();
    list_thread_ = QThread::create([this, book, today]() mutable {
        QVector<sales::InvoiceListEntry> entries;
        QString error;
        try {
            // The thread reads through a connection of its own. It gives up its share of the book
            // once that is open, so a long reading does not keep a closed book alive.
            const std::unique_ptr<DatabaseService> reader = book->open_reader();
            book.reset();
            entries = sales::load_invoice_list(*reader, today);
        } catch (const std::exception& failure) {
            error = error_text(failure);
        }
        // Success and failure both travel as an answer to the tab. The widgets and `all_invoices`
        // are left alone on this thread.
        post_thread_answer(this, [this, entries = std::move(entries), error]() mutable {
            _background_read_done(std::move(entries), error);
        });
    });
    list_thread_->start();
}

// Takes the thread's answer, discards it if it is out of date, and otherwise shows it.
// `reading_book_` serves purely for comparison with the current book and is not followed.
void InvoicesTab::_background_read_done(QVector<sales::InvoiceListEntry> entries, const QString& error)
{
    // The thread must be finished before it is deleted, and the pointer cleared before
    // `load_invoices` can be called below. With the pointer still set, that call would merely note
    // another request and no reading would start.
    list_thread_->wait();
    delete list_thread_;
    list_thread_ = nullptr;
    // A list of a book no longer shown, or written to since, is read again.
    bool stale = read_again_ || page.db.get() != reading_book_;
    if (!stale) {
        try {
            stale = data_version(*page.db) != reading_version_;
        } catch (const std::exception&) {
        }
    }
    if (stale) {
        load_invoices();
        return;
    }
    // An error from the thread is thrown again here, so it gets the same message and the same
    // clearing of the list as a direct reading.
    _show_loaded([&] {
        if (!error.isEmpty())
            throw DatabaseError(error);
        // The posting writes, so it runs here on the window's connection.
        return sales::post_after_invoice_list(*page.db, std::move(entries));
    });
}

void InvoicesTab::filter_invoices() { apply_invoice_filters(); }

// Rebuilds the visible rows from `all_invoices` without reading the list again. The ticks are
// dropped first, so a bulk action cannot reach an invoice that the new filter hides. Any change to
// the search or a filter therefore costs the user the current selection.
void InvoicesTab::apply_invoice_filters()
{
    selected_invoices.clear();
    update_running_total();
    update_select_all_checkbox();
    // With no invoices there is nothing to filter or fit, but the bulk actions still have to be
    // hidden, as the ticks are gone.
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
    _display_filtered_invoices(sales::filter_invoice_list(all_invoices, filter));
}

// Switching the filters off resets them instead of just hiding them, since hidden criteria would
// be confusing. The reset empties the search box too.
void InvoicesTab::on_filters_enabled_changed(int state)
{
    const bool on = state == Qt::Checked;
    filter_options_widget->setVisible(on);
    if (on)
        apply_invoice_filters();
    else
        clear_invoice_filters();
}

void InvoicesTab::clear_invoice_filters()
{
    // One filter pass at the end rather than one per field reset.
    {
        // Each listed field would start its own filter pass when it is reset. The two comparison
        // boxes are missing here because they are merely disabled below and keep their chosen
        // sign.
        const QSignalBlocker blockers[] = {
            QSignalBlocker(invoice_date_from),     QSignalBlocker(invoice_date_to),
            QSignalBlocker(invoice_total_checkbox), QSignalBlocker(invoice_total_value),
            QSignalBlocker(invoice_balance_checkbox), QSignalBlocker(invoice_balance_value),
            QSignalBlocker(invoice_search_input)};
        for (QLineEdit* field : {invoice_date_from, invoice_date_to}) {
            field->clear();
            // Empty now: an invalid date's marking goes with it.
            validate_date_field(field, this);
        }
        invoice_total_checkbox->setChecked(false);
        invoice_total_value->setValue(0.0);
        invoice_balance_checkbox->setChecked(false);
        invoice_balance_value->setValue(0.0);
        invoice_search_input->clear();
        // The check boxes' signals are blocked, so the handler that normally disables these fields
        // does not run and it is done by hand.
        for (QWidget* field : std::initializer_list<QWidget*>{invoice_total_operator, invoice_total_value,
                                                              invoice_balance_operator, invoice_balance_value})
            field->setEnabled(false);
    }
    // Stands outside the block above, so the signals are live again by the time the list is
    // filtered.
    apply_invoice_filters();
}

// `positions` are places in `all_invoices`, not ids: with {1, 3} the table shows the second and
// the fourth invoice of the full list.
void InvoicesTab::_display_filtered_invoices(const QVector<int>& positions)
{
    invoice_model->set_invoices(all_invoices, positions, CurrencySymbols(*page.db), home_currency(*page.db));
    // Where the room runs out a foreign number's currency code gives way first (the amounts show
    // the currency), then what a status adds (the estimate it came from), the customer last: the
    // digits, the status, the figures and the buttons stay in sight, and the customer takes any
    // room left over.
    fit_columns_in_view(invoices_table,
                        {{InvoiceListModel::Number, GivesWay::ToLead},
                         {InvoiceListModel::Status, GivesWay::ToLead},
                         InvoiceListModel::Customer},
                        InvoiceListModel::Customer);
    update_bulk_action_visibility();
    update_select_all_checkbox();
    // The box is placed again a moment later, when the table has had time to lay itself out. The
    // timer is tied to this tab and is dropped if the tab goes first.
    QTimer::singleShot(100, this, [this] {
        if (select_all_checkbox)
            select_all_checkbox->place();
    });
}

// Runs at each successful load but creates the box just once. Until then `select_all_checkbox` is
// null, which is why other methods test it.
void InvoicesTab::_add_select_all_checkbox()
{
    if (select_all_checkbox)
        return;
    select_all_checkbox = new SelectAllBox(invoices_table, SelectAllBox::Placement::Top);
    select_all_checkbox->setToolTip(QStringLiteral("Select all"));
    connect(select_all_checkbox, &QCheckBox::stateChanged, this, &InvoicesTab::on_select_all_changed);
    select_all_checkbox->show();
    select_all_checkbox->place();
}

// Ticks or unticks the rows now shown by the model, not the whole of `all_invoices`, so invoices
// hidden by a filter are left out.
void InvoicesTab::on_select_all_changed(int state)
{
    tick_ids(selected_invoices, invoice_model->shown_ids(), state == Qt::Checked);
    // One update for all rows: the running total reads the database.
    invoice_model->refresh_ticks();
    update_bulk_action_visibility();
    update_running_total();
}

// Handles one row's tick. Unlike `on_select_all_changed` it also refreshes the select-all box,
// because a single tick can complete the selection or break it.
void InvoicesTab::on_invoice_checkbox_changed(qint64 invoice_id, int state)
{
    tick_ids(selected_invoices, {invoice_id}, state == Qt::Checked);
    invoice_model->refresh_ticks();
    update_bulk_action_visibility();
    update_select_all_checkbox();
    update_running_total();
}

void InvoicesTab::update_select_all_checkbox()
{
    if (select_all_checkbox)
        select_all_checkbox->show_all_ticked(invoice_model->all_ticked());
}

// Drops the selection while the filters and the rows on screen stay as they are.
void InvoicesTab::clear_ticks()
{
    selected_invoices.clear();
    invoice_model->refresh_ticks();
    update_select_all_checkbox();
    update_running_total();
    update_bulk_action_visibility();
}

// Turns the chosen entry into a signal: index 2, for instance, yields the key "receipt". Index 0
// and -1 give an empty key and end here, which also makes a plain reset of the box harmless.
void InvoicesTab::on_bulk_action_selected(int index)
{
    const QString action = index > 0 ? bulk_action_combo->itemData(index).toString() : QString();
    if (action.isEmpty())
        return;
    // The box has to return to its first entry after each choice, because it signals changes
    // alone: choosing the same action twice in a row would otherwise do nothing.
    auto reset_selector = [this] {
        const QSignalBlocker blocker(bulk_action_combo);
        bulk_action_combo->setCurrentIndex(0);
    };
    if (selected_invoices.isEmpty()) {
        user_interaction().warning(this, QStringLiteral("No Selection"), QStringLiteral("Please select invoices first."));
        reset_selector();
        return;
    }
    emit bulk_action_requested(action);
    reset_selector();
}

void InvoicesTab::reset_bulk_action() { bulk_action_combo->setCurrentIndex(0); }

// Shows the bulk actions while at least one invoice is ticked. Without ticks the box is also put
// back to its first entry, so no old choice waits there when it reappears.
void InvoicesTab::update_bulk_action_visibility()
{
    const bool any = !selected_invoices.isEmpty();
    bulk_action_label->setVisible(any);
    bulk_action_combo->setVisible(any);
    if (!any)
        bulk_action_combo->setCurrentIndex(0);
}

// The tick set has no order of its own, so the full list is walked instead. With list ids 9, 4, 7
// and ticks on 7 and 9 the result is 9, 7. A ticked id that is not in the list is left out.
QVector<qint64> InvoicesTab::ticked_in_list_order() const
{
    QVector<qint64> ids;
    for (const sales::InvoiceListEntry& invoice : all_invoices) {
        if (selected_invoices.contains(invoice.id))
            ids.append(invoice.id);
    }
    return ids;
}

// Gives the period for the running total: the dashboard's if there is one and both its dates can
// be read, otherwise the current calendar year.
sales::ReferencePeriod InvoicesTab::_reference_period()
{
    sales::ReferencePeriod period = sales::calendar_year_of(QDate::currentDate());
    // The period the dashboard shows, as its fields hold it.
    const BookEvents* events = page.book_events();
    const std::optional<PeriodText> shown = events ? events->dashboard_period() : std::nullopt;
    if (!shown)
        return period;
    const std::optional<QString> from = parse_date_input(shown->from);
    const std::optional<QString> to = parse_date_input(shown->to);
    // One unreadable date discards both, so a dashboard date is never paired with one from the
    // calendar year.
    if (!from || !to) {
        console::print(QStringLiteral("Error parsing dashboard dates: '") + shown->from + QStringLiteral("' to '") +
                       shown->to + QStringLiteral("' is no dd/mm/yyyy period"));
        return period;
    }
    return {*from, *to};
}

// Recalculates the strip from the database for the ticked invoices. It runs at each change of the
// ticks, so a failure is printed and the strip hidden, without a message box to interrupt the
// ticking.
void InvoicesTab::update_running_total()
{
    if (selected_invoices.isEmpty()) {
        running_total_widget->hide();
        return;
    }
    DatabaseService& db = *page.db;
    try {
        const sales::InvoiceSelectionTotals totals =
            sales::invoice_selection_totals(db, selected_invoices, _reference_period());
        // None of the ticked ids gave a row, so there is no total to show and the strip is hidden,
        // as it is with no ticks.
        if (totals.rows_read == 0) {
            running_total_widget->hide();
            return;
        }
        running_total_label->setText(sales::invoice_selection_text(totals, home_currency_symbol(db), home_currency(db)));
        running_total_widget->show();
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error calculating running total: ") + error_text(error));
        running_total_widget->hide();
    }
}
