/*
 * Turns the ledger engine's postings for one account into dated lines with a running balance, and
 * words the dates and period shown with them. Postings are gathered first, sorted, and only then
 * balanced, because each balance depends on the lines above it.
 */
#include "services/reports/drill_down.h"

#include "core/dates.h"
#include "ledger/ledger.h"

#include <QDate>

#include <algorithm>

namespace reports {

namespace {

// Within a day: journal lines, then the nominal side of bank lines, then the bank side.
int order_within_day(const QString& source)
{
    if (source == QLatin1String("journal"))
        return 0;
    // Any source other than the two named ranks last, with the bank side.
    return source == QLatin1String("bank_nominal") ? 1 : 2;
}

}  // namespace

std::vector<DrillDownLine> load_drill_down(DatabaseService& db, const QString& account_code, const QString& from,
                                           const QString& to, bool brought_forward)
{
    // The rank sits beside the line because DrillDownLine does not keep the posting's source,
    // which the sort needs.
    struct Posting {
        int order;
        DrillDownLine line;
    };
    std::vector<Posting> postings;
    PostingStreamOptions options;
    options.account_code = account_code;
    LedgerEngine(db).for_each_posting(from, to, options, [&postings](const LedgerPosting& posting) {
        const bool journal = posting.source == QLatin1String("journal");
        postings.push_back({order_within_day(posting.source),
                            {posting.date, journal ? posting.reference : QString(), posting.description, posting.debit,
                             posting.credit, 0.0}});
    });
    // The stream gives journal lines by journal, bank lines by id: a stable sort keeps that
    // order within each group of a day.
    std::stable_sort(postings.begin(), postings.end(), [](const Posting& a, const Posting& b) {
        // Dates compare as stored text, which is calendar order for YYYY-MM-DD.
        return a.line.date != b.line.date ? a.line.date < b.line.date : a.order < b.order;
    });
    std::vector<DrillDownLine> lines;
    lines.reserve(postings.size() + 1);
    double balance = 0.0;
    if (brought_forward) {
        PostingStreamOptions before;
        before.account_code = account_code;
        const QDate first_day = date_from_text(from);
        // Stopping the day before From keeps From's own postings from counting twice: From
        // 2024-04-01 reads up to 2024-03-31. If From does not read as a date, nothing earlier is
        // read and the B/F line shows zero.
        if (first_day.isValid())
            LedgerEngine(db).for_each_posting(LedgerEngine::beginning_of_books(), date_to_text(first_day.addDays(-1)),
                                              before, [&balance](const LedgerPosting& posting) {
                                                  balance += posting.debit - posting.credit;
                                              });
        // The net goes to one side only: earlier debits of 120 and credits of 200 give credit 80
        // and balance -80.
        lines.push_back({from, QStringLiteral("B/F"), QStringLiteral("Brought Forward"), balance > 0 ? balance : 0.0,
                         balance < 0 ? -balance : 0.0, balance});
    }
    // Carries on from the brought-forward balance, or from zero without one.
    for (Posting& posting : postings) {
        balance += posting.line.debit - posting.line.credit;
        posting.line.balance = balance;
        lines.push_back(std::move(posting.line));
    }
    return lines;
}

QString drill_down_date_text(const QString& stored)
{
    // The whole text must match a format, so a date followed by a time comes back unchanged.
    for (const char* format : {"yyyy-MM-dd", "dd/MM/yyyy", "dd-MM-yyyy", "yyyy/MM/dd"}) {
        const QDate date = QDate::fromString(stored, QLatin1String(format));
        if (date.isValid())
            return date.toString(QStringLiteral("dd/MM/yyyy"));
    }
    return stored;
}

QString drill_down_period_text(const QString& from, const QString& to)
{
    const QDate from_date = date_from_text(from);
    const QDate to_date = date_from_text(to);
    // One unreadable date leaves both as given, so the two never appear in different styles
    // through reformatting only one.
    if (from_date.isValid() && to_date.isValid()) {
        return QStringLiteral("Period: ") + from_date.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" to ") +
               to_date.toString(QStringLiteral("dd/MM/yyyy"));
    }
    return QStringLiteral("Period: ") + from + QStringLiteral(" to ") + to;
}

}  // namespace reports
