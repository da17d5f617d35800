/*
 * Drives the Archives and Deleted Items tabs of a purchase ledger page as a user would, with the
 * dialogs answered by a script, and checks both what the tables show and what the database holds
 * afterwards. The fixture fills a book with a supplier and a bank account and builds the page on
 * it; each test then adds its documents, opens a tab and clicks buttons in its table. Some checks
 * call the archive services directly on the same database.
 */
#include "services/purchase/purchase_archives.h"
#include "support/ledger_tab_drivers.h"
#include "support/purchase_book.h"
#include "support/scripted_user_interaction.h"
#include "support/table_buttons.h"
#include "widgets/action_buttons_delegate.h"
#include "windows/trade_ledgers/archives_tab.h"
#include "windows/trade_ledgers/deleted_items_tab.h"
#include "windows/purchase_ledger/purchase_ledger_page.h"

#include <QTabWidget>
#include <QTableWidget>

#include <gtest/gtest.h>

using testing_support::drive;
using testing_support::PurchaseBook;
using testing_support::ScriptedUserInteraction;
using Kind = testing_support::ScriptedUserInteraction::Kind;

namespace {

class PurchaseArchivesTest : public ::testing::Test {
protected:
    PurchaseArchivesTest()
    {
        acme = book.add_supplier(QStringLiteral("SUP001"), QStringLiteral("Acme"));
        bank = book.add_bank_account(QStringLiteral("Current"), PurchaseBook::current_account());
        page = std::make_unique<PurchaseLedgerPage>(book.shared(), nullptr);
        page->resize(1200, 700);
        page->show();
    }

    DatabaseService& db() { return book.db(); }

    // Selects a tab by its visible title. A title that matches no tab leaves the current one in
    // place and reports nothing, so a misspelling shows up later, in the table checks.
    void show_tab(const QString& title)
    {
        for (int i = 0; i < drive(*page).tabs()->count(); ++i) {
            if (drive(*page).tabs()->tabText(i) == title)
                drive(*page).tabs()->setCurrentIndex(i);
        }
    }

    QString cell(const QTableWidget* table, int row, int column) const { return table->item(row, column)->text(); }

    // Column 6 holds the row's buttons: index 0 restores and index 1 deletes for good, as the
    // clicks in the tests below use them.
    bool delete_button_shown(int row)
    {
        const QModelIndex index = drive(page->deleted_items_tab()).deleted_table()->model()->index(row, 6);
        return ActionButtonsDelegate::is_visible(index, 1);
    }

    // Gives the first value of the first row as text. No row and a NULL value both come back as an
    // empty string, so a caller cannot tell them apart.
    QString scalar(const QString& sql, const QVariantList& params = {})
    {
        const Records rows = db().query(sql, params);
        return rows.isEmpty() ? QString() : rows.first().first().toString();
    }

    // Members are destroyed in reverse order, so the page, declared last, goes while the book it
    // was built on and the scripted dialogs still exist. Keep the page at the end.
    PurchaseBook book;
    ScriptedUserInteraction ui;
    qint64 acme = 0;
    qint64 bank = 0;
    std::unique_ptr<PurchaseLedgerPage> page;
};

TEST_F(PurchaseArchivesTest, AnArchivedBillIsListedInItsSignAndComesBackWithTheStatusOfItsFigures)
{
    // Archived from the start and without a payment, so unarchiving it has to give Outstanding.
    const qint64 plain = book.add_bill(QStringLiteral("BILL-1"), acme, QStringLiteral("2024-03-15"),
                                       {PurchaseBook::BillLine{PurchaseBook::purchases(), 1.0, 1234.56}},
                                       QStringLiteral("GBP"), QStringLiteral("Archived"));
    const qint64 paid = book.add_bill(QStringLiteral("BILL-2"), acme, QStringLiteral("2024-03-10"),
                                      {PurchaseBook::BillLine{PurchaseBook::purchases(), 1.0, 100.0}});
    book.add_payment(paid, QStringLiteral("PAY-00001"), QStringLiteral("2024-03-20"), 40.0, bank);
    // The status is overwritten by SQL and the payment stays, so the stored status says nothing of
    // the money paid. Unarchiving has to work from the figures.
    db().execute(QStringLiteral("UPDATE purchase_bills SET status = 'Archived' WHERE id = ?"), {paid});

    show_tab(QStringLiteral("Archives"));
    QTableWidget* table = drive(page->archives_tab()).archives_table();
    ASSERT_EQ(table->rowCount(), 2);
    // Row 0 is the bill of 15 March, the later of the two dates.
    EXPECT_EQ(cell(table, 0, 1), QStringLiteral("Bill"));
    EXPECT_EQ(cell(table, 0, 2), QStringLiteral("BILL-1"));
    EXPECT_EQ(cell(table, 0, 3), QStringLiteral("Acme"));
    EXPECT_EQ(cell(table, 0, 4), QStringLiteral("15/03/2024"));
    EXPECT_EQ(cell(table, 0, 5), QStringLiteral("£1,234.56"));

    // The reply must be waiting before the click, because the question is asked while the click is
    // handled.
    ui.answer_yes();
    testing_support::click_cell_button(table, 0, 6, 0);
    EXPECT_TRUE(ui.saw(Kind::Question, QStringLiteral("Unarchive Item"),
                       QStringLiteral("Are you sure you want to unarchive this Bill?")));
    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Success"), QStringLiteral("Bill unarchived successfully!")));
    EXPECT_EQ(book.bill(plain).value("status").toString(), QStringLiteral("Outstanding"));
    EXPECT_EQ(table->rowCount(), 1);
    // The register's reload posts the bill that had no journal.
    EXPECT_EQ(book.journal_count(QStringLiteral("BILL-1")), 1);

    // The service returns the status it chose: 40 of 100 is paid, so the bill is neither
    // Outstanding nor Paid.
    EXPECT_EQ(purchase::unarchive_bill(db(), paid), QStringLiteral("Partially Paid"));
}

TEST_F(PurchaseArchivesTest, DeletedDocumentsAreRestoredWithTheirStatusOrDeletedForGood)
{
    // The final true marks the order as deleted. PO-2 below is added without it, which is why the
    // table lists two of the three orders.
    const qint64 order = book.add_purchase_order(QStringLiteral("PO-1"), acme, QStringLiteral("2024-03-15"),
                                                 QStringLiteral("Sent"), QVariant(), true);
    db().execute(QStringLiteral("INSERT INTO purchase_order_lines (po_id, description, quantity, unit_price, total) "
                                "VALUES (?, 'Paper', 1, 5, 5), (?, 'Ink', 1, 7, 7)"),
                 {order, order});
    // This order and its line must survive: they show that deleting PO-1 for good takes PO-1's
    // lines and no others.
    const qint64 kept = book.add_purchase_order(QStringLiteral("PO-2"), acme, QStringLiteral("2024-03-16"));
    db().execute(QStringLiteral("INSERT INTO purchase_order_lines (po_id, description, quantity, unit_price, total) "
                                "VALUES (?, 'Kept', 1, 1, 1)"),
                 {kept});
    const qint64 other = book.add_purchase_order(QStringLiteral("PO-3"), acme, QStringLiteral("2024-03-17"),
                                                 QStringLiteral("Draft"), QVariant(), true);
    // A fixed creation time gives column 5 a known text. That column shows the stored timestamp as
    // it is, while the date in column 4 is turned day first.
    db().execute(QStringLiteral("UPDATE purchase_orders SET created_at = '2024-03-15 10:11:12' WHERE id = ?"), {order});

    show_tab(QStringLiteral("Deleted Items"));
    QTableWidget* table = drive(page->deleted_items_tab()).deleted_table();
    ASSERT_EQ(table->rowCount(), 2);
    EXPECT_EQ(cell(table, 0, 1), QStringLiteral("Purchase Order"));
    EXPECT_EQ(cell(table, 0, 4), QStringLiteral("15/03/2024"));
    EXPECT_EQ(cell(table, 0, 5), QStringLiteral("2024-03-15 10:11:12"));

    // The permanent Delete only while the setting reads "true", in any letter case.
    const struct {
        // Null means the setting is not written at all. That case has to stay first, since the
        // later rounds write the setting and nothing removes it; the last one must leave the
        // button shown for the click below.
        const char* value;
        bool shown;
    } settings[] = {{nullptr, false}, {"yes", false}, {"TRUE", true}};
    for (const auto& setting : settings) {
        if (setting.value)
            db().set_app_setting(QStringLiteral("enable_deleted_items_delete_buttons"), QString::fromLatin1(setting.value));
        // The table is reloaded so that its rows take up the changed setting.
        page->load_deleted_items();
        EXPECT_EQ(delete_button_shown(0), setting.shown) << (setting.value ? setting.value : "absent");
    }

    ui.answer_yes();
    testing_support::click_cell_button(table, 0, 6, 1);
    EXPECT_TRUE(ui.saw(Kind::Question, QStringLiteral("Permanently Delete Item"),
                       QStringLiteral("⚠️ WARNING: This will PERMANENTLY DELETE this Purchase Order:\n\nNumber: PO-1")));
    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Item Deleted"),
                       QStringLiteral("Purchase Order PO-1 has been permanently deleted.")));
    EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(po_number) FROM purchase_orders")), QStringLiteral("PO-2,PO-3"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(description) FROM purchase_order_lines")), QStringLiteral("Kept"));

    ui.answer_yes();
    // With PO-1 gone, PO-3 has moved up to row 0, and button 0 restores it.
    testing_support::click_cell_button(table, 0, 6, 0);
    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Success"),
                       QStringLiteral("Purchase Order restored successfully!")));
    // Status and flag are joined into one text: "Draft0" means the status was kept and is_deleted
    // went back to 0.
    EXPECT_EQ(scalar(QStringLiteral("SELECT status || is_deleted FROM purchase_orders WHERE id = ?"), {other}),
              QStringLiteral("Draft0"));
    EXPECT_EQ(table->rowCount(), 0);
}

TEST_F(PurchaseArchivesTest, AnAppliedNoteAndALockedPeriodAreRefused)
{
    const qint64 bill = book.add_bill(QStringLiteral("BILL-1"), acme, QStringLiteral("2024-03-15"),
                                      {PurchaseBook::BillLine{PurchaseBook::purchases(), 1.0, 100.0}});
    const qint64 applied = book.add_debit_note(bill, QStringLiteral("DN-1"), QStringLiteral("2024-03-16"), 10.0,
                                               PurchaseBook::purchases(), QStringLiteral("Applied"), true);
    // Dated in 2023, before its own bill, so that it falls in the year closed below while the
    // applied note of 2024 does not.
    const qint64 draft = book.add_debit_note(bill, QStringLiteral("DN-2"), QStringLiteral("2023-03-16"), 10.0,
                                             PurchaseBook::purchases(), QStringLiteral("Draft"), true);
    book.close_year(QStringLiteral("2023-12-31"));

    // Turns "no refusal" into an empty title, so allowed and refused changes can be compared in
    // the same way.
    const auto refusal = [&](qint64 id, purchase::PurchaseItemChange change) {
        const std::optional<UserMessage> message =
            purchase::purchase_item_change_refusal(db(), purchase::debit_note_item_type, id, change);
        return message ? message->title : QString();
    };
    EXPECT_EQ(refusal(applied, purchase::PurchaseItemChange::PermanentDelete), QStringLiteral("Cannot Delete"));
    // Being applied stops the permanent delete but not the restore, as the note's date lies after
    // the closed year.
    EXPECT_EQ(refusal(applied, purchase::PurchaseItemChange::Restore), QString());
    EXPECT_EQ(refusal(draft, purchase::PurchaseItemChange::Restore), QStringLiteral("Period Locked"));

    // Without this setting the row would have no permanent Delete button to click.
    db().set_app_setting(QStringLiteral("enable_deleted_items_delete_buttons"), QStringLiteral("true"));
    show_tab(QStringLiteral("Deleted Items"));
    // Refused before the question is asked.
    testing_support::click_cell_button(drive(page->deleted_items_tab()).deleted_table(), 0, 6, 1);
    EXPECT_TRUE(ui.saw(Kind::Warning, QStringLiteral("Cannot Delete"))) << ui.transcript().toStdString();
    // Both notes are still stored, so the refused click removed nothing.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM purchase_debit_notes")), QStringLiteral("2"));
}

}  // namespace
