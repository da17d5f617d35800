/*
 * Tests the purchase order services directly on a book, without windows: the checks on an order's
 * input, saving it, and converting it to a bill. The fixture's `order` builds an input that a test
 * can bend, `purchase_order_refusal` judges it, `save_purchase_order` stores it, and
 * `convert_po_to_bill` turns the stored order into a bill with its journal. Failures come back as
 * results with a message, and dumps of the database taken before and after show that such a call
 * wrote nothing.
 */
#include "services/purchase/bill_register.h"
#include "services/purchase/purchase_orders.h"
#include "storage/database.h"
#include "support/database_dump.h"
#include "support/purchase_book.h"

#include <gtest/gtest.h>

#include <functional>

using testing_support::PurchaseBook;

namespace {

// GoogleTest builds a new fixture for every test, so each starts with its own book and two
// suppliers, and the first issued numbers are PO000001 and BILL000001.
class PurchaseOrderTest : public ::testing::Test {
protected:
    PurchaseOrderTest()
    {
        gbp = book.add_supplier(QStringLiteral("SUP001"), QStringLiteral("Acme Supplies"));
        eur = book.add_supplier(QStringLiteral("SUP002"), QStringLiteral("Euro Parts"), QStringLiteral("EUR"));
    }

    DatabaseService& db() { return book.db(); }

    // Returns an input with one line of quantity 1 for each price, so a line's total is its price.
    // An empty `number` asks the save to issue one. The currency is not set here; it follows from
    // the supplier.
    purchase::PurchaseOrderInput order(qint64 supplier, const QVector<double>& prices,
                                       const QString& number = QString())
    {
        purchase::PurchaseOrderInput input;
        input.po_number = number;
        input.supplier_id = supplier;
        input.po_date_text = QStringLiteral("10/03/2025");
        input.expected_date_text = QStringLiteral("09/04/2025");
        input.reference = QStringLiteral("REF-1");
        for (const double price : prices)
            input.lines.append({std::nullopt, PurchaseBook::purchases(), QString(), QStringLiteral("Widgets"), 1.0, price});
        return input;
    }

    // The id must belong to a stored order, as `first()` needs at least one row.
    Record po(qint64 id) { return db().query(QStringLiteral("SELECT * FROM purchase_orders WHERE id = ?"), {id}).first(); }

    PurchaseBook book;
    qint64 gbp = 0;
    qint64 eur = 0;
};

TEST_F(PurchaseOrderTest, TheDialogsChecksRefuseInTheirOrder)
{
    // The order's own PO date, 10 March, is the closing date. The cases that leave that date alone
    // would also be refused as locked, so seeing their own message shows that their check comes
    // before the period check.
    book.close_year(QStringLiteral("2025-03-10"));
    EXPECT_EQ(purchase::proposed_expected_date(QDate(2025, 3, 10)), QDate(2025, 4, 9));
    struct Case {
        const char* name;
        std::function<void(purchase::PurchaseOrderInput&)> change;
        const char* title;
        const char* text;
    };
    // The cases follow the order in which the checks run, and each changes at most one thing in a
    // valid input. The last changes nothing: with every other check passed, what remains is the
    // locked date.
    const Case cases[] = {
        {"no supplier", [](auto& i) { i.supplier_id.reset(); }, "Error", "Please select a supplier"},
        {"no lines", [](auto& i) { i.lines.clear(); }, "Error", "Purchase order must have at least one line"},
        {"a PO date that is no day", [](auto& i) { i.po_date_text = "31/02/2025"; }, "Error",
         "Please enter a valid PO date in dd/mm/yyyy format."},
        {"no expected date", [](auto& i) { i.expected_date_text = "  /  /    "; }, "Error",
         "Please enter a valid expected date in dd/mm/yyyy format."},
        {"expected before the order", [](auto& i) { i.expected_date_text = "09/03/2025"; }, "Invalid Dates",
         "Expected date cannot be before the PO date.\n\nPlease enter an expected date on or after the PO date."},
        {"a closed PO date", [](auto&) {}, "Period Locked", "Purchase order date falls in a locked period."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built again for each case, so one case's change does not reach the next.
        purchase::PurchaseOrderInput input = order(gbp, {10.0});
        c.change(input);
        const std::optional<UserMessage> refusal = purchase::purchase_order_refusal(db(), input);
        ASSERT_TRUE(refusal);
        EXPECT_EQ(refusal->title, QString::fromUtf8(c.title));
        // Compares the beginning only, which leaves room for further text after the part given in
        // the case.
        EXPECT_TRUE(refusal->text.startsWith(QString::fromUtf8(c.text))) << refusal->text.toStdString();
    }
    // Sits on the edge of two rules at once: 11 March is the first day after the closing date, and
    // the expected date equals the PO date. Both must be accepted.
    purchase::PurchaseOrderInput same_day = order(gbp, {10.0});
    same_day.po_date_text = same_day.expected_date_text = QStringLiteral("11/03/2025");
    EXPECT_FALSE(purchase::purchase_order_refusal(db(), same_day));
}

TEST_F(PurchaseOrderTest, NumbersAreTypedOrIssuedAndATakenOneWritesNothing)
{
    const purchase::PurchaseOrderSave issued = purchase::save_purchase_order(db(), order(gbp, {10.0, 5.555}));
    ASSERT_TRUE(issued.ok) << issued.message.toStdString();
    EXPECT_EQ(issued.po_number, QStringLiteral("PO000001"));
    EXPECT_EQ(po(issued.po_id).value(QStringLiteral("status")), QStringLiteral("Draft"));
    // The lines are rounded to 10.00 and 5.55 before they are added, which gives 15.55.
    EXPECT_DOUBLE_EQ(po(issued.po_id).value(QStringLiteral("total")).toDouble(), 15.55) << "the sum of rounded lines";
    EXPECT_EQ(po(issued.po_id).value(QStringLiteral("currency")), QStringLiteral("GBP"));

    // A typed number is stored as it stands instead of an issued one, and the order takes the
    // currency of the euro supplier.
    const purchase::PurchaseOrderSave typed = purchase::save_purchase_order(db(), order(eur, {1.0}, "ORDER-7"));
    EXPECT_EQ(typed.po_number, QStringLiteral("ORDER-7"));
    EXPECT_EQ(po(typed.po_id).value(QStringLiteral("currency")), QStringLiteral("EUR"));

    // Taken after both good saves, so the comparison below covers the refused one alone.
    const QString before = testing_support::dump_database(db());
    const purchase::PurchaseOrderSave taken = purchase::save_purchase_order(db(), order(gbp, {1.0}, "ORDER-7"));
    EXPECT_FALSE(taken.ok);
    EXPECT_TRUE(taken.message.startsWith(QStringLiteral("Failed to save purchase order:\n")));
    EXPECT_EQ(testing_support::dump_database(db()), before);
}

TEST_F(PurchaseOrderTest, ConvertingPostsTheBillAndLocksTheOrder)
{
    // The journal is kept in the book's own currency: 10.01 euros at 0.8 is 8.008, posted as 8.01
    // on both sides.
    book.add_rate(QStringLiteral("EUR"), QStringLiteral("2025-03-01"), 0.8);
    const purchase::PurchaseOrderSave saved = purchase::save_purchase_order(db(), order(eur, {10.01}));
    const purchase::PurchaseOrderConversion converted =
        purchase::convert_po_to_bill(db(), saved.po_id, QStringLiteral("15/03/2025"), QStringLiteral("tester"));
    ASSERT_TRUE(converted.ok) << converted.message.text.toStdString();
    EXPECT_EQ(converted.message.text, QStringLiteral("Purchase Order converted to Bill BILL000001!"));
    const Record bill = book.bill(converted.bill_id);
    EXPECT_EQ(bill.value(QStringLiteral("status")), QStringLiteral("Outstanding"));
    // The bill falls due on the order's expected date, 9 April, and not a fixed time after the
    // bill date of 15 March.
    EXPECT_EQ(bill.value(QStringLiteral("due_date")), QStringLiteral("2025-04-09"));
    EXPECT_EQ(bill.value(QStringLiteral("converted_from_po_id")).toLongLong(), saved.po_id);
    EXPECT_EQ(book.journal_text(QStringLiteral("BILL000001")),
              QStringList({QStringLiteral("1500 8.01 0.0 Expense: BILL000001"),
                           QStringLiteral("6000 0.0 8.01 Creditor: BILL000001")}));
    EXPECT_EQ(po(saved.po_id).value(QStringLiteral("status")), QStringLiteral("Converted"));
    // The stored status together with the bill's id is what marks an order as converted.
    EXPECT_TRUE(purchase::is_converted_order(QStringLiteral("Converted"), converted.bill_id));
    EXPECT_EQ(db().query(QStringLiteral("SELECT activity_description FROM document_activity_log"))
                  .first()
                  .value(QStringLiteral("activity_description")),
              QStringLiteral("Bill BILL000001 created from Purchase Order PO000001 - Amount: £10.01, Supplier: Euro "
                             "Parts"));
    const QVector<purchase::BillRow> rows = purchase::load_bill_rows(db(), QDate(2025, 3, 16));
    ASSERT_EQ(rows.size(), 1);
    // The status text in the bill list names the order the bill came from.
    EXPECT_EQ(rows.first().shown.text, QStringLiteral("Outstanding ← PO000001"));

    // The first conversion succeeded, so the order now has its bill and a second attempt must be
    // refused even with a valid date.
    EXPECT_FALSE(purchase::convert_po_to_bill(db(), saved.po_id, QStringLiteral("16/03/2025"), QString()).ok)
        << "an order is converted once";
}

TEST_F(PurchaseOrderTest, AnOrderWithATotalAndNoLinesDebitsSuspenseAndNoExpectedDateIsDueInThirtyDays)
{
    const qint64 id = book.add_purchase_order(QStringLiteral("PO000009"), gbp, QStringLiteral("2025-03-01"));
    // The total is set by SQL because the order has no lines to add up. The conversion then has an
    // amount to post but no account to post it to.
    db().execute(QStringLiteral("UPDATE purchase_orders SET total = 42.5, subtotal = 42.5, currency = 'GBP' WHERE id = ?"),
                 {id});
    // The last argument fixes the current day at 20 March. With no expected date the bill is due
    // 30 days after that day, on 19 April; counted from the bill date of 15 March it would be 14
    // April.
    const purchase::PurchaseOrderConversion converted = purchase::convert_po_to_bill(
        db(), id, QStringLiteral("15/03/2025"), QString(), QDate(2025, 3, 20));
    ASSERT_TRUE(converted.ok) << converted.message.text.toStdString();
    EXPECT_EQ(book.bill(converted.bill_id).value(QStringLiteral("due_date")), QStringLiteral("2025-04-19"));
    // The whole amount is debited to the suspense account 2045, and the entry's text says why.
    EXPECT_EQ(book.journal_text(converted.bill_number),
              QStringList({QStringLiteral("2045 42.5 0.0 Expense: BILL000001 [Suspense - No account code]"),
                           QStringLiteral("6000 0.0 42.5 Creditor: BILL000001")}));
}

// Unlike an estimate, a converted order records when it changed.
TEST_F(PurchaseOrderTest, ConvertingStampsTheOrdersUpdateTime)
{
    const qint64 id = book.add_purchase_order(QStringLiteral("PO000009"), gbp, QStringLiteral("2025-03-01"));
    // Sets a known old time first, so the check does not depend on the clock moving between
    // creating and converting the order.
    db().execute(QStringLiteral("UPDATE purchase_orders SET updated_at = '2025-03-01 09:00:00' WHERE id = ?"), {id});
    ASSERT_TRUE(purchase::convert_po_to_bill(db(), id, QStringLiteral("15/03/2025"), QString()).ok);
    EXPECT_NE(po(id).value(QStringLiteral("updated_at")).toString(), QStringLiteral("2025-03-01 09:00:00"));
}

TEST_F(PurchaseOrderTest, ARefusedOrFailedConversionLeavesTheBookAndTheDraftOrder)
{
    book.close_year(QStringLiteral("2025-03-31"));
    const qint64 id = book.add_purchase_order(QStringLiteral("PO000001"), gbp, QStringLiteral("2025-04-01"));
    struct Case {
        const char* name;
        QString date;
        std::function<void()> prepare;
        const char* title;
    };
    // April has no 31st, and 31 March is the closing date itself, which still counts as locked.
    // The third date is valid and open, so that conversion starts writing and fails partway.
    const Case cases[] = {
        {"no day", QStringLiteral("31/04/2025"), [] {}, "Invalid Date"},
        {"the closing date", QStringLiteral("31/03/2025"), [] {}, "Period Locked"},
        {"a failure after the bill",
         QStringLiteral("02/04/2025"),
         [&] {
             // Aborts as soon as the bill row is inserted, so the conversion has to undo what it
             // had written. The trigger stays in the database, which is why this case must come
             // last: conversions after it would fail as well.
             db().execute(QStringLiteral("CREATE TRIGGER refuse AFTER INSERT ON purchase_bills "
                                         "BEGIN SELECT RAISE(ABORT, 'after the bill'); END"));
         },
         "Error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Runs before the dump, so the preparation itself is not taken for a change made by the
        // conversion.
        c.prepare();
        const QString before = testing_support::dump_database(db());
        const purchase::PurchaseOrderConversion result = purchase::convert_po_to_bill(db(), id, c.date, QString());
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.message.title, QString::fromUtf8(c.title));
        EXPECT_EQ(testing_support::dump_database(db()), before);
        EXPECT_EQ(po(id).value(QStringLiteral("status")), QStringLiteral("Draft"));
    }
}

}  // namespace
