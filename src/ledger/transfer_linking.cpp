#include "ledger/transfer_linking.h"

#include "ledger/account_lookups.h"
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
#include <functional>
#include <optional>

namespace transfer_linking {

namespace {

// A penny count, so that figures equal to the penny compare alike.
qint64 pennies(double amount) { return std::llround(amount * 100.0); }

struct Account {
    QString code;      // trimmed; empty when it has none
    QString currency;  // GBP when it names none, as a transfer reads it
};

// The unlinked lines of one bank account, day and text with one amount: nothing tells them
// apart but their ids.
struct LineKind {
    qint64 account = 0;
    qint64 amount = 0;    // signed pennies
    double stored = 0.0;  // the amount as stored, which the transfer converted
    qint64 home = 0;      // its size in pennies of the home currency at the day's rate
    bool foreign = false;
    // When the day's rate that value comes from was last stored (empty when unknown); none when
    // no rate is stored for the day.
    std::optional<QString> rate_stored_at;
    QString code;
    QVector<qint64> ids;  // as written, first first
    int claims = 0;
    int taken = 0;
};

struct Journal {
    qint64 id = 0;
    QString written_at;  // its created_at
    // What it posts on each chart code, debit positive.
    QHash<QString, double> figures;
    int sending = -1;  // the kinds it takes its lines from
    int receiving = -1;
};

// The unlinked transfer lines and the transfer journals of one day and exact description.
struct Group {
    QString date;
    QString description;
    QVector<LineKind> kinds;
    QVector<Journal> journals;
    bool has_out = false;
    bool has_in = false;
};

using GroupKey = QPair<QString, QString>;
using Links = QVector<QPair<qint64, qint64>>;

// The kind of line on `code` in the direction that the journal's figure there stands for: the one
// whose amount at the day's rate is the figure, give or take `slack` pennies; where none is, its
// one line of the day, text and direction when `may_differ` says that line's figure may differ
// from its journal's. None when two kinds fit, or nothing ties a line to the figure.
int matching_kind(const Group& group, const QString& code, bool money_in, qint64 figure, qint64 slack,
                  const std::function<bool(const LineKind&)>& may_differ)
{
    int equal = -1;
    int equals = 0;
    int last = -1;
    int lines = 0;
    for (int k = 0; k < group.kinds.size(); ++k) {
        const LineKind& kind = group.kinds.at(k);
        if (kind.code != code || (kind.amount > 0) != money_in)
            continue;
        last = k;
        lines += kind.ids.size();
        if (std::llabs(kind.home - figure) <= slack) {
            equal = k;
            ++equals;
        }
    }
    if (equals > 0)
        return equals == 1 ? equal : -1;
    return lines == 1 && may_differ(group.kinds.at(last)) ? last : -1;
}

// Whether the day's rate of the kind's bank was stored again after the journal was written, so
// that its value then is not its value now; so taken when either time is unknown.
bool rate_stored_since(const LineKind& kind, const Journal& journal)
{
    if (!kind.rate_stored_at)
        return false;  // none now, none then
    const QString& stored_at = *kind.rate_stored_at;
    return stored_at.isEmpty() || journal.written_at.isEmpty() || stored_at > journal.written_at;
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

// Pairs the group's lines with its journals: each journal finds the kind of money-out line and
// the kind of money-in line its figures stand for, then takes the first lines of each not yet
// taken, the journals in the order written. Appends a (line, journal) pair for every line linked.
void pair_group(Group& group, const QSet<QString>& bank_codes, const QSet<QString>& foreign_codes,
                const QString& exchange_code, Links& links)
{
    for (Journal& journal : group.journals) {
        QString sending_code;
        QString receiving_code;
        if (!bank_sides(journal, bank_codes, sending_code, receiving_code))
            continue;
        // Between two foreign banks a transfer valued what arrived as what left less the charges,
        // each converted and rounded on its own.
        const qint64 slack = foreign_codes.contains(sending_code) && foreign_codes.contains(receiving_code) ? 1 : 0;
        // Every version valued what left at the day's rate: only a rate stored since explains
        // another figure. What arrived an earlier version valued at what left, without a line
        // on the exchange account, which this version posts the difference to.
        const bool older_shape = exchange_code.isEmpty() || pennies(journal.figures.value(exchange_code)) == 0;
        const int sending = matching_kind(
            group, sending_code, false, -pennies(journal.figures.value(sending_code)), 0,
            [&journal](const LineKind& kind) { return kind.foreign && rate_stored_since(kind, journal); });
        const int receiving = matching_kind(
            group, receiving_code, true, pennies(journal.figures.value(receiving_code)), slack,
            [&journal, older_shape](const LineKind& kind) {
                return kind.foreign && (older_shape || rate_stored_since(kind, journal));
            });
        if (sending < 0 || receiving < 0 || group.kinds.at(sending).account == group.kinds.at(receiving).account)
            continue;
        journal.sending = sending;
        journal.receiving = receiving;
        ++group.kinds[sending].claims;
        ++group.kinds[receiving].claims;
    }
    // Lines alike are told apart only by their order, which holds only when every one of them has
    // its journal: the journals taking a kind of line whose lines are more or fewer than they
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

// The links of the book's unlinked transfer lines that are certain, in a fixed number of reads.
Links certain_links(DatabaseService& db, OpeningProgress* progress)
{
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
        return {};

    QHash<qint64, Account> accounts;
    QSet<QString> bank_codes;
    db.query_each(QStringLiteral("SELECT id, IFNULL(trim(coa_code), ''), IFNULL(trim(currency), '') FROM bank_accounts"),
                  {}, [&](const RowView& row) {
                      const QString currency = row.text(2);
                      accounts.insert(row.integer(0), {row.text(1), currency.isEmpty() ? QStringLiteral("GBP") : currency});
                      if (!row.text(1).isEmpty())
                          bank_codes.insert(row.text(1));
                  });

    CurrencyConverter converter(db);
    QSet<QString> foreign_codes;
    for (const Account& account : qAsConst(accounts)) {
        if (!account.code.isEmpty() && !converter.is_home(account.currency))
            foreign_codes.insert(account.code);
    }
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
            kind.stored = line.amount;
            kind.foreign = !converter.is_home(account->currency);
            group.kinds.append(kind);
        }
        group.kinds[k].ids.append(line.id);
        (amount > 0 ? group.has_in : group.has_out) = true;
    }

    // The transfer journals of the days and texts that have lines both ways, that no line links to.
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
        return {};
    OpeningStep step(progress, db.connection(), QStringLiteral("Linking the transfers of the bank accounts (once)..."),
                     pairable);
    QJsonArray journal_ids;
    db.query_each(QStringLiteral("SELECT j.id, j.entry_date, IFNULL(j.description, ''), IFNULL(j.created_at, '') "
                                 "FROM journal_entries j "
                                 "WHERE j.entry_date IN (SELECT value FROM json_each(?)) "
                                 "AND IFNULL(j.description, '') IN (SELECT value FROM json_each(?)) "
                                 "AND j.reference LIKE 'TRF-%' "
                                 "AND NOT EXISTS (SELECT 1 FROM bank_transactions t WHERE t.transfer_journal_id = j.id) "
                                 "ORDER BY j.id"),
                  {json_text(days), json_text(texts)}, [&](const RowView& row) {
                      const auto found = group_of.constFind({row.text(1), row.text(2)});
                      if (found == group_of.constEnd())
                          return;
                      Journal journal;
                      journal.id = row.integer(0);
                      journal.written_at = row.text(3);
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

    const QString exchange_code = find_realised_exchange_account(db);
    Links links;
    qint64 done = 0;
    for (Group& group : groups) {
        if (!group.has_in || !group.has_out)
            continue;
        for (Journal& journal : group.journals)
            journal.figures = figures.value(journal.id);
        // Worked out only where a journal may take the lines.
        for (LineKind& kind : group.kinds) {
            const QString& currency = accounts.value(kind.account).currency;
            kind.home = std::llabs(pennies(converter.convert(std::fabs(kind.stored), currency, group.date)));
            if (kind.foreign) {
                if (const auto rate = converter.stored_rate(currency, group.date))
                    kind.rate_stored_at = rate->stored_at;
            }
        }
        pair_group(group, bank_codes, foreign_codes, exchange_code, links);
        step.advance(++done);
    }
    return links;
}

}  // namespace

bool transfers_were_linked(DatabaseService& db) { return !db.get_app_setting(schema::transfers_linked_key()).isEmpty(); }

void link_at_next_opening(DatabaseService& db)
{
    db.execute(QStringLiteral("DELETE FROM app_settings WHERE setting_key = ?"), {schema::transfers_linked_key()});
}

int link_older_transfers(DatabaseService& db, OpeningProgress* progress)
{
    // Once per book: a line entered after its first pass is nobody's older transfer.
    if (transfers_were_linked(db))
        return 0;
    const Links links = certain_links(db, progress);
    TransactionScope scope(db);
    if (!links.isEmpty()) {
        QJsonArray pairs;
        for (const auto& link : links)
            pairs.append(QJsonArray{link.first, link.second});
        db.execute(QStringLiteral("UPDATE bank_transactions SET transfer_journal_id = links.journal FROM "
                                  "(SELECT json_extract(value, '$[0]') AS line, json_extract(value, '$[1]') AS journal "
                                  "FROM json_each(?)) AS links WHERE bank_transactions.id = links.line"),
                   {json_text(pairs)});
    }
    const SettingsWriteResult marked = db.set_app_settings({{schema::transfers_linked_key(), QStringLiteral("1")}});
    if (!marked.success)
        throw DatabaseError(marked.error);
    scope.commit();
    return links.size() / 2;
}

}  // namespace transfer_linking
