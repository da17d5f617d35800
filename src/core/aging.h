#pragma once

#include <QDate>
#include <QString>
#include <QVector>

#include <array>
#include <optional>

// What the aged and historic reports of both ledgers share: the age buckets, the documents and
// parties they group, and the searches over them. The ledgers compute the amounts.
namespace aging {

// By days past the due date: 0 or fewer, 1-30, 31-60, 61-90, 91 or more.
enum class AgeBucket { Current, Days1To30, Days31To60, Days61To90, Over90 };
inline constexpr int age_bucket_count = 5;
inline constexpr std::array<AgeBucket, age_bucket_count> age_buckets = {
    AgeBucket::Current, AgeBucket::Days1To30, AgeBucket::Days31To60, AgeBucket::Days61To90, AgeBucket::Over90};

AgeBucket age_bucket_for_days(qint64 days_past_due);
// The column heading and age category: "Current", "1-30 Days", ... "Over 90 Days".
QString age_bucket_label(AgeBucket bucket);
// The key an amount cell carries: "current", "days_1_30", ... "over_90".
QString age_bucket_key(AgeBucket bucket);
// The key as a title: "Current", "Days 1 30", ... "Over 90".
QString age_bucket_title(AgeBucket bucket);
// The bucket of a key; none for "total" or anything else.
std::optional<AgeBucket> age_bucket_of_key(const QString& key);
inline const QString total_key = QStringLiteral("total");

// Whole days from the "YYYY-MM-DD" due date to `report_date`; none when the text is no such date.
std::optional<qint64> days_past_due(const QString& due_date, const QDate& report_date);

// A document with something outstanding on the report date. Amounts in the home currency.
struct AgedDocument {
    QString party_code;
    QString party_name;
    QString number;
    QString date;  // "YYYY-MM-DD" as stored
    QString due_date;
    double outstanding = 0.0;
    AgeBucket bucket = AgeBucket::Current;
    // Days past due, 0 when not yet due.
    qint64 days_overdue = 0;
};

// Money on account (a receipt or payment against no document), as the reports show it: negative,
// aged by its own date, which stands as its due date too.
AgedDocument aged_money_on_account(AgedDocument money, const QDate& report_date);

// The five bucket sums and their total.
struct AgeSums {
    std::array<double, age_bucket_count> buckets{};
    double total = 0.0;
    void add(AgeBucket bucket, double amount);
    void add(const AgeSums& other);
    // The sum under a cell's key ("total" or a bucket's).
    double of_key(const QString& key) const;
};

// A customer or supplier with its aged documents in report order.
struct AgedParty {
    QString code;
    QString name;
    AgeSums sums;
    QVector<AgedDocument> documents;
    // "{code} - {name}"
    QString label() const { return code + QStringLiteral(" - ") + name; }
};

// Groups documents by party ("{code} - {name}"), parties in the order first met.
QVector<AgedParty> group_by_party(const QVector<AgedDocument>& documents);

// The positions of the parties whose code or name contains the search (trimmed, letter case
// ignored); all for an empty search.
QVector<int> search_aged_parties(const QVector<AgedParty>& parties, const QString& search);

// A party's documents under a cell's key: all for "total", else those of that bucket.
QVector<AgedDocument> aged_documents_under(const AgedParty& party, const QString& key);

// A document with its balance on an as-of date. Amounts in the home currency.
struct HistoricDocument {
    QString party_code;
    QString party_name;
    QString number;
    QString date;
    QString due_date;
    double outstanding = 0.0;
    // The latest payment on or before the as-of date, "YYYY-MM-DD"; empty when none.
    QString last_payment;
    // As-of date less due date: negative before it falls due.
    qint64 days_overdue = 0;
};

// The same money in the historic report: dated and last paid on its own date.
HistoricDocument historic_money_on_account(const AgedDocument& money, const QDate& as_of);

// Newest document date first; documents of one date keep their order.
void sort_newest_first(QVector<HistoricDocument>& documents);

// The positions of the documents whose party code or name or number contains the search
// (trimmed, letter case ignored); all for an empty search.
QVector<int> search_historic_documents(const QVector<HistoricDocument>& documents, const QString& search);

}  // namespace aging
