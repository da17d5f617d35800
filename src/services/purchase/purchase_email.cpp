/*
 * Builds the purchase e-mails and fills in the receipt PDF of a supplier payment. An order or a
 * debit note arrives loaded as a PurchaseDocument, while a payment is gathered by
 * load_payment_receipt, whose result serves both payment_receipt_email and
 * write_payment_receipt_pdf, so the mail and its attachment draw on the same values. The e-mail
 * builders need a SupplierAddress, which supplier_address yields only for a supplier that can be
 * written to. The database is only read, and the builders neither send nor attach anything.
 */
#include "services/purchase/purchase_email.h"

#include "core/amount_text.h"
#include "core/file_paths.h"
#include "documents/document_pdf.h"
#include "documents/payment_receipt_pdf.h"
#include "services/purchase/purchase_documents.h"
#include "services/trade_ledgers/document_company.h"
#include "storage/database.h"
#include "storage/money.h"
#include "storage/record_text.h"

#include <QStringList>

namespace purchase {

namespace {

// The test trims but the result does not: "  " becomes "N/A", while " 12 " comes back with its
// spaces.
QString or_na(const QString& value) { return value.trimmed().isEmpty() ? QStringLiteral("N/A") : value; }

// A stored date with "-" as dd/mm/yyyy; anything else as stored; nothing as "N/A".
QString email_date(const Record& record, const char* key) { return trade::document_date(record.value(QString::fromLatin1(key))); }

}  // namespace

// A returned address has a non-empty, trimmed `email`, so the builders below use it without
// checking. The name may still be empty.
std::optional<SupplierAddress> supplier_address(DatabaseService& db, const QVariant& supplier_id)
{
    // In SQL `id = NULL` matches no row, so a null id is answered without a query.
    if (supplier_id.isNull())
        return std::nullopt;
    // IFNULL makes a NULL column read as empty text, so the check below handles NULL, empty and
    // blank addresses alike.
    const Records rows =
        db.query(QStringLiteral("SELECT IFNULL(email, '') AS email, IFNULL(name, '') AS name FROM suppliers WHERE id = ?"),
                 {supplier_id});
    if (rows.isEmpty() || field_text(rows.first(), "email").trimmed().isEmpty())
        return std::nullopt;
    return SupplierAddress{field_text(rows.first(), "email").trimmed(), field_text(rows.first(), "name")};
}

// The dates and the total are formatted once and go into both the placeholders and the built-in
// body, so a mail made from either shows the same figures.
DocumentEmail purchase_order_email(const PurchaseDocument& po, const SupplierAddress& to, const QString& company_name)
{
    const QString po_date = email_date(po.header, "po_date");
    const QString expected = email_date(po.header, "expected_date");
    const QString total = format_money(po.total, po.symbol);
    DocumentEmail email;
    email.to = to.email;
    email.template_type = QStringLiteral("purchase_order");
    // The keys are the names a template refers to, so renaming one leaves that reference without a
    // value. `customer_name` is the addressee, here the supplier.
    email.placeholders = {{QStringLiteral("customer_name"), to.name},       {QStringLiteral("company_name"), company_name},
                          {QStringLiteral("po_number"), po.number},         {QStringLiteral("po_date"), po_date},
                          {QStringLiteral("expected_date"), expected},      {QStringLiteral("total_amount"), total}};
    email.subject = QStringLiteral("Purchase Order ") + po.number + QStringLiteral(" from ") + company_name;
    // Each list entry is one line of the mail and an empty QString is a blank line. Pieces joined
    // with + stay on the same line, so the commas decide the layout.
    email.body = QStringList{QStringLiteral("Dear ") + to.name + QLatin1Char(','), QString(),
                             QStringLiteral("Please find attached purchase order ") + po.number +
                                 QStringLiteral(" dated ") + po_date + QLatin1Char('.'),
                             QString(), QStringLiteral("Expected Date: ") + expected,
                             QStringLiteral("Total Amount: ") + total, QString(), QStringLiteral("Best regards,"),
                             company_name}
                     .join(QLatin1Char('\n'));
    return email;
}

// Works as purchase_order_email does, with the linked bill added. The addressee's name goes in
// twice, so a template may use either `customer_name` or `supplier_name`.
DocumentEmail debit_note_email(const PurchaseDocument& note, const SupplierAddress& to, const QString& company_name)
{
    const QString date = email_date(note.header, "debit_note_date");
    const QString total = format_money(note.total, note.symbol);
    // Kept as stored rather than passed through or_na at once, because the two uses differ when it
    // is empty: the placeholder says "N/A", the body leaves the text out.
    const QString bill_number = field_text(note.header, "bill_number");
    DocumentEmail email;
    email.to = to.email;
    email.template_type = QStringLiteral("debit_note");
    email.placeholders = {{QStringLiteral("customer_name"), to.name},
                          {QStringLiteral("supplier_name"), to.name},
                          {QStringLiteral("company_name"), company_name},
                          {QStringLiteral("debit_note_number"), note.number},
                          {QStringLiteral("debit_note_date"), date},
                          {QStringLiteral("bill_number"), or_na(bill_number)},
                          {QStringLiteral("total_amount"), total}};
    email.subject = QStringLiteral("Debit Note ") + note.number + QStringLiteral(" from ") + company_name;
    // Without a bill number its entry is an empty string, not a missing one, so two blank lines
    // stand between the total and the closing.
    email.body = QStringList{QStringLiteral("Dear ") + to.name + QLatin1Char(','), QString(),
                             QStringLiteral("Please find attached debit note ") + note.number + QStringLiteral(" dated ") +
                                 date + QLatin1Char('.'),
                             QString(), QStringLiteral("Total Amount: ") + total,
                             bill_number.isEmpty() ? QString() : QStringLiteral("Bill Number: ") + bill_number, QString(),
                             QStringLiteral("Best regards,"), company_name}
                     .join(QLatin1Char('\n'));
    return email;
}

// Starts from the payment record and adds what that record refers to only by id: the supplier's
// name, the bank account and the bill's currency. A lookup that finds no row leaves its text empty
// or falls back; it does not stop the receipt. Of `bill` only the `id` is used, as the bill number
// shown is the payment's own.
PaymentReceipt load_payment_receipt(DatabaseService& db, const Record& payment, const Record& bill)
{
    PaymentReceipt receipt;
    receipt.payment_number = field_text(payment, "payment_number");
    receipt.bill_number = field_text(payment, "bill_number");
    receipt.amount = payment.value(QStringLiteral("amount")).toDouble();
    receipt.payment_date = trade::document_date(payment.value(QStringLiteral("payment_date")));
    receipt.payment_method = field_text(payment, "payment_method");
    receipt.reference = field_text(payment, "reference");
    const Records supplier =
        db.query(QStringLiteral("SELECT name FROM suppliers WHERE id = ?"), {payment.value(QStringLiteral("supplier_id"))});
    if (!supplier.isEmpty())
        receipt.supplier_name = field_text(supplier.first(), "name");
    // A payment without a bank account keeps the text empty. Otherwise name "Current" and number "
    // 1234 " give "Current (1234)", and a blank number gives just "Current".
    if (!payment.value(QStringLiteral("bank_account_id")).isNull()) {
        const Records bank = db.query(QStringLiteral("SELECT name, IFNULL(account_number, '') AS account_number "
                                                     "FROM bank_accounts WHERE id = ?"),
                                      {payment.value(QStringLiteral("bank_account_id"))});
        if (!bank.isEmpty()) {
            receipt.bank_account = field_text(bank.first(), "name");
            if (!field_text(bank.first(), "account_number").trimmed().isEmpty())
                receipt.bank_account += QStringLiteral(" (") + field_text(bank.first(), "account_number").trimmed() +
                                        QLatin1Char(')');
        }
    }
    QString currency;
    // A bill record without an `id` skips the query, which leaves `currency` empty and leads to
    // the home currency below.
    if (bill.contains(QStringLiteral("id"))) {
        // NULLIF turns a blank currency into NULL so that COALESCE moves on: a bill with "  " and
        // a supplier with "EUR" give "EUR". The LEFT JOIN keeps the bill's row, and so its
        // currency, even when the supplier is gone.
        const Records rows = db.query(
            QStringLiteral("SELECT COALESCE(NULLIF(TRIM(b.currency), ''), NULLIF(TRIM(s.currency), ''), '') AS currency "
                           "FROM purchase_bills b LEFT JOIN suppliers s ON s.id = b.supplier_id WHERE b.id = ?"),
            {bill.value(QStringLiteral("id"))});
        if (!rows.isEmpty())
            currency = field_text(rows.first(), "currency");
    }
    // The last step of the fallback: the bill's currency, its supplier's, then the home currency.
    receipt.symbol = currency_symbol(db, currency.isEmpty() ? home_currency(db) : currency);
    // The company's details and logo are copied into the receipt, so the mail and the PDF can be
    // made from it without the database.
    const trade::DocumentCompany company = trade::load_document_company(db, 0, 0);
    receipt.company_name = company.company_name;
    receipt.company_address = company.company_address;
    receipt.company_email = company.company_email;
    receipt.logo = document_pdf::load_logo(company.logo_data, company.logo_path);
    return receipt;
}

// Expects a receipt filled by load_payment_receipt: the date is already display text and is
// inserted as it stands, while the amount is still a number and gets its sign here.
DocumentEmail payment_receipt_email(const PaymentReceipt& receipt, const SupplierAddress& to)
{
    const QString amount = format_money(receipt.amount, receipt.symbol);
    const QString reference = or_na(receipt.reference);
    DocumentEmail email;
    email.to = to.email;
    email.template_type = QStringLiteral("payment_receipt");
    // `payment_number` and `receipt_number` carry the same value, since a receipt has no number
    // apart from its payment's.
    email.placeholders = {{QStringLiteral("customer_name"), to.name},
                          {QStringLiteral("supplier_name"), to.name},
                          {QStringLiteral("company_name"), receipt.company_name},
                          {QStringLiteral("payment_number"), receipt.payment_number},
                          {QStringLiteral("receipt_number"), receipt.payment_number},
                          {QStringLiteral("bill_number"), receipt.bill_number},
                          {QStringLiteral("payment_amount"), amount},
                          {QStringLiteral("payment_date"), receipt.payment_date},
                          {QStringLiteral("payment_method"), receipt.payment_method},
                          {QStringLiteral("reference"), reference}};
    email.subject =
        QStringLiteral("Payment Receipt ") + receipt.payment_number + QStringLiteral(" from ") + receipt.company_name;
    // The rows are fixed, so an empty value still leaves its label in the mail; only the reference
    // is replaced by "N/A".
    email.body = QStringList{QStringLiteral("Dear ") + to.name + QLatin1Char(','),
                             QString(),
                             QStringLiteral("Thank you for your payment. This is a confirmation of payment received."),
                             QString(),
                             QStringLiteral("Payment Number: ") + receipt.payment_number,
                             QStringLiteral("Bill Number: ") + receipt.bill_number,
                             QStringLiteral("Payment Amount: ") + amount,
                             QStringLiteral("Payment Date: ") + receipt.payment_date,
                             QStringLiteral("Payment Method: ") + receipt.payment_method,
                             QStringLiteral("Reference: ") + reference,
                             QString(),
                             QStringLiteral("Please find attached payment receipt."),
                             QString(),
                             QStringLiteral("Best regards,"),
                             receipt.company_name}
                     .join(QLatin1Char('\n'));
    return email;
}

QString payment_receipt_file_name(const PaymentReceipt& receipt)
{
    // The leading :: selects the global function of the same name, which takes the bare number
    // instead of a receipt.
    return ::payment_receipt_file_name(receipt.payment_number);
}

// Translates the receipt into the general PaymentReceiptPdf, which takes its labels as data:
// "Payment To" and "Bill Number" are what make it a supplier's receipt. The painting is left to
// the global function of the same name.
void write_payment_receipt_pdf(const PaymentReceipt& r, QIODevice& device)
{
    PaymentReceiptPdf pdf;
    pdf.party_label = QStringLiteral("Payment To");
    pdf.party_name = r.supplier_name;
    pdf.receipt_number = r.payment_number;
    pdf.payment_date = r.payment_date;
    pdf.document_label = QStringLiteral("Bill Number");
    pdf.document_number = or_na(r.bill_number);
    pdf.payment_method = r.payment_method;
    // The PDF takes the amount as finished text, formatted with the same call as in
    // payment_receipt_email, so both show it alike.
    pdf.amount = format_money(r.amount, r.symbol);
    pdf.bank_account = r.bank_account;
    pdf.reference = r.reference;
    pdf.company_name = r.company_name;
    pdf.company_address = r.company_address;
    pdf.company_email = r.company_email;
    pdf.logo = r.logo;
    ::write_payment_receipt_pdf(pdf, device);
}

}  // namespace purchase
