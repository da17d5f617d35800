#include "storage/text_numbers.h"

int TextNumbers::number(std::string_view text)
{
    if (last_ >= 0 && std::string_view(texts_.at(last_).constData(), texts_.at(last_).size()) == text)
        return last_;
    const QByteArray bytes(text.data(), static_cast<int>(text.size()));
    auto found = numbers_.constFind(bytes);
    if (found == numbers_.constEnd()) {
        found = numbers_.insert(bytes, texts_.size());
        texts_.append(bytes);
    }
    last_ = found.value();
    return last_;
}
