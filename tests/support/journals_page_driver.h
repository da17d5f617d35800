#pragma once

#include "windows/journals/journal_dialog.h"
#include "windows/journals/journals_page.h"

#include <QCoreApplication>
#include <QTimer>

namespace testing_support {

// The journals page's widgets for a test, which the page keeps private.
class JournalsPageDriver {
public:
    explicit JournalsPageDriver(JournalsPage& page) : page_(page) {}

    QLabel* latest_closing_label() const { return page_.latest_closing_label; }
    QLineEdit* search_input() const { return page_.search_input; }
    QLabel* search_status_label() const { return page_.search_status_label; }
    QTimer* search_timer() const { return page_.search_timer; }
    JournalSearch* journal_search() const { return page_.journal_search; }
    // Ends the pause after the typing as its timer would, without the wait.
    void end_search_pause() const
    {
        if (page_.search_timer->isActive())
            page_._start_search();
    }
    // Waits for the search's thread to answer and hands the answer to the page, as the event
    // loop would.
    void deliver_search_answer() const
    {
        page_.journal_search->wait_until_answered();
        QCoreApplication::sendPostedEvents(page_.journal_search);
    }
    // The search as typed so far, run to its answer.
    void finish_search() const
    {
        end_search_pause();
        deliver_search_answer();
    }
    QCheckBox* hide_system_journals_checkbox() const { return page_.hide_system_journals_checkbox; }
    QTableView* journals_table() const { return page_.journals_table; }
    JournalListModel* journal_model() const { return page_.journal_model; }
    QPushButton* import_btn() const { return page_.import_btn; }
    QPushButton* select_all_btn() const { return page_.select_all_btn; }
    QPushButton* deselect_all_btn() const { return page_.deselect_all_btn; }
    QPushButton* export_btn() const { return page_.export_btn; }
    QPushButton* export_pdf_btn() const { return page_.export_pdf_btn; }
    QPushButton* sample_btn() const { return page_.sample_btn; }
    QPushButton* add_btn() const { return page_.add_btn; }
    QPushButton* accountant_btn() const { return page_.accountant_btn; }

private:
    JournalsPage& page_;
};

// The journal dialog's widgets for a test, which the dialog keeps private.
class JournalDialogDriver {
public:
    explicit JournalDialogDriver(JournalDialog& dialog) : dialog_(dialog) {}

    // The widgets of the line at `index`: account, description, debit, credit, delete_button.
    const auto& line(int index) const { return dialog_.line(index); }

    QLabel* banner() const { return dialog_.banner; }
    QLineEdit* date_input() const { return dialog_.date_input; }
    QLineEdit* reference_input() const { return dialog_.reference_input; }
    QTextEdit* description_input() const { return dialog_.description_input; }
    QPushButton* spell_check_button() const { return dialog_.spell_check_button; }
    QTableWidget* lines_table() const { return dialog_.lines_table; }
    QPushButton* add_line_button() const { return dialog_.add_line_button; }
    QLabel* totals_label() const { return dialog_.totals_label; }
    QPushButton* ok_button() const { return dialog_.ok_button; }
    QPushButton* close_button() const { return dialog_.close_button; }

private:
    JournalDialog& dialog_;
};

}  // namespace testing_support
