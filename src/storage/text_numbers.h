#pragma once

#include <QByteArray>

#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>

// Texts as small numbers, for reading a table's rows by their texts in one pass: equal bytes,
// equal number, numbered in the order first met. A text met before is looked up by the row's own
// bytes, without a copy; the last one asked for is answered without hashing, as rows often repeat it.
class TextNumbers {
public:
    int number(std::string_view text);
    std::string_view text(int number) const { return texts_.at(static_cast<size_t>(number)); }
    QByteArray bytes(int number) const;
    int size() const { return static_cast<int>(texts_.size()); }

private:
    // The keys' bytes live in `texts_`, whose elements never move.
    std::unordered_map<std::string_view, int> numbers_;
    std::deque<std::string> texts_;
    int last_ = -1;
};
