#include "ledger/transfer_linking.h"

#include "core/console.h"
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

#include <algorithm>
#include <cmath>
#include <optional>

namespace transfer_linking {

namespace {

// A penny count, so that figures equal to the penny compare alike.
qint64 pennies(double amount) { return std::llround(amount * 100.0); }

// What a journal posts on each chart code (trimmed), debit positive.
using Figures = QHash<QString, double>;

const QString kSendingText = QStringLiteral("Transfer to ");
const QString kReceivingText = QStringLiteral("Transfer received from ");

struct BankSides {
    QString sending;    // the bank code it credits
    QString receiving;  // the bank code it debits
};

// Whether every one of `texts` begins with `text`; none is no transfer's line.
bool all_begin_with(const QStringList& texts, const QString& text)
{
    return !texts.isEmpty() &&
           std::all_of(texts.cbegin(), texts.cend(), [&text](const QString& line) { return line.startsWith(text); });
}

// The journal's one bank code credited and one debited, where it is a journal a transfer writes:
// its lines there carry the texts a transfer writes on them. None for any other journal.
std::optional<BankSides> transfer_sides(const NamedJournal& journal)
{
    BankSides sides;
    for (auto it = journal.bank_figures.cbegin(); it != journal.bank_figures.cend(); ++it) {
        if (pennies(it.value()) == 0)
            continue;
        QString& side = it.value() < 0 ? sides.sending : sides.receiving;
        if (!side.isEmpty())
            return std::nullopt;
        side = it.key();
    }
    if (sides.sending.isEmpty() || sides.receiving.isEmpty() ||
        !all_begin_with(journal.bank_texts.value(sides.sending), kSendingText) ||
        !all_begin_with(journal.bank_texts.value(sides.receiving), kReceivingText))
        return std::nullopt;
    return sides;
}

// Whether the line of the bank coded `code` is on the side of the transfer `sides` its direction
// asks: its bank credited for money out, debited for money in.
bool on_its_side(const std::optional<BankSides>& sides, const QString& code, double amount)
{
    const qint64 size = pennies(amount);
    return sides && !code.isEmpty() && size != 0 && code == (size < 0 ? sides->sending : sides->receiving);
}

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
    QString code;
    QVector<qint64> ids;  // as written, first first
    int claims = 0;
    int taken = 0;
};

struct Journal {
    qint64 id = 0;
    NamedJournal named;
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
// whose amount at the day's rate is the figure, give or take `slack` pennies. None when two kinds
// fit or none does: nothing else ties a line to a journal.
int matching_kind(const Group& group, const QString& code, bool money_in, qint64 figure, qint64 slack)
{
    int equal = -1;
    int equals = 0;
    for (int k = 0; k < group.kinds.size(); ++k) {
        const LineKind& kind = group.kinds.at(k);
        if (kind.code == code && (kind.amount > 0) == money_in && figure_proves(figure, kind.home, slack)) {
            equal = k;
            ++equals;
        }
    }
    return equals == 1 ? equal : -1;
}

// Pairs the group's lines with its journals: each journal finds the kind of money-out line and
// the kind of money-in line its figures stand for, then takes the first lines of each not yet
// taken, the journals in the order written. Appends a (line, journal) pair for every line linked.
void pair_group(Group& group, const QSet<QString>& foreign_codes, Links& links)
{
    for (Journal& journal : group.journals) {
        const std::optional<BankSides> sides = transfer_sides(journal.named);
        if (!sides)
            continue;
        // Between two foreign banks a transfer valued what arrived as what left less the charges,
        // each converted and rounded on its own.
        const qint64 slack = foreign_codes.contains(sides->sending) && foreign_codes.contains(sides->receiving) ? 1 : 0;
        const Figures& figures = journal.named.bank_figures;
        const int sending = matching_kind(group, sides->sending, false, -pennies(figures.value(sides->sending)), 0);
        const int receiving =
            matching_kind(group, sides->receiving, true, pennies(figures.value(sides->receiving)), slack);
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
    db.query_each(QStringLiteral("SELECT id, IFNULL(trim(coa_code), ''), IFNULL(trim(currency), '') FROM bank_accounts"),
                  {}, [&](const RowView& row) {
                      const QString currency = row.text(2);
                      accounts.insert(row.integer(0), {row.text(1), currency.isEmpty() ? QStringLiteral("GBP") : currency});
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
    db.query_each(QStringLiteral("SELECT j.id, j.entry_date, IFNULL(j.description, '') "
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
                      journal_ids.append(journal.id);
                      groups[found.value()].journals.append(journal);
                  });
    QHash<qint64, NamedJournal> named;
    if (!journal_ids.isEmpty())
        named = read_named_journals(db.connection(), QStringLiteral("SELECT value FROM json_each(?)"),
                                    {json_text(journal_ids)});

    Links links;
    qint64 done = 0;
    for (Group& group : groups) {
        if (!group.has_in || !group.has_out)
            continue;
        for (Journal& journal : group.journals)
            journal.named = named.value(journal.id);
        // Worked out only where a journal may take the lines.
        for (LineKind& kind : group.kinds) {
            const QString& currency = accounts.value(kind.account).currency;
            kind.home = std::llabs(posted_pennies(converter, kind.stored, currency, group.date));
        }
        pair_group(group, foreign_codes, links);
        step.advance(++done);
    }
    return links;
}

// A line carrying a link, as the rule reads it, with its bank account.
struct CarriedLink {
    LinkedLine line;
    qint64 bank_account = 0;
};

struct JudgedLinks {
    QVector<CarriedLink> links;  // in id order
    QSet<qint64> trusted;
};

// The lines `lines_where` picks (a condition on bank_transactions as t) that carry a link, with
// the verdict of the rule on each. `lines_where` must pick every line naming a journal it picks
// one of, as the rule weighs them together. In two statements, and one per foreign currency.
JudgedLinks judged_links(SqliteConnection& connection, const QString& lines_where, const QVariantList& params)
{
    JudgedLinks judged;
    const QString picked = QStringLiteral(" FROM bank_transactions t WHERE t.transfer_journal_id IS NOT NULL AND (") +
                           lines_where + QLatin1Char(')');
    connection.query_each(QStringLiteral("SELECT t.id, t.bank_account_id, t.amount, t.transfer_journal_id, "
                                         "t.transaction_date, IFNULL(trim(b.coa_code), ''), "
                                         "IFNULL(trim(b.currency), '') FROM bank_transactions t "
                                         "LEFT JOIN bank_accounts b ON b.id = t.bank_account_id "
                                         "WHERE t.transfer_journal_id IS NOT NULL AND (") +
                              lines_where + QStringLiteral(") ORDER BY t.id"),
                          params, [&judged](const RowView& row) {
                              CarriedLink link;
                              link.line.id = row.integer(0);
                              link.bank_account = row.integer(1);
                              link.line.amount = row.real(2);
                              link.line.journal = row.integer(3);
                              link.line.date = row.text(4);
                              link.line.code = row.text(5);
                              // As a transfer reads an account that names none.
                              link.line.currency = row.text(6).isEmpty() ? QStringLiteral("GBP") : row.text(6);
                              judged.links.append(link);
                          });
    if (judged.links.isEmpty())
        return judged;
    const QHash<qint64, NamedJournal> journals =
        read_named_journals(connection, QStringLiteral("SELECT t.transfer_journal_id") + picked, params);
    QVector<LinkedLine> lines;
    lines.reserve(judged.links.size());
    for (const CarriedLink& link : qAsConst(judged.links))
        lines.append(link.line);
    CurrencyConverter converter(connection);
    judged.trusted = trusted_lines(lines, journals, converter);
    return judged;
}

QString json_ids(const QVector<qint64>& ids)
{
    QJsonArray array;
    for (const qint64 id : ids)
        array.append(id);
    return json_text(array);
}

}  // namespace

qint64 posted_pennies(CurrencyConverter& converter, double amount, const QString& currency, const QString& date)
{
    return pennies(converter.convert(amount, currency, date));
}

bool figure_proves(qint64 figure, qint64 posted, qint64 slack) { return std::llabs(figure - posted) <= slack; }

QString sending_line_text(const QString& receiving_bank) { return kSendingText + receiving_bank; }

QString receiving_line_text(const QString& sending_bank) { return kReceivingText + sending_bank; }

QHash<qint64, NamedJournal> read_named_journals(SqliteConnection& connection, const QString& journal_ids,
                                                const QVariantList& params)
{
    QHash<qint64, NamedJournal> journals;
    // The lines on the banks' codes alone; a journal without any is read all the same, as one there.
    connection.query_each(
        QStringLiteral("SELECT e.id, e.entry_date, trim(l.account_code), IFNULL(l.debit, 0) - IFNULL(l.credit, 0), "
                       "IFNULL(l.description, '') FROM journal_entries e "
                       "LEFT JOIN journal_entry_lines l ON l.journal_entry_id = e.id AND trim(l.account_code) IN "
                       "(SELECT trim(coa_code) FROM bank_accounts WHERE trim(IFNULL(coa_code, '')) <> '') "
                       "WHERE e.id IN (") +
            journal_ids + QLatin1Char(')'),
        params, [&journals](const RowView& row) {
            NamedJournal& journal = journals[row.integer(0)];
            journal.date = row.text(1);
            if (row.is_null(2))
                return;
            journal.bank_figures[row.text(2)] += row.real(3);
            journal.bank_texts[row.text(2)].append(row.text(4));
        });
    return journals;
}

namespace {

// The journal is of the line's day and one a transfer writes, with the line's bank on the line's side.
bool on_the_lines_side(const NamedJournal& journal, const LinkedLine& line)
{
    return journal.date == line.date && on_its_side(transfer_sides(journal), line.code, line.amount);
}

}  // namespace

bool journal_proves_line(const NamedJournal& journal, const LinkedLine& line, CurrencyConverter& converter)
{
    if (!on_the_lines_side(journal, line))
        return false;
    const qint64 figure = std::llabs(pennies(journal.bank_figures.value(line.code)));
    if (converter.is_home(line.currency))
        return figure == std::llabs(pennies(line.amount));
    // The journal converted and rounded what left or arrived on its own, or as what left less the
    // charges: a penny either way.
    return figure_proves(figure, std::llabs(posted_pennies(converter, std::fabs(line.amount), line.currency, line.date)), 1);
}

QSet<qint64> trusted_lines(const QVector<LinkedLine>& lines, const QHash<qint64, NamedJournal>& journals,
                           CurrencyConverter& converter)
{
    // The lines on the journal's sides, by journal: money out on the bank it credits, money in on
    // the one it debits.
    struct Claim {
        const LinkedLine* line;
        bool own = false;  // proved by its own figure
        int partner = -1;  // for one proved by the other line of its transfer: that line's claim
    };
    QHash<qint64, QVector<Claim>> claims;
    for (const LinkedLine& line : lines) {
        const auto journal = journals.constFind(line.journal);
        if (journal == journals.constEnd() || !on_the_lines_side(*journal, line))
            continue;
        claims[line.journal].append({&line, journal_proves_line(*journal, line, converter)});
    }
    QSet<qint64> trusted;
    for (QVector<Claim>& claimed : claims) {
        // A foreign line the day's rate does not prove, written with the other line of its
        // transfer that its own figure proves.
        for (Claim& claim : claimed) {
            if (claim.own || converter.is_home(claim.line->currency))
                continue;
            const bool money_in = claim.line->amount > 0;
            for (int other = 0; other < claimed.size(); ++other) {
                const LinkedLine& partner = *claimed.at(other).line;
                if (claimed.at(other).own && (partner.amount > 0) != money_in &&
                    (money_in ? partner.id + 1 == claim.line->id : claim.line->id + 1 == partner.id)) {
                    claim.partner = other;
                    break;
                }
            }
        }
        // Two proved lines on one side cannot be told apart: neither is the journal's.
        QVector<bool> kept(claimed.size(), false);
        for (int i = 0; i < claimed.size(); ++i) {
            const Claim& claim = claimed.at(i);
            if (!claim.own && claim.partner < 0)
                continue;
            const bool money_in = claim.line->amount > 0;
            kept[i] = std::none_of(claimed.cbegin(), claimed.cend(), [&](const Claim& other) {
                return &other != &claim && (other.own || other.partner >= 0) && (other.line->amount > 0) == money_in;
            });
        }
        for (int i = 0; i < claimed.size(); ++i) {
            const Claim& claim = claimed.at(i);
            if (kept.at(i) && (claim.own || kept.at(claim.partner)))
                trusted.insert(claim.line->id);
        }
    }
    return trusted;
}

QVector<TrustedLine> lines_trusted_with(SqliteConnection& connection, qint64 journal_id)
{
    QVector<TrustedLine> lines;
    const JudgedLinks judged = judged_links(connection, QStringLiteral("t.transfer_journal_id = ?"), {journal_id});
    for (const CarriedLink& link : judged.links) {
        if (judged.trusted.contains(link.line.id))
            lines.append({link.line.id, link.bank_account, link.line.amount});
    }
    return lines;
}

QVector<qint64> untrusted_links(SqliteConnection& connection)
{
    QVector<qint64> lines;
    const JudgedLinks judged = judged_links(connection, QStringLiteral("1"), {});
    for (const CarriedLink& link : judged.links) {
        if (!judged.trusted.contains(link.line.id))
            lines.append(link.line.id);
    }
    return lines;
}

int drop_untrusted_links(SqliteConnection& connection)
{
    // A book of a version before links has none to drop: its first opening links it.
    const Records columns = connection.query(
        QStringLiteral("SELECT 1 FROM pragma_table_info('bank_transactions') WHERE name = 'transfer_journal_id'"));
    if (columns.isEmpty())
        return 0;
    const QVector<qint64> lines = untrusted_links(connection);
    if (!lines.isEmpty())
        connection.execute(QStringLiteral("UPDATE bank_transactions SET transfer_journal_id = NULL "
                                          "WHERE id IN (SELECT value FROM json_each(?))"),
                           {json_ids(lines)});
    return lines.size();
}

void drop_untrusted_links(const QString& db_path)
{
    try {
        SqliteConnection connection(db_path, SqliteConnection::OpenMode::ReadWrite);
        drop_untrusted_links(connection);
    } catch (const DatabaseError& error) {
        console::print(QStringLiteral("Warning: the transfer links of ") + db_path +
                       QStringLiteral(" are kept as they came: ") + error.message());
    }
}

bool transfers_were_linked(DatabaseService& db) { return !db.get_app_setting(schema::transfers_linked_key()).isEmpty(); }

void link_at_next_opening(DatabaseService& db)
{
    db.execute(QStringLiteral("DELETE FROM app_settings WHERE setting_key = ?"), {schema::transfers_linked_key()});
}

void mark_transfers_linked(DatabaseService& db)
{
    if (transfers_were_linked(db))
        return;
    const SettingsWriteResult marked = db.set_app_settings({{schema::transfers_linked_key(), QStringLiteral("1")}});
    if (!marked.success)
        throw DatabaseError(marked.error);
}

int link_transfers_now(DatabaseService& db, OpeningProgress* progress)
{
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
    mark_transfers_linked(db);
    scope.commit();
    return links.size() / 2;
}

int link_older_transfers(DatabaseService& db, OpeningProgress* progress)
{
    // Once per book: a line entered after its first pass is nobody's older transfer.
    if (transfers_were_linked(db))
        return 0;
    return link_transfers_now(db, progress);
}

}  // namespace transfer_linking
