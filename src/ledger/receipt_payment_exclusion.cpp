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

void ReceiptPaymentExclusion::clear()
{
    texts_.clear();
    references_.clear();
    lines_.clear();
    wide_lines_.clear();
    filed_ = 0;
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

namespace {

// FNV-1a over the day and account and the number's bytes, letters lower-cased, then mixed so
// that the high bits (the slot) depend on every byte.
quint64 hash_of(quint64 day_account, std::string_view number)
{
    quint64 hash = 0xcbf29ce484222325ull ^ (day_account * 0x9E3779B97F4A7C15ull);
    for (const char c : number)
        hash = (hash ^ static_cast<unsigned char>(lower(c))) * 0x100000001b3ull;
    hash ^= hash >> 31;
    hash *= 0xbf58476d1ce4e5b9ull;
    hash ^= hash >> 29;
    return hash;
}

// The digit runs under which an ASCII reference is filed: those a number can name by the rule of
// contains_ascii_reference. A number is letters, an optional hyphen and digits, so where it
// matches, its digits are a whole digit run of the reference with a letter before it, or a hyphen
// and a letter. A question asks under its number's digits, and the few lines filed there are
// checked against the whole number.
template <typename Fn>
void for_each_named_digit_run(std::string_view reference, Fn&& fn)
{
    size_t digits = 0;
    while (digits < reference.size()) {
        if (!is_digit(reference[digits])) {
            ++digits;
            continue;
        }
        size_t end = digits;
        while (end < reference.size() && is_digit(reference[end]))
            ++end;
        const size_t letter = digits > 0 && reference[digits - 1] == '-' ? digits - 1 : digits;
        if (letter > 0 && is_letter(reference[letter - 1]))
            fn(reference.substr(digits, end - digits));
        digits = end;
    }
}

// A number's digits: the run that ends it.
std::string_view digits_of(std::string_view number)
{
    size_t from = number.size();
    while (from > 0 && is_digit(number[from - 1]))
        --from;
    return number.substr(from);
}

}  // namespace

bool ReceiptPaymentExclusion::_answers(int line, quint64 day_account, std::string_view number) const
{
    const auto& [key, reference] = lines_[static_cast<size_t>(line)];
    if (key != day_account)
        return false;
    // Only an ASCII reference is filed under its numbers; the others are asked apart.
    return number.empty() ||
           (references_[static_cast<size_t>(reference)].ascii && contains_ascii_reference(_text(reference), number));
}

void ReceiptPaymentExclusion::_file(quint64 day_account, std::string_view digits, int line) const
{
    const quint64 hash = hash_of(day_account, digits);
    const quint32 tag = static_cast<quint32>(hash);
    const size_t mask = slots_.size() - 1;
    const int reference = lines_[static_cast<size_t>(line)].second;
    for (size_t slot = static_cast<size_t>(hash >> shift_);; slot = (slot + 1) & mask) {
        Slot& s = slots_[slot];
        if (s.line < 0) {
            s = {tag, line};
            return;
        }
        // The same day, account and reference filed already answers the same questions: a
        // day's journals often repeat, and repeats would only lengthen the search.
        if (s.tag == tag) {
            const auto& [key, filed_reference] = lines_[static_cast<size_t>(s.line)];
            if (key == day_account && (digits.empty() || _text(filed_reference) == _text(reference)))
                return;
        }
    }
}

void ReceiptPaymentExclusion::_build() const
{
    // Room for every number of every line at most half full, so a search ends within a few slots.
    size_t entries = 0;
    for (const auto& [key, reference] : lines_) {
        ++entries;
        if (references_[static_cast<size_t>(reference)].ascii)
            for_each_named_digit_run(_text(reference), [&entries](std::string_view) { ++entries; });
    }
    size_t size = 16;
    int bits = 4;
    while (size < entries * 2) {
        size *= 2;
        ++bits;
    }
    slots_.assign(size, Slot());
    shift_ = 64 - bits;
    wide_lines_.clear();
    for (size_t i = 0; i < lines_.size(); ++i) {
        const auto& [key, reference] = lines_[i];
        const int line = static_cast<int>(i);
        _file(key, std::string_view(), line);
        if (references_[static_cast<size_t>(reference)].ascii)
            for_each_named_digit_run(_text(reference), [&](std::string_view digits) { _file(key, digits, line); });
        else
            wide_lines_.push_back(lines_[i]);
    }
    std::sort(wide_lines_.begin(), wide_lines_.end());
    filed_ = lines_.size();
}

bool ReceiptPaymentExclusion::is_covered(int day_key, int account, std::string_view description) const
{
    if (lines_.empty() || !receipt_payment_utf8::is_description(description))
        return false;
    if (filed_ != lines_.size())
        _build();
    const quint64 day_account = _key(day_key, account);
    const std::string_view number = receipt_payment_utf8::document_number(description);
    const quint64 hash = hash_of(day_account, digits_of(number));
    const quint32 tag = static_cast<quint32>(hash);
    const size_t mask = slots_.size() - 1;
    for (size_t slot = static_cast<size_t>(hash >> shift_); slots_[slot].line >= 0; slot = (slot + 1) & mask) {
        if (slots_[slot].tag == tag && _answers(slots_[slot].line, day_account, number))
            return true;
    }
    if (number.empty() || wide_lines_.empty())
        return false;
    // References beyond ASCII are matched with QString's letter case, as contains_reference does.
    const auto first = std::lower_bound(wide_lines_.cbegin(), wide_lines_.cend(), std::make_pair(day_account, INT_MIN));
    const QString wanted = QString::fromLatin1(number.data(), static_cast<int>(number.size()));
    for (auto line = first; line != wide_lines_.cend() && line->first == day_account; ++line) {
        const std::string_view text = _text(line->second);
        if (contains_reference(QString::fromUtf8(text.data(), static_cast<int>(text.size())), wanted))
            return true;
    }
    return false;
}
