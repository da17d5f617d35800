/*
 * Runs the journals page: it builds the controls, keeps the list filled, and carries out the
 * adding, editing, viewing, copying and deleting of journals. Loads go through load_journals,
 * which gathers the settings, and _fill_table, which either lists the journals directly or, when
 * there is search text, starts a search whose answer comes by signal to _show_found. The page owns
 * the tick set that the model reads, and each new fill clears it. Changes follow one path: check
 * that the book can be modified, let the journals service judge the entry or deletion, write it,
 * then reload.
 */
#include "windows/journals/journals_page.h"

#include "core/app_clock.h"
#include "core/console.h"
#include "core/error_text.h"
#include "documents/user_interaction.h"
#include "services/journals/journal_deletion.h"
#include "storage/database.h"
#include "storage/money.h"
#include "windows/journals/journal_dialog.h"
#include "widgets/action_buttons_delegate.h"
#include "widgets/flow_layout.h"
#include "windows/main_window.h"
#include "windows/page_style.h"

#include <QCheckBox>
#include <QDate>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

using journals::JournalRecord;

namespace {

QPushButton* _header_button(const QString& text, const QString& tool_tip)
{
    auto* button = new QPushButton(text);
    button->setToolTip(tool_tip);
    return button;
}

// The title and the closing date at the left; the buttons take the width left, aligned right,
// and wrap onto a second row rather than squeeze the title or themselves.
QHBoxLayout* _header_row(QLabel* closing_label, const QVector<QPushButton*>& buttons)
{
    auto* header = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("Journal Entries"));
    title->setStyleSheet(QStringLiteral("font-size: 24px; font-weight: bold;"));
    header->addWidget(title);
    header->addWidget(closing_label, 0, Qt::AlignVCenter);
    auto* flow = new FlowLayout;
    for (QPushButton* button : buttons)
        flow->addWidget(button);
    header->addLayout(flow, 1);
    return header;
}

// Sets up the list's look and gives it its row buttons.
ActionButtonsDelegate* _set_up_journal_table(QTableView* table)
{
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // This bars text editing only. A tick box is still toggled by a click, since the delegate
    // handles that apart from the edit triggers.
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->horizontalHeader()->setStretchLastSection(true);
    table->verticalHeader()->setVisible(false);
    table->setColumnWidth(JournalsPage::TickColumn, 40);
    // Columns are fitted to a sample of the rows: measuring every row of a large book is slow.
    table->horizontalHeader()->setResizeContentsPrecision(200);
    // Buttons drawn by a delegate rather than a widget per row, so thousands of journals list at once.
    auto* actions = new ActionButtonsDelegate(
        {{QStringLiteral("🔒"), QString(), QString(), QString(), true},
         {QStringLiteral("View"), QStringLiteral("#95a5a6"), QStringLiteral("#7f8c8d")},
         {QStringLiteral("Edit/View"), QStringLiteral("#2980b9"), QStringLiteral("#21618c")},
         {QStringLiteral("Copy"), QStringLiteral("#3498db"), QStringLiteral("#2e86c1")},
         {QStringLiteral("Delete"), QStringLiteral("#e74c3c"), QStringLiteral("#c0392b")},
         {QStringLiteral("📤 CSV"), QStringLiteral("#9b59b6"), QStringLiteral("#8e44ad")}},
        table);
    actions->set_collapse_hidden(true);
    table->setItemDelegateForColumn(JournalsPage::ActionsColumn, actions);
    return actions;
}

// The pause after the last keystroke before a search runs, in milliseconds.
constexpr int kSearchPauseMs = 250;

QString _dd_mm_yyyy(const QString& stored)
{
    // Turns 2024-03-31 into 31/03/2024. A text that is not a date in that form gives an empty
    // string, as an invalid QDate has no text.
    return QDate::fromString(stored, QStringLiteral("yyyy-MM-dd")).toString(QStringLiteral("dd/MM/yyyy"));
}

}  // namespace

JournalsPage::JournalsPage(std::shared_ptr<DatabaseService> db_service, MainWindow* parent_window)
    : BasePage(std::move(db_service), parent_window)
{
    refresh_on({BookChange::journals});
    // The controls must exist before the loads below, which write to the closing label and read
    // the search field and the checkbox.
    init_ui();
    try {
        load_latest_closing_date();
        load_journals();
    } catch (const std::exception& error) {
        // The page is still built when a load fails; if the closing date cannot be read, the list
        // is not loaded either.
        console::print(QStringLiteral("Error loading journals: ") + error_text(error));
    }
}

void JournalsPage::init_ui()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(10);

    latest_closing_label = new QLabel(QStringLiteral("Latest Closing: Not Available"));
    latest_closing_label->setStyleSheet(QStringLiteral(
        "background-color: #ecf0f1; color: #2c3e50; font-size: 11px; padding: 3px 8px; border-radius: 3px;"));
    import_btn = _header_button(QStringLiteral("📥 Import CSV"), QStringLiteral("Import data from CSV"));
    select_all_btn = _header_button(QStringLiteral("Select All"), QStringLiteral("Select all journals for export"));
    deselect_all_btn = _header_button(QStringLiteral("Deselect All"), QStringLiteral("Deselect all journals"));
    export_btn = _header_button(QStringLiteral("📤 Export CSV"), QStringLiteral("Export selected journals to CSV"));
    export_pdf_btn =
        _header_button(QStringLiteral("📄 Export PDF"), QStringLiteral("Export selected journals to PDF"));
    sample_btn = _header_button(QStringLiteral("📋 Sample CSV"), QStringLiteral("Download sample CSV template"));
    add_btn = new QPushButton(QStringLiteral("Add Journal Entry"));
    add_btn->setStyleSheet(coloured_button_style(QStringLiteral("#27ae60"), QStringLiteral("#229954")));
    accountant_btn = _header_button(QStringLiteral("📊 Accountant YE Journal"),
                                    QStringLiteral("Create Accountant Year-End Adjustment Journal"));
    accountant_btn->setStyleSheet(coloured_button_style(QStringLiteral("#9b59b6"), QStringLiteral("#8e44ad")));
    layout->addLayout(_header_row(latest_closing_label, {import_btn, select_all_btn, deselect_all_btn, export_btn,
                                                         export_pdf_btn, sample_btn, add_btn, accountant_btn}));
    connect(import_btn, &QPushButton::clicked, this, &JournalsPage::import_csv);
    connect(select_all_btn, &QPushButton::clicked, this, &JournalsPage::select_all_journals);
    connect(deselect_all_btn, &QPushButton::clicked, this, &JournalsPage::deselect_all_journals);
    connect(export_btn, &QPushButton::clicked, this, &JournalsPage::export_csv);
    connect(export_pdf_btn, &QPushButton::clicked, this, &JournalsPage::export_pdf);
    connect(sample_btn, &QPushButton::clicked, this, &JournalsPage::download_sample_csv);
    connect(add_btn, &QPushButton::clicked, this, [this] { show_add_journal_dialog(); });
    connect(accountant_btn, &QPushButton::clicked, this, &JournalsPage::create_accountant_ye_journal);

    auto* filter_row = new QHBoxLayout;
    filter_row->addWidget(new QLabel(QStringLiteral("Search:")));
    search_input = new QLineEdit;
    search_input->setPlaceholderText(QStringLiteral("Search by date, reference or description..."));
    search_input->setMinimumWidth(260);
    connect(search_input, &QLineEdit::textChanged, this, &JournalsPage::_refresh_journals_table);
    filter_row->addWidget(search_input);
    auto* clear_btn = _header_button(QStringLiteral("Clear"), QStringLiteral("Clear search"));
    // Clearing a field with text in it emits textChanged, so the button brings the full list back
    // with no code of its own.
    connect(clear_btn, &QPushButton::clicked, search_input, &QLineEdit::clear);
    filter_row->addWidget(clear_btn);
    search_status_label = new QLabel(QStringLiteral("Searching..."));
    search_status_label->setStyleSheet(QStringLiteral("color: #7f8c8d;"));
    // Its room is kept while hidden, so the search field does not shift as the user types.
    QSizePolicy status_policy = search_status_label->sizePolicy();
    status_policy.setRetainSizeWhenHidden(true);
    search_status_label->setSizePolicy(status_policy);
    search_status_label->hide();
    filter_row->addWidget(search_status_label);
    search_timer = new QTimer(this);
    // A single-shot timer that is started again while running begins its wait anew, so keys
    // pressed at 0, 100 and 200 ms lead to one search at 450 ms.
    search_timer->setSingleShot(true);
    search_timer->setInterval(kSearchPauseMs);
    connect(search_timer, &QTimer::timeout, this, &JournalsPage::_start_search);
    journal_search = new JournalSearch(this);
    connect(journal_search, &JournalSearch::found, this, &JournalsPage::_show_found);
    connect(journal_search, &JournalSearch::failed, this, &JournalsPage::_show_search_failure);
    filter_row->addStretch();
    hide_system_journals_checkbox = new QCheckBox(QStringLiteral("Hide System-Generated Journals"));
    hide_system_journals_checkbox->setToolTip(
        QStringLiteral("Hide journals automatically created by invoices, bills, and bank transactions"));
    // Set before the connection below is made, since toggled would otherwise start a reload while
    // the table and its model do not exist yet.
    hide_system_journals_checkbox->setChecked(true);
    connect(hide_system_journals_checkbox, &QCheckBox::toggled, this, [this] { _reload(); });
    filter_row->addWidget(hide_system_journals_checkbox);
    layout->addLayout(filter_row);

    journals_table = new QTableView;
    // The model reads the page's own tick set by reference, so a change to the set has to be
    // followed by refresh_ticks or a new fill.
    journal_model = new JournalListModel(ticked_journals, journals_table);
    journals_table->setModel(journal_model);
    // A click travels from the model's setData to here and back: the set is changed first, then
    // the model tells the view to read the boxes again.
    connect(journal_model, &JournalListModel::tick_toggled, this, [this](qint64 id, bool ticked) {
        ticked_journals.set(id, ticked);
        journal_model->refresh_ticks();
    });
    auto* actions = _set_up_journal_table(journals_table);
    connect(actions, &ActionButtonsDelegate::button_clicked, this,
            [this](const QModelIndex& index, int button) { _run_row_action(index.row(), button); });
    layout->addWidget(journals_table, 1);
}

void JournalsPage::refresh()
{
    // Not wrapped in _run_load, so an error passes on to whoever called for the refresh.
    load_journals();
}

void JournalsPage::set_database(std::shared_ptr<DatabaseService> new_db)
{
    // A search waiting or under way belongs to the old book, and its ids must not fill the list of
    // the new one, so it is stopped before the new database is handed on.
    search_timer->stop();
    journal_search->cancel();
    search_status_label->hide();
    BasePage::set_database(std::move(new_db));
}

void JournalsPage::load_latest_closing_date()
{
    const QString closing = journals::latest_closing_date(*db);
    latest_closing_label->setText(closing.isEmpty()
                                      ? QStringLiteral("Latest Closing: Not Available")
                                      : QStringLiteral("Latest Closing: ") + _dd_mm_yyyy(closing));
}

void JournalsPage::load_journals()
{
    // Cleared first, so a failed read leaves the date empty, as for books never closed, rather
    // than keeping one from an earlier load, and the list is still shown.
    list_settings_.closing_date.clear();
    try {
        list_settings_.closing_date = journals::latest_closing_date(*db);
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Warning: could not read the latest closing: ") + error_text(error));
    }
    list_settings_.currency_sign = journals::journal_currency_sign(*db);
    list_settings_.developer_mode = parent_window && parent_window->developer_mode;
    _fill_table();
}

// The load for actions started by the user, such as a saved entry or the checkbox, where a failure
// has to be shown in a message box.
void JournalsPage::_reload() { _run_load([this] { load_journals(); }); }

void JournalsPage::_run_load(const std::function<void()>& load)
{
    try {
        load();
    } catch (const std::exception& error) {
        user_interaction().critical(this, QStringLiteral("Error"),
                                    QStringLiteral("Failed to load journals:\n") + error_text(error));
    }
}

void JournalsPage::_refresh_journals_table()
{
    // New search text means other rows, so the ticks go at once and not only when the answer
    // comes; until then the old rows stay in view, unticked.
    ticked_journals.clear();
    journal_model->refresh_ticks();
    // No text needs no search, so the full list returns without the pause. Spaces alone count as
    // no text.
    if (search_input->text().trimmed().isEmpty()) {
        _run_load([this] { _fill_table(); });
        return;
    }
    // The answer of a search begun earlier would no longer fit the text.
    journal_search->cancel();
    search_status_label->show();
    search_timer->start();
}

void JournalsPage::_fill_table()
{
    // A reload may come during the typing pause; the timer left running would start the same
    // search a second time.
    search_timer->stop();
    if (!search_input->text().trimmed().isEmpty()) {
        // A reload with search text runs the search again, so the rows and ticks change only when
        // _show_found gets its answer.
        _start_search();
        return;
    }
    // A late answer would otherwise replace the full list with the rows of an abandoned search.
    journal_search->cancel();
    search_status_label->hide();
    // Every row is built unticked.
    ticked_journals.clear();
    journal_model->set_list(db, hide_system_journals_checkbox && hide_system_journals_checkbox->isChecked(),
                            list_settings_);
    _after_fill();
}

void JournalsPage::_start_search()
{
    search_timer->stop();
    search_status_label->show();
    journal_search->start(db,
                          hide_system_journals_checkbox && hide_system_journals_checkbox->isChecked(),
                          search_input->text());
}

void JournalsPage::_show_found(const QVector<qint64>& ids)
{
    search_status_label->hide();
    // Cleared before the model is filled, so no row of the answer appears with a tick from the
    // earlier list.
    ticked_journals.clear();
    // The settings are those of the last load_journals; a search alone does not read the closing
    // date or currency again.
    journal_model->set_found(db, ids, list_settings_);
    _after_fill();
}

// The rows shown before the search stay in place, as the model is not touched.
void JournalsPage::_show_search_failure(const QString& error)
{
    search_status_label->hide();
    user_interaction().critical(this, QStringLiteral("Error"), QStringLiteral("Failed to load journals:\n") + error);
}

void JournalsPage::_after_fill()
{
    // Fitted to a sample of the rows (the header's precision): measuring every row of a large
    // book is slow.
    journals_table->resizeColumnsToContents();
    const bool any = journal_model->rowCount() > 0;
    export_btn->setEnabled(any);
    export_pdf_btn->setEnabled(any);
}

void JournalsPage::_run_row_action(int row, int button)
{
    if (row < 0 || row >= journal_model->rowCount())
        return;
    // A copy, not a reference: the actions below can reload the list, which drops the rows read so
    // far.
    const JournalRecord journal = journal_model->journal_at(row);
    switch (button) {
    case ViewButton:
        view_journal_readonly(journal);
        break;
    case EditButton:
        edit_journal(journal);
        break;
    case CopyButton:
        copy_journal(journal);
        break;
    case DeleteButton:
        delete_journal(journal.id, journals::is_system_journal(journal.description, journal.reference));
        break;
    case AccountantCsvButton:
        export_single_accountant_ye_journal(journal.id);
        break;
    default:
        break;
    }
}

QVector<qint64> JournalsPage::ticked_journal_ids() const
{
    QVector<qint64> ids;
    // Spares reading the ids of the whole list when nothing is ticked.
    if (ticked_journals.none())
        return ids;
    // Going through the shown ids gives the list's order and turns a Select All into real ids.
    // With five rows all ticked and id 3 then unticked, the set holds just 3, and the loop returns
    // the other four.
    for (const qint64 id : journal_model->shown_ids()) {
        if (ticked_journals.contains(id))
            ids.append(id);
    }
    return ids;
}

void JournalsPage::select_all_journals()
{
    // The boxes of closed-period rows too: a disabled box refuses only the mouse.
    ticked_journals.tick_all();
    journal_model->refresh_ticks();
}

void JournalsPage::deselect_all_journals()
{
    ticked_journals.clear();
    journal_model->refresh_ticks();
}

void JournalsPage::edit_journal(const JournalRecord& journal)
{
    // The flag does not promise an editable dialog: a journal that counts as system there still
    // opens read-only.
    show_add_journal_dialog(journal, false);
}

void JournalsPage::view_journal_readonly(const JournalRecord& journal)
{
    show_add_journal_dialog(journal, true);
}

void JournalsPage::copy_journal(const JournalRecord& journal)
{
    QVector<journals::StoredLine> stored;
    try {
        stored = journals::load_journal_lines(*db, journal.id);
    } catch (const std::exception& error) {
        user_interaction().critical(this, QStringLiteral("Error"), error_text(error));
        return;
    }
    if (stored.isEmpty()) {
        user_interaction().warning(this, QStringLiteral("Error"), QStringLiteral("No journal lines found to copy."));
        return;
    }
    JournalRecord copy = journal;
    // The zero id is what makes this a new journal: show_add_journal_dialog treats only ids above
    // 0 as stored, so save_journal is given no id and the original is not overwritten.
    copy.id = 0;
    copy.entry_date = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    copy.reference = journals::copy_reference(journal.reference, app_clock::now());
    QVector<journals::JournalLine> lines;
    // Only the line itself is passed on; account names are looked up again when the dialog is set
    // up, so they reflect the chart as it is now.
    for (const journals::StoredLine& line : stored)
        lines.append(line.line);
    show_add_journal_dialog(copy, false, lines);
}

// One path for new, copied, edited and viewed journals. An id above 0 means a stored journal,
// whose lines are read from the database; a copy has a zero id and brings its lines along; with no
// journal the form starts with just today's date. Read-only use skips the permission check and the
// account list.
void JournalsPage::show_add_journal_dialog(const std::optional<JournalRecord>& journal, bool readonly,
                                           const std::optional<QVector<journals::JournalLine>>& lines)
{
    const bool has_id = journal && journal->id > 0;
    // This is a separate test from the is_system_journal used by the list, so the row's buttons do
    // not settle whether the dialog can be edited.
    const bool system =
        journal && journals::is_dialog_system_journal(journal->description, journal->reference);
    const bool read_only = readonly || system;
    if (!read_only && !ensure_can_modify())
        return;

    JournalDialog::Setup setup;
    try {
        setup.currency_sign = journals::journal_currency_sign(*db);
        if (!read_only)
            setup.account_choices = journals::account_choices(*db);
        if (has_id) {
            setup.lines = journals::load_journal_lines(*db, journal->id);
        } else if (lines) {
            for (const journals::JournalLine& line : *lines) {
                journals::StoredLine stored;
                stored.line = line;
                // A line whose account is not found among the active ones keeps the defaults of
                // StoredLine and is still added, so the copy loses no line.
                if (const std::optional<journals::ActiveAccount> account =
                        journals::find_active_account(*db, line.account_code)) {
                    stored.in_chart = true;
                    stored.account_name = account->name;
                }
                setup.lines.append(stored);
            }
        }
        setup.locked = read_only && journal && db->is_period_locked(journal->entry_date);
    } catch (const std::exception& error) {
        user_interaction().critical(this, QStringLiteral("Error"),
                                    QStringLiteral("Failed to open journal entry:\n") + error_text(error));
        return;
    }
    setup.mode = read_only ? JournalDialog::Mode::ReadOnly
                           : (has_id ? JournalDialog::Mode::Edit : JournalDialog::Mode::New);
    const QDate date = journal ? QDate::fromString(journal->entry_date, QStringLiteral("yyyy-MM-dd")) : QDate();
    // Without a journal, or with a stored date that cannot be read, the form starts at today.
    setup.date_text = (date.isValid() ? date : QDate::currentDate()).toString(QStringLiteral("dd/MM/yyyy"));
    if (journal) {
        setup.reference = journal->reference;
        setup.description = journal->description;
    }

    const std::optional<qint64> journal_id = has_id ? std::optional<qint64>(journal->id) : std::nullopt;
    // Set by the check below through a reference, so it has to be declared outside the dialog and
    // outlive it.
    bool saved = false;
    JournalDialog dialog(
        setup,
        [this, journal_id, &saved](const journals::JournalForm& form) -> std::optional<UserMessage> {
            try {
                // Check and write happen together on each press of OK. A refusal goes back as a
                // message, which keeps the dialog open with what was typed.
                const journals::EntryCheck check = journals::check_manual_journal(*db, form, journal_id);
                if (check.refusal)
                    return check.refusal;
                // The date and lines come from the check's result, not from the raw form, so what
                // was checked is what is written.
                journals::save_journal(*db, journal_id, check.entry_date, form.reference.trimmed(),
                                       form.description.trimmed(), check.lines);
                // Reached only if save_journal did not throw, so a failed save neither shows the
                // success message nor reloads.
                saved = true;
                return std::nullopt;
            } catch (const std::exception& error) {
                return UserMessage::critical(QStringLiteral("Error"),
                                             QStringLiteral("Failed to save journal entry:\n") + error_text(error));
            }
        },
        this);
    dialog.exec();
    if (!saved)
        return;
    user_interaction().information(this, QStringLiteral("Success"), QStringLiteral("Journal entry saved!"));
    _reload();
}

void JournalsPage::create_accountant_ye_journal()
{
    if (!ensure_can_modify())
        return;
    try {
        const QString closing = journals::latest_closing_date(*db);
        if (closing.isEmpty()) {
            user_interaction().warning(
                this, QStringLiteral("No Year-End Closing"),
                QStringLiteral("No year-end closing has been performed yet.\n\nPlease perform a year-end closing "
                               "first before creating Accountant YE journals."));
            return;
        }
        // Called within the try because its set-up reads the database without catching errors
        // itself.
        show_add_accountant_ye_journal_dialog(closing);
    } catch (const std::exception& error) {
        user_interaction().critical(this, QStringLiteral("Error"),
                                    QStringLiteral("Failed to create Accountant YE Journal:\n") + error_text(error));
    }
}

void JournalsPage::show_add_accountant_ye_journal_dialog(const QString& max_date)
{
    JournalDialog::Setup setup;
    setup.mode = JournalDialog::Mode::Accountant;
    setup.currency_sign = journals::journal_currency_sign(*db);
    setup.account_choices = journals::account_choices(*db);
    const QDate closing = QDate::fromString(max_date, QStringLiteral("yyyy-MM-dd"));
    // Proposes the day before the closing date: a closing of 2024-04-01 gives 31/03/2024. A date
    // that cannot be parsed leaves the field empty.
    setup.date_text = closing.isValid() ? closing.addDays(-1).toString(QStringLiteral("dd/MM/yyyy")) : QString();
    setup.reference = journals::accountant_ye_reference;
    setup.description = QStringLiteral("Accountant Year-End Adjustment Journal");

    bool saved = false;
    // The check needs the dialog as parent for its questions but is built before the dialog
    // exists. It captures this pointer by reference, and the pointer is set before exec, so it is
    // filled by the time OK can be pressed.
    JournalDialog* dialog_ptr = nullptr;
    JournalDialog dialog(
        setup,
        [this, &saved, &dialog_ptr](const journals::JournalForm& form) -> std::optional<UserMessage> {
            try {
                const journals::EntryCheck check = journals::check_accountant_journal(*db, form);
                if (check.refusal)
                    return check.refusal;
                // A journal in a closed year changes that year's profit: its closing is redone
                // with it, or nothing is saved.
                const QStringList closings = journals::closings_to_redo(*db, check.entry_date);
                // With no closing to redo the question is skipped. A No returns a message without
                // text, which keeps the dialog open and silent so the date can still be changed.
                if (!closings.isEmpty() &&
                    !user_interaction().ask_yes_no(dialog_ptr, QStringLiteral("Closing Must Be Redone"),
                                                   journals::redo_closing_question(check.entry_date, closings),
                                                   UserInteraction::Answer::Yes))
                    return UserMessage();
                journals::save_accountant_journal(*db, check.entry_date, form.reference.trimmed(),
                                                  form.description.trimmed(), check.lines);
                saved = true;
                // Shown from inside the check, so it appears over the dialog, which closes only
                // after it is dismissed.
                user_interaction().information(dialog_ptr, QStringLiteral("Success"),
                                               QStringLiteral("Accountant YE Journal created successfully!"));
                return std::nullopt;
            } catch (const std::exception& error) {
                return UserMessage::critical(QStringLiteral("Error"),
                                             QStringLiteral("Failed to save journal entry:\n") + error_text(error));
            }
        },
        this);
    dialog_ptr = &dialog;
    dialog.exec();
    if (saved)
        _reload();
}

// Deletes in two steps: a plan is drawn up first, which can refuse or name linked documents, and
// only after the user agrees is that same plan carried out.
void JournalsPage::delete_journal(qint64 journal_id, bool is_system)
{
    if (!ensure_can_modify())
        return;
    journals::DeletionPlan plan;
    try {
        plan = journals::plan_journal_deletion(*db, journal_id);
    } catch (const std::exception& error) {
        user_interaction().critical(this, QStringLiteral("Error"),
                                    QStringLiteral("Failed to delete journal entry:\n") + error_text(error));
        return;
    }
    if (plan.refusal) {
        show_user_message(this, *plan.refusal);
        return;
    }
    const QString linked = journals::linked_documents_text(plan);
    bool yes = false;
    // The system flag changes only the wording of the question and the success text; a refusal
    // comes from the plan.
    if (is_system) {
        yes = user_interaction().ask_yes_no(this, QStringLiteral("⚠️ Delete System Journal (Developer Mode)"),
                                            journals::system_deletion_question(linked));
    } else {
        yes = user_interaction().ask_yes_no(
            this, QStringLiteral("Delete Journal Entry"),
            QStringLiteral("Are you sure you want to delete this journal entry?") + linked);
    }
    if (!yes)
        return;
    try {
        journals::delete_journal_with_links(*db, plan);
    } catch (const std::exception& error) {
        // After a failure the list is left as it was, with no reload and no success message.
        console::print(QStringLiteral("ERROR: Failed to delete journal entry: ") + error_text(error));
        user_interaction().critical(this, QStringLiteral("Error"),
                                    QStringLiteral("Failed to delete journal entry:\n") + error_text(error));
        return;
    }
    user_interaction().information(this, QStringLiteral("Success"),
                                   journals::deletion_success_text(plan, is_system));
    // Reloads by way of the search text, if there is any, so the user stays in the same filtered
    // list; the ticks are cleared with the new rows.
    _reload();
}
