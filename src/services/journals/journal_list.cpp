#include "services/journals/journal_list.h"

#include "core/dates.h"
#include "storage/database.h"

#include <QDate>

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

// The hide switch's test as an SQL condition that keeps the journals failing it.
QString _not_hidden_condition()
{
    QStringList tests;
    const auto add = [&tests](const QString& column, const QString& prefix) {
        tests.append(QStringLiteral("substr(lower(coalesce(je.%1, '')), 1, %2) = '%3'")
                         .arg(column)
                         .arg(prefix.size())
                         .arg(_ascii_lower(prefix)));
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

QVector<JournalRecord> load_journal_records(DatabaseService& db, bool hide_system)
{
    QString sql = QStringLiteral(
        "SELECT je.id, je.entry_date, je.reference, je.description, je.is_year_end, "
        "SUM(jel.debit) AS total_debit, SUM(jel.credit) AS total_credit "
        "FROM journal_entries je LEFT JOIN journal_entry_lines jel ON jel.journal_entry_id = je.id ");
    if (hide_system)
        sql += QStringLiteral("WHERE ") + _not_hidden_condition() + QLatin1Char(' ');
    sql += QStringLiteral("GROUP BY je.id ORDER BY je.entry_date DESC, je.id DESC");
    QVector<JournalRecord> records;
    db.query_each(sql, {}, [&records](const RowView& row) {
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

}  // namespace journals
