#pragma once

#include "services/sales/document_lists.h"
#include "storage/sqlite_connection.h"
#include "windows/sales_ledger/sales_document_tab_parts.h"

#include <QSet>
#include <QStringList>
#include <QVector>

class BasePage;
class CreditNoteListModel;

namespace testing_support {
class CreditNotesTabDriver;
}

// The sales page's "Credit Notes" tab: the list with its journal repair, search, dates, ticks
// and running total. Adding, editing, previewing, applying and reversing a note are the page's
// (they change the invoices too): the tab asks for them through its signals.
class CreditNotesTab : public SalesDocumentListTab {
    Q_OBJECT
public:
    explicit CreditNotesTab(BasePage& page);

    void load_credit_notes();
    void filter_credit_notes();
    void apply_credit_note_filters();
    void on_credit_note_checkbox_changed(qint64 credit_note_id, int state);
    void update_cn_running_total();

    // The list as shown, for the exports: the texts of `columns` of every row in its order; how
    // many rows it holds.
    QVector<QStringList> listed_texts(const QVector<int>& columns) const;
    int listed_count() const;

signals:
    void add_requested();
    void edit_requested(const Record& credit_note);
    void preview_requested(const Record& credit_note);
    void apply_requested(const Record& credit_note);
    void reverse_requested(const Record& credit_note);

private:
    friend class testing_support::CreditNotesTabDriver;

    QSet<qint64> selected_credit_notes;
    // The last load, unfiltered, newest credit-note date first.
    QVector<sales::CreditNoteListEntry> all_credit_notes;
    CreditNoteListModel* credit_note_model = nullptr;

    // Columns, delegates and connections of the list, once.
    void _prepare_credit_notes_table();
    // A row's button, clicked.
    void _act(qint64 credit_note_id, int button);

    BasePage& page;
};
