#pragma once

#include "storage/database.h"
#include "storage/ledger_types.h"

#include <QString>

#include <optional>

// Closing a financial year: one closing journal (reference "YEAR-END-CLOSING", flagged
// is_year_end, so no posting or trial balance ever counts it) that empties every income and
// expense account of the year into the income summary 7002, revalues the foreign-currency bank
// accounts and carries the year's result from 7002 to retained earnings 7001; then the
// closing row. The latest closing date is the period lock.
class YearEndClosingService {
public:
    explicit YearEndClosingService(DatabaseService& db) : db_(db) {}

    // The year_end_closings row with the greatest year_end_date.
    std::optional<Record> get_latest_year_end_closing();
    // Whether `date` ("YYYY-MM-DD") is on or before the latest closing date.
    bool is_period_locked(const QString& date);

    // Never throws. Runs in one transaction: on any failure nothing is left behind.
    YearEndClosingResult perform_year_end_closing(const QString& year_end_date);
    YearEndClosingResult reverse_year_end_closing(const QString& year_end_date);

private:
    YearEndClosingResult _perform(const QString& year_end_date);
    YearEndClosingResult _reverse(const QString& year_end_date);

    DatabaseService& db_;
};
