#pragma once

#include <QDateTime>
#include <QString>
#include <QVector>

#include <functional>
#include <optional>

class DatabaseService;
class SqliteConnection;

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
// those that fail the hide switch's test. One query, the whole list.
QVector<JournalRecord> load_journal_records(DatabaseService& db, bool hide_system);

// A journal's place in the list's order (newest date first, then newest id).
struct JournalListPosition {
    QString entry_date;
    qint64 id = 0;
};
// The list without a search is read as it is shown, never whole: the number of its journals,
// then the journals of a stretch of it with their sums, each stretch one statement through an
// index in the list's order (the date index, or with the hide switch on the index of the journals
// it leaves; their entries end with the id), the sums of those journals only.
qint64 count_journal_list(DatabaseService& db, bool hide_system);
// Up to `limit` journals of the list (all with -1) after `after` (from its start without one),
// the first `skip` of them passed over.
QVector<JournalRecord> load_journal_list_page(DatabaseService& db, bool hide_system,
                                              const std::optional<JournalListPosition>& after, qint64 skip,
                                              int limit);
// The same read backwards: up to `limit` journals before `before` (from the list's end without
// one), the last `skip` passed over, in the list's order. The end of the list is as quick to
// reach as its start.
QVector<JournalRecord> load_journal_list_page_before(DatabaseService& db, bool hide_system,
                                                     const std::optional<JournalListPosition>& before, qint64 skip,
                                                     int limit);
// The ids of every journal of the list, in its order: what Select All ticks.
QVector<qint64> load_journal_list_ids(DatabaseService& db, bool hide_system);
// The journals of `ids` with their sums, in the order of `ids`; ids of journals gone are left out.
QVector<JournalRecord> load_journals_by_id(DatabaseService& db, const QVector<qint64>& ids);

// The ids of the journals of the list that the search keeps (journal_matches_search), in the
// list's order. A scan of every journal in the table's own order (whatever the order of their ids
// and dates), the hide switch's test made on each, read a stretch at a time so that a writer
// never waits on it for long; it stops as soon as `abandoned` says so between stretches,
// returning nothing. Runs on the connection it is given, which the search's own thread made.
std::optional<QVector<qint64>> search_journal_list(SqliteConnection& connection, bool hide_system,
                                                   const QString& search_text,
                                                   const std::function<bool()>& abandoned);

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
