#include "ledger/document_clearing.h"

#include "core/rounding.h"
#include "ledger/account_lookups.h"
#include "ledger/journal_lines.h"
#include "storage/database.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace {

// What a line takes off the document's control account: a credit for an invoice, a debit for a bill.
double cleared_by(const JournalLine& line, bool document_debits)
{
    return document_debits ? line.credit - line.debit : line.debit - line.credit;
}

struct ItemState {
    int item = 0;
    qint64 journal_id = 0;  // the journal holding its control line
    double current = 0.0;   // what its journals take off the control account now
    double wanted = 0.0;
    bool may_change = false;
};

// How a rewritten journal balances once its control line moved: a receipt or payment keeps its
// bank figure and books the rest on the exchange account; a note puts it on its largest other
// line; the document's own journal books it on the exchange account beside its own lines.
enum class Balancing { Settlement, Note, Document };

// Sets the journal's control lines to take `change` more off the control account (on the largest
// of them), then balances the journal as `balancing` says. `name` ("Payment PAY-00001", "Bill
// BILL000001") names the exchange line.
void rewrite_control_line(DatabaseService& db, const ClearedDocument& document, const QString& name,
                          Balancing balancing, qint64 journal_id, double change)
{
    QVector<JournalLine> lines = load_journal_lines(db, journal_id);
    int largest = -1;
    for (int i = 0; i < lines.size(); ++i) {
        if (lines.at(i).account_code != document.control_account)
            continue;
        lines[i].keep_amount = true;
        if (largest < 0 || std::fabs(cleared_by(lines.at(i), document.document_debits)) >
                               std::fabs(cleared_by(lines.at(largest), document.document_debits)))
            largest = i;
    }
    if (largest < 0)
        return;
    JournalLine& control = lines[largest];
    // The change goes on the side the line stands on, never as a negative amount on the other.
    const bool on_credit = control.debit == 0.0;
    const double signed_change = document.document_debits ? change : -change;
    if (on_credit)
        control.credit = round_money(control.credit + signed_change);
    else
        control.debit = round_money(control.debit - signed_change);

    if (balancing != Balancing::Note) {
        const QString gain = QStringLiteral("FX Gain on ") + name;
        const QString loss = QStringLiteral("FX Loss on ") + name;
        const QString exchange = find_realised_exchange_account(db);
        QVector<JournalLine> kept;
        double debits = 0.0;
        double credits = 0.0;
        for (JournalLine line : lines) {
            // A settlement's exchange line is worked out anew; a document's lines on the exchange
            // account are its own, all but the one this rule wrote.
            if (!exchange.isEmpty() && line.account_code == exchange &&
                (balancing == Balancing::Settlement || line.description == gain || line.description == loss))
                continue;
            line.keep_amount = true;
            line.debit = round_money(line.debit);
            line.credit = round_money(line.credit);
            debits += line.debit;
            credits += line.credit;
            kept.append(line);
        }
        const double difference = round_money(debits - credits);
        if (difference != 0.0) {
            if (exchange.isEmpty())
                throw DatabaseError(QStringLiteral("Account 2044 is missing from the chart of accounts, so the "
                                                   "exchange difference of ") +
                                    name + QStringLiteral(" cannot be posted."));
            if (difference > 0.0)
                kept.append({exchange, 0.0, difference, gain});
            else
                kept.append({exchange, -difference, 0.0, loss});
        }
        lines = kept;
    }
    replace_journal_lines(db, journal_id, lines);
}

bool has_control_line(DatabaseService& db, const ClearedDocument& document, qint64 journal_id)
{
    const QVector<JournalLine> lines = load_journal_lines(db, journal_id);
    return std::any_of(lines.cbegin(), lines.cend(),
                       [&](const JournalLine& line) { return line.account_code == document.control_account; });
}

}  // namespace

double control_amount(double open, double rate)
{
    const double read = std::round(open * 1e6) / 1e6;
    return round_money(read * rate);
}

double clearing_amount(double open_before, double amount, double rate)
{
    return round_money(control_amount(open_before, rate) - control_amount(open_before - amount, rate));
}

void align_clearing_journals(DatabaseService& db, const ClearedDocument& document, QVector<ClearingItem> items)
{
    std::stable_sort(items.begin(), items.end(), [](const ClearingItem& a, const ClearingItem& b) {
        return std::make_tuple(a.date, !a.settlement, a.id) < std::make_tuple(b.date, !b.settlement, b.id);
    });
    if (document.reference.isEmpty() || document.control_account.isEmpty())
        return;
    const Records journals = db.query(QStringLiteral("SELECT id FROM journal_entries WHERE reference = ? ORDER BY id"),
                                      {document.reference});
    if (journals.isEmpty())
        return;
    double posted = 0.0;
    for (const Record& journal : journals) {
        for (const JournalLine& line : load_journal_lines(db, journal.value(QStringLiteral("id")).toLongLong())) {
            if (line.account_code == document.control_account)
                posted -= cleared_by(line, document.document_debits);
        }
    }

    QVector<ItemState> states;
    double open = document.total;
    double cleared = 0.0;
    int last_changeable = -1;
    bool any_closed = false;
    for (int i = 0; i < items.size(); ++i) {
        const ClearingItem& item = items.at(i);
        ItemState state;
        state.item = i;
        state.wanted = clearing_amount(open, item.amount, document.rate);
        open -= item.amount;
        if (item.journal_ids.isEmpty()) {
            cleared += item.bank_line_clearing;
            continue;
        }
        bool locked = false;
        for (const qint64 journal_id : item.journal_ids) {
            if (journal_in_locked_period(db, journal_id))
                locked = true;
            for (const JournalLine& line : load_journal_lines(db, journal_id)) {
                if (line.account_code != document.control_account)
                    continue;
                state.current += cleared_by(line, document.document_debits);
                if (state.journal_id == 0)
                    state.journal_id = journal_id;
            }
        }
        state.may_change = !locked && state.journal_id != 0;
        any_closed = any_closed || locked;
        if (!state.may_change)
            state.wanted = state.current;
        else
            last_changeable = states.size();
        cleared += state.wanted;
        states.append(state);
    }

    // Older postings, or those of a closed period worked out from the document's earlier total,
    // may leave pennies between the sum of the rule and the document's own posting; the last
    // journal that may change takes them, never more than rounding leaves. When every one lies in
    // a closed period, the document's own journal (in the open period, as the document may be
    // edited) takes them, the difference on the exchange account.
    const double remainder = round_money(posted - control_amount(open, document.rate) - cleared);
    if (remainder != 0.0 && std::fabs(remainder) <= 0.01 * (items.size() + 2)) {
        if (last_changeable >= 0) {
            states[last_changeable].wanted = round_money(states.at(last_changeable).wanted + remainder);
        } else if (any_closed) {
            for (const Record& journal : journals) {
                const qint64 id = journal.value(QStringLiteral("id")).toLongLong();
                if (journal_in_locked_period(db, id) || !has_control_line(db, document, id))
                    continue;
                rewrite_control_line(db, document, document.name, Balancing::Document, id, remainder);
                break;
            }
        }
    }

    for (const ItemState& state : states) {
        if (!state.may_change || same_money(state.wanted, state.current))
            continue;
        const ClearingItem& item = items.at(state.item);
        rewrite_control_line(db, document, item.name, item.settlement ? Balancing::Settlement : Balancing::Note,
                             state.journal_id, round_money(state.wanted - state.current));
    }
}
