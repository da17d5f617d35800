#pragma once

#include <QDate>
#include <QString>

class DatabaseService;

// What the program says when exchange rates cannot be fetched (offline, the service down or
// answering nonsense): once on the console, in the user's words, naming the stored rate each
// foreign currency falls back to and how old it is; and again where a document in such a
// currency is entered. One state for the whole run: a failed request sets it, a successful one
// clears it, so the console hears of an outage once and of the next one again.
namespace rate_fetch_notice {

// A request to the rate service failed; `reason` in the user's words ("the exchange-rate
// service could not be reached"). Prints the notice for `db`'s foreign currencies when the
// last request before it did not fail.
void note_failure(DatabaseService& db, const QString& reason);
// A request was answered: the next failure is told again.
void note_success();
// Whether the last request failed.
bool fetching_failed();

// "the exchange-rate service could not be reached" and the like, from a failed request's
// technical text ("Couldn't resolve host name", "status 503", ...).
QString reason_for_unreached_service();
QString reason_for_status(long status);
QString reason_for_unreadable_answer();

// The stored rate a currency falls back to on `date`, with its age: "0.7874 of 30/06/2025 (365
// days old)"; empty when none is stored.
QString stored_rate_words(DatabaseService& db, const QString& currency, const QDate& date);

// The console notice: "Exchange rates could not be fetched: {reason}. The stored rates are used:
// EUR 0.8621 of 30/06/2025 (365 days old), USD ...", and which currencies have none.
QString console_text(DatabaseService& db, const QString& reason, const QDate& date);

// The line a document entry shows for its currency and date: empty while fetching has not
// failed, for the home currency and when a rate of that very day is stored.
QString entry_text(DatabaseService& db, const QString& currency, const QDate& date);

}  // namespace rate_fetch_notice
