// The register on the banking page, driven as a user drives it (a card clicked, dates and a search
// typed, a header clicked, rows ticked), against the register service's own reading of the same
// book: its rows, their order, running balances, labels and notes, and the ticks.
#include "support/banking_page_driver.h"
#include "support/ledger_book.h"
#include "support/scripted_user_interaction.h"
#include "support/statement_count.h"

#include "core/amount_text.h"
#include "core/app_clock.h"
#include "core/dates.h"
#include "services/banking/bank_balances.h"
#include "services/banking/bank_register.h"
#include "windows/banking/bank_register_model.h"
#include "windows/banking/banking_page.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

using testing_support::BankingPageDriver;
using testing_support::LedgerBook;
using Column = BankRegisterModel::Column;

namespace {

// What the register shows of one line, cell by cell.
struct ShownRow {
    qint64 id = 0;
    QStringList cells;  // Date, Description, Money In, Money Out, Balance, Nominal, Attachment
    QString rate_note;  // the description's tooltip

    bool operator==(const ShownRow& other) const
    {
        return id == other.id && cells == other.cells && rate_note == other.rate_note;
    }
};

std::ostream& operator<<(std::ostream& out, const ShownRow& row)
{
    return out << row.id << " [" << row.cells.join(QStringLiteral(" | ")).toStdString() << "] "
               << row.rate_note.toStdString();
}

// A column the user may sort by, or none (the register's own order).
struct Sorting {
    int column = -1;
    Qt::SortOrder order = Qt::AscendingOrder;
};

// The register service's lines in the order a sort by the column gives them: the fill's order
// (newest first) stably sorted by what the column compares (dates by their stored text, money by
// its number, an empty money cell first, texts as shown).
void sort_like_the_table(QVector<RegisterLine>& lines, const Sorting& sorting)
{
    if (sorting.column < 0 || sorting.column == Column::Tick || sorting.column == Column::Attachment ||
        sorting.column == Column::Actions)
        return;
    const auto less = [&](const RegisterLine& a, const RegisterLine& b) {
        switch (sorting.column) {
        case Column::Date:
            return a.date < b.date;
        case Column::Description:
            return a.display_description() < b.display_description();
        case Column::Nominal:
            return a.nominal_text() < b.nominal_text();
        case Column::MoneyIn: {
            const auto in = [](const RegisterLine& l) { return l.amount > 0 ? std::optional<double>(l.amount) : std::nullopt; };
            return in(a) < in(b);
        }
        case Column::MoneyOut: {
            const auto out = [](const RegisterLine& l) { return l.amount < 0 ? std::optional<double>(-l.amount) : std::nullopt; };
            return out(a) < out(b);
        }
        default:
            return a.balance < b.balance;
        }
    };
    std::stable_sort(lines.begin(), lines.end(), [&](const RegisterLine& a, const RegisterLine& b) {
        return sorting.order == Qt::AscendingOrder ? less(a, b) : less(b, a);
    });
}

ShownRow expected_row(const RegisterLine& line, const QString& symbol)
{
    ShownRow row;
    row.id = line.id;
    row.cells << shown_stored_date(line.date) << line.display_description()
              << (line.amount > 0 ? format_money(line.amount, symbol) : QString())
              << (line.amount < 0 ? format_money(-line.amount, symbol) : QString()) << format_money(line.balance, symbol)
              << line.nominal_text() << (line.attachment_path.isEmpty() ? QString() : QStringLiteral("📎"));
    row.rate_note = line.rate_tooltip;
    return row;
}

class BankRegisterPageTest : public ::testing::Test {
protected:
    BankRegisterPageTest()
    {
        app_clock::set_now_function([] { return QDateTime(QDate(2024, 6, 30), QTime(12, 0)); });
        current = book.add_bank_account("Current", LedgerBook::current_account());
        savings = book.add_bank_account("Savings", LedgerBook::savings_account());
        euro = book.add_bank_account("Euro", QString(), "EUR");
    }
    ~BankRegisterPageTest() override { app_clock::set_now_function({}); }

    DatabaseService& db() { return book.db(); }
    BankingPageDriver widgets() { return BankingPageDriver(*page); }

    void line(qint64 id, qint64 account, const QString& date, double amount, const QVariant& nominal,
              const QString& description)
    {
        db().execute("INSERT INTO bank_transactions (id, bank_account_id, transaction_date, description, amount, "
                     "nominal_code) VALUES (?, ?, ?, ?, ?, ?)",
                     {id, account, date, description, amount, nominal});
    }

    // Several lines a day, entered out of date order (ids not in date order), an opening balance,
    // a balance that goes below nothing, receipts and payments naming their customer and supplier,
    // transfers with and without a nominal code, a zero line, pennies that do not add up exactly
    // in binary, an attachment, and a foreign account whose lines carry their rate.
    void make_awkward_book()
    {
        db().execute("UPDATE bank_accounts SET opening_balance = 1000 WHERE id = ?", {current});
        const qint64 acme = db().execute_return_id("INSERT INTO customers (code, name) VALUES ('C001', 'Acme')");
        const qint64 paper = db().execute_return_id("INSERT INTO suppliers (code, name) VALUES ('S001', 'Paper Co')");
        db().execute("INSERT INTO sales_receipts (receipt_number, customer_id, receipt_date, amount) "
                     "VALUES ('RCP-00012', ?, '2024-01-05', 250)", {acme});
        db().execute("INSERT INTO purchase_payments (payment_number, supplier_id, payment_date, amount) "
                     "VALUES ('PAY-00007', ?, '2024-01-03', 1150.25)", {paper});
        line(30, current, "2024-01-05", 250.0, LedgerBook::debtors(), "Receipt RCP-00012 - Invoice INV-00003");
        line(12, current, "2024-01-05", -40.0, LedgerBook::rent(), "Rent January");
        line(45, current, "2024-01-05", -19.99, LedgerBook::bank_charges(), "Card fee");
        line(7, current, "2024-01-03", 150.0, LedgerBook::sales(), "Takings 150");
        line(51, current, "2024-01-03", -1150.25, LedgerBook::creditors(), "Payment PAY-00007 - Bill BILL000004");
        line(3, current, "2024-02-01", -500.0, QVariant(), "Transfer to Savings");
        line(60, current, "2024-02-01", 0.0, LedgerBook::sales(), "Zero line");
        line(20, current, "2023-12-31", 75.5, LedgerBook::other_income(), "Interest");
        line(61, current, "2024-02-29", -2000.0, LedgerBook::rent(), "Big rent [Rate: 1.165]");
        line(8, current, "2024-03-01", 1.0, LedgerBook::transfers(), "Transfer from Savings");
        line(9, current, "2024-03-01", 0.1, LedgerBook::sales(), "Penny a");
        line(10, current, "2024-03-01", 0.2, LedgerBook::sales(), "Penny b");
        db().execute("PRAGMA foreign_keys = OFF");  // a code the chart lacks
        line(11, current, "2024-03-01", -0.3, "2999", "Stray code");
        db().execute("PRAGMA foreign_keys = ON");
        line(70, savings, "2024-01-04", 99.0, LedgerBook::sales(), "Savings only");
        line(71, euro, "2024-01-04", 50.0, LedgerBook::sales(), "Sale to Paris [Rate: 1.165]");
        line(72, euro, "2024-01-02", -20.0, LedgerBook::bank_charges(), "Euro fee");
        db().execute("UPDATE bank_transactions SET attachment_path = '/nowhere/interest.pdf' WHERE id = 20");
    }

    BankingPage& open_page()
    {
        page = std::make_unique<BankingPage>(book.shared(), nullptr);
        page->resize(1200, 900);
        page->show();
        return *page;
    }

    // Every row the register shows, top to bottom.
    QVector<ShownRow> shown_rows()
    {
        QVector<ShownRow> rows;
        const BankRegisterModel* model = widgets().register_model();
        for (int r = 0; r < model->rowCount(); ++r)
            rows << shown_row(r);
        return rows;
    }

    ShownRow shown_row(int r)
    {
        const BankRegisterModel* model = widgets().register_model();
        ShownRow row;
        row.id = model->id_at(r);
        for (const int column : {Column::Date, Column::Description, Column::MoneyIn, Column::MoneyOut, Column::Balance,
                                 Column::Nominal, Column::Attachment})
            row.cells << model->index(r, column).data().toString();
        row.rate_note = model->index(r, Column::Description).data(Qt::ToolTipRole).toString();
        return row;
    }

    // What the register service reads for the account with these boxes, sorted as the table
    // sorts.
    QVector<ShownRow> expected_rows(qint64 account, const RegisterFilter& filter, const Sorting& sorting)
    {
        RegisterFill fill = load_register(db(), account, filter);
        sort_like_the_table(fill.lines, sorting);
        QVector<ShownRow> rows;
        for (const RegisterLine& l : fill.lines)
            rows << expected_row(l, fill.symbol);
        return rows;
    }

    void type_into(QLineEdit* box, const QString& text)
    {
        box->selectAll();
        if (text.isEmpty())
            QTest::keyClick(box, Qt::Key_Backspace);
        else
            QTest::keyClicks(box, text);
        widgets().finish_register_reads();
    }

    // Clicks the column's header until the table sorts by it in that order; a column of none
    // clicks the Actions header, which gives the register's own order back.
    void sort_by_clicking(const Sorting& sorting)
    {
        QHeaderView* header = widgets().transactions_table()->horizontalHeader();
        const int column = sorting.column < 0 ? int(Column::Actions) : sorting.column;
        for (int click = 0; click < 3; ++click) {
            const QPoint place(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                               header->height() / 2);
            QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, place);
            widgets().finish_register_reads();
            if (header->sortIndicatorSection() == -1 || header->sortIndicatorOrder() == sorting.order)
                break;
        }
    }

    void click_tick(int row)
    {
        QTableView* table = widgets().transactions_table();
        table->scrollTo(widgets().register_model()->index(row, Column::Tick));
        const QPoint place = table->visualRect(widgets().register_model()->index(row, Column::Tick)).center();
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, place);
    }

    LedgerBook book;
    qint64 current = 0;
    qint64 savings = 0;
    qint64 euro = 0;
    std::unique_ptr<BankingPage> page;
};

TEST_F(BankRegisterPageTest, RowsBalancesAndOrderMatchTheRegisterServiceForEveryFilterAndSort)
{
    make_awkward_book();
    open_page();
    QTest::mouseClick(widgets().account_cards().at(0), Qt::LeftButton);  // "Current", first by name
    widgets().finish_register_reads();
    ASSERT_EQ(page->selected_account_id, current);

    const struct {
        QString from, to, search;
        Sorting sorting;
    } cases[] = {
        {"", "", "", {}},
        {"01/01/2024", "29/02/2024", "", {}},
        {"05/01/2024", "", "", {}},
        {"", "03/01/2024", "", {}},
        {"31/02/2024", "", "", {}},  // no date, no bound
        {"", "", "150", {}},
        {"", "", "acme", {}},
        {"", "", "paper", {}},
        {"", "", " RENT ", {}},
        {"", "", "transfer", {}},
        {"", "", "-0.3", {}},
        {"", "", "", {Column::Date, Qt::AscendingOrder}},
        {"", "", "", {Column::Date, Qt::DescendingOrder}},
        {"", "", "", {Column::Description, Qt::AscendingOrder}},
        {"", "", "", {Column::Description, Qt::DescendingOrder}},
        {"", "", "", {Column::MoneyIn, Qt::DescendingOrder}},
        {"", "", "", {Column::MoneyOut, Qt::AscendingOrder}},
        {"", "", "", {Column::Balance, Qt::AscendingOrder}},
        {"", "", "", {Column::Balance, Qt::DescendingOrder}},
        {"", "", "", {Column::Nominal, Qt::AscendingOrder}},
        {"03/01/2024", "01/03/2024", "e", {Column::Balance, Qt::DescendingOrder}},
        {"", "", "a", {Column::Description, Qt::AscendingOrder}},
        {"02/01/2024", "", "", {Column::MoneyIn, Qt::AscendingOrder}},
        {"", "", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString(c.from + " .. " + c.to + " '" + c.search + "' by " + QString::number(c.sorting.column) +
                      (c.sorting.order == Qt::AscendingOrder ? " up" : " down"))
                         .toStdString());
        type_into(widgets().date_from(), c.from);
        type_into(widgets().date_to(), c.to);
        type_into(widgets().search_input(), c.search);
        sort_by_clicking(c.sorting);
        const QVector<ShownRow> expected = expected_rows(current, {c.from, c.to, c.search}, c.sorting);
        EXPECT_FALSE(expected.isEmpty());
        EXPECT_EQ(shown_rows(), expected);
    }

    // Another account's register, its rate notes included, in the order chosen last.
    sort_by_clicking({Column::MoneyOut, Qt::DescendingOrder});
    QTest::mouseClick(widgets().account_cards().at(1), Qt::LeftButton);  // "Euro"
    widgets().finish_register_reads();
    ASSERT_EQ(page->selected_account_id, euro);
    EXPECT_EQ(shown_rows(), expected_rows(euro, {}, {Column::MoneyOut, Qt::DescendingOrder}));
    EXPECT_EQ(shown_row(1).rate_note, "Exchange Rate: 1 EUR = 1.165 GBP");
}

// The running balances shown are those the recomputation stores, the register's own order and
// filters whatever they are.
TEST_F(BankRegisterPageTest, BalancesShownAreTheStoredRunningBalances)
{
    make_awkward_book();
    banking::_recalculate_balances_for_account(db(), current);
    QMap<qint64, double> stored;
    for (const Record& row : db().query("SELECT id, balance FROM bank_transactions WHERE bank_account_id = ?", {current}))
        stored.insert(row.value("id").toLongLong(), row.value("balance").toDouble());
    open_page();
    page->select_account(current);
    widgets().finish_register_reads();
    for (const QString& from : {QString(), QStringLiteral("01/02/2024")}) {
        type_into(widgets().date_from(), from);
        ASSERT_GT(widgets().register_model()->rowCount(), 0);
        for (int r = 0; r < widgets().register_model()->rowCount(); ++r) {
            const qint64 id = widgets().register_model()->id_at(r);
            EXPECT_EQ(shown_row(r).cells[4], format_money(stored.value(id), "£")) << id;
        }
    }
}

TEST_F(BankRegisterPageTest, TicksFollowTheirLinesThroughSortsFiltersAndTheHeaderBox)
{
    make_awkward_book();
    open_page();
    page->select_account(current);
    widgets().finish_register_reads();
    sort_by_clicking({Column::Balance, Qt::AscendingOrder});
    // The lowest balance, after the big rent, then the two lines that each leave -2,233.74 (the
    // later first, as the pennies between them add up in binary).
    const qint64 first = widgets().register_model()->id_at(0);
    const qint64 third = widgets().register_model()->id_at(2);
    EXPECT_EQ(first, 61);
    EXPECT_EQ(widgets().register_model()->id_at(1), 11);
    EXPECT_EQ(third, 8);
    click_tick(0);
    click_tick(2);
    EXPECT_EQ(widgets().selected_transactions(), QSet<qint64>({first, third}));
    EXPECT_FALSE(widgets().selection_total_label()->isHidden());

    // A search hides one of them: it stays ticked and counted.
    type_into(widgets().search_input(), "penny");
    EXPECT_EQ(widgets().register_model()->rowCount(), 2);
    EXPECT_TRUE(widgets().selection_total_label()->text().startsWith("Selected 2 transactions"))
        << widgets().selection_total_label()->text().toStdString();

    // The header box ticks the rows shown, and only those.
    widgets().select_all_checkbox()->click();
    QSet<qint64> expected = {first, third, 9, 10};
    EXPECT_EQ(widgets().selected_transactions(), expected);
    EXPECT_TRUE(widgets().select_all_checkbox()->isChecked());
    for (int r = 0; r < widgets().register_model()->rowCount(); ++r)
        EXPECT_EQ(widgets().register_model()->index(r, Column::Tick).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(widgets().selection_total_label()->text(),
              "Selected 4 transactions | Total In: £1.30 | Total Out: £2,000.00 | Net: -£1,998.70");

    // Back to every line: the box follows the rows shown, unticked now.
    type_into(widgets().search_input(), "");
    EXPECT_FALSE(widgets().select_all_checkbox()->isChecked());
    EXPECT_EQ(widgets().register_model()->rowCount(), 13);
    int ticked_rows = 0;
    for (int r = 0; r < widgets().register_model()->rowCount(); ++r)
        ticked_rows += widgets().register_model()->index(r, Column::Tick).data(Qt::CheckStateRole).toInt() == Qt::Checked;
    EXPECT_EQ(ticked_rows, 4);

    // Unticking all shown rows unticks every line of the account, the other ticks stay.
    widgets().selected_transactions().insert(70);  // the savings account's line
    widgets().select_all_checkbox()->click();
    EXPECT_EQ(widgets().selected_transactions().size(), 14);
    widgets().select_all_checkbox()->click();
    EXPECT_EQ(widgets().selected_transactions(), QSet<qint64>({70}));
}

// The clip column takes room only while a line of the register (the account within the dates)
// has a file; a search leaves it as the account and dates have it.
TEST_F(BankRegisterPageTest, TheAttachmentColumnShowsWhileALineWithinTheDatesHasOne)
{
    make_awkward_book();  // the interest of 31/12/2023 has a file
    open_page();
    const auto clips_shown = [this] {
        return !widgets().transactions_table()->isColumnHidden(Column::Attachment);
    };
    const struct {
        const char* what;
        qint64 account;
        QString from, to, search;
        bool shown;
    } cases[] = {
        {"every line", current, "", "", "", true},
        {"from the new year", current, "01/01/2024", "", "", false},
        {"to the old year's end", current, "", "31/12/2023", "", true},
        {"a search leaving only other lines", current, "", "", "penny", true},
        {"an account without files", savings, "", "", "", false},
        {"every line again", current, "", "", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        page->select_account(c.account);
        type_into(widgets().date_from(), c.from);
        type_into(widgets().date_to(), c.to);
        type_into(widgets().search_input(), c.search);
        EXPECT_EQ(clips_shown(), c.shown);
    }
}

// More lines than a screenful, read in any order: each row as the service reads it, wherever the
// reading starts, and the header box ticks them all.
TEST_F(BankRegisterPageTest, ALongRegisterShowsEveryRowWhereverItIsRead)
{
    db().execute("UPDATE bank_accounts SET opening_balance = -12.34 WHERE id = ?", {current});
    {
        TransactionScope scope(db());
        for (int i = 0; i < 1100; ++i) {
            // Ids not in date order; up to seven lines a day.
            const int day = (i * 37) % 160;
            const double amount = ((i * 7919) % 20001 - 10000) / 100.0;
            line(100000 - i * 3, current, QDate(2024, 1, 1).addDays(day).toString("yyyy-MM-dd"), amount,
                 LedgerBook::sales(), "Line " + QString::number(i));
        }
        scope.commit();
    }
    open_page();
    page->select_account(current);
    widgets().finish_register_reads();
    const QVector<ShownRow> expected = expected_rows(current, {}, {});
    ASSERT_EQ(widgets().register_model()->rowCount(), expected.size());
    for (const int r : {1099, 0, 650, 649, 200, 1000, 399, 400, 5, 1098})
        EXPECT_EQ(shown_row(r), expected[r]) << r;
    EXPECT_EQ(shown_rows(), expected);

    QTableView* table = widgets().transactions_table();
    table->setCurrentIndex(widgets().register_model()->index(0, Column::Date));
    QTest::keyClick(table, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(table->currentIndex().row(), 1099);
    EXPECT_EQ(shown_row(1099), expected.last());

    type_into(widgets().date_from(), "01/03/2024");
    type_into(widgets().date_to(), "31/03/2024");
    EXPECT_EQ(shown_rows(), expected_rows(current, {"01/03/2024", "31/03/2024", ""}, {}));
    widgets().select_all_checkbox()->click();
    EXPECT_EQ(widgets().selected_transactions().size(), widgets().register_model()->rowCount());
    EXPECT_TRUE(widgets().select_all_checkbox()->isChecked());
}

// The rows the columns are fitted to come with their party labels, read for a block of rows at
// once: a card's click, the first key of a search and the search's "Clear" run as many
// statements on the window's connection for an account of hundreds of lines naming receipts as
// for one of three, on a register narrow enough for its descriptions to give way to their leads.
TEST_F(BankRegisterPageTest, FittingTheRegisterAsksTheBookNothingPerRow)
{
    const qint64 acme =
        db().execute_return_id("INSERT INTO customers (code, name) VALUES ('C001', 'Acme Trading Company')");
    const auto add_receipt_lines = [&](qint64 account, int count) {
        TransactionScope scope(db());
        for (int n = 0; n < count; ++n) {
            const QString number = QStringLiteral("RCP-%1").arg(account * 1000 + n, 5, 10, QLatin1Char('0'));
            db().execute("INSERT INTO sales_receipts (receipt_number, customer_id, receipt_date, amount) "
                         "VALUES (?, ?, '2024-01-05', 10)",
                         {number, acme});
            line(account * 1000 + n, account, "2024-01-05", 10.0, LedgerBook::debtors(),
                 "Receipt " + number + " - Invoice INV-00003");
        }
        scope.commit();
    };
    add_receipt_lines(current, 3);
    add_receipt_lines(savings, 450);
    open_page();
    page->resize(900, 700);
    // Another account first: the section's first showing is measured by neither.
    page->select_account(euro);
    widgets().finish_register_reads();

    const auto statements = [this](qint64 account) {
        ClickableCard* card = nullptr;
        for (ClickableCard* each : widgets().account_cards()) {
            if (each->account_id() == account)
                card = each;
        }
        std::vector<int> counts;
        counts.push_back(testing_support::statements_run(db(), [&] {
            QTest::mouseClick(card, Qt::LeftButton);
            widgets().finish_register_reads();
        }));
        counts.push_back(testing_support::statements_run(db(), [&] {
            QTest::keyClick(widgets().search_input(), 'r');
            widgets().finish_register_reads();
        }));
        EXPECT_EQ(widgets().register_model()->rowCount(), account == current ? 3 : 450);
        counts.push_back(testing_support::statements_run(db(), [&] {
            QTest::mouseClick(widgets().clear_search_btn(), Qt::LeftButton);
            widgets().finish_register_reads();
        }));
        // The descriptions gave way: their leads were measured.
        const QTableView* table = widgets().transactions_table();
        const QAbstractItemView* view = table;
        EXPECT_LT(table->columnWidth(Column::Description), view->sizeHintForColumn(Column::Description));
        EXPECT_EQ(widgets().register_model()->index(0, Column::Description).data().toString(),
                  QStringLiteral("Receipt RCP-%1 - Invoice INV-00003  [Customer: C001 - Acme Trading Company]")
                      .arg(account * 1000 + (account == current ? 2 : 449), 5, 10, QLatin1Char('0')));
        return counts;
    };
    const std::vector<int> few = statements(current);
    EXPECT_EQ(statements(savings), few) << "card click, first key, clear";
}

// A search or sort read away from the window: the rows shown stay, with a word on it, until the
// answer shows.
TEST_F(BankRegisterPageTest, AReadingAwayFromTheWindowIsSaidUntilItsAnswerShows)
{
    make_awkward_book();
    open_page();
    page->select_account(current);
    widgets().finish_register_reads();
    EXPECT_TRUE(widgets().register_reading_label()->isHidden());

    QTest::keyClicks(widgets().search_input(), "penny");
    EXPECT_FALSE(widgets().register_reading_label()->isHidden());
    EXPECT_EQ(widgets().register_reading_label()->text(), "Searching...");
    EXPECT_EQ(widgets().register_model()->rowCount(), 13);
    widgets().finish_register_reads();
    EXPECT_TRUE(widgets().register_reading_label()->isHidden());
    EXPECT_EQ(widgets().register_model()->rowCount(), 2);

    // Emptied, the search gives the register's own order back at once.
    type_into(widgets().search_input(), "");
    QHeaderView* header = widgets().transactions_table()->horizontalHeader();
    header->setSortIndicator(Column::Balance, Qt::AscendingOrder);
    EXPECT_EQ(widgets().register_reading_label()->text(), "Sorting...");
    EXPECT_FALSE(widgets().register_reading_label()->isHidden());
    EXPECT_EQ(widgets().register_model()->id_at(0), 11);  // newest first until the answer
    widgets().finish_register_reads();
    EXPECT_TRUE(widgets().register_reading_label()->isHidden());
    EXPECT_EQ(widgets().register_model()->id_at(0), 61);

    // Another account's rows go at once, before its answer.
    QTest::mouseClick(widgets().account_cards().at(1), Qt::LeftButton);  // "Euro"
    EXPECT_EQ(widgets().register_model()->rowCount(), 0);
    widgets().finish_register_reads();
    EXPECT_EQ(widgets().register_model()->rowCount(), 2);
}

// The shell's switch to the other book: the register of the book gone shows nothing of it, and
// the refresh shows the account of the same id in the new book.
TEST_F(BankRegisterPageTest, AfterASwitchOfBooksTheRegisterReadsTheNewOne)
{
    make_awkward_book();
    auto other = std::make_unique<LedgerBook>();
    const qint64 other_current = other->add_bank_account("Other", LedgerBook::current_account());
    ASSERT_EQ(other_current, current);
    {
        TransactionScope scope(other->db());
        for (int i = 0; i < 500; ++i)
            other->add_bank_line(other_current, "2024-05-01", 5.0, LedgerBook::sales(), "Other book");
        scope.commit();
    }
    page = std::make_unique<BankingPage>(other->shared(), nullptr);
    page->resize(1200, 900);
    page->show();
    page->select_account(other_current);
    widgets().finish_register_reads();
    ASSERT_EQ(widgets().register_model()->rowCount(), 500);

    page->set_database(book.shared());
    other.reset();
    // Rows not read before the switch read nothing of the book gone.
    EXPECT_EQ(shown_row(450).id, 0);
    page->refresh();
    widgets().finish_register_reads();
    EXPECT_EQ(page->selected_account_id, current);
    EXPECT_EQ(shown_rows(), expected_rows(current, {}, {}));
}

}  // namespace
