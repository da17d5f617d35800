#include "services/banking/transfer_links.h"

#include "core/rounding.h"
#include "storage/database.h"
#include "storage/sql_marks.h"

#include <QVector>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace banking {

namespace {

const QString kInterbankCondition =
    QStringLiteral("(t.nominal_code IS NULL OR trim(t.nominal_code) IN ('', '5001'))");

// A penny count, so that figures equal to the penny rank alike.
qint64 pennies(double amount) { return static_cast<qint64>(std::llround(std::fabs(amount) * 100.0)); }

// What `amount` of a bank account's currency comes to in the home currency on `date`.
double home_value(DatabaseService& db, qint64 bank_account_id, double amount, const QString& date)
{
    const Records rows = db.query(QStringLiteral("SELECT IFNULL(trim(currency), '') AS currency FROM bank_accounts "
                                                 "WHERE id = ?"),
                                  {bank_account_id});
    const QString currency = rows.isEmpty() ? QString() : rows.first().value(QStringLiteral("currency")).toString();
    if (currency.isEmpty())
        return round_money(std::fabs(amount));
    return db.convert_to_default_currency(std::fabs(amount), currency, date);
}

// What a journal posts on one chart code, debit positive; none when it has no line there.
std::optional<double> figure_on(DatabaseService& db, qint64 journal_id, const QString& code)
{
    const Records rows = db.query(QStringLiteral("SELECT COUNT(*) AS n, IFNULL(SUM(IFNULL(debit, 0) - IFNULL(credit, 0)), 0) "
                                                 "AS figure FROM journal_entry_lines WHERE journal_entry_id = ? "
                                                 "AND trim(account_code) = ?"),
                                  {journal_id, code});
    if (rows.isEmpty() || rows.first().value(QStringLiteral("n")).toLongLong() == 0)
        return std::nullopt;
    return rows.first().value(QStringLiteral("figure")).toDouble();
}

// The line's place (0 first) among the unlinked transfer lines of its account, day, text and sign.
int place_among_alike(DatabaseService& db, const BankLineKey& line)
{
    const Records rows = db.query(
        QStringLiteral("SELECT COUNT(*) AS n FROM bank_transactions t WHERE t.bank_account_id = ? "
                       "AND t.transaction_date = ? AND IFNULL(t.description, '') = ? AND t.transfer_journal_id IS NULL "
                       "AND (CASE WHEN ? > 0 THEN t.amount > 0 ELSE t.amount < 0 END) AND t.id < ? AND ") +
            kInterbankCondition,
        {line.bank_account_id, line.date, line.description, line.amount, line.id});
    return rows.isEmpty() ? 0 : static_cast<int>(rows.first().value(QStringLiteral("n")).toLongLong());
}

// The first of `ranked` (sorted best first), or, when several rank alike with it, the one in the
// line's place among its account's lines alike: of two transfers alike in every way the first
// line written goes with the first journal and the first other line.
template <typename Candidate, typename Alike>
const Candidate& pick_in_place(DatabaseService& db, const BankLineKey& line, const QVector<Candidate>& ranked,
                               Alike alike)
{
    int tied = 1;
    while (tied < ranked.size() && alike(ranked.at(tied), ranked.first()))
        ++tied;
    return ranked.at(tied > 1 ? std::min(place_among_alike(db, line), tied - 1) : 0);
}

// An older transfer's journal: see find_transfer.
std::optional<qint64> match_journal(DatabaseService& db, const BankLineKey& line, const QString& bank_code,
                                    const TransferClaims& claims)
{
    const Records rows = db.query(QStringLiteral("SELECT j.id, IFNULL(j.reference, '') AS reference FROM journal_entries j "
                                                 "WHERE j.entry_date = ? AND IFNULL(j.description, '') = ? AND NOT EXISTS "
                                                 "(SELECT 1 FROM bank_transactions t WHERE t.transfer_journal_id = j.id) "
                                                 "ORDER BY j.id"),
                                  {line.date, line.description});
    const bool money_in = line.amount > 0;
    const double value = bank_code.isEmpty() ? 0.0 : home_value(db, line.bank_account_id, line.amount, line.date);
    struct Candidate {
        qint64 id;
        bool transfer_reference;
        qint64 distance;
    };
    QVector<Candidate> candidates;
    for (const Record& row : rows) {
        const qint64 id = row.value(QStringLiteral("id")).toLongLong();
        if (claims.journals.contains(id))
            continue;
        qint64 distance = 0;
        if (!bank_code.isEmpty()) {
            const std::optional<double> figure = figure_on(db, id, bank_code);
            if (!figure || (money_in ? !(*figure > 0.0) : !(*figure < 0.0)))
                continue;
            distance = pennies(std::fabs(*figure) - value);
        }
        candidates.append({id, row.value(QStringLiteral("reference")).toString().startsWith(QLatin1String("TRF-")),
                           distance});
    }
    if (candidates.isEmpty())
        return std::nullopt;
    const auto rank = [](const Candidate& c) { return std::make_tuple(!c.transfer_reference, c.distance); };
    std::stable_sort(candidates.begin(), candidates.end(),
                     [&](const Candidate& a, const Candidate& b) { return rank(a) < rank(b); });
    return pick_in_place(db, line, candidates, [&](const Candidate& a, const Candidate& b) { return rank(a) == rank(b); })
        .id;
}

// An older transfer's other line: see find_transfer.
std::optional<Record> match_other_side(DatabaseService& db, const BankLineKey& line, std::optional<qint64> journal,
                                       const TransferClaims& claims)
{
    const Records rows = db.query(
        QStringLiteral("SELECT t.*, IFNULL(trim(b.coa_code), '') AS bank_code FROM bank_transactions t "
                       "LEFT JOIN bank_accounts b ON b.id = t.bank_account_id WHERE t.bank_account_id <> ? "
                       "AND t.id <> ? AND t.transaction_date = ? AND IFNULL(t.description, '') = ? "
                       "AND t.transfer_journal_id IS NULL AND (CASE WHEN ? > 0 THEN t.amount < 0 ELSE t.amount > 0 END) "
                       "AND ") +
            kInterbankCondition + QStringLiteral(" ORDER BY t.id"),
        {line.bank_account_id, line.id, line.date, line.description, line.amount});
    struct Candidate {
        int row;
        bool off_the_journal;
        qint64 distance;
    };
    QVector<Candidate> candidates;
    for (int i = 0; i < rows.size(); ++i) {
        const Record& row = rows.at(i);
        const qint64 id = row.value(QStringLiteral("id")).toLongLong();
        if (claims.lines.contains(id))
            continue;
        const double amount = row.value(QStringLiteral("amount")).toDouble();
        Candidate candidate{i, true, pennies(std::fabs(amount) - std::fabs(line.amount))};
        const QString code = row.value(QStringLiteral("bank_code")).toString();
        if (journal && !code.isEmpty()) {
            const std::optional<double> figure = figure_on(db, *journal, code);
            if (figure && (amount > 0 ? *figure > 0.0 : *figure < 0.0)) {
                candidate.off_the_journal = false;
                const double value = home_value(db, row.value(QStringLiteral("bank_account_id")).toLongLong(), amount,
                                                line.date);
                candidate.distance = pennies(std::fabs(*figure) - value);
            }
        }
        candidates.append(candidate);
    }
    if (candidates.isEmpty())
        return std::nullopt;
    const auto rank = [](const Candidate& c) { return std::make_tuple(c.off_the_journal, c.distance); };
    std::stable_sort(candidates.begin(), candidates.end(),
                     [&](const Candidate& a, const Candidate& b) { return rank(a) < rank(b); });
    const Candidate& best =
        pick_in_place(db, line, candidates, [&](const Candidate& a, const Candidate& b) { return rank(a) == rank(b); });
    Record other = rows.at(best.row);
    other.remove(QStringLiteral("bank_code"));
    return other;
}

}  // namespace

bool is_interbank_nominal(const QVariant& nominal_code)
{
    const QString code = nominal_code.isNull() ? QString() : nominal_code.toString().trimmed();
    return code.isEmpty() || code == QLatin1String("5001");
}

BankLineKey bank_line_key(const Record& line)
{
    BankLineKey key;
    key.id = line.value(QStringLiteral("id")).toLongLong();
    key.bank_account_id = line.value(QStringLiteral("bank_account_id")).toLongLong();
    key.date = line.value(QStringLiteral("transaction_date")).toString();
    key.description = line.value(QStringLiteral("description")).toString();
    key.amount = line.value(QStringLiteral("amount")).toDouble();
    return key;
}

QString bank_account_chart_code(DatabaseService& db, qint64 bank_account_id)
{
    const Records rows =
        db.query(QStringLiteral("SELECT IFNULL(coa_code, '') AS coa_code FROM bank_accounts WHERE id = ?"),
                 {bank_account_id});
    return rows.isEmpty() ? QString() : rows.first().value(QStringLiteral("coa_code")).toString().trimmed();
}

TransferSides find_transfer(DatabaseService& db, const BankLineKey& line, const TransferClaims& claims)
{
    TransferSides sides;
    const Records stored = db.query(QStringLiteral("SELECT transfer_journal_id FROM bank_transactions WHERE id = ?"),
                                    {line.id});
    const QVariant link = stored.isEmpty() ? QVariant() : stored.first().value(QStringLiteral("transfer_journal_id"));
    if (!link.isNull()) {
        sides.linked = true;
        const Records other = db.query(QStringLiteral("SELECT * FROM bank_transactions WHERE transfer_journal_id = ? "
                                                      "AND id <> ? AND bank_account_id <> ? ORDER BY id LIMIT 1"),
                                       {link, line.id, line.bank_account_id});
        if (!other.isEmpty())
            sides.other_side = other.first();
        if (!db.query(QStringLiteral("SELECT 1 FROM journal_entries WHERE id = ?"), {link}).isEmpty())
            sides.journal = link.toLongLong();
        return sides;
    }
    if (line.amount == 0.0)
        return sides;
    sides.journal = match_journal(db, line, bank_account_chart_code(db, line.bank_account_id), claims);
    sides.other_side = match_other_side(db, line, sides.journal, claims);
    return sides;
}

void link_transfer(DatabaseService& db, qint64 journal_id, const QVector<qint64>& line_ids)
{
    if (line_ids.isEmpty())
        return;
    QVariantList params{journal_id};
    params += sql_params(line_ids);
    db.execute(QStringLiteral("UPDATE bank_transactions SET transfer_journal_id = ? WHERE id IN (") +
                   sql_marks(line_ids.size()) + QLatin1Char(')'),
               params);
}

}  // namespace banking
