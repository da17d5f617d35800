/*
 * Tests how the next document number is found from the numbers already stored and an optional
 * start setting. The fixture opens an empty book with one customer and one supplier, add() stores
 * a document, and next() asks for the number that would follow. That number comes from the largest
 * trailing run of digits among the stored ones plus one, raised to the start value where that is
 * higher. The last test checks the reading of digits alone, without a database.
 */
#include "ledger/numbering.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

using testing_support::ConsoleCapture;
using testing_support::TempDatabase;

namespace {

class NumberingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The documents stored by add() refer to a customer or a supplier, so both must exist
        // before a test adds one.
        customer_id = db().execute_return_id(
            QStringLiteral("INSERT INTO customers (code, name) VALUES ('C001', 'Alder Cafe')"));
        supplier_id = db().execute_return_id(
            QStringLiteral("INSERT INTO suppliers (code, name) VALUES ('S001', 'Birch Paper')"));
    }

    DatabaseService& db() { return temp.db(); }

    // Stores a document of the kind with just the columns its table requires.
    void add(const QString& type, const QString& number)
    {
        // Wrapped as QVariant so that ids and texts can stand in one parameter list.
        const QVariant customer = customer_id;
        const QVariant supplier = supplier_id;
        const QString day = QStringLiteral("2026-01-15");
        // Five kinds can be stored. For another kind FAIL() records the error and leaves add()
        // only, so the calling test runs on without the document.
        if (type == QLatin1String("invoice"))
            db().execute(QStringLiteral("INSERT INTO sales_invoices (invoice_number, customer_id, invoice_date, due_date) "
                                        "VALUES (?, ?, ?, ?)"),
                         {number, customer, day, day});
        else if (type == QLatin1String("estimate"))
            db().execute(QStringLiteral("INSERT INTO sales_estimates (estimate_number, customer_id, estimate_date) "
                                        "VALUES (?, ?, ?)"),
                         {number, customer, day});
        else if (type == QLatin1String("credit_note"))
            db().execute(QStringLiteral("INSERT INTO sales_credit_notes (credit_note_number, customer_id, "
                                        "credit_note_date) VALUES (?, ?, ?)"),
                         {number, customer, day});
        else if (type == QLatin1String("receipt"))
            db().execute(QStringLiteral("INSERT INTO sales_receipts (receipt_number, customer_id, receipt_date, amount) "
                                        "VALUES (?, ?, ?, 1)"),
                         {number, customer, day});
        else if (type == QLatin1String("bill"))
            db().execute(QStringLiteral("INSERT INTO purchase_bills (bill_number, supplier_id, bill_date, due_date) "
                                        "VALUES (?, ?, ?, ?)"),
                         {number, supplier, day, day});
        else
            FAIL() << "no builder for " << type.toStdString();
    }

    // Passes no start number, so the saved setting, if there is one, applies.
    QString next(const QString& type) { return NumberingHelper::generate_next_number(db(), type); }

    TempDatabase temp;
    qint64 customer_id = 0;
    qint64 supplier_id = 0;
};

TEST_F(NumberingTest, EmptyTablesStartEveryKindAtOne)
{
    // Most kinds use a dash and five digits; bill and purchase_order use six digits without a
    // dash.
    const struct {
        const char* type;
        const char* expected;
    } cases[] = {{"invoice", "INV-00001"}, {"estimate", "EST-00001"}, {"credit_note", "CN-00001"},
                 {"debit_note", "DN-00001"}, {"receipt", "RCP-00001"},  {"payment", "PAY-00001"},
                 {"bill", "BILL000001"},     {"purchase_order", "PO000001"}};
    for (const auto& c : cases)
        EXPECT_EQ(next(QString::fromLatin1(c.type)), QString::fromLatin1(c.expected)) << c.type;
}

TEST_F(NumberingTest, SequenceContinuesAfterTheLargestNumberWhateverItsWidth)
{
    // The shorter INV-0013 holds the larger number, 13, so 14 follows, written at the usual five
    // digits.
    add(QStringLiteral("invoice"), QStringLiteral("INV-0013"));
    add(QStringLiteral("invoice"), QStringLiteral("INV-00009"));
    EXPECT_EQ(next(QStringLiteral("invoice")), QStringLiteral("INV-00014"));

    // A number typed by hand counts as well. The last run of digits in 'SUPPLIER REF 2024-0031' is
    // 31, which beats 7, so 32 comes next and not 2025.
    add(QStringLiteral("bill"), QStringLiteral("BILL000007"));
    add(QStringLiteral("bill"), QStringLiteral("SUPPLIER REF 2024-0031"));
    EXPECT_EQ(next(QStringLiteral("bill")), QStringLiteral("BILL000032"));
}

TEST_F(NumberingTest, WidthIsAMinimumAndNeverCutsTheNumber)
{
    // 99999 + 1 needs six digits, and all of them must be kept.
    add(QStringLiteral("invoice"), QStringLiteral("INV-99999"));
    EXPECT_EQ(next(QStringLiteral("invoice")), QStringLiteral("INV-100000"));
}

TEST_F(NumberingTest, StartSettingMovesTheSequenceForwardOnly)
{
    // The larger of start and highest number plus one wins: 100 against 13 + 1 gives 100, while
    // 100 against 150 + 1 gives 151. Blanks around a start are ignored. Blank, non-numeric,
    // fractional and negative starts have no effect, so '12.5' and '-7' on an empty table give 1.
    const struct {
        const char* start;
        const char* in_use;  // empty: no invoice
        const char* expected;
    } cases[] = {
        {"1", "", "INV-00001"},           {"0001", "", "INV-00001"},          {"100", "INV-00013", "INV-00100"},
        {"100", "INV-00150", "INV-00151"}, {" 250 ", "", "INV-00250"},        {"", "INV-00004", "INV-00005"},
        {"   ", "INV-00004", "INV-00005"}, {"abc", "INV-00004", "INV-00005"}, {"12.5", "", "INV-00001"},
        {"-7", "", "INV-00001"},
    };
    for (const auto& c : cases) {
        // The cases share one database, so the invoice of the previous case has to go first. The
        // setting is simply overwritten.
        db().execute(QStringLiteral("DELETE FROM sales_invoices"));
        if (*c.in_use)
            add(QStringLiteral("invoice"), QString::fromLatin1(c.in_use));
        db().set_app_setting(QStringLiteral("invoice_number_start"), QString::fromLatin1(c.start));
        EXPECT_EQ(next(QStringLiteral("invoice")), QString::fromLatin1(c.expected))
            << "start '" << c.start << "' with '" << c.in_use << "'";
    }
}

TEST_F(NumberingTest, StartSettingsBelongToTheirOwnKind)
{
    // Of the three settings saved here, the estimate's alone takes effect. The receipt and bill
    // sequences start at 1 despite theirs, and the invoice is untouched by the settings of other
    // kinds.
    db().set_app_setting(QStringLiteral("estimate_number_start"), QStringLiteral("500"));
    db().set_app_setting(QStringLiteral("receipt_number_start"), QStringLiteral("500"));
    db().set_app_setting(QStringLiteral("bill_number_start"), QStringLiteral("500"));
    EXPECT_EQ(next(QStringLiteral("estimate")), QStringLiteral("EST-00500"));
    EXPECT_EQ(next(QStringLiteral("invoice")), QStringLiteral("INV-00001"));
    EXPECT_EQ(next(QStringLiteral("receipt")), QStringLiteral("RCP-00001"));
    EXPECT_EQ(next(QStringLiteral("bill")), QStringLiteral("BILL000001"));
}

TEST_F(NumberingTest, PassedStartNumberReplacesTheSetting)
{
    // The saved 500 is larger than the passed 20, so the result shows replacement and not a choice
    // of the larger.
    db().set_app_setting(QStringLiteral("invoice_number_start"), QStringLiteral("500"));
    EXPECT_EQ(NumberingHelper::generate_next_number(db(), QStringLiteral("invoice"), std::nullopt,
                                                    QStringLiteral("20")),
              QStringLiteral("INV-00020"));
}

TEST_F(NumberingTest, NumberInUseIsNeverIssuedAgain)
{
    // INV-00006-2 reads as 2, its last run of digits, so the highest number is 101. Starts of 100,
    // 101 and 5 all lie below 102 and must not bring back a number already taken.
    add(QStringLiteral("invoice"), QStringLiteral("INV-00100"));
    add(QStringLiteral("invoice"), QStringLiteral("INV-00101"));
    add(QStringLiteral("invoice"), QStringLiteral("INV-00006-2"));
    for (const char* start : {"100", "101", "0100", "5"}) {
        db().set_app_setting(QStringLiteral("invoice_number_start"), QString::fromLatin1(start));
        EXPECT_EQ(next(QStringLiteral("invoice")), QStringLiteral("INV-00102")) << start;
    }
}

TEST_F(NumberingTest, UnknownKindGivesAGenericNumber)
{
    // The stored invoice 41 must not influence the generic sequence. Kinds are matched by exact
    // case, so 'Invoice' is unknown too.
    add(QStringLiteral("invoice"), QStringLiteral("INV-00041"));
    EXPECT_EQ(next(QStringLiteral("quote")), QStringLiteral("DOC-00001"));
    EXPECT_EQ(next(QStringLiteral("Invoice")), QStringLiteral("DOC-00001"));
    // A table and column outside the document numbers are refused with an exception.
    EXPECT_THROW(NumberingHelper::_generate_fixed(db(), QStringLiteral("users"), QStringLiteral("username"),
                                                  QStringLiteral("U"), 3),
                 std::invalid_argument);
}

TEST_F(NumberingTest, OverlongNumberIsIgnoredWithAWarning)
{
    add(QStringLiteral("invoice"), QStringLiteral("INV-00007"));
    add(QStringLiteral("invoice"), QStringLiteral("INV-1234567890123456789012345"));
    // Has to exist before the number is asked for, or the warning would be missed.
    ConsoleCapture console;
    // The 25-digit number does not fit in a qint64. It is skipped, and the sequence goes on from
    // 7.
    EXPECT_EQ(next(QStringLiteral("invoice")), QStringLiteral("INV-00008"));
    EXPECT_TRUE(console.contains(QStringLiteral("Warning:"))) << console.text().toStdString();
    EXPECT_TRUE(console.contains(QStringLiteral("INV-1234567890123456789012345")));
}

TEST(ExtractNumericPart, ReadsTheLastRunOfDigits)
{
    // The limit is 18 significant digits: eighteen nines are read, and 1 followed by eighteen
    // zeros gives 0. Leading zeros do not count towards it. Text after the digits is allowed, as
    // in INV-12A. A QVariant holding the integer 17 gives 0, because only text is read.
    const struct {
        QVariant input;
        qint64 expected;
    } cases[] = {
        {QStringLiteral("INV-0013"), 13},
        {QStringLiteral("BILL000007"), 7},
        {QStringLiteral("INV-2024-0013"), 13},
        {QStringLiteral("PAY-PAY-00001"), 1},
        {QStringLiteral("  RCP-42  "), 42},
        {QStringLiteral("INV-12A"), 12},
        {QStringLiteral("000000000000000000000000042"), 42},
        {QStringLiteral("INV-999999999999999999"), 999999999999999999},
        {QStringLiteral("INV-1000000000000000000"), 0},
        {QStringLiteral("INV-"), 0},
        {QStringLiteral(""), 0},
        {QVariant(), 0},
        {QVariant(17), 0},
    };
    ConsoleCapture console;
    for (const auto& c : cases)
        EXPECT_EQ(NumberingHelper::extract_numeric_part(c.input), c.expected) << c.input.toString().toStdString();
}

}  // namespace
