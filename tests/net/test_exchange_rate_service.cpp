/*
 * Exercises the exchange-rate service from request to table: quotes fetched over HTTPS are turned
 * into home-currency rates, stored in exchange_rates and read back for a transaction date. Most
 * tests share a fixture that pairs a temporary database with a local HTTPS server. They set routes
 * and rows first, then call the service and compare its results with the table, the console text
 * and the requests the server recorded. The service address must be in the settings before a
 * service is made, because a service keeps the address it has read. The outage notice is shared by
 * the whole process, so it has to be cleared before a test counts it.
 */
#include "net/exchange_rate_service.h"
#include "net/rate_fetch_notice.h"
#include "support/fake_https_client.h"
#include "support/fixtures.h"
#include "support/local_https_server.h"

#include <gtest/gtest.h>

#include <ctime>

using testing_support::ConsoleCapture;
using testing_support::FakeHttpsClient;
using testing_support::LocalHttpsServer;
using testing_support::ScopedHttpsClient;
using testing_support::TempDatabase;

namespace {

// Uses the local calendar date in the text form of effective_date, so that rate_row() finds the
// rows the service writes for today.
QString today() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")); }

// A database whose rate service talks to a real local HTTPS server and trusts its certificate.
class ExchangeRateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The notice is told once per outage in a run; each test starts without one.
        rate_fetch_notice::note_success();
        // A fatal failure in SetUp makes gtest skip the test body, so no test goes on without its
        // server.
        ASSERT_TRUE(server.is_running()) << server.start_error().toStdString();
        // Must be set before make_service() is called. The /v4 part matches the prefix of the
        // routes set by the two answer helpers.
        db().set_app_setting(QStringLiteral("exchange_rate_api_base"), QString(server.base_url() + QStringLiteral("/v4")));
    }

    DatabaseService& db() { return temp.db(); }

    // Builds a new service on the fixture's database. With trust_server false no CA file is named,
    // so verification of the server's certificate fails and the connection ends before a request
    // is sent.
    std::unique_ptr<ExchangeRateService> make_service(bool trust_server = true)
    {
        TlsOptions tls;
        if (trust_server)
            tls.ca_file = server.certificate_file();
        return std::make_unique<ExchangeRateService>(temp.shared(), tls);
    }

    // The quotes are foreign units per one unit of base. rates_json is pasted in unchanged, so a
    // test can pass values that are no usable rate, and a second call for the same base replaces
    // the earlier answer.
    void answer_latest(const QByteArray& rates_json, const QString& base = QStringLiteral("GBP"))
    {
        server.set_route(QStringLiteral("/v4/latest/") + base, 200,
                         "{\"base\":\"" + base.toLatin1() + "\",\"rates\":" + rates_json + "}");
    }

    // The path is fixed to GBP, the home currency of a new database. The day must be written
    // yyyy-MM-dd, as the service writes it in its request.
    void answer_history(const QString& day, const QByteArray& rates_json)
    {
        server.set_route(QStringLiteral("/v4/history/GBP/") + day, 200, "{\"rates\":" + rates_json + "}");
    }

    // A rate can only be stored for a code listed in currencies, so a test that needs another
    // currency adds it here first. The code doubles as the name.
    void add_currency(const QString& code)
    {
        db().execute(QStringLiteral("INSERT INTO currencies (code, name, country) VALUES (?, ?, 'Test')"),
                     {code, code});
    }

    Records rates() { return db().query(QStringLiteral("SELECT * FROM exchange_rates ORDER BY currency_code, effective_date")); }

    // A missing row gives an empty Record, so the expectation that follows fails on its value
    // instead of reading the first element of an empty list.
    Record rate_row(const QString& code, const QString& day)
    {
        const Records rows = db().query(
            QStringLiteral("SELECT * FROM exchange_rates WHERE currency_code = ? AND effective_date = ?"), {code, day});
        return rows.isEmpty() ? Record() : rows.first();
    }

    // Both members outlive the services, which are locals of the test bodies and are gone before
    // the fixture is destroyed.
    TempDatabase temp;
    LocalHttpsServer server;
};

// Quotes are inverted before they are stored: 1 GBP = 1.25 USD becomes 1 / 1.25 = 0.8 GBP per USD,
// and 1.6 EUR becomes 0.625. With no currency list given, the service takes the foreign codes of
// the currencies table. That leaves out JPY, which is quoted but not listed, and GBP itself.
TEST_F(ExchangeRateTest, LatestQuoteIsStoredAsHomeUnitsPerForeignUnit)
{
    answer_latest("{\"GBP\":1,\"USD\":1.25,\"EUR\":1.6,\"JPY\":190.5}");
    auto service = make_service();

    const QMap<QString, bool> result = service->update_rates_for_date();

    EXPECT_EQ(result, (QMap<QString, bool>{{QStringLiteral("EUR"), true}, {QStringLiteral("USD"), true}}));
    const Record usd = rate_row(QStringLiteral("USD"), today());
    EXPECT_DOUBLE_EQ(usd.value(QStringLiteral("rate_to_default")).toDouble(), 0.8);
    EXPECT_EQ(usd.value(QStringLiteral("source")).toString(), QStringLiteral("API"));
    EXPECT_DOUBLE_EQ(rate_row(QStringLiteral("EUR"), today()).value(QStringLiteral("rate_to_default")).toDouble(),
                     0.625);
    EXPECT_EQ(rates().size(), 2);  // neither the home currency nor an unlisted one

    // One request brings the quotes for all currencies at once, unlike a past date, which costs
    // one request per currency.
    const QVariantList requests = server.requests();
    ASSERT_EQ(requests.size(), 1);
    const QVariantMap request = requests.first().toMap();
    EXPECT_EQ(request.value(QStringLiteral("path")).toString(), QStringLiteral("/v4/latest/GBP"));
    EXPECT_EQ(request.value(QStringLiteral("headers")).toMap().value(QStringLiteral("User-Agent")).toString(),
              QStringLiteral("QuillonBookkeeping/1.0 (Desktop)"));
    // The check is for a null string, which is stricter than an empty one: null is how the service
    // says that there was no error.
    EXPECT_TRUE(service->last_error().isNull());
}

// Each quote fails in its own way: zero cannot be inverted, null and the quoted "190" are not
// numbers, -1.1 is negative, and 1e400 is beyond the range of a double. Such currencies are left
// out of the result map rather than entered as false.
TEST_F(ExchangeRateTest, UnusableQuotesStoreNothing)
{
    // These codes have to be listed, or they would be skipped for that reason and their quotes
    // would not be put to the test.
    for (const char* code : {"CHF", "JPY", "CAD"})
        add_currency(QString::fromLatin1(code));
    answer_latest("{\"USD\":0,\"EUR\":null,\"CHF\":-1.1,\"JPY\":\"190\",\"CAD\":1e400}");
    answer_history(QStringLiteral("2024-01-15"), "{\"USD\":0}");
    auto service = make_service();
    ConsoleCapture console;

    EXPECT_TRUE(service->update_rates_for_date().isEmpty());
    EXPECT_FALSE(service->get_rate_for_transaction(QStringLiteral("USD"), QDate(2024, 1, 15)).has_value());
    EXPECT_TRUE(console.contains(QStringLiteral("Rate not found for USD on 2024-01-15")));
    // An answer that arrives without a usable quote is no error: the console tells of the missing
    // rate, but last_error() stays null.
    EXPECT_TRUE(service->last_error().isNull()) << service->last_error().toStdString();
    EXPECT_TRUE(rates().isEmpty());
}

// A lookup takes the newest stored rate on or before the transaction date. The only row at first
// is from 2026-06-01, so 2024-01-15 finds none and is fetched and stored as 1 / 1.25 = 0.8. The
// repeat finds that row, 2024-03-01 falls back to it, and 2026-12-01 takes the typed 0.79. Four
// lookups therefore make one request.
TEST_F(ExchangeRateTest, RateBeforeEveryStoredRateIsFetchedOnceThenReadFromTheStore)
{
    ASSERT_TRUE(make_service()->manual_override_rate(QStringLiteral("USD"), 0.79, QDate(2026, 6, 1)));
    answer_history(QStringLiteral("2024-01-15"), "{\"USD\":1.25,\"EUR\":1.6}");
    auto service = make_service();

    const std::optional<double> first = service->get_rate_for_transaction(QStringLiteral("USD"), QDate(2024, 1, 15));
    const std::optional<double> again = service->get_rate_for_transaction(QStringLiteral("USD"), QDate(2024, 1, 15));
    const std::optional<double> later = service->get_rate_for_transaction(QStringLiteral("USD"), QDate(2024, 3, 1));
    const std::optional<double> after = service->get_rate_for_transaction(QStringLiteral("USD"), QDate(2026, 12, 1));

    // All four must hold a value before they are dereferenced, since reading an empty optional is
    // undefined.
    ASSERT_TRUE(first && again && later && after);
    EXPECT_DOUBLE_EQ(*first, 0.8);
    EXPECT_DOUBLE_EQ(*again, 0.8);
    EXPECT_DOUBLE_EQ(*later, 0.8);
    EXPECT_DOUBLE_EQ(*after, 0.79);
    EXPECT_EQ(server.requested_paths(), QStringList{QStringLiteral("/v4/history/GBP/2024-01-15")});
    const Record stored = rate_row(QStringLiteral("USD"), QStringLiteral("2024-01-15"));
    EXPECT_EQ(stored.value(QStringLiteral("source")).toString(), QStringLiteral("API"));
    EXPECT_DOUBLE_EQ(stored.value(QStringLiteral("rate_to_default")).toDouble(), 0.8);
}

TEST_F(ExchangeRateTest, HomeCurrencyIsOneWithoutStoreOrRequest)
{
    auto service = make_service();
    // Without the table a query on it would fail, so a plain 1.0 means that the home currency is
    // answered before the store is consulted.
    db().execute(QStringLiteral("DROP TABLE exchange_rates"));
    EXPECT_EQ(service->get_rate_for_transaction(QStringLiteral("GBP"), QDate(2024, 1, 15)), 1.0);
    EXPECT_EQ(service->fetch_historical_rate(QStringLiteral("GBP"), QDate(2024, 1, 15)), 1.0);
    EXPECT_TRUE(server.requests().isEmpty());
}

// Both routes have good answers, which leaves the certificate as the only reason to fail. The
// lookup is a second failure in the same outage: last_error() is set after it too, but the console
// notice is not repeated.
TEST_F(ExchangeRateTest, UntrustedCertificateFailsWithTheErrorKeptAndNothingStored)
{
    answer_latest("{\"USD\":1.25}");
    answer_history(QStringLiteral("2024-01-15"), "{\"USD\":1.25}");
    auto service = make_service(false);
    ConsoleCapture console;

    EXPECT_TRUE(service->update_rates_for_date().isEmpty());
    EXPECT_FALSE(service->last_error().isEmpty());
    EXPECT_TRUE(console.contains(
        QStringLiteral("Exchange rates could not be fetched: the exchange-rate service could not be reached.")));

    EXPECT_FALSE(service->get_rate_for_transaction(QStringLiteral("USD"), QDate(2024, 1, 15)).has_value());
    EXPECT_FALSE(service->last_error().isEmpty());
    EXPECT_EQ(console.text().count(QStringLiteral("could not be fetched")), 1) << "told once";

    EXPECT_TRUE(rates().isEmpty());
    // The connection breaks off during the TLS handshake, before any HTTP request, so the server
    // has nothing to record.
    EXPECT_TRUE(server.requests().isEmpty());
}

// Four rows for today meet a refresh. A row is kept if its source is MANUAL or its
// is_manual_override flag is set, and either is enough: the EUR row names only the source and the
// CHF row only the flag. JPY has neither, so its 0.1 is replaced by 1 / 200 = 0.005.
TEST_F(ExchangeRateTest, RefreshUpdatesFetchedRatesAndKeepsTypedOnes)
{
    for (const char* code : {"CHF", "JPY"})
        add_currency(QString::fromLatin1(code));
    auto service = make_service();
    ASSERT_TRUE(service->manual_override_rate(QStringLiteral("USD"), 0.75, QDate::currentDate()));
    // A row typed on the settings page (source MANUAL) and an API row marked as overridden.
    db().execute(QStringLiteral("INSERT INTO exchange_rates (currency_code, rate_to_default, effective_date, source) "
                                "VALUES ('EUR', 0.85, ?, 'MANUAL')"),
                 {today()});
    db().execute(QStringLiteral("INSERT INTO exchange_rates (currency_code, rate_to_default, effective_date, source, "
                                "is_manual_override) VALUES ('CHF', 0.9, ?, 'API', 1)"),
                 {today()});
    db().execute(QStringLiteral("INSERT INTO exchange_rates (currency_code, rate_to_default, effective_date, source, "
                                "updated_at) VALUES ('JPY', 0.1, ?, 'API', '2000-01-01 00:00:00')"),
                 {today()});
    answer_latest("{\"USD\":1.25,\"EUR\":1.6,\"CHF\":1.25,\"JPY\":200}");

    const QMap<QString, bool> result = service->update_rates_for_date();

    // Kept rows are reported as true as well, so the map does not tell a caller whether the
    // fetched rate was written.
    for (const char* code : {"USD", "EUR", "CHF", "JPY"})
        EXPECT_TRUE(result.value(QString::fromLatin1(code))) << code;
    EXPECT_DOUBLE_EQ(rate_row(QStringLiteral("USD"), today()).value(QStringLiteral("rate_to_default")).toDouble(), 0.75);
    EXPECT_EQ(rate_row(QStringLiteral("USD"), today()).value(QStringLiteral("source")).toString(), QStringLiteral("MANUAL"));
    EXPECT_DOUBLE_EQ(rate_row(QStringLiteral("EUR"), today()).value(QStringLiteral("rate_to_default")).toDouble(), 0.85);
    EXPECT_DOUBLE_EQ(rate_row(QStringLiteral("CHF"), today()).value(QStringLiteral("rate_to_default")).toDouble(), 0.9);
    const Record jpy = rate_row(QStringLiteral("JPY"), today());
    EXPECT_DOUBLE_EQ(jpy.value(QStringLiteral("rate_to_default")).toDouble(), 0.005);
    // The refresh has to renew updated_at along with the rate, because
    // check_and_update_today_rates() judges the age of a row by that column.
    EXPECT_NE(jpy.value(QStringLiteral("updated_at")).toString(), QStringLiteral("2000-01-01 00:00:00"));
    // Still one row per currency: the refresh changes the row of that date and adds no second one.
    EXPECT_EQ(rates().size(), 4);
}

// The opposite order to the refresh test: a typed rate wins over a fetched one for the same day.
// It takes over the existing row, with source and flag changed, so the table still holds one row.
TEST_F(ExchangeRateTest, ManualOverrideReplacesAFetchedRate)
{
    answer_latest("{\"USD\":1.25}");
    auto service = make_service();
    service->update_rates_for_date();
    ASSERT_TRUE(service->manual_override_rate(QStringLiteral("USD"), 0.7, QDate::currentDate()));
    const Record usd = rate_row(QStringLiteral("USD"), today());
    EXPECT_DOUBLE_EQ(usd.value(QStringLiteral("rate_to_default")).toDouble(), 0.7);
    EXPECT_EQ(usd.value(QStringLiteral("source")).toString(), QStringLiteral("MANUAL"));
    EXPECT_EQ(usd.value(QStringLiteral("is_manual_override")).toInt(), 1);
    EXPECT_EQ(rates().size(), 1);

    ConsoleCapture console;
    // XYZ is not listed in currencies, so the store rejects the row. The method turns that into
    // false and a console message, and no exception reaches the caller.
    EXPECT_FALSE(service->manual_override_rate(QStringLiteral("XYZ"), 2.0, QDate::currentDate()));
    EXPECT_TRUE(console.contains(QStringLiteral("Error storing manual rate: ")));
}

// Two ways for a code to fail are told apart here. A code without a quote is missing from the
// result map, while a code with a quote that cannot be stored is present with the value false.
TEST_F(ExchangeRateTest, PastDateIsFetchedPerCurrencyAndUnknownCodesFailToStore)
{
    answer_history(QStringLiteral("2025-03-31"), "{\"USD\":1.25,\"EUR\":1.6}");
    auto service = make_service();
    ConsoleCapture console;

    const QMap<QString, bool> result =
        service->update_rates_for_date(QDate(2025, 3, 31), QStringList{"USD", "EUR", "GBP", "XYZ"});

    // XYZ is not in the currencies table: the historical answer has no rate for it either.
    EXPECT_EQ(result, (QMap<QString, bool>{{QStringLiteral("EUR"), true}, {QStringLiteral("USD"), true}}));
    EXPECT_EQ(server.requests().size(), 3);  // one per foreign currency, none for the home one

    // XYZ now has a quote but still no row in currencies, so the failure moves from fetching to
    // storing.
    answer_latest("{\"USD\":1.25,\"XYZ\":2}");
    const QMap<QString, bool> today_result = service->update_rates_for_date(std::nullopt, QStringList{"USD", "XYZ"});
    EXPECT_TRUE(today_result.value(QStringLiteral("USD")));
    // The key is checked on its own because value() also gives false for a key that is not in the
    // map.
    EXPECT_TRUE(today_result.contains(QStringLiteral("XYZ")));
    EXPECT_FALSE(today_result.value(QStringLiteral("XYZ")));
    EXPECT_TRUE(console.contains(QStringLiteral("Error storing rate for XYZ: ")));
}

// The base currency becomes part of the request path, so a code in lower case, of the wrong length
// or with path or query characters is refused before anything is sent.
TEST_F(ExchangeRateTest, BadBaseCurrencyOrDateMakesNoRequest)
{
    answer_latest("{\"USD\":1.25}");
    for (const char* base : {"gbp", "GB", "GBP/../x", "GBP?a=1", ""}) {
        db().execute(QStringLiteral("UPDATE company_settings SET default_currency = ?"), {QString::fromLatin1(base)});
        // A new service for each code, so that neither the base nor the error of the round before
        // carries over.
        auto service = make_service();
        if (service->default_currency() == QLatin1String("GBP"))
            continue;  // blank falls back to the default home currency
        EXPECT_TRUE(service->update_rates_for_date().isEmpty()) << base;
        EXPECT_TRUE(service->last_error().contains(QStringLiteral("currency"))) << base;
        EXPECT_FALSE(service->get_rate_for_transaction(QStringLiteral("USD"), QDate(2024, 1, 15)).has_value()) << base;
    }
    // With a good base currency restored, the invalid date, a default QDate, is the only cause
    // left for the refusal.
    db().execute(QStringLiteral("UPDATE company_settings SET default_currency = 'GBP'"));
    auto service = make_service();
    EXPECT_FALSE(service->fetch_historical_rate(QStringLiteral("USD"), QDate()).has_value());
    EXPECT_FALSE(service->last_error().isEmpty());
    EXPECT_TRUE(server.requests().isEmpty());
}

// No route is set, so the server answers 404. An error status is told on the console, but
// last_error() stays null because the exchange itself worked; a failed connection or an unreadable
// body does set it.
TEST_F(ExchangeRateTest, ErrorStatusIsReportedButIsNoError)
{
    auto service = make_service();
    ConsoleCapture console;
    EXPECT_TRUE(service->fetch_latest_rates().isEmpty());
    EXPECT_TRUE(console.contains(QStringLiteral(
        "Exchange rates could not be fetched: the exchange-rate service answered with an error (status 404).")));
    EXPECT_TRUE(service->last_error().isNull());
    EXPECT_FALSE(service->fetch_historical_rate(QStringLiteral("USD"), QDate(2024, 1, 15)).has_value());
    // The historical call fails as well, but it belongs to the same outage and adds no second
    // notice.
    EXPECT_EQ(console.text().count(QStringLiteral("could not be fetched")), 1) << "told once";
    EXPECT_TRUE(service->last_error().isNull());
}

// The two bodies are unreadable at different levels: the first is not JSON, the second is valid
// JSON whose rates are an array instead of an object keyed by currency. Both leave an error
// behind.
TEST_F(ExchangeRateTest, UnreadableAnswerKeepsTheError)
{
    server.set_route(QStringLiteral("/v4/latest/GBP"), 200, "<html>maintenance</html>");
    server.set_route(QStringLiteral("/v4/history/GBP/2024-01-15"), 200, "{\"rates\":[1.25]}");
    auto service = make_service();
    ConsoleCapture console;
    EXPECT_TRUE(service->fetch_latest_rates().isEmpty());
    EXPECT_FALSE(service->last_error().isEmpty());
    EXPECT_TRUE(console.contains(
        QStringLiteral("Exchange rates could not be fetched: the exchange-rate service's answer could not be read.")));
    EXPECT_FALSE(service->fetch_historical_rate(QStringLiteral("USD"), QDate(2024, 1, 15)).has_value());
    EXPECT_FALSE(service->last_error().isEmpty());

    // A later successful request clears it.
    answer_latest("{\"USD\":1.25}");
    EXPECT_EQ(service->fetch_latest_rates().size(), 1);
    EXPECT_TRUE(service->last_error().isNull());
}

// Follows one outage from its first notice through recovery to the next outage. A fake client is
// used because its answer can be switched in the middle of the test, and because its error text is
// known.
TEST(RateFetchNotice, AnOutageIsToldOnceInTheUsersWordsWithTheStoredRatesAndTheirAge)
{
    TempDatabase temp;
    DatabaseService& db = temp.db();
    const QDate today = QDate::currentDate();
    // The same day is needed in two forms: dd/MM/yyyy as the user reads it, and ISO as the table
    // stores it.
    const QString shown = today.addDays(-40).toString(QStringLiteral("dd/MM/yyyy"));
    // Leaves two foreign currencies, one with a stored rate and one without, so that the expected
    // sentence has both of its parts and no more codes.
    db.execute(QStringLiteral("DELETE FROM currencies WHERE code NOT IN ('GBP', 'USD', 'EUR')"));
    db.execute(QStringLiteral("INSERT INTO exchange_rates (currency_code, rate_to_default, effective_date) VALUES "
                              "('USD', 0.79, ?)"),
               {today.addDays(-40).toString(Qt::ISODate)});
    bool online = false;
    // online is captured by reference, so changing it later switches the client already installed.
    // It is declared first and so outlives the client.
    auto client = std::make_shared<FakeHttpsClient>([&online](const HttpsRequest&) {
        if (!online) {
            HttpsResponse refused;
            refused.error = QStringLiteral("Couldn't resolve host name");
            return refused;
        }
        return FakeHttpsClient::answer(200, "{\"rates\":{\"USD\":1.25,\"EUR\":1.1}}");
    });
    ScopedHttpsClient scoped(client);
    // There is no fixture here to clear the notice. An outage left over from an earlier test in
    // the same process would otherwise keep the first message from being told.
    rate_fetch_notice::note_success();
    ConsoleCapture console;
    ExchangeRateService service(temp.shared());

    EXPECT_TRUE(service.update_rates_for_date().isEmpty());
    EXPECT_FALSE(service.get_rate_for_transaction(QStringLiteral("EUR"), today.addDays(-3)).has_value());
    const QString told = QStringLiteral(
                             "Exchange rates could not be fetched: the exchange-rate service could not be reached. The "
                             "stored rates are used: USD 0.7900 of %1 (40 days old). No rate is stored for EUR: 1.0 is "
                             "used until one is entered in Settings.")
                             .arg(shown);
    // Two calls have failed by now, the refresh and the EUR lookup, yet there is one notice.
    EXPECT_EQ(console.text().count(QStringLiteral("could not be fetched")), 1) << console.text().toStdString();
    EXPECT_TRUE(console.contains(told)) << console.text().toStdString();
    // The client's own error text, "Couldn't resolve host name", must not reach the user.
    EXPECT_FALSE(console.contains(QStringLiteral("resolve"))) << "the system's words stay out of it";

    // Where a document is entered: the rate it takes, and nothing for the home currency.
    EXPECT_EQ(rate_fetch_notice::entry_text(db, QStringLiteral("USD"), today),
              QStringLiteral("Exchange rates could not be fetched: the stored USD rate 0.7900 of %1 (40 days old) is used.")
                  .arg(shown));
    EXPECT_EQ(rate_fetch_notice::entry_text(db, QStringLiteral("EUR"), today),
              QStringLiteral("Exchange rates could not be fetched, and no EUR rate is stored on or before that date."));
    EXPECT_TRUE(rate_fetch_notice::entry_text(db, QStringLiteral("GBP"), today).isEmpty());

    // Back online the notice goes; the next outage is told again.
    online = true;
    EXPECT_EQ(service.update_rates_for_date().size(), 2);
    // For yesterday the 40-day-old USD rate is still the one that applies, yet the text is empty:
    // it depends on an outage being under way, not on the age of the rate.
    EXPECT_TRUE(rate_fetch_notice::entry_text(db, QStringLiteral("USD"), today.addDays(-1)).isEmpty());
    online = false;
    service.update_rates_for_date();
    EXPECT_EQ(console.text().count(QStringLiteral("could not be fetched")), 2);
    // Clears the outage just caused, so that it does not silence a notice in a later test.
    rate_fetch_notice::note_success();
}

// An empty list and no list differ: the empty list asks for no currency and gets none, while
// leaving it out keeps every quote. That includes JPY, which is not in the currencies table, as
// this method only fetches and does not store.
TEST_F(ExchangeRateTest, LatestRatesKeepOnlyTheAskedCurrencies)
{
    answer_latest("{\"USD\":1.25,\"EUR\":1.6,\"JPY\":200}");
    auto service = make_service();
    EXPECT_EQ(service->fetch_latest_rates(QStringList{"EUR"}).keys(), QStringList{"EUR"});
    EXPECT_TRUE(service->fetch_latest_rates(QStringList{}).isEmpty());
    EXPECT_EQ(service->fetch_latest_rates().keys(), (QStringList{"EUR", "JPY", "USD"}));
}

// Stored times are UTC: a machine thirteen hours ahead must not take a fresh rate for a stale one.
class ExchangeRateFarEastTest : public ExchangeRateTest {
protected:
    // In a POSIX TZ value the sign is reversed, so UTC-13 is thirteen hours ahead of UTC. tzset()
    // makes the C library read the variable again, and this comes before the base SetUp so that
    // the server and database start in that zone.
    void SetUp() override
    {
        saved_tz = qgetenv("TZ");
        // Kept apart from the value so that TearDown can remove a variable that was absent, rather
        // than leave it set but empty.
        had_tz = qEnvironmentVariableIsSet("TZ");
        qputenv("TZ", "UTC-13");
        tzset();
        ExchangeRateTest::SetUp();
    }
    // gtest calls this even after a fatal failure in SetUp, so the changed zone does not leak into
    // later tests.
    void TearDown() override
    {
        if (had_tz)
            qputenv("TZ", saved_tz);
        else
            qunsetenv("TZ");
        tzset();
    }
    QByteArray saved_tz;
    bool had_tz = false;
};

// The refresh is skipped only if every foreign currency has a row for today and none is over a day
// old. In this zone a UTC stamp from 23 hours ago, misread as local time, would look 23 + 13 = 36
// hours old and cause a needless request.
TEST_F(ExchangeRateFarEastTest, TodaysRefreshRunsOnlyWhenRatesAreMissingOrOld)
{
    add_currency(QStringLiteral("CHF"));
    answer_latest("{\"USD\":1.25,\"EUR\":1.6,\"CHF\":1.25}");
    auto service = make_service();
    // The rate 0.5 matches none of the fetched ones (0.8 and 0.625), so a row that was rewritten
    // can be recognised.
    auto add_api_row = [this](const char* code, const QString& updated_at) {
        db().execute(QStringLiteral("INSERT INTO exchange_rates (currency_code, rate_to_default, effective_date, "
                                    "source, updated_at) VALUES (?, 0.5, ?, 'API', ?)"),
                     {QString::fromLatin1(code), today(), updated_at});
    };
    // The two stamps lie one hour on either side of the 24-hour limit.
    const QString fresh = QDateTime::currentDateTimeUtc().addSecs(-23 * 3600).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const QString stale = QDateTime::currentDateTimeUtc().addSecs(-25 * 3600).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));

    // Two rows for three foreign currencies: refresh.
    add_api_row("USD", fresh);
    add_api_row("EUR", fresh);
    // Only CHF is missing, but the refresh covers all three currencies with one request.
    EXPECT_EQ(service->check_and_update_today_rates().size(), 3);
    EXPECT_EQ(server.requests().size(), 1);

    // Three fresh rows (written in UTC, 23 hours ago): no request, true for each.
    db().execute(QStringLiteral("UPDATE exchange_rates SET rate_to_default = 0.5, updated_at = ?"), {fresh});
    const QMap<QString, bool> skipped = service->check_and_update_today_rates();
    EXPECT_EQ(skipped, (QMap<QString, bool>{{"CHF", true}, {"EUR", true}, {"USD", true}}));
    EXPECT_EQ(server.requests().size(), 1);

    // One row older than a day, or with a time that cannot be read: refresh.
    for (const QString& updated : {stale, QStringLiteral("yesterday")}) {
        // The round before has renewed the EUR row, so each round has to spoil it again. Two
        // rounds take the request count from 1 to 3.
        db().execute(QStringLiteral("UPDATE exchange_rates SET updated_at = ? WHERE currency_code = 'EUR'"), {updated});
        service->check_and_update_today_rates();
    }
    EXPECT_EQ(server.requests().size(), 3);
    EXPECT_DOUBLE_EQ(rate_row(QStringLiteral("EUR"), today()).value(QStringLiteral("rate_to_default")).toDouble(), 0.625);
}

// Only the home currency is left, so both calls return an empty map. A request would show up in
// the server's list even without a route, as a 404.
TEST_F(ExchangeRateTest, NoForeignCurrencyMeansNothingToFetch)
{
    db().execute(QStringLiteral("DELETE FROM currencies WHERE code <> 'GBP'"));
    auto service = make_service();
    EXPECT_TRUE(service->update_rates_for_date().isEmpty());
    EXPECT_TRUE(service->check_and_update_today_rates().isEmpty());
    EXPECT_TRUE(server.requests().isEmpty());
}

// The fake client records the addresses without contacting the public service. The return values
// are ignored, since only the URLs matter.
TEST(ExchangeRateServiceAddress, DefaultsToThePublicServiceAndReadsTheSettingOnce)
{
    TempDatabase temp;
    auto fake = std::make_shared<FakeHttpsClient>(
        [](const HttpsRequest&) { return FakeHttpsClient::answer(200, "{\"rates\":{\"USD\":1.25}}"); });
    ScopedHttpsClient scope(fake);

    ExchangeRateService public_service(temp.shared());
    EXPECT_EQ(public_service.api_base(), ExchangeRateService::default_api_base());
    EXPECT_EQ(public_service.default_currency(), QStringLiteral("GBP"));
    public_service.fetch_latest_rates();
    public_service.fetch_historical_rate(QStringLiteral("USD"), QDate(2024, 2, 29));

    // The first service has already read its address and goes on using it, as the third request
    // shows; only the service built after this line sees the new one. The trailing slash is
    // dropped, so the fourth URL has no double slash before latest.
    temp.db().set_app_setting(QStringLiteral("exchange_rate_api_base"), QStringLiteral("https://rates.example.com/v4/"));
    public_service.fetch_latest_rates();
    ExchangeRateService configured(temp.shared());
    configured.fetch_latest_rates();

    // Fatal on purpose: the at() calls below need all four entries to exist.
    ASSERT_EQ(fake->requests().size(), 4);
    EXPECT_EQ(fake->requests().at(0).url, QStringLiteral("https://api.exchangerate-api.com/v4/latest/GBP"));
    EXPECT_EQ(fake->requests().at(1).url, QStringLiteral("https://api.exchangerate-api.com/v4/history/GBP/2024-02-29"));
    EXPECT_EQ(fake->requests().at(2).url, QStringLiteral("https://api.exchangerate-api.com/v4/latest/GBP"));
    EXPECT_EQ(fake->requests().at(3).url, QStringLiteral("https://rates.example.com/v4/latest/GBP"));
    const HttpsRequest& request = fake->requests().first();
    EXPECT_EQ(request.connect_timeout, 15);
    EXPECT_EQ(request.stall_timeout, 15);
    EXPECT_EQ(request.total_timeout, 60);
}

}  // namespace
