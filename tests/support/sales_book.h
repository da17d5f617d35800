#pragma once

#include "support/ledger_book.h"

#include <QString>
#include <QVariant>
#include <QVector>

namespace testing_support {

// The small book of LedgerBook with a sales ledger on top: account 2045 Suspense (Admin
// Expenses) is added after the standard chart, and customers, catalogue items and invoices
// are written row by row as the sales ledger stores them.
class SalesBook : public LedgerBook {
public:
    struct InvoiceLine {
        QString account_code;  // empty stores a line without a code
        double quantity = 1.0;
        double unit_price = 0.0;
        QString description = QStringLiteral("Work");
        QVariant inventory_item_id = QVariant();
    };

    SalesBook();

    static QString suspense() { return QStringLiteral("2045"); }

    qint64 add_customer(const QString& code, const QString& name, const QString& currency = QStringLiteral("GBP"),
                        bool active = true);
    // `type` is "Product" or "Service".
    qint64 add_item(const QString& code, const QString& name, const QString& type, double unit_price,
                    const QString& account_code, const QString& description = QString());
    // Header total and subtotal are the sum of the lines.
    qint64 add_invoice(const QString& number, qint64 customer_id, const QString& date,
                       const QVector<InvoiceLine>& lines, const QString& currency = QStringLiteral("GBP"),
                       double exchange_rate = 1.0, const QString& status = QStringLiteral("Draft"));
    // A credit note of `total` against the invoice (its customer), without lines or journal.
    qint64 add_credit_note(qint64 invoice_id, const QString& number, const QString& date, double total,
                           const QString& status = QStringLiteral("Applied"),
                           const QString& currency = QStringLiteral("GBP"), bool deleted = false);
    // A receipt row of the invoice's customer; `invoice_id` 0 stores none (money on account, then
    // of the first customer), `bank_account_id` 0 no bank account.
    qint64 add_receipt(qint64 invoice_id, const QString& number, const QString& date, double amount,
                       const QString& currency = QStringLiteral("GBP"), qint64 bank_account_id = 0);
    // A receipt of the invoice into a bank account as the sales ledger records it: the row (the
    // invoice's currency, `rate` stored), the journal "RCP-{number}" (Dr the bank's chart code the
    // amount at `rate`, Cr debtors at the invoice's stored rate, the difference to 2044 as "FX
    // Gain/Loss on Receipt {number}") and the bank line "Receipt {number} - Invoice {invoice}" on
    // the debtors, in the bank's currency (taken to be the invoice's), balances recomputed.
    qint64 add_bank_receipt(qint64 invoice_id, const QString& number, const QString& date, double amount,
                            qint64 bank_account_id, double rate = 1.0);
    // The bank line whose description begins "Receipt {number}" ("Payment {number}").
    Record bank_line_of(const QString& number);
    // Closes the books on `date` (a year-end closing row, without its journal).
    void close_year(const QString& date);

    Record invoice(qint64 invoice_id);
    // The lines of every journal carrying `reference`, in the order written.
    Records journal_lines(const QString& reference);
    qint64 journal_count(const QString& reference);
};

}  // namespace testing_support
