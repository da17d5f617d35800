#pragma once

#include <QByteArray>
#include <QHash>
#include <QVector>

#include <string_view>

// Texts as small numbers, for reading a table's rows by their texts in one pass: equal bytes,
// equal number, numbered in the order first met. The last text asked for is answered without
// hashing, as rows often repeat it.
class TextNumbers {
public:
    int number(std::string_view text);
    const QByteArray& text(int number) const { return texts_.at(number); }
    int size() const { return texts_.size(); }

private:
    QHash<QByteArray, int> numbers_;
    QVector<QByteArray> texts_;
    int last_ = -1;
};
