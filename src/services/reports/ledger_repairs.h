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
// theirs first. Both accounts are added to the chart when missing.
RepairOutcome fix_missing_bank_nominal_codes(DatabaseService& db);

// Found rows, split by the period lock.
struct RepairSearch {
    QVector<qint64> ids;  // open to the repair
    int closed = 0;       // dated in a closed period
    // Found but left alone, each with the reason as the closing box lists it.
    QStringList refused;
};

// "TRF-" journals with a line on a bank's chart code that no bank line stands for. A journal lines
// link to stands for those lines alone and is never deleted: one that lost a line is left alone
// with the reason while another of its lines remains. A link counts only where its journal is a
// transfer of the line's banks (it credits one bank's chart code and debits another's, one of them
// the line's bank in the line's direction); a line with any other link counts as unlinked.
// The unlinked inter-bank lines (nominal 5001 or none), of any day, are given out one each to the
// legs of the other journals that they fit: the same bank and direction, and on a home-currency
// bank the leg's figure to the penny, on a foreign one that figure at the day's rate (the line's
// or the journal's, a penny either way) or the journal's description. Journals whose every leg
// finds a line take theirs first, the nearest in date first; then the others, leg by leg, the
// nearest first. A journal goes only when none of its legs has a line and each of those banks'
// ledgers is off its register in the leg's direction by at least the leg's figure: each deletion
// found is taken off those differences, so after the repair no bank is further from its register,
// and a book whose banks all equal their registers has none. Where a journal is left alone, the
// reason names the line that may be its own (bank, date, text, amount): a line given to one of its
// legs, or, when none is and a bank still holds a leg, the nearest line there that fits no journal.
RepairSearch find_orphan_interbank_journals(DatabaseService& db);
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
