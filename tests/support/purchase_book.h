#pragma once

#include "support/sales_book.h"

#include <QString>
#include <QVariant>
#include <QVector>

namespace testing_support {

// The book of SalesBook (its chart with 2045 Suspense, catalogue items, the year-end closing)
// with a purchase ledger on top: suppliers, bills, payments, debit notes and purchase orders
// written row by row as the purchase ledger stores them, the postings included.
class PurchaseBook : public SalesBook {
public:
    struct BillLine {
        QString account_code;  // empty stores a line without a code
        double quantity = 1.0;
        double unit_price = 0.0;
        QString description = QStringLiteral("Goods");
        QVariant inventory_item_id = QVariant();
    };

    qint64 add_supplier(const QString& code, const QString& name, const QString& currency = QStringLiteral("GBP"),
                        bool active = true);
    // An "Outstanding" bill due 30 days on; total and subtotal are the lines' sum. No journal.
    qint64 add_bill(const QString& number, qint64 supplier_id, const QString& date, const QVector<BillLine>& lines,
                    const QString& currency = QStringLiteral("GBP"), const QString& status = QStringLiteral("Outstanding"));
    // A payment of a bill from a bank account as the purchase ledger records it: the payment row
    // (the bill's currency, `rate` stored), its "PAY-" journal (Dr creditors at the bill's rate,
    // the stored rate of its currency on its date; Cr the bank's chart code at `rate`; the
    // difference to 2044 as "FX Gain/Loss on Payment {number}") and its bank line, in the bank's
    // currency (taken to be the bill's), with its running balance.
    qint64 add_payment(qint64 bill_id, const QString& number, const QString& date, double amount,
                       qint64 bank_account_id, double rate = 1.0);
    // A debit note on the bill with one line; an "Applied" note gets its journal (Dr creditors,
    // Cr the line's account), described as the ledger describes it.
    qint64 add_debit_note(qint64 bill_id, const QString& number, const QString& date, double amount,
                          const QString& account_code, const QString& status = QStringLiteral("Applied"),
                          bool deleted = false);
    // A purchase order; `converted_to_bill_id` null leaves it unconverted.
    qint64 add_purchase_order(const QString& number, qint64 supplier_id, const QString& date,
                              const QString& status = QStringLiteral("Draft"),
                              const QVariant& converted_to_bill_id = QVariant(), bool deleted = false);

    Record bill(qint64 bill_id);
    // The lines of the journals carrying `reference`, one text each: account, debit, credit (as
    // stored, "12.0" or "8.008") and description, separated by blanks.
    QStringList journal_text(const QString& reference);
};

}  // namespace testing_support
