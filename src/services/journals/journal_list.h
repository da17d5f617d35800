#pragma once

#include <QDateTime>
#include <QString>
#include <QVector>

#include <optional>

class DatabaseService;

// The rules of the journals list: which journals are the program's own, the query behind the
// list with its hide switch, the search, and the reference a copied journal gets.
namespace journals {

// The reference of the accountant year-end adjustment journal.
inline const QString accountant_ye_reference = QStringLiteral("Accountant YE Adj Jnl");

// A journal as the list holds it, with the sums of its lines (0 without lines).
struct JournalRecord {
    qint64 id = 0;
    QString entry_date;
    QString reference;
    QString description;
    bool is_year_end = false;
    double total_debit = 0.0;
    double total_credit = 0.0;
};

// The list's test for a journal the program wrote from a document or a bank line, by its
// description and reference alone (letter case counts); such journals are read-only on the page.
bool is_system_journal(const QString& description, const QString& reference);
// The journal dialog's narrower test: only these open read-only there.
bool is_dialog_system_journal(const QString& description, const QString& reference);
// The hide switch's test: the list's prefixes with ASCII letter case ignored, so some manual
// journals ("Payroll", "receipt of goods") are hidden too.
bool is_hidden_system_journal(const QString& description, const QString& reference);
// The reference, trimmed, is exactly the accountant year-end reference.
bool is_accountant_ye_journal(const QString& reference);

// Every journal with its two sums, newest date first, then newest id; with `hide_system` only
// those that fail the hide switch's test. One query, the whole list: the page reads it as shown.
QVector<JournalRecord> load_journal_records(DatabaseService& db, bool hide_system);

// Which journals the list shows: the hide switch and the search as typed (journal_matches_search).
struct JournalListQuery {
    bool hide_system = false;
    QString search;
};
// A journal's place in the list's order (newest date first, then newest id).
struct JournalListPosition {
    QString entry_date;
    qint64 id = 0;
};
// The list is read as it is shown, never whole: the number of its journals, then the journals
// of a stretch of it with their sums, each stretch one statement through the index on the date
// (whose entries end with the id), the sums of those journals only.
qint64 count_journal_list(DatabaseService& db, const JournalListQuery& query);
// Up to `limit` journals of the list (all with -1) after `after` (from its start without one),
// the first `skip` of them passed over.
QVector<JournalRecord> load_journal_list_page(DatabaseService& db, const JournalListQuery& query,
                                              const std::optional<JournalListPosition>& after, qint64 skip,
                                              int limit);
// The ids of every journal of the list, in its order: what Select All ticks.
QVector<qint64> load_journal_list_ids(DatabaseService& db, const JournalListQuery& query);

// A stored "YYYY-MM-DD" date as "dd/mm/yyyy"; any other text as stored.
QString journal_display_date(const QString& stored_date);

// The search: an empty text keeps every journal; else the lower-cased text is contained in the
// reference, the description, the stored date or the date as dd/mm/yyyy.
bool journal_matches_search(const JournalRecord& journal, const QString& search_text);

// The totals differ by more than a penny.
bool is_unbalanced(double total_debit, double total_credit);

// The latest closing date ("YYYY-MM-DD"), empty when the books were never closed.
QString latest_closing_date(DatabaseService& db);

// The home currency's sign the journal list, dialog and PDF show; "£" when it cannot be read.
QString journal_currency_sign(DatabaseService& db);
// A journal dated on or before the closing date is locked; nothing is without a closing.
bool is_locked_by(const QString& entry_date, const QString& closing_date);

// "{reference} (Copy)", or "JNL-" and the time as fourteen digits for a journal without one.
QString copy_reference(const QString& reference, const QDateTime& now);

}  // namespace journals
