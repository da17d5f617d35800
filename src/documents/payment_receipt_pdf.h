#pragma once

#include <QImage>
#include <QString>

class QIODevice;

// The one-page payment receipt both ledgers send: the green "PAYMENT RECEIPT" title beside the
// company, who paid or was paid, the receipt's details and a boxed table of method, amount, bank
// account and reference. Texts are given as they show and are escaped here.
struct PaymentReceiptPdf {
    QString party_label;  // "Payment From" (a customer) or "Payment To" (a supplier)
    QString party_name;
    QString receipt_number;
    QString payment_date;
    QString document_label;   // "Invoice Number" or "Bill Number"
    QString document_number;  // no line when empty
    QString payment_method;
    QString amount;        // with its sign
    QString bank_account;  // no row when empty
    QString reference;     // no row when blank
    QString company_name;
    QString company_address;
    QString company_email;
    QImage logo;
};

// "Payment_Receipt_{number}.pdf", the number kept to safe characters ("N/A" when missing).
QString payment_receipt_file_name(const QString& receipt_number);

// Throws std::runtime_error when the PDF cannot be painted.
void write_payment_receipt_pdf(const PaymentReceiptPdf& receipt, QIODevice& device);
