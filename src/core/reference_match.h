#pragma once

#include <QString>

// Matching of document references inside other texts, letter case ignored. A reference only
// matches where the next character is not a digit, so BT-1 never matches BT-12 and RCP-00007
// never matches RCP-000070.

// `text` begins with `reference` (an exact match included).
bool starts_with_reference(const QString& text, const QString& reference);

// `text` contains `reference` somewhere.
bool contains_reference(const QString& text, const QString& reference);
