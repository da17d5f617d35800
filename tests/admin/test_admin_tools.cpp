// The admin page's chart-of-accounts tools and bulk archiving, headless on temporary databases.
#include "services/admin/archiving.h"
#include "services/admin/chart_tools.h"
#include "storage/database.h"
#include "support/ledger_book.h"
#include "support/sales_book.h"

#include <gtest/gtest.h>

#include <functional>

using testing_support::LedgerBook;
using testing_support::SalesBook;
using admin_archiving::Side;

namespace {

// Codes the books use without a chart account: written with the reference rules off, as a
// damaged or imported file would hold them.
void without_reference_rules(DatabaseService& db, const std::function<void()>& write)
{
    db.execute(QStringLiteral("PRAGMA foreign_keys = OFF"));
    write();
    db.execute(QStringLiteral("PRAGMA foreign_keys = ON"));
}

// The flags are QVariant rather than bool so that a caller can also store null, by passing an
// empty QVariant. A code that matches no account updates nothing and raises no error.
void set_flags(DatabaseService& db, const QString& code, const QVariant& locked, const QVariant& system,
               const QVariant& by_dev)
{
    db.execute(QStringLiteral("UPDATE chart_of_accounts SET is_locked = ?, is_system = ?, locked_by_dev = ? WHERE code = ?"),
               {locked, system, by_dev, code});
}

qint64 locked_count(DatabaseService& db)
{
    return db.query(QStringLiteral("SELECT COUNT(*) AS n FROM chart_of_accounts WHERE is_locked = 1"))
        .first()
        .value(QStringLiteral("n"))
        .toLongLong();
}

}  // namespace

// The return value counts accounts that change state, not accounts that end up locked. The first
// call returns the whole chart, which also shows that a new book starts with no account locked;
// the second finds nothing left to change and returns 0.
TEST(AdminChartTools, LockingTwiceChangesNothingTheSecondTime)
{
    LedgerBook book;
    const qint64 accounts = book.count(QStringLiteral("chart_of_accounts"));
    EXPECT_EQ(admin_chart_tools::lock_all_accounts(book.db()), accounts);
    EXPECT_EQ(admin_chart_tools::lock_all_accounts(book.db()), 0);
    EXPECT_EQ(locked_count(book.db()), accounts);
}

TEST(AdminChartTools, UnlockKeepsSystemAndDeveloperLocksAndNamesBoth)
{
    LedgerBook book;
    DatabaseService& db = book.db();
    // Puts every account in the same plain locked state, so the totals below depend on nothing but
    // the flags set next.
    db.execute(QStringLiteral("UPDATE chart_of_accounts SET is_locked = 1, is_system = 0, locked_by_dev = 0"));
    // 3 developer-locked (one of them also a system account), 10 system accounts not developer-locked,
    // one plain locked account with is_system null.
    const QStringList codes = {"1000", "1100", "1500", "2000", "2044", "3000", "3500", "5001",
                               "5010", "5020", "5030", "5500", "6000", "7001", "7002"};
    // Indexes 0 to 2 are developer-locked, and index 0 (code 1000) is a system account as well, so
    // it qualifies for both kinds of lock.
    for (int i = 0; i < 3; ++i)
        set_flags(db, codes.at(i), 1, i == 0 ? 1 : 0, 1);
    // Indexes 3 to 12 are the ten system accounts. Their developer flag is null rather than 0, and
    // null must count as not developer-locked.
    for (int i = 3; i < 13; ++i)
        set_flags(db, codes.at(i), 1, 1, QVariant());
    // Index 13 (code 7001) has null in both flags. Index 14 (code 7002) is not touched and keeps
    // the zeros from the first update.
    set_flags(db, codes.at(13), 1, QVariant(), QVariant());

    const admin_chart_tools::UnlockResult result = admin_chart_tools::unlock_all_accounts(db);
    // The two are 7001, with null flags, and 7002, with zero flags, so null and 0 both leave an
    // account free to unlock.
    EXPECT_EQ(result.unlocked, 2);
    EXPECT_EQ(result.developer_locked, 3);
    // Code 1000 carries both locks but is counted once: 3 developer-locked plus 10 system accounts
    // make 13. The message gets its system figure by leaving out the developer-locked ones, 13 - 3
    // = 10, so no account is reported twice.
    EXPECT_EQ(result.system_or_developer_locked, 13);
    EXPECT_EQ(admin_chart_tools::unlock_message(result),
              QStringLiteral("All non-system and non-developer-locked accounts have been unlocked.\n2 account(s) updated."
                             "\n\nDeveloper-locked accounts remain locked (3 account(s))."
                             "\n\nSystem default accounts remain locked (10 account(s))."));
    EXPECT_EQ(locked_count(db), 13);
    // A paragraph about remaining locks appears when its count is above zero. With all three
    // counts at 0 just the opening sentence and the update line are left.
    EXPECT_EQ(admin_chart_tools::unlock_message({0, 0, 0}),
              QStringLiteral("All non-system and non-developer-locked accounts have been unlocked.\n0 account(s) updated."));
}

TEST(AdminChartTools, GhostsAreCountedPerReferencingTable)
{
    LedgerBook book;
    DatabaseService& db = book.db();
    EXPECT_TRUE(admin_chart_tools::find_ghost_accounts(db).isEmpty());

    // Added while the reference rules are still on and with a code from the chart, so the account
    // itself is no ghost and gives the two bank lines below a real parent.
    const qint64 bank = book.add_bank_account(QStringLiteral("Current"), LedgerBook::current_account());
    without_reference_rules(db, [&] {
        book.add_journal(QStringLiteral("2025-01-10"), {{LedgerBook::rent(), 50.0, 0.0}, {QStringLiteral("2999"), 0.0, 50.0}});
        book.add_journal(QStringLiteral("2025-01-11"), {{QStringLiteral("4100"), 10.0, 0.0}, {LedgerBook::sales(), 0.0, 10.0}});
        book.add_bank_line(bank, QStringLiteral("2025-01-12"), -20.0, QStringLiteral("4100"));
        book.add_bank_line(bank, QStringLiteral("2025-01-13"), -30.0, QStringLiteral("4100"));
        db.execute(QStringLiteral("INSERT INTO bank_accounts (name, coa_code, currency) VALUES ('Old', '5300', 'GBP')"));
        book.add_journal(QStringLiteral("2025-01-14"), {{QStringLiteral("2999"), 5.0, 0.0}, {LedgerBook::sales(), 0.0, 5.0}});
    });

    const QVector<admin_chart_tools::GhostAccount> ghosts = admin_chart_tools::find_ghost_accounts(db);
    // Stops the test here on a wrong size, because the loop below indexes three entries.
    ASSERT_EQ(ghosts.size(), 3);
    struct Expected {
        const char* code;
        int bank_lines, journal_lines, bank_accounts, total;
    };
    // The entries are compared by position, in ascending code order. Code 2999 is used by one line
    // in each of two journals, giving 2. Code 4100 is used by one journal line and two bank lines,
    // giving 3. Code 5300 is used by the bank account row alone, giving 1. The rent and sales
    // codes in the same journals are in the chart and must not show up.
    const Expected expected[] = {{"2999", 0, 2, 0, 2}, {"4100", 2, 1, 0, 3}, {"5300", 0, 0, 1, 1}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(ghosts.at(i).code, QString::fromLatin1(expected[i].code));
        EXPECT_EQ(ghosts.at(i).bank_transactions, expected[i].bank_lines) << expected[i].code;
        EXPECT_EQ(ghosts.at(i).journal_lines, expected[i].journal_lines) << expected[i].code;
        EXPECT_EQ(ghosts.at(i).bank_accounts, expected[i].bank_accounts) << expected[i].code;
        EXPECT_EQ(ghosts.at(i).total(), expected[i].total) << expected[i].code;
    }
}

TEST(AdminChartTools, UserAccountsGoTogetherOrNotAtAll)
{
    LedgerBook book;
    DatabaseService& db = book.db();
    // Marks the whole seeded chart as system, so that the two accounts added below are the sole
    // user-created ones.
    db.execute(QStringLiteral("UPDATE chart_of_accounts SET is_system = 1"));
    EXPECT_EQ(admin_chart_tools::count_accounts(db).user_created, 0);

    book.add_account(QStringLiteral("2100"), QStringLiteral("Travel"), QStringLiteral("Admin Expenses"));
    book.add_account(QStringLiteral("2110"), QStringLiteral("Meals"), QStringLiteral("Admin Expenses"));
    // Gives 2110 a null system flag and a lock. It must still count as user-created, and the lock
    // must not keep it from being deleted further down.
    db.execute(QStringLiteral("UPDATE chart_of_accounts SET is_system = NULL, is_locked = 1 WHERE code = '2110'"));
    const admin_chart_tools::AccountCounts counts = admin_chart_tools::count_accounts(db);
    EXPECT_EQ(counts.user_created, 2);
    EXPECT_EQ(counts.system, 15);

    const qint64 journal = book.add_journal(QStringLiteral("2025-02-01"),
                                            {{QStringLiteral("2100"), 12.0, 0.0}, {LedgerBook::sales(), 0.0, 12.0}});
    // The journal line on 2100 makes the delete fail. The count stays at 15 + 2 = 17, so 2110,
    // which nothing refers to, has to survive too: the delete is all or nothing.
    EXPECT_THROW(admin_chart_tools::delete_user_created_accounts(db), DatabaseError);
    EXPECT_EQ(book.count(QStringLiteral("chart_of_accounts")), 17);

    // Removing the lines of the journal takes away the reference that blocked the delete, and the
    // same call then succeeds for both accounts.
    db.execute(QStringLiteral("DELETE FROM journal_entry_lines WHERE journal_entry_id = ?"), {journal});
    EXPECT_EQ(admin_chart_tools::delete_user_created_accounts(db), 2);
    EXPECT_EQ(book.count(QStringLiteral("chart_of_accounts")), 15);
}

TEST(AdminArchiving, ThePreviewListsTheRangeBothEndsIncludedAndNeverArchived)
{
    SalesBook book;
    DatabaseService& db = book.db();
    const qint64 ann = book.add_customer(QStringLiteral("C001"), QStringLiteral("Ann Ltd"));
    // Bob has no customer code, so the party column must show the bare name, without the "code -
    // name" form that Ann gets.
    const qint64 bob = book.add_customer(QString(), QStringLiteral("Bob"), QStringLiteral("EUR"));
    db.execute(QStringLiteral("UPDATE currencies SET symbol = '€' WHERE code = 'EUR'"));
    const QVector<SalesBook::InvoiceLine> lines = {{LedgerBook::sales(), 1.0, 1234.5}};
    // The dates sit on and just beyond the limits of the range 1 January to 30 June: 31 December
    // and 1 July fall outside, 1 January and 30 June inside. INV-00004 is inside by date but
    // already archived, which leaves two rows.
    book.add_invoice(QStringLiteral("INV-00001"), ann, QStringLiteral("2024-12-31"), lines);
    book.add_invoice(QStringLiteral("INV-00002"), ann, QStringLiteral("2025-01-01"), lines, QStringLiteral("GBP"), 1.0,
                     QStringLiteral("Paid"));
    book.add_invoice(QStringLiteral("INV-00003"), bob, QStringLiteral("2025-06-30"), lines, QStringLiteral("EUR"), 0.85,
                     QStringLiteral("Invoiced"));
    book.add_invoice(QStringLiteral("INV-00004"), ann, QStringLiteral("2025-06-30"), lines, QStringLiteral("GBP"), 1.0,
                     QStringLiteral("Archived"));
    book.add_invoice(QStringLiteral("INV-00005"), ann, QStringLiteral("2025-07-01"), lines);

    const QVector<admin_archiving::PreviewRow> rows =
        admin_archiving::preview(db, Side::SalesInvoices, QDate(2025, 1, 1), QDate(2025, 6, 30));
    ASSERT_EQ(rows.size(), 2);
    // Rows come newest first, so the June invoice precedes the January one.
    EXPECT_EQ(rows.at(0).number, QStringLiteral("INV-00003"));
    EXPECT_EQ(rows.at(0).party, QStringLiteral("Bob"));
    // The total is shown in the invoice's own currency with the symbol stored in the currencies
    // table. The rate of 0.85 is not applied to it.
    EXPECT_EQ(rows.at(0).total, QStringLiteral("€1,234.50"));
    EXPECT_EQ(rows.at(0).status, QStringLiteral("Invoiced"));
    EXPECT_EQ(rows.at(1).number, QStringLiteral("INV-00002"));
    EXPECT_EQ(rows.at(1).party, QStringLiteral("C001 - Ann Ltd"));
    EXPECT_EQ(rows.at(1).date, QStringLiteral("2025-01-01"));
    EXPECT_EQ(rows.at(1).total, QStringLiteral("£1,234.50"));

    // A range whose start lies after its end gives an empty list, not an error.
    EXPECT_TRUE(admin_archiving::preview(db, Side::SalesInvoices, QDate(2025, 7, 1), QDate(2025, 1, 1)).isEmpty());
}

TEST(AdminArchiving, ArchivingSetsTheStatusOfTheChosenDocumentsOnly)
{
    SalesBook book;
    DatabaseService& db = book.db();
    const qint64 ann = book.add_customer(QStringLiteral("C001"), QStringLiteral("Ann Ltd"));
    QVector<qint64> ids;
    for (int i = 1; i <= 5; ++i)
        ids.append(book.add_invoice(QStringLiteral("INV-0000%1").arg(i), ann, QStringLiteral("2025-03-0%1").arg(i),
                                    {{LedgerBook::sales(), 1.0, 10.0}}));
    // Picks the invoices of 1, 3 and 5 March; the return value is the number of documents
    // archived.
    EXPECT_EQ(admin_archiving::archive(db, Side::SalesInvoices, {ids.at(0), ids.at(2), ids.at(4)}), 3);
    const QVector<admin_archiving::PreviewRow> left =
        admin_archiving::preview(db, Side::SalesInvoices, QDate(2025, 1, 1), QDate(2025, 12, 31));
    ASSERT_EQ(left.size(), 2);
    // What remains is listed newest first, so the invoice of 4 March (index 3) comes before that
    // of 2 March (index 1).
    EXPECT_EQ(left.at(0).id, ids.at(3));
    EXPECT_EQ(left.at(1).id, ids.at(1));
    EXPECT_EQ(book.invoice(ids.at(0)).value(QStringLiteral("status")).toString(), QStringLiteral("Archived"));
    EXPECT_EQ(book.invoice(ids.at(0)).value(QStringLiteral("total")).toDouble(), 10.0);
}

TEST(AdminArchiving, TheBillSideReadsBillsAndSuppliers)
{
    LedgerBook book;
    DatabaseService& db = book.db();
    const qint64 supplier =
        db.execute_return_id(QStringLiteral("INSERT INTO suppliers (code, name) VALUES ('S01', 'Paper Co')"));
    // The total is null on purpose: the preview must show it as a zero amount instead of failing
    // or leaving the cell blank.
    const qint64 bill = db.execute_return_id(
        QStringLiteral("INSERT INTO purchase_bills (bill_number, supplier_id, bill_date, due_date, total, status) "
                       "VALUES ('BILL000001', ?, '2025-04-01', '2025-05-01', NULL, 'Outstanding')"),
        {supplier});
    // Both ends are the bill's own date, so a range of a single day has to find it.
    const QVector<admin_archiving::PreviewRow> rows =
        admin_archiving::preview(db, Side::PurchaseBills, QDate(2025, 4, 1), QDate(2025, 4, 1));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().number, QStringLiteral("BILL000001"));
    EXPECT_EQ(rows.first().party, QStringLiteral("S01 - Paper Co"));
    EXPECT_EQ(rows.first().total, QStringLiteral("£0.00"));
    EXPECT_EQ(admin_archiving::archive(db, Side::PurchaseBills, {bill}), 1);
    EXPECT_TRUE(admin_archiving::preview(db, Side::PurchaseBills, QDate(2025, 4, 1), QDate(2025, 4, 1)).isEmpty());

    // The wording is built from the side and the count alone, with no database involved. The side
    // picks the noun, "bill" or "invoice".
    EXPECT_EQ(admin_archiving::question_text(Side::PurchaseBills, 2),
              QStringLiteral("Are you sure you want to archive 2 bill(s)?\n\nThis will change their status to "
                             "'Archived' and they will appear in the Archives tab."));
    EXPECT_EQ(admin_archiving::success_text(Side::SalesInvoices, 3), QStringLiteral("3 invoice(s) archived successfully!"));
    EXPECT_EQ(admin_archiving::no_selection_text(Side::PurchaseBills),
              QStringLiteral("Please select at least one bill to archive."));
}
