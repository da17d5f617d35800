#pragma once

#include <QString>
#include <QtGlobal>

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Dense numbers for the texts a ledger computation meets on every row (account codes, days), so
// that it sums into arrays and compares integers instead of building and hashing a QString per
// row. Made for one computation and dropped after it: nothing is kept between calls.

// Account codes as stored (not trimmed), numbered 0, 1, 2 ... in the order first met.
class AccountCodeTable {
public:
    AccountCodeTable();

    // The number of the code given as UTF-8 bytes; a code not met before gets the next number.
    int number(std::string_view utf8)
    {
        // Codes are short: up to seven bytes are packed with their length into one integer key.
        if (utf8.size() <= 7) {
            quint64 key = quint64(utf8.size()) << 56;
            for (size_t i = 0; i < utf8.size(); ++i)
                key |= quint64(static_cast<unsigned char>(utf8[i])) << (8 * i);
            for (size_t slot = _slot_of(key);; slot = (slot + 1) & mask_) {
                if (slot_numbers_[slot] == 0)
                    return _add_short(key, slot, utf8);
                if (slot_keys_[slot] == key)
                    return slot_numbers_[slot] - 1;
            }
        }
        return _number_of_long(utf8);
    }

    int size() const { return static_cast<int>(codes_.size()); }
    const QString& code(int number) const { return codes_[static_cast<size_t>(number)]; }

private:
    size_t _slot_of(quint64 key) const { return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> shift_) & mask_; }
    int _add_short(quint64 key, size_t slot, std::string_view utf8);
    int _number_of_long(std::string_view utf8);
    void _grow();

    // Open addressing; a slot number of 0 is an empty slot, otherwise the code's number plus one.
    std::vector<quint64> slot_keys_;
    std::vector<int> slot_numbers_;
    size_t mask_ = 0;
    int shift_ = 0;
    std::unordered_map<std::string, int> long_codes_;
    std::vector<QString> codes_;
};

// "YYYY-MM-DD" as the number YYYYMMDD, which orders as the text does; -1 for any other text.
inline int day_number(std::string_view text)
{
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return -1;
    int value = 0;
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        const unsigned digit = static_cast<unsigned char>(text[static_cast<size_t>(i)]) - '0';
        if (digit > 9)
            return -1;
        value = value * 10 + static_cast<int>(digit);
    }
    return value;
}

// Keys that are equal exactly when the day texts are: the day number, or for a text that is not
// one a negative number of its own.
class DayKeys {
public:
    int key(std::string_view text)
    {
        const int day = day_number(text);
        return day >= 0 ? day : _other(text);
    }
    // The text a key was made from.
    QString text(int key) const;

private:
    int _other(std::string_view text);

    std::unordered_map<std::string, int> others_;
    std::vector<std::string> other_texts_;  // by -2 - key
};
