/*
 * Exercises the purchase services (suppliers, bill journals, saving, status and deletion) against
 * real database files through a shared book of test data. Tests put rows in place with the book's
 * helpers or raw SQL, call one service, then read back tables, journal text, the activity log or a
 * dump of the database. Dates reach saving and validation as dd/mm/yyyy text, while the helpers,
 * SQL and stored rows use yyyy-mm-dd. Refusals are checked twice over where it matters: by the
 * exact message and by a dump that must equal the one taken just before the call.
 */
#include "services/purchase/bill_deletion.h"
#include "services/purchase/bill_entry.h"
#include "services/purchase/bill_journal.h"
#include "services/purchase/bill_status.h"
#include "services/purchase/suppliers.h"
#include "ledger/document_activity_log.h"
#include "storage/money.h"
#include "support/database_dump.h"
#include "support/line_inputs.h"
#include "support/purchase_book.h"

#include <gtest/gtest.h>

using testing_support::PurchaseBook;
using Line = testing_support::PurchaseBook::BillLine;

namespace {

// Reduces raw query rows to their codes in row order, so that a comparison with a literal list
// checks the sorting as well as the content.
QStringList codes(const Records& suppliers)
{
    QStringList list;
    for (const Record& supplier : suppliers)
        list << supplier.value(QStringLiteral("code")).toString();
    return list;
}

// Does the same for the typed rows of the supplier listing; overloading lets one test compare the
// service's listing and the plain table with the same call.
QStringList codes(const trade::PartyList& suppliers)
{
    QStringList list;
    for (const trade::PartyListRow& supplier : suppliers)
        list << supplier.code;
    return list;
}

// Builds one bill line. An empty account stands for a line without a nominal code, and leaving out
// the item makes it a free-text line; together these two choices select which account the save
// falls back on.
trade::DocumentLineInput line(const QString& account, double quantity, double price,
                              std::optional<qint64> item = std::nullopt)
{
    return testing_support::line_input(account, quantity, price, QStringLiteral("Goods"), item);
}

// Google Test builds a new fixture for each test, so each starts with its own book and two
// suppliers. That is why tests which save a bill without giving a number can expect BILL000001.
class PurchaseServicesTest : public ::testing::Test {
protected:
    // The book member is constructed before this body runs, so suppliers can be added here. The
    // first is given no currency and serves as the sterling supplier; the second is set to USD for
    // the foreign currency tests.
    PurchaseServicesTest()
    {
        gbp = book.add_supplier(QStringLiteral("SUP001"), QStringLiteral("Acme Supplies"));
        usd = book.add_supplier(QStringLiteral("SUP002"), QStringLiteral("Yankee Parts"), QStringLiteral("USD"));
    }

    DatabaseService& db() { return book.db(); }

    // Gives a new-bill input that tests then alter. No bill id and no number are set, so saving it
    // creates a bill with the next number, and the due date equals the bill date, the earliest
    // that validation accepts.
    purchase::BillInput bill_input(qint64 supplier, const QString& date, QVector<trade::DocumentLineInput> lines) const
    {
        purchase::BillInput input;
        input.supplier_id = supplier;
        // The text stays the same whichever supplier id is passed, so a test that passes the USD
        // supplier still carries this label.
        input.supplier_text = QStringLiteral("SUP001 - Acme Supplies");
        input.bill_date = date;
        input.due_date = date;
        input.lines = std::move(lines);
        return input;
    }

    // Each account's totals of the year, to the penny.
    QStringList trial_balance_text()
    {
        // Turns the trial balance into one "code debit credit" string per account. Formatting the
        // amounts first keeps tiny floating point differences from failing a comparison made
        // before and after a deletion.
        QStringList text;
        const TrialBalance tb = db().get_trial_balance(QStringLiteral("2025-01-01"), QStringLiteral("2025-12-31"));
        for (auto it = tb.cbegin(); it != tb.cend(); ++it)
            text << it.key() + QLatin1Char(' ') + format_amount(it->debit) + QLatin1Char(' ') + format_amount(it->credit);
        return text;
    }

    // Must stay declared ahead of the ids: the constructor fills them from this book, and the
    // services under test work on the database it owns.
    PurchaseBook book;
    qint64 gbp = 0;
    qint64 usd = 0;
};

// ---- Suppliers -------------------------------------------------------------------------------

TEST(SupplierListTest, TheDemoDatabaseRenamesQb11AndListsTheReservedSupplierFirst)
{
    // The same codes are looked at three times: as inserted, as the service lists them, and as the
    // table holds them afterwards. The last shows whether the listing wrote to the database.
    struct Case {
        const char* file;
        QStringList stored;
        QStringList listed;
        QStringList after;
    };
    // With the demo file name, "qb-11" becomes "QB" and is listed first. In the second case "qb"
    // already exists, so QB-11 keeps its code and the existing one leads the list. Under the other
    // file name nothing is renamed and "QB" stays in plain code order. The stored order is byte
    // order, which puts lower case after ZED.
    const Case cases[] = {
        {"bookkeeping_demo.db", {"ALPHA", "qb-11", "ZED"}, {"QB", "ALPHA", "ZED"}, {"ALPHA", "QB", "ZED"}},
        {"bookkeeping_demo.db", {"ALPHA", "QB-11", "qb", "ZED"}, {"qb", "ALPHA", "QB-11", "ZED"},
         {"ALPHA", "QB-11", "ZED", "qb"}},
        {"bookkeeping_test.db", {"ALPHA", "qb-11", "QB", "ZED"}, {"ALPHA", "QB", "ZED", "qb-11"},
         {"ALPHA", "QB", "ZED", "qb-11"}},
    };
    for (const Case& c : cases) {
        // The file name is part of the case, since it decides whether the rename and the
        // reserved-first order apply. Each case opens its own database, so codes from one cannot
        // meet those of the next.
        testing_support::TempDatabase temp(QString::fromLatin1(c.file));
        for (const QString& code : c.stored)
            temp.db().execute(QStringLiteral("INSERT INTO suppliers (code, name) VALUES (?, ?)"), {code, code});
        // The listing has to run before the table is read below, because the rename happens as a
        // side effect of loading.
        EXPECT_EQ(codes(purchase::load_suppliers(temp.db())), c.listed) << c.file << c.stored.join(',').toStdString();
        EXPECT_EQ(codes(temp.db().query(QStringLiteral("SELECT code FROM suppliers ORDER BY code"))), c.after);
    }
}

TEST_F(PurchaseServicesTest, ACodeIsStoredUpperCaseAndADuplicateLeavesTheFirst)
{
    // The code is given in lower case and looked up below as NEW1, which finds a row only if the
    // service converts it before storing.
    purchase::SupplierInput input{QStringLiteral("new1"), QStringLiteral("Newco"), {}, {}, {}, {},
                                  QStringLiteral("GBP")};
    EXPECT_TRUE(purchase::add_supplier(db(), input).ok);
    input.name = QStringLiteral("Copycat");
    // Same code, other name. The refusal comes from the database's own unique constraint, whose
    // text is passed on in the error, and the name read back below must still be the first one.
    const purchase::SupplierWriteResult second = purchase::add_supplier(db(), input);
    EXPECT_FALSE(second.ok);
    EXPECT_TRUE(second.error.contains(QStringLiteral("UNIQUE"))) << second.error.toStdString();
    const Records stored = db().query(QStringLiteral("SELECT name FROM suppliers WHERE code = 'NEW1'"));
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.first().value(QStringLiteral("name")).toString(), QStringLiteral("Newco"));
}

TEST_F(PurchaseServicesTest, DeletionIsRefusedForTheLockedReservedSupplierAndForAnyDocument)
{
    const QString locked = purchase::reserved_supplier_locked_text;
    const QString bills = QStringLiteral("Supplier has bills and cannot be deleted.");
    const QString others =
        QStringLiteral("Supplier has purchase orders, payments or debit notes and cannot be deleted.");
    // Declared ahead of the cases because the payment case captures it by reference; a payment row
    // needs a bank account.
    const qint64 bank = book.add_bank_account(QStringLiteral("Current"), PurchaseBook::current_account());
    struct Case {
        const char* name;
        std::function<void(qint64)> give;
        QString refusal;
    };
    // Each case gives a supplier one kind of document. Bills have a refusal text of their own, and
    // the other kinds share one. A bill blocks deletion even when paid, and an order does even
    // when marked deleted. An empty refusal means the supplier may be deleted.
    const Case cases[] = {
        {"nothing", [](qint64) {}, QString()},
        {"a paid bill",
         [&](qint64 s) {
             book.add_bill(QStringLiteral("B-PAID"), s, "2025-01-01", {{PurchaseBook::rent(), 1, 5}}, "GBP", "Paid");
         },
         bills},
        {"a deleted order only", [&](qint64 s) { book.add_purchase_order("PO-DEL", s, "2025-01-01", "Draft", {}, true); },
         others},
        {"a payment on account only",
         [&](qint64 s) {
             db().execute(QStringLiteral("INSERT INTO purchase_payments (payment_number, supplier_id, payment_date, "
                                         "amount, bank_account_id) VALUES ('PAY-ACC', ?, '2025-01-01', 5, ?)"),
                          {s, bank});
         },
         others},
        {"a debit note only",
         [&](qint64 s) {
             db().execute(QStringLiteral("INSERT INTO purchase_debit_notes (debit_note_number, supplier_id, "
                                         "debit_note_date) VALUES ('DN-LONE', ?, '2025-01-01')"),
                          {s});
         },
         others},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A new supplier per case, DEL1, DEL2 and so on, keeps the documents of one case from
        // causing the refusal of the next.
        const qint64 supplier = book.add_supplier(QStringLiteral("DEL") + QString::number(++n), QStringLiteral("X"));
        c.give(supplier);
        EXPECT_EQ(purchase::supplier_deletion_refusal(db(), supplier), c.refusal) << c.name;
    }

    // Stored in lower case and without any document, so the lock text can come only from the
    // reserved code, which is matched whatever its case.
    const qint64 reserved = book.add_supplier(QStringLiteral("qb"), QStringLiteral("Accountant"));
    EXPECT_EQ(purchase::supplier_deletion_refusal(db(), reserved), locked);
    // The setting is read without regard to case: upper case TRUE lifts the lock. With no
    // documents on the supplier, the refusal then becomes empty and the deletion goes through.
    db().set_app_setting(QStringLiteral("allow_qb_supplier_edit"), QStringLiteral("TRUE"));
    EXPECT_EQ(purchase::supplier_deletion_refusal(db(), reserved), QString());
    purchase::delete_supplier(db(), reserved);
    EXPECT_TRUE(db().query(QStringLiteral("SELECT 1 FROM suppliers WHERE id = ?"), {reserved}).isEmpty());
}

// ---- The bill journal ------------------------------------------------------------------------

TEST_F(PurchaseServicesTest, TheJournalDebitsOneLinePerAccountAndCreditsTheirSum)
{
    // The two rent lines are kept apart on purpose: 2 x 10.00 and 1 x 5.50 must meet in one debit
    // of 25.50. The line without an account goes to suspense, 2045, and the zero line still gets a
    // journal line. The credit is 25.5 + 3.0 + 0.0 = 28.5. Accounts appear in the order in which
    // the bill first uses them.
    const qint64 bill = book.add_bill(QStringLiteral("BILL000001"), gbp, QStringLiteral("2025-03-01"),
                                      {{PurchaseBook::rent(), 2, 10.0},
                                       {QString(), 1, 3.0},
                                       {PurchaseBook::purchases(), 1, 0.0},
                                       {PurchaseBook::rent(), 1, 5.5}});
    const purchase::BillJournalResult result = purchase::write_bill_journal(db(), bill);
    ASSERT_TRUE(result.written);
    EXPECT_EQ(book.journal_text(QStringLiteral("BILL000001")),
              QStringList({"2000 25.5 0.0 Expense: BILL000001", "2045 3.0 0.0 Expense: BILL000001 [Suspense]",
                           "1500 0.0 0.0 Expense: BILL000001", "6000 0.0 28.5 Creditor: BILL000001"}));
    const Record header = db().query(QStringLiteral("SELECT * FROM journal_entries WHERE id = ?"),
                                     {result.journal_id})
                              .first();
    EXPECT_EQ(header.value(QStringLiteral("entry_date")).toString(), QStringLiteral("2025-03-01"));
    EXPECT_EQ(header.value(QStringLiteral("description")).toString(), QStringLiteral("[System] Purchase Bill BILL000001"));
    EXPECT_EQ(header.value(QStringLiteral("is_system")).toInt(), 1);

    // Writing again replaces the journal under the bill's number. A second journal under the same
    // reference would double the bill in the ledger.
    purchase::write_bill_journal(db(), bill);
    EXPECT_EQ(book.journal_count(QStringLiteral("BILL000001")), 1) << "written anew, not twice";
}

TEST_F(PurchaseServicesTest, AForeignBillRoundsEachDebitAndPostsAtOneWithoutARate)
{
    // The rate in force on the bill date counts: a bill of 1 March takes 0.8 from January, not the
    // 0.5 that starts in June. Each line gives 10.01 x 0.8 = 8.008, posted as 8.01, and the
    // creditor gets the sum of the rounded debits, 16.02, so the journal balances.
    book.add_rate(QStringLiteral("USD"), QStringLiteral("2025-01-01"), 0.8);
    book.add_rate(QStringLiteral("USD"), QStringLiteral("2025-06-01"), 0.5);
    const qint64 bill = book.add_bill(QStringLiteral("BILL000002"), usd, QStringLiteral("2025-03-01"),
                                      {{PurchaseBook::rent(), 1, 10.01}, {PurchaseBook::purchases(), 1, 10.01}},
                                      QStringLiteral("USD"));
    purchase::write_bill_journal(db(), bill);
    EXPECT_EQ(book.journal_text(QStringLiteral("BILL000002")),
              QStringList({"2000 8.01 0.0 Expense: BILL000002", "1500 8.01 0.0 Expense: BILL000002",
                           "6000 0.0 16.02 Creditor: BILL000002"}))
        << "16.016 converted whole would be 16.02 too, but each debit is 8.008 rounded";

    // Dated one day before the first known rate, so there is none to use and the amounts are
    // posted unconverted, as if the rate were 1.
    const qint64 early = book.add_bill(QStringLiteral("BILL000003"), usd, QStringLiteral("2024-12-31"),
                                       {{PurchaseBook::rent(), 1, 10.0}}, QStringLiteral("USD"));
    purchase::write_bill_journal(db(), early);
    EXPECT_EQ(book.journal_text(QStringLiteral("BILL000003")),
              QStringList({"2000 10.0 0.0 Expense: BILL000003", "6000 0.0 10.0 Creditor: BILL000003"}));
}

TEST_F(PurchaseServicesTest, WithoutACreditorsAccountNoJournalIsWritten)
{
    const qint64 bill = book.add_bill(QStringLiteral("BILL000004"), gbp, QStringLiteral("2025-03-01"),
                                      {{PurchaseBook::rent(), 1, 10.0}});
    // Puts an earlier journal under the bill's number, so that the test can tell "nothing written"
    // from "old journal left standing".
    book.add_journal(QStringLiteral("2025-03-01"), {{PurchaseBook::rent(), 1, 0}, {PurchaseBook::creditors(), 0, 1}},
                     QStringLiteral("BILL000004"));
    // Only the name changes and code 6000 remains, yet the journal is no longer written: the
    // creditors account is found by its name, not its code.
    db().execute(QStringLiteral("UPDATE chart_of_accounts SET name = 'Suppliers' WHERE code = '6000'"));
    EXPECT_FALSE(purchase::write_bill_journal(db(), bill).written);
    EXPECT_EQ(book.journal_count(QStringLiteral("BILL000004")), 0) << "the old journal goes all the same";
}

TEST_F(PurchaseServicesTest, TheRepairOptionPostsTheTotalToSuspenseWhenTheDebitsAddUpToNothing)
{
    const qint64 bill = book.add_bill(QStringLiteral("BILL000005"), gbp, QStringLiteral("2025-03-01"), {});
    // The stored total is set by hand because the bill has no lines to add up. This produces the
    // state the option is for: debits of zero against a bill total of 40.
    db().execute(QStringLiteral("UPDATE purchase_bills SET total = 40 WHERE id = ?"), {bill});
    // The date and description differ from what a bill journal would get, so it shows if the
    // rewrite touches the header; it should replace the lines alone.
    const qint64 journal = book.add_journal(QStringLiteral("2020-01-01"), {{PurchaseBook::rent(), 1, 0}},
                                            QStringLiteral("BILL000005"), QStringLiteral("kept"));
    // The option's text becomes the description of the suspense line. Giving it is what allows the
    // bill total to be posted when the lines add up to nothing.
    const purchase::BillJournalOptions repair{QStringLiteral("Expense: BILL000005 [Suspense - No lines]")};
    EXPECT_TRUE(purchase::rewrite_bill_journal_lines(db(), bill, journal, repair));
    EXPECT_EQ(book.journal_text(QStringLiteral("BILL000005")),
              QStringList({"2045 40.0 0.0 Expense: BILL000005 [Suspense - No lines]",
                           "6000 0.0 40.0 Creditor: BILL000005"}));
    EXPECT_EQ(db().query(QStringLiteral("SELECT description FROM journal_entries WHERE id = ?"), {journal})
                  .first()
                  .value(QStringLiteral("description"))
                  .toString(),
              QStringLiteral("kept"));

    // Without the option the same bill has no debits, and the creditor line is posted at 0.0
    // although the stored total is still 40: the journal follows the lines, not the total.
    purchase::write_bill_journal(db(), bill);
    EXPECT_EQ(book.journal_text(QStringLiteral("BILL000005")), QStringList({"6000 0.0 0.0 Creditor: BILL000005"}))
        << "a save posts the lines as they are";
}

// ---- Saving a bill ---------------------------------------------------------------------------

TEST_F(PurchaseServicesTest, ValidationRefusesInTheOrderOfTheChecks)
{
    // Closes the books up to and including this day. The bill below is then put in by the helper,
    // not through the save, whose validation would refuse that date.
    book.close_year(QStringLiteral("2024-12-31"));
    const qint64 locked = book.add_bill(QStringLiteral("BILL-OLD"), gbp, QStringLiteral("2024-06-30"),
                                        {{PurchaseBook::rent(), 1, 1}});
    // Each case makes one change to an otherwise valid input and names the title and text
    // expected; two empty strings mean that validation lets the bill pass.
    struct Case {
        const char* name;
        std::function<void(purchase::BillInput&)> change;
        QString title;
        QString text;
    };
    const QString lock_text = QStringLiteral(
        " falls in a locked period.\n\nTransactions dated on or before the year-end closing date cannot be created or "
        "modified.\nOnly Accountant YE Journal entries are allowed in locked periods.");
    // The boundaries are tested from both sides: 31/12/2024 is locked and 01/01/2025 is open, and
    // a due date of 28/02/2025 is one day before the bill date of 01/03/2025. In the last case the
    // entered date is open, but the stored bill is dated 30/06/2024, and that stored date is the
    // one refused and quoted. This stops a bill being moved out of a closed year.
    const Case cases[] = {
        {"valid", [](purchase::BillInput&) {}, QString(), QString()},
        {"no supplier", [](purchase::BillInput& b) { b.supplier_id.reset(); }, "Error", "Please select a supplier"},
        {"no lines", [](purchase::BillInput& b) { b.lines.clear(); }, "Error", "Bill must have at least one line"},
        {"bad bill date", [](purchase::BillInput& b) { b.bill_date = "31/02/2025"; }, "Error",
         "Please enter a valid bill date in dd/mm/yyyy format."},
        {"bad due date", [](purchase::BillInput& b) { b.due_date = "__/__/____"; }, "Error",
         "Please enter a valid due date in dd/mm/yyyy format."},
        {"due a day early", [](purchase::BillInput& b) { b.due_date = "28/02/2025"; }, "Invalid Dates",
         "Due date cannot be before the bill date.\n\nPlease enter a due date on or after the bill date."},
        {"closing date",
         [](purchase::BillInput& b) { b.bill_date = b.due_date = "31/12/2024"; }, "Period Locked",
         "Bill date 31/12/2024" + lock_text},
        {"the day after", [](purchase::BillInput& b) { b.bill_date = b.due_date = "01/01/2025"; }, QString(),
         QString()},
        {"a stored bill in the closed year", [&](purchase::BillInput& b) { b.bill_id = locked; }, "Period Locked",
         "Bill date 30/06/2024" + lock_text},
    };
    for (const Case& c : cases) {
        // The line has no account, yet the unchanged input is valid: a missing nominal code is a
        // question asked during the save, not a refusal by validation.
        purchase::BillInput input = bill_input(gbp, QStringLiteral("01/03/2025"), {line(QString(), 1, 1)});
        c.change(input);
        const std::optional<UserMessage> refusal = purchase::validate_bill(db(), input);
        EXPECT_EQ(refusal ? refusal->title : QString(), c.title) << c.name;
        EXPECT_EQ(refusal ? refusal->text : QString(), c.text) << c.name;
    }
}

TEST_F(PurchaseServicesTest, ANewBillIsOutstandingOnItsResolvedAccountsWithItsJournalAndActivity)
{
    // Two catalogue items, one with an account and one without, cover the fallbacks for a line
    // that has no code of its own.
    const qint64 with_account = book.add_item(QStringLiteral("P1"), QStringLiteral("Paper"), QStringLiteral("Product"),
                                              5.0, PurchaseBook::purchases());
    const qint64 without = book.add_item(QStringLiteral("S1"), QStringLiteral("Help"), QStringLiteral("Service"), 5.0,
                                         QString());
    // The lines resolve in turn to their own account (2000), the item's account (1500), suspense
    // because the item has none (2045), and suspense because there is no item (2045). The last
    // two, 4 and 2 x 0.5 = 1, meet in one journal debit of 5.0.
    purchase::BillInput input = bill_input(gbp, QStringLiteral("01/03/2025"),
                                           {line(PurchaseBook::rent(), 3, 3.335), line(QString(), 1, 2, with_account),
                                            line(QString(), 1, 4, without), line(QString(), 2, 0.5)});
    input.due_date = QStringLiteral("31/03/2025");
    input.reference = QStringLiteral(" INV 77 ");
    input.attachment_path = QStringLiteral("/tmp/bill.pdf");
    // No function for asking the user is passed. Lines without a code are then saved on their
    // resolved accounts without a question.
    const purchase::BillSaveResult saved = purchase::save_bill(db(), input, QStringLiteral("clerk"));
    ASSERT_TRUE(saved.ok) << saved.message.toStdString();
    EXPECT_EQ(saved.bill_number, QStringLiteral("BILL000001"));

    const Record bill = book.bill(saved.bill_id);
    EXPECT_EQ(bill.value(QStringLiteral("status")).toString(), QStringLiteral("Outstanding"));
    // The surrounding spaces are expected back: the reference is stored as typed, not trimmed.
    EXPECT_EQ(bill.value(QStringLiteral("reference")).toString(), QStringLiteral(" INV 77 "));
    EXPECT_EQ(bill.value(QStringLiteral("due_date")).toString(), QStringLiteral("2025-03-31"));
    EXPECT_EQ(bill.value(QStringLiteral("attachment_path")).toString(), QStringLiteral("/tmp/bill.pdf"));
    // Each line is rounded before the total is formed, so the stored total agrees with the sum of
    // the journal debits.
    EXPECT_DOUBLE_EQ(bill.value(QStringLiteral("total")).toDouble(), 17.0) << "10.00 (10.005 rounded) + 2 + 4 + 1";
    QStringList accounts;
    for (const Record& row :
         db().query(QStringLiteral("SELECT account_code, total FROM purchase_bill_lines ORDER BY id")))
        accounts << row.value(QStringLiteral("account_code")).toString();
    EXPECT_EQ(accounts, QStringList({"2000", "1500", "2045", "2045"}));
    EXPECT_EQ(book.journal_text(QStringLiteral("BILL000001")),
              QStringList({"2000 10.0 0.0 Expense: BILL000001", "1500 2.0 0.0 Expense: BILL000001",
                           "2045 5.0 0.0 Expense: BILL000001", "6000 0.0 17.0 Creditor: BILL000001"}));
    const Records log = get_document_activity_log(db(), QStringLiteral("bill"), saved.bill_id);
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log.first().value(QStringLiteral("activity_type")).toString(), QStringLiteral("Bill Created"));
    EXPECT_EQ(log.first().value(QStringLiteral("activity_description")).toString(),
              QStringLiteral("Bill created - Amount: £17.00, Supplier: Acme Supplies"));
    EXPECT_EQ(log.first().value(QStringLiteral("user_name")).toString(), QStringLiteral("clerk"));
}

TEST_F(PurchaseServicesTest, ABillWithLinesWithoutACodeIsSavedOnlyOnceTheQuestionIsAnsweredYes)
{
    const qint64 item = book.add_item(QStringLiteral("P1"), QStringLiteral("Paper"), QStringLiteral("Product"), 5.0,
                                      PurchaseBook::purchases());
    // The grid hands the item's account with the line; the save takes it without asking the catalogue.
    purchase::DocumentLineInput from_grid = line(QString(), 1, 2, item);
    // Set to an account other than the catalogue's for this item (rent against purchases), so that
    // the stored line shows which of the two was used.
    from_grid.item_account_code = PurchaseBook::rent();
    const purchase::BillInput input =
        bill_input(gbp, QStringLiteral("01/03/2025"), {line(PurchaseBook::rent(), 1, 1), from_grid});
    QStringList asked;
    const auto answer = [&asked](bool yes) {
        return [&asked, yes](const QString& title, const QString& text) {
            asked << title + QLatin1Char('|') + text.section(QLatin1Char('\n'), 2, 2);
            return yes;
        };
    };

    // Taken before the declined save: a No must leave no bill, no used number and no activity
    // entry behind.
    const QString before = testing_support::dump_database(db());
    const purchase::BillSaveResult declined = purchase::save_bill(db(), input, QStringLiteral("System"), answer(false));
    EXPECT_FALSE(declined.ok);
    EXPECT_TRUE(declined.message.isEmpty()) << "a No shows nothing more";
    EXPECT_EQ(testing_support::dump_database(db()), before);
    EXPECT_EQ(asked, QStringList({"Nominal Code Required|Missing nominal code on line(s): 2"}));

    // A refused input is answered before anything is asked.
    purchase::BillInput no_supplier = input;
    no_supplier.supplier_id.reset();
    EXPECT_EQ(purchase::save_bill(db(), no_supplier, QStringLiteral("System"), answer(true)).message,
              QStringLiteral("Please select a supplier"));
    // Still one question, the one from the declined save: validation ran first and ended the
    // attempt before the user was asked about codes.
    EXPECT_EQ(asked.size(), 1);

    const purchase::BillSaveResult saved = purchase::save_bill(db(), input, QStringLiteral("System"), answer(true));
    ASSERT_TRUE(saved.ok) << saved.message.toStdString();
    EXPECT_EQ(asked.size(), 2);
    QStringList accounts;
    for (const Record& row : db().query(QStringLiteral("SELECT account_code FROM purchase_bill_lines ORDER BY id")))
        accounts << row.value(QStringLiteral("account_code")).toString();
    // Both lines are on rent. The second got there through the account handed over by the grid; a
    // look in the catalogue would have given purchases.
    EXPECT_EQ(accounts, QStringList({PurchaseBook::rent(), PurchaseBook::rent()}));
}

TEST_F(PurchaseServicesTest, AnEditKeepsStatusAndOneJournalWhichMovesWithTheDate)
{
    purchase::BillInput input = bill_input(gbp, QStringLiteral("01/03/2025"), {line(PurchaseBook::rent(), 1, 10)});
    const purchase::BillSaveResult first = purchase::save_bill(db(), input, QStringLiteral("System"));
    ASSERT_TRUE(first.ok);
    // Paid in full on 5 March; the edit keeps the total, so the bill stays paid on that day.
    book.add_payment(first.bill_id, QStringLiteral("PAY-00001"), QStringLiteral("2025-03-05"), 10.0,
                     book.add_bank_account(QStringLiteral("Current"), PurchaseBook::current_account()));
    // Puts the bill in its paid state directly, with a paid date that an edit could wrongly clear
    // or replace.
    db().execute(QStringLiteral("UPDATE purchase_bills SET status = 'Paid', paid_date = '2025-03-05' WHERE id = ?"),
                 {first.bill_id});

    // With the id set, the same input becomes an edit. Date and account change while the total
    // stays 10, so the payment still covers the bill and status and paid date must hold.
    input.bill_id = first.bill_id;
    input.bill_date = input.due_date = QStringLiteral("15/03/2025");
    input.lines = {line(PurchaseBook::bank_charges(), 1, 10)};
    const purchase::BillSaveResult second = purchase::save_bill(db(), input, QStringLiteral("System"));
    ASSERT_TRUE(second.ok) << second.message.toStdString();

    const Record bill = book.bill(first.bill_id);
    EXPECT_EQ(bill.value(QStringLiteral("status")).toString(), QStringLiteral("Paid"));
    EXPECT_EQ(bill.value(QStringLiteral("paid_date")).toString(), QStringLiteral("2025-03-05"));
    EXPECT_EQ(book.journal_count(QStringLiteral("BILL000001")), 1);
    // The entry date proves that the journal was brought up to date, and not merely that a single
    // one exists.
    EXPECT_EQ(book.journal_lines(QStringLiteral("BILL000001")).first().value(QStringLiteral("entry_date")).toString(),
              QStringLiteral("2025-03-15"));
    EXPECT_EQ(book.journal_text(QStringLiteral("BILL000001")),
              QStringList({"3000 10.0 0.0 Expense: BILL000001", "6000 0.0 10.0 Creditor: BILL000001"}));
    const Records log = get_document_activity_log(db(), QStringLiteral("bill"), first.bill_id);
    ASSERT_EQ(log.size(), 2);
    // The log is returned with the newest entry first, so the update stands ahead of the creation.
    EXPECT_EQ(log.first().value(QStringLiteral("activity_description")).toString(),
              QStringLiteral("Bill updated - Amount: £10.00, Supplier: Acme Supplies"));
}

TEST_F(PurchaseServicesTest, AFailedSaveLeavesEverythingAsItWas)
{
    const purchase::BillSaveResult stored = purchase::save_bill(
        db(), bill_input(gbp, QStringLiteral("01/03/2025"), {line(PurchaseBook::rent(), 1, 10)}), "System");
    ASSERT_TRUE(stored.ok);
    // The input is built when the case runs, after its preparation, and the expected error is a
    // fragment to look for inside the longer message.
    struct Case {
        const char* name;
        std::function<purchase::BillInput()> input;
        std::function<void()> prepare;
        const char* error;
    };
    // The order of the cases matters. The trigger made for the second stays in the database and
    // also causes the failure of the third, whose own preparation is therefore empty.
    const Case cases[] = {
        {"a number in use",
         [&] {
             purchase::BillInput b = bill_input(gbp, "02/03/2025", {line(PurchaseBook::rent(), 1, 5)});
             b.bill_number = "BILL000001";
             return b;
         },
         [] {}, "UNIQUE"},
        {"a journal line refused on a new bill",
         [&] { return bill_input(gbp, "02/03/2025", {line(PurchaseBook::rent(), 1, 5)}); },
         [&] {
             // Makes the save fail late, when the journal lines are inserted. ABORT undoes just
             // the failing statement, so the rows written before it disappear only if the save
             // rolls back its whole transaction.
             db().execute(QStringLiteral("CREATE TRIGGER refuse_journal BEFORE INSERT ON journal_entry_lines "
                                         "BEGIN SELECT RAISE(ABORT, 'journal refused'); END"));
         },
         "journal refused"},
        {"a journal line refused on an edit",
         [&] {
             purchase::BillInput b = bill_input(gbp, "09/03/2025", {line(PurchaseBook::bank_charges(), 1, 99)});
             b.bill_id = stored.bill_id;
             return b;
         },
         [] {}, "journal refused"},
    };
    for (const Case& c : cases) {
        c.prepare();
        // Taken after the preparation, so that what the case sets up itself does not count as a
        // change made by the failed save.
        const QString before = testing_support::dump_database(db());
        const purchase::BillSaveResult result = purchase::save_bill(db(), c.input(), QStringLiteral("System"));
        EXPECT_FALSE(result.ok) << c.name;
        EXPECT_EQ(result.title, QStringLiteral("Error")) << c.name;
        EXPECT_TRUE(result.message.startsWith(QStringLiteral("Failed to save bill:\n"))) << c.name;
        EXPECT_TRUE(result.message.contains(QLatin1String(c.error))) << c.name << result.message.toStdString();
        EXPECT_TRUE(result.message.endsWith(QStringLiteral("\n\nPlease check all fields are filled correctly.")));
        EXPECT_EQ(testing_support::dump_database(db()), before) << c.name;
    }
}

TEST_F(PurchaseServicesTest, AnEmptyNumberTakesTheNextAndNoCreditorsAccountSavesUnposted)
{
    // Renaming the account hides it from the journal, which finds it by name. The save must still
    // succeed, leaving the bill without any journal entry.
    db().execute(QStringLiteral("UPDATE chart_of_accounts SET name = 'Suppliers' WHERE code = '6000'"));
    purchase::BillInput input = bill_input(usd, QStringLiteral("01/03/2025"), {line(PurchaseBook::rent(), 1, 10)});
    // A number of spaces alone counts as empty and is replaced by the next free one.
    input.bill_number = QStringLiteral("  ");
    const purchase::BillSaveResult saved = purchase::save_bill(db(), input, QStringLiteral("System"));
    ASSERT_TRUE(saved.ok);
    EXPECT_EQ(saved.bill_number, QStringLiteral("BILL000001"));
    // The input names no currency and its supplier text is that of the sterling supplier, so USD
    // can come only from the supplier id.
    EXPECT_EQ(book.bill(saved.bill_id).value(QStringLiteral("currency")).toString(), QStringLiteral("USD"));
    EXPECT_EQ(book.count(QStringLiteral("journal_entries")), 0);
}

// ---- The bill status rule --------------------------------------------------------------------

TEST_F(PurchaseServicesTest, TheStatusFollowsPaymentsAndCountedDebitNotes)
{
    const qint64 bank = book.add_bank_account(QStringLiteral("Current"), PurchaseBook::current_account());
    struct Case {
        const char* name;
        double paid;
        QVector<std::pair<double, const char*>> notes;  // amount, status ("deleted" marks a deleted applied note)
        const char* stored_before;
        // The value expected back from the update: the new status, or nothing when the stored
        // status is to be left alone.
        std::optional<QString> full;
    };
    // All bills total 100. Payments alone give the Paid forms, applied notes alone the credited
    // ones, and both together the /DN forms: 40 paid and 60 applied settles the bill as Paid/DN,
    // while 40 and 10 leave it Partially Paid/DN. With nothing counted, Outstanding and Draft are
    // left alone, but Partially Credited falls back to Outstanding. The last case leaves 100 -
    // 99.99 = 0.01 open and still counts as paid.
    const Case cases[] = {
        {"nothing against it", 0, {}, "Outstanding", std::nullopt},
        {"a draft keeps its status", 0, {}, "Draft", std::nullopt},
        {"a status that spoke of money goes back", 0, {{30, "Reversed"}}, "Partially Credited",
         QStringLiteral("Outstanding")},
        {"part paid", 40, {}, "Outstanding", QStringLiteral("Partially Paid")},
        {"paid in full", 100, {}, "Outstanding", QStringLiteral("Paid")},
        {"overpaid", 120, {}, "Outstanding", QStringLiteral("Paid")},
        {"part debited", 0, {{30, "Applied"}}, "Outstanding", QStringLiteral("Partially Credited")},
        {"debited in full", 0, {{30, "Applied"}, {70, "Applied"}}, "Outstanding", QStringLiteral("Debit Note Applied")},
        {"paid and debited", 40, {{60, "Applied"}}, "Outstanding", QStringLiteral("Paid/DN")},
        {"part paid and debited", 40, {{10, "Applied"}}, "Outstanding", QStringLiteral("Partially Paid/DN")},
        {"drafts, reversed and deleted notes do not count", 40, {{10, "Draft"}, {10, "Reversed"}, {50, "deleted"}},
         "Outstanding", QStringLiteral("Partially Paid")},
        {"a penny left is settled", 99.99, {}, "Outstanding", QStringLiteral("Paid")},
    };
    int n = 0;
    for (const Case& c : cases) {
        ++n;
        const qint64 bill = book.add_bill(QStringLiteral("BILL-S") + QString::number(n), gbp, QStringLiteral("2025-03-01"),
                                          {{PurchaseBook::rent(), 1, 100}});
        // The early paid date is a marker: afterwards it shows whether the update left the date
        // alone, cleared it or set a new one.
        db().execute(QStringLiteral("UPDATE purchase_bills SET status = ?, paid_date = '2025-01-01' WHERE id = ?"),
                     {QString::fromLatin1(c.stored_before), bill});
        if (c.paid > 0)
            book.add_payment(bill, QStringLiteral("PAY-S") + QString::number(n), QStringLiteral("2025-03-02"), c.paid,
                             bank);
        int k = 0;
        for (const auto& [amount, status] : c.notes) {
            const bool deleted = QLatin1String(status) == QLatin1String("deleted");
            // A note marked "deleted" is stored as Applied with the deletion flag set, so that the
            // flag alone must keep it from counting. The two counters keep note numbers distinct
            // across bills and within one.
            book.add_debit_note(bill, QStringLiteral("DN-S%1-%2").arg(n).arg(++k), QStringLiteral("2025-03-03"), amount,
                                PurchaseBook::rent(), deleted ? QStringLiteral("Applied") : status, deleted);
        }
        EXPECT_EQ(purchase::update_bill_status(db(), bill, purchase::BillStatusRule::Full, QStringLiteral("2025-03-09")),
                  c.full)
            << c.name;
        const Record stored = book.bill(bill);
        EXPECT_EQ(stored.value(QStringLiteral("status")).toString(), c.full.value_or(QString::fromLatin1(c.stored_before)))
            << c.name;
        // Settled statuses are those beginning with "Paid", which takes in Paid/DN but not the
        // Partially Paid forms, and the one for a bill covered by notes alone.
        const bool settled =
            c.full && (c.full->startsWith(QLatin1String("Paid")) || *c.full == QLatin1String("Debit Note Applied"));
        // Three outcomes: a settled bill takes the date passed to the update, a changed but
        // unsettled one has its paid date cleared, and an unchanged one keeps the marker date.
        EXPECT_EQ(stored.value(QStringLiteral("paid_date")).toString(),
                  settled ? QStringLiteral("2025-03-09") : c.full ? QString() : QStringLiteral("2025-01-01"))
            << c.name;
    }
}

// ---- Deleting a bill -------------------------------------------------------------------------

TEST_F(PurchaseServicesTest, DeletingABillTakesItsPaymentsNotesAndPostingsAndUnlinksItsOrder)
{
    const qint64 bank = book.add_bank_account(QStringLiteral("Current"), PurchaseBook::current_account());
    // An opening amount dated before the payment gives the running balances something to start
    // from and must come through untouched.
    book.add_bank_line(bank, QStringLiteral("2025-02-01"), 500.0, PurchaseBook::sales(), QStringLiteral("Takings"));
    // Another payment's line on the same day, and a later line, stay.
    book.add_bank_line(bank, QStringLiteral("2025-03-05"), -7.0, PurchaseBook::creditors(),
                       QStringLiteral("Payment PAY-000010 - Bill OTHER"));
    book.add_bank_line(bank, QStringLiteral("2025-04-01"), -25.0, PurchaseBook::rent(), QStringLiteral("Rent"));
    // Taken before the bill exists, so that after the deletion the ledger can be compared with a
    // state in which the bill had never been entered.
    const QStringList before = trial_balance_text();

    const purchase::BillSaveResult saved = purchase::save_bill(
        db(), bill_input(gbp, QStringLiteral("01/03/2025"), {line(PurchaseBook::rent(), 1, 100)}), "System");
    ASSERT_TRUE(saved.ok);
    const qint64 bill = saved.bill_id;
    // An order already converted into this bill: its link has to be released when the bill goes,
    // while the order itself stays.
    const qint64 order = book.add_purchase_order(QStringLiteral("PO000001"), gbp, QStringLiteral("2025-02-20"),
                                                 QStringLiteral("Converted"), bill);
    book.add_payment(bill, QStringLiteral("PAY-00001"), QStringLiteral("2025-03-05"), 40.0, bank);
    book.add_debit_note(bill, QStringLiteral("DN-00001"), QStringLiteral("2025-03-06"), 10.0, PurchaseBook::rent());
    // Makes sure the bill, payment and note did move the ledger; otherwise the comparison at the
    // end could succeed without proving anything.
    ASSERT_NE(trial_balance_text(), before);

    const ShownResult outcome = purchase::delete_bill(db(), bill, QStringLiteral("clerk"));
    ASSERT_TRUE(outcome.ok) << outcome.message.toStdString();
    EXPECT_EQ(outcome.message, QStringLiteral("Bill deleted!"));

    for (const char* table : {"purchase_bills", "purchase_bill_lines", "purchase_payments", "purchase_debit_notes",
                              "purchase_debit_note_lines"})
        EXPECT_EQ(book.count(QLatin1String(table)), 0) << table;
    // Each document has a journal under its own reference, and the one for the payment puts PAY-
    // in front of a number that already starts that way.
    for (const char* reference : {"BILL000001", "PAY-PAY-00001", "DN-00001"})
        EXPECT_EQ(book.journal_count(QLatin1String(reference)), 0) << reference;
    const Record po = db().query(QStringLiteral("SELECT * FROM purchase_orders WHERE id = ?"), {order}).first();
    // Only the link is cleared. The order stays Converted and does not become open again.
    EXPECT_EQ(po.value(QStringLiteral("status")).toString(), QStringLiteral("Converted"));
    EXPECT_TRUE(po.value(QStringLiteral("converted_to_bill_id")).isNull());

    // Checks the running balances along with the lines: 500 - 7 = 493, then 493 - 25 = 468. The
    // rent line comes after the deleted payment, so its balance must no longer include the 40
    // paid.
    QStringList bank_lines;
    for (const Record& row : db().query(QStringLiteral(
             "SELECT description, balance FROM bank_transactions ORDER BY transaction_date, id")))
        bank_lines << row.value(QStringLiteral("description")).toString() + QLatin1Char(' ') +
                          number_text(row.value(QStringLiteral("balance")).toDouble());
    EXPECT_EQ(bank_lines,
              QStringList({"Takings 500.0", "Payment PAY-000010 - Bill OTHER 493.0", "Rent 468.0"}));
    EXPECT_EQ(trial_balance_text(), before);

    // The activity entries outlive the bill. They are still found under its old id, with the
    // deletion first and the creation after it.
    const Records log = get_document_activity_log(db(), QStringLiteral("bill"), bill);
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(log.first().value(QStringLiteral("activity_type")).toString(), QStringLiteral("Bill Deleted"));
    EXPECT_EQ(log.first().value(QStringLiteral("activity_description")).toString(),
              QStringLiteral("Bill BILL000001 deleted - Amount: £100.00, Supplier: Acme Supplies"));
    EXPECT_EQ(log.first().value(QStringLiteral("user_name")).toString(), QStringLiteral("clerk"));
}

TEST_F(PurchaseServicesTest, ABillWithAPostingInAClosedPeriodIsNotDeleted)
{
    const qint64 bank = book.add_bank_account(QStringLiteral("Current"), PurchaseBook::current_account());
    // This bill is dated in the open year; what blocks its deletion is the payment on the closing
    // date itself, since deleting the bill would take that payment along.
    const qint64 by_payment = book.add_bill(QStringLiteral("BILL-A"), gbp, QStringLiteral("2025-01-10"),
                                            {{PurchaseBook::rent(), 1, 100}});
    book.add_payment(by_payment, QStringLiteral("PAY-A"), QStringLiteral("2024-12-31"), 10, bank);
    const qint64 by_note = book.add_bill(QStringLiteral("BILL-B"), gbp, QStringLiteral("2025-01-10"),
                                         {{PurchaseBook::rent(), 1, 100}});
    // The note is still a draft, but its date in the closed period is enough to refuse the
    // deletion.
    book.add_debit_note(by_note, QStringLiteral("DN-B"), QStringLiteral("2024-12-30"), 5, PurchaseBook::rent(), "Draft");
    const qint64 by_date = book.add_bill(QStringLiteral("BILL-C"), gbp, QStringLiteral("2024-12-31"),
                                         {{PurchaseBook::rent(), 1, 100}});
    // Closed only after the documents are in place, so that they can be dated in the period that
    // is then locked.
    book.close_year(QStringLiteral("2024-12-31"));

    const QString before = testing_support::dump_database(db());
    // The first pair is written out to give the list its element type; the others are converted to
    // it. The three bills are refused with the same title and text, whichever document lies in the
    // closed period.
    for (const auto& [bill, number] : {std::pair{by_payment, "BILL-A"}, {by_note, "BILL-B"}, {by_date, "BILL-C"}}) {
        const ShownResult outcome = purchase::delete_bill(db(), bill, QStringLiteral("System"));
        EXPECT_FALSE(outcome.ok) << number;
        EXPECT_EQ(outcome.title, QStringLiteral("Period Locked"));
        EXPECT_EQ(outcome.message, QStringLiteral("Bill ") + QLatin1String(number) +
                                       QStringLiteral(" has postings in a locked period and cannot be deleted."));
    }
    // One dump covers the three attempts: a refused deletion removes nothing and adds no activity
    // entry.
    EXPECT_EQ(testing_support::dump_database(db()), before);
}

}  // namespace
