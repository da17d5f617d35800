#pragma once

#include "services/trade_ledgers/document_entry.h"
#include "services/trade_ledgers/document_save.h"
#include "storage/sqlite_connection.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

class DatabaseService;
class ExchangeRateService;

// Entering and editing a sales invoice: what the dialog offers, its checks and the save.
namespace sales {

using CustomerChoice = trade::PartyChoice;

using trade::AccountChoice;

// Active customers by code.
QVector<CustomerChoice> load_invoice_customers(DatabaseService& db);
// The nominal codes a sales line may take: active "Income" accounts by code.
QVector<AccountChoice> load_income_accounts(DatabaseService& db);

using trade::DocumentLineInput;

struct InvoiceInput {
    // Set when an invoice is edited; absent for a new invoice or a copy.
    std::optional<qint64> invoice_id;
    // The number shown for a new invoice or a copy; empty takes the next free one.
    QString invoice_number;
    std::optional<qint64> customer_id;
    // As typed, dd/mm/yyyy.
    QString invoice_date;
    QString due_date;
    QString reference;
    QVector<DocumentLineInput> lines;
};

// A refusal of the input: the title and text of the warning.
struct EntryCheck {
    bool ok = true;
    QString title;
    QString message;

    static EntryCheck refused(const QString& title, const QString& message) { return {false, title, message}; }
};

inline const QString period_locked_title = QStringLiteral("Period Locked");
// The refusal of an invoice date in a closed period, for saving and for posting an invoice.
extern const QString invoice_period_locked_text;

// Why an invoice may not be edited: posted and dated in a closed period (its journal lies in
// the closed books). An unposted draft may be moved out. Empty when it may.
QString invoice_edit_refusal(DatabaseService& db, qint64 invoice_id);

// The dialog's checks in order, the first refusal winning: customer, at least one line, both
// dates, due date not before the invoice date, every description, every nominal code, the
// period lock of the new date and of an edited invoice's posted date, then a move of an edited
// invoice that receipts or credit notes clear to a customer of another currency.
EntryCheck validate_invoice(DatabaseService& db, const InvoiceInput& input);

// The message when the save was refused (a warning) or failed (critical); nothing was stored
// then.
struct InvoiceSaveResult : trade::DocumentSaveResult {
    qint64 invoice_id = 0;
    QString invoice_number;
};

// The rate an edited invoice keeps: its posting rate once it is posted or anything clears it
// (what cleared it cleared at that rate); none while it may take the rate of its date.
std::optional<double> kept_invoice_rate(DatabaseService& db, qint64 invoice_id);

// Saves the invoice after `validate_invoice` passed it, in one transaction: header and lines (new
// invoices "Draft"; an edit keeps its estimate link, moves its system journals with its date and
// keeps `kept_invoice_rate`), the journal written anew for an "Invoiced" invoice or an edited one
// a journal carries, and an edited invoice's status by the full status rule with what clears it
// set against the new figures. A refusal or failure leaves nothing written. The activity row
// "Invoice Created" or "Invoice Updated" in `user_name` follows the commit. A new or re-rated
// foreign invoice's rate comes from `exchange_rate_for_date`, asking the rate service once more
// when that gives exactly 1.0.
InvoiceSaveResult save_invoice(DatabaseService& db, const InvoiceInput& input, ExchangeRateService* rate_service,
                               const QString& user_name);

}  // namespace sales
