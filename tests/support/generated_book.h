#pragma once

#include <QDate>
#include <QString>
#include <QtGlobal>

class DatabaseService;

namespace testing_support {

// The shape of a generated book: a small trading company over some years, entered the way a
// real book often is: many journals typed in days or months after their date, or imported,
// so that their ids follow the order of entry and not their dates. Two thirds of the journals
// are the user's own (manual journals, shown on the journals page with its hide switch on);
// one third the program's (sales invoices and purchase bills, receipts and supplier payments
// with their own bank lines, which the receipt-and-payment exclusion covers, and inter-bank
// transfers). Bulk receipts add a bank line without a journal, plain bank lines fill the rest,
// and a year-end closing journal closes each year. The current account holds the most bank
// lines (about 46%), the dollar account a third, with a rate for every day. The same seed
// gives the same book.
struct GeneratedBookShape {
    int journals = 1500;
    int bank_lines = 750;
    QDate first_day = QDate(2023, 1, 1);
    QDate last_day = QDate(2025, 12, 31);
    quint32 seed = 20261214;
    // Also the documents behind the journals, as the ledgers store them: customers and
    // suppliers, invoices and bills with their lines, receipts and payments, and draft invoices
    // and bills (no journal) up to 30% and 25% of the journals' number. The journals and bank
    // lines are the same either way.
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

// Fills `db` (a fresh database with the default chart), committing every few thousand entries.
GeneratedBookCounts generate_book(DatabaseService& db, const GeneratedBookShape& shape = {});

// The book as an older version left it, without the kept day totals of its journals and bank
// lines: its next opening counts them again, in steps a slow clock sees told.
void drop_kept_totals(DatabaseService& db);

}  // namespace testing_support
