#pragma once

#include "core/service_result.h"
#include "documents/user_interaction.h"

#include <QString>
#include <QStringList>
#include <QVector>

class DatabaseService;

// The repairs the verification offers. Each runs in one transaction: a failure keeps nothing of
// it. Nothing dated on or before the latest year-end closing is written, changed or deleted.
// The searches read the book in a fixed number of statements.
namespace reports {

struct TransferLegs;

// `ok` false when the repair failed as a whole (then nothing was kept) or could not start;
// `message` is the text of the box to show afterwards, with its kind and title.
struct RepairOutcome : ServiceResult {
    // Rows set, journals deleted, receipts written, bank lines deleted.
    int done = 0;
    // The missing-journal repair's payments.
    int payments_done = 0;
    // Items skipped or failed, each as the closing box lists it.
    QStringList errors;
    int left_in_closed_period = 0;
    UserInteraction::MessageKind kind = UserInteraction::MessageKind::Information;
    QString title;

    UserMessage box() const { return {kind, title, message}; }
};

// Bank lines without a nominal code get 5001 when a transfer journal carries them, since a 5001
// line posts nothing of its own; every other one gets 2045, which posts both its sides. A line
// linked to its transfer's journal is carried by that journal's leg on its bank's chart code in
// its direction; an unlinked one by such a leg of a "TRF-" journal of its date and description
// that no line links to. Each leg carries one line, and the lines that keep their code hold
// theirs first. A line dated in a closed period keeps no code. Both accounts are added to the
// chart, when missing, where a line is set. The box says how many were set and how many a closed
// period kept; its title is "Fixed" only where a line was set.
RepairOutcome fix_missing_bank_nominal_codes(DatabaseService& db);

// Found rows, split by the period lock.
struct RepairSearch {
    QVector<qint64> ids;  // open to the repair
    int closed = 0;       // dated in a closed period
    // Found but left alone, each with the reason as the closing box lists it.
    QStringList refused;
};

// "TRF-" journals with a line on a bank's chart code that no bank line stands for, the lines
// standing for each leg as read_transfer_legs (transfer_legs.h) gives them out: a journal lines
// link to stands for those lines alone and is never deleted (one that lost a line is left alone
// with the reason while another of its lines remains); another is given a line only where the
// figures prove it. A journal goes only when none of its legs has a line, no standing line its
// figures prove was given to another journal (whatever that one's figure: a line two journals
// could own proves neither lineless), no bank it is on has a line whose value is not known, and
// each of those banks' ledgers is off its register in the leg's direction by at least the leg's
// figure: each deletion found is taken off those differences, so after the repair no bank is
// further from its register, and a book whose banks all equal their registers has none. Where a
// journal is left alone, the reason names the line that may be its own by the figures with every
// other journal it may be, or which bank is off and by how much. What is found is what the repair
// deletes.
RepairSearch find_orphan_interbank_journals(DatabaseService& db);
// The same on transfer legs already read, so that the verification reads them once.
RepairSearch find_orphan_interbank_journals(DatabaseService& db, const TransferLegs& legs);
QString orphan_interbank_question(int count);
RepairOutcome delete_orphan_interbank_journals(DatabaseService& db, const RepairSearch& found);
UserMessage no_orphan_interbank_journals_message(int closed, const QStringList& refused = {});

// Journals of receipts and payments that have none, written as recording writes them. Each
// receipt or payment is its own savepoint: one that fails leaves nothing and is listed.
RepairOutcome write_missing_receipt_payment_journals(DatabaseService& db);

// Bank lines of receipts and payments ("Receipt …"/"Payment …" naming an invoice or bill) that
// the ledger counts although their own journal already posts their bank's chart code. Only a
// second line of the same receipt or payment in that bank may go; a receipt's or payment's only
// line in its bank is what the bank statement shows, so it is refused with the reason.
RepairSearch find_double_counted_bank_lines(DatabaseService& db);
QString duplicate_bank_lines_question(int count);
RepairOutcome delete_double_counted_bank_lines(DatabaseService& db, const RepairSearch& found);
UserMessage no_duplicate_bank_lines_message(int closed, const QStringList& refused = {});

}  // namespace reports
