/*
 * Numbers texts by their place in a deque, with a map from text to number in front of it.
 */
#include "storage/text_numbers.h"

int TextNumbers::number(std::string_view text)
{
    if (last_ >= 0 && texts_[static_cast<size_t>(last_)] == text)
        return last_;
    auto found = numbers_.find(text);
    if (found == numbers_.end()) {
        texts_.emplace_back(text);
        // Keyed by the stored copy, since the caller's bytes may not outlive the call.
        found = numbers_.emplace(texts_.back(), static_cast<int>(texts_.size()) - 1).first;
    }
    last_ = found->second;
    return last_;
}

QByteArray TextNumbers::bytes(int number) const
{
    const std::string& text = texts_.at(static_cast<size_t>(number));
    return QByteArray(text.data(), static_cast<int>(text.size()));
}
