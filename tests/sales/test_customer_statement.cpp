#include "services/sales/customer_statement.h"
#include "support/sales_book.h"

#include <gtest/gtest.h>

using testing_support::SalesBook;

namespace {

TEST(StatementDates, TypedDatesBecomeStoredText)
{
    struct Case {
        const char* typed;
        const char* stored;  // empty: none
    };
    for (const Case& c : {Case{"1/2/24", "2024-02-01"}, Case{"31/12/2024", "2024-12-31"}, Case{" 5 - 3 - 2025 ", "2025-03-05"},
                          Case{"31/02/2024", "2024-02-31"}, Case{"", ""}, Case{"   ", ""}, Case{"2024", ""},
                          Case{"1/2", ""}, Case{"1/2/3/4", ""}}) {
        const std::optional<QString> parsed = sales::_parse_statement_date_uk(QString::fromLatin1(c.typed));
        EXPECT_EQ(parsed.value_or(QString()), QString::fromLatin1(c.stored)) << c.typed;
    }
    const auto range = sales::_parse_statement_date_range(QStringLiteral("1/2/24"), QString());
    EXPECT_EQ(range.first.value_or(QString()), QStringLiteral("2024-02-01"));
    EXPECT_FALSE(range.second);
}

class StatementTest : public ::testing::Test {
protected:
    StatementTest()
    {
        acme = book.add_customer(QStringLiteral("C001"), QStringLiteral("Acme"));
        other = book.add_customer(QStringLiteral("C002"), QStringLiteral("Other"));
    }

    QString listed(const std::optional<QString>& from = std::nullopt, const std::optional<QString>& to = std::nullopt)
    {
        QStringList rows;
        for (const sales::StatementTransaction& t : sales::_fetch_customer_statement_transactions(book.db(), acme, from, to))
            rows << t.number + QLatin1Char(' ') + t.date + QLatin1Char(' ') + QString::number(t.amount - t.payment, 'f', 2);
        return rows.join(QStringLiteral("; "));
    }

    SalesBook book;
    qint64 acme = 0;
    qint64 other = 0;
};

TEST_F(StatementTest, EveryDocumentOfTheCustomerInDateOrder)
{
    const qint64 draft = book.add_invoice("INV-00001", acme, "2024-01-10", {{"1000", 1, 100.0}});
    const qint64 archived = book.add_invoice("INV-00002", acme, "2024-03-05", {{"1000", 1, 50.0}}, "GBP", 1.0, "Archived");
    book.add_invoice("INV-00009", other, "2024-03-05", {{"1000", 1, 999.0}});
    book.add_receipt(archived, "RCP-00001", "2024-03-05", 20.0);
    book.add_receipt(0, "RCP-00002", "2024-02-01", 5.0);  // on account, of the first customer
    book.add_credit_note(archived, "CN-00001", "2024-03-05", 10.0, "Draft");
    book.add_credit_note(draft, "CN-00002", "2024-02-02", 7.0, "Reversed");
    book.add_credit_note(draft, "CN-00003", "2024-02-03", 8.0, "Applied", "GBP", true);
    // Stored under another customer, but against this customer's invoice.
    const qint64 stray = book.add_credit_note(draft, "CN-00004", "2024-02-04", 3.0);
    book.db().execute("UPDATE sales_credit_notes SET customer_id = ? WHERE id = ?", {other, stray});

    EXPECT_EQ(listed(), QStringLiteral("INV-00001 2024-01-10 100.00; RCP-00002 2024-02-01 -5.00; "
                                       "CN-00004 2024-02-04 -3.00; INV-00002 2024-03-05 50.00; "
                                       "RCP-00001 2024-03-05 -20.00; CN-00001 2024-03-05 -10.00"));
    // Only one date: everything.
    EXPECT_EQ(listed(QStringLiteral("2024-03-01")), listed());
    EXPECT_EQ(listed(QStringLiteral("2024-02-01"), QStringLiteral("2024-02-04")),
              QStringLiteral("RCP-00002 2024-02-01 -5.00; CN-00004 2024-02-04 -3.00"));
    EXPECT_EQ(listed(QStringLiteral("2024-12-31"), QStringLiteral("2024-01-01")), QString());
}

TEST_F(StatementTest, ForeignDocumentsCountInTheHomeCurrency)
{
    book.add_rate(QStringLiteral("EUR"), QStringLiteral("2024-01-01"), 0.86);
    const qint64 at_stored = book.add_invoice("INV-00001", acme, "2024-02-01", {{"1000", 1, 1000.0}}, "EUR", 0.85);
    book.add_invoice("INV-00002", acme, "2024-02-02", {{"1000", 1, 1000.0}}, "EUR", 1.0);
    book.add_credit_note(at_stored, "CN-00001", "2024-02-03", 100.0, "Applied", "EUR");
    const qint64 unlinked = book.add_credit_note(at_stored, "CN-00002", "2024-02-04", 100.0, "Draft", "EUR");
    book.db().execute("UPDATE sales_credit_notes SET invoice_id = NULL WHERE id = ?", {unlinked});
    book.add_invoice("INV-00003", acme, "2024-02-05", {{"1000", 1, 1000.0}}, "USD", 1.0);
    EXPECT_EQ(listed(), QStringLiteral("INV-00001 2024-02-01 850.00; INV-00002 2024-02-02 860.00; "
                                       "CN-00001 2024-02-03 -85.00; CN-00002 2024-02-04 -86.00; "
                                       "INV-00003 2024-02-05 1000.00"));
}

}  // namespace
