#pragma once

#include "services/trade_ledgers/document_list.h"

#include <QDate>
#include <QSet>
#include <QString>
#include <QVector>

#include <memory>
#include <optional>

class DatabaseService;

// The Bills tab's rules: the repairs of bill postings before each load, the list with each bill's
// balance and shown status, the search and filters, and the running total of ticked bills.
namespace purchase {

// How many bills the repairs of missing and of short journals take on per load; the next load
// takes the next ones.
inline constexpr int bill_repair_limit = 50;

struct BillRepairReport {
    int posted = 0;            // a: journals written for bills that had none
    int notes_moved = 0;       // b: debit-note journals moved off account 2000
    int rebuilt_short = 0;     // c: journals whose debits fell short of the bill
    int rebuilt_unbalanced = 0;  // d: journals whose debits and credits differ
};

// The four repairs, in order, each in its own error guard (a failure rolls back the bill it was
// on, stops that repair for this load with its console line, and the next repair runs):
//   a. bills no journal carries get their bill journal (at most `limit`; a bill without lines
//      posts its total to 2045 "Expense: {n} [Suspense - No account code]");
//   b. debits on account 2000 of "DN-" journals move to the creditors account;
//   c. bills whose journals' debits differ from what the bill journal would debit get the lines
//      of their first journal rewritten (at most `limit`; "[Suspense - No lines]");
//   d. "BILL..." journals whose rounded debits and credits differ by more than 0.01 are rewritten
//      from the bill of that number ("[Suspense]"); one matching no bill stays.
// Nothing happens without a creditors account, except c, which empties short journals as the
// rule says. Bills and journals dated in a closed period are left alone and do not count
// towards the limits; each repair that skipped some prints one "Warning:" line with the count.
// Detection reads a fixed number of statements whatever the number of bills.
BillRepairReport repair_bill_postings(DatabaseService& db, int limit = bill_repair_limit);

// What the repairs' searches found, to write later on the book as it was searched.
struct BillRepairFindings;
// The repairs' searches alone, reading only. A reader on a thread of its own may make them
// (BillRepairCheck); the writes then need nothing but what was found.
std::shared_ptr<const BillRepairFindings> find_bill_repairs(DatabaseService& db);
// Whether the repairs would write or warn about anything.
bool bill_repairs_needed(const BillRepairFindings& found);
// The four repairs as above, on what `found` holds: only for the book as it was searched, nothing
// written since.
BillRepairReport repair_bill_postings(DatabaseService& db, const BillRepairFindings& found,
                                      int limit = bill_repair_limit);

// The repairs as the Bills tab's loads run them: once per opening of the file, not at every
// load; a pass that reached its limit leaves the rest to the next load. Absent when they had
// run already. Given `found`, they write what it holds (as above).
std::optional<BillRepairReport> repair_bill_postings_once(DatabaseService& db,
                                                          const BillRepairFindings* found = nullptr);
// Bills or debit notes came in from outside (an import): the next load repairs again.
void ask_for_bill_repairs(DatabaseService& db);
// Whether repair_bill_postings_once would run the repairs now.
bool bill_repairs_due(DatabaseService& db);
// Whether the repairs would write or warn about anything on the book as it is.
bool bill_postings_need_repair(DatabaseService& db);
// For a book the searches found needing nothing, as it still is: the repairs count as run for
// this opening without running. True when they were due.
bool skip_bill_repairs_this_opening(DatabaseService& db);

// How the Status cell is drawn: Plain, Settled or Overdue.
using BillStatusTone = trade::StatusTone;
using ShownBillStatus = trade::ShownStatus;

// The status the register shows: the bill status rule on the figures; a settled bill with nothing
// against it shows its stored status ("Paid" for a "Draft"), an open one its stored status
// ("Draft" when empty); past its due date ("YYYY-MM-DD" before `today`) any status but "Paid",
// "Paid/DN" and "Debit Note Applied" is "Overdue", the partial forms with " (Overdue)" added;
// then " ← {order number}" for a bill converted from a purchase order.
ShownBillStatus shown_bill_status(const QString& stored_status, double paid, double debited, double balance,
                                  const QString& due_date, const QString& po_number, const QDate& today);

// One row of the register. Amounts are in the bill's own currency, at face value: `noted` is
// the counted debit notes and `balance` the total less payments and notes, unrounded;
// `currency` is the bill's, else the supplier's, else "GBP", and `symbol` its sign.
using BillRow = trade::DocumentListRow;

// Every bill (archived ones too), oldest bill date first, then by id, with payments, counted
// debit notes, balance and shown status against `today`. One statement for the rows and one for
// the currency signs, whatever the number of bills. A stored attachment path whose file is gone
// stays stored (a drive may only be unplugged); the row only says the file is not there.
QVector<BillRow> load_bill_rows(DatabaseService& db, const QDate& today = QDate::currentDate());

using AmountTest = trade::AmountCondition;
// The dates "YYYY-MM-DD". The date range applies only while filters are enabled; the search and
// the amount tests always do.
using BillFilter = trade::DocumentListFilter;

// The positions in `rows` that pass, by `trade::filter_document_list`.
QVector<int> filter_bill_rows(const QVector<BillRow>& rows, const BillFilter& filter);

// The running total of ticked bills, in the home currency.
struct BillSelectionTotals {
    // The ticked ids, deleted bills included.
    int count = 0;
    double total = 0.0;
    double paid = 0.0;
    double debit_notes = 0.0;
    double balance() const { return total - paid - debit_notes; }
};

// Bills at their currency's rate of the bill date (the newest rate for a bill without a date,
// 1.0 without one), payments at the bill's rate, each counted debit note at its own currency's
// rate (the bill's currency when it has none) of its own date. Two statements and one converter.
BillSelectionTotals bill_selection_totals(DatabaseService& db, const QSet<qint64>& bill_ids);

// "Selected: {n} bill(s) | Total: {sign}{total} | Paid: ... | Debit Notes: ... | Balance: ...".
QString bill_selection_text(const BillSelectionTotals& totals, const QString& home_sign);

// The home currency's sign for the strip: its stored symbol, "£" when it has none.
QString home_sign_for_totals(DatabaseService& db);

}  // namespace purchase
