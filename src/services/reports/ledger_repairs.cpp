#include "services/reports/ledger_repairs.h"

#include "core/amount_text.h"
#include "core/dates.h"
#include "core/error_text.h"
#include "core/message_lists.h"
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
#include "services/reports/report_rows.h"
#include "services/reports/settlement_journals.h"
#include "services/reports/transfer_legs.h"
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
#include <string>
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

// The nominal-code repair's box: how many lines were set and how many a closed period kept; its
// title says "Fixed" only where something was.
UserMessage missing_nominals_message(int set, int closed)
{
    if (set > 0)
        return UserMessage::information(
            QStringLiteral("Fixed"),
            with_closed_line(QStringLiteral("Missing nominal codes have been set on ") + QString::number(set) +
                                 QStringLiteral(" bank transaction(s): lines a transfer journal carries → 5001 "
                                                "(Interbank Transfers), others → 2045 (Suspense). Run Verify System "
                                                "again to confirm."),
                             closed));
    if (closed > 0)
        return UserMessage::information(QStringLiteral("Nothing Set"),
                                        QStringLiteral("No nominal code was set: ") + QString::number(closed) +
                                            QStringLiteral(" bank transaction(s) without one dated in a closed "
                                                           "period left unchanged."));
    return UserMessage::information(QStringLiteral("Nothing Set"),
                                    QStringLiteral("No bank transaction lacks a nominal code. Nothing to fix."));
}

}  // namespace

RepairOutcome fix_missing_bank_nominal_codes(DatabaseService& db)
{
    try {
        TransactionScope scope(db);
        const PeriodLock lock(db);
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
                              if (lock.is_locked(line.date))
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
        // The accounts the codes post to, only where a line gets one.
        if (!transfers.isEmpty() || !others.isEmpty()) {
            ensure_account(db, QStringLiteral("5001"), QStringLiteral("Interbank Transfers"), QStringLiteral("Asset"),
                           QStringLiteral("Bank & Cash"), true);
            ensure_account(db, QStringLiteral("2045"), QStringLiteral("Suspense"), QStringLiteral("Liability"),
                           QStringLiteral("Current Liabilities"), false);
        }
        for (const auto& [code, ids] : {std::make_pair(QStringLiteral("5001"), transfers),
                                        std::make_pair(QStringLiteral("2045"), others)}) {
            if (!ids.isEmpty())
                outcome.done += static_cast<int>(db.execute(QStringLiteral("UPDATE bank_transactions SET "
                                                                           "nominal_code = ? WHERE id IN (") +
                                                                id_list(ids) + QLatin1Char(')'),
                                                            {code}));
        }
        scope.commit();
        answer(outcome, true, missing_nominals_message(outcome.done, outcome.left_in_closed_period));
        return outcome;
    } catch (const std::exception& error) {
        return failed(QStringLiteral("Failed to fix missing nominals:"), error);
    }
}

namespace {

// Whether the bank's ledger is off its register in the leg's direction by at least the leg's
// figure (give or take the banking check's 0.02): deleting the journal then brings it no further
// from its register.
bool ledger_off_by(double difference, double figure)
{
    constexpr double kTolerance = 0.02 + 1e-9;
    return difference * figure > 0 && std::fabs(difference) > kTolerance &&
           std::fabs(figure) <= std::fabs(difference) + kTolerance;
}

QString shown_lines(const QVector<int>& indexes, const TransferLegs& legs)
{
    QStringList shown;
    for (const int index : indexes)
        shown << legs.shown_line(index);
    return shown.join(QStringLiteral("; "));
}

// References of one second differ by a suffix: a journal is named with its date.
QString journal_name(const TransferLegs::Journal& journal)
{
    return journal.reference + QStringLiteral(" (") + shown_stored_date(journal.date) + QLatin1Char(')');
}

QString journal_named(const TransferLegs::Journal& journal) { return journal_name(journal) + QStringLiteral(": "); }

// A journal lines link to that lost a line.
QString linked_left_alone_reason(const TransferLegs::Journal& journal, const QStringList& codes, const QString& lines)
{
    return journal_named(journal) + QStringLiteral("the bank transaction of its line on ") +
           codes.join(QStringLiteral(", ")) + QStringLiteral(" still exists (") + lines +
           QStringLiteral("), and deleting the journal would take it out of the ledger. Delete or re-enter the "
                          "transfer in Banking.");
}

// A journal without links left alone while lines its figures prove stand: each line with the
// other journals whose figures prove it too. As the figures cannot tell which journal such a line
// is, none of them is shown to have lost it, and none is deleted.
QString standing_line_reason(const TransferLegs& legs, int journal, const QVector<int>& lines)
{
    // Enough to find them in Journals; a line many transfers of one figure could be counts the rest.
    constexpr int kNamedOwners = 5;
    QStringList shown;
    bool shared = false;
    for (const int line : lines) {
        const TransferLegs::Owners owners = legs.possible_owners(line, journal, kNamedOwners);
        QString text = legs.shown_line(line);
        if (owners.count > 0) {
            shared = true;
            QStringList names;
            for (const int other : owners.journals)
                names << journal_name(legs.journals.at(other));
            text += QStringLiteral(", which may as well be the line of ") +
                    listed_items(names, kNamedOwners, QStringLiteral(", "), QStringLiteral(" journal(s)"), owners.count);
        }
        shown << text;
    }
    return journal_named(legs.journals.at(journal)) + QStringLiteral("a bank line that may be its own stands (") +
           shown.join(QStringLiteral("; ")) + QLatin1Char(')') +
           (shared ? QStringLiteral(": the figures cannot tell which journal's it is, so none of them is deleted.")
                   : QStringLiteral(", and deleting the journal would take it out of the ledger.")) +
           QStringLiteral(" Delete or re-enter the transfer in Banking.");
}

// A journal none of whose legs has a line, on foreign banks whose registers cannot be valued:
// each bank's code with the line there no transfer journal's figure proves.
QString unknown_value_reason(const TransferLegs::Journal& journal, const QStringList& banks)
{
    return journal_named(journal) + QStringLiteral("none of its bank lines is found, but ") +
           banks.join(QStringLiteral("; ")) +
           QStringLiteral(" cannot be checked against its register: no transfer journal's figure proves that line, "
                          "which may be this journal's at a rate stored since. Give such a line its own nominal "
                          "code in Banking if it is no transfer's, then run this repair again.");
}

// A journal none of whose legs has a line, where deleting it would put a bank off its register.
QString bank_off_reason(const TransferLegs::Journal& journal, const QStringList& banks)
{
    return journal_named(journal) + QStringLiteral("none of its bank lines is found, but deleting it would put ") +
           banks.join(QStringLiteral("; ")) +
           QStringLiteral(". Find what else is off there (a line without a nominal code posts nothing), then run "
                          "this repair again.");
}

// A bank a journal's leg is on, with how far deleting the journal would put its ledger off its
// register.
QString bank_off_text(const QString& code, double difference, double figure, const QString& symbol)
{
    const QString now = std::fabs(difference) <= 0.02 + 1e-9
                            ? QStringLiteral("it agrees with its register now")
                            : QStringLiteral("its ledger is ") + format_money(std::fabs(difference), symbol) +
                                  (difference > 0 ? QStringLiteral(" above") : QStringLiteral(" below")) +
                                  QStringLiteral(" its register now");
    return code + QStringLiteral(" off its register by ") + format_money(std::fabs(difference - figure), symbol) +
           QStringLiteral(" (") + now + QStringLiteral(", and the journal posts ") +
           format_money(std::fabs(figure), symbol) + QStringLiteral(" there)");
}

// How far each bank chart code's ledger is off its register: accounts sharing a code share its
// ledger balance, counted once, against all their lines.
QHash<QString, double> ledger_less_register(DatabaseService& db, const TransferLegs& legs)
{
    QHash<QString, double> off;
    QHash<QString, double> ledgers;
    for (const BankAgreement& bank : bank_agreement(db, &legs)) {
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
    CurrencyConverter converter(db);
    return find_orphan_interbank_journals(db, read_transfer_legs(db, converter));
}

RepairSearch find_orphan_interbank_journals(DatabaseService& db, const TransferLegs& legs)
{
    RepairSearch found;
    const QString closing = latest_closing(db);
    const QString symbol = home_report_symbol(db);
    // How far each bank's ledger is off its register, read only when a journal may have lost a
    // line; its deletions are taken off as they are decided, so no bank ends further off.
    std::optional<QHash<QString, double>> off;

    for (int index = 0; index < legs.journals.size(); ++index) {
        const TransferLegs::Journal& journal = legs.journals.at(index);
        if (!journal.reference.startsWith(QLatin1String("TRF-"), Qt::CaseInsensitive))
            continue;
        QVector<int> present;
        QVector<int> missing;
        for (const int leg : journal.legs)
            (legs.legs.at(leg).line >= 0 ? present : missing) << leg;
        if (missing.isEmpty())
            continue;

        // A journal a trusted link names stands for those lines alone and is never deleted: one
        // that lost a line is left alone while another of its lines remains, wherever it now is.
        if (!journal.open) {
            if (is_closed(journal.date, closing)) {
                ++found.closed;
                continue;
            }
            QStringList remaining;
            for (const int leg : qAsConst(present))
                remaining << legs.legs.at(leg).code;
            found.refused << linked_left_alone_reason(journal, remaining, shown_lines(journal.own_lines, legs));
            continue;
        }

        if (!off)
            off = ledger_less_register(db, legs);
        // Missing legs whose bank's ledger is not short of their figure: the bank still holds them.
        QVector<int> held;
        for (const int leg : qAsConst(missing))
            if (!ledger_off_by(off->value(legs.legs.at(leg).code), legs.legs.at(leg).figure))
                held << leg;
        QString reason;
        if (!present.isEmpty()) {
            if (held.size() == missing.size())
                continue;
            // Its journal is the only posting of that line.
            QVector<int> standing;
            for (const int leg : qAsConst(present))
                standing << legs.legs.at(leg).line;
            reason = standing_line_reason(legs, index, standing);
        } else {
            // A bank whose register cannot be valued cannot say the journal is missing there.
            QStringList unknown;
            for (const int leg : qAsConst(missing)) {
                const int line = legs.line_of_unknown_value(leg);
                if (line >= 0)
                    unknown << legs.legs.at(leg).code + QStringLiteral(" (") + legs.shown_line(line) + QLatin1Char(')');
            }
            if (!unknown.isEmpty())
                reason = unknown_value_reason(journal, unknown);
            if (reason.isEmpty() && held.size() == missing.size())
                continue;
            // A line its figures prove stands, though given to another journal: that line may be
            // this journal's as well, so it is not shown to have lost every line.
            for (const int leg : qAsConst(missing)) {
                if (!reason.isEmpty())
                    break;
                const int line = legs.line_proven_by(leg);
                if (line >= 0)
                    reason = standing_line_reason(legs, index, {line});
            }
            if (reason.isEmpty() && !held.isEmpty()) {
                QStringList banks;
                for (const int leg : qAsConst(held))
                    banks << bank_off_text(legs.legs.at(leg).code, off->value(legs.legs.at(leg).code),
                                           legs.legs.at(leg).figure, symbol);
                reason = bank_off_reason(journal, banks);
            }
        }
        if (is_closed(journal.date, closing)) {
            ++found.closed;
        } else if (!reason.isEmpty()) {
            found.refused << reason;
        } else {
            found.ids.append(journal.id);
            for (const int leg : qAsConst(missing))
                (*off)[legs.legs.at(leg).code] -= legs.legs.at(leg).figure;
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
    // The title says what happened: nothing was deleted.
    if (refused.isEmpty())
        return UserMessage::information(
            QStringLiteral("No Orphans"),
            with_closed_line(QStringLiteral("No orphan interbank journals found. Nothing to fix."), closed));
    return UserMessage::information(
        QStringLiteral("Nothing Deleted"),
        with_closed_line(QStringLiteral("No orphan interbank journal can be deleted."), closed) + refused_block(refused));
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
