#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

class CurrencyConverter;
class DatabaseService;
class OpeningProgress;
class SqliteConnection;

// The link from each line of an inter-bank transfer to its journal (`transfer_journal_id`),
// written by every transfer, and written here once for the transfers of a book an older version
// kept without it: from then on a transfer's lines and journal are found by that link alone.
namespace transfer_linking {

// Links the transfer lines (no nominal code, or 5001) that carry no link, where the figures prove
// the link: a money-out line, a money-in line of another bank account and a journal a transfer
// wrote (its reference begins "TRF-", and it is one by the rule below), all of the same day and
// exact description, the journal carried by no line's link, crediting the first line's bank code
// and debiting the second's.
// Each of those two figures is its line's amount in the home currency at the day's rate, to the
// penny (a penny either way for the receiving side when both banks are foreign, where the
// transfer worked it out from the sending side's figures). Nothing else ties a line to a journal:
// not being the one line of its bank, day, text and direction, whatever a rate stored since or an
// older journal's shape might explain. (A rate stored after the journal was written that happens
// to convert another line to the journal's figure is not told apart.) Lines alike (the same bank
// account and amount) go to the journals that take them in id order, first with first, as a
// transfer writes its lines and then its journal, and only when the lines and those journals are
// as many; a line two journals or two kinds of line fit stays unlinked, and so does whatever else
// cannot be paired.
//
// Runs once per book: it marks the book in the same transaction as the links (a book made new is
// marked by its first opening, with nothing to link), and a marked book is left as it is, so
// lines entered later are never taken for an older transfer's. Reads in a fixed number of
// statements. The opening of a book runs it after its migrations; a step the opening tells
// `progress` of. Returns the number of transfers linked. Database errors reach the caller, and
// the book stays unmarked.
int link_older_transfers(DatabaseService& db, OpeningProgress* progress = nullptr);

// The same pass whatever the mark, and the mark: for lines put in from elsewhere that were saved
// before links (a demo dataset), at once, before anything else can be typed beside them.
int link_transfers_now(DatabaseService& db, OpeningProgress* progress = nullptr);

// Marks the book as passed without reading it: its unlinked lines are nobody's older transfer.
void mark_transfers_linked(DatabaseService& db);

// Whether the book was passed by link_older_transfers.
bool transfers_were_linked(DatabaseService& db);

// Takes the mark away, as a version before links left the book: the next opening reads its
// unlinked transfer lines.
void link_at_next_opening(DatabaseService& db);

// What a transfer posts for a line of `amount` in `currency` dated `date`: the amount at that day's
// stored rate, in pennies of the home currency, signed as the line.
qint64 posted_pennies(CurrencyConverter& converter, double amount, const QString& currency, const QString& date);

// Whether a journal's figure on a line's bank (pennies, debit positive) proves the line worth
// `posted` pennies at a rate of the day: equal, or at most `slack` pennies either way (a penny
// where both sides of a transfer were converted and rounded on their own). The one test of a
// figure for a line: the pass below and the orphan repair's both use it.
bool figure_proves(qint64 figure, qint64 posted, qint64 slack);

// The texts a transfer writes on its journal's lines on the two banks' chart codes, each ending
// in the other bank's name. Nothing else a journal keeps tells one a transfer wrote from one typed
// on the journals page (the system flag is 0 on both; a reference can be typed), and no other
// writer puts them there; a copy of a transfer's journal made on that page keeps them, and is not
// told apart.
QString sending_line_text(const QString& receiving_bank);  // "Transfer to …"
QString receiving_line_text(const QString& sending_bank);  // "Transfer received from …"

// A line's link is trusted only where the journal it names is the line's own transfer:
// - the journal is dated the line's day, and it is a journal a transfer writes: it credits one
//   bank account's chart code and debits another's, its lines there reading as a transfer writes
//   them (the texts above: every line on the code it credits, and every line on the one it debits),
//   the line's own bank's being the one on the line's side (credited for money out, debited for
//   money in); a manual journal of the same figures is not one;
// - its figure there is the line's amount: to the penny on a home-currency bank; on a foreign one
//   at the rate in effect on the line's day, a penny either way. The journal keeps the figures of
//   the rate it was valued at, which a rate of the day stored again overwrites (one row per
//   currency and day) and a move of the transfer to another day leaves behind; so a foreign line
//   that rate does not prove is trusted still where the other line of its transfer, written with
//   it (the money-out line, then the money-in line next), names the same journal and is proved
//   by its own figure;
// - no other line of that bank and side that the journal proves names it: two such lines cannot
//   be told apart, and neither is trusted.
// A reference is no test (a typed transfer reference need not begin "TRF-"), and a journal that is
// gone proves nothing. Whatever follows a link (a deletion, a move) follows only a trusted one;
// the pass above writes no other.

// What the rule reads of a line that carries a link.
struct LinkedLine {
    qint64 id = 0;
    qint64 journal = 0;  // the journal its link names
    QString code;        // its bank's chart code, trimmed; empty when it has none
    QString currency;    // its bank's; empty for the home currency
    QString date;        // "YYYY-MM-DD"
    double amount = 0.0; // in its bank's currency, money in positive
};

// What it reads of the journal a link names.
struct NamedJournal {
    QString date;
    // What it posts on the bank accounts' chart codes (trimmed), debit positive.
    QHash<QString, double> bank_figures;
    // The descriptions of its lines on those codes.
    QHash<QString, QStringList> bank_texts;
};

// The journals `journal_ids` names (what SQL's IN (…) takes: a SELECT of ids, or a list of them)
// as the rule reads them; a journal that is gone is not there. In one statement.
QHash<qint64, NamedJournal> read_named_journals(SqliteConnection& connection, const QString& journal_ids,
                                                const QVariantList& params = {});

// Whether the journal proves the line by the line's own day, side and figure (the first two
// conditions, without the other line), at the rates `converter` holds.
bool journal_proves_line(const NamedJournal& journal, const LinkedLine& line, CurrencyConverter& converter);

// The lines of `lines` whose link is trusted, each judged with every other line of `lines` that
// names the same journal (so `lines` holds all of them). A journal missing from `journals` is gone.
QSet<qint64> trusted_lines(const QVector<LinkedLine>& lines, const QHash<qint64, NamedJournal>& journals,
                           CurrencyConverter& converter);

struct TrustedLine {
    qint64 id = 0;
    qint64 bank_account_id = 0;
    double amount = 0.0;
};

// The lines carrying the link to the journal whose link is trusted, in id order. In a fixed
// number of statements.
QVector<TrustedLine> lines_trusted_with(SqliteConnection& connection, qint64 journal_id);

// The lines carrying a link that is not trusted, in id order.
QVector<qint64> untrusted_links(SqliteConnection& connection);

// Takes those links away, leaving the lines unlinked: for books brought in from elsewhere (a
// restored backup, the demo fill's copy, an imported demo dataset), whose links this book's
// transfers did not write. A book without the link column is left as it is (its first opening
// links it). Returns the number of lines. Database errors reach the caller.
int drop_untrusted_links(SqliteConnection& connection);

// The same in the file at `db_path`, before it becomes the books. A failure is told on the
// console and leaves the links, which a deletion or a move still does not follow.
void drop_untrusted_links(const QString& db_path);

}  // namespace transfer_linking
