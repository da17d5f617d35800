#pragma once

#include "services/purchase/debit_notes.h"
#include "storage/sqlite_connection.h"

#include <QWidget>

class BasePage;
class QLineEdit;
class QTableWidget;

namespace testing_support {
class DebitNotesTabDriver;
}

// The purchase page's "Debit Notes" tab: the list with its actions by status and its search.
// What a row's button does (the note dialog, the preview, applying, reversing, deleting) is the
// page's, as it changes the bills too: the tab asks for it through its signals.
class DebitNotesTab : public QWidget {
    Q_OBJECT
public:
    explicit DebitNotesTab(BasePage& page);

    void load_debit_notes();
    void filter_debit_notes();

    // The list as shown, for the exports.
    const QTableWidget* list_table() const { return debit_notes_table; }

signals:
    void add_requested();
    // Records with `id`, `debit_note_number` and `bill_id`.
    void edit_requested(const Record& debit_note);
    void preview_requested(const Record& debit_note);
    void reverse_requested(const Record& debit_note);
    void delete_requested(qint64 debit_note_id);

private:
    friend class testing_support::DebitNotesTabDriver;

    QLineEdit* debit_note_search_input = nullptr;
    QTableWidget* debit_notes_table = nullptr;

    // The actions cell of one debit note row, by its status.
    QWidget* _debit_note_actions(const purchase::DebitNoteRow& note);

    BasePage& page;
};
