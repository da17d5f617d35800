/*
 * Finds document references in text whatever their letter case, and replaces them in one
 * left-to-right pass. The reference functions share one boundary test on the character after a
 * match; the character before it is not looked at. ReferenceRewriter::add keeps the keys, their
 * first characters and their lengths in step, which lets rewrite skip a position before it builds
 * any substring.
 */
#include "core/reference_match.h"

#include <algorithm>
#include <functional>

namespace {

bool ends_at_boundary(const QString& text, int end)
{
    return end >= text.size() || !text.at(end).isDigit();
}

}  // namespace

bool starts_with_reference(const QString& text, const QString& reference)
{
    if (reference.isEmpty())
        return false;
    return text.startsWith(reference, Qt::CaseInsensitive) && ends_at_boundary(text, reference.size());
}

bool contains_reference(const QString& text, const QString& reference)
{
    if (reference.isEmpty())
        return false;
    // A hit that fails the boundary moves the search on: BT-1 in "BT-12 BT-1" is rejected at 0 and
    // accepted at 6.
    for (int from = text.indexOf(reference, 0, Qt::CaseInsensitive); from >= 0;
         from = text.indexOf(reference, from + 1, Qt::CaseInsensitive)) {
        if (ends_at_boundary(text, from + reference.size()))
            return true;
    }
    return false;
}

void ReferenceRewriter::add(const QString& former, const QString& replacement)
{
    if (former.isEmpty())
        return;
    const QString key = former.toUpper();
    // Adding the same reference again, in any letter case, overwrites its replacement.
    mapping_.insert(key, replacement);
    first_chars_.insert(key.at(0));
    if (!lengths_.contains(key.size())) {
        lengths_.append(key.size());
        std::sort(lengths_.begin(), lengths_.end(), std::greater<int>());
    }
}

QString ReferenceRewriter::rewrite(const QString& text) const
{
    if (mapping_.isEmpty() || text.isEmpty())
        return text;
    QString result;
    // Where the text not yet copied to the result begins.
    int copied = 0;
    for (int i = 0; i < text.size();) {
        if (!first_chars_.contains(text.at(i).toUpper())) {
            ++i;
            continue;
        }
        int matched = 0;
        // Longest first, so "BT-1/2" wins over "BT-1" when both are mapped.
        for (int length : lengths_) {
            if (i + length > text.size() || !ends_at_boundary(text, i + length))
                continue;
            const auto found = mapping_.constFind(text.mid(i, length).toUpper());
            if (found != mapping_.constEnd()) {
                result += text.midRef(copied, i - copied);
                result += *found;
                matched = length;
                break;
            }
        }
        if (matched > 0) {
            i += matched;
            copied = i;
        } else {
            ++i;
        }
    }
    // Still zero only when nothing matched, because add refuses empty references and each match
    // therefore moves it forward.
    if (copied == 0)
        return text;
    result += text.midRef(copied);
    return result;
}

bool starts_with_ignoring_ascii_case(std::string_view text, std::string_view lower_prefix)
{
    if (text.size() < lower_prefix.size())
        return false;
    for (size_t i = 0; i < lower_prefix.size(); ++i) {
        // Only A to Z are folded; other bytes, UTF-8 sequences included, must be equal.
        const char c = text[i];
        if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != lower_prefix[i])
            return false;
    }
    return true;
}
