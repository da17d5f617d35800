/*
 * Takes statement entries along their whole path: typed date bounds become stored text, entries
 * are sorted, sorted entries become rows with a running balance, and rows become export cells or
 * search matches. The sort must come before the rows are built, because each balance carries on
 * from the row before it.
 */
#include "core/statement.h"

#include <gtest/gtest.h>

using statement::StatementEntry;
using statement::StatementRow;

namespace {

TEST(StatementDates, TypedBoundsBecomeStoredDatesWithoutFurtherChecks)
{
    // Parts are padded and a two-digit year gets 20 in front, so 1/2/24 gives 2024-02-01. The
    // calendar is not consulted, so 31 February passes, but three parts are required, so 15/03
    // gives no bound.
    const struct {
        const char* typed;
        const char* bound;  // null: no bound
    } cases[] = {
        {"1/2/24", "2024-02-01"},     {"01-02-2024", "2024-02-01"}, {" 31 / 02 / 2024 ", "2024-02-31"},
        {"15/03", nullptr},           {"", nullptr},                {"   ", nullptr},
        {"1/2/3/4", nullptr},         {"15/03/2024", "2024-03-15"},
    };
    for (const auto& c : cases) {
        const std::optional<QString> bound = statement::parse_statement_date_uk(QString::fromUtf8(c.typed));
        if (c.bound)
            EXPECT_EQ(bound, std::optional<QString>(QString::fromLatin1(c.bound))) << c.typed;
        else
            EXPECT_FALSE(bound) << c.typed;
    }
}

TEST(StatementRows, RunningBalanceKeepsTheDayOrderOfDocumentsPaymentsAndNotes)
{
    // Once sorted, the balance runs 100, 70, 50, 1284.56, -50 and -50: the debit note's negative
    // debit becomes a credit of 20, and the zero bill changes nothing.
    QVector<StatementEntry> entries = {
        {"Bill", "B-2", "2024-03-15", 1234.56, 0},
        {"Bill", "B-1", "2024-03-01", 100.0, 0},
        {"Payment", "PAY-1", "2024-03-01", 0, 30.0},
        {"Debit Note", "DN-1", "2024-03-01", -20.0, 0},
        {"Payment", "PAY-2", "2024-03-20", 0, 1334.56},
        {"Bill", "B-0", "2024-03-21", 0.0, 0},
    };
    statement::sort_statement_entries(entries);
    const QVector<StatementRow> rows = statement::statement_rows(entries);
    QStringList order;
    for (const StatementRow& row : rows)
        order << row.number + QLatin1Char('=') + QString::number(row.balance, 'f', 2);
    EXPECT_EQ(order, QStringList({"B-1=100.00", "PAY-1=70.00", "DN-1=50.00", "B-2=1284.56", "PAY-2=-50.00",
                                  "B-0=-50.00"}));
    EXPECT_DOUBLE_EQ(rows.at(2).credit, 20.0);
    EXPECT_DOUBLE_EQ(rows.at(1).credit, 30.0);

    // Exports leave a zero amount empty and write the sign before the minus.
    EXPECT_EQ(statement::statement_export_cells(rows.at(5), QStringLiteral("£")),
              QStringList({"2024-03-21", "Bill", "B-0", "", "", "-£50.00"}));
    EXPECT_EQ(statement::statement_export_cells(rows.at(3), QStringLiteral("£")),
              QStringList({"2024-03-15", "Bill", "B-2", "£1,234.56", "", "£1,284.56"}));

    // The search text is trimmed and case is ignored. Amounts match with or without the thousands
    // comma, but a date matches in its stored form and not as dd/mm/yyyy.
    const struct {
        const char* search;
        bool matches_b2;
    } searches[] = {{"1234.56", true}, {"1,234.56", true}, {"2024-03-15", true}, {"15/03/2024", false},
                    {"  BILL ", true}, {"", true},         {"pay-", false}};
    for (const auto& s : searches)
        EXPECT_EQ(statement::statement_row_matches(rows.at(3), QString::fromUtf8(s.search)), s.matches_b2) << s.search;
}

TEST(StatementRows, TheBalanceRunsOverTheFiguresShown)
{
    // Foreign documents converted at their rates: half pennies that round up one by one.
    const QVector<StatementEntry> entries = {{"Invoice", "INV-1", "2024-03-01", 10.005, 0},
                                             {"Invoice", "INV-2", "2024-03-02", 10.005, 0},
                                             {"Receipt", "RCP-1", "2024-03-03", 0, 0.125},
                                             {"Credit Note", "CN-1", "2024-03-04", -0.015, 0}};
    QStringList shown;
    for (const StatementRow& row : statement::statement_rows(entries))
        shown << statement::statement_export_cells(row, QStringLiteral("£")).mid(3).join(QLatin1Char('|'));
    // Each amount is rounded before it is added, so two of 10.005 give 20.02 and not 20.01.
    // Unrounded amounts would end at 19.87 instead of 19.89.
    EXPECT_EQ(shown, QStringList({"£10.01||£10.01", "£10.01||£20.02", "|£0.12|£19.90", "|£0.01|£19.89"}));
}

}  // namespace
