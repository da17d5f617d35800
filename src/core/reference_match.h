#pragma once

#include <QString>

#include <string_view>

// Matching of document references inside other texts, letter case ignored. A reference only
// matches where the next character is not a digit, so BT-1 never matches BT-12 and RCP-00007
// never matches RCP-000070.

// `text` begins with `reference` (an exact match included).
bool starts_with_reference(const QString& text, const QString& reference);

// `text` contains `reference` somewhere.
bool contains_reference(const QString& text, const QString& reference);

// UTF-8 `text` begins with the lower-case ASCII `lower_prefix`, ASCII letter case ignored: the
// rule of SQL's LIKE 'prefix%', for readers of many rows.
bool starts_with_ignoring_ascii_case(std::string_view text, std::string_view lower_prefix);

#include <QHash>
#include <QSet>
#include <QVector>

// Replaces many references in texts at once, by the same boundary rule: where several former
// references match at one place the longest wins, and text already replaced is never looked at
// again, so a mapping that swaps two numbers swaps them.
class ReferenceRewriter {
public:
    void add(const QString& former, const QString& replacement);
    bool isEmpty() const { return mapping_.isEmpty(); }
    // The text with every former reference replaced; the text itself when none matches.
    QString rewrite(const QString& text) const;

private:
    QHash<QString, QString> mapping_;  // upper-cased former reference -> replacement
    QVector<int> lengths_;             // distinct lengths of the former references, longest first
    QSet<QChar> first_chars_;          // upper-cased first characters
};
