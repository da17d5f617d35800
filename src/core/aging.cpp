/*
 * Ages outstanding documents by whole days past due and prepares them for the aged and historic
 * reports. A document's days pick one of five buckets, and the buckets' text keys then link a
 * report cell back to its sum and its documents. Grouping adds each document to its party's sums
 * as it is appended, so the sums match the list it builds. The searches return positions in the
 * caller's vector, not copies, so those positions hold only while that vector keeps its order.
 */
#include "core/aging.h"

#include "core/dates.h"

#include <QHash>

#include <algorithm>

namespace aging {

// The limits are tested in rising order, so each test needs only its upper bound: 30 gives
// Days1To30 and 31 falls through to Days31To60.
AgeBucket age_bucket_for_days(qint64 days_past_due)
{
    if (days_past_due <= 0)
        return AgeBucket::Current;
    if (days_past_due <= 30)
        return AgeBucket::Days1To30;
    if (days_past_due <= 60)
        return AgeBucket::Days31To60;
    if (days_past_due <= 90)
        return AgeBucket::Days61To90;
    return AgeBucket::Over90;
}

QString age_bucket_label(AgeBucket bucket)
{
    switch (bucket) {
    case AgeBucket::Current:
        return QStringLiteral("Current");
    case AgeBucket::Days1To30:
        return QStringLiteral("1-30 Days");
    case AgeBucket::Days31To60:
        return QStringLiteral("31-60 Days");
    case AgeBucket::Days61To90:
        return QStringLiteral("61-90 Days");
    // Over90 leaves the switch for the final return, which gives every path a value.
    case AgeBucket::Over90:
        break;
    }
    return QStringLiteral("Over 90 Days");
}

QString age_bucket_key(AgeBucket bucket)
{
    switch (bucket) {
    case AgeBucket::Current:
        return QStringLiteral("current");
    case AgeBucket::Days1To30:
        return QStringLiteral("days_1_30");
    case AgeBucket::Days31To60:
        return QStringLiteral("days_31_60");
    case AgeBucket::Days61To90:
        return QStringLiteral("days_61_90");
    case AgeBucket::Over90:
        break;
    }
    return QStringLiteral("over_90");
}

QString age_bucket_title(AgeBucket bucket)
{
    // "days_1_30" splits into "days", "1" and "30" and joins as "Days 1 30"; digits have no upper
    // case and stay as they are. Indexing the first character relies on no key having an empty
    // part.
    QStringList words = age_bucket_key(bucket).split(QLatin1Char('_'));
    for (QString& word : words)
        word[0] = word[0].toUpper();
    return words.join(QLatin1Char(' '));
}

std::optional<AgeBucket> age_bucket_of_key(const QString& key)
{
    // Compares with the text age_bucket_key produces, so the spelling is kept in one place. The
    // match is exact, letter case included.
    for (const AgeBucket bucket : age_buckets) {
        if (age_bucket_key(bucket) == key)
            return bucket;
    }
    return std::nullopt;
}

std::optional<qint64> days_past_due(const QString& due_date, const QDate& report_date)
{
    const QDate due = date_from_text(due_date);
    if (!due.isValid() || !report_date.isValid())
        return std::nullopt;
    // Counts calendar days and goes negative before the due date: due 2025-01-31, reported
    // 2025-03-02, gives 30.
    return due.daysTo(report_date);
}

void AgeSums::add(AgeBucket bucket, double amount)
{
    // The enumerator's value is the array index, so the enum must keep counting from 0 in the
    // order of the buckets.
    buckets[static_cast<size_t>(bucket)] += amount;
    total += amount;
}

void AgeSums::add(const AgeSums& other)
{
    for (size_t i = 0; i < buckets.size(); ++i)
        buckets[i] += other.buckets[i];
    total += other.total;
}

double AgeSums::of_key(const QString& key) const
{
    const std::optional<AgeBucket> bucket = age_bucket_of_key(key);
    // Any key that names no bucket yields the total, a misspelt one included.
    return bucket ? buckets[static_cast<size_t>(*bucket)] : total;
}

QVector<AgedParty> group_by_party(const QVector<AgedDocument>& documents)
{
    QVector<AgedParty> parties;
    // Holds positions rather than pointers, because appending to the vector may move the parties
    // in memory.
    QHash<QString, int> position_of;
    for (const AgedDocument& document : documents) {
        const QString key = document.party_code + QStringLiteral(" - ") + document.party_name;
        auto found = position_of.constFind(key);
        if (found == position_of.cend()) {
            // The size is read before the append, so it is the index the new party is about to
            // take.
            found = position_of.insert(key, parties.size());
            parties.append({document.party_code, document.party_name, {}, {}});
        }
        // The reference is good for this pass only; a later append may invalidate it.
        AgedParty& party = parties[*found];
        party.sums.add(document.bucket, document.outstanding);
        party.documents.append(document);
    }
    return parties;
}

QVector<int> search_aged_parties(const QVector<AgedParty>& parties, const QString& search)
{
    const QString needle = search.trimmed().toLower();
    QVector<int> shown;
    for (int i = 0; i < parties.size(); ++i) {
        const AgedParty& party = parties.at(i);
        if (needle.isEmpty() || party.code.toLower().contains(needle) || party.name.toLower().contains(needle))
            shown.append(i);
    }
    return shown;
}

QVector<AgedDocument> aged_documents_under(const AgedParty& party, const QString& key)
{
    const std::optional<AgeBucket> bucket = age_bucket_of_key(key);
    QVector<AgedDocument> listed;
    for (const AgedDocument& document : party.documents) {
        if (!bucket || document.bucket == *bucket)
            listed.append(document);
    }
    return listed;
}

void sort_newest_first(QVector<HistoricDocument>& documents)
{
    // Comparing the dates as text gives date order because "YYYY-MM-DD" puts the year first.
    std::stable_sort(documents.begin(), documents.end(),
                     [](const HistoricDocument& a, const HistoricDocument& b) { return a.date > b.date; });
}

QVector<int> search_historic_documents(const QVector<HistoricDocument>& documents, const QString& search)
{
    const QString needle = search.trimmed().toLower();
    QVector<int> shown;
    for (int i = 0; i < documents.size(); ++i) {
        const HistoricDocument& document = documents.at(i);
        if (needle.isEmpty() || document.party_code.toLower().contains(needle) ||
            document.party_name.toLower().contains(needle) || document.number.toLower().contains(needle))
            shown.append(i);
    }
    return shown;
}

AgedDocument aged_money_on_account(AgedDocument money, const QDate& report_date)
{
    money.due_date = money.date;
    // An unreadable date counts as 0 days and so lands in Current. Money dated 2025-01-01 and
    // reported on 2025-02-15 is 45 days old, which gives Days31To60.
    const qint64 days = days_past_due(money.date, report_date).value_or(0);
    money.bucket = age_bucket_for_days(days);
    money.days_overdue = std::max<qint64>(days, 0);
    return money;
}

HistoricDocument historic_money_on_account(const AgedDocument& money, const QDate& as_of)
{
    // Filled by position, so the order must follow the struct's fields: the date serves as
    // document date, due date and last payment. The days are not held at 0 here, unlike in the
    // aged report.
    return {money.party_code, money.party_name, money.number, money.date, money.date, money.outstanding, money.date,
            days_past_due(money.date, as_of).value_or(0)};
}

}  // namespace aging
