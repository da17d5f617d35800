#pragma once

#include <QDate>
#include <QString>
#include <QtGlobal>

class DatabaseService;

namespace testing_support {

// The shape of a generated book: a small trading company over some years, journals in date
// order as they are entered. The mix follows the program's own writers: sales invoices and
// purchase bills (system journals), receipts and supplier payments with their own bank lines
// (which the receipt-and-payment exclusion covers), bulk receipts with a bank line and no
// journal, inter-bank transfers, manual journals, plain bank lines, and a year-end closing
// journal at each year end. A third of the bank lines are on a dollar account with a rate for
// every day. The same seed gives the same book.
struct GeneratedBookShape {
    int journals = 1500;
    int bank_lines = 750;
    QDate first_day = QDate(2023, 1, 1);
    QDate last_day = QDate(2025, 12, 31);
    quint32 seed = 20261214;
    // Also the documents behind the journals, as the ledgers store them: customers and
    // suppliers, invoices and bills with their lines, receipts and payments. The journals and
    // bank lines are the same either way.
    bool documents = false;
};

struct GeneratedBookCounts {
    qint64 journals = 0;
    qint64 journal_lines = 0;
    qint64 bank_lines = 0;
    qint64 dollar_bank_lines = 0;
    qint64 covered_bank_lines = 0;  // receipt and payment lines that their own journal covers
    qint64 rates = 0;
    qint64 invoices = 0;
    qint64 bills = 0;
};

// Chart codes of the generated book's bank accounts.
struct GeneratedBookCodes {
    static QString pound_bank() { return QStringLiteral("5010"); }
    static QString dollar_bank() { return QStringLiteral("5020"); }
    static QString savings_bank() { return QStringLiteral("5030"); }
};

// Fills `db` (a fresh database with the default chart) in one transaction.
GeneratedBookCounts generate_book(DatabaseService& db, const GeneratedBookShape& shape = {});

}  // namespace testing_support
