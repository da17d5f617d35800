#include "services/reports/ledger_repairs.h"

#include "core/amount_text.h"
#include "core/dates.h"
#include "core/error_text.h"
#include "core/rounding.h"
#include "ledger/account_lookups.h"
#include "ledger/currency_converter.h"
#include "ledger/journal_lines.h"
#include "ledger/receipt_payment_exclusion.h"
#include "ledger/scan_keys.h"
#include "ledger/transfer_linking.h"
#include "ledger/year_end_closing.h"
#include "services/banking/bank_balances.h"
#include "services/purchase/bill_journal.h"
#include "services/reports/bank_agreement.h"
#include "services/reports/settlement_journals.h"
#include "services/sales/invoice_journal.h"
#include "storage/database.h"
#include "storage/database_schema.h"
#include "storage/money.h"
#include "storage/prefix_ranges.h"

#include <QDate>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>
#include <queue>
#include <string>
#include <tuple>
#include <vector>

namespace reports {

namespace {

const QString kVerifyAgain = QStringLiteral("Please run 'Verify System' again to confirm the balance.");

// The latest closing date, or an empty text (before every date) without one.
QString latest_closing(DatabaseService& db)
{
    const std::optional<Record> latest = YearEndClosingService(db).get_latest_year_end_closing();
    return latest ? latest->value(QStringLiteral("year_end_date")).toString() : QString();
}

bool is_closed(const QString& date, const QString& closing)
{
    return !closing.isEmpty() && date <= closing;
}

QString closed_line(int closed)
{
    return QString::number(closed) + QStringLiteral(" dated in a closed period left unchanged.");
}

QString with_closed_line(QString text, int closed)
{
    if (closed > 0)
        text += QStringLiteral("\n\n") + closed_line(closed);
    return text;
}

QString errors_block(const QStringList& errors)
{
    if (errors.isEmpty())
        return QString();
    QString text = QStringLiteral("Errors:\n");
    for (const QString& error : errors)
        text += QStringLiteral("  • ") + error + QLatin1Char('\n');
    return text;
}

// The outcome's answer and the box that shows it.
void answer(RepairOutcome& outcome, bool ok, const UserMessage& box)
{
    outcome.ok = ok;
    outcome.kind = box.kind;
    outcome.title = box.title;
    outcome.message = box.text;
}

RepairOutcome failed(const QString& lead, const std::exception& error)
{
    RepairOutcome outcome;
    answer(outcome, false, UserMessage::critical(QStringLiteral("Error"), lead + QLatin1Char('\n') + error_text(error)));
    return outcome;
}

QString id_list(const QVector<qint64>& ids)
{
    QStringList texts;
    for (const qint64 id : ids)
        texts << QString::number(id);
    return texts.join(QLatin1Char(','));
}

void ensure_account(DatabaseService& db, const QString& code, const QString& name, const QString& type,
                    const QString& category, bool is_system)
{
    db.execute(QStringLiteral("INSERT INTO chart_of_accounts (code, name, type, category, is_active, is_locked, "
                              "is_system) SELECT ?, ?, ?, ?, 1, 0, ? "
                              "WHERE NOT EXISTS (SELECT 1 FROM chart_of_accounts WHERE code = ?)"),
               {code, name, type, category, is_system ? 1 : 0, code});
}

// An inter-bank leg as both its bank line and its transfer journal's line name it: the bank's
// chart code, the date, the description and the direction of the money.
QString leg_key(const QString& code, const QString& date, const QString& description, bool money_in)
{
    return code.trimmed() + QLatin1Char('\x1f') + date + QLatin1Char('\x1f') + description.trimmed() +
           QLatin1Char('\x1f') + (money_in ? QLatin1Char('+') : QLatin1Char('-'));
}

// A leg of one transfer journal: the journal, the bank's chart code and the direction of the money.
QString journal_leg(qint64 journal, const QString& code, bool money_in)
{
    return QString::number(journal) + QLatin1Char('\x1f') + code.trimmed() + QLatin1Char('\x1f') +
           (money_in ? QLatin1Char('+') : QLatin1Char('-'));
}

// The legs of transfer journals on bank chart codes. A journal a bank line links to is its
// transfer's: its legs are its own lines' alone. Any other "TRF-" journal's legs are open to the
// lines of their day, text and direction, one line each, as several journals may look alike.
struct TransferJournalLegs {
    QSet<QString> linked;          // journal_leg
    QHash<QString, int> unlinked;  // leg_key: how many journals have such a leg
};

TransferJournalLegs transfer_journal_legs(DatabaseService& db, const QSet<qint64>& linked_journals)
{
    TransferJournalLegs legs;
    QSet<QString> seen;
    db.query_each(QStringLiteral("SELECT e.id, l.account_code, e.entry_date, e.description, "
                                 "IFNULL(l.debit, 0) - IFNULL(l.credit, 0) "
                                 "FROM journal_entries e JOIN journal_entry_lines l ON l.journal_entry_id = e.id "
                                 "WHERE (e.reference LIKE 'TRF-%' OR e.id IN (SELECT transfer_journal_id FROM "
                                 "bank_transactions WHERE transfer_journal_id IS NOT NULL)) AND TRIM(l.account_code) IN "
                                 "(SELECT TRIM(coa_code) FROM bank_accounts WHERE coa_code IS NOT NULL)"),
                  {}, [&](const RowView& row) {
                      const double amount = row.real(4);
                      if (std::fabs(amount) < 0.001)
                          return;
                      const QString leg = journal_leg(row.integer(0), row.text(1), amount > 0);
                      if (linked_journals.contains(row.integer(0)))
                          legs.linked.insert(leg);
                      else if (!seen.contains(leg))
                          ++legs.unlinked[leg_key(row.text(1), row.text(2), row.text(3), amount > 0)];
                      seen.insert(leg);
                  });
    return legs;
}

QString refused_block(const QStringList& refused)
{
    if (refused.isEmpty())
        return QString();
    QString text = QStringLiteral("\n\nLeft alone:");
    for (const QString& reason : refused)
        text += QStringLiteral("\n  • ") + reason;
    return text;
}

// The rate of a receipt or payment: its stored rate, else the rate of its date.
double settlement_rate(CurrencyConverter& converter, const UnjournalledSettlement& item, const QString& currency)
{
    bool ok = false;
    const double stored = item.exchange_rate.toDouble(&ok);
    if (!item.exchange_rate.isNull() && ok && stored > 0.0)
        return stored;
    return converter.rate(currency, item.date).value_or(1.0);
}

// Writes one missing journal in the caller's savepoint; throws with the reason to list.
void write_settlement_journal(DatabaseService& db, CurrencyConverter& converter, SettlementKind kind,
                              const UnjournalledSettlement& item, const QString& party_account)
{
    const bool receipt = kind == SettlementKind::Receipt;
    const QString word = receipt ? QStringLiteral("Receipt ") : QStringLiteral("Payment ");
    if (item.bank_code.isEmpty())
        throw std::runtime_error("No bank account CoA code");

    QString currency = item.document_id != 0 && !item.document_currency.isEmpty() ? item.document_currency
                                                                                  : item.currency;
    if (currency.isEmpty())
        currency = converter.home();
    const bool home = converter.is_home(currency);
    const double own_rate = home ? 1.0 : settlement_rate(converter, item, currency);
    // A payment on account clears no document: both sides at its own rate.
    double document_rate = own_rate;
    if (!home && item.document_id != 0) {
        document_rate = receipt ? sales::invoice_posting_rate(db, currency, item.document_rate, item.document_date)
                                : purchase::bill_posting_rate(db, currency, item.document_rate, item.document_date);
    }
    const double bank_amount = round_money(item.amount * own_rate);
    const double party_amount = round_money(item.amount * document_rate);
    const QString document = item.document_id != 0 ? item.document_number : QStringLiteral("N/A");

    QVector<JournalLine> lines;
    double gain = 0.0;
    if (receipt) {
        lines.append({item.bank_code, bank_amount, 0.0, word + item.number});
        lines.append({party_account, 0.0, party_amount, QStringLiteral("Receipt against Invoice ") + document});
        gain = bank_amount - party_amount;
    } else {
        lines.append({party_account, party_amount, 0.0, QStringLiteral("Payment against Bill ") + document});
        lines.append({item.bank_code, 0.0, bank_amount, word + item.number});
        gain = party_amount - bank_amount;
    }
    gain = round_money(gain);
    // Every difference gets its line, so the journal balances to the penny.
    if (std::fabs(gain) > 1e-9) {
        const QString exchange = find_realised_exchange_account(db);
        if (exchange.isEmpty())
            throw std::runtime_error("Account 2044 is missing from the chart of accounts.");
        if (gain > 0)
            lines.append({exchange, 0.0, gain, QStringLiteral("FX Gain on ") + word + item.number});
        else
            lines.append({exchange, -gain, 0.0, QStringLiteral("FX Loss on ") + word + item.number});
    }
    const QString description = receipt ? word + item.number + QStringLiteral(" - Invoice ") + document
                                        : word + item.number + QStringLiteral(" - Bill ") + document;
    write_journal(db, {item.date, settlement_journal_prefix(kind) + item.number,
                       description + QStringLiteral(" [Auto-fixed]")},
                  lines);
    // What clears a document takes off exactly what it takes off the document's rounded balance.
    if (item.document_id != 0) {
        if (receipt)
            sales::align_invoice_clearings(db, item.document_id);
        else
            purchase::align_bill_clearings(db, item.document_id);
    }
}

}  // namespace

RepairOutcome fix_missing_bank_nominal_codes(DatabaseService& db)
{
    try {
        TransactionScope scope(db);
        ensure_account(db, QStringLiteral("5001"), QStringLiteral("Interbank Transfers"), QStringLiteral("Asset"),
                       QStringLiteral("Bank & Cash"), true);
        ensure_account(db, QStringLiteral("2045"), QStringLiteral("Suspense"), QStringLiteral("Liability"),
                       QStringLiteral("Current Liabilities"), false);
        const QString closing = latest_closing(db);
        // The lines that may stand for a transfer journal's leg: linked ones, and those without a
        // code or with 5001.
        struct Line {
            qint64 id = 0;
            QString date;
            QString description;
            QString bank_code;
            double amount = 0.0;
            qint64 journal = 0;  // its transfer link; 0 for none
            bool to_set = false;
        };
        QVector<Line> lines;
        QSet<qint64> linked_journals;
        RepairOutcome outcome;
        db.query_each(QStringLiteral("SELECT t.id, t.transaction_date, t.description, t.amount, "
                                     "TRIM(IFNULL(b.coa_code, '')), IFNULL(t.transfer_journal_id, 0), "
                                     "t.nominal_code IS NULL OR TRIM(t.nominal_code) = '' FROM bank_transactions t "
                                     "LEFT JOIN bank_accounts b ON b.id = t.bank_account_id "
                                     "WHERE t.transfer_journal_id IS NOT NULL OR t.nominal_code IS NULL "
                                     "OR TRIM(t.nominal_code) IN ('', '5001') ORDER BY t.id"),
                      {}, [&](const RowView& row) {
                          Line line{row.integer(0), row.text(1), row.text(2), row.text(4), row.real(3), row.integer(5)};
                          if (line.journal != 0)
                              linked_journals.insert(line.journal);
                          if (row.integer(6) != 0) {
                              if (is_closed(line.date, closing))
                                  ++outcome.left_in_closed_period;
                              else
                                  line.to_set = true;
                          }
                          lines.append(line);
                      });
        TransferJournalLegs legs = transfer_journal_legs(db, linked_journals);
        QSet<QString> claimed;
        // Takes the line's leg of its transfer journal when no other line has it.
        const auto take_leg = [&](const Line& line) {
            if (line.bank_code.isEmpty() || line.amount == 0.0)
                return false;
            if (line.journal != 0) {
                const QString leg = journal_leg(line.journal, line.bank_code, line.amount > 0);
                if (!legs.linked.contains(leg) || claimed.contains(leg))
                    return false;
                claimed.insert(leg);
                return true;
            }
            int& left = legs.unlinked[leg_key(line.bank_code, line.date, line.description, line.amount > 0)];
            if (left <= 0)
                return false;
            --left;
            return true;
        };
        // The lines that keep what they have stand for their legs first.
        for (const Line& line : qAsConst(lines))
            if (!line.to_set)
                take_leg(line);
        QVector<qint64> transfers;
        QVector<qint64> others;
        // 5001 posts nothing: only a line whose transfer journal posts it may have it, or the
        // bank's ledger would lose the line.
        for (const Line& line : qAsConst(lines))
            if (line.to_set)
                (take_leg(line) ? transfers : others).append(line.id);
        for (const auto& [code, ids] : {std::make_pair(QStringLiteral("5001"), transfers),
                                        std::make_pair(QStringLiteral("2045"), others)}) {
            if (!ids.isEmpty())
                outcome.done += static_cast<int>(db.execute(QStringLiteral("UPDATE bank_transactions SET "
                                                                           "nominal_code = ? WHERE id IN (") +
                                                                id_list(ids) + QLatin1Char(')'),
                                                            {code}));
        }
        scope.commit();
        answer(outcome, true, UserMessage::information(
            QStringLiteral("Fixed"),
            with_closed_line(QStringLiteral("Missing nominal codes have been set: lines a transfer journal carries → "
                                            "5001 (Interbank Transfers), others → 2045 (Suspense). Run Verify "
                                            "System again to confirm."),
                             outcome.left_in_closed_period)));
        return outcome;
    } catch (const std::exception& error) {
        return failed(QStringLiteral("Failed to fix missing nominals:"), error);
    }
}

namespace {

// Pennies, so that figures equal to the penny compare alike.
qint64 pennies(double amount) { return std::llround(amount * 100.0); }

// Days apart of two stored dates; far apart when either is not a date.
int days_apart(qint64 day, qint64 other)
{
    constexpr qint64 kFar = 1000000;
    return day == 0 || other == 0 ? static_cast<int>(kFar) : static_cast<int>(std::min(kFar, std::llabs(day - other)));
}

qint64 day_of(const QString& date)
{
    const QDate day = QDate::fromString(date, Qt::ISODate);
    return day.isValid() ? day.toJulianDay() : 0;
}

struct OrphanSearchAccount {
    QString name;
    QString code;      // trimmed
    QString currency;  // the home currency's code when it names none
    bool home = true;
};

// A bank line that stands for a transfer's leg or could: one linked to its transfer's journal, or
// an inter-bank line (nominal 5001 or none) without a link the repair trusts.
struct TransferLine {
    qint64 id = 0;
    qint64 account = 0;
    QString code;  // its bank's chart code, trimmed
    QString date;
    qint64 day = 0;
    QString description;  // trimmed
    double amount = 0.0;  // in its bank's currency
    qint64 at_own_rate = 0;  // in pennies of the home currency at its day's rate
    bool linked = false;  // its trusted link names its journal
    bool taken = false;  // given to a journal's leg
};

// A line that fits a leg, packed so that fits order as they are given out: nearest in days first,
// then one of the journal's text, then one of the leg's figure, then the first line written (the
// lines are read in id order).
struct LegFit {
    quint64 key = 0;

    static LegFit of(int line, int days, bool other_text, bool other_figure)
    {
        return {(static_cast<quint64>(days) << 34) | (static_cast<quint64>(other_text) << 33) |
                (static_cast<quint64>(other_figure) << 32) | static_cast<quint32>(line)};
    }
    int line() const { return static_cast<int>(key & 0xffffffffu); }
    int days() const { return static_cast<int>(key >> 34); }
    bool other_text() const { return ((key >> 33) & 1u) != 0; }
    bool other_figure() const { return ((key >> 32) & 1u) != 0; }
    bool operator<(const LegFit& other) const { return key < other.key; }
};

// A transfer journal's figure on one bank's chart code: debit less credit, in the home currency.
struct JournalLeg {
    QString code;  // trimmed
    double figure = 0.0;
    int line = -1;  // the line given to it; -1 for none
    std::vector<LegFit> fits;  // nearest first
    size_t next = 0;  // the first of `fits` that may still be free
};

struct TransferJournal {
    qint64 id = 0;
    QString date;
    qint64 day = 0;
    QString description;  // trimmed
    QString reference;
    QVector<JournalLeg> legs;
    QVector<int> own_lines;  // the lines whose link to it is trusted
};

QString direction_key(const QString& code, bool money_in)
{
    return code + QLatin1Char('\x1f') + (money_in ? QLatin1Char('+') : QLatin1Char('-'));
}

// The journals of `ids` (a query of journal ids) with their legs on the banks' chart codes, in id
// order; a journal without such a leg is left out.
QVector<TransferJournal> journals_with_bank_legs(DatabaseService& db, const QString& ids)
{
    QVector<TransferJournal> journals;
    db.query_each(QStringLiteral("SELECT e.id, e.entry_date, e.description, TRIM(l.account_code), "
                                 "IFNULL(l.debit, 0) - IFNULL(l.credit, 0), e.reference "
                                 "FROM journal_entries e JOIN journal_entry_lines l ON l.journal_entry_id = e.id "
                                 "WHERE e.id IN (") +
                      ids +
                      QStringLiteral(") AND TRIM(l.account_code) IN "
                                     "(SELECT TRIM(coa_code) FROM bank_accounts WHERE coa_code IS NOT NULL) "
                                     "ORDER BY e.id, l.id"),
                  {}, [&](const RowView& row) {
                      if (journals.isEmpty() || journals.last().id != row.integer(0)) {
                          TransferJournal journal;
                          journal.id = row.integer(0);
                          journal.date = row.text(1);
                          journal.description = row.text(2).trimmed();
                          journal.reference = row.text(5);
                          journals.append(journal);
                      }
                      QVector<JournalLeg>& legs = journals.last().legs;
                      const QString code = row.text(3);
                      const auto leg = std::find_if(legs.begin(), legs.end(),
                                                    [&](const JournalLeg& l) { return l.code == code; });
                      if (leg == legs.end()) {
                          JournalLeg added;
                          added.code = code;
                          added.figure = row.real(4);
                          legs.append(added);
                      } else {
                          leg->figure += row.real(4);
                      }
                  });
    for (TransferJournal& journal : journals)
        journal.legs.erase(std::remove_if(journal.legs.begin(), journal.legs.end(),
                                          [](const JournalLeg& leg) { return std::fabs(leg.figure) < 0.001; }),
                           journal.legs.end());
    return journals;
}

// The lines whose link the transfer linking's rule trusts (ledger/transfer_linking.h): `links`
// holds every line that carries one, with the journal it names.
QSet<qint64> trusted_links(const QVector<QPair<TransferLine, qint64>>& links, const QVector<TransferJournal>& journals,
                           const QHash<qint64, OrphanSearchAccount>& accounts, CurrencyConverter& converter)
{
    QHash<qint64, transfer_linking::NamedJournal> named;
    for (const TransferJournal& journal : journals) {
        transfer_linking::NamedJournal& figures = named[journal.id];
        figures.date = journal.date;
        for (const JournalLeg& leg : journal.legs)
            figures.bank_figures.insert(leg.code, leg.figure);
    }
    QVector<transfer_linking::LinkedLine> lines;
    for (const auto& link : links) {
        const TransferLine& line = link.first;
        const OrphanSearchAccount& account = accounts.value(line.account);
        lines.append(
            {line.id, link.second, line.code, account.home ? QString() : account.currency, line.date, line.amount});
    }
    return transfer_linking::trusted_lines(lines, named, converter);
}

// Whether the bank's ledger is off its register in the leg's direction by at least the leg's
// figure (give or take the banking check's 0.02): deleting the journal then brings it no further
// from its register.
bool ledger_off_by(double difference, double figure)
{
    constexpr double kTolerance = 0.02 + 1e-9;
    return difference * figure > 0 && std::fabs(difference) > kTolerance &&
           std::fabs(figure) <= std::fabs(difference) + kTolerance;
}

// A line as an answer names it: its bank, date, text and amount.
QString shown_line(const TransferLine& line, const QHash<qint64, OrphanSearchAccount>& accounts)
{
    const OrphanSearchAccount account = accounts.value(line.account);
    return account.name + QStringLiteral(", ") + shown_stored_date(line.date) + QStringLiteral(", \"") +
           line.description + QStringLiteral("\", ") + format_amount(line.amount) + QLatin1Char(' ') +
           account.currency;
}

QString shown_lines(const QVector<int>& indexes, const QVector<TransferLine>& lines,
                    const QHash<qint64, OrphanSearchAccount>& accounts)
{
    QStringList shown;
    for (const int index : indexes)
        shown << shown_line(lines.at(index), accounts);
    return shown.join(QStringLiteral("; "));
}

QString journal_named(const TransferJournal& journal)
{
    return journal.reference + QStringLiteral(" (") + shown_stored_date(journal.date) + QStringLiteral("): ");
}

// A journal lines link to that lost a line.
QString linked_left_alone_reason(const TransferJournal& journal, const QStringList& codes, const QString& lines)
{
    return journal_named(journal) + QStringLiteral("the bank transaction of its line on ") +
           codes.join(QStringLiteral(", ")) + QStringLiteral(" still exists (") + lines +
           QStringLiteral("), and deleting the journal would take it out of the ledger. Delete or re-enter the "
                          "transfer in Banking.");
}

// A journal without links some of whose legs are missing, while lines that fit the others stand.
QString standing_line_reason(const TransferJournal& journal, const QString& lines)
{
    return journal_named(journal) + QStringLiteral("a bank line that may be its own stands (") + lines +
           QStringLiteral("), and deleting the journal would take it out of the ledger. Delete or re-enter the "
                          "transfer in Banking.");
}

// A journal none of whose legs has a line, where a bank's ledger is not short of a leg's figure
// because a line there that fits no journal posts nothing.
QString unposted_line_reason(const TransferJournal& journal, const QStringList& codes, const QString& lines)
{
    return journal_named(journal) + QStringLiteral("none of its bank lines is found, but deleting it would put ") +
           codes.join(QStringLiteral(", ")) +
           QStringLiteral(" off its register, where a line that posts nothing may be its own (") + lines +
           QStringLiteral("). If that line is not the transfer's, give it its own nominal code in Banking, then run "
                          "this repair again.");
}

// Gives each unlinked journal's legs the lines that fit them, one line to one leg: first to the
// journals whose every leg finds a line, the nearest in date (then of their text and figure)
// first, then to the others, leg by leg, the nearest first.
void give_out_lines(QVector<TransferJournal*>& journals, QVector<TransferLine>& lines)
{
    using Cost = std::tuple<int, int, int, qint64>;  // days, other texts, other figures, journal id
    // What the journal's nearest free lines cost; none when a leg has none left.
    const auto nearest_cost = [&lines](TransferJournal& journal) -> std::optional<Cost> {
        int days = 0;
        int texts = 0;
        int figures = 0;
        for (JournalLeg& leg : journal.legs) {
            while (leg.next < leg.fits.size() && lines.at(leg.fits[leg.next].line()).taken)
                ++leg.next;
            if (leg.next == leg.fits.size())
                return std::nullopt;
            const LegFit& fit = leg.fits[leg.next];
            days += fit.days();
            texts += fit.other_text() ? 1 : 0;
            figures += fit.other_figure() ? 1 : 0;
        }
        return Cost{days, texts, figures, journal.id};
    };
    using Entry = std::pair<Cost, int>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> complete;
    for (int j = 0; j < journals.size(); ++j)
        if (const std::optional<Cost> cost = nearest_cost(*journals[j]))
            complete.push({*cost, j});
    QVector<bool> settled(journals.size(), false);
    while (!complete.empty()) {
        const Entry entry = complete.top();
        complete.pop();
        TransferJournal& journal = *journals[entry.second];
        const std::optional<Cost> cost = nearest_cost(journal);
        if (!cost)
            continue;  // another journal took a line it needed
        if (*cost != entry.first) {
            complete.push({*cost, entry.second});
            continue;
        }
        for (JournalLeg& leg : journal.legs) {
            leg.line = leg.fits[leg.next].line();
            lines[leg.line].taken = true;
        }
        settled[entry.second] = true;
    }

    struct Offer {
        LegFit fit;
        qint64 journal_id;
        JournalLeg* leg;
    };
    std::vector<Offer> offers;
    for (int j = 0; j < journals.size(); ++j) {
        if (settled.at(j))
            continue;
        for (JournalLeg& leg : journals[j]->legs)
            for (size_t f = leg.next; f < leg.fits.size(); ++f)
                if (!lines.at(leg.fits[f].line()).taken)
                    offers.push_back({leg.fits[f], journals[j]->id, &leg});
    }
    std::sort(offers.begin(), offers.end(), [](const Offer& a, const Offer& b) {
        return std::make_pair(a.fit.key, a.journal_id) < std::make_pair(b.fit.key, b.journal_id);
    });
    for (const Offer& offer : offers) {
        if (offer.leg->line >= 0 || lines.at(offer.fit.line()).taken)
            continue;
        offer.leg->line = offer.fit.line();
        lines[offer.fit.line()].taken = true;
    }
}

// What the orphan search reads of the book: the bank accounts with a chart code, the transfer
// journals (and any other a line links to) with their legs, and the lines a leg may have.
struct TransferBook {
    QHash<qint64, OrphanSearchAccount> accounts;
    QVector<TransferJournal> journals;
    QVector<TransferLine> lines;  // in id order
};

// Reads the book in a fixed number of statements. A line whose link the transfer linking trusts is
// that journal's own; one whose link it does not trust counts as a line without a link.
TransferBook read_transfer_book(DatabaseService& db, CurrencyConverter& converter)
{
    TransferBook book;
    db.query_each(QStringLiteral("SELECT id, IFNULL(name, ''), TRIM(IFNULL(coa_code, '')), TRIM(IFNULL(currency, '')) "
                                 "FROM bank_accounts"),
                  {}, [&](const RowView& row) {
                      if (row.text(2).isEmpty())
                          return;
                      const QString currency = row.text(3);
                      book.accounts.insert(row.integer(0), {row.text(1), row.text(2),
                                                            currency.isEmpty() ? converter.home() : currency,
                                                            converter.is_home(currency)});
                  });
    if (book.accounts.isEmpty())
        return book;
    book.journals = journals_with_bank_legs(
        db, ids_beginning_with(QStringLiteral("journal_entries"), QStringLiteral("reference"), QStringLiteral("TRF-")));

    // The linked lines, and the inter-bank lines without a link.
    struct ReadLine {
        TransferLine line;
        qint64 link = 0;
        bool interbank = false;
    };
    QVector<ReadLine> read;
    const QString columns = QStringLiteral("id, bank_account_id, transaction_date, IFNULL(description, ''), amount, "
                                           "IFNULL(transfer_journal_id, 0), nominal_code IS NULL OR "
                                           "TRIM(nominal_code) IN ('', '5001') FROM bank_transactions WHERE ");
    db.query_each(QStringLiteral("SELECT ") + columns +
                      QStringLiteral("transfer_journal_id IS NOT NULL UNION ALL SELECT ") + columns +
                      schema::unlinked_transfer_lines_condition(),
                  {}, [&](const RowView& row) {
                      const auto account = book.accounts.constFind(row.integer(1));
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

    QHash<qint64, int> journal_at;
    for (int j = 0; j < book.journals.size(); ++j)
        journal_at.insert(book.journals.at(j).id, j);
    // A link may name a journal of another reference (one typed in an older version).
    QSet<qint64> other_journals;
    for (const ReadLine& line : qAsConst(read))
        if (line.link != 0 && !journal_at.contains(line.link))
            other_journals.insert(line.link);
    if (!other_journals.isEmpty()) {
        const QVector<qint64> ids = other_journals.values().toVector();
        for (const TransferJournal& journal : journals_with_bank_legs(db, id_list(ids))) {
            journal_at.insert(journal.id, book.journals.size());
            book.journals.append(journal);
        }
    }
    QVector<QPair<TransferLine, qint64>> links;
    for (const ReadLine& read_line : qAsConst(read))
        if (read_line.link != 0)
            links.append({read_line.line, read_line.link});
    const QSet<qint64> trusted = trusted_links(links, book.journals, book.accounts, converter);
    for (ReadLine& read_line : read) {
        TransferLine& line = read_line.line;
        if (read_line.link != 0) {
            const auto at = journal_at.constFind(read_line.link);
            if (trusted.contains(line.id)) {
                line.linked = true;
                book.journals[*at].own_lines.append(book.lines.size());
                book.lines.append(line);
                continue;
            }
            if (!read_line.interbank)
                continue;
        }
        line.day = day_of(line.date);
        line.at_own_rate =
            pennies(converter.convert(line.amount, book.accounts.value(line.account).currency, line.date));
        book.lines.append(line);
    }
    return book;
}

// The lines without a trusted link of one bank chart code and direction: a home-currency bank's
// by figure, a foreign one's by currency, then by value at their day's rate, by text and by amount.
struct ForeignLines {
    QString currency;
    QHash<qint64, QVector<int>> by_own_value;
    QHash<QString, QVector<int>> by_text;
    std::vector<std::pair<double, int>> by_amount;  // sorted
};

struct DirectionLines {
    QVector<int> all;
    QHash<qint64, QVector<int>> home_by_figure;
    QVector<ForeignLines> foreign;
};

// Keyed by direction_key.
QHash<QString, DirectionLines> open_lines_by_direction(const TransferBook& book)
{
    QHash<QString, DirectionLines> open;
    for (int index = 0; index < book.lines.size(); ++index) {
        const TransferLine& line = book.lines.at(index);
        if (line.linked)
            continue;
        DirectionLines& direction = open[direction_key(line.code, line.amount > 0)];
        direction.all.append(index);
        const OrphanSearchAccount account = book.accounts.value(line.account);
        if (account.home) {
            direction.home_by_figure[pennies(line.amount)].append(index);
            continue;
        }
        auto foreign = std::find_if(direction.foreign.begin(), direction.foreign.end(),
                                    [&](const ForeignLines& f) { return f.currency == account.currency; });
        if (foreign == direction.foreign.end()) {
            direction.foreign.append(ForeignLines());
            foreign = direction.foreign.end() - 1;
            foreign->currency = account.currency;
        }
        foreign->by_own_value[line.at_own_rate].append(index);
        foreign->by_text[line.description].append(index);
        foreign->by_amount.emplace_back(line.amount, index);
    }
    for (DirectionLines& direction : open)
        for (ForeignLines& foreign : direction.foreign)
            std::sort(foreign.by_amount.begin(), foreign.by_amount.end());
    return open;
}

// Lists, nearest first, the lines that fit each leg of the journals: lines of its bank and
// direction, on a home-currency bank at the leg's figure to the penny, on a foreign one at that
// figure at the day's rate (its own day's or the journal's, a penny either way) or described as the
// journal is. Each line is looked at once per leg, through the indexes of what fits.
void list_fitting_lines(const QVector<TransferJournal*>& journals, const QHash<QString, DirectionLines>& open,
                        const QVector<TransferLine>& lines, CurrencyConverter& converter)
{
    std::vector<const JournalLeg*> considered_for(static_cast<size_t>(lines.size()), nullptr);
    for (TransferJournal* journal : journals) {
        for (JournalLeg& leg : journal->legs) {
            const auto direction = open.constFind(direction_key(leg.code, leg.figure > 0));
            if (direction == open.constEnd())
                continue;
            const qint64 figure = pennies(leg.figure);
            const auto add = [&](int index, bool other_figure) {
                const TransferLine& line = lines.at(index);
                leg.fits.push_back(LegFit::of(index, days_apart(line.day, journal->day),
                                              line.description != journal->description, other_figure));
            };
            for (const int index : direction->home_by_figure.value(figure))
                add(index, false);
            for (const ForeignLines& foreign : direction->foreign) {
                // As the converter values an amount of the journal's day: unconverted without a rate.
                const double rate = converter.rate(foreign.currency, journal->date).value_or(1.0);
                const auto consider = [&](int index) {
                    if (considered_for[static_cast<size_t>(index)] == &leg)
                        return;
                    considered_for[static_cast<size_t>(index)] = &leg;
                    const TransferLine& line = lines.at(index);
                    const bool of_figure = std::llabs(line.at_own_rate - figure) <= 1 ||
                                           std::llabs(pennies(round_money(line.amount * rate)) - figure) <= 1;
                    if (of_figure || line.description == journal->description)
                        add(index, !of_figure);
                };
                for (qint64 near = figure - 1; near <= figure + 1; ++near)
                    for (const int index : foreign.by_own_value.value(near))
                        consider(index);
                for (const int index : foreign.by_text.value(journal->description))
                    consider(index);
                if (rate <= 0.0)
                    continue;
                // The amounts that come to about the figure at the journal's day's rate.
                const double low = (static_cast<double>(figure) - 2.0) / 100.0 / rate;
                const double high = (static_cast<double>(figure) + 2.0) / 100.0 / rate;
                for (auto at = std::lower_bound(foreign.by_amount.cbegin(), foreign.by_amount.cend(),
                                                std::make_pair(low, -1));
                     at != foreign.by_amount.cend() && at->first <= high; ++at)
                    consider(at->second);
            }
            std::sort(leg.fits.begin(), leg.fits.end());
        }
    }
}

// Of the lines no journal took on the leg's bank and direction, the nearest to the journal in
// date (the first written of equally near ones); -1 for none.
int nearest_untaken_line(const TransferJournal& journal, const JournalLeg& leg,
                         const QHash<QString, DirectionLines>& open, const QVector<TransferLine>& lines)
{
    const auto direction = open.constFind(direction_key(leg.code, leg.figure > 0));
    if (direction == open.constEnd())
        return -1;
    int nearest = -1;
    int nearest_days = 0;
    for (const int index : direction->all) {
        const TransferLine& line = lines.at(index);
        const int days = days_apart(line.day, journal.day);
        if (!line.taken && (nearest < 0 || days < nearest_days)) {
            nearest = index;
            nearest_days = days;
        }
    }
    return nearest;
}

// How far each bank chart code's ledger is off its register: accounts sharing a code share its
// ledger balance, counted once, against all their lines.
QHash<QString, double> ledger_less_register(DatabaseService& db)
{
    QHash<QString, double> off;
    QHash<QString, double> ledgers;
    for (const BankAgreement& bank : bank_agreement(db)) {
        const QString code = bank.code.trimmed();
        ledgers.insert(code, bank.ledger);
        off[code] -= bank.lines;
    }
    for (auto it = ledgers.cbegin(); it != ledgers.cend(); ++it)
        off[it.key()] += it.value();
    return off;
}

}  // namespace

RepairSearch find_orphan_interbank_journals(DatabaseService& db)
{
    RepairSearch found;
    CurrencyConverter converter(db);
    TransferBook book = read_transfer_book(db, converter);
    const QString closing = latest_closing(db);

    // A journal a trusted link names stands for those lines alone and is never deleted: one that
    // lost a line is left alone while another of its lines remains, wherever that line now is.
    QVector<TransferJournal*> unlinked;
    for (TransferJournal& journal : book.journals) {
        if (!journal.reference.startsWith(QLatin1String("TRF-"), Qt::CaseInsensitive))
            continue;
        if (journal.own_lines.isEmpty()) {
            journal.day = day_of(journal.date);
            unlinked.append(&journal);
            continue;
        }
        QStringList remaining;
        bool orphaned = false;
        for (const JournalLeg& leg : qAsConst(journal.legs)) {
            const bool stands = std::any_of(journal.own_lines.cbegin(), journal.own_lines.cend(), [&](int index) {
                const TransferLine& line = book.lines.at(index);
                return line.code == leg.code && (line.amount > 0) == (leg.figure > 0);
            });
            if (stands)
                remaining << leg.code;
            else
                orphaned = true;
        }
        if (!orphaned)
            continue;
        if (is_closed(journal.date, closing)) {
            ++found.closed;
            continue;
        }
        // A trusted link is a leg's in its direction, so some leg remains.
        found.refused << linked_left_alone_reason(journal, remaining,
                                                  shown_lines(journal.own_lines, book.lines, book.accounts));
    }
    if (unlinked.isEmpty())
        return found;

    const QHash<QString, DirectionLines> open = open_lines_by_direction(book);
    list_fitting_lines(unlinked, open, book.lines, converter);
    give_out_lines(unlinked, book.lines);

    // How far each bank's ledger is off its register, read only when a journal may have lost a
    // line; its deletions are taken off as they are decided, so no bank ends further off.
    std::optional<QHash<QString, double>> off;
    for (TransferJournal* journal : qAsConst(unlinked)) {
        QVector<int> present;
        QVector<const JournalLeg*> missing;
        for (const JournalLeg& leg : qAsConst(journal->legs)) {
            if (leg.line >= 0)
                present << leg.line;
            else
                missing << &leg;
        }
        if (missing.isEmpty())
            continue;
        if (!off)
            off = ledger_less_register(db);
        // Missing legs whose bank's ledger is not short of their figure: the bank still holds them.
        QVector<const JournalLeg*> held;
        for (const JournalLeg* leg : qAsConst(missing))
            if (!ledger_off_by(off->value(leg->code), leg->figure))
                held << leg;
        if (held.size() == missing.size())
            continue;
        // With no line of its own left, what keeps a bank holding a leg may be a line there that
        // fits no journal and posts nothing.
        QVector<int> unposted;
        QStringList unposted_codes;
        if (present.isEmpty()) {
            for (const JournalLeg* leg : qAsConst(held)) {
                const int nearest = nearest_untaken_line(*journal, *leg, open, book.lines);
                if (nearest >= 0) {
                    unposted << nearest;
                    unposted_codes << leg->code;
                }
            }
            if (!held.isEmpty() && unposted.isEmpty())
                continue;
        }
        if (is_closed(journal->date, closing)) {
            ++found.closed;
        } else if (!present.isEmpty()) {
            // Its journal is the only posting of that line.
            found.refused << standing_line_reason(*journal, shown_lines(present, book.lines, book.accounts));
        } else if (!unposted.isEmpty()) {
            found.refused << unposted_line_reason(*journal, unposted_codes,
                                                  shown_lines(unposted, book.lines, book.accounts));
        } else {
            found.ids.append(journal->id);
            for (const JournalLeg* leg : qAsConst(missing))
                (*off)[leg->code] -= leg->figure;
        }
    }
    return found;
}

QString orphan_interbank_question(int count)
{
    return QStringLiteral("Found ") + QString::number(count) +
           QStringLiteral(" interbank journal(s) whose bank transaction(s) were deleted.\n\n"
                          "Deleting them will align the General Ledger with Banking and can fix Balance Sheet "
                          "imbalance.\n\nProceed?");
}

UserMessage no_orphan_interbank_journals_message(int closed, const QStringList& refused)
{
    const QString lead = refused.isEmpty() ? QStringLiteral("No orphan interbank journals found. Nothing to fix.")
                                           : QStringLiteral("No orphan interbank journal can be deleted.");
    return UserMessage::information(QStringLiteral("Fixed"), with_closed_line(lead, closed) + refused_block(refused));
}

RepairOutcome delete_orphan_interbank_journals(DatabaseService& db, const RepairSearch& found)
{
    try {
        RepairOutcome outcome;
        outcome.left_in_closed_period = found.closed;
        if (!found.ids.isEmpty()) {
            TransactionScope scope(db);
            const QString ids = id_list(found.ids);
            db.execute(QStringLiteral("DELETE FROM journal_entry_lines WHERE journal_entry_id IN (") + ids +
                       QLatin1Char(')'));
            outcome.done = static_cast<int>(
                db.execute(QStringLiteral("DELETE FROM journal_entries WHERE id IN (") + ids + QLatin1Char(')')));
            scope.commit();
        }
        answer(outcome, true, UserMessage::information(
            QStringLiteral("Fixed"),
            with_closed_line(QStringLiteral("Deleted ") + QString::number(outcome.done) +
                                 QStringLiteral(" orphan interbank journal(s). Run Verify System and refresh the "
                                                "Balance Sheet."),
                             found.closed) +
                refused_block(found.refused)));
        outcome.errors = found.refused;
        return outcome;
    } catch (const std::exception& error) {
        return failed(QStringLiteral("Failed to fix orphan interbank journals:"), error);
    }
}

RepairOutcome write_missing_receipt_payment_journals(DatabaseService& db)
{
    try {
        const QString debtors = find_debtors_account(db);
        const QString creditors = find_creditors_account(db);
        if (debtors.isEmpty() || creditors.isEmpty()) {
            RepairOutcome outcome;
            answer(outcome, false, UserMessage::warning(
                QStringLiteral("Error"), QStringLiteral("Could not find Trade Debtors or Trade Creditors account codes.")));
            return outcome;
        }
        const QString closing = latest_closing(db);
        CurrencyConverter converter(db);
        RepairOutcome outcome;
        TransactionScope scope(db);
        for (const SettlementKind kind : {SettlementKind::Receipt, SettlementKind::Payment}) {
            const bool receipt = kind == SettlementKind::Receipt;
            const QString word = receipt ? QStringLiteral("Receipt ") : QStringLiteral("Payment ");
            for (const UnjournalledSettlement& item : settlements_without_journal(db, kind)) {
                const QString name = word + (item.number.isEmpty() ? QStringLiteral("Unknown") : item.number);
                if (is_closed(item.date, closing)) {
                    outcome.errors << name + QStringLiteral(": dated in a closed period");
                    continue;
                }
                try {
                    TransactionScope item_scope(db);
                    write_settlement_journal(db, converter, kind, item, receipt ? debtors : creditors);
                    item_scope.commit();
                    (receipt ? outcome.done : outcome.payments_done) += 1;
                } catch (const std::exception& error) {
                    outcome.errors << name + QStringLiteral(": ") + error_text(error);
                }
            }
        }
        scope.commit();
        QString text = QStringLiteral("Fixed Missing Journal Entries:\n\n✓ Fixed ") + QString::number(outcome.done) +
                       QStringLiteral(" receipt(s)\n✓ Fixed ") + QString::number(outcome.payments_done) +
                       QStringLiteral(" payment(s)\n\n");
        if (!outcome.errors.isEmpty())
            text += errors_block(outcome.errors) + QLatin1Char('\n');
        text += kVerifyAgain;
        answer(outcome, true, UserMessage::information(QStringLiteral("Fix Complete"), text));
        return outcome;
    } catch (const std::exception& error) {
        return failed(QStringLiteral("Failed to fix missing journal entries:"), error);
    }
}

namespace {

// A receipt's or payment's bank line that posts and names an invoice or bill.
struct SettlementLine {
    qint64 id;
    QString date;
    QString description;
    QString bank_code;
    QString number;
    bool receipt;
    qint64 bank_account;
};

// Lines that post at all: a nominal code other than 5001 and a bank with a chart code.
QVector<SettlementLine> posting_settlement_lines(DatabaseService& db)
{
    QVector<SettlementLine> lines;
    db.query_each(QStringLiteral("SELECT t.id, t.transaction_date, t.description, b.coa_code, t.bank_account_id "
                                 "FROM bank_transactions t JOIN bank_accounts b ON b.id = t.bank_account_id "
                                 "WHERE (t.description LIKE 'Receipt %' OR t.description LIKE 'Payment %') "
                                 "AND (t.description LIKE '%Invoice%' OR t.description LIKE '%Bill%') "
                                 "AND t.nominal_code IS NOT NULL AND t.nominal_code <> '5001' "
                                 "AND b.coa_code IS NOT NULL AND TRIM(b.coa_code) <> '' "
                                 // Sorted after the filter: walking the date index would look up every line.
                                 "ORDER BY +t.transaction_date, t.id"),
                  {}, [&](const RowView& row) {
                      const QString description = row.text(2);
                      const QString number = receipt_payment_document_number(description);
                      if (number.isEmpty())
                          return;
                      lines.append({row.integer(0), row.text(1), description, row.text(3), number,
                                    description.startsWith(QLatin1String("Receipt "), Qt::CaseInsensitive),
                                    row.integer(4)});
                  });
    return lines;
}

// The receipt and payment journals' lines: the exclusion rule as the ledger applies it, and
// which chart codes each named document's own journal posts.
struct SettlementJournals {
    AccountCodeTable codes;
    DayKeys days;
    ReceiptPaymentExclusion exclusion;
    QSet<QString> posted;  // number (lower case), prefix and chart code

    static QString posted_key(const QString& number, const QString& prefix, const QString& code)
    {
        return number + QLatin1Char('\x1f') + prefix + QLatin1Char('\x1f') + code;
    }

    void read(DatabaseService& db, const QStringList& numbers);
    // Whether the ledger leaves the line out already, as a journal of its own posts it.
    bool excludes(const SettlementLine& line);
};

void SettlementJournals::read(DatabaseService& db, const QStringList& numbers)
{
    const DocumentNumberFinder finder(numbers);
    struct JournalReference {
        std::string reference;
        int number = 0;  // in the exclusion
        QString prefix;
        QStringList numbers;  // the candidates' document numbers it names
    };
    std::optional<JournalReference> journal;
    // The journals first, each one's lines through their index: left to itself the planner reads
    // every line of the book and looks up its journal. (A quarter of a book's journals are
    // receipts and payments: scanning them all is as quick as the reference index here.)
    db.query_each(QStringLiteral("SELECT e.entry_date, e.reference, l.account_code FROM journal_entries e "
                                 "CROSS JOIN journal_entry_lines l ON l.journal_entry_id = e.id "
                                 "WHERE e.reference LIKE 'RCP%' OR e.reference LIKE 'PAY%'"),
                  {}, [&](const RowView& row) {
                      // A journal's lines come together: its reference is read once for all of them.
                      const std::string_view reference = row.utf8(1);
                      if (!journal || journal->reference != reference) {
                          const QString text = row.text(1);
                          const QString prefix = text.left(4).toUpper();
                          const bool settles = prefix == QLatin1String("RCP-") || prefix == QLatin1String("PAY-");
                          journal = JournalReference{std::string(reference), exclusion.add_reference(reference), prefix,
                                                     settles ? finder.numbers_in(text) : QStringList()};
                      }
                      exclusion.add_journal_line(days.key(row.utf8(0)), codes.number(row.utf8(2)), journal->number);
                      if (journal->numbers.isEmpty())
                          return;
                      const QString code = row.text(2).trimmed();
                      for (const QString& number : qAsConst(journal->numbers))
                          posted.insert(posted_key(number, journal->prefix, code));
                  });
}

bool SettlementJournals::excludes(const SettlementLine& line)
{
    const QByteArray description = line.description.toUtf8();
    const QByteArray bank = line.bank_code.toUtf8();
    const QByteArray date = line.date.toUtf8();
    const std::string_view description_view(description.constData(), static_cast<size_t>(description.size()));
    return exclusion.is_covered(days.key(std::string_view(date.constData(), static_cast<size_t>(date.size()))),
                                codes.number(std::string_view(bank.constData(), static_cast<size_t>(bank.size()))),
                                description_view);
}

QString settlement_line_key(qint64 bank_account, bool receipt, const QString& number)
{
    return QString::number(bank_account) + (receipt ? QLatin1Char('R') : QLatin1Char('P')) + number.toLower();
}

// How many lines each bank has of each receipt and payment: one of them is what the bank
// statement shows and stays.
QHash<QString, int> bank_lines_of_settlements(DatabaseService& db)
{
    QHash<QString, int> lines;
    db.query_each(QStringLiteral("SELECT bank_account_id, description FROM bank_transactions "
                                 "WHERE description LIKE 'Receipt %' OR description LIKE 'Payment %'"),
                  {}, [&](const RowView& row) {
                      const QString description = row.text(1);
                      const QString number = receipt_payment_document_number(description);
                      if (!number.isEmpty())
                          ++lines[settlement_line_key(
                              row.integer(0), description.startsWith(QLatin1String("Receipt "), Qt::CaseInsensitive),
                              number)];
                  });
    return lines;
}

QString only_bank_line_reason(const SettlementLine& line)
{
    return line.description + QStringLiteral(" (") + shown_stored_date(line.date) +
           QStringLiteral("): the only bank line of its ") +
           (line.receipt ? QStringLiteral("receipt") : QStringLiteral("payment")) +
           QStringLiteral(" in that bank; deleting it would leave the bank short of what "
                          "the statement shows. Date it as its journal is dated instead.");
}

}  // namespace

RepairSearch find_double_counted_bank_lines(DatabaseService& db)
{
    const QVector<SettlementLine> candidates = posting_settlement_lines(db);
    RepairSearch found;
    if (candidates.isEmpty())
        return found;
    QStringList numbers;
    for (const SettlementLine& line : candidates)
        numbers << line.number;
    SettlementJournals journals;
    journals.read(db, numbers);
    QHash<QString, int> lines_of_settlement = bank_lines_of_settlements(db);

    const QString closing = latest_closing(db);
    for (const SettlementLine& line : candidates) {
        if (journals.excludes(line))
            continue;
        const QString prefix = line.receipt ? QStringLiteral("RCP-") : QStringLiteral("PAY-");
        if (!journals.posted.contains(
                SettlementJournals::posted_key(line.number.toLower(), prefix, line.bank_code.trimmed())))
            continue;
        if (is_closed(line.date, closing)) {
            ++found.closed;
            continue;
        }
        int& left = lines_of_settlement[settlement_line_key(line.bank_account, line.receipt, line.number)];
        if (left <= 1) {
            found.refused << only_bank_line_reason(line);
            continue;
        }
        --left;
        found.ids.append(line.id);
    }
    return found;
}

QString duplicate_bank_lines_question(int count)
{
    return QStringLiteral("Found ") + QString::number(count) +
           QStringLiteral(" duplicate bank transactions from receipts/payments.\n\n"
                          "These are already handled by journal entries and cause double-counting in the GL.\n\n"
                          "Delete these duplicates?");
}

UserMessage no_duplicate_bank_lines_message(int closed, const QStringList& refused)
{
    return UserMessage::information(
        QStringLiteral("No Duplicates"),
        with_closed_line(QStringLiteral("No duplicate bank transactions found."), closed) + refused_block(refused));
}

RepairOutcome delete_double_counted_bank_lines(DatabaseService& db, const RepairSearch& found)
{
    try {
        RepairOutcome outcome;
        outcome.left_in_closed_period = found.closed;
        if (!found.ids.isEmpty()) {
            TransactionScope scope(db);
            TouchedBankDays touched;
            touched.add_lines(db, found.ids);
            outcome.done = static_cast<int>(db.execute(QStringLiteral("DELETE FROM bank_transactions WHERE id IN (") +
                                                       id_list(found.ids) + QLatin1Char(')')));
            touched.recalculate_balances(db);
            scope.commit();
        }
        const QString text = with_closed_line(QStringLiteral("Removed Duplicate Bank Transactions:\n\n✓ Deleted ") +
                                                  QString::number(outcome.done) + QStringLiteral(" transaction(s)"),
                                              found.closed) +
                             refused_block(found.refused) + QStringLiteral("\n\n") + kVerifyAgain;
        outcome.errors = found.refused;
        answer(outcome, true, UserMessage::information(QStringLiteral("Cleanup Complete"), text));
        return outcome;
    } catch (const std::exception& error) {
        return failed(QStringLiteral("Failed to remove duplicate transactions:"), error);
    }
}

}  // namespace reports
