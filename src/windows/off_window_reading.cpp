/*
 * Decides where a page's reading runs; a check that throws keeps it on the window's thread.
 */
#include "windows/off_window_reading.h"

#include "ledger/sliced_trial_balances.h"

bool reads_off_window(DatabaseService& db, bool always)
{
    try {
        return !db.in_transaction() && (always || is_large_ledger(db));
    } catch (const std::exception&) {
        return false;
    }
}
