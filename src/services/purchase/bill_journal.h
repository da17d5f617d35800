#pragma once

#include <QString>
#include <QVector>

class DatabaseService;

// The bill journal: the one system journal that posts a supplier bill to the general ledger.
// Every writer of bill journals (the bill's save, the bill register's repairs, the conversion of
// a purchase order, imports) writes it through this rule, so a bill always posts the same way:
//   Dr each account group of the bill's lines: the group's total times the rate, rounded to
//      pennies ("Expense: {number}"; lines without a code go to 2045 "Expense: {number}
//      [Suspense]"), in the order the codes first appear;
//   Cr the creditors account: the sum of the rounded debits ("Creditor: {number}"),
// so the journal balances to the penny. The rate is the stored rate of the bill's currency on or
// before its date (1.0 for the home currency and when none is stored): a bill keeps no rate of
// its own. Without a creditors account no journal is written and the bill stays unposted.
namespace purchase {

struct BillJournalLine {
    QString account_code;
    double debit = 0.0;
    double credit = 0.0;
    QString description;
};

struct BillJournalOptions {
    // When set and the debits add up to 0 (a bill without lines, or with zero lines only), one
    // more debit on 2045 of the bill's converted total, with this description, goes before the
    // credit, which is then that figure. The register's repairs and the order conversion set it;
    // a save posts the lines as they are.
    QString zero_debit_description;
};

// The rate the bill posts at: home-currency units per unit of the bill's currency.
double bill_posting_rate(DatabaseService& db, const QString& currency, const QString& bill_date);

// The journal's lines for the bill as stored; empty when the book has no creditors account.
// Throws DatabaseError when there is no such bill.
QVector<BillJournalLine> bill_journal_lines(DatabaseService& db, qint64 bill_id,
                                            const BillJournalOptions& options = {});

struct BillJournalResult {
    // False when the book has no creditors account.
    bool written = false;
    qint64 journal_id = 0;
};

// Replaces the bill's journal in one transaction: every journal carrying the bill number goes,
// and with a creditors account a new one is written, dated on the bill date (today when it has
// none), "[System] Purchase Bill {number}", system flag set. Database errors throw and leave
// everything as it was (a line on an account the chart lacks, 2045 among them, is refused).
BillJournalResult write_bill_journal(DatabaseService& db, qint64 bill_id, const BillJournalOptions& options = {});

// Writes the bill's lines into a journal that exists, in place of the lines it has; its date,
// reference and description stay. Without a creditors account the journal is left without
// lines (false). For the register's repairs of short and unbalanced journals.
bool rewrite_bill_journal_lines(DatabaseService& db, qint64 bill_id, qint64 journal_id,
                                const BillJournalOptions& options = {});

}  // namespace purchase
