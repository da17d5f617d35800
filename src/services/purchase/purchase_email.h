#pragma once

#include "net/document_email.h"
#include "storage/sqlite_connection.h"

#include <QImage>
#include <QString>

#include <optional>

class DatabaseService;
class QIODevice;

// What the purchase e-mails say: the purchase order, the debit note and the receipt of a
// supplier payment, each with the placeholders of its template and its built-in texts. Amounts
// carry the document currency's sign (the receipt its bill's).
namespace purchase {

struct PurchaseDocument;

struct SupplierAddress {
    QString email;
    QString name;
};
// None when the supplier is missing or has no e-mail address.
std::optional<SupplierAddress> supplier_address(DatabaseService& db, const QVariant& supplier_id);

// The e-mail of an order or a note, without attachments; `company_name` as the preview has it.
DocumentEmail purchase_order_email(const PurchaseDocument& po, const SupplierAddress& to, const QString& company_name);
DocumentEmail debit_note_email(const PurchaseDocument& note, const SupplierAddress& to, const QString& company_name);

// A supplier payment as its receipt shows it.
struct PaymentReceipt {
    QString payment_number;
    QString bill_number;
    QString supplier_name;
    double amount = 0.0;
    QString payment_date;  // dd/mm/yyyy
    QString payment_method;
    QString reference;
    QString bank_account;  // "{name} ({number})", the name alone without a number; empty without one
    QString symbol;        // the bill's currency sign
    QString company_name;
    QString company_address;
    QString company_email;
    QImage logo;
};
// From the payment record the payment dialog builds and the paid bill (`id`).
PaymentReceipt load_payment_receipt(DatabaseService& db, const Record& payment, const Record& bill);

DocumentEmail payment_receipt_email(const PaymentReceipt& receipt, const SupplierAddress& to);

// "Payment_Receipt_{number}.pdf", the number kept to safe characters ("N/A" when missing).
QString payment_receipt_file_name(const PaymentReceipt& receipt);
// Throws std::runtime_error when the PDF cannot be painted.
void write_payment_receipt_pdf(const PaymentReceipt& receipt, QIODevice& device);

}  // namespace purchase
