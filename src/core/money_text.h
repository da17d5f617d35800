#pragma once

#include <QString>

// How amounts read on screen, in reports and in exports. Shared by every ledger.

// The symbol shown before amounts of a currency: a fixed table (GBP "£", USD "$", EUR "€",
// JPY "¥", AUD "A$", CAD "C$", CHF "CHF", CNY "¥", INR "₹", NZD "NZ$", SGD "S$", HKD "HK$"),
// not the symbols stored with the currencies; any other code is shown as the code itself.
QString get_currency_symbol(const QString& currency_code);

// The symbol and the amount as `format_amount` (amount_text.h) writes it, a minus sign between them
// when negative: "£-1,234.50".
QString format_money(const QString& symbol, double amount);
