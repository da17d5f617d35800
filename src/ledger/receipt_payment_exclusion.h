#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

class DatabaseService;

// Receipts and supplier payments write a journal (reference beginning "RCP" or "PAY") that
// already posts the bank account, and a bank line as well; this rule keeps such a bank line
// from being counted twice. Every reader of bank lines (postings, balances, revaluation, the
// general-ledger report) uses this one rule.
//
// A bank line is covered on an account code A when its description begins with "Receipt " or
// "Payment " (letter case ignored) and a journal of the same day whose reference begins with
// "RCP" or "PAY" has a line on A. When the word after "Receipt "/"Payment " is a document
// number (RCP-00007, PAY-00001), only that document's own journal covers it: its reference
// must also contain the number. Otherwise a bulk receipt's bank line, which has no journal of
// its own, would vanish whenever another receipt of that day posted to the same bank.
class ReceiptPaymentExclusion {
public:
    ReceiptPaymentExclusion() = default;

    // Reads the receipt and payment journals dated from `from_date` to `to_date` ("YYYY-MM-DD",
    // both included; an empty `from_date` means from the beginning) in one query. With
    // `account_code` set only their lines on that account are kept, which is all a caller needs
    // that asks about one account.
    static ReceiptPaymentExclusion load(DatabaseService& db, const QString& from_date,
                                        const QString& to_date,
                                        const QString& account_code = QString());

    // Whether a bank line of `date` with `description` is covered on `account_code`.
    bool is_covered(const QString& date, const QString& description,
                    const QString& account_code) const;

private:
    // Key: date and account code; value: the references of that day's receipt and payment
    // journals with a line on the account.
    QHash<QString, QStringList> references_;
};

// Whether a bank line's description can be covered at all: it begins with "Receipt " or
// "Payment ", letter case ignored.
bool is_receipt_or_payment_description(const QString& description);

// The document number named right after "Receipt " or "Payment " (letters, an optional hyphen,
// digits: RCP-00007), or an empty text when there is none.
QString receipt_payment_document_number(const QString& description);
