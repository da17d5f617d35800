#include "ledger/receipt_payment_exclusion.h"

#include "core/reference_match.h"
#include "storage/database.h"

#include <algorithm>
#include <climits>

namespace {

// Both prefixes are eight ASCII characters; no other character folds to their letters, so a
// comparison of bytes ignoring ASCII case is the whole letter-case rule.
constexpr size_t kPrefixLength = 8;

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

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
    return starts_with_ignoring_ascii_case(description, "receipt ") ||
           starts_with_ignoring_ascii_case(description, "payment ");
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
    return starts_with_ignoring_ascii_case(reference, "rcp") || starts_with_ignoring_ascii_case(reference, "pay");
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

void ReceiptPaymentExclusion::reserve(size_t journals)
{
    references_.reserve(journals);
    texts_.reserve(journals * 16);
    lines_.reserve(journals);
}

int ReceiptPaymentExclusion::add_reference(std::string_view reference)
{
    references_.push_back({texts_.size(), reference.size(), is_ascii(reference)});
    texts_.append(reference);
    return static_cast<int>(references_.size()) - 1;
}

void ReceiptPaymentExclusion::add_journal_line(int day_key, int account, int reference)
{
    const std::pair<quint64, int> line(_key(day_key, account), reference);
    // A journal's lines come together: one entry for its lines on one account is enough.
    if (lines_.empty() || lines_.back() != line)
        lines_.push_back(line);
}

void ReceiptPaymentExclusion::_sort() const
{
    if (sorted_ == lines_.size())
        return;
    std::sort(lines_.begin(), lines_.end());
    lines_.erase(std::unique(lines_.begin(), lines_.end()), lines_.end());
    sorted_ = lines_.size();
}

bool ReceiptPaymentExclusion::is_covered(int day_key, int account, std::string_view description) const
{
    if (lines_.empty() || !receipt_payment_utf8::is_description(description))
        return false;
    _sort();
    const quint64 key = _key(day_key, account);
    const auto first = std::lower_bound(lines_.cbegin(), lines_.cend(), std::make_pair(key, INT_MIN));
    const auto end = std::lower_bound(first, lines_.cend(), std::make_pair(key + 1, INT_MIN));
    if (first == end)
        return false;
    const std::string_view number = receipt_payment_utf8::document_number(description);
    if (number.empty())
        return true;
    // A receipt's own journal is referenced "RCP-" and its number, so a reference ending in the
    // number is looked for first, among all of the day's, before any is searched through.
    for (auto line = first; line != end; ++line) {
        if (references_[static_cast<size_t>(line->second)].ascii && ends_with_ignoring_case(_text(line->second), number))
            return true;
    }
    for (auto line = first; line != end; ++line) {
        const std::string_view text = _text(line->second);
        const bool contains =
            references_[static_cast<size_t>(line->second)].ascii
                ? contains_ascii_reference(text, number)
                : contains_reference(QString::fromUtf8(text.data(), static_cast<int>(text.size())),
                                     QString::fromLatin1(number.data(), static_cast<int>(number.size())));
        if (contains)
            return true;
    }
    return false;
}
