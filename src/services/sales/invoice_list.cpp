/*
 * Builds the invoice list and the figures shown for a selection of documents. Loading reads the
 * invoices in one pass, remembers each one's rate and position, adds receipts and credit notes
 * through these, and only then derives balances and shown statuses and sorts. Invoices stored as
 * "Invoiced" without a journal can be posted after a load, and the list is then read again.
 * Selection totals take a separate path: they query the chosen ids, convert to the home currency
 * and, for invoices, add trial balance figures. Several steps print an error and carry on, so a
 * figure can be incomplete without an exception.
 */
#include "services/sales/invoice_list.h"

#include "services/sales/document_lists.h"
#include "services/sales/invoice_journal.h"
#include "services/sales/invoice_outstanding.h"
#include "services/sales/invoice_status.h"
#include "ledger/account_lookups.h"
#include "ledger/chart_accounts.h"
#include "core/console.h"
#include "ledger/currency_converter.h"
#include "ledger/ledger.h"
#include "storage/database.h"
#include "core/dates.h"
#include "core/error_text.h"
#include "storage/money.h"
#include "storage/opening_state.h"
#include "storage/sql_order.h"
#include "storage/sql_marks.h"

#include <QHash>

#include <algorithm>
#include <numeric>
#include <vector>

namespace sales {

namespace {

bool invoices_have_deleted_flag(DatabaseService& db)
{
    try {
        for (const Record& column : db.query(QStringLiteral("PRAGMA table_info(sales_invoices)"))) {
            if (column.value(QStringLiteral("name")).toString() == QLatin1String("is_deleted"))
                return true;
        }
    } catch (const DatabaseError&) {
    }
    return false;
}

// An amount against an invoice in the invoice's currency: at face value in that currency (a
// receipt of 100.00 EUR clears 100.00 EUR whatever the rates did since), otherwise through the
// home currency at the rate of `date`.
double in_invoice_currency(CurrencyConverter& rates, double amount, const QString& currency,
                           const QString& invoice_currency, double invoice_rate, const QString& date)
{
    const QString code = currency.trimmed().isEmpty() ? rates.home() : currency.trimmed();
    // The comparison ignores case but takes `invoice_currency` as given, so callers must pass it
    // trimmed, as the list loader does.
    if (code.compare(invoice_currency, Qt::CaseInsensitive) == 0)
        return amount;
    // For example, 100.00 at a rate of 0.85 against an invoice at 1.25 gives 100 * 0.85 / 1.25 =
    // 68.00. An unknown rate counts as 1.0, and an invoice rate of zero is replaced by 1.0 to keep
    // the division defined.
    const double rate = rates.rate(code, date).value_or(1.0);
    return amount * rate / (invoice_rate == 0.0 ? 1.0 : invoice_rate);
}

// Used both for the tone and for the rule that a stored partial status is shown unchanged, so a
// text added here affects both.
bool is_partial_status(const QString& status)
{
    return status == QLatin1String("Partially Credited") || status == QLatin1String("Partially Paid") ||
           status == QLatin1String("Partially Paid/CN");
}

// The match is exact and case-sensitive, and a text not named here becomes Plain. The Unposted
// tone does not come from here; `shown_invoice_status` sets it itself.
StatusTone tone_of(const QString& status)
{
    if (status == QLatin1String("Paid") || status == QLatin1String("Credited") || status == QLatin1String("Paid/CN"))
        return StatusTone::Settled;
    if (is_partial_status(status))
        return StatusTone::Partial;
    if (status == QLatin1String("Overdue"))
        return StatusTone::Overdue;
    return StatusTone::Plain;
}

}  // namespace

// Goes through the candidates in id order. `limit` caps successful postings only: locked and
// refused invoices do not use it up. With a limit of 2 and five invoices that can be posted, two
// are posted and three stay for a later call.
AutoPostResult post_unposted_invoices(DatabaseService& db, int limit)
{
    AutoPostResult result;
    const QString not_deleted = invoices_have_deleted_flag(db) ? QStringLiteral(" AND IFNULL(i.is_deleted, 0) = 0")
                                                               : QString();
    const QString unposted_sql =
        QStringLiteral("SELECT i.id, i.invoice_number, i.invoice_date, i.currency, i.exchange_rate "
                       "FROM sales_invoices i WHERE i.status = 'Invoiced'") +
        not_deleted +
        QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM journal_entries j WHERE j.reference = i.invoice_number) "
                       "ORDER BY i.id");
    const Records unposted = db.query(unposted_sql);
    // Without a debtors account no journal can be written, so the run ends before any invoice is
    // reported as locked or refused.
    if (unposted.isEmpty() || find_debtors_account(db).isEmpty())
        return result;

    const std::optional<Record> closing = db.get_latest_year_end_closing();
    const QString closed_until = closing ? closing->value(QStringLiteral("year_end_date")).toString() : QString();
    for (const Record& invoice : unposted) {
        const QString number = invoice.value(QStringLiteral("invoice_number")).toString();
        const QString date = invoice.value(QStringLiteral("invoice_date")).toString();
        // The dates are compared as text, which follows the calendar only for a year-first form.
        // The closing day itself is locked: with books closed until 2024-03-31, an invoice of that
        // day is held back and one of 2024-04-01 goes on. An invoice without a date is not treated
        // as locked.
        if (!closed_until.isEmpty() && !date.isEmpty() && date <= closed_until) {
            result.locked << number;
            continue;
        }
        // The loop continues instead of stopping at the limit, because later rows may still be
        // dated in the closed period and belong in `result.locked`.
        if (result.posted >= limit)
            continue;
        // No rate service is passed, so posting many invoices while a list loads waits for no web
        // request.
        const double rate = invoice_posting_rate(db, invoice.value(QStringLiteral("currency")).toString(),
                                                 invoice.value(QStringLiteral("exchange_rate")), date);
        // A PostingError refuses this one invoice and the loop goes on; any other exception ends
        // the whole run and reaches the caller.
        try {
            if (write_invoice_journal(db, invoice.value(QStringLiteral("id")).toLongLong(), rate).written)
                ++result.posted;
        } catch (const PostingError& error) {
            result.refused << number;
            console::print(QStringLiteral("Warning: Invoice ") + number +
                           QStringLiteral(" was not posted: ") + error.message());
        }
    }
    if (!result.locked.isEmpty())
        console::print(QStringLiteral("Warning: ") + QString::number(result.locked.size()) +
                       QStringLiteral(" invoice(s) dated in a locked period were not posted: ") +
                       result.locked.join(QStringLiteral(", ")));
    return result;
}

// The order of the tests decides the result: an unposted draft first, then a stored partial status
// as it stands, then settlement worked out from the figures, and lateness last. An invoice stored
// as "Partially Paid" therefore does not turn "Overdue" when its due date passes.
ShownStatus shown_invoice_status(const QString& stored_status, bool posted, double balance, double credited,
                                 double received, const QString& due_date, const QDate& today)
{
    if (stored_status == QLatin1String("Draft") && !posted)
        return {QStringLiteral("Draft/Unposted"), StatusTone::Unposted};
    if (is_partial_status(stored_status))
        return {stored_status, StatusTone::Partial};
    // When the figures give no status of their own, the stored one is kept.
    QString status = invoice_status_for(received, credited, balance).value_or(stored_status);
    if (!is_settlement_status(status)) {
        const QDate due = date_from_text(due_date);
        // An invoice due on the 10th is still in time on the 10th and overdue from the 11th. A
        // missing or unreadable due date does not make it overdue.
        if (due.isValid() && due < today)
            status = QStringLiteral("Overdue");
    }
    return {status, tone_of(status)};
}

namespace {

// What the receipts of the listed invoices paid, and received in each invoice's currency.
void add_list_receipts(DatabaseService& db, CurrencyConverter& rates, const QHash<qint64, int>& position_of,
                       const QVector<double>& invoice_rates, QVector<InvoiceListEntry>& entries)
{
    // One pass over the receipts with a hash lookup replaces a query for each invoice. A receipt
    // whose invoice is not in the list is skipped.
    db.query_each(QStringLiteral("SELECT invoice_id, amount, currency, receipt_date FROM sales_receipts "
                                 "WHERE invoice_id IS NOT NULL"),
                  {}, [&](const RowView& row) {
                      const auto found = position_of.constFind(row.integer(0));
                      if (found == position_of.cend())
                          return;
                      InvoiceListEntry& entry = entries[*found];
                      const double amount = row.real(1);
                      // A receipt without a date is converted at the rate of its invoice's date.
                      const QString date = row.text(3).isEmpty() ? entry.date : row.text(3);
                      // `paid_amount` adds the amounts as stored, whatever their currency, while
                      // `received` adds them converted. The balance is worked out from `received`,
                      // so the two must not be swapped.
                      entry.paid_amount += amount;
                      entry.received += in_invoice_currency(rates, amount, row.text(2), entry.currency,
                                                            invoice_rates.at(*found), date);
                  });
}

// What the counted credit notes of the listed invoices took off them.
void add_list_credit_notes(DatabaseService& db, CurrencyConverter& rates, const QHash<qint64, int>& position_of,
                           const QVector<double>& invoice_rates, QVector<InvoiceListEntry>& entries)
{
    // The alias given to `counted_credit_note_condition` must be the one used in FROM, since the
    // condition is joined on as SQL text.
    db.query_each(QStringLiteral("SELECT cn.invoice_id, cn.total, cn.currency FROM sales_credit_notes cn "
                                 "WHERE cn.invoice_id IS NOT NULL AND ") +
                      counted_credit_note_condition(QStringLiteral("cn")),
                  {}, [&](const RowView& row) {
                      const auto found = position_of.constFind(row.integer(0));
                      if (found == position_of.cend())
                          return;
                      InvoiceListEntry& entry = entries[*found];
                      // A credit note is converted at the rate of its invoice's date.
                      entry.noted += in_invoice_currency(rates, row.real(1), row.text(2), entry.currency,
                                                         invoice_rates.at(*found), entry.date);
                  });
}

}  // namespace

// `entries`, `invoice_rates` and `date_keys` run in parallel: the same position in each belongs to
// the same invoice, and `position_of` turns an id into that position. Receipts and credit notes
// depend on this, so they must be added before the sorted copy is made.
QVector<InvoiceListEntry> load_invoice_list(DatabaseService& db, const QDate& today)
{
    CurrencyConverter rates(db);
    QVector<InvoiceListEntry> entries;
    QVector<double> invoice_rates;
    QHash<qint64, int> position_of;
    // The count only reserves memory; the containers would still grow beyond it.
    const int count = db.query(QStringLiteral("SELECT COUNT(*) AS n FROM sales_invoices")).first().value("n").toInt();
    entries.reserve(count);
    invoice_rates.reserve(count);
    position_of.reserve(count);
    // The list's order, newest date first, as SQLite's ORDER BY invoice_date DESC, id DESC has it.
    std::vector<SqlOrderKey> date_keys;
    date_keys.reserve(static_cast<size_t>(count));

    // A customer's texts are read once and shared by its invoices, and so are the texts that
    // repeat from invoice to invoice: fewer allocations for a list of thousands.
    struct CustomerTexts {
        QString name;
        QString code;
        QString currency;
    };
    QHash<qint64, CustomerTexts> customers;
    RepeatedTexts repeated;
    // The callback reads columns by position, so a change to the SELECT list must be matched by
    // the numbers below. Column 14 is the journal test and column 15 the sort kind of the date.
    db.query_each(
        QStringLiteral(
            "SELECT i.id, i.invoice_number, i.invoice_date, i.due_date, i.reference, i.total, i.currency, "
            "i.exchange_rate, i.status, i.customer_id, c.name, c.code, c.currency, e.estimate_number, "
            "EXISTS (SELECT 1 FROM journal_entries j WHERE j.reference = i.invoice_number), ") +
            sql_order_kind(QStringLiteral("i.invoice_date")) +
            QStringLiteral(" FROM sales_invoices i LEFT JOIN customers c ON c.id = i.customer_id "
            "LEFT JOIN sales_estimates e ON e.id = i.converted_from_estimate_id"),
        {}, [&](const RowView& row) {
            InvoiceListEntry entry;
            entry.id = row.integer(0);
            entry.number = row.text(1);
            entry.date = repeated.text(row, 2);
            entry.due_date = repeated.text(row, 3);
            entry.reference = row.text(4);
            // A total that is no number counts 0.
            entry.total = row.value(5).toDouble();
            const qint64 customer_id = row.integer(9);
            auto customer = customers.constFind(customer_id);
            if (customer == customers.cend())
                customer = customers.insert(customer_id, {row.text(10), row.text(11), row.text(12).trimmed()});
            // The invoice's own currency wins, then the customer's, then the home currency: an
            // invoice without one whose customer has EUR is listed in EUR. The posting rate and
            // the conversion of receipts and credit notes rest on this choice.
            const QString currency = repeated.text(row, 6).trimmed();
            entry.currency = !currency.isEmpty()            ? currency
                             : !customer->currency.isEmpty() ? customer->currency
                                                             : rates.home();
            entry.status = repeated.text(row, 8);
            entry.party_id = customer_id;
            entry.party_name = customer->name;
            entry.party_code = customer->code;
            entry.converted_from_number = row.text(13);
            entry.posted = row.integer(14) != 0;
            date_keys.push_back(sql_order_key(row, 15, 2));
            // Before the append, `entries.size()` is the position this entry is about to take, so
            // the id must be recorded first. Each row has to add exactly one element to every
            // parallel container.
            position_of.insert(entry.id, entries.size());
            // A null rate is passed as 0.0, which this overload takes as none. The call also needs
            // the entry's currency and date, so it must come before the entry is moved away.
            invoice_rates.append(
                invoice_posting_rate(rates, entry.currency, row.is_null(7) ? 0.0 : row.real(7), entry.date));
            entries.append(std::move(entry));
        });

    add_list_receipts(db, rates, position_of, invoice_rates, entries);
    add_list_credit_notes(db, rates, position_of, invoice_rates, entries);

    for (InvoiceListEntry& entry : entries) {
        // A total of 120.00 with 20.00 noted and 50.00 received leaves 50.00. Rounding after the
        // subtraction keeps a tiny binary remainder from making a settled invoice look open, and
        // the status below is derived from the rounded figure.
        entry.balance = round_money(entry.total - entry.noted - entry.received);
        entry.shown = shown_invoice_status(entry.status, entry.posted, entry.balance, entry.noted, entry.received,
                                           entry.due_date, today);
    }

    // Positions are sorted instead of entries, because the comparator needs each entry and its
    // date key to stay at the same index.
    std::vector<int> order(static_cast<size_t>(entries.size()));
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        const int by_date = compare_in_sql_order(date_keys[static_cast<size_t>(a)], entries[a].date,
                                                 date_keys[static_cast<size_t>(b)], entries[b].date);
        // On equal dates the higher id comes first, which gives invoices of one day a fixed order.
        return by_date != 0 ? by_date > 0 : entries[a].id > entries[b].id;
    });
    QVector<InvoiceListEntry> sorted;
    sorted.reserve(entries.size());
    // Each position occurs once in `order`, so each entry is moved out once. `entries` holds only
    // emptied elements afterwards and must not be read again.
    for (int position : order)
        sorted.append(std::move(entries[position]));
    return sorted;
}

QVector<int> filter_invoice_list(const QVector<InvoiceListEntry>& entries, const InvoiceListFilter& filter)
{
    // `filters_enabled` governs the dates and both amounts but not the search text, which applies
    // either way.
    const AmountCondition off;
    return trade::filter_document_list(entries, filter.search,
                                       typed_date_range(filter.filters_enabled, filter.date_from, filter.date_to),
                                       filter.filters_enabled ? filter.total : off,
                                       filter.filters_enabled ? filter.balance : off);
}

// The period follows the calendar, not the book's financial year: any day in 2024 gives 1 January
// to 31 December 2024.
ReferencePeriod calendar_year_of(const QDate& today)
{
    return {date_to_text(QDate(today.year(), 1, 1)), date_to_text(QDate(today.year(), 12, 31))};
}

namespace {

// All the notes read lower the balance, but only those with `posted` set lower the net turnover,
// so the flag travels with each amount.
struct NoteFigures {
    double total = 0.0;
    QString currency;
    bool posted = false;
};
using InvoiceNotes = QMultiHash<qint64, NoteFigures>;

// The counted credit notes of the invoices by invoice, and whether a journal carries each; without
// that when the journals cannot be read, and none when the notes cannot.
InvoiceNotes read_invoice_notes(DatabaseService& db, const QString& marks, const QVariantList& params)
{
    InvoiceNotes notes;
    const QString notes_from = QStringLiteral(" FROM sales_credit_notes cn WHERE cn.invoice_id IN (") + marks +
                               QStringLiteral(") AND ") + counted_credit_note_condition(QStringLiteral("cn"));
    // Both variants deliver a column called `posted`, so the same loop reads either. Clearing
    // first matters because a multi-hash keeps duplicates: notes left over from a failed pass
    // would be counted twice.
    auto read_notes = [&](bool with_journals) {
        notes.clear();
        const QString journals = with_journals ? QStringLiteral(", (SELECT COUNT(*) FROM journal_entries j "
                                                                "WHERE j.reference = cn.credit_note_number) AS posted")
                                               : QStringLiteral(", 0 AS posted");
        for (const Record& note : db.query(QStringLiteral("SELECT cn.invoice_id, cn.total, cn.currency") + journals +
                                               notes_from,
                                           params))
            notes.insert(note.value(QStringLiteral("invoice_id")).toLongLong(),
                         {note.value(QStringLiteral("total")).toDouble(),
                          note.value(QStringLiteral("currency")).toString().trimmed(),
                          note.value(QStringLiteral("posted")).toLongLong() > 0});
    };
    // The second attempt gives up the journal marks to save the amounts. Balances still take the
    // notes off, but the net turnover then deducts none, since every note reads as not posted.
    try {
        read_notes(true);
    } catch (const std::exception& first) {
        console::print(QStringLiteral("Error reading credit notes with journals: ") + error_text(first));
        try {
            read_notes(false);
        } catch (const std::exception& second) {
            console::print(QStringLiteral("Error reading credit notes: ") + error_text(second));
            notes.clear();
        }
    }
    return notes;
}

// What the selection's running totals take from one invoice; the posted figures go to the net
// turnover.
void add_invoice_figures(CurrencyConverter& rates, const Record& invoice, const InvoiceNotes& notes,
                         InvoiceSelectionTotals& totals, double& posted_total, double& posted_notes)
{
    // The totals are touched only after the conversions are done, so an invoice whose conversion
    // throws is left out as a whole and not half added.
    try {
        const QString currency = invoice.value(QStringLiteral("currency")).toString().trimmed();
        const QString date = invoice.value(QStringLiteral("invoice_date")).toString();
        QVector<CreditNoteAmount> counted;
        QVector<CreditNoteAmount> posted;
        // `counted` takes every note of this invoice and feeds its balance; `posted` is the part
        // of it that journals carry.
        for (const NoteFigures& note : notes.values(invoice.value(QStringLiteral("id")).toLongLong())) {
            counted.append({note.total, note.currency});
            if (note.posted)
                posted.append(counted.last());
        }
        const InvoiceOutstanding figures = invoice_outstanding(
            rates, currency, invoice.value(QStringLiteral("exchange_rate")).toDouble(), date,
            invoice.value(QStringLiteral("total")).toDouble(), invoice.value(QStringLiteral("paid_amount")).toDouble(),
            counted);
        // Each invoice's figures to pennies, as shown, so the totals add up what is shown.
        const double total = round_money(figures.total);
        const double paid = round_money(figures.paid);
        const double credited = round_money(figures.credited);
        double credited_posted = 0.0;
        // The posted notes are converted with the invoice's currency, rate and date, so the net
        // turnover sets them against an invoice total on the same footing.
        for (const CreditNoteAmount& note : posted)
            credited_posted += credit_note_in_home(rates, note, currency, figures.rate, date);
        credited_posted = round_money(credited_posted);
        // A total of 200.00 with 50.00 credited and 30.00 paid gives a net of 150.00 and adds
        // 120.00 to the balance.
        const double net = total - credited;
        totals.gross += total;
        totals.balance += net - paid;
        totals.credit_notes += credited;
        totals.paid += paid;
        // A journal outweighs the stored status, so a "Draft" that has one counts as posted. An
        // invoice without a journal and with another status goes into neither the turnover nor the
        // draft sum.
        if (invoice.value(QStringLiteral("journal_count")).toLongLong() > 0) {
            posted_total += total;
            posted_notes += credited_posted;
        } else if (invoice.value(QStringLiteral("status")).toString() == QLatin1String("Draft")) {
            totals.draft += net;
        }
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error in running total for invoice ") +
                       invoice.value(QStringLiteral("invoice_number")).toString() + QStringLiteral(": ") +
                       error_text(error));
    }
}

// Revenue of the period and the debtors' balance at its end, from the trial balance.
void add_ledger_figures(DatabaseService& db, const ReferencePeriod& period, InvoiceSelectionTotals& totals)
{
    try {
        // Both at once, from the journals' day totals: a tick on a large book reads no line twice.
        const std::vector<TrialBalance> trial_balances = LedgerEngine(db).get_trial_balances(
            {{period.from, period.to, true, true}, {LedgerEngine::beginning_of_books(), period.to, false, true}});
        // The results are read in the order of the requests: the first covers the period and
        // serves revenue, the last runs from the beginning of the books and serves debtors.
        // Reordering the requests would exchange the two.
        const TrialBalance& period_tb = trial_balances.front();
        // Revenue and debtors have their own handlers, so an error in one leaves the other
        // standing. The handler resets revenue to zero because the loop may have added some
        // accounts already.
        try {
            // Every income account, active or not: inactive closes an account, its income stays.
            for (const ChartAccount& account : chart_accounts(db)) {
                if (account.category != QLatin1String("Income"))
                    continue;
                const TrialBalanceEntry entry = period_tb.value(account.code.trimmed());
                // Income stands on the credit side: credits of 500.00 and debits of 80.00 add
                // 420.00. An account whose debits outweigh its credits is left out and does not
                // lower the sum.
                const double income = entry.credit - entry.debit;
                if (income > 0.0)
                    totals.revenue += income;
            }
        } catch (const std::exception& error) {
            console::print(QStringLiteral("Error calculating revenue from TB: ") + error_text(error));
            totals.revenue = 0.0;
        }
        try {
            // The account the invoices post to, active or not.
            const QString debtors = find_debtors_account(db);
            if (!debtors.isEmpty())
                totals.debtors = trial_balances.back().value(debtors.trimmed()).balance();
        } catch (const std::exception& error) {
            console::print(QStringLiteral("Error calculating debtors from TB: ") + error_text(error));
            totals.debtors = 0.0;
        }
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error in TB calculation: ") + error_text(error));
    }
}

}  // namespace

QVector<InvoiceListEntry> load_invoice_list_after_posting(DatabaseService& db, const QDate& today)
{
    return post_after_invoice_list(db, load_invoice_list(db, today), today);
}

// `entries` must be the full list as just loaded, since it alone decides whether posting is tried;
// a filtered list could hide an unposted invoice. An error while posting is printed and the caller
// still gets the list it passed in.
QVector<InvoiceListEntry> post_after_invoice_list(DatabaseService& db, QVector<InvoiceListEntry> entries,
                                                  const QDate& today)
{
    bool posted = false;
    try {
        repair_once_this_opening(db, invoice_posting_repair, [&] {
            // What the posting searches for, as the list has it: most loads find none.
            const bool unposted = std::any_of(entries.cbegin(), entries.cend(), [](const InvoiceListEntry& entry) {
                return !entry.posted && entry.status == QLatin1String("Invoiced");
            });
            if (!unposted)
                return false;
            const AutoPostResult result = post_unposted_invoices(db);
            posted = result.posted > 0;
            // True means the run reached `auto_post_limit` and more invoices may be waiting; false
            // means it stopped short of it. `posted` is kept separately because a run of three
            // below the limit returns false yet still calls for a reload.
            return result.posted >= auto_post_limit;
        });
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error auto-fixing invoice journals: ") + error_text(error));
    }
    // After a posting the list must be read again, because the entries still carry the posted
    // flags and statuses from before it.
    return posted ? load_invoice_list(db, today) : entries;
}

// `count` is the number of ids asked for and `rows_read` the number found, so they differ when a
// selected invoice is no longer there. With nothing selected or nothing found, the function
// returns before the trial balances are read, and the ledger figures keep their defaults.
InvoiceSelectionTotals invoice_selection_totals(DatabaseService& db, const QSet<qint64>& invoice_ids,
                                                const ReferencePeriod& period)
{
    InvoiceSelectionTotals totals;
    totals.count = invoice_ids.size();
    if (invoice_ids.isEmpty())
        return totals;
    // Placeholders and values must come from the same set so that their numbers agree. Both are
    // used again for the credit notes.
    const QString marks = sql_marks(invoice_ids.size());
    const QVariantList params = sql_params(invoice_ids);
    // Receipts and journals are read by subqueries and not by joins, so an invoice with two
    // receipts still gives one row and its total is counted once.
    const Records invoices = db.query(
        QStringLiteral("SELECT i.id, i.invoice_number, i.invoice_date, i.total, i.currency, i.exchange_rate, i.status, "
                       "(SELECT IFNULL(SUM(r.amount), 0) FROM sales_receipts r WHERE r.invoice_id = i.id) AS paid_amount, "
                       "(SELECT COUNT(*) FROM journal_entries j WHERE j.reference = i.invoice_number) AS journal_count "
                       "FROM sales_invoices i WHERE i.id IN (") +
            marks + QStringLiteral(")"),
        params);
    totals.rows_read = invoices.size();
    if (invoices.isEmpty())
        return totals;

    const InvoiceNotes notes = read_invoice_notes(db, marks, params);

    CurrencyConverter rates(db);
    double posted_total = 0.0;
    double posted_notes = 0.0;
    for (const Record& invoice : invoices)
        add_invoice_figures(rates, invoice, notes, totals, posted_total, posted_notes);
    totals.net_turnover = posted_total - posted_notes;

    add_ledger_figures(db, period, totals);
    return totals;
}

// The first line is always present; the others appear only for amounts above zero, so a negative
// net turnover or debtors balance is not shown.
QString invoice_selection_text(const InvoiceSelectionTotals& totals, const QString& symbol, const QString& home_code)
{
    auto money = [&symbol](double amount) -> QString { return format_money(amount, symbol); };
    QStringList lines;
    lines << QStringLiteral("Selected ") + QString::number(totals.count) + QStringLiteral(" invoice(s) | Total: ") +
                 money(totals.gross) + QStringLiteral(" | Balance: ") + money(totals.balance) +
                 QStringLiteral(" (converted to ") + home_code + QStringLiteral(")");
    QStringList against;
    if (totals.credit_notes > 0.0)
        against << QStringLiteral("Credit Notes: -") + money(totals.credit_notes);
    if (totals.paid > 0.0)
        against << QStringLiteral("Paid: -") + money(totals.paid);
    if (!against.isEmpty())
        lines << against.join(QStringLiteral(" | "));
    if (totals.net_turnover > 0.0)
        lines << QStringLiteral("Net Turnover (Selected Posted): ") + money(totals.net_turnover);
    if (totals.revenue > 0.0)
        lines << QStringLiteral("--- Reference: Total Revenue (ALL invoices, from GL/TB): ") + money(totals.revenue);
    if (totals.debtors > 0.0)
        lines << QStringLiteral("--- Reference: Total Debtors (ALL, from GL/TB): ") + money(totals.debtors);
    if (totals.draft > 0.0)
        lines << QStringLiteral("⚠️ Draft/Unposted: ") + money(totals.draft) + QStringLiteral(" (not in GL)");
    return lines.join(QLatin1Char('\n'));
}

namespace {

// The sum of document totals in the home currency: each at 1.0 at home, else at its stored rate
// when it has one other than 1.0, else at the newest rate of its currency on or before its date.
DocumentSelectionTotal selection_total(DatabaseService& db, const QString& sql, const QSet<qint64>& ids)
{
    DocumentSelectionTotal result;
    result.count = ids.size();
    if (ids.isEmpty())
        return result;
    CurrencyConverter rates(db);
    // `%1` receives the placeholders. The query must return its columns under the names read
    // below, including the aliases `document_date` and `customer_currency`.
    for (const Record& document : db.query(sql.arg(sql_marks(ids.size())), sql_params(ids))) {
        QString currency = document.value(QStringLiteral("currency")).toString().trimmed();
        if (currency.isEmpty())
            currency = document.value(QStringLiteral("customer_currency")).toString().trimmed();
        double rate = 1.0;
        if (!rates.is_home(currency)) {
            const double stored = document.value(QStringLiteral("exchange_rate")).toDouble();
            // A stored rate of zero becomes 1.0 first, so the test below catches both cases. A
            // total of 100.00 with a stored rate of 0.85 adds 85.00; with no stored rate and 0.80
            // found for the date it adds 80.00.
            rate = stored != 0.0 ? stored : 1.0;
            const QString date = document.value(QStringLiteral("document_date")).toString();
            if (rate == 1.0 && !date.isEmpty())
                rate = rates.rate(currency, date).value_or(1.0);
        }
        result.total += document.value(QStringLiteral("total")).toDouble() * rate;
    }
    return result;
}

}  // namespace

// The query selects no exchange rate, so a foreign note is converted at the rate found for its own
// date, or at 1.0 when there is none.
DocumentSelectionTotal credit_note_selection_total(DatabaseService& db, const QSet<qint64>& credit_note_ids)
{
    return selection_total(db,
                           QStringLiteral("SELECT cn.total, cn.currency, cn.credit_note_date AS document_date, "
                                          "c.currency AS customer_currency FROM sales_credit_notes cn "
                                          "LEFT JOIN customers c ON c.id = cn.customer_id WHERE cn.id IN (%1)"),
                           credit_note_ids);
}

// The LEFT JOIN keeps an estimate whose customer row is missing; it then has no customer currency
// to fall back on.
DocumentSelectionTotal estimate_selection_total(DatabaseService& db, const QSet<qint64>& estimate_ids)
{
    // SELECT e.*: an estimate carries its own rate only where its table has the column.
    return selection_total(db,
                           QStringLiteral("SELECT e.*, e.estimate_date AS document_date, c.currency AS customer_currency "
                                          "FROM sales_estimates e LEFT JOIN customers c ON c.id = e.customer_id "
                                          "WHERE e.id IN (%1)"),
                           estimate_ids);
}

}  // namespace sales
