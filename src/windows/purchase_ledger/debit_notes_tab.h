#pragma once

#include "services/purchase/debit_notes.h"
#include "storage/sqlite_connection.h"

#include <QStringList>
#include <QVector>
#include <QWidget>

class BasePage;
class DebitNoteListModel;
class QLineEdit;
class QTableView;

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

    // The list as shown, for the exports: the texts of `columns` of every note in the order the
    // rows show, those the search hides included; how many notes it holds.
    QVector<QStringList> listed_texts(const QVector<int>& columns) const;
    int listed_count() const;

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
    QTableView* debit_notes_table = nullptr;
    DebitNoteListModel* debit_note_model = nullptr;

    // A row's button, clicked.
    void _act(const purchase::DebitNoteRow& note, int button);

    BasePage& page;
};
