#pragma once

#include <QString>
#include <QtGlobal>

#include <string>
#include <string_view>
#include <vector>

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
//
// The reader that streams the journals hands over the lines of the receipt and payment journals
// (receipt_payment_utf8::is_journal_reference), with the day as a key of `DayKeys` and the account as a number of its own
// choosing (an `AccountCodeTable` number, or 0 when it asks about one account only).
class ReceiptPaymentExclusion {
public:
    // Room for about this many journals, so that a large book's pass does not grow the lists
    // row by row.
    void reserve(size_t journals);
    // Forgets every journal, keeping the room made for them for the next pass.
    void clear();
    // A receipt or payment journal's reference (UTF-8); the number it returns goes with its lines.
    int add_reference(std::string_view reference);
    void add_journal_line(int day_key, int account, int reference);

    // Whether a bank line of the day with the UTF-8 `description` is covered on the account.
    // Constant time however many receipts a day has: the answers are filed, before the first
    // question, under the day, the account and each document number a reference can name.
    bool is_covered(int day_key, int account, std::string_view description) const;

private:
    static quint64 _key(int day_key, int account)
    {
        return (quint64(static_cast<quint32>(day_key)) << 32) | static_cast<quint32>(account);
    }
    std::string_view _text(int reference) const
    {
        const Reference& r = references_[static_cast<size_t>(reference)];
        return std::string_view(texts_).substr(r.offset, r.size);
    }
    void _build() const;
    void _file(quint64 day_account, std::string_view digits, int line) const;
    // Whether filed line `line` answers the question: its day and account, and a reference that
    // names the number (any reference for an empty number).
    bool _answers(int line, quint64 day_account, std::string_view number) const;

    // The references' bytes stand one after another in `texts_`: a book has tens of thousands.
    struct Reference {
        size_t offset = 0;
        size_t size = 0;
        bool ascii = true;  // plain ASCII is filed by its numbers, anything else asked through QString
    };
    std::string texts_;
    std::vector<Reference> references_;
    // Day and account with the reference of a receipt or payment journal that has a line on the
    // account that day.
    std::vector<std::pair<quint64, int>> lines_;

    // Filed before the first question (again when lines came after it). An open-addressing
    // table of (hash of day, account and digits; line): every line under no digits, an ASCII
    // reference's lines also under each digit run a number can end in (one with a letter before
    // it, a hyphen between or not: RCP-00007 under 00007, which P-00007 and RCP-00007 ask).
    struct Slot {
        quint32 tag = 0;
        qint32 line = -1;  // -1: empty
    };
    mutable std::vector<Slot> slots_;
    mutable size_t filed_ = 0;
    mutable int shift_ = 64;
    // References beyond ASCII, asked through QString's letter case (few): by day and account.
    mutable std::vector<std::pair<quint64, int>> wide_lines_;
};

// Whether a bank line's description can be covered at all: it begins with "Receipt " or
// "Payment ", letter case ignored.
bool is_receipt_or_payment_description(const QString& description);

// The document number named right after "Receipt " or "Payment " (letters, an optional hyphen,
// digits, and then no letter, digit, "_" or "-": RCP-00007), or an empty text when there is none.
QString receipt_payment_document_number(const QString& description);

// The same two on a description's UTF-8 bytes, for readers of many rows, and the test of a
// journal's reference: it begins with "RCP" or "PAY", ASCII letter case ignored (as SQL's LIKE).
namespace receipt_payment_utf8 {
bool is_description(std::string_view description);
std::string_view document_number(std::string_view description);
bool is_journal_reference(std::string_view reference);
}  // namespace receipt_payment_utf8
