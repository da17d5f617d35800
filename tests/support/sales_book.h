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
    // Closes the books on `date` (a year-end closing row, without its journal).
    void close_year(const QString& date);

    Record invoice(qint64 invoice_id);
    // The lines of every journal carrying `reference`, in the order written.
    Records journal_lines(const QString& reference);
    qint64 journal_count(const QString& reference);
};

}  // namespace testing_support
