// The register's balances against the book after writes, with a search and a sort read on the
// register's thread: through the main window's page switches and refreshes, and with writes that
// land while a reading is under way.
#include "support/banking_page_driver.h"
#include "support/fixtures.h"
#include "support/scripted_user_interaction.h"
#include "support/settings_page_driver.h"
#include "support/shell_fixtures.h"

#include "core/amount_text.h"
#include "core/app_clock.h"
#include "services/banking/bank_accounts.h"
#include "services/banking/bank_balances.h"
#include "storage/database.h"
#include "windows/banking/bank_register_model.h"
#include "windows/banking/banking_page.h"
#include "windows/main_window.h"
#include "windows/settings/settings_page.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>

using testing_support::BankingPageDriver;
using testing_support::ScopedDataHome;
using testing_support::ScriptedUserInteraction;
using testing_support::SettingsPageDriver;
using Column = BankRegisterModel::Column;

namespace {

class BankRegisterFreshnessTest : public ::testing::Test {
protected:
    BankRegisterFreshnessTest()
    {
        ui.otherwise_go_ahead(files.path());
        db().execute("INSERT INTO chart_of_accounts (code, name, type, category, is_active) "
                     "VALUES ('4901', 'Odd Jobs', 'Income', 'Income', 1)");
        const BankAccountOutcome added = add_bank_account(db(), {"Freshness Bank", "", "", "GBP"});
        account = added.account_id;
        db().execute("UPDATE bank_accounts SET opening_balance = 88000 WHERE id = ?", {account});
        const struct {
            const char* date;
            double amount;
            const char* description;
        } lines[] = {{"2024-01-10", 150.25, "Twin receipt"},     {"2024-01-12", -40.0, "Rent"},
                     {"2024-02-03", 99.99, "Twin receipt"},      {"2024-02-03", 12.5, "Interest"},
                     {"2024-03-01", -3.28, "Twin card fee"},     {"2024-03-15", 500.0, "Sale"},
                     {"2024-04-02", 11.11, "Twin rebate"},       {"2024-04-30", -500.05, "Twin standing order"},
                     {"2024-05-06", 1.0, "Sundry"}};
        for (const auto& l : lines) {
            db().execute("INSERT INTO bank_transactions (bank_account_id, transaction_date, description, amount, "
                         "nominal_code) VALUES (?, ?, ?, ?, '4901')",
                         {account, l.date, l.description, l.amount});
        }
        banking::_recalculate_balances_for_account(db(), account);
    }

    DatabaseService& db() { return *window.db; }
    BankingPage& banking() { return *window.pages.get<BankingPage>(QStringLiteral("banking")); }
    BankingPageDriver driver() { return BankingPageDriver(banking()); }
    const BankRegisterModel& model() { return *driver().register_model(); }

    // Banking shown, the account's card chosen, "twin" searched and the rows sorted by their
    // description, each read through the register's thread.
    void show_searched_and_sorted()
    {
        window.show_page(QStringLiteral("banking"));
        banking().select_account(account);
        driver().search_input()->setText(QStringLiteral("twin"));
        driver().transactions_table()->horizontalHeader()->setSortIndicator(Column::Description, Qt::AscendingOrder);
        driver().finish_register_reads();
    }

    // A statement of one line, imported as the page's "Import CSV" does.
    void import_line(BankingPage& page, const QString& date, const QString& amount, const QString& description)
    {
        const QString path = QDir(files.path()).filePath(QStringLiteral("statement_%1.csv").arg(++imports));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("Date,Description,Amount\r\n%1,%2,%3\r\n").arg(date, description, amount).toUtf8());
        file.close();
        ui.choose_open_path(path);
        page.import_csv();
        ASSERT_TRUE(ui.saw(ScriptedUserInteraction::Kind::Information, "Import Complete", "Imported 1 transaction"))
            << ui.transcript().toStdString();
        ui.clear();
    }

    // Every row shown is one of the searched lines with the balance the book stores for it now;
    // once no reading is under way, every searched line is shown.
    void expect_book_balances(const char* when)
    {
        SCOPED_TRACE(when);
        QMap<qint64, double> stored;
        for (const Record& row : db().query("SELECT id, balance FROM bank_transactions WHERE bank_account_id = ? "
                                            "AND description LIKE '%twin%'",
                                            {account}))
            stored.insert(row.value("id").toLongLong(), row.value("balance").toDouble());
        if (!model().is_reading()) {
            EXPECT_EQ(model().rowCount(), stored.size());
        }
        for (int r = 0; r < model().rowCount(); ++r) {
            const qint64 id = model().id_at(r);
            ASSERT_TRUE(stored.contains(id)) << "row " << r << " shows line " << id;
            EXPECT_EQ(model().index(r, Column::Balance).data().toString(), format_money(stored.value(id), "£"))
                << "line " << id;
        }
    }

    ScopedDataHome home;
    QTemporaryDir files;
    ScriptedUserInteraction ui;
    MainWindow window;
    qint64 account = 0;
    int imports = 0;
};

// A statement line imported under a search and a sort, then backups (the last refused for
// damage), other pages visited and the page refreshed: every balance shown is the book's.
TEST_F(BankRegisterFreshnessTest, AnImportedLineShowsInEveryBalanceThroughBackupsPageSwitchesAndRefreshes)
{
    show_searched_and_sorted();
    ASSERT_EQ(model().rowCount(), 5);
    expect_book_balances("before the import");

    import_line(banking(), "01/03/2024", "-20.00", "Twin fee");
    expect_book_balances("as the import's reading starts");
    driver().finish_register_reads();
    expect_book_balances("after the import");

    // Three backups, then a fourth refused for damage SQLite found.
    window.show_page(QStringLiteral("settings"));
    SettingsPageDriver settings(*window.pages.get<SettingsPage>(QStringLiteral("settings")));
    QTemporaryDir backups;
    settings.backup_location_input()->setText(backups.path());
    int second = 0;
    app_clock::set_now_function([&second] { return QDateTime(QDate(2024, 6, 30), QTime(12, 0, second++)); });
    for (int backup = 0; backup < 3; ++backup) {
        QTest::mouseClick(settings.backup_now_btn(), Qt::LeftButton);
        testing_support::finish_readings(settings.backup_checker());
    }
    QFile marker(db().db_path() + QStringLiteral("-damaged"));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.write("database disk image is malformed\n");
    marker.close();
    ui.answer_no();
    QTest::mouseClick(settings.backup_now_btn(), Qt::LeftButton);
    app_clock::set_now_function({});
    EXPECT_EQ(ui.calls_of(ScriptedUserInteraction::Kind::Information).size(), 3) << ui.transcript().toStdString();
    EXPECT_TRUE(ui.saw(ScriptedUserInteraction::Kind::Question, "Database Damaged")) << ui.transcript().toStdString();

    for (const char* page : {"dashboard", "journals", "banking", "reports", "settings", "banking"}) {
        window.show_page(QString::fromLatin1(page));
        expect_book_balances(page);
        driver().finish_register_reads();
        expect_book_balances(page);
    }
    window.refresh_current_page();
    driver().finish_register_reads();
    expect_book_balances("after a refresh");
}

// A line written by another window of the program while the shell's refresh of this page is
// being read: the answer read before the write is not shown as the book.
TEST_F(BankRegisterFreshnessTest, ALineWrittenWhileTheRegisterIsReadShowsOnceTheReadingAnswers)
{
    show_searched_and_sorted();
    expect_book_balances("before the write");
    std::unique_ptr<BasePage> second(window.create_page_instance(QStringLiteral("banking")));
    auto* other = qobject_cast<BankingPage*>(second.get());
    ASSERT_NE(other, nullptr);
    other->select_account(account);

    // "Refresh Page": the register is read again on its thread.
    window.refresh_current_page();
    ASSERT_TRUE(model().is_reading());
    // The reading has read the book; its answer waits for the window.
    model().reader()->wait_until_answered();
    import_line(*other, "05/01/2024", "-20.00", "Twin fee");
    driver().finish_register_reads();
    expect_book_balances("once the readings have answered");

    // Nothing was written since that reading: the shell leaves the page as it is.
    window.show_page(QStringLiteral("banking"));
    driver().finish_register_reads();
    expect_book_balances("shown again");
    window.show_page(QStringLiteral("journals"));
    window.show_page(QStringLiteral("banking"));
    driver().finish_register_reads();
    expect_book_balances("after a page switch");
}

// An answer that comes while a write is under way (as an import's progress lets the window's
// events run) is read again on the thread once it has waited, which sees only what is
// committed: read before the commit, that reading is read once more after it.
TEST_F(BankRegisterFreshnessTest, AReadingReadAgainInTheMiddleOfAWriteShowsTheWriteOnceCommitted)
{
    show_searched_and_sorted();
    window.refresh_current_page();
    LatestJobRunner* reader = model().reader();
    reader->wait_until_answered();
    {
        TransactionScope scope(db());
        db().execute("INSERT INTO bank_transactions (bank_account_id, transaction_date, description, amount, "
                     "nominal_code) VALUES (?, '2024-01-05', 'Twin fee', -20, '4901')",
                     {account});
        banking::_recalculate_balances_for_account(db(), account, QStringLiteral("2024-01-05"));
        QCoreApplication::sendPostedEvents(reader);
        ASSERT_TRUE(model().reread_timer()->isActive());
        driver().end_register_wait();
        ASSERT_TRUE(model().is_reading());
        reader->wait_until_answered();
        scope.commit();
    }
    driver().finish_register_reads();
    expect_book_balances("after the commit");
}

// Another program's connection to the file: its writes are seen only as commits to the file.
std::unique_ptr<DatabaseService> other_connection(DatabaseService& db)
{
    const QFileInfo file(db.db_path());
    return std::make_unique<DatabaseService>(file.fileName(), file.absolutePath());
}

// A setting saved by another connection after each reading of a sorted register of 100,000
// lines began and before it answered: the first answer shows, as nothing the register reads
// was written.
TEST_F(BankRegisterFreshnessTest, ASortedRegisterShowsItsRowsWhileAnotherConnectionWritesTheSettings)
{
    db().execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 99991) "
                 "INSERT INTO bank_transactions (bank_account_id, transaction_date, description, amount, nominal_code) "
                 "SELECT ?, date('2020-01-01', '+' || (i % 1500) || ' days'), 'Line ' || i, (i % 97) - 40, '4901' "
                 "FROM n",
                 {account});
    window.show_page(QStringLiteral("banking"));
    banking().select_account(account);
    int shown = 0;
    QObject::connect(&model(), &BankRegisterModel::filled, [&shown] { ++shown; });
    const std::unique_ptr<DatabaseService> other = other_connection(db());

    driver().transactions_table()->horizontalHeader()->setSortIndicator(Column::Description, Qt::AscendingOrder);
    for (int write = 0; write < 5; ++write) {
        ASSERT_TRUE(model().is_reading() || shown > 0);
        other->set_app_setting(QStringLiteral("other_window_saved"), QString::number(write));
        model().reader()->wait_until_answered();
        QCoreApplication::sendPostedEvents(model().reader());
    }
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(model().is_reading());
    ASSERT_EQ(model().rowCount(), 100000);
    EXPECT_EQ(model().index(0, Column::Description).data().toString(), QStringLiteral("Interest"));
}

// A line added to the account by another connection, as another program would, while the
// register's reading runs.
void add_line_elsewhere(DatabaseService& other, qint64 account)
{
    other.execute("INSERT INTO bank_transactions (bank_account_id, transaction_date, description, amount, "
                  "nominal_code) VALUES (?, '2024-02-01', 'Twin top-up', 7.5, '4901')",
                  {account});
    banking::_recalculate_balances_for_account(other, account, QStringLiteral("2024-02-01"));
}

// Lines added to the account itself by another connection while each reading runs: every answer
// is shown, then the register waits as long as that reading took (by the readings' clock) before
// it reads again, so that it never reads back to back: no reading meanwhile, however the events
// run, its rows and search standing without "Searching...", which the reading again does not
// show either. Once the writes stop the last answer is the book's.
TEST_F(BankRegisterFreshnessTest, UnderSteadyWritesToTheAccountEachAnswerWaitsAsLongAsItsReadingTookBeforeTheNext)
{
    show_searched_and_sorted();
    ASSERT_EQ(model().rowCount(), 5);
    BankRegisterModel& shown_model = *driver().register_model();
    // Each reading takes `took` milliseconds by the clock its thread reads as it begins and ends:
    // long enough that no real wait ends while the test runs.
    std::atomic<qint64> now{0};
    std::atomic<qint64> took{60000};
    shown_model.set_reading_clock([&now, &took] { return now.fetch_add(took); });
    int shown = 0;
    QObject::connect(&model(), &BankRegisterModel::filled, [&shown] { ++shown; });
    QTimer* wait = model().reread_timer();
    QLabel* reading_label = driver().register_reading_label();
    const std::unique_ptr<DatabaseService> other = other_connection(db());

    window.refresh_current_page();
    for (int write = 0; write < 4; ++write) {
        SCOPED_TRACE(write);
        ASSERT_TRUE(model().is_reading());
        add_line_elsewhere(*other, account);
        model().reader()->wait_until_answered();
        QCoreApplication::sendPostedEvents(model().reader());
        EXPECT_EQ(shown, write + 1);
        EXPECT_GE(model().rowCount(), 5 + write);

        QCoreApplication::processEvents();
        EXPECT_FALSE(model().is_reading());
        ASSERT_TRUE(wait->isActive());
        EXPECT_GE(wait->interval(), took.load());
        EXPECT_TRUE(reading_label->isHidden());
        EXPECT_EQ(driver().search_input()->text(), QStringLiteral("twin"));
        EXPECT_GE(model().rowCount(), 5 + write);
        EXPECT_EQ(model().index(0, Column::Description).data().toString().left(4), QStringLiteral("Twin"));

        took = 60000 + 1000 * (write + 1);
        driver().end_register_wait();
        EXPECT_TRUE(model().is_reading());
        EXPECT_TRUE(reading_label->isHidden());
        EXPECT_GE(model().rowCount(), 5 + write);
    }
    // Nothing was written while the last reading ran: it is not read again.
    driver().finish_register_reads();
    EXPECT_EQ(shown, 5);
    EXPECT_FALSE(wait->isActive());
    EXPECT_EQ(model().rowCount(), 9);
    expect_book_balances("once the writes stopped");
}

// While the register waits to read an answer again, what the page asks for is read at once, the
// wait dropped: a search typed further, read on the thread with "Searching..."; the search
// emptied and the sort dropped, the register's own order read as shown.
TEST_F(BankRegisterFreshnessTest, WhatThePageAsksForWhileTheRegisterWaitsIsReadAtOnce)
{
    const struct {
        const char* asked;
        std::function<void()> ask;
        bool reading;
        int rows;
    } cases[] = {
        {"a search typed further", [this] { driver().search_input()->setText(QStringLiteral("twin r")); }, true, 3},
        {"the register's own order",
         [this] {
             driver().transactions_table()->horizontalHeader()->setSortIndicator(-1, Qt::DescendingOrder);
             driver().search_input()->clear();
         },
         false, 11},
    };
    const std::unique_ptr<DatabaseService> other = other_connection(db());
    for (const auto& asked : cases) {
        SCOPED_TRACE(asked.asked);
        show_searched_and_sorted();
        window.refresh_current_page();
        ASSERT_TRUE(model().is_reading());
        add_line_elsewhere(*other, account);
        model().reader()->wait_until_answered();
        QCoreApplication::sendPostedEvents(model().reader());
        ASSERT_TRUE(model().reread_timer()->isActive());

        asked.ask();
        EXPECT_FALSE(model().reread_timer()->isActive());
        EXPECT_EQ(model().is_reading(), asked.reading);
        EXPECT_EQ(driver().register_reading_label()->isHidden(), !asked.reading);
        if (asked.reading) {
            EXPECT_EQ(driver().register_reading_label()->text(), QStringLiteral("Searching..."));
        }
        driver().finish_register_reads();
        EXPECT_EQ(model().rowCount(), asked.rows);
    }
}

}  // namespace
