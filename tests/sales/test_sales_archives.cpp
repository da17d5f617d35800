/*
 * Tests the archive and deleted-items side of sales: listing, unarchiving, soft deletion,
 * restoring, permanent deletion, and the refusals that can precede such a change. GoogleTest
 * builds a new fixture for each test, so the row counts and document numbers start afresh every
 * time. Tests seed rows through the book helpers or plain SQL, call the service on the same
 * database, then read back its results or the tables. Archived invoices are inserted with that
 * status already set, so no archiving step is run here.
 */
#include "services/sales/invoice_journal.h"
#include "services/sales/sales_archives.h"
#include "support/sales_book.h"

#include <gtest/gtest.h>

using testing_support::SalesBook;
using Line = testing_support::SalesBook::InvoiceLine;

namespace {

class SalesArchivesTest : public ::testing::Test {
protected:
    // The EUR rate is dated 2024-01-01, ahead of every invoice in these tests, and its 0.85
    // matches the rate the invoice helper uses for foreign currency.
    SalesArchivesTest()
    {
        customer = book.add_customer(QStringLiteral("C001"), QStringLiteral("Acme"));
        book.add_rate(QStringLiteral("EUR"), QStringLiteral("2024-01-01"), 0.85);
    }

    // Any currency other than GBP gets the rate 0.85, so a test using a third currency would need
    // this helper extended. The posted flag decides whether the invoice journal is written, which
    // is what later separates a Draft from an Invoiced result on unarchiving.
    qint64 archived_invoice(const QString& number, const QString& date, double amount, bool posted,
                            const QString& currency = QStringLiteral("GBP"))
    {
        const qint64 id = book.add_invoice(number, customer, date, {Line{SalesBook::sales(), 1.0, amount}}, currency,
                                           currency == QLatin1String("GBP") ? 1.0 : 0.85, QStringLiteral("Archived"));
        // The journal takes the same rate as the invoice row above; the two expressions have to
        // change together.
        if (posted)
            sales::write_invoice_journal(book.db(), id, currency == QLatin1String("GBP") ? 1.0 : 0.85);
        return id;
    }

    // Inserts the header by SQL with a fixed creation time, so a test can compare the exact
    // timestamp. The status and the deleted flag are set independently, which lets a test show
    // that one survives a change to the other.
    qint64 estimate(const QString& number, const QString& status, bool deleted)
    {
        const qint64 id = book.db().execute_return_id(
            QStringLiteral("INSERT INTO sales_estimates (estimate_number, customer_id, estimate_date, total, status, "
                           "is_deleted, created_at) VALUES (?, ?, '2024-03-01', 120, ?, ?, '2024-03-01 09:15:00')"),
            {number, customer, status, deleted ? 1 : 0});
        // One child line of 120 matches the header total and gives the permanent-delete tests a
        // row to count.
        book.db().execute(QStringLiteral("INSERT INTO sales_estimate_lines (estimate_id, description, unit_price, total) "
                                         "VALUES (?, 'Work', 120, 120)"),
                          {id});
        return id;
    }

    QString status_of(qint64 invoice_id) { return book.invoice(invoice_id).value(QStringLiteral("status")).toString(); }

    SalesBook book;
    qint64 customer = 0;
};

TEST_F(SalesArchivesTest, ArchivesListOnlyArchivedInvoicesNewestFirst)
{
    // Before any invoice or estimate is added, both lists must come back empty rather than fail.
    EXPECT_TRUE(trade::load_archived_items(book.db(), trade::sales_ledger()).isEmpty());
    EXPECT_TRUE(trade::load_deleted_items(book.db(), trade::sales_item_lists()).isEmpty());
    archived_invoice(QStringLiteral("INV-00001"), QStringLiteral("2024-01-10"), 100.0, false);
    archived_invoice(QStringLiteral("INV-00002"), QStringLiteral("2024-02-10"), 1000.0, false, QStringLiteral("EUR"));
    // This invoice has the latest date but is not archived, so a missing status filter would show
    // up as a third item.
    book.add_invoice(QStringLiteral("INV-00003"), customer, QStringLiteral("2024-03-10"), {Line{SalesBook::sales(), 1, 5}});

    const QVector<sales::ArchivedItem> items = trade::load_archived_items(book.db(), trade::sales_ledger());
    ASSERT_EQ(items.size(), 2);
    // The rows went in oldest first, so plain insertion order would fail here.
    EXPECT_EQ(items[0].number, QStringLiteral("INV-00002"));
    EXPECT_EQ(items[0].type, sales::invoice_item_type);
    EXPECT_EQ(items[0].party_name, QStringLiteral("Acme"));
    EXPECT_EQ(items[0].currency, QStringLiteral("EUR"));
    // The total stays in the invoice's own currency: 1000 EUR, with the 0.85 rate not applied.
    EXPECT_DOUBLE_EQ(items[0].total, 1000.0);
    EXPECT_EQ(items[1].number, QStringLiteral("INV-00001"));
}

TEST_F(SalesArchivesTest, UnarchivingTakesTheStatusTheBooksGive)
{
    // Each invoice is for 100, so what stands against it decides the outcome: a receipt of 100
    // gives Paid, one of 40 gives Partially Paid, and a credit note of 100 gives Credited.
    const qint64 paid = archived_invoice(QStringLiteral("INV-00001"), QStringLiteral("2024-01-10"), 100.0, true);
    book.add_receipt(paid, QStringLiteral("RCP-00001"), QStringLiteral("2024-01-20"), 100.0);
    const qint64 part_paid = archived_invoice(QStringLiteral("INV-00002"), QStringLiteral("2024-01-10"), 100.0, true);
    book.add_receipt(part_paid, QStringLiteral("RCP-00002"), QStringLiteral("2024-01-20"), 40.0);
    const qint64 credited = archived_invoice(QStringLiteral("INV-00003"), QStringLiteral("2024-01-10"), 100.0, true);
    book.add_credit_note(credited, QStringLiteral("CN-00001"), QStringLiteral("2024-01-15"), 100.0);
    // A draft note stands against nothing.
    const qint64 sent = archived_invoice(QStringLiteral("INV-00004"), QStringLiteral("2024-01-10"), 100.0, true);
    book.add_credit_note(sent, QStringLiteral("CN-00002"), QStringLiteral("2024-01-15"), 100.0, QStringLiteral("Draft"));
    // With no journal written, even a receipt for the full 100 does not make it Paid; it goes back
    // to Draft.
    const qint64 unposted = archived_invoice(QStringLiteral("INV-00005"), QStringLiteral("2024-01-10"), 100.0, false);
    book.add_receipt(unposted, QStringLiteral("RCP-00003"), QStringLiteral("2024-01-20"), 100.0);

    const struct {
        qint64 id;
        const char* status;
    } cases[] = {{paid, "Paid"}, {part_paid, "Partially Paid"}, {credited, "Credited"}, {sent, "Invoiced"},
                 {unposted, "Draft"}};
    // Counted after all the setup, so the comparison below measures unarchiving alone.
    const qint64 journals = book.count(QStringLiteral("journal_entries"));
    for (const auto& c : cases) {
        // The returned status and the stored one are checked separately, since a caller may show
        // the first without reloading the row.
        EXPECT_EQ(sales::unarchive_invoice(book.db(), c.id), QLatin1String(c.status));
        EXPECT_EQ(status_of(c.id), QLatin1String(c.status));
    }
    EXPECT_EQ(book.count(QStringLiteral("journal_entries")), journals);
    EXPECT_EQ(book.count(QStringLiteral("sales_receipts")), 3);
}

TEST_F(SalesArchivesTest, DeletedItemsListEstimatesThenCreditNotesWithTheirCreationTime)
{
    // Needed only as the invoice the credit note is raised against.
    const qint64 invoice = book.add_invoice(QStringLiteral("INV-00001"), customer, QStringLiteral("2024-01-10"),
                                            {Line{SalesBook::sales(), 1, 50}});
    book.add_credit_note(invoice, QStringLiteral("CN-00001"), QStringLiteral("2024-02-01"), 10.0,
                         QStringLiteral("Draft"), QStringLiteral("GBP"), true);
    // Added after the credit note yet expected first, so the order of the list does not follow
    // insertion. The second estimate is not deleted and must stay out.
    estimate(QStringLiteral("EST-00001"), QStringLiteral("Sent"), true);
    estimate(QStringLiteral("EST-00002"), QStringLiteral("Draft"), false);

    const QVector<sales::ArchivedItem> items = trade::load_deleted_items(book.db(), trade::sales_item_lists());
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].type, sales::estimate_item_type);
    EXPECT_EQ(items[0].number, QStringLiteral("EST-00001"));
    EXPECT_EQ(items[0].created_at, QStringLiteral("2024-03-01 09:15:00"));
    EXPECT_EQ(items[1].type, sales::credit_note_item_type);
    EXPECT_EQ(items[1].number, QStringLiteral("CN-00001"));
}

TEST_F(SalesArchivesTest, DeleteButtonsNeedTheSettingTrueInAnyCase)
{
    const struct {
        const char* value;
        bool shown;
    } cases[] = {{"TRUE", true}, {"true", true}, {"True", true}, {"yes", false}, {"1", false}, {"", false}};
    // Checked before the test writes the setting: the buttons start out hidden.
    EXPECT_FALSE(sales::deleted_items_delete_buttons_enabled(book.db()));
    for (const auto& c : cases) {
        book.db().set_app_setting(QStringLiteral("enable_deleted_items_delete_buttons"), QLatin1String(c.value));
        EXPECT_EQ(sales::deleted_items_delete_buttons_enabled(book.db()), c.shown) << c.value;
    }
}

TEST_F(SalesArchivesTest, RestoreKeepsTheStatusAndPermanentDeleteTakesTheLines)
{
    const qint64 id = estimate(QStringLiteral("EST-00001"), QStringLiteral("Sent"), false);
    // The same call soft-deletes and restores, depending on its last argument. Sent is used
    // because a restore that reset the status to Draft would then be noticed.
    trade::set_item_deleted(book.db(), trade::sales_item_lists(), sales::estimate_item_type, id, true);
    trade::set_item_deleted(book.db(), trade::sales_item_lists(), sales::estimate_item_type, id, false);
    const Records back = book.db().query(QStringLiteral("SELECT status, is_deleted FROM sales_estimates WHERE id = ?"), {id});
    EXPECT_EQ(back.first().value(QStringLiteral("status")).toString(), QStringLiteral("Sent"));
    EXPECT_EQ(back.first().value(QStringLiteral("is_deleted")).toInt(), 0);

    // The estimate has just been restored, so permanent deletion is exercised on a row whose
    // deleted flag is 0.
    trade::delete_item_permanently(book.db(), trade::sales_item_lists(), sales::estimate_item_type, id);
    EXPECT_EQ(book.count(QStringLiteral("sales_estimates")), 0);
    EXPECT_EQ(book.count(QStringLiteral("sales_estimate_lines")), 0);
}

TEST_F(SalesArchivesTest, APermanentDeleteThatFailsLeavesTheLines)
{
    const qint64 id = estimate(QStringLiteral("EST-00001"), QStringLiteral("Draft"), true);
    // The database refuses the header after the lines have gone: the lines come back.
    book.db().execute(QStringLiteral("CREATE TRIGGER keep_estimates BEFORE DELETE ON sales_estimates "
                                     "BEGIN SELECT RAISE(ABORT, 'estimate in use'); END"));
    // In SQLite, RAISE(ABORT) undoes only the failing statement. The lines removed by an earlier
    // statement return only if the whole deletion is rolled back, and the error must still reach
    // the caller.
    EXPECT_ANY_THROW(trade::delete_item_permanently(book.db(), trade::sales_item_lists(), sales::estimate_item_type, id));
    EXPECT_EQ(book.count(QStringLiteral("sales_estimate_lines")), 1);
    EXPECT_EQ(book.count(QStringLiteral("sales_estimates")), 1);
}

TEST_F(SalesArchivesTest, AppliedNotesAndClosedPeriodsRefuseTheChange)
{
    // The three notes share invoice, date and amount and differ only in number and status, so
    // status alone explains the different answers.
    const qint64 invoice = book.add_invoice(QStringLiteral("INV-00001"), customer, QStringLiteral("2024-01-10"),
                                            {Line{SalesBook::sales(), 1, 50}});
    const qint64 applied = book.add_credit_note(invoice, QStringLiteral("CN-00001"), QStringLiteral("2024-02-01"), 10.0,
                                                QStringLiteral("Applied"));
    const qint64 credited = book.add_credit_note(invoice, QStringLiteral("CN-00002"), QStringLiteral("2024-02-01"),
                                                 10.0, QStringLiteral("Credited"));
    const qint64 reversed = book.add_credit_note(invoice, QStringLiteral("CN-00003"), QStringLiteral("2024-02-01"),
                                                 10.0, QStringLiteral("Reversed"));
    for (const sales::ItemChange change : {sales::ItemChange::SoftDelete, sales::ItemChange::PermanentDelete}) {
        const std::optional<UserMessage> refusal =
            sales::item_change_refusal(book.db(), sales::credit_note_item_type, applied, change);
        // A fatal assertion, because the next lines dereference the optional.
        ASSERT_TRUE(refusal);
        EXPECT_EQ(refusal->title, QStringLiteral("Cannot Delete"));
        EXPECT_EQ(refusal->text,
                  QStringLiteral("Credit note CN-00001 is applied to its invoice. Reverse it before deleting it."));
        EXPECT_TRUE(sales::item_change_refusal(book.db(), sales::credit_note_item_type, credited, change));
        EXPECT_FALSE(sales::item_change_refusal(book.db(), sales::credit_note_item_type, reversed, change));
    }
    // Being applied blocks deletion only; restoring the same note is allowed.
    EXPECT_FALSE(sales::item_change_refusal(book.db(), sales::credit_note_item_type, applied, sales::ItemChange::Restore));

    // The closing date falls between the documents: the invoice of 10 January is inside the closed
    // period, the notes of 1 February are after it.
    book.close_year(QStringLiteral("2024-01-31"));
    const std::optional<UserMessage> locked =
        sales::item_change_refusal(book.db(), sales::invoice_item_type, invoice, sales::ItemChange::Unarchive);
    ASSERT_TRUE(locked);
    EXPECT_EQ(locked->title, QStringLiteral("Period Locked"));
    EXPECT_TRUE(locked->text.startsWith(QStringLiteral("Invoice INV-00001 is dated in a locked period")));
    // The note's own date counts, not that of its invoice, so the reversed note can still be
    // deleted.
    EXPECT_FALSE(sales::item_change_refusal(book.db(), sales::credit_note_item_type, reversed,
                                            sales::ItemChange::PermanentDelete));
}

}  // namespace
