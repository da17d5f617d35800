#pragma once

class DatabaseService;
class OpeningProgress;

// The link from each line of an inter-bank transfer to its journal (`transfer_journal_id`),
// written by every transfer, and written here once for the transfers of a book an older version
// kept without it: from then on a transfer's lines and journal are found by that link alone.
namespace transfer_linking {

// Links the transfer lines (no nominal code, or 5001) that carry no link, where the link is
// certain: a money-out line, a money-in line of another bank account and a journal a transfer
// wrote (its reference begins "TRF-"), all of the same day and exact description, the journal
// carried by no line's link, crediting the first line's bank code and debiting the second's.
// Each of those two figures is its line's amount in the home currency at the day's rate, to the
// penny (a penny either way for the receiving side when both banks are foreign, where the
// transfer worked it out from the sending side's figures). A foreign bank's line whose figure is
// not is taken only when it is the one line of its bank, day, text and direction, and something
// explains the difference: the day's rate stored again after the journal was written, or, for
// the money-in line, a journal without a line on the exchange account, as earlier versions wrote
// them when they debited the receiving bank with what left rather than what arrived. Lines
// alike (the same bank account and amount) go to the journals that take them in id order, first
// with first, as a transfer writes its lines and then its journal, and only when the lines and
// those journals are as many; a line two journals or two kinds of line fit stays unlinked, and so
// does whatever else cannot be paired.
//
// Runs once per book: it marks the book in the same transaction as the links (a book made new is
// marked by its first opening, with nothing to link), and a marked book is left as it is, so
// lines entered later are never taken for an older transfer's. Reads in a fixed number of
// statements. The opening of a book runs it after its migrations; a step the opening tells
// `progress` of. Returns the number of transfers linked. Database errors reach the caller, and
// the book stays unmarked.
int link_older_transfers(DatabaseService& db, OpeningProgress* progress = nullptr);

// Whether the book was passed by link_older_transfers.
bool transfers_were_linked(DatabaseService& db);

// Takes the mark away, so that the next opening reads the book's unlinked transfer lines: for
// lines put in from elsewhere (a demo dataset), which have never been read.
void link_at_next_opening(DatabaseService& db);

}  // namespace transfer_linking
