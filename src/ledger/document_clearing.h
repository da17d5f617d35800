#pragma once

#include <QString>
#include <QVector>

class DatabaseService;

// Trade Debtors and Trade Creditors hold, for every posted invoice or bill, its open balance at
// its posting rate, rounded to pennies. A document's journal posts its total that way; each
// receipt, payment or note that clears it takes off the control account what it takes off the
// rounded balance: round(open before x rate) - round(open after x rate). Rounding the balance
// rather than each amount leaves nothing on the control account once the document is settled,
// whatever the rate and however many parts paid it.

// What the control account holds for a document whose open balance is `open` (in its currency)
// posted at `rate`: the balance times the rate, rounded to pennies. The balance is read to the
// millionth first, so that the same sums added in another order round alike at half a penny.
double control_amount(double open, double rate);

// The home-currency amount that clears `amount` of an open balance at `rate`.
double clearing_amount(double open_before, double amount, double rate);

struct ClearedDocument {
    // The document's number: its journal carries it as reference.
    QString reference;
    QString control_account;
    // A sales invoice debits its control account and what clears it credits it; a bill the reverse.
    bool document_debits = true;
    double total = 0.0;  // in the document's currency
    double rate = 1.0;   // its posting rate
    QString name;        // "Bill BILL000001": names what its own journal books on the exchange account
};

// A receipt, payment or note that clears part of a document. They stand against it by date,
// receipts and payments before notes on a day, then in the order they were written.
struct ClearingItem {
    QString date;  // "YYYY-MM-DD"
    qint64 id = 0;
    double amount = 0.0;  // in the document's currency
    // The journals that post it; none when a bank line alone posts it.
    QVector<qint64> journal_ids;
    // Without a journal, what its bank line takes off the control account (home currency).
    double bank_line_clearing = 0.0;
    // A receipt or payment keeps its bank figure and books what its control line leaves to the
    // exchange account ("FX Gain on {name}" / "FX Loss on {name}"); a note puts it on its largest
    // other line.
    bool settlement = true;
    QString name;  // "Receipt RCP-00001"
};

// Sets the control lines of the items' journals to what the rule above gives, in order, so that
// the control account holds exactly the document's rounded open balance; a rounding remainder
// left by older postings goes to the last journal that may change, or, when all of them lie in a
// closed period, to the document's own journal when it does not (its control line, the difference
// "FX Gain on {name}" or "FX Loss on {name}" on the exchange account). Journals dated in a closed
// period are left as they are. Nothing happens to a document without a journal. Writes in the
// caller's transaction; throws DatabaseError when a difference has no exchange account to go to.
void align_clearing_journals(DatabaseService& db, const ClearedDocument& document, QVector<ClearingItem> items);
