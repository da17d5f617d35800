/*
 * Exercises the inventory listing page through the widgets a user touches, over a temporary
 * database. Tests seed rows by SQL and let the fixture build the page on first use, so those rows
 * are in its first load. Dialogs and questions are modal, so a ModalDialogDriver or a scripted
 * answer has to be in place before the click or call that opens one. Results are read from the
 * table as shown, and from the database where the table does not show the stored value.
 */
#include "services/inventory/items.h"
#include "storage/database.h"
#include "support/fixtures.h"
#include "support/modal_dialogs.h"
#include "support/packaged_layout.h"
#include "support/qt_printers.h"
#include "support/scripted_user_interaction.h"
#include "support/statement_count.h"
#include "support/table_buttons.h"
#include "support/table_cells.h"
#include "support/inventory_listing_driver.h"
#include "windows/inventory_listing/inventory_listing_page.h"
#include "windows/inventory_listing/item_dialog.h"

#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using testing_support::drive;
using testing_support::ModalDialogDriver;
using testing_support::ScriptedUserInteraction;
using testing_support::TempDatabase;
using testing_support::write_file;
using Kind = ScriptedUserInteraction::Kind;

namespace {

// The values are positions in the table model, so their order must follow the page's columns.
// ActionsColumn holds the row buttons, not text.
enum Column { IdColumn, CodeColumn, NameColumn, DescriptionColumn, PriceColumn, AccountColumn, ActionsColumn };

class InventoryPage : public ::testing::Test {
protected:
    // Goes straight to the table, past the form's handling of codes and prices. A null account is
    // bound as SQL NULL, not as empty text. A page that is already built needs load_products() to
    // show the new row.
    void add_item(const char* type, const char* code, const char* name, double price, const char* account = nullptr)
    {
        temp.db().execute(QStringLiteral("INSERT INTO inventory_items (code, name, type, unit_price, account_code) "
                                         "VALUES (?, ?, ?, ?, ?)"),
                          {QString::fromLatin1(code), QString::fromLatin1(name), QString::fromLatin1(type), price,
                           account ? QVariant(QString::fromLatin1(account)) : QVariant()});
    }

    // Built on the first call rather than in the fixture's set-up, so a test can seed rows before
    // the page loads its lists.
    InventoryListingPage& page()
    {
        if (!page_)
            page_ = std::make_unique<InventoryListingPage>(temp.shared(), nullptr);
        return *page_;
    }

    // Reads the cells in the model's present row order, so the result also shows how the table is
    // sorted.
    static QStringList column(const QTableView* table, int column)
    {
        QStringList texts;
        for (int row = 0; row < table->model()->rowCount(); ++row)
            texts.append(testing_support::cell_text(table, row, column));
        return texts;
    }

    // The row's button: 0 "Edit", 1 "Delete".
    static void click(QTableView* table, int row, int button)
    {
        // Edit opens an ItemDialog and Delete asks a question. The click comes back after they
        // have closed, so what they need must be scripted first.
        testing_support::click_cell_button(table, row, ActionsColumn, button);
    }

    // Looks the row up by its code at the time of the call, because a save or a sort can move it.
    static int row_of(const QTableView* table, const QString& code)
    {
        return testing_support::row_of(table, code, CodeColumn);
    }

    TempDatabase temp;
    QTemporaryDir dir;
    // Declared after temp so that it is destroyed before it: the page must not outlive the
    // database it was given.
    std::unique_ptr<InventoryListingPage> page_;
};

}  // namespace

// Prices sort as text, not as amounts: "£1,000.00" comes before "£25.50" and "£9.00" because 1, 2
// and 9 are compared first.
TEST_F(InventoryPage, RowsSortByTheShownTextAndKeepTheirButtons)
{
    // P2 goes in before P1, so the first check tells an order by code from the order of insertion.
    add_item("Product", "P2", "Bolt", 9.0);
    add_item("Product", "P1", "Anchor", 1000.0, "1000");
    add_item("Product", "P3", "Clip", 25.5, "5500");
    add_item("Service", "S1", "Fitting", 40.0);

    QTableView* products = drive(page()).products_table();
    EXPECT_EQ(drive(page()).tabs()->tabText(0), QStringLiteral("Products"));
    EXPECT_EQ(column(products, CodeColumn), QStringList({"P1", "P2", "P3"}));
    EXPECT_EQ(column(products, PriceColumn), QStringList({"£1,000.00", "£9.00", "£25.50"}));
    // The column shows the account's name, not its code, and stays blank for P2, which has none.
    EXPECT_EQ(column(products, AccountColumn), QStringList({"Sales - Services", "", "Trade Debtors"}));
    EXPECT_EQ(column(drive(page()).services_table(), NameColumn), QStringList({"Fitting"}));

    products->sortByColumn(PriceColumn, Qt::AscendingOrder);
    EXPECT_EQ(column(products, PriceColumn), QStringList({"£1,000.00", "£25.50", "£9.00"}));
    // The reload must not fall back to the order by code: P1, P3, P2 is still the order of the
    // price texts.
    page().load_products();
    EXPECT_EQ(column(products, CodeColumn), QStringList({"P1", "P3", "P2"})) << "the user's sort survives a reload";

    ScriptedUserInteraction ui;
    // After the sort, each row's Edit button must open the item now shown in that row, not the one
    // that stood there before.
    for (int row = 0; row < products->model()->rowCount(); ++row) {
        const QString code = testing_support::cell_text(products, row, CodeColumn);
        // The driver must exist before the click, since the dialog blocks until it is closed. The
        // code is captured by value for use inside the dialog.
        ModalDialogDriver<ItemDialog> driver([code](ItemDialog& dialog) {
            EXPECT_EQ(drive(dialog).code_input()->text(), code);
            // Closing without saving leaves the rows and their order as they are for the next turn
            // of the loop.
            dialog.reject();
        });
        click(products, row, 0);
        EXPECT_TRUE(driver.ran());
    }
}

// Many items cost no more statements than two: none is run per row.
TEST_F(InventoryPage, TheItemListLoadsWithTheSameStatementsWhateverItsLength)
{
    // Runs on across both calls of add, so the codes go from P0 to P41 without a clash.
    int added = 0;
    const auto add = [&](int count) {
        // The temporary byte array behind constData() lives until the add_item call ends, which is
        // as long as the pointer is used.
        for (int i = 0; i < count; ++i, ++added)
            add_item("Product", QStringLiteral("P%1").arg(added).toLatin1().constData(), "Part", 1.0, "1000");
    };
    add(2);
    // Builds the page outside the count, so the statements of its construction are not taken for
    // those of a reload.
    page();
    const int two = testing_support::statements_run(temp.db(), [&] { page().load_products(); });
    add(40);
    EXPECT_EQ(testing_support::statements_run(temp.db(), [&] { page().load_products(); }), two);
    EXPECT_EQ(drive(page()).products_table()->model()->rowCount(), 42);
    // All 42 rows carry their account name, so the equal count is not reached by leaving the names
    // out.
    EXPECT_EQ(column(drive(page()).products_table(), AccountColumn).count(QStringLiteral("Sales - Services")), 42);
}

TEST_F(InventoryPage, AddingTakesTheTypedCodeInCapitalsAndAPriceWithADecimalComma)
{
    ScriptedUserInteraction ui;
    ModalDialogDriver<ItemDialog> driver([](ItemDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Add Product"));
        EXPECT_EQ(drive(dialog).account_combo()->itemText(0), QStringLiteral("-- Select Account --"));
        // Key events are sent instead of calling setText, so the text arrives as it would from a
        // keyboard.
        QTest::keyClicks(drive(dialog).code_input(), QStringLiteral("ab-1"));
        QTest::keyClicks(drive(dialog).name_input(), QStringLiteral("Widget"));
        QTest::keyClicks(drive(dialog).price_input(), QStringLiteral("10,5"));
        // Chosen by the account code kept as item data, so the test does not depend on the
        // account's place in the list.
        drive(dialog).account_combo()->setCurrentIndex(drive(dialog).account_combo()->findData(QStringLiteral("1010")));
        dialog.accept();
    });
    // The button is found by its label. If none matches, nothing is clicked and the check on
    // driver.ran() fails.
    for (QPushButton* b : page().findChildren<QPushButton*>()) {
        if (b->text() == QStringLiteral("➕ Add Product"))
            b->click();
    }
    EXPECT_TRUE(driver.ran());
    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Success"), QStringLiteral("Product added!")))
        << ui.transcript().toStdString();
    const int row = row_of(drive(page()).products_table(), QStringLiteral("AB-1"));
    // Stops here when the code is not listed, because the next checks use the row as an index.
    ASSERT_GE(row, 0);
    EXPECT_EQ(testing_support::cell_text(drive(page()).products_table(), row, PriceColumn), QStringLiteral("£10.50"));
    EXPECT_EQ(testing_support::cell_text(drive(page()).products_table(), row, AccountColumn), QStringLiteral("Sales - Goods"));
}

TEST_F(InventoryPage, EditingShowsTheStoredAccountEvenOutsideTheListAndKeepsIt)
{
    // A cost account and a stock account: neither is offered, both are shown and kept.
    add_item("Product", "P1", "Chair", 12.0, "1500");
    add_item("Product", "P2", "Desk", 30.0, "5600");
    // For each code, the text the combo box must show and the account code that must still be
    // stored after saving.
    const struct {
        const char* code;
        const char* shown;
        const char* stored;
    } cases[] = {{"P1", "1500 - Purchases - Goods for Resale", "1500"}, {"P2", "5600 - Stock", "5600"}};
    for (const auto& c : cases) {
        ScriptedUserInteraction ui;
        ModalDialogDriver<ItemDialog> driver([&c](ItemDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Edit Product"));
            EXPECT_FALSE(drive(dialog).code_input()->isEnabled());
            EXPECT_EQ(drive(dialog).account_combo()->currentText(), QString::fromLatin1(c.shown));
            // Index 0 is the "-- Select Account --" entry and findData gives -1 for a missing
            // code, so a real account must lie above 0.
            EXPECT_GT(drive(dialog).account_combo()->findData(QStringLiteral("1010")), 0) << "income accounts are still offered";
            // Changes another field and leaves the account alone, so the save has to carry the
            // unlisted account through by itself.
            drive(dialog).description_input()->setPlainText(QStringLiteral("Kept"));
            dialog.accept();
        });
        click(drive(page()).products_table(), row_of(drive(page()).products_table(), QString::fromLatin1(c.code)), 0);
        EXPECT_TRUE(driver.ran());
        EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Success"), QStringLiteral("Product updated!")))
            << ui.transcript().toStdString();
        // Read from the database because the table shows the account's name, while the code is
        // what must be kept.
        EXPECT_EQ(temp.db()
                      .query(QStringLiteral("SELECT account_code FROM inventory_items WHERE code = ?"),
                             {QString::fromLatin1(c.code)})
                      .first()
                      .value(QStringLiteral("account_code"))
                      .toString(),
                  QString::fromLatin1(c.stored));
    }

    // A change the user makes still goes through, to no account as well.
    ScriptedUserInteraction ui;
    ModalDialogDriver<ItemDialog> driver([](ItemDialog& dialog) {
        // The stored 12.0 is put in the field as plain "12.0", without the pound sign and the
        // second decimal of the table.
        EXPECT_EQ(drive(dialog).price_input()->text(), QStringLiteral("12.0"));
        // Index 0 is the placeholder, which saves the item without an account.
        drive(dialog).account_combo()->setCurrentIndex(0);
        dialog.accept();
    });
    click(drive(page()).products_table(), row_of(drive(page()).products_table(), QStringLiteral("P1")), 0);
    EXPECT_EQ(testing_support::cell_text(drive(page()).products_table(),
                                         row_of(drive(page()).products_table(), QStringLiteral("P1")), AccountColumn),
              QString());
}

TEST_F(InventoryPage, DeletingAsksAndTakesTheItemOffTheList)
{
    add_item("Product", "P1", "Anchor", 1.0);
    add_item("Service", "P9", "Pump", 1.0);
    ScriptedUserInteraction ui;
    // The answers are used in order: the first Delete is declined and the second confirmed, hence
    // one row and then none.
    ui.answer_no().answer_yes();
    click(drive(page()).products_table(), 0, 1);
    EXPECT_EQ(drive(page()).products_table()->model()->rowCount(), 1);
    click(drive(page()).products_table(), 0, 1);
    EXPECT_TRUE(ui.saw(Kind::Question, QStringLiteral("Delete Product"),
                       QStringLiteral("Are you sure you want to delete this product?")));
    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Success"), QStringLiteral("Product deleted!")));
    EXPECT_EQ(drive(page()).products_table()->model()->rowCount(), 0);

    // The deleted code stays taken for products, and a service may never share it.
    ModalDialogDriver<ItemDialog> driver([](ItemDialog& dialog) {
        // P9 belongs to the service added above. The form itself is complete, so the save gets as
        // far as the database, whose unique index on the code refuses it.
        drive(dialog).code_input()->setText(QStringLiteral("P9"));
        drive(dialog).name_input()->setText(QStringLiteral("Pump"));
        drive(dialog).price_input()->setText(QStringLiteral("1"));
        dialog.accept();
    });
    page().show_add_product_dialog();
    EXPECT_TRUE(
        ui.saw(Kind::Critical, QStringLiteral("Error"), QStringLiteral("Failed to save product:\nUNIQUE constraint")))
        << ui.transcript().toStdString();
}

TEST_F(InventoryPage, TheCurrentTabsItemsGoOutAndComeBackThroughCsv)
{
    add_item("Service", "S1", "Fitting", 40.0);
    add_item("Product", "P1", "Anchor", 1.0);
    // Export and import work on the kind of the current tab. Index 1 is Services, so product P1
    // must stay out of the file.
    drive(page()).tabs()->setCurrentIndex(1);
    const QString path = dir.filePath(QStringLiteral("services.csv"));

    ScriptedUserInteraction ui;
    ui.choose_save_path(path);
    page().export_csv();
    ASSERT_EQ(ui.calls_of(Kind::SavePath).size(), 1);
    EXPECT_EQ(ui.calls_of(Kind::SavePath).first().title, QStringLiteral("Export Inventory to CSV"));
    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Success"),
                       QStringLiteral("Services exported successfully to ") + path));

    // Marks S1 as deleted by SQL, which the page does not notice until it reloads. The import then
    // has a hidden row to bring back.
    temp.db().execute(QStringLiteral("UPDATE inventory_items SET is_active = 0 WHERE code = 'S1'"));
    page().load_services();
    ASSERT_EQ(drive(page()).services_table()->model()->rowCount(), 0);

    // A file saved by a spreadsheet program may begin with a byte-order mark.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The old content is read in full before write_file runs, as it is part of the argument.
    // Counting the header as row 1, S1 is row 2 and updated, S2 is row 3 and new, and P1 is row 4
    // and refused as a product's code.
    write_file(path, "\xEF\xBB\xBF" + file.readAll() + "S2,Survey,,75,\r\nP1,Clash,,1,\r\n");
    ui.clear();
    ui.choose_open_path(path);
    page().import_csv();
    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Import Results"),
                       QStringLiteral("Import completed!\n\nImported: 1\nUpdated: 1\n\nErrors: 1\n"
                                      "Row 4: Code P1 is already used by a product")))
        << ui.transcript().toStdString();
    EXPECT_EQ(column(drive(page()).services_table(), CodeColumn), QStringList({"S1", "S2"}));

    // E9 is é in Latin-1. In UTF-8 it opens a sequence of three bytes, so a line end after it
    // cannot be decoded.
    write_file(path, "Code,Name\r\nZ1,Caf\xE9\r\n");
    ui.clear();
    ui.choose_open_path(path);
    page().import_csv();
    EXPECT_TRUE(ui.saw(Kind::Critical, QStringLiteral("Error"), QStringLiteral("Failed to import CSV:\n")));
}
