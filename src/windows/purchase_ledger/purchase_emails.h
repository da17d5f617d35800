#pragma once

#include "services/purchase/purchase_documents.h"
#include "services/purchase/purchase_email.h"
#include "storage/sqlite_connection.h"

#include <QString>

#include <optional>

class PurchaseLedgerContext;

// The purchase e-mails: orders, debit notes and payment receipts with their PDFs, each
// reporting itself. The PDFs are made in a private folder that goes when the attempt ends,
// sent or not.
class PurchaseEmails {
public:
    explicit PurchaseEmails(PurchaseLedgerContext& context) : context(context) {}

    void send_po_email(const purchase::PurchaseDocument& po);
    // A linked "Draft" note is applied after a successful send.
    void send_debit_note_email(const purchase::PurchaseDocument& debit_note);
    // The payment dialog's receipt.
    void send_payment_receipt_email(const Record& payment_data, const Record& bill);
    std::optional<QString> export_payment_receipt_pdf(const purchase::PaymentReceipt& receipt, const QString& folder);

private:
    PurchaseLedgerContext& context;
};
