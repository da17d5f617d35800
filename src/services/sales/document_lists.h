#pragma once

#include "storage/sqlite_connection.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>
#include <utility>

class DatabaseService;

// The Estimates and Credit Notes tabs' rules: what each list reads, how its search and dates
// narrow it, and the load-time repair of missing credit-note journals.
namespace sales {

// The date range of a list's "Enable Filters": only while ticked and both fields hold ten
// characters that read as dd/mm/yyyy; "YYYY-MM-DD" ends, both included. Otherwise none applies.
std::optional<std::pair<QString, QString>> typed_date_range(bool filters_enabled, const QString& date_from,
                                                            const QString& date_to);

// "{code} - {name}", or the name alone when the customer has no code.
QString customer_shown(const QString& code, const QString& name);

// One row of the credit-note list. The total is in the note's currency.
struct CreditNoteListEntry {
    qint64 id = 0;
    QString credit_note_number;
    std::optional<qint64> invoice_id;
    QString invoice_number;
    qint64 customer_id = 0;
    QString customer_name;
    QString customer_code;
    QString credit_note_date;  // as stored
    QString reference;
    double total = 0.0;
    QString currency;  // as stored, may be empty
    QString status;    // as stored, may be empty
};

// The credit notes not deleted, newest date first and then highest id first, with their
// customers and invoices; one query.
QVector<CreditNoteListEntry> load_credit_note_list(DatabaseService& db);

// The positions in `entries` that pass, in their order: the search (trimmed, letter case
// ignored) in the number, invoice number, customer name and code and stored date; the dates by
// `typed_date_range`.
QVector<int> filter_credit_note_list(const QVector<CreditNoteListEntry>& entries, const QString& search,
                                     bool filters_enabled, const QString& date_from, const QString& date_to);

// The status a row shows: the stored one, "Draft" when empty.
QString credit_note_shown_status(const QString& stored_status);

// The row's buttons by status.
enum class CreditNoteActions {
    // "Preview" and the padlock.
    Locked,
    // "Edit" disabled, "Preview", "Reverse".
    Applied,
    // "Edit", "Preview", "Apply".
    DraftLinked,
    // "Edit", "Preview".
    Editable,
};
CreditNoteActions credit_note_actions(const CreditNoteListEntry& entry);

// An imported "Credited" reads as "Applied".
bool is_applied_credit_note_status(const QString& status);

// How many missing credit-note journals one load writes; the next load writes the next ones.
inline constexpr int credit_note_repair_limit = 50;

struct CreditNoteRepairResult {
    int written = 0;
    // Numbers of the notes left alone because their date lies in a closed period.
    QStringList locked;
};

// Writes the journals that applied credit notes lack: a note not deleted, linked to an
// invoice, under no journal's reference, not "Reversed", and "Applied" or "Credited" (or not
// "Draft" while its invoice is "Credited" or "Paid/CN"). At most `limit` of them, each in its
// own transaction through the credit-note journal writer; one dated in a closed period is
// skipped with a console "Warning:" line, one that cannot be written is passed over. Database
// errors of the selection reach the caller.
CreditNoteRepairResult repair_credit_note_journals(DatabaseService& db, int limit = credit_note_repair_limit);
// The credit-note list's loads run it once per opening of the file (repair_once_this_opening).
inline const QString credit_note_journal_repair = QStringLiteral("sales credit note journals");

// One row of the estimate list. The total is in the estimate's currency.
struct EstimateListEntry {
    qint64 id = 0;
    QString estimate_number;
    qint64 customer_id = 0;
    QString customer_name;
    QString customer_code;
    QString estimate_date;  // as stored
    QString expiry_date;
    QString reference;
    double total = 0.0;
    // The estimate's, else the customer's, else "GBP".
    QString currency;
    QString status;  // as stored
    std::optional<qint64> converted_to_invoice_id;
    QString converted_invoice_number;
    QString attachment_path;
};

// The estimates not deleted, newest estimate date first and then highest id first; one query.
QVector<EstimateListEntry> load_estimate_list(DatabaseService& db);

// The search (number, customer name and code, stored date) and the dates, as for credit notes.
QVector<int> filter_estimate_list(const QVector<EstimateListEntry>& entries, const QString& search,
                                  bool filters_enabled, const QString& date_from, const QString& date_to);

// Converted: the status is "Converted" or an invoice is linked. Converted estimates are no
// longer edited, deleted or converted.
bool is_converted_estimate(const QString& status, const QVariant& converted_to_invoice_id);
bool is_converted_estimate(const EstimateListEntry& entry);

// "Converted → {invoice number}" for a "Converted" estimate whose invoice is known; else the
// stored status.
QString estimate_shown_status(const EstimateListEntry& entry);

// The sign before a listed estimate's total: the document sign (`CurrencySymbols`), with a
// blank after it when that is the bare code of a currency without symbol.
QString estimate_list_sign(const QString& currency, const QString& document_sign);

// The record the dialogs and later operations take for a listed document: every column of its
// row with the customer's name and code (and the invoice's number). Empty when it is gone.
Record load_credit_note_record(DatabaseService& db, qint64 credit_note_id);
Record load_estimate_record(DatabaseService& db, qint64 estimate_id);

}  // namespace sales

// Only values and implicitly shared texts: vectors of entries move them as raw memory.
Q_DECLARE_TYPEINFO(sales::CreditNoteListEntry, Q_MOVABLE_TYPE);
Q_DECLARE_TYPEINFO(sales::EstimateListEntry, Q_MOVABLE_TYPE);
