#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

class DatabaseService;

// Receipts and supplier payments and the journals that post them. A receipt has its journal
// when a journal's reference is its number, or begins "RCP-" and names the number with the
// digit boundary of reference_match.h (RCP-RCP-00007, never RCP-RCP-000070); payments alike
// with "PAY-". Everything here reads the book in a fixed number of statements.
namespace reports {

enum class SettlementKind { Receipt, Payment };

// Finds which of a set of document numbers a text names, letter case ignored, where the next
// character is not a digit. Built once for many texts: each text costs a few lookups per
// character, not one per number.
class DocumentNumberFinder {
public:
    explicit DocumentNumberFinder(const QStringList& numbers);
    // The numbers (lower case) that `text` contains.
    QStringList numbers_in(const QString& text) const;

private:
    QSet<QString> numbers_;
    QVector<int> lengths_;
    // The last characters of the numbers: only where one stands can a number end.
    QSet<QChar> last_characters_;
};

// A receipt (payment) without its journal, with what a repair needs to write one.
struct UnjournalledSettlement {
    qint64 id = 0;
    QString number;
    QString date;
    double amount = 0.0;
    QString currency;
    QVariant exchange_rate;
    // The bank account's chart code; empty when it has none or there is no bank account.
    QString bank_code;
    // The invoice (bill) it settles; id 0 for a payment on account.
    qint64 document_id = 0;
    QString document_number;
    QString document_currency;
    QString document_date;
    QVariant document_rate;
};

// Those without a journal, by date then id.
QVector<UnjournalledSettlement> settlements_without_journal(DatabaseService& db, SettlementKind kind);

// "RCP-" or "PAY-".
QString settlement_journal_prefix(SettlementKind kind);

}  // namespace reports
