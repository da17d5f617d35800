/*
 * Drives an amount field, a spin box and a date table item with simulated key events and direct
 * calls, then checks the text, cursor and value they are left with. The amount cases run once for
 * each locale in the instantiated list; their fixture makes that locale the application default
 * before a test builds its field. Most of them loop over a table of inputs and label each
 * expectation with its input. Focus comes from a helper that sends the event itself, so no window
 * is shown. The spin box and date item tests are plain ones that run once.
 */
#include "widgets/amount_input.h"
#include "widgets/date_table_widget_item.h"
#include "widgets/smart_double_spin_box.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLocale>
#include <QTableWidget>
#include <QTest>

#include "support/qt_printers.h"

#include <gtest/gtest.h>

// GoogleTest finds this by argument-dependent lookup, so it must stand in QLocale's own namespace,
// the global one; inside the unnamed namespace below it would not be found. Failures then show a
// name such as en_GB instead of raw bytes.
void PrintTo(const QLocale& locale, std::ostream* os) { *os << locale.name().toStdString(); }

namespace {

// Gives the widget focus as a Tab key would.
void focus(QWidget& widget)
{
    // The event can live on the stack because sendEvent delivers it before returning and takes no
    // ownership. The widget's focus handling has therefore finished when the helper returns.
    QFocusEvent event(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(&widget, &event);
}

// The amount field's rules hold whatever the application's default locale is.
class AmountInputTest : public ::testing::TestWithParam<QLocale> {
protected:
    // Runs before the test body, so a field built there already sees the parameter's locale as the
    // default.
    void SetUp() override { QLocale::setDefault(GetParam()); }
    void TearDown() override { QLocale::setDefault(saved_); }

private:
    // A default-constructed QLocale copies the default in force at that moment. GoogleTest builds
    // a new fixture for each test before calling SetUp, so this holds the earlier locale for
    // TearDown to put back.
    QLocale saved_;
};

// One step of typing: the keys to send, then the text and cursor position expected after them. The
// cursor counts group commas too, so 5 in "1,234.00" is just after the 4.
struct Typed {
    const char* keys;
    QString text;
    int cursor;
};

}  // namespace

TEST_P(AmountInputTest, TypingOverTheSelectedZeroGroupsThousandsAndKeepsTheCursorAfterTheDigit)
{
    AmountInput field;
    focus(field);
    // The digits below rely on this selection: the first one replaces the whole "0.00" instead of
    // being inserted into it.
    EXPECT_EQ(field.selectedText(), QStringLiteral("0.00"));

    // The steps build on one another in a single field, so their order matters. At "4" the cursor
    // goes from 3 to 5, one place for the digit and one for the comma that appears before it.
    const Typed steps[] = {
        {"1", "1.00", 1}, {"2", "12.00", 2}, {"3", "123.00", 3}, {"4", "1,234.00", 5}, {"5", "12,345.00", 6},
    };
    for (const Typed& step : steps) {
        QTest::keyClicks(&field, QString::fromLatin1(step.keys));
        EXPECT_EQ(field.text(), step.text) << step.keys;
        EXPECT_EQ(field.cursorPosition(), step.cursor) << step.keys;
    }
    EXPECT_DOUBLE_EQ(field.value(), 12345.0);
}

TEST_P(AmountInputTest, DeletingRewritesZeroOrLeavesAnEmptiedFieldEmpty)
{
    AmountInput field;
    field.setValue(1);
    // With the cursor before the 1, Delete leaves no integer digit in "1.00"; the field writes a
    // zero there and puts the cursor after it.
    field.setCursorPosition(0);
    QTest::keyClick(&field, Qt::Key_Delete);
    EXPECT_EQ(field.text(), QStringLiteral("0.00"));
    EXPECT_EQ(field.cursorPosition(), 1);

    // Clearing the whole text is the other case: no zero is written back, yet the value still
    // reads as 0.
    field.selectAll();
    QTest::keyClick(&field, Qt::Key_Backspace);
    EXPECT_EQ(field.text(), QString());
    EXPECT_EQ(field.value(), 0.0);
}

TEST_P(AmountInputTest, LimitsClampWhatTheValidatorLetsThrough)
{
    AmountInput transfer(QStringLiteral("0.00"), QStringLiteral("0.01"), 0.01);
    EXPECT_EQ(transfer.text(), QStringLiteral("0.01"));
    focus(transfer);
    // Zero is a readable amount but lies below the minimum of 0.01, so the text goes back to the
    // minimum.
    QTest::keyClicks(&transfer, QStringLiteral("0"));
    EXPECT_EQ(transfer.text(), QStringLiteral("0.01"));

    AmountInput charges(QStringLiteral("0.00"), QStringLiteral("0.00"), 0.0, 999999.0);
    charges.setValue(999999);
    EXPECT_EQ(charges.text(), QStringLiteral("999,999.00"));
    // Positions 8 and 9 are the two decimals of "999,999.00". A 5 there would make 999,999.50,
    // which is over the maximum of 999,999, so the amount returns to the limit.
    charges.setSelection(8, 2);
    QTest::keyClicks(&charges, QStringLiteral("5"));
    EXPECT_EQ(charges.text(), QStringLiteral("999,999.00"));
    charges.setCursorPosition(0);
    QTest::keyClicks(&charges, QStringLiteral("1"));
    EXPECT_EQ(charges.text(), QStringLiteral("999,999.00")) << "a seventh integer digit is refused";
}

TEST_P(AmountInputTest, KeysThatMakeNoAmountAreRefused)
{
    struct Case {
        const char* what;
        int cursor;
        QString keys;
    };
    // Each case starts from "1.00", where cursor 0 is before the digit, 1 is between the digit and
    // the point, and 4 is the end.
    const Case cases[] = {
        {"a letter", 1, QStringLiteral("a")},
        {"a currency sign", 0, QStringLiteral("£")},
        {"a second point", 1, QStringLiteral(".")},
        {"a third decimal", 4, QStringLiteral("5")},
        {"a minus sign when the minimum is zero", 0, QStringLiteral("-")},
    };
    for (const Case& c : cases) {
        AmountInput field;
        field.setValue(1);
        field.setCursorPosition(c.cursor);
        QTest::keyClicks(&field, c.keys);
        EXPECT_EQ(field.text(), QStringLiteral("1.00")) << c.what;
    }

    // The negative minimum is what lets the minus sign in. Alone it is not yet a number, so it
    // stays unformatted until the 5 completes it.
    AmountInput signed_field(QStringLiteral("0.00"), QStringLiteral("0.00"), -1000.0);
    focus(signed_field);
    QTest::keyClicks(&signed_field, QStringLiteral("-"));
    EXPECT_EQ(signed_field.text(), QStringLiteral("-")) << "a lone minus sign is left to the user";
    QTest::keyClicks(&signed_field, QStringLiteral("5"));
    EXPECT_EQ(signed_field.text(), QStringLiteral("-5.00"));
    EXPECT_DOUBLE_EQ(signed_field.value(), -5.0);
}

TEST_P(AmountInputTest, ATypedPointStepsIntoTheDecimalsWhichDigitsThenReplace)
{
    // The point adds nothing to the text; it only moves the cursor from 5 to 6, past the point
    // already there. The 5 and the 6 then overwrite the two zeros.
    const Typed steps[] = {
        {"1234", QStringLiteral("1,234.00"), 5},
        {".", QStringLiteral("1,234.00"), 6},
        {"5", QStringLiteral("1,234.50"), 7},
        {"6", QStringLiteral("1,234.56"), 8},
        {"7", QStringLiteral("1,234.56"), 8},  // past the last decimal: refused
    };
    AmountInput field;
    focus(field);
    for (const Typed& step : steps) {
        QTest::keyClicks(&field, QString::fromLatin1(step.keys));
        EXPECT_EQ(field.text(), step.text) << step.keys;
        EXPECT_EQ(field.cursorPosition(), step.cursor) << step.keys;
    }
    EXPECT_DOUBLE_EQ(field.value(), 1234.56);

    AmountInput other;
    focus(other);
    QTest::keyClicks(&other, QStringLiteral("12.5"));
    EXPECT_EQ(other.text(), QStringLiteral("12.50"));
    EXPECT_DOUBLE_EQ(other.value(), 12.5);
}

TEST_P(AmountInputTest, PastedTextWithUkSeparatorsReadsAsTheAmount)
{
    AmountInput field;
    // Inserting over a full selection replaces the text in one edit, as a paste does, so the comma
    // and point arrive together with the digits.
    field.selectAll();
    field.insert(QStringLiteral("1,234.50"));
    EXPECT_EQ(field.text(), QStringLiteral("1,234.50"));
    EXPECT_DOUBLE_EQ(field.value(), 1234.5);
}

TEST_P(AmountInputTest, SetValueFormatsAndClamps)
{
    struct Case {
        QVariant value;
        double minimum;
        QString shown;
    };
    // Unreadable or missing values count as zero and are then clamped, so "abc" shows 0.01 when
    // that is the minimum. 1234.567 is rounded to two decimals, and 2e9 stops at the default
    // maximum.
    const Case cases[] = {
        {1234.567, 0.0, QStringLiteral("1,234.57")},
        {-5, 0.0, QStringLiteral("0.00")},
        {QStringLiteral("abc"), 0.0, QStringLiteral("0.00")},
        {QStringLiteral("abc"), 0.01, QStringLiteral("0.01")},
        {QVariant(), 0.0, QStringLiteral("0.00")},
        {QStringLiteral("£1,234.5"), 0.0, QStringLiteral("1,234.50")},
        {2e9, 0.0, QStringLiteral("999,999,999.00")},
        {-1234.5, -1e6, QStringLiteral("-1,234.50")},
    };
    for (const Case& c : cases) {
        AmountInput field(QStringLiteral("0.00"), QStringLiteral("0.00"), c.minimum);
        field.setValue(c.value);
        EXPECT_EQ(field.text(), c.shown) << c.value.toString().toStdString();
    }
}

TEST_P(AmountInputTest, ValueReadsTheTextWithoutSeparatorsOrCurrencySigns)
{
    struct Case {
        QString text;
        double value;
    };
    const Case cases[] = {
        {QStringLiteral("£1,234.50"), 1234.5},
        {QString(), 0.0},
        {QStringLiteral("abc"), 0.0},
        {QStringLiteral(" $-3.5 "), -3.5},
        {QStringLiteral("€1,234.567"), 1234.567},
    };
    // One field serves all the cases, since each call replaces the whole text. Bypassing the
    // formatting tests the reading alone: "€1,234.567" keeps its third decimal.
    AmountInput field;
    for (const Case& c : cases) {
        field.set_text_unformatted(c.text);
        EXPECT_EQ(field.text(), c.text) << "written as it stands";
        EXPECT_DOUBLE_EQ(field.value(), c.value) << c.text.toStdString();
    }
}

TEST_P(AmountInputTest, InitialValueIsFormattedButNotClamped)
{
    struct Case {
        QString initial;
        int decimals;
        QString shown;
    };
    // The minimum is 0 throughout, yet "-5" stays negative. Unreadable text is kept, an empty
    // string becomes "0.00", and "0.00" is left as written even with three decimals, while "2.5"
    // gains zeros.
    const Case cases[] = {
        {QStringLiteral("1234.5"), 2, QStringLiteral("1,234.50")},
        {QStringLiteral("-5"), 2, QStringLiteral("-5.00")},
        {QStringLiteral("abc"), 2, QStringLiteral("abc")},
        {QStringLiteral("0.00"), 3, QStringLiteral("0.00")},
        {QString(), 2, QStringLiteral("0.00")},
        {QStringLiteral("2.5"), 3, QStringLiteral("2.500")},
    };
    for (const Case& c : cases) {
        AmountInput field(QStringLiteral("0.00"), c.initial, 0.0, AmountInput::kDefaultMaximum, c.decimals);
        EXPECT_EQ(field.text(), c.shown) << c.initial.toStdString();
    }
}

TEST_P(AmountInputTest, ObserversReadTheRewrittenTextEachTimeTheyAreCalled)
{
    AmountInput field;
    QStringList seen;
    // The observer ignores the signal's argument and reads the field itself. One key gives two
    // calls, and both must already find "7.00", not the bare digit.
    QObject::connect(&field, &QLineEdit::textChanged, [&] { seen.append(field.text()); });
    focus(field);
    QTest::keyClicks(&field, QStringLiteral("7"));
    EXPECT_EQ(seen, QStringList({QStringLiteral("7.00"), QStringLiteral("7.00")}));
    EXPECT_DOUBLE_EQ(field.value(), 7.0);
}

INSTANTIATE_TEST_SUITE_P(Locales, AmountInputTest,
                         ::testing::Values(QLocale(QLocale::English, QLocale::UnitedKingdom),
                                           QLocale(QLocale::German, QLocale::Germany)),
                         [](const ::testing::TestParamInfo<QLocale>& info) {
                             // Turns a name such as en_GB into enGB, to serve as the suffix of the
                             // test's name.
                             return info.param.name().replace(QLatin1Char('_'), QString()).toStdString();
                         });

TEST(SmartDoubleSpinBox, TheFirstDigitAfterFocusReplacesTheValueAndBackspaceMakesZero)
{
    SmartDoubleSpinBox box;
    box.setRange(0.0, 1000.0);
    EXPECT_EQ(box.buttonSymbols(), QAbstractSpinBox::NoButtons);
    box.setValue(12.5);
    focus(box);
    QTest::keyClicks(&box, QStringLiteral("7"));
    EXPECT_DOUBLE_EQ(box.value(), 7.0);
    QTest::keyClicks(&box, QStringLiteral("5"));
    EXPECT_DOUBLE_EQ(box.value(), 75.0) << "later digits are typed as usual";

    // Backspace does not take one digit off 75 to leave 7; it sets the whole value to zero.
    QTest::keyClick(&box, Qt::Key_Backspace);
    EXPECT_DOUBLE_EQ(box.value(), 0.0);
    QTest::keyClicks(&box, QStringLiteral("3"));
    EXPECT_DOUBLE_EQ(box.value(), 3.0) << "after Backspace the next digit replaces the value again";
}

TEST(DateTableWidgetItem, DatesSortByTheirStoredTextNotByWhatIsShown)
{
    // The two dates are chosen so that the orders disagree: 2024-01-31 comes first as stored, but
    // "01/02/2024" would come first by the shown text. The table owns the items set in it.
    QTableWidget table(2, 1);
    table.setItem(0, 0, DateTableWidgetItem::from_stored_date(QStringLiteral("2024-02-01")));
    table.setItem(1, 0, DateTableWidgetItem::from_stored_date(QStringLiteral("2024-01-31")));
    EXPECT_EQ(table.item(0, 0)->text(), QStringLiteral("01/02/2024"));
    table.sortItems(0, Qt::AscendingOrder);
    EXPECT_EQ(table.item(0, 0)->text(), QStringLiteral("31/01/2024"));
    EXPECT_EQ(table.item(1, 0)->text(), QStringLiteral("01/02/2024"));

    // This item never enters a table, so the test must own it. Text that is not a date is shown
    // and sorted as it stands.
    const std::unique_ptr<DateTableWidgetItem> odd(DateTableWidgetItem::from_stored_date(QStringLiteral("soon")));
    EXPECT_EQ(odd->text(), QStringLiteral("soon"));
    EXPECT_EQ(odd->sort_value, QStringLiteral("soon"));
}
