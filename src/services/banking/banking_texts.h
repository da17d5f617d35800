#pragma once

#include <QString>

// Texts several banking operations share.
namespace banking_texts {

inline const QString period_locked_title = QStringLiteral("Period Locked");
inline const QString period_locked_text =
    QStringLiteral("Transaction date falls in a locked period.\n\n"
                   "Transactions dated on or before the year-end closing date cannot be created or modified.\n"
                   "Use Accountant YE Journal for adjustments in closed periods.");

}  // namespace banking_texts
