/*
 * Words the notices about failed rate fetches from one atomic flag and the rates in the database.
 * note_failure() prints only when the flag goes from clear to set, and note_success() clears it
 * again. Console and entry texts both build on stored_rate_words(), whose empty result means that
 * no rate is stored and selects the other wording.
 */
#include "net/rate_fetch_notice.h"

#include "core/console.h"
#include "core/dates.h"
#include "ledger/currency_converter.h"
#include "storage/database.h"
#include "storage/money.h"

#include <QStringList>

#include <atomic>

namespace rate_fetch_notice {

namespace {

// The rate service is asked from the GUI thread only; atomic all the same, as it is process-wide.
std::atomic<bool> failed{false};

// Four decimals, rounded: 0.78736 becomes "0.7874".
QString rate_text(double rate) { return QString::number(rate, 'f', 4); }

QString age_text(qint64 days)
{
    if (days <= 0)
        return QStringLiteral("of that day");
    return days == 1 ? QStringLiteral("1 day old") : QStringLiteral("%1 days old").arg(days);
}

}  // namespace

void note_failure(DatabaseService& db, const QString& reason)
{
    // exchange() sets the flag and returns its old value in one step, so of two failures arriving
    // together only one prints.
    if (failed.exchange(true))
        return;
    console::print(console_text(db, reason, QDate::currentDate()));
}

void note_success() { failed = false; }

bool fetching_failed() { return failed; }

QString reason_for_unreached_service() { return QStringLiteral("the exchange-rate service could not be reached"); }

QString reason_for_status(long status)
{
    return QStringLiteral("the exchange-rate service answered with an error (status %1)").arg(status);
}

QString reason_for_unreadable_answer() { return QStringLiteral("the exchange-rate service's answer could not be read"); }

QString stored_rate_words(DatabaseService& db, const QString& currency, const QDate& date)
{
    CurrencyConverter rates(db);
    const std::optional<CurrencyConverter::StoredRate> stored = rates.stored_rate(currency, date_to_text(date));
    if (!stored)
        return QString();
    // The age runs from the rate's own date to the date asked about, not to today: a rate of
    // 30/06/2025 asked for 02/07/2025 is "2 days old".
    const QDate since = date_from_text(stored->effective_date);
    return QStringLiteral("%1 of %2 (%3)")
        .arg(rate_text(stored->rate), date_to_display_text(since), age_text(since.daysTo(date)));
}

QString console_text(DatabaseService& db, const QString& reason, const QDate& date)
{
    QStringList used;
    QStringList missing;
    const QString home = home_currency(db);
    // Sorting by code keeps the order of the currencies the same from one notice to the next.
    for (const Record& row : db.query(QStringLiteral("SELECT code FROM currencies ORDER BY code"))) {
        const QString code = row.value(QStringLiteral("code")).toString();
        if (is_home_currency(code, home))
            continue;
        const QString words = stored_rate_words(db, code, date);
        if (words.isEmpty())
            missing << code;
        else
            used << code + QLatin1Char(' ') + words;
    }
    // The two later sentences are independent: with a rate for EUR and none for USD both appear,
    // and with no foreign currency at all the reason stands alone.
    QString text = QStringLiteral("Exchange rates could not be fetched: ") + reason + QLatin1Char('.');
    if (!used.isEmpty())
        text += QStringLiteral(" The stored rates are used: ") + used.join(QStringLiteral(", ")) + QLatin1Char('.');
    if (!missing.isEmpty())
        text += QStringLiteral(" No rate is stored for %1: 1.0 is used until one is entered in Settings.")
                    .arg(missing.join(QStringLiteral(", ")));
    return text;
}

QString entry_text(DatabaseService& db, const QString& currency, const QDate& date)
{
    // The flag comes first, so while fetching works this returns without touching the database.
    if (!failed || currency.trimmed().isEmpty() || is_home_currency(db, currency) || !date.isValid())
        return QString();
    CurrencyConverter rates(db);
    // A rate of that very day is no fallback, so there is nothing to tell. The comparison is
    // between texts, which relies on effective_date having the form date_to_text() writes.
    const std::optional<CurrencyConverter::StoredRate> stored = rates.stored_rate(currency, date_to_text(date));
    if (stored && stored->effective_date == date_to_text(date))
        return QString();
    const QString words = stored_rate_words(db, currency, date);
    if (words.isEmpty())
        return QStringLiteral("Exchange rates could not be fetched, and no %1 rate is stored on or before that date.")
            .arg(currency);
    return QStringLiteral("Exchange rates could not be fetched: the stored %1 rate %2 is used.").arg(currency, words);
}

}  // namespace rate_fetch_notice
