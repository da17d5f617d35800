#pragma once

#include "services/journals/journal_csv.h"
#include "services/journals/journal_entry.h"
#include "services/journals/journal_list.h"
#include "services/journals/journal_search.h"
#include "windows/base_page.h"
#include "windows/journals/journal_list_model.h"

#include <QSet>
#include <QStringList>
#include <QVector>

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTimer;

namespace testing_support {
class JournalsPageDriver;
}

// The "Journal Entries" page (id "journals"): every journal with its debit and credit totals,
// searched by text, with the program's own journals hidden by a switch; adding, editing,
// viewing, copying and deleting manual journals; the accountant year-end adjustment journal and
// its CSV; the journal CSV export and imports, the PDF, the printout and the sample file.
class JournalsPage : public BasePage {
    Q_OBJECT
public:
    JournalsPage(std::shared_ptr<DatabaseService> db_service, MainWindow* parent_window);

    void refresh() override;
    // A running search of the old database is dropped with it.
    void set_database(std::shared_ptr<DatabaseService> new_db) override;
    // Refills the table through the hide switch and the search. Without a search the journals
    // are counted at once and read as they are shown; database errors reach the caller. With one,
    // the search runs away from the window and its answer refills the table when it comes.
    virtual void load_journals();
    void load_latest_closing_date();

    void edit_journal(const journals::JournalRecord& journal);
    void view_journal_readonly(const journals::JournalRecord& journal);
    void view_journal(const journals::JournalRecord& journal) { edit_journal(journal); }
    void delete_journal(qint64 journal_id, bool is_system = false);
    void copy_journal(const journals::JournalRecord& journal);
    void select_all_journals();
    void deselect_all_journals();

    // The journal dialog: a new journal without a record, an edit with one that has an id, a
    // copy with a record without an id and its lines.
    void show_add_journal_dialog(const std::optional<journals::JournalRecord>& journal = std::nullopt,
                                 bool readonly = false,
                                 const std::optional<QVector<journals::JournalLine>>& lines = std::nullopt);

    void create_accountant_ye_journal();
    void show_add_accountant_ye_journal_dialog(const QString& max_date);
    void export_single_accountant_ye_journal(qint64 journal_id);
    void export_accountant_ye_journal();

    void export_csv();
    void import_csv();
    void import_regular_journal(const QStringList& headers, const QVector<QStringList>& data);
    void import_accountant_ye_journal(const QStringList& headers, const QVector<QStringList>& data);
    void export_pdf();
    void print_data();
    void download_sample_csv();

    // The ids of the ticked rows, in table order.
    QVector<qint64> ticked_journal_ids() const;

    enum Column {
        TickColumn = JournalListModel::Tick,
        DateColumn = JournalListModel::Date,
        ReferenceColumn = JournalListModel::Reference,
        DescriptionColumn = JournalListModel::Description,
        DebitColumn = JournalListModel::Debit,
        CreditColumn = JournalListModel::Credit,
        ActionsColumn = JournalListModel::Actions
    };
    // The buttons of the Actions column, each row showing those that apply to its journal.
    enum ActionButton { PadlockButton, ViewButton, EditButton, CopyButton, DeleteButton, AccountantCsvButton };

private:
    friend class testing_support::JournalsPageDriver;

    // The ticked rows; a fill of the table starts with none.
    JournalTicks ticked_journals;

    QLabel* latest_closing_label = nullptr;
    QLineEdit* search_input = nullptr;
    // "Searching...", shown while a search's answer is awaited; the rows shown until then stay.
    QLabel* search_status_label = nullptr;
    // The pause after a keystroke before the search runs, so typing a word searches once.
    QTimer* search_timer = nullptr;
    JournalSearch* journal_search = nullptr;
    QCheckBox* hide_system_journals_checkbox = nullptr;
    QTableView* journals_table = nullptr;
    // The rows the table shows, read as they are shown: each button works on its row's record
    // as it was read.
    JournalListModel* journal_model = nullptr;
    QPushButton* import_btn = nullptr;
    QPushButton* select_all_btn = nullptr;
    QPushButton* deselect_all_btn = nullptr;
    QPushButton* export_btn = nullptr;
    QPushButton* export_pdf_btn = nullptr;
    QPushButton* sample_btn = nullptr;
    QPushButton* add_btn = nullptr;
    QPushButton* accountant_btn = nullptr;

    void init_ui();
    // After each change of the search text: the ticks go; an emptied search shows the whole list
    // at once, anything else is searched after the pause.
    void _refresh_journals_table();
    // Shows the list without a search, counted afresh and unticked, or starts the search; database
    // errors reach the caller.
    void _fill_table();
    // Starts the search of the text as it stands now.
    void _start_search();
    // The search's answer: the table shows the journals found, unticked.
    void _show_found(const QVector<qint64>& ids);
    void _show_search_failure(const QString& error);
    // The export buttons follow the rows shown, and the columns their contents.
    void _after_fill();
    // load_journals after a change, its failure shown in a box.
    void _reload();
    // Runs a load, its failure shown in a box.
    void _run_load(const std::function<void()>& load);
    void _run_row_action(int row, int button);

    // What the rows show besides their records, read once per load; the search asks the
    // database for its journals with these.
    JournalListModel::Settings list_settings_;
};
