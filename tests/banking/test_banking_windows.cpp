// The banking page in two windows: what one window's page writes shows at once in the main
// window's page (register, running balances, cards and total), and each page reloads once.
#include "support/banking_page_driver.h"
#include "support/main_window_driver.h"
#include "support/scripted_user_interaction.h"
#include "support/shell_fixtures.h"

#include "core/amount_text.h"
#include "core/app_clock.h"
#include "core/dates.h"
#include "services/banking/bank_accounts.h"
#include "services/banking/bank_balances.h"
#include "services/banking/bank_cards.h"
#include "services/banking/bank_register.h"
#include "storage/database.h"
#include "windows/banking/bank_register_model.h"
#include "windows/banking/banking_page.h"
#include "windows/main_window.h"
#include "windows/page_factory.h"
#include "windows/window_manager.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using testing_support::BankingPageDriver;
using testing_support::ScopedDataHome;
using testing_support::ScriptedUserInteraction;
using Column = BankRegisterModel::Column;

namespace {

struct Loads {
    int accounts = 0;
    int transactions = 0;
    bool operator==(const Loads& other) const { return accounts == other.accounts && transactions == other.transactions; }
};

void PrintTo(const Loads& loads, std::ostream* out)
{
    *out << "{accounts " << loads.accounts << ", transactions " << loads.transactions << "}";
}

// The program's banking page, counting the loads its reloads call.
class CountingBankingPage : public BankingPage {
public:
    CountingBankingPage(std::shared_ptr<DatabaseService> db, MainWindow* window, QMap<const BankingPage*, Loads>& loads)
        : BankingPage(std::move(db), window), loads_(loads)
    {
    }
    void load_accounts() override
    {
        ++loads_[this].accounts;
        BankingPage::load_accounts();
    }
    void load_transactions() override
    {
        ++loads_[this].transactions;
        BankingPage::load_transactions();
    }

private:
    QMap<const BankingPage*, Loads>& loads_;
};

class BankingWindowsTest : public ::testing::Test {
protected:
    BankingWindowsTest()
        : window([this](const QString& page_id, std::shared_ptr<DatabaseService> db, MainWindow* main) -> BasePage* {
              if (page_id == QLatin1String("banking"))
                  return new CountingBankingPage(std::move(db), main, loads);
              return create_standard_page(page_id, std::move(db), main);
          })
    {
        ui.otherwise_go_ahead(files.path());
        db().execute("INSERT INTO chart_of_accounts (code, name, type, category, is_active) "
                     "VALUES ('4901', 'Odd Jobs', 'Income', 'Income', 1)");
        current = add_bank_account(db(), {"Current", "", "", "GBP"}).account_id;
        savings = add_bank_account(db(), {"Savings", "", "", "GBP"}).account_id;
        const struct {
            qint64 account;
            const char* date;
            double amount;
            const char* description;
        } lines[] = {{current, "2024-01-10", 150.25, "Alpha fee"},  {current, "2024-01-12", -40.0, "Rent"},
                     {current, "2024-02-03", 99.99, "Alpha sale"},  {current, "2024-03-01", -3.28, "Card fee"},
                     {current, "2024-04-30", 500.05, "Alpha grant"}, {savings, "2024-02-01", 1000.0, "Deposit"},
                     {savings, "2024-05-01", 20.0, "Interest"}};
        for (const auto& l : lines) {
            db().execute("INSERT INTO bank_transactions (bank_account_id, transaction_date, description, amount, "
                         "nominal_code) VALUES (?, ?, ?, ?, '4901')",
                         {l.account, l.date, l.description, l.amount});
        }
        banking::_recalculate_balances_for_account(db(), current);
        banking::_recalculate_balances_for_account(db(), savings);

        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.show_page(QStringLiteral("banking"));
        main_page().select_account(current);
        window.open_page_in_new_window(QStringLiteral("banking"));
        PopOutWindow* pop_out = window.window_manager->open_windows.value(QStringLiteral("banking"));
        EXPECT_NE(pop_out, nullptr);
        other = qobject_cast<BankingPage*>(testing_support::drive(*pop_out).window_pages().value("banking"));
        EXPECT_NE(other, nullptr);
        other->select_account(current);
        loads.clear();
    }

    DatabaseService& db() { return *window.db; }
    BankingPage& main_page() { return *window.pages.get<BankingPage>(QStringLiteral("banking")); }
    BankingPage& pop_out_page() { return *other; }

    qint64 line_id(const char* description)
    {
        return db().query("SELECT id FROM bank_transactions WHERE description = ?", {description}).first().value("id").toLongLong();
    }

    // The page shows what the book holds now: every line its boxes keep, each with its running
    // balance, and each card's balance and the total.
    void expect_shows_the_book(BankingPage& page)
    {
        BankingPageDriver driver(page);
        driver.finish_register_reads();
        const RegisterFill fill =
            load_register(db(), *page.selected_account_id,
                          {driver.date_from()->text(), driver.date_to()->text(), driver.search_input()->text()});
        QMap<qint64, QString> balances;
        for (const RegisterLine& line : fill.lines)
            balances.insert(line.id, format_money(line.balance, fill.symbol));
        const BankRegisterModel& model = *driver.register_model();
        EXPECT_FALSE(model.is_reading());
        EXPECT_EQ(model.rowCount(), balances.size());
        for (int row = 0; row < model.rowCount(); ++row) {
            const qint64 id = model.id_at(row);
            EXPECT_TRUE(balances.contains(id)) << "row " << row << " shows line " << id << ", which is gone";
            EXPECT_EQ(model.index(row, Column::Balance).data().toString(), balances.value(id)) << "line " << id;
        }

        const BankCardsSummary summary = load_bank_account_cards(db(), date_to_text(app_clock::now().date()));
        ASSERT_EQ(driver.account_cards().size(), summary.cards.size());
        for (int card = 0; card < summary.cards.size(); ++card)
            EXPECT_EQ(BankingPageDriver::balance_text(driver.account_cards()[card]),
                      card_balance_text(summary.cards[card]));
        EXPECT_EQ(driver.total_label()->text(), QStringLiteral("Total Cash & Bank: ") + format_money(summary.total, "£"));
    }

    QMap<const BankingPage*, Loads> loads;
    ScopedDataHome home;
    QTemporaryDir files;
    ScriptedUserInteraction ui;
    MainWindow window;
    BankingPage* other = nullptr;
    qint64 current = 0;
    qint64 savings = 0;
};

// The finding: the line deleted in the pop-out window goes from the main window's register, its
// running balances, the account's card and the total at once, whether the register is shown in
// its own order or searched and sorted on its thread; Edit can no longer be asked of it there.
TEST_F(BankingWindowsTest, ALineDeletedInAPopOutWindowGoesFromTheMainWindowsRegisterCardAndTotalAtOnce)
{
    const struct {
        const char* shape;
        const char* search;
        int sort_column;
        const char* deleted;
    } shapes[] = {
        {"in the register's own order", "", -1, "Rent"},
        {"searched and sorted by description", "alpha", Column::Description, "Alpha sale"},
    };
    for (const auto& shape : shapes) {
        SCOPED_TRACE(shape.shape);
        BankingPageDriver main_driver(main_page());
        main_driver.search_input()->setText(QString::fromLatin1(shape.search));
        main_driver.transactions_table()->horizontalHeader()->setSortIndicator(shape.sort_column, Qt::AscendingOrder);
        main_driver.finish_register_reads();
        const qint64 gone = line_id(shape.deleted);
        ASSERT_TRUE(main_driver.register_model()->shown_ids().contains(gone));

        ui.answer_yes();
        pop_out_page().delete_transaction(gone);
        ASSERT_TRUE(db().query("SELECT id FROM bank_transactions WHERE id = ?", {gone}).isEmpty())
            << ui.transcript().toStdString();
        ui.clear();

        main_driver.finish_register_reads();
        EXPECT_FALSE(main_driver.register_model()->shown_ids().contains(gone));
        expect_shows_the_book(main_page());
    }
}

// A write reloads the page that made it once, and a banking page of another window once: its
// register only when it shows an account the write touched.
TEST_F(BankingWindowsTest, AWriteReloadsTheWritingPageAndTheOtherWindowsPageOnceEach)
{
    ui.answer_yes();
    pop_out_page().delete_transaction(line_id("Card fee"));
    EXPECT_EQ(loads.value(&pop_out_page()), (Loads{1, 1}));
    EXPECT_EQ(loads.value(&main_page()), (Loads{1, 1}));
    expect_shows_the_book(main_page());

    loads.clear();
    ui.answer_yes();
    main_page().delete_transaction(line_id("Alpha fee"));
    EXPECT_EQ(loads.value(&main_page()), (Loads{1, 1}));
    EXPECT_EQ(loads.value(&pop_out_page()), (Loads{1, 1}));
    expect_shows_the_book(pop_out_page());

    // Another account's line: the cards and the total here, the register stays.
    pop_out_page().select_account(savings);
    loads.clear();
    ui.answer_yes();
    pop_out_page().delete_transaction(line_id("Interest"));
    EXPECT_EQ(loads.value(&pop_out_page()), (Loads{1, 1}));
    EXPECT_EQ(loads.value(&main_page()), (Loads{1, 0}));
    expect_shows_the_book(main_page());
}

// A write in the pop-out window leaves the main window's Export CSV and PDF as they were while
// its register still shows its account: on after its card was clicked, whatever the write (a
// line of that account, of another, another account); off after the page's own write greyed
// them, as its own reloads do.
TEST_F(BankingWindowsTest, AWriteInAnotherWindowLeavesThisWindowsExportButtonsAsTheyWereWhileItsAccountIsShown)
{
    BankingPageDriver main_driver(main_page());
    const auto expect_exports = [&](bool enabled) {
        EXPECT_EQ(main_page().selected_account_id, std::optional<qint64>(current));
        EXPECT_FALSE(main_driver.transaction_section()->isHidden());
        EXPECT_EQ(main_driver.export_csv_btn()->isEnabled(), enabled);
        EXPECT_EQ(main_driver.export_pdf_btn()->isEnabled(), enabled);
    };
    expect_exports(true);
    const struct {
        const char* write;
        std::function<void()> make;
    } writes[] = {
        {"a line of the shown account deleted", [&] { pop_out_page().delete_transaction(line_id("Card fee")); }},
        {"a line of another account deleted", [&] { pop_out_page().delete_transaction(line_id("Interest")); }},
        {"another account deleted", [&] { pop_out_page().delete_account(savings); }},
    };
    for (const auto& write : writes) {
        SCOPED_TRACE(write.write);
        ui.answer_yes();
        write.make();
        expect_exports(true);
        expect_shows_the_book(main_page());
    }
    ASSERT_TRUE(db().query("SELECT id FROM bank_accounts WHERE id = ?", {savings}).isEmpty())
        << ui.transcript().toStdString();

    ui.answer_yes();
    main_page().delete_transaction(line_id("Rent"));
    expect_exports(false);
    ui.answer_yes();
    pop_out_page().delete_transaction(line_id("Alpha fee"));
    expect_exports(false);
    expect_shows_the_book(main_page());
}

// An account deleted in one window is no longer selected in the other, whose register of it
// is gone with its card.
TEST_F(BankingWindowsTest, AnAccountDeletedInOneWindowIsNoLongerShownInTheOther)
{
    ui.answer_yes();
    pop_out_page().delete_account(current);
    ASSERT_TRUE(db().query("SELECT id FROM bank_accounts WHERE id = ?", {current}).isEmpty())
        << ui.transcript().toStdString();

    BankingPageDriver main_driver(main_page());
    EXPECT_FALSE(main_page().selected_account_id.has_value());
    EXPECT_TRUE(main_driver.transaction_section()->isHidden());
    EXPECT_EQ(main_driver.register_model()->rowCount(), 0);
    ASSERT_EQ(main_driver.account_records().size(), 1);
    EXPECT_EQ(main_driver.account_records().first().id, savings);
    EXPECT_EQ(main_driver.transactions_title()->text(), QStringLiteral("Transactions"));
    EXPECT_FALSE(main_driver.export_csv_btn()->isEnabled());
    EXPECT_FALSE(main_driver.export_pdf_btn()->isEnabled());
}

}  // namespace
