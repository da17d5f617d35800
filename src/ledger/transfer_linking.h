#pragma once

class DatabaseService;
class OpeningProgress;

// The link from each line of an inter-bank transfer to its journal (`transfer_journal_id`),
// written by every transfer, and written here once for the transfers of a book an older version
// kept without it: from then on a transfer's lines and journal are found by that link alone.
namespace transfer_linking {

// Links the transfer lines (no nominal code, or 5001) that carry no link, one transfer at a
// time: a money-out line, a money-in line of another bank account and a journal, all of the same
// day and exact description, the journal carried by no line's link and posting a credit on the
// first line's bank code and a debit on the second's. The journal's figures there choose the
// lines among those of other amounts (across currencies, or with charges, they need not equal
// the lines' amounts converted). Lines alike (the same bank account and amount) go to the
// journals that choose them in id order, first with first, as a transfer writes its lines and
// then its journal; when the journals that choose such lines are not as many as the lines, or
// two kinds of line fit a journal equally well, none of them is linked. A line that cannot be
// paired stays unlinked.
//
// Reads in a fixed number of statements and writes in one transaction; with nothing unlinked it
// reads one index that holds nothing. The opening of a book runs it after its migrations; a
// step the opening tells `progress` of. Returns the number of transfers linked. Database errors
// reach the caller.
int link_older_transfers(DatabaseService& db, OpeningProgress* progress = nullptr);

}  // namespace transfer_linking
