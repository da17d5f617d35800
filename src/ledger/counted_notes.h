#pragma once

#include <QString>
#include <QVariant>

#include <optional>

// Counted credit and debit notes, one rule for both ledgers: a note counts against its invoice
// or bill (balances, statuses, receipts and payments, documents, statements, aged reports) while
// it is not deleted and its status is neither "Draft" nor "Reversed". A draft has no journal, so
// counting it would show a balance the ledger does not hold. The note being applied or saved
// counts as well, before its own status says so.

bool is_counted_note(const QVariant& is_deleted, const QString& status);

// The same test as an SQL condition on the note row called `alias` (of `sales_credit_notes` or
// `purchase_debit_notes`); with `also_counted`, that note counts whatever its status, unless
// deleted.
QString counted_note_condition(const QString& alias, std::optional<qint64> also_counted = std::nullopt);
