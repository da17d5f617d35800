#include "services/journals/journal_list.h"

#include "core/dates.h"
#include "storage/database.h"
#include "storage/money.h"
#include "storage/sql_predicates.h"

#include <QDate>

#include <algorithm>

namespace journals {

namespace {

const QStringList kSystemDescriptionPrefixes = {
    QStringLiteral("[System]"),     QStringLiteral("Debit Note"),    QStringLiteral("Credit Note"),
    QStringLiteral("Sales Invoice"), QStringLiteral("Purchase Bill"), QStringLiteral("Receipt "),
    QStringLiteral("Payment ")};
const QStringList kSystemReferencePrefixes = {
    QStringLiteral("INV"), QStringLiteral("BILL"), QStringLiteral("RCP"),  QStringLiteral("PAY"),
    QStringLiteral("DN-"), QStringLiteral("CN-"),  QStringLiteral("CREDIT"), QStringLiteral("BT-"),
    QStringLiteral("TRF-"), QStringLiteral("YEAR-END")};

bool _starts_with_any(const QString& text, const QStringList& prefixes, Qt::CaseSensitivity sensitivity)
{
    for (const QString& prefix : prefixes) {
        if (text.startsWith(prefix, sensitivity))
            return true;
    }
    return false;
}

// ASCII letters only, as SQLite's lower() folds them.
QString _ascii_lower(const QString& text)
{
    QString lowered = text;
    for (QChar& c : lowered) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + 32);
    }
    return lowered;
}

bool _starts_with_any_ascii_folded(const QString& text, const QStringList& prefixes)
{
    const QString lowered = _ascii_lower(text);
    for (const QString& prefix : prefixes) {
        if (lowered.startsWith(_ascii_lower(prefix)))
            return true;
    }
    return false;
}

// The hide switch's test as an SQL condition that keeps the journals failing it. SQLite's LIKE
// folds ASCII letters only, as the test does, and is several times quicker than lowering the
// texts: the count reads every journal. No prefix holds LIKE's wildcards.
QString _not_hidden_condition()
{
    QStringList tests;
    const auto add = [&tests](const QString& column, const QString& prefix) {
        tests.append(QStringLiteral("coalesce(je.%1, '') LIKE '%2%'").arg(column, _ascii_lower(prefix)));
    };
    for (const QString& prefix : kSystemDescriptionPrefixes)
        add(QStringLiteral("description"), prefix);
    for (const QString& prefix : kSystemReferencePrefixes)
        add(QStringLiteral("reference"), prefix);
    tests.append(QStringLiteral("coalesce(je.reference, '') = 'CT'"));
    return QStringLiteral("NOT (") + tests.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

bool _has_stored_date_shape(const QString& date)
{
    return date.size() == 10 && date.at(4) == QLatin1Char('-');
}

}  // namespace

bool is_system_journal(const QString& description, const QString& reference)
{
    return _starts_with_any(description, kSystemDescriptionPrefixes, Qt::CaseSensitive)
           || _starts_with_any(reference, kSystemReferencePrefixes, Qt::CaseSensitive)
           || reference == QLatin1String("CT");
}

bool is_dialog_system_journal(const QString& description, const QString& reference)
{
    static const QStringList descriptions = {QStringLiteral("[System]"), QStringLiteral("Receipt "),
                                             QStringLiteral("Payment ")};
    static const QStringList references = {QStringLiteral("INV"), QStringLiteral("BILL"), QStringLiteral("RCP"),
                                           QStringLiteral("PAY"), QStringLiteral("BT-"),  QStringLiteral("TRF-")};
    return _starts_with_any(description, descriptions, Qt::CaseSensitive)
           || _starts_with_any(reference, references, Qt::CaseSensitive);
}

bool is_hidden_system_journal(const QString& description, const QString& reference)
{
    return _starts_with_any_ascii_folded(description, kSystemDescriptionPrefixes)
           || _starts_with_any_ascii_folded(reference, kSystemReferencePrefixes) || reference == QLatin1String("CT");
}

bool is_accountant_ye_journal(const QString& reference)
{
    return reference.trimmed() == accountant_ye_reference;
}

namespace {

const QString kListOrder = QStringLiteral(" ORDER BY je.entry_date DESC, je.id DESC");

// The list's conditions on journal_entries `je`, with their values appended to `params`.
QString _list_where(DatabaseService& db, const JournalListQuery& query, QVariantList& params)
{
    QStringList conditions;
    if (query.hide_system)
        conditions << _not_hidden_condition();
    if (!query.search.trimmed().isEmpty()) {
        // The search's own rule, Unicode letter case and the turned-round date included, asked
        // of each journal by the query.
        define_sql_predicate(db, "corvella_journal_matches", 4, [](const QVector<QString>& texts) {
            JournalRecord journal;
            journal.reference = texts[0];
            journal.description = texts[1];
            journal.entry_date = texts[2];
            return journal_matches_search(journal, texts[3]);
        });
        conditions << QStringLiteral("corvella_journal_matches(je.reference, je.description, je.entry_date, ?)");
        params << query.search;
    }
    return conditions.isEmpty() ? QString() : QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
}

}  // namespace

qint64 count_journal_list(DatabaseService& db, const JournalListQuery& query)
{
    QVariantList params;
    const QString where = _list_where(db, query, params);
    qint64 count = 0;
    db.query_each(QStringLiteral("SELECT COUNT(*) FROM journal_entries je") + where, params,
                  [&count](const RowView& row) { count = row.integer(0); });
    return count;
}

QVector<JournalRecord> load_journal_list_page(DatabaseService& db, const JournalListQuery& query,
                                              const std::optional<JournalListPosition>& after, qint64 skip,
                                              int limit)
{
    QVariantList params;
    QString where = _list_where(db, query, params);
    if (after) {
        // After the position in the list's order: an earlier date, or the same date and a lower id.
        where += (where.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ")) +
                 QStringLiteral("je.entry_date <= ? AND (je.entry_date < ? OR je.id < ?)");
        params << after->entry_date << after->entry_date << after->id;
    }
    params << limit << skip;
    QVector<JournalRecord> records;
    records.reserve(std::max(limit, 0));
    db.query_each(QStringLiteral("SELECT je.id, je.entry_date, je.reference, je.description, je.is_year_end, "
                                 "(SELECT SUM(l.debit) FROM journal_entry_lines l WHERE l.journal_entry_id = je.id), "
                                 "(SELECT SUM(l.credit) FROM journal_entry_lines l WHERE l.journal_entry_id = je.id) "
                                 "FROM journal_entries je") +
                      where + kListOrder + QStringLiteral(" LIMIT ? OFFSET ?"),
                  params, [&records](const RowView& row) {
                      JournalRecord record;
                      record.id = row.integer(0);
                      record.entry_date = row.text(1);
                      record.reference = row.text(2);
                      record.description = row.text(3);
                      record.is_year_end = row.integer(4) == 1;
                      record.total_debit = row.real(5);
                      record.total_credit = row.real(6);
                      records.append(record);
                  });
    return records;
}

QVector<JournalRecord> load_journal_records(DatabaseService& db, bool hide_system)
{
    JournalListQuery query;
    query.hide_system = hide_system;
    return load_journal_list_page(db, query, std::nullopt, 0, -1);  // SQLite reads a LIMIT of -1 as none
}

QVector<qint64> load_journal_list_ids(DatabaseService& db, const JournalListQuery& query)
{
    QVariantList params;
    const QString where = _list_where(db, query, params);
    QVector<qint64> ids;
    db.query_each(QStringLiteral("SELECT je.id FROM journal_entries je") + where + kListOrder, params,
                  [&ids](const RowView& row) { ids.append(row.integer(0)); });
    return ids;
}

QString journal_display_date(const QString& stored_date)
{
    if (!_has_stored_date_shape(stored_date) || !date_from_text(stored_date).isValid())
        return stored_date;
    // A real "YYYY-MM-DD" date turned round by its parts: formatting through QDate costs a
    // format parse per row, which a list of a hundred thousand journals feels.
    return stored_date.mid(8, 2) + QLatin1Char('/') + stored_date.mid(5, 2) + QLatin1Char('/') +
           stored_date.left(4);
}

bool journal_matches_search(const JournalRecord& journal, const QString& search_text)
{
    const QString search = search_text.trimmed().toLower();
    if (search.isEmpty())
        return true;
    if (journal.reference.toLower().contains(search) || journal.description.toLower().contains(search)
        || journal.entry_date.contains(search))
        return true;
    if (_has_stored_date_shape(journal.entry_date)) {
        // Turned round by its parts, so a stored text that is no real date still searches.
        const QString shown = journal.entry_date.mid(8, 2) + QLatin1Char('/') + journal.entry_date.mid(5, 2)
                              + QLatin1Char('/') + journal.entry_date.left(4);
        return shown.contains(search);
    }
    return false;
}

bool is_unbalanced(double total_debit, double total_credit)
{
    return qAbs(total_debit - total_credit) > 0.01;
}

QString latest_closing_date(DatabaseService& db)
{
    const std::optional<Record> closing = db.get_latest_year_end_closing();
    return closing ? closing->value(QStringLiteral("year_end_date")).toString() : QString();
}

bool is_locked_by(const QString& entry_date, const QString& closing_date)
{
    return !closing_date.isEmpty() && entry_date <= closing_date;
}

QString copy_reference(const QString& reference, const QDateTime& now)
{
    if (!reference.isEmpty())
        return reference + QStringLiteral(" (Copy)");
    return QStringLiteral("JNL-") + now.toString(QStringLiteral("yyyyMMddHHmmss"));
}

QString journal_currency_sign(DatabaseService& db)
{
    try {
        return home_currency_symbol(db);
    } catch (const std::exception&) {
        return QStringLiteral("£");
    }
}

}  // namespace journals
