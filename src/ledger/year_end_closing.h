#pragma once

#include "core/service_result.h"
#include "storage/database.h"
#include "storage/ledger_types.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// The reference of the journal in which a closing revalues the foreign-currency bank accounts.
// It is an ordinary journal dated the year end, so the trial balance, every report, the
// verification and the year's profit all count it, as they count any other gain or loss.
inline const QString kYearEndRevaluationReference = QStringLiteral("YEAR-END-REVALUATION");

// Each account's revaluations written by closings dated on or before `as_of_date`, debit
// positive, by trimmed code: what a foreign bank account's ledger balance holds beyond its bank
// lines.
QHash<QString, double> posted_revaluations(DatabaseService& db, const QString& as_of_date);

// The accounts (trimmed codes) with a journal line or a bank line, on either side, dated on or
// before `date`; with `code` only that account is looked at.
QSet<QString> accounts_posted_on_or_before(DatabaseService& db, const QString& date, const QString& code = QString());

// The period lock read once, for work that checks the dates of many rows (an import).
class PeriodLock {
public:
    explicit PeriodLock(DatabaseService& db);
    // Whether `date` ("YYYY-MM-DD") is on or before the latest closing date.
    bool is_locked(const QString& date) const { return !closed_through_.isEmpty() && date <= closed_through_; }
    // The latest closing date ("YYYY-MM-DD"), empty without a closing.
    const QString& closed_through() const { return closed_through_; }

private:
    QString closed_through_;
};

// Closing a financial year: first the revaluation journal of the foreign-currency bank accounts,
// then one closing journal (reference "YEAR-END-CLOSING", flagged is_year_end, so no posting or
// trial balance ever counts it) that empties every profit-and-loss account of the year, as the
// year's trial balance holds it, into the income summary 7002 and carries the year's profit (the
// ledger engine's, revaluation included) from 7002 to retained earnings 7001; then the closing
// row. The latest closing date is the period lock.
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

    // The year-end dates of the closings dated on or after `date`, in date order: those a journal
    // of that date, written after them, leaves out of date.
    QStringList closings_from(const QString& date);
    // Reverses those closings, the latest first, and closes the same years again in date order,
    // in one transaction (nested in the caller's when one is open): on any failure nothing
    // changes. Never throws.
    struct Redo : ServiceResult {
        QStringList year_end_dates;
    };
    Redo redo_year_end_closings(const QString& date);

private:
    YearEndClosingResult _perform(const QString& year_end_date);
    YearEndClosingResult _reverse(const QString& year_end_date);

    DatabaseService& db_;
};
