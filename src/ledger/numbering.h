#pragma once

#include <QString>
#include <QVariant>

#include <optional>
#include <string_view>

class DatabaseService;

// Issues the next free document number of a kind: a fixed prefix and a zero-padded sequence
// after the largest numeric part of every number of that kind, whatever its width. Keeps no
// state; the numbers live in the document tables.
class NumberingHelper {
public:
    // One of "invoice", "estimate", "credit_note", "debit_note", "receipt", "payment", "bill",
    // "purchase_order"; any other type gives "DOC-00001". `start_number` replaces the
    // type's start setting; `format_str` has no effect on the eight types.
    static QString generate_next_number(DatabaseService& db_service, const QString& document_type,
                                        const std::optional<QString>& format_str = std::nullopt,
                                        const std::optional<QString>& start_number = std::nullopt);

    // The last run of decimal digits of the trimmed text as a number (INV-2024-0013 gives 13);
    // 0 for null, non-text, or text without digits, and for a run too long to be a number.
    static qint64 extract_numeric_part(const QVariant& s);
    // The same for a text given as UTF-8 bytes, as a stored row holds it: a read of many numbers
    // makes no string of each.
    static qint64 extract_numeric_part(std::string_view utf8);

    // The number for one row of the fixed formats; the table and column must be one of them.
    static QString _generate_fixed(DatabaseService& db_service, const QString& table_name,
                                   const QString& number_column, const QString& prefix, int pad_width,
                                   const std::optional<QString>& start_number = std::nullopt);
};
