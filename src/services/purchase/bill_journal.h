#pragma once

#include "services/trade_ledgers/document_journal.h"

#include <QString>
#include <QVariant>
#include <QVector>

class CurrencyConverter;
class DatabaseService;

// The bill journal: the trade document journal (trade_ledgers/document_journal.h) of the purchase
// ledger. Every writer of bill journals (the bill's save, the bill register's repairs, the
// conversion of a purchase order, imports) writes it through this rule:
//   Dr each account group of the bill's lines: the group's total times the rate ("Expense:
//      {number}"; lines without a code go to 2045 "Expense: {number} [Suspense]"), in the order
//      the codes first appear;
//   Cr the creditors account: the bill's total times the rate ("Creditor: {number}"),
// each rounded to pennies, the largest debit taking what rounding the groups leaves, so the
// journal balances to the penny and creditors hold exactly what payments and notes clear. The
// rate is the bill's posting rate, stored with it when the journal is written. Without a
// creditors account no journal is written and the bill stays unposted.
namespace purchase {

using BillJournalLine = JournalLine;
// `zero_lines_description`: when set and the debits add up to 0 (a bill without lines, or with
// zero lines only), one more debit on 2045 of the bill's converted total, with this description,
// goes before the credit, which is then that figure. The register's repairs and the order
// conversion set it; a save posts the lines as they are.
using BillJournalOptions = trade::DocumentJournalOptions;

// The rate a bill of `currency` dated `bill_date` posts at when it keeps none of its own:
// home-currency units per unit of its currency, the stored rate on or before the date (1.0 for
// the home currency and when none is stored).
double bill_posting_rate(DatabaseService& db, const QString& currency, const QString& bill_date);

// A bill's posting rate: 1.0 in the home currency; its stored `exchange_rate` once its journal
// was written (what payments and debit notes clear at); else the rate of its date.
double bill_posting_rate(DatabaseService& db, const QString& currency, const QVariant& stored_rate,
                         const QString& bill_date);
// The same rule from rates read once, for work over many bills; `stored_rate` 0 stands for none.
double bill_posting_rate(CurrencyConverter& rates, const QString& currency, double stored_rate,
                         const QString& bill_date);
// The posting rate of a stored bill; throws DatabaseError when there is no such bill.
double posted_bill_rate(DatabaseService& db, qint64 bill_id);

// Sets the creditors lines of the journals that clear a posted bill (its payments' and its
// counted debit notes' journals, by date, payments first on a day) by the rule of
// ledger/document_clearing.h, so that Trade Creditors holds exactly the bill's open balance at its
// posting rate. Every path that changes the bill or what clears it calls this last, in its own
// transaction. Throws DatabaseError when a difference has no exchange account.
void align_bill_clearings(DatabaseService& db, qint64 bill_id);

// The journal's lines for the bill as stored; empty when the book has no creditors account.
// Throws DatabaseError when there is no such bill.
QVector<BillJournalLine> bill_journal_lines(DatabaseService& db, qint64 bill_id,
                                            const BillJournalOptions& options = {});

using BillJournalResult = trade::DocumentJournalResult;

// Replaces the bill's journal in one transaction: every journal carrying the bill number goes,
// and with a creditors account a new one is written, dated on the bill date (today when it has
// none), "[System] Purchase Bill {number}", system flag set, and its rate stored with the bill.
// A refusal (PostingError when 2045 is needed and missing) or a database error leaves everything
// as it was.
BillJournalResult write_bill_journal(DatabaseService& db, qint64 bill_id, const BillJournalOptions& options = {});

// Writes the bill's lines into a journal that exists, in place of the lines it has; its date,
// reference and description stay. Without a creditors account the journal is left without
// lines (false). For the register's repairs of short and unbalanced journals.
bool rewrite_bill_journal_lines(DatabaseService& db, qint64 bill_id, qint64 journal_id,
                                const BillJournalOptions& options = {});

}  // namespace purchase
