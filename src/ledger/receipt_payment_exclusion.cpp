#include "ledger/receipt_payment_exclusion.h"

#include "core/reference_match.h"
#include "storage/database.h"

#include <algorithm>

namespace {

// Both prefixes are eight ASCII characters; no other character folds to their letters, so a
// comparison of bytes ignoring ASCII case is the whole letter-case rule.
constexpr size_t kPrefixLength = 8;

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool starts_with_ignoring_case(std::string_view text, std::string_view lower_prefix)
{
    if (text.size() < lower_prefix.size())
        return false;
    for (size_t i = 0; i < lower_prefix.size(); ++i) {
        if (lower(text[i]) != lower_prefix[i])
            return false;
    }
    return true;
}

bool ends_with_ignoring_case(std::string_view text, std::string_view suffix)
{
    if (text.size() < suffix.size())
        return false;
    const std::string_view end = text.substr(text.size() - suffix.size());
    for (size_t i = 0; i < suffix.size(); ++i) {
        if (lower(end[i]) != lower(suffix[i]))
            return false;
    }
    return true;
}

bool is_ascii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// contains_reference for an ASCII text and an ASCII reference, without making QStrings.
bool contains_ascii_reference(std::string_view text, std::string_view reference)
{
    if (reference.empty() || reference.size() > text.size())
        return false;
    for (size_t from = 0; from + reference.size() <= text.size(); ++from) {
        size_t i = 0;
        while (i < reference.size() && lower(text[from + i]) == lower(reference[i]))
            ++i;
        if (i == reference.size() && (from + i == text.size() || !is_digit(text[from + i])))
            return true;
    }
    return false;
}

}  // namespace

namespace receipt_payment_utf8 {

bool is_description(std::string_view description)
{
    return starts_with_ignoring_case(description, "receipt ") || starts_with_ignoring_case(description, "payment ");
}

std::string_view document_number(std::string_view description)
{
    if (!is_description(description))
        return {};
    const std::string_view rest = description.substr(kPrefixLength);
    size_t end = 0;
    while (end < rest.size() && is_letter(rest[end]))
        ++end;
    if (end == 0)
        return {};
    if (end < rest.size() && rest[end] == '-')
        ++end;
    const size_t digits = end;
    while (end < rest.size() && is_digit(rest[end]))
        ++end;
    if (end == digits)
        return {};
    // The number must end the word: a further letter, digit, "_" or "-" means it is none.
    if (end < rest.size() && (is_letter(rest[end]) || is_digit(rest[end]) || rest[end] == '_' || rest[end] == '-'))
        return {};
    return rest.substr(0, end);
}

bool is_journal_reference(std::string_view reference)
{
    return starts_with_ignoring_case(reference, "rcp") || starts_with_ignoring_case(reference, "pay");
}

}  // namespace receipt_payment_utf8

bool is_receipt_or_payment_description(const QString& description)
{
    const QByteArray utf8 = description.toUtf8();
    return receipt_payment_utf8::is_description(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
}

QString receipt_payment_document_number(const QString& description)
{
    const QByteArray utf8 = description.toUtf8();
    const std::string_view number =
        receipt_payment_utf8::document_number(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
    return QString::fromUtf8(number.data(), static_cast<int>(number.size()));
}

int ReceiptPaymentExclusion::add_reference(std::string_view reference)
{
    references_.push_back({std::string(reference), is_ascii(reference)});
    return static_cast<int>(references_.size()) - 1;
}

void ReceiptPaymentExclusion::add_journal_line(int day_key, int account, int reference)
{
    std::vector<int>& references = by_day_[_key(day_key, account)];
    if (references.empty() || references.back() != reference)
        references.push_back(reference);
}

bool ReceiptPaymentExclusion::is_covered(int day_key, int account, std::string_view description) const
{
    if (by_day_.empty() || !receipt_payment_utf8::is_description(description))
        return false;
    const auto found = by_day_.find(_key(day_key, account));
    if (found == by_day_.end())
        return false;
    const std::string_view number = receipt_payment_utf8::document_number(description);
    if (number.empty())
        return true;
    const std::vector<int>& candidates = found->second;
    // A receipt's own journal is referenced "RCP-" and its number, so a reference ending in the
    // number is looked for first, among all of the day's, before any is searched through.
    for (const int index : candidates) {
        const Reference& reference = references_[static_cast<size_t>(index)];
        if (reference.ascii && ends_with_ignoring_case(reference.utf8, number))
            return true;
    }
    for (const int index : candidates) {
        const Reference& reference = references_[static_cast<size_t>(index)];
        const bool contains =
            reference.ascii ? contains_ascii_reference(reference.utf8, number)
                            : contains_reference(QString::fromStdString(reference.utf8),
                                                 QString::fromLatin1(number.data(), static_cast<int>(number.size())));
        if (contains)
            return true;
    }
    return false;
}
