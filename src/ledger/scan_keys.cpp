/*
 * Holds the less frequent paths behind the inline lookups: entering a new account code, enlarging
 * the slot table, and keying day texts that are not plain dates. Short and long codes draw their
 * numbers from the same list, so a number indexes that list whichever path made it, and growth
 * moves slots without changing numbers.
 */
#include "ledger/scan_keys.h"

AccountCodeTable::AccountCodeTable()
{
    // Size, mask and shift must agree: with 256 slots, the top 8 bits of the hash choose the slot.
    slot_keys_.assign(256, 0);
    slot_numbers_.assign(256, 0);
    mask_ = 255;
    shift_ = 64 - 8;
}

int AccountCodeTable::_add_short(quint64 key, size_t slot, std::string_view utf8)
{
    const int number = size();
    codes_.push_back(QString::fromUtf8(utf8.data(), static_cast<int>(utf8.size())));
    slot_keys_[slot] = key;
    // Stored plus one because 0 marks an empty slot. Growth comes after this write, as it would
    // make `slot` stale; the 128th code triggers it (256 > 255).
    slot_numbers_[slot] = number + 1;
    // At most half full, so a probe ends soon.
    if (static_cast<size_t>(size()) * 2 > mask_)
        _grow();
    return number;
}

int AccountCodeTable::_number_of_long(std::string_view utf8)
{
    const auto found = long_codes_.find(std::string(utf8));
    if (found != long_codes_.end())
        return found->second;
    const int number = size();
    codes_.push_back(QString::fromUtf8(utf8.data(), static_cast<int>(utf8.size())));
    long_codes_.emplace(std::string(utf8), number);
    return number;
}

void AccountCodeTable::_grow()
{
    std::vector<quint64> keys = std::move(slot_keys_);
    std::vector<int> numbers = std::move(slot_numbers_);
    const size_t capacity = keys.size() * 2;
    slot_keys_.assign(capacity, 0);
    slot_numbers_.assign(capacity, 0);
    mask_ = capacity - 1;
    --shift_;
    for (size_t i = 0; i < keys.size(); ++i) {
        // Emptiness is read from the number, not the key: the empty code packs to key 0.
        if (numbers[i] == 0)
            continue;
        // Keys are already distinct, so the first free slot will do.
        size_t slot = _slot_of(keys[i]);
        while (slot_numbers_[slot] != 0)
            slot = (slot + 1) & mask_;
        slot_keys_[slot] = keys[i];
        slot_numbers_[slot] = numbers[i];
    }
}

int DayKeys::_other(std::string_view text)
{
    const auto found = others_.find(std::string(text));
    if (found != others_.end())
        return found->second;
    // The first such text gets -2, the next -3; -1 stays free as the mark for "not a day".
    const int key = -2 - static_cast<int>(others_.size());
    others_.emplace(std::string(text), key);
    other_texts_.emplace_back(text);
    return key;
}

QString DayKeys::text(int key) const
{
    if (key >= 0)
        return QStringLiteral("%1-%2-%3")
            .arg(key / 10000, 4, 10, QLatin1Char('0'))
            .arg(key / 100 % 100, 2, 10, QLatin1Char('0'))
            .arg(key % 100, 2, 10, QLatin1Char('0'));
    // Undoes the numbering: -3 gives index 1. Key -1 wraps to a huge index and yields a null text.
    const size_t index = static_cast<size_t>(-2 - key);
    return index < other_texts_.size()
               ? QString::fromUtf8(other_texts_[index].data(), static_cast<int>(other_texts_[index].size()))
               : QString();
}
