#include "ledger/transfer_linking.h"

#include "ledger/currency_converter.h"
#include "storage/database.h"
#include "storage/database_schema.h"
#include "storage/opening_progress.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPair>
#include <QSet>
#include <QVector>

#include <cmath>
#include <limits>

namespace transfer_linking {

namespace {

// A penny count, so that figures equal to the penny compare alike.
qint64 pennies(double amount) { return std::llround(amount * 100.0); }

struct Account {
    QString code;  // trimmed; empty when it has none
    QString currency;
};

// The unlinked lines of one bank account, day and text with one amount: nothing tells them
// apart but their ids.
struct LineKind {
    qint64 account = 0;
    qint64 amount = 0;  // signed pennies
    qint64 home = 0;    // the amount's size in pennies of the home currency on the day
    QString code;
    QVector<qint64> ids;  // as written, first first
    int claims = 0;
    int taken = 0;
};

struct Journal {
    qint64 id = 0;
    // What it posts on each chart code, debit positive.
    QHash<QString, double> figures;
    int sending = -1;  // the kinds it takes its lines from
    int receiving = -1;
};

// The unlinked transfer lines and the journals of one day and exact description.
struct Group {
    QString date;
    QString description;
    QVector<LineKind> kinds;
    QVector<Journal> journals;
    bool has_out = false;
    bool has_in = false;
};

using GroupKey = QPair<QString, QString>;

// Of the kinds on `code` on the journal's side, the one whose amount is nearest the journal's
// figure there; none when there is none, or two are nearest alike.
int nearest_kind(const Group& group, const QString& code, bool money_in, double figure)
{
    int best = -1;
    qint64 best_distance = std::numeric_limits<qint64>::max();
    bool tied = false;
    for (int k = 0; k < group.kinds.size(); ++k) {
        const LineKind& kind = group.kinds.at(k);
        if (kind.code != code || (kind.amount > 0) != money_in)
            continue;
        const qint64 distance = std::llabs(std::llabs(pennies(figure)) - kind.home);
        if (distance < best_distance) {
            best = k;
            best_distance = distance;
            tied = false;
        } else if (distance == best_distance) {
            tied = true;
        }
    }
    return tied ? -1 : best;
}

// The journal's one bank code credited and one debited; false for any other shape.
bool bank_sides(const Journal& journal, const QSet<QString>& bank_codes, QString& sending, QString& receiving)
{
    sending.clear();
    receiving.clear();
    for (auto it = journal.figures.cbegin(); it != journal.figures.cend(); ++it) {
        if (!bank_codes.contains(it.key()) || pennies(it.value()) == 0)
            continue;
        QString& side = it.value() < 0 ? sending : receiving;
        if (!side.isEmpty())
            return false;
        side = it.key();
    }
    return !sending.isEmpty() && !receiving.isEmpty();
}

// Pairs the group's lines with its journals: each journal chooses a kind of money-out line and a
// kind of money-in line by its figures, then takes the first lines of each not yet taken, the
// journals in the order written. Appends a (line, journal) pair for every line linked.
void pair_group(Group& group, const QSet<QString>& bank_codes, QVector<QPair<qint64, qint64>>& links)
{
    for (Journal& journal : group.journals) {
        QString sending_code;
        QString receiving_code;
        if (!bank_sides(journal, bank_codes, sending_code, receiving_code))
            continue;
        const int sending = nearest_kind(group, sending_code, false, journal.figures.value(sending_code));
        const int receiving = nearest_kind(group, receiving_code, true, journal.figures.value(receiving_code));
        if (sending < 0 || receiving < 0 || group.kinds.at(sending).account == group.kinds.at(receiving).account)
            continue;
        journal.sending = sending;
        journal.receiving = receiving;
        ++group.kinds[sending].claims;
        ++group.kinds[receiving].claims;
    }
    // Lines alike are told apart only by their order, which holds only when every one of them has
    // its journal: the journals choosing a kind of line whose lines are more or fewer than they
    // give it up, all of them, which may leave other kinds short in turn.
    for (;;) {
        QSet<int> uneven;
        for (int k = 0; k < group.kinds.size(); ++k) {
            const LineKind& kind = group.kinds.at(k);
            if (kind.claims > 0 && kind.claims != kind.ids.size())
                uneven.insert(k);
        }
        if (uneven.isEmpty())
            break;
        for (Journal& journal : group.journals) {
            if (journal.sending < 0 || (!uneven.contains(journal.sending) && !uneven.contains(journal.receiving)))
                continue;
            --group.kinds[journal.sending].claims;
            --group.kinds[journal.receiving].claims;
            journal.sending = journal.receiving = -1;
        }
    }
    for (const Journal& journal : group.journals) {
        if (journal.sending < 0)
            continue;
        LineKind& sending = group.kinds[journal.sending];
        LineKind& receiving = group.kinds[journal.receiving];
        links.append({sending.ids.at(sending.taken++), journal.id});
        links.append({receiving.ids.at(receiving.taken++), journal.id});
    }
}

QString json_text(const QJsonArray& array) { return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact)); }

}  // namespace

int link_older_transfers(DatabaseService& db, OpeningProgress* progress)
{
    // Every opening asks, through the partial index of exactly these lines: mostly there are none.
    struct Line {
        qint64 id;
        qint64 account;
        QString date;
        QString description;
        double amount;
    };
    QVector<Line> lines;
    db.query_each(QStringLiteral("SELECT id, bank_account_id, transaction_date, IFNULL(description, ''), amount "
                                 "FROM bank_transactions WHERE ") +
                      schema::unlinked_transfer_lines_condition() + QStringLiteral(" ORDER BY transaction_date, id"),
                  {}, [&lines](const RowView& row) {
                      lines.append({row.integer(0), row.integer(1), row.text(2), row.text(3), row.real(4)});
                  });
    if (lines.isEmpty())
        return 0;

    QHash<qint64, Account> accounts;
    QSet<QString> bank_codes;
    db.query_each(QStringLiteral("SELECT id, IFNULL(trim(coa_code), ''), IFNULL(trim(currency), '') FROM bank_accounts"),
                  {}, [&](const RowView& row) {
                      accounts.insert(row.integer(0), {row.text(1), row.text(2)});
                      if (!row.text(1).isEmpty())
                          bank_codes.insert(row.text(1));
                  });

    CurrencyConverter converter(db);
    QVector<Group> groups;
    QHash<GroupKey, int> group_of;
    for (const Line& line : qAsConst(lines)) {
        const auto account = accounts.constFind(line.account);
        if (account == accounts.constEnd() || account->code.isEmpty() || pennies(line.amount) == 0)
            continue;  // nothing a journal can be found by
        const GroupKey key{line.date, line.description};
        auto found = group_of.constFind(key);
        if (found == group_of.constEnd()) {
            found = group_of.insert(key, groups.size());
            groups.append({line.date, line.description, {}, {}});
        }
        Group& group = groups[found.value()];
        const qint64 amount = pennies(line.amount);
        int k = 0;
        while (k < group.kinds.size() && !(group.kinds.at(k).account == line.account && group.kinds.at(k).amount == amount))
            ++k;
        if (k == group.kinds.size()) {
            LineKind kind;
            kind.account = line.account;
            kind.amount = amount;
            kind.code = account->code;
            kind.home = std::llabs(pennies(converter.convert(std::fabs(line.amount), account->currency, line.date)));
            group.kinds.append(kind);
        }
        group.kinds[k].ids.append(line.id);
        (amount > 0 ? group.has_in : group.has_out) = true;
    }

    // The journals of the days and texts that have lines both ways, that no line links to.
    QJsonArray days;
    QJsonArray texts;
    QSet<QString> seen_days;
    QSet<QString> seen_texts;
    qint64 pairable = 0;
    for (const Group& group : qAsConst(groups)) {
        if (!group.has_in || !group.has_out)
            continue;
        ++pairable;
        if (!seen_days.contains(group.date)) {
            seen_days.insert(group.date);
            days.append(group.date);
        }
        if (!seen_texts.contains(group.description)) {
            seen_texts.insert(group.description);
            texts.append(group.description);
        }
    }
    if (pairable == 0)
        return 0;
    OpeningStep step(progress, db.connection(), QStringLiteral("Linking the transfers of the bank accounts (once)..."),
                     pairable);
    QJsonArray journal_ids;
    db.query_each(QStringLiteral("SELECT j.id, j.entry_date, IFNULL(j.description, '') FROM journal_entries j "
                                 "WHERE j.entry_date IN (SELECT value FROM json_each(?)) "
                                 "AND IFNULL(j.description, '') IN (SELECT value FROM json_each(?)) "
                                 "AND NOT EXISTS (SELECT 1 FROM bank_transactions t WHERE t.transfer_journal_id = j.id) "
                                 "ORDER BY j.id"),
                  {json_text(days), json_text(texts)}, [&](const RowView& row) {
                      const auto found = group_of.constFind({row.text(1), row.text(2)});
                      if (found == group_of.constEnd())
                          return;
                      Journal journal;
                      journal.id = row.integer(0);
                      journal_ids.append(journal.id);
                      groups[found.value()].journals.append(journal);
                  });
    QHash<qint64, QHash<QString, double>> figures;
    if (!journal_ids.isEmpty()) {
        db.query_each(QStringLiteral("SELECT journal_entry_id, trim(account_code), "
                                     "SUM(IFNULL(debit, 0) - IFNULL(credit, 0)) FROM journal_entry_lines "
                                     "WHERE journal_entry_id IN (SELECT value FROM json_each(?)) GROUP BY 1, 2"),
                      {json_text(journal_ids)},
                      [&figures](const RowView& row) { figures[row.integer(0)].insert(row.text(1), row.real(2)); });
    }

    QVector<QPair<qint64, qint64>> links;
    qint64 done = 0;
    for (Group& group : groups) {
        if (!group.has_in || !group.has_out)
            continue;
        for (Journal& journal : group.journals)
            journal.figures = figures.value(journal.id);
        pair_group(group, bank_codes, links);
        step.advance(++done);
    }
    if (links.isEmpty())
        return 0;
    QJsonArray pairs;
    for (const auto& link : qAsConst(links))
        pairs.append(QJsonArray{link.first, link.second});
    TransactionScope scope(db);
    db.execute(QStringLiteral("UPDATE bank_transactions SET transfer_journal_id = links.journal FROM "
                              "(SELECT json_extract(value, '$[0]') AS line, json_extract(value, '$[1]') AS journal "
                              "FROM json_each(?)) AS links WHERE bank_transactions.id = links.line"),
               {json_text(pairs)});
    scope.commit();
    return links.size() / 2;
}

}  // namespace transfer_linking
