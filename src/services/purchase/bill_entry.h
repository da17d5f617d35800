#pragma once

#include "services/purchase/purchase_lines.h"
#include "services/trade_ledgers/document_save.h"
#include "documents/user_interaction.h"

#include <QString>
#include <QVector>

#include <optional>

class DatabaseService;

// Entering, editing and copying a supplier bill: the dialog's checks and the save.
namespace purchase {

struct BillInput {
    // Set when a stored bill is edited; absent for a new bill or a copy.
    std::optional<qint64> bill_id;
    // The number typed for a new bill or a copy; empty (or blanks) takes the next free one.
    QString bill_number;
    std::optional<qint64> supplier_id;
    // What the supplier list shows, named in the activity log when the supplier is not found.
    QString supplier_text;
    // As typed, dd/mm/yyyy.
    QString bill_date;
    QString due_date;
    // Stored as typed.
    QString reference;
    // Empty stores no attachment.
    QString attachment_path;
    QVector<DocumentLineInput> lines;
};

// The "Period Locked" text for a bill dated (dd/mm/yyyy as shown) in a closed period.
QString bill_period_locked_text(const QString& shown_date);

// Why a stored bill may not be edited: it is dated in a closed period, where its journal lies in
// the closed books. None when it may.
std::optional<UserMessage> bill_edit_refusal(DatabaseService& db, qint64 bill_id);

// The dialog's checks in order, the first refusal winning: supplier, at least one line, the bill
// date, the due date, due date not before the bill date, the period lock of the bill date and
// of an edited bill's stored date, then a move of an edited bill that payments or debit notes
// clear to a supplier of another currency. None when the input may be saved. Lines without a nominal
// code are not refused: the dialog asks (`nominal_code_required_text`).
std::optional<UserMessage> validate_bill(DatabaseService& db, const BillInput& input);

// Why nothing was saved, when not ok.
struct BillSaveResult : trade::DocumentSaveResult {
    qint64 bill_id = 0;
    QString bill_number;
};

// Saves the bill once `validate_bill` passed it and `ask` accepted lines without a nominal code
// (`missing_codes_accepted`), in one transaction: the bill
// row (new bills and copies "Outstanding"; an edit moves the bill's system journals to a new
// date), its lines on their resolved accounts, the bill journal written anew (at the kept rate
// once anything clears the bill, else at the rate of its date), an edited bill's status by the
// full status rule with what clears it set against the new figures, and the activity row "Bill
// Created" or "Bill Updated" in `user_name`. Any failure, the journal's included, leaves
// everything as it was and gives "Failed to save bill:".
BillSaveResult save_bill(DatabaseService& db, const BillInput& input, const QString& user_name,
                         const trade::SaveQuestion& ask = {});

}  // namespace purchase
