/*
 * Matches the figures that transfer journals post on the banks' chart codes with the bank lines
 * they stand for. read_transfer_legs reads accounts, journals and lines, settles the links the
 * transfer linking trusts, sorts the remaining lines into groups of lines alike and works out
 * which groups each open journal's leg proves. LineGiving then hands out the lines, nearest in
 * date first, and the lookups on TransferLegs answer from the result. Journals, legs, lines and
 * groups refer to each other by index, so none may be reordered or removed once another holds its
 * index.
 */
#include "services/reports/transfer_legs.h"

#include "core/amount_text.h"
#include "core/dates.h"
#include "ledger/currency_converter.h"
#include "ledger/transfer_linking.h"
#include "storage/database.h"
#include "storage/database_schema.h"
#include "storage/prefix_ranges.h"

#include <QDate>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <queue>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

namespace reports {

namespace {

// Pennies, so that figures equal to the penny compare alike.
qint64 pennies(double amount) { return std::llround(amount * 100.0); }

// A text that is not an ISO date gives 0, which days_apart reads as "no date" and not as a day.
qint64 day_of(const QString& date)
{
    const QDate day = QDate::fromString(date, Qt::ISODate);
    return day.isValid() ? day.toJulianDay() : 0;
}

// Days apart; far apart when either is not a date.
qint64 days_apart(qint64 day, qint64 other)
{
    // The cap also bounds real distances, so a line without a date is never nearer than a dated
    // one, and the days of a journal's legs can still be added up.
    constexpr qint64 kFar = 1000000;
    return day == 0 || other == 0 ? kFar : std::min(kFar, std::llabs(day - other));
}

// One bank code and one direction as a single hash key; the separator keeps the code apart from
// what callers append after it. A line of -50.00 on code 1200 and a leg crediting 1200 both get
// 1200, the separator and "-", so they meet on the same side.
QString side_key(const QString& code, bool money_in)
{
    return code + QLatin1Char('\x1f') + (money_in ? QLatin1Char('+') : QLatin1Char('-'));
}

// The list is placed straight into the statement's IN (...), which works without quoting because
// only integers go in.
QString id_list(const QList<qint64>& ids)
{
    QStringList texts;
    for (const qint64 id : ids)
        texts << QString::number(id);
    return texts.join(QLatin1Char(','));
}

// Unlinked lines alike: one bank code, direction and currency, one amount, one value at their
// own day's rate. Any leg whose figure proves one of them proves them all.
struct LineGroup {
    double amount = 0.0;  // as stored, of its first line
    qint64 value = 0;     // pennies of the home currency at the lines' day's rate
    // Ordered by day and then index, so that nearest() can jump to a date instead of reading the
    // whole group. take() must erase exactly the pair that was put in.
    std::set<std::pair<qint64, int>> free;  // day and index of the lines not given out
};

// The groups of one bank code and direction in one currency: by value, and a foreign
// currency's by amount (sorted), so that a leg finds those its figure proves without reading
// the others.
struct SideCurrency {
    QString currency;
    bool home = true;
    // Home value in pennies to group indexes. One value can have several groups, as different
    // foreign amounts may come to the same value at different days' rates.
    QHash<qint64, QVector<int>> by_value;
    // Amount as stored and group index, filled for foreign currencies only. It must be sorted
    // before the legs are matched, since that search is a binary one.
    std::vector<std::pair<double, int>> by_amount;
};

// One journal as read, with at most one leg for each bank code. A figure is debit less credit, so
// above zero is money into the bank, the same sign as a bank line's amount.
struct JournalRead {
    qint64 id = 0;
    QString date;
    QString description;
    QString reference;
    QVector<QPair<QString, double>> legs;  // bank code and figure
};

// The journals of `ids` (a list or query of journal ids) with their figures on the banks' chart
// codes, in id order; a journal without such a figure is left out.
QVector<JournalRead> journals_with_bank_legs(DatabaseService& db, const QString& ids)
{
    QVector<JournalRead> journals;
    db.query_each(QStringLiteral("SELECT e.id, e.entry_date, e.description, TRIM(l.account_code), "
                                 "IFNULL(l.debit, 0) - IFNULL(l.credit, 0), e.reference "
                                 "FROM journal_entries e JOIN journal_entry_lines l ON l.journal_entry_id = e.id "
                                 "WHERE e.id IN (") +
                      ids +
                      QStringLiteral(") AND TRIM(l.account_code) IN "
                                     "(SELECT TRIM(coa_code) FROM bank_accounts WHERE coa_code IS NOT NULL) "
                                     "ORDER BY e.id, l.id"),
                  {}, [&](const RowView& row) {
                      // A new journal starts whenever the id changes, which holds only because the
                      // statement orders by journal id and so keeps a journal's rows together.
                      if (journals.isEmpty() || journals.last().id != row.integer(0))
                          journals.append({row.integer(0), row.text(1), row.text(2).trimmed(), row.text(5), {}});
                      QVector<QPair<QString, double>>& legs = journals.last().legs;
                      const QString code = row.text(3);
                      // Rows on the same code are summed into one leg: a debit of 100.00 and a
                      // credit of 30.00 on one code make a leg of 70.00. Later steps rely on a
                      // journal's legs all having different codes.
                      const auto leg = std::find_if(legs.begin(), legs.end(),
                                                    [&](const QPair<QString, double>& l) { return l.first == code; });
                      if (leg == legs.end())
                          legs.append({code, row.real(4)});
                      else
                          leg->second += row.real(4);
                  });
    // Only after the summing can a code that nets to nothing be seen, such as 50.00 in and 50.00
    // out. Left in, its zero figure would pass for money out and look for a line.
    for (JournalRead& journal : journals)
        journal.legs.erase(std::remove_if(journal.legs.begin(), journal.legs.end(),
                                          [](const QPair<QString, double>& leg) { return std::fabs(leg.second) < 0.001; }),
                           journal.legs.end());
    journals.erase(std::remove_if(journals.begin(), journals.end(),
                                  [](const JournalRead& journal) { return journal.legs.isEmpty(); }),
                   journals.end());
    return journals;
}

// Gives the open journals' legs the free lines their figures prove (see the header).
class LineGiving {
public:
    // line_days and journal_days run parallel to legs.lines and legs.journals: entry n is the day
    // of line or journal n. All four are held by reference and must outlive this object.
    LineGiving(TransferLegs& legs, std::vector<LineGroup>& groups, const std::vector<qint64>& line_days,
               const std::vector<qint64>& journal_days)
        : legs_(legs), groups_(groups), line_days_(line_days), journal_days_(journal_days)
    {
    }

    void give()
    {
        // Journals that can have a line for every leg choose first. Otherwise a journal that stays
        // incomplete anyway could take, by being nearer in date, the line that would have
        // completed another.
        give_to_whole_journals();
        give_leg_by_leg();
    }

private:
    using Nearest = std::pair<qint64, int>;  // days apart, line

    // The free line of the leg's groups nearest the leg's journal in date (the first written of
    // those as near); none when every one is given.
    std::optional<Nearest> nearest(int leg_index) const
    {
        const TransferLegs::Leg& leg = legs_.legs.at(leg_index);
        const qint64 day = journal_days_[static_cast<size_t>(leg.journal)];
        std::optional<Nearest> best;
        const auto consider = [&](const std::pair<qint64, int>& free) {
            const Nearest candidate{days_apart(free.first, day), free.second};
            if (!best || candidate < *best)
                best = candidate;
        };
        for (const int g : leg.groups) {
            const std::set<std::pair<qint64, int>>& free = groups_[static_cast<size_t>(g)].free;
            if (free.empty())
                continue;
            // The -1 sorts before any line index, so this finds the first written line of the
            // first day on or after the journal's.
            const auto after = free.lower_bound({day, -1});
            if (after != free.end())
                consider(*after);
            if (after != free.begin())
                consider(*free.lower_bound({std::prev(after)->first, -1}));
        }
        return best;
    }

    // Moves a line from free to given. The group's free set, the line's leg and the leg's line
    // change together, as nearest() and the later lookups each trust a different one of them.
    void take(int leg_index, int line)
    {
        TransferLegs::Line& taken = legs_.lines[line];
        groups_[static_cast<size_t>(taken.group)].free.erase({line_days_[static_cast<size_t>(line)], line});
        taken.leg = leg_index;
        legs_.legs[leg_index].line = line;
    }

    // What the journal's nearest free lines cost in days; none when a leg finds none.
    std::optional<qint64> whole_cost(const TransferLegs::Journal& journal) const
    {
        qint64 days = 0;
        for (const int leg : journal.legs) {
            const std::optional<Nearest> found = nearest(leg);
            if (!found)
                return std::nullopt;
            days += found->first;
        }
        return days;
    }

    void give_to_whole_journals()
    {
        using Entry = std::tuple<qint64, qint64, int>;  // days, journal id, journal index
        // Cheapest journal first, ties going to the lower journal id. Queued costs may be out of
        // date, which is put right when an entry is popped and not each time a line is taken.
        std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue;
        for (int j = 0; j < legs_.journals.size(); ++j) {
            const TransferLegs::Journal& journal = legs_.journals.at(j);
            if (journal.open)
                if (const std::optional<qint64> cost = whole_cost(journal))
                    queue.push({*cost, journal.id, j});
        }
        while (!queue.empty()) {
            const Entry entry = queue.top();
            queue.pop();
            const TransferLegs::Journal& journal = legs_.journals.at(std::get<2>(entry));
            const std::optional<qint64> cost = whole_cost(journal);
            if (!cost)
                continue;  // another journal took a line it needed
            // Lines are only ever taken, so a cost can rise but not fall. A journal queued at 1
            // day whose line has gone and whose next choice is 4 days away goes back at 4, behind
            // any journal now cheaper; an unchanged cost is therefore the lowest there is.
            if (*cost != std::get<0>(entry)) {
                queue.push({*cost, journal.id, std::get<2>(entry)});
                continue;
            }
            // The cost was worked out just above and the legs do not compete with each other, so
            // nearest() still finds a line for each of them.
            for (const int leg : journal.legs)
                take(leg, nearest(leg)->second);
        }
    }

    // Gives what is left to the legs of journals that could not be served whole, each leg for
    // itself, with the same queue and the same re-check of outdated entries.
    void give_leg_by_leg()
    {
        using Entry = std::tuple<qint64, qint64, int>;  // days, journal id, leg index
        std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue;
        for (int l = 0; l < legs_.legs.size(); ++l) {
            const TransferLegs::Leg& leg = legs_.legs.at(l);
            // Legs of journals that are not open were given no groups, so this also keeps them
            // out.
            if (leg.line >= 0 || leg.groups.isEmpty())
                continue;
            if (const std::optional<Nearest> found = nearest(l))
                queue.push({found->first, legs_.journals.at(leg.journal).id, l});
        }
        while (!queue.empty()) {
            const Entry entry = queue.top();
            queue.pop();
            const int leg = std::get<2>(entry);
            const std::optional<Nearest> found = nearest(leg);
            if (!found)
                continue;
            if (found->first != std::get<0>(entry)) {
                queue.push({found->first, std::get<1>(entry), leg});
                continue;
            }
            take(leg, found->second);
        }
    }

    TransferLegs& legs_;
    std::vector<LineGroup>& groups_;
    const std::vector<qint64>& line_days_;
    const std::vector<qint64>& journal_days_;
};

}  // namespace

// The ledger's figure for a bank line, taken from the leg that holds it. There is none for a line
// that was not read or that no leg holds.
std::optional<double> TransferLegs::posted_value(qint64 line_id) const
{
    const auto at = line_at.constFind(line_id);
    if (at == line_at.constEnd() || lines.at(*at).leg < 0)
        return std::nullopt;
    return legs.at(lines.at(*at).leg).figure;
}

// Gives a reason only for an unlinked foreign line without a leg, and only while some open
// journal's leg on the same code and direction lacks a line too. A home currency line needs no
// proof, since its value is its own amount. In every other case the text is empty.
QString TransferLegs::unknown_value_reason(qint64 line_id) const
{
    const auto at = line_at.constFind(line_id);
    if (at == line_at.constEnd())
        return QString();
    const Line& line = lines.at(*at);
    if (line.linked || line.leg >= 0 || accounts.value(line.account).home ||
        !sides_lacking_a_line.contains(side_key(line.code, line.amount > 0)))
        return QString();
    return QStringLiteral("no transfer journal's figure proves its line (") + shown_line(*at) + QLatin1Char(')');
}

// The first such foreign line on the leg's side, or -1 when there is none. It reads what
// read_transfer_legs stored at its end, so it costs one lookup.
int TransferLegs::line_of_unknown_value(int leg) const
{
    const Leg& of = legs.at(leg);
    return sides_lacking_a_line.value(side_key(of.code, of.figure > 0), -1);
}

// The line the leg holds or, failing that, the nearest in date among the lines its figure proves,
// even if another leg holds it; -1 when there is none. This shows which line a leg without one
// would have matched.
int TransferLegs::line_proven_by(int leg) const
{
    const Leg& of = legs.at(leg);
    if (of.line >= 0)
        return of.line;
    const qint64 day = day_of(journals.at(of.journal).date);
    const qint64 figure = pennies(of.figure);
    std::optional<std::pair<qint64, int>> best;  // days apart, line
    const auto consider = [&](const QPair<qint64, int>& line) {
        const std::pair<qint64, int> candidate{days_apart(line.first, day), line.second};
        if (!best || candidate < *best)
            best = candidate;
    };
    const auto consider_nearest = [&](const QVector<QPair<qint64, int>>& in_order) {
        // The same two-step search as LineGiving::nearest, here on vectors, so they must be in
        // order of day and then index.
        const auto after = std::lower_bound(in_order.cbegin(), in_order.cend(), qMakePair(day, -1));
        if (after != in_order.cend())
            consider(*after);
        if (after != in_order.cbegin())
            consider(*std::lower_bound(in_order.cbegin(), in_order.cend(), qMakePair(std::prev(after)->first, -1)));
    };
    for (const int group : of.groups) {
        consider_nearest(group_lines.at(group));
        // A group's lines are given at a few figures at most (a penny either way).
        const QHash<qint64, QVector<QPair<qint64, int>>>& of_whole = group_lines_of_whole_journals.at(group);
        // Lines held by complete journals at this very figure are passed over. For a figure of
        // 8500 pennies, those held at 8499 or 8501 are considered and those at 8500 are not;
        // keeping them by figure lets a whole batch be skipped without reading it.
        for (auto given = of_whole.cbegin(); given != of_whole.cend(); ++given)
            if (given.key() != figure)
                consider_nearest(given.value());
    }
    return best ? best->second : -1;
}

// The journals that could own the line, leaving out `except` (-1 leaves out none). The count
// covers them all while the list stops at `at_most`: with five proving journals, one of them
// excepted, and a limit of 3, the count is 4 and three are listed.
TransferLegs::Owners TransferLegs::possible_owners(int line, int except, int at_most) const
{
    Owners owners;
    const Line& of = lines.at(line);
    // A line without a group is a linked one, so its only possible owner is the journal whose leg
    // it took, if it took one.
    if (of.group < 0) {
        if (of.leg >= 0 && legs.at(of.leg).journal != except) {
            owners.journals << legs.at(of.leg).journal;
            owners.count = 1;
        }
        return owners;
    }
    // Read no further than the journals listed, so that naming them costs the same in any book.
    const QVector<int>& proving = group_legs.at(of.group);
    // Counting legs counts journals, because a group has one bank code and a journal has at most
    // one leg on a code. For the same reason the loop below lowers the count once at most.
    owners.count = proving.size();
    if (except >= 0)
        for (const int leg : journals.at(except).legs)
            if (legs.at(leg).groups.contains(of.group))
                --owners.count;
    for (auto leg = proving.cbegin(); leg != proving.cend() && owners.journals.size() < at_most; ++leg)
        if (legs.at(*leg).journal != except)
            owners.journals << legs.at(*leg).journal;
    return owners;
}

QString TransferLegs::shown_line(int line) const
{
    const Line& shown = lines.at(line);
    const Account account = accounts.value(shown.account);
    return account.name + QStringLiteral(", ") + shown_stored_date(shown.date) + QStringLiteral(", \"") +
           shown.description + QStringLiteral("\", ") + format_amount(shown.amount) + QLatin1Char(' ') +
           account.currency;
}

// The order of the steps matters: links are settled before grouping, groups are complete before
// the legs are matched, and the lookups at the end describe the state after the giving. The result
// is a snapshot and does not follow later changes to the book.
TransferLegs read_transfer_legs(DatabaseService& db, CurrencyConverter& converter)
{
    TransferLegs book;
    db.query_each(QStringLiteral("SELECT id, IFNULL(name, ''), TRIM(IFNULL(coa_code, '')), TRIM(IFNULL(currency, '')) "
                                 "FROM bank_accounts"),
                  {}, [&](const RowView& row) {
                      // An account without a chart code cannot be matched to a journal's leg; left
                      // out here, it also causes its bank lines to be dropped further down.
                      if (row.text(2).isEmpty())
                          return;
                      const QString currency = row.text(3);
                      book.accounts.insert(row.integer(0), {row.text(1), row.text(2),
                                                            currency.isEmpty() ? converter.home() : currency,
                                                            converter.is_home(currency)});
                  });
    if (book.accounts.isEmpty())
        return book;
    QVector<JournalRead> journals = journals_with_bank_legs(
        db, ids_beginning_with(QStringLiteral("journal_entries"), QStringLiteral("reference"), QStringLiteral("TRF-")));

    // The linked lines, and the inter-bank lines without a link.
    struct ReadLine {
        TransferLegs::Line line;
        // The journal id the line names, 0 for none.
        qint64 link = 0;
        bool interbank = false;
    };
    QVector<ReadLine> read;
    // Both halves of the UNION ALL use the same column list, so one row reader serves them. The
    // two conditions must not overlap, as a line meeting both would be read twice.
    const QString columns = QStringLiteral("id, bank_account_id, transaction_date, IFNULL(description, ''), amount, "
                                           "IFNULL(transfer_journal_id, 0), nominal_code IS NULL OR "
                                           "TRIM(nominal_code) IN ('', '5001') FROM bank_transactions WHERE ");
    db.query_each(QStringLiteral("SELECT ") + columns +
                      QStringLiteral("transfer_journal_id IS NOT NULL UNION ALL SELECT ") + columns +
                      schema::unlinked_transfer_lines_condition(),
                  {}, [&](const RowView& row) {
                      const auto account = book.accounts.constFind(row.integer(1));
                      // An amount that rounds to zero pennies, such as 0.004, has no direction or
                      // value to prove.
                      if (account == book.accounts.constEnd() || pennies(row.real(4)) == 0)
                          return;
                      ReadLine line;
                      line.line.id = row.integer(0);
                      line.line.account = row.integer(1);
                      line.line.code = account->code;
                      line.line.date = row.text(2);
                      line.line.description = row.text(3).trimmed();
                      line.line.amount = row.real(4);
                      line.link = row.integer(5);
                      line.interbank = row.integer(6) != 0;
                      read.append(line);
                  });
    // In id order, so that of lines alike the first written goes first.
    std::sort(read.begin(), read.end(), [](const ReadLine& a, const ReadLine& b) { return a.line.id < b.line.id; });

    // Journal id to its index in `journals`. The same index serves for book.journals, because
    // every journal read is copied there in the same order with none skipped.
    QHash<qint64, int> journal_at;
    for (int j = 0; j < journals.size(); ++j)
        journal_at.insert(journals.at(j).id, j);
    // A link may name a journal of another reference (one typed in an older version).
    QSet<qint64> other_journals;
    for (const ReadLine& line : qAsConst(read))
        if (line.link != 0 && !journal_at.contains(line.link))
            other_journals.insert(line.link);
    // A journal without a figure on a bank's code does not come back from this read. Its id then
    // stays out of journal_at, and a link to it counts as none.
    if (!other_journals.isEmpty()) {
        for (const JournalRead& journal : journals_with_bank_legs(db, id_list(other_journals.values()))) {
            journal_at.insert(journal.id, journals.size());
            journals.append(journal);
        }
    }
    std::vector<qint64> journal_days;
    for (const JournalRead& read_journal : qAsConst(journals)) {
        TransferLegs::Journal journal;
        journal.id = read_journal.id;
        journal.date = read_journal.date;
        journal.description = read_journal.description;
        journal.reference = read_journal.reference;
        for (const auto& leg : read_journal.legs) {
            // The index is taken before the leg is appended, and likewise the journal's own index
            // below, which is the place it gets after this loop.
            journal.legs << book.legs.size();
            TransferLegs::Leg added;
            added.journal = book.journals.size();
            added.code = leg.first;
            added.figure = leg.second;
            book.legs.append(added);
        }
        book.journals.append(journal);
        journal_days.push_back(day_of(journal.date));
    }

    // The links the transfer linking trusts, each judged with every other line naming its journal.
    const QHash<qint64, transfer_linking::NamedJournal> named = transfer_linking::read_named_journals(
        db.connection(),
        QStringLiteral("SELECT transfer_journal_id FROM bank_transactions WHERE transfer_journal_id IS NOT NULL"));
    QVector<transfer_linking::LinkedLine> links;
    for (const ReadLine& read_line : qAsConst(read)) {
        if (read_line.link == 0)
            continue;
        const TransferLegs::Line& line = read_line.line;
        const TransferLegs::Account account = book.accounts.value(line.account);
        links.append({line.id, read_line.link, line.code, account.home ? QString() : account.currency, line.date,
                      line.amount});
    }
    const QSet<qint64> trusted = transfer_linking::trusted_lines(links, named, converter);

    // Trusted links first: a linked line stands for its journal's leg on its bank.
    std::vector<qint64> line_days;
    for (ReadLine& read_line : read) {
        TransferLegs::Line& line = read_line.line;
        if (read_line.link != 0) {
            const auto at = journal_at.constFind(read_line.link);
            if (at != journal_at.constEnd()) {
                TransferLegs::Journal& journal = book.journals[*at];
                if (trusted.contains(line.id)) {
                    line.linked = true;
                    for (const int leg : qAsConst(journal.legs)) {
                        TransferLegs::Leg& own = book.legs[leg];
                        // A leg takes one line. If two trusted lines name the journal on the same
                        // code and direction, the first written gets the leg and the second is
                        // only listed among the journal's own lines.
                        if (own.code == line.code && (own.figure > 0) == (line.amount > 0) && own.line < 0) {
                            own.line = book.lines.size();
                            line.leg = leg;
                        }
                    }
                    journal.own_lines.append(book.lines.size());
                    book.line_at.insert(line.id, book.lines.size());
                    book.lines.append(line);
                    line_days.push_back(day_of(line.date));
                    continue;
                }
            }
            // Any other link counts as none.
            if (!read_line.interbank)
                continue;
        }
        book.line_at.insert(line.id, book.lines.size());
        book.lines.append(line);
        line_days.push_back(day_of(line.date));
    }
    // Open journals are the ones that look for lines. A single trusted line closes a journal, even
    // if some of its legs still have none, and journals of another reference are never open.
    for (TransferLegs::Journal& journal : book.journals)
        journal.open = journal.own_lines.isEmpty() && journal.reference.startsWith(QLatin1String("TRF-"), Qt::CaseInsensitive);

    // The unlinked lines in their groups.
    std::vector<LineGroup> groups;
    // Groups by side, so that a leg looks only at lines of its own bank code and direction.
    QHash<QString, QVector<SideCurrency>> sides;
    QHash<QString, int> group_of;
    for (int index = 0; index < book.lines.size(); ++index) {
        TransferLegs::Line& line = book.lines[index];
        if (line.linked)
            continue;
        const TransferLegs::Account account = book.accounts.value(line.account);
        const qint64 amount = pennies(line.amount);
        const qint64 value =
            account.home ? amount : transfer_linking::posted_pennies(converter, line.amount, account.currency, line.date);
        const QString side = side_key(line.code, line.amount > 0);
        // Both amount and value belong in the key, as a leg may prove a line at the line's day's
        // rate or at the journal's. Two lines of 100.00 in one foreign currency, worth 8500 and
        // 8600 pennies on their own days, make two groups.
        const QString key = side + QLatin1Char('\x1f') + account.currency + QLatin1Char('\x1f') +
                            QString::number(amount) + QLatin1Char('\x1f') + QString::number(value);
        auto found = group_of.constFind(key);
        if (found == group_of.constEnd()) {
            found = group_of.insert(key, static_cast<int>(groups.size()));
            LineGroup group;
            group.amount = line.amount;
            group.value = value;
            groups.push_back(group);
            QVector<SideCurrency>& currencies = sides[side];
            auto of_currency = std::find_if(currencies.begin(), currencies.end(),
                                            [&](const SideCurrency& c) { return c.currency == account.currency; });
            if (of_currency == currencies.end()) {
                currencies.append(SideCurrency());
                of_currency = currencies.end() - 1;
                of_currency->currency = account.currency;
                of_currency->home = account.home;
            }
            of_currency->by_value[value].append(*found);
            if (!account.home)
                of_currency->by_amount.emplace_back(line.amount, *found);
        }
        line.group = *found;
        groups[static_cast<size_t>(*found)].free.insert({line_days[static_cast<size_t>(index)], index});
    }
    for (QVector<SideCurrency>& currencies : sides)
        for (SideCurrency& currency : currencies)
            std::sort(currency.by_amount.begin(), currency.by_amount.end());

    // The groups each open leg's figure proves, worked out once for the legs alike.
    QHash<QString, QVector<int>> proven_by;
    // For each group, the last leg that added it. A foreign group can be found by value and again
    // by amount; comparing with the current leg stops the second entry without clearing the vector
    // for every leg.
    std::vector<int> seen(groups.size(), -1);
    for (int l = 0; l < book.legs.size(); ++l) {
        TransferLegs::Leg& leg = book.legs[l];
        const TransferLegs::Journal& journal = book.journals.at(leg.journal);
        if (!journal.open)
            continue;
        const QString side = side_key(leg.code, leg.figure > 0);
        const auto currencies = sides.constFind(side);
        if (currencies == sides.constEnd())
            continue;
        const qint64 figure = pennies(leg.figure);
        // The date is part of the key because the journal's day's rate decides which foreign
        // amounts match; legs alike in everything but the date may prove different groups.
        const QString key = side + QLatin1Char('\x1f') + QString::number(figure) + QLatin1Char('\x1f') + journal.date;
        const auto known = proven_by.constFind(key);
        if (known != proven_by.constEnd()) {
            leg.groups = *known;
            continue;
        }
        QVector<int> proven;
        const auto add = [&](int group) {
            if (seen[static_cast<size_t>(group)] == l)
                return;
            seen[static_cast<size_t>(group)] = l;
            proven << group;
        };
        for (const SideCurrency& currency : *currencies) {
            // No rate is involved, so the figure must agree to the penny.
            if (currency.home) {
                for (const int group : currency.by_value.value(figure))
                    add(group);
                continue;
            }
            // At its own day's rate, a penny either way.
            for (qint64 near = figure - 1; near <= figure + 1; ++near)
                for (const int group : currency.by_value.value(near))
                    add(group);
            // At the journal's day's rate, as the converter values an amount: unconverted without
            // a rate.
            const double rate = converter.rate(currency.currency, journal.date).value_or(1.0);
            // Turns the figure back into the foreign currency as a slightly wide window, two
            // pennies either way to leave room for rounding; figure_proves then decides with one
            // penny. For 8500 at a rate of 0.85 the window runs from about 99.976 to 100.024, so
            // amounts from 99.98 to 100.02 are tested.
            const double low = (static_cast<double>(figure) - 2.0) / 100.0 / rate;
            const double high = (static_cast<double>(figure) + 2.0) / 100.0 / rate;
            for (auto at = std::lower_bound(currency.by_amount.cbegin(), currency.by_amount.cend(),
                                            std::make_pair(std::min(low, high), -1));
                 at != currency.by_amount.cend() && at->first <= std::max(low, high); ++at) {
                if (transfer_linking::figure_proves(
                        figure, transfer_linking::posted_pennies(converter, at->first, currency.currency, journal.date), 1))
                    add(at->second);
            }
        }
        std::sort(proven.begin(), proven.end());
        proven_by.insert(key, proven);
        leg.groups = proven;
    }

    // The reverse of each leg's groups, which possible_owners reads. It lists every leg that
    // proves a group, whether or not it gets a line.
    book.group_legs.resize(static_cast<int>(groups.size()));
    for (int l = 0; l < book.legs.size(); ++l)
        for (const int group : book.legs.at(l).groups)
            book.group_legs[group].append(l);

    // From here on the lines' legs and the legs' lines are final, and all that follows is derived
    // from them.
    LineGiving(book, groups, line_days, journal_days).give();

    // Complete journals, linked ones included. Every journal kept has at least one leg, so none
    // counts as complete for want of legs.
    std::vector<bool> whole(static_cast<size_t>(book.journals.size()), false);
    for (int j = 0; j < book.journals.size(); ++j) {
        const QVector<int>& own = book.journals.at(j).legs;
        whole[static_cast<size_t>(j)] =
            std::all_of(own.cbegin(), own.cend(), [&](int leg) { return book.legs.at(leg).line >= 0; });
    }
    // Sized for every group, so that line_proven_by can index both even where a group has no lines
    // in one of them.
    book.group_lines.resize(static_cast<int>(groups.size()));
    book.group_lines_of_whole_journals.resize(static_cast<int>(groups.size()));
    // In index order, and so in day order within each day, as the lines were read.
    std::vector<int> by_day;
    for (int index = 0; index < book.lines.size(); ++index)
        if (book.lines.at(index).group >= 0)
            by_day.push_back(index);
    // The stable sort keeps index order within a day, which gives the order of day and then index
    // that the searches in line_proven_by need.
    std::stable_sort(by_day.begin(), by_day.end(), [&](int a, int b) {
        return line_days[static_cast<size_t>(a)] < line_days[static_cast<size_t>(b)];
    });
    for (const int index : by_day) {
        const TransferLegs::Line& line = book.lines.at(index);
        const QPair<qint64, int> entry{line_days[static_cast<size_t>(index)], index};
        const int holder = line.leg >= 0 ? book.legs.at(line.leg).journal : -1;
        // Each grouped line goes into exactly one of the two: by the figure it was given at if a
        // complete journal holds it, else with the lines that are free or held by an incomplete
        // journal.
        if (holder >= 0 && whole[static_cast<size_t>(holder)])
            book.group_lines_of_whole_journals[line.group][pennies(book.legs.at(line.leg).figure)].append(entry);
        else
            book.group_lines[line.group].append(entry);
    }

    // First marks with -1 each side where an open leg has no line; the loop below then puts in the
    // index of the first foreign line there without a leg. The presence of a side alone is what
    // unknown_value_reason asks for.
    for (const TransferLegs::Leg& leg : qAsConst(book.legs))
        if (leg.line < 0 && book.journals.at(leg.journal).open)
            book.sides_lacking_a_line.insert(side_key(leg.code, leg.figure > 0), -1);
    for (int index = 0; index < book.lines.size(); ++index) {
        const TransferLegs::Line& line = book.lines.at(index);
        if (line.linked || line.leg >= 0 || book.accounts.value(line.account).home)
            continue;
        const auto side = book.sides_lacking_a_line.find(side_key(line.code, line.amount > 0));
        // Only a side still at -1 is filled, so the first line in index order stays.
        if (side != book.sides_lacking_a_line.end() && *side < 0)
            *side = index;
    }
    return book;
}

}  // namespace reports
