#include "services/journals/journal_list.h"

#include "core/dates.h"
#include "core/id_order.h"
#include "storage/database.h"
#include "storage/money.h"
#include "storage/sql_marks.h"
#include "storage/system_journals.h"
#include "storage/text_numbers.h"

#include <QDate>
#include <QHash>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace journals {

namespace {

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

bool _has_stored_date_shape(const QString& date)
{
    return date.size() == 10 && date.at(4) == QLatin1Char('-');
}

}  // namespace

bool is_system_journal(const QString& description, const QString& reference)
{
    return _starts_with_any(description, system_journals::description_prefixes(), Qt::CaseSensitive)
           || _starts_with_any(reference, system_journals::reference_prefixes(), Qt::CaseSensitive)
           || reference == system_journals::exact_reference();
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
    return _starts_with_any_ascii_folded(description, system_journals::description_prefixes())
           || _starts_with_any_ascii_folded(reference, system_journals::reference_prefixes())
           || reference == system_journals::exact_reference();
}

bool is_accountant_ye_journal(const QString& reference)
{
    return reference.trimmed() == accountant_ye_reference;
}

namespace {

const QString kListOrder = QStringLiteral(" ORDER BY je.entry_date DESC, je.id DESC");
const QString kReversedOrder = QStringLiteral(" ORDER BY je.entry_date ASC, je.id ASC");
const QString kRecordColumns = QStringLiteral(
    "SELECT je.id, je.entry_date, je.reference, je.description, je.is_year_end, "
    "(SELECT SUM(l.debit) FROM journal_entry_lines l WHERE l.journal_entry_id = je.id), "
    "(SELECT SUM(l.credit) FROM journal_entry_lines l WHERE l.journal_entry_id = je.id) "
    "FROM journal_entries je");

// The journals the hide switch leaves: said exactly as the index of those journals says it, so
// that the query reads that index and tests no journal's text.
QString _shown_condition()
{
    return QStringLiteral("NOT (") + system_journals::hidden_condition(QStringLiteral("je")) + QLatin1Char(')');
}

QString _and(const QString& where, const QString& condition)
{
    return where + (where.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ")) + condition;
}

QString _list_where(bool hide_system) { return hide_system ? _and(QString(), _shown_condition()) : QString(); }

JournalRecord _record_from(const RowView& row)
{
    JournalRecord record;
    record.id = row.integer(0);
    record.entry_date = row.text(1);
    record.reference = row.text(2);
    record.description = row.text(3);
    record.is_year_end = row.integer(4) == 1;
    record.total_debit = row.real(5);
    record.total_credit = row.real(6);
    return record;
}

// After a position in the list's order: an earlier date, or the same date and a lower id. The
// first test bounds the index's range; the second passes over the rest of that day.
QString _after_condition(QVariantList& params, const JournalListPosition& after)
{
    params << after.entry_date << after.entry_date << after.id;
    return QStringLiteral("je.entry_date <= ? AND (je.entry_date < ? OR je.id < ?)");
}

QString _before_condition(QVariantList& params, const JournalListPosition& before)
{
    params << before.entry_date << before.entry_date << before.id;
    return QStringLiteral("je.entry_date >= ? AND (je.entry_date > ? OR je.id > ?)");
}

// The search's test on one journal as its parts are stored: the text already trimmed and
// lower-cased. An ASCII search in ASCII text compares bytes, the common case; anything else takes
// journal_matches_search's own way, so both always agree.
class SearchMatcher {
public:
    explicit SearchMatcher(const QString& search_text)
        : search_(search_text.trimmed().toLower()), ascii_(_is_ascii(search_.toUtf8()))
    {
        if (ascii_)
            needle_ = search_.toLatin1().toStdString();
    }

    bool matches(std::string_view reference, std::string_view description, std::string_view date) const
    {
        if (search_.isEmpty())
            return true;
        if (ascii_ && _is_ascii(reference) && _is_ascii(description) && _is_ascii(date)) {
            if (_contains_folded(reference) || _contains_folded(description) || date.find(needle_) != std::string_view::npos)
                return true;
            if (date.size() != 10 || date[4] != '-')
                return false;
            std::string shown;
            shown.reserve(10);
            shown.append(date.substr(8, 2)).append(1, '/').append(date.substr(5, 2)).append(1, '/').append(date.substr(0, 4));
            return shown.find(needle_) != std::string::npos;
        }
        JournalRecord journal;
        journal.reference = QString::fromUtf8(reference.data(), static_cast<int>(reference.size()));
        journal.description = QString::fromUtf8(description.data(), static_cast<int>(description.size()));
        journal.entry_date = QString::fromUtf8(date.data(), static_cast<int>(date.size()));
        return journal_matches_search(journal, search_);
    }

private:
    template <typename Bytes>
    static bool _is_ascii(const Bytes& bytes)
    {
        for (const char c : bytes) {
            if (static_cast<unsigned char>(c) >= 0x80)
                return false;
        }
        return true;
    }
    static char _lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

    // The needle is lower-cased already; the text is lowered as it is compared.
    bool _contains_folded(std::string_view text) const
    {
        const size_t length = needle_.size();
        if (length > text.size())
            return false;
        const char first = needle_.front();
        for (size_t start = 0; start + length <= text.size(); ++start) {
            if (_lower(text[start]) != first)
                continue;
            size_t i = 1;
            while (i < length && _lower(text[start + i]) == needle_[i])
                ++i;
            if (i == length)
                return true;
        }
        return false;
    }

    QString search_;
    bool ascii_;
    std::string needle_;
};

}  // namespace

qint64 count_journal_list(DatabaseService& db, bool hide_system)
{
    qint64 count = 0;
    db.query_each(QStringLiteral("SELECT COUNT(*) FROM journal_entries je") + _list_where(hide_system), {},
                  [&count](const RowView& row) { count = row.integer(0); });
    return count;
}

namespace {

// A page of the list read from `from` in the list's order or, `backwards`, against it; the rows
// come back in the list's order either way.
QVector<JournalRecord> _list_page(DatabaseService& db, bool hide_system, const std::optional<JournalListPosition>& from,
                                  bool backwards, qint64 skip, int limit)
{
    QVariantList params;
    QString where = _list_where(hide_system);
    if (from)
        where = _and(where, backwards ? _before_condition(params, *from) : _after_condition(params, *from));
    params << limit << skip;
    QVector<JournalRecord> records;
    records.reserve(std::max(limit, 0));
    db.query_each(kRecordColumns + where + (backwards ? kReversedOrder : kListOrder) +
                      QStringLiteral(" LIMIT ? OFFSET ?"),
                  params, [&records](const RowView& row) { records.append(_record_from(row)); });
    if (backwards)
        std::reverse(records.begin(), records.end());
    return records;
}

}  // namespace

QVector<JournalRecord> load_journal_list_page(DatabaseService& db, bool hide_system,
                                              const std::optional<JournalListPosition>& after, qint64 skip,
                                              int limit)
{
    return _list_page(db, hide_system, after, false, skip, limit);
}

QVector<JournalRecord> load_journal_list_page_before(DatabaseService& db, bool hide_system,
                                                     const std::optional<JournalListPosition>& before, qint64 skip,
                                                     int limit)
{
    return _list_page(db, hide_system, before, true, skip, limit);
}

QVector<JournalRecord> load_journal_records(DatabaseService& db, bool hide_system)
{
    return load_journal_list_page(db, hide_system, std::nullopt, 0, -1);  // SQLite reads a LIMIT of -1 as none
}

QVector<qint64> load_journal_list_ids(DatabaseService& db, bool hide_system)
{
    QVector<qint64> ids;
    db.query_each(QStringLiteral("SELECT je.id FROM journal_entries je") + _list_where(hide_system) + kListOrder, {},
                  [&ids](const RowView& row) { ids.append(row.integer(0)); });
    return ids;
}

QVector<JournalRecord> load_journals_by_id(DatabaseService& db, const QVector<qint64>& ids)
{
    if (ids.isEmpty())
        return {};
    QHash<qint64, JournalRecord> found;
    found.reserve(ids.size());
    db.query_each(kRecordColumns + QStringLiteral(" WHERE je.id IN (") + sql_marks(ids.size()) + QLatin1Char(')'),
                  sql_params(ids), [&found](const RowView& row) {
                      JournalRecord record = _record_from(row);
                      found.insert(record.id, std::move(record));
                  });
    return in_order_of(ids, found);
}

namespace {

// The hide switch's test on a journal's stored texts, as the list's statement makes it
// (system_journals::hidden_condition: a prefix LIKE, which folds ASCII letters only, and the one
// exact reference), on the bytes of each row without making strings.
class HiddenTest {
public:
    HiddenTest()
    {
        for (const QString& prefix : system_journals::description_prefixes())
            descriptions_.push_back(_ascii_lower(prefix).toStdString());
        for (const QString& prefix : system_journals::reference_prefixes())
            references_.push_back(_ascii_lower(prefix).toStdString());
        exact_ = system_journals::exact_reference().toStdString();
    }

    bool hidden(std::string_view reference, std::string_view description) const
    {
        return _begins_with_any(description, descriptions_) || _begins_with_any(reference, references_) ||
               reference == exact_;
    }

private:
    static bool _begins_with_any(std::string_view text, const std::vector<std::string>& prefixes)
    {
        for (const std::string& prefix : prefixes) {
            if (text.size() < prefix.size())
                continue;
            size_t i = 0;
            while (i < prefix.size() && _folded(text[i]) == prefix[i])
                ++i;
            if (i == prefix.size())
                return true;
        }
        return false;
    }
    static char _folded(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

    std::vector<std::string> descriptions_;
    std::vector<std::string> references_;
    std::string exact_;
};

// The storage classes of a date as the list's order ranks them (SQLite's: none, then text, then
// bytes), each class then by its bytes.
enum DateClass { NoDate = 0, TextDate = 1, ByteDate = 2 };

}  // namespace

std::optional<QVector<qint64>> search_journal_list(SqliteConnection& connection, bool hide_system,
                                                   const QString& search_text,
                                                   const std::function<bool()>& abandoned)
{
    // The table is read in its own order: in the list's order a book whose ids are not in date
    // order (entered late, imported) would be read a journal at a time from anywhere in the file.
    // The matches are then put in the list's order. Each stretch is a read of its own: a writer on
    // the window's connection waits at most one stretch for a book that is not in WAL mode.
    constexpr int kStretch = 20000;
    const SearchMatcher matcher(search_text);
    const HiddenTest hidden_test;
    struct Match {
        qint64 id;
        int date;  // a number of the class's TextNumbers
        DateClass date_class;
    };
    std::vector<Match> matches;
    TextNumbers dates[3];
    std::optional<qint64> after;
    for (;;) {
        if (abandoned())
            return std::nullopt;
        QVariantList params;
        QString where;
        if (after) {
            where = QStringLiteral(" WHERE je.id > ?");
            params << *after;
        }
        params << kStretch;
        int read = 0;
        connection.query_each(QStringLiteral("SELECT je.id, je.entry_date, je.reference, je.description, "
                                             "CASE typeof(je.entry_date) WHEN 'null' THEN 0 WHEN 'blob' THEN 2 "
                                             "ELSE 1 END FROM journal_entries je") +
                                  where + QStringLiteral(" ORDER BY je.id LIMIT ?"),
                              params, [&](const RowView& row) {
                                  ++read;
                                  const qint64 id = row.integer(0);
                                  after = id;
                                  const std::string_view reference = row.utf8(2);
                                  const std::string_view description = row.utf8(3);
                                  if (hide_system && hidden_test.hidden(reference, description))
                                      return;
                                  const std::string_view date = row.utf8(1);
                                  if (!matcher.matches(reference, description, date))
                                      return;
                                  const auto date_class = static_cast<DateClass>(row.integer(4));
                                  matches.push_back({id, dates[date_class].number(date), date_class});
                              });
        if (read < kStretch)
            break;
    }
    // The list's order, newest date first, then newest id: the dates ranked, the matches put in
    // their date's place; the matches of one date were read oldest id first.
    std::vector<int> rank[3];
    int ranks = 0;
    for (const DateClass date_class : {NoDate, TextDate, ByteDate}) {
        const TextNumbers& texts = dates[date_class];
        std::vector<int> order(static_cast<size_t>(texts.size()));
        for (int i = 0; i < texts.size(); ++i)
            order[static_cast<size_t>(i)] = i;
        std::sort(order.begin(), order.end(), [&texts](int a, int b) { return texts.text(a) < texts.text(b); });
        rank[date_class].resize(order.size());
        for (const int number : order)
            rank[date_class][static_cast<size_t>(number)] = ranks++;
    }
    std::vector<int> start_of(static_cast<size_t>(ranks) + 1, 0);
    for (const Match& match : matches)
        ++start_of[static_cast<size_t>(ranks - rank[match.date_class][static_cast<size_t>(match.date)])];
    for (size_t i = 1; i < start_of.size(); ++i)
        start_of[i] += start_of[i - 1];
    // start_of[r] now ends the place of the r-th date from the newest (counted from 1).
    QVector<qint64> ids(static_cast<int>(matches.size()));
    for (const Match& match : matches) {
        const size_t place = static_cast<size_t>(ranks - rank[match.date_class][static_cast<size_t>(match.date)]);
        ids[--start_of[place]] = match.id;
    }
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
