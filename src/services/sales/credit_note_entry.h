#pragma once

#include "services/sales/document_lines.h"
#include "services/trade_ledgers/document_save.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

class DatabaseService;

// Entering and editing a customer credit note: what the dialog offers, its currency, its checks
// and the save, which applies a note linked to an invoice at once.
namespace sales {

// An invoice the dialog offers for a customer.
struct CreditNoteInvoiceChoice {
    qint64 id = 0;
    QString invoice_number;
    // The invoice's, the home currency when it has none.
    QString currency;
};

// Every invoice of the customer, whatever its status, newest invoice date first.
QVector<CreditNoteInvoiceChoice> load_credit_note_invoices(DatabaseService& db, qint64 customer_id);

// The note's currency: the chosen invoice's; with none chosen, that of the invoice the dialog
// was opened from, else of the note being edited, else of the chosen customer, else the home currency.
QString credit_note_currency(DatabaseService& db, std::optional<qint64> chosen_invoice_id,
                             std::optional<qint64> opened_from_invoice_id, std::optional<qint64> edited_note_id,
                             std::optional<qint64> customer_id);

// The currency the dialog shows while it is open: the chosen invoice's, else the opened-from
// invoice's, else the edited note's, else the home currency.
QString credit_note_dialog_currency(DatabaseService& db, std::optional<qint64> chosen_invoice_id,
                                    std::optional<qint64> opened_from_invoice_id, std::optional<qint64> edited_note_id);

struct CreditNoteInput {
    // Set when a note is edited.
    std::optional<qint64> credit_note_id;
    // The number shown for a new note; empty takes the next free one.
    QString credit_note_number;
    std::optional<qint64> customer_id;
    // The customer and invoice as the dialog shows them, for the activity log.
    QString customer_shown;
    std::optional<qint64> invoice_id;
    QString invoice_shown;
    // The invoice the dialog was opened from, for the currency.
    std::optional<qint64> opened_from_invoice_id;
    // As typed, dd/mm/yyyy.
    QString credit_note_date;
    QString reason;
    QVector<DocumentLineInput> lines;
};

// The lines a new note proposes for an invoice: its own lines while nothing stands against it;
// otherwise one line for what is still outstanding ("Balance of invoice {number}", on the account
// of its largest line), so that the note does not credit more than is owed. Rows with the columns
// of `sales_invoice_lines` the dialog reads (`inventory_item_id`, `account_code`, `description`,
// `quantity`, `unit_price`).
Records proposed_credit_note_lines(DatabaseService& db, qint64 invoice_id);

// A stored note's lines, in the order they were entered, for its dialog.
Records load_credit_note_lines(DatabaseService& db, qint64 credit_note_id);

// The question to ask before a note linked to an invoice credits more than the invoice still owes
// (its total less its receipts and its other counted notes, by more than 0.01); empty when it
// does not.
QString credit_note_excess_question(DatabaseService& db, const CreditNoteInput& input);

// The checks in order, the first refusal winning: customer, at least one line, the date, the
// period lock of the new date (and of an edited note's stored date), an edited note that is no
// longer a draft, then the lines.
EntryCheck validate_credit_note(DatabaseService& db, const CreditNoteInput& input);

// The box to show: success, or why nothing was saved.
struct CreditNoteSaveResult : trade::DocumentSaveResult {
    qint64 credit_note_id = 0;
    QString credit_note_number;
    // Set when the note was applied and its invoice took a status.
    std::optional<QString> invoice_status;
    // Shown before the success: the note was saved but its journal could not be written.
    std::optional<UserMessage> warning;
    // Why the journal was not written; empty otherwise.
    QString journal_error;
};

// Saves the note once `validate_credit_note` passed it and `ask` had "Credit Note Exceeds
// Balance" (`credit_note_excess_question`) answered Yes, in one transaction: the header (a new
// note "Draft"), its lines, an edited note's journals re-dated (or removed when its invoice link
// went). A note linked to an invoice is then applied in a nested transaction: an invoice nothing
// has posted yet is posted first, as a receipt does; its journal, "Applied" and the invoice's
// status by the full rule with this note counted; when the invoice or the journal cannot be
// written that step alone is undone and the note stays a draft. The activity rows
// follow the commit, in `user_name`. Refusals and database errors give `ok` false with the
// message and leave the database as it was.
CreditNoteSaveResult save_credit_note(DatabaseService& db, const CreditNoteInput& input, const QString& user_name,
                                      const trade::SaveQuestion& ask = {});

}  // namespace sales
