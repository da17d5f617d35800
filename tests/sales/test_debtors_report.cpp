/*
 * Checks the two reports of what customers owe: the aged one, which sorts open invoices by
 * customer and by days past due, and the historic one, which shows what was open on a past date.
 * The tests write invoices, receipts, credit notes and rates into a book, bend single columns with
 * SQL where the helpers can't, and read the reports back. Many cases run both reports over the
 * same data, because they share the rules on what is owed but differ on unreadable data and on
 * days not yet due. The last test needs no book and checks the names of the buckets.
 */
#include "core/aging.h"
#include "services/sales/debtors_report.h"
#include "support/fixtures.h"
#include "storage/database.h"
#include "support/sales_book.h"

#include <gtest/gtest.h>

using testing_support::SalesBook;
using Line = testing_support::SalesBook::InvoiceLine;
using aging::AgeBucket;

namespace {

// A fixed day in place of the clock, so that the ages and buckets come out the same whenever the
// tests run.
const QDate kToday(2025, 6, 30);

// ISO text, as the book stores its dates: day(-1) is 2025-06-29. Negative offsets lie in the past.
QString day(int offset_from_today) { return kToday.addDays(offset_from_today).toString(Qt::ISODate); }

// Holds a book with two customers and the helpers that reduce each report to what a test wants to
// compare.
class DebtorsReportTest : public ::testing::Test {
protected:
    DebtorsReportTest()
    {
        acme = book.add_customer(QStringLiteral("C001"), QStringLiteral("Acme"));
        zen = book.add_customer(QStringLiteral("C002"), QStringLiteral("Zenith Ltd"));
    }

    // An invoice of one line of `amount`, dated 30 days before it is due.
    qint64 invoice(const QString& number, double amount, const QString& due, qint64 customer = 0,
                   const QString& currency = QStringLiteral("GBP"), double rate = 1.0,
                   const QString& status = QStringLiteral("Invoiced"))
    {
        // Tests think in due dates, since these decide the bucket, so the invoice date is worked
        // back from them. It still matters for the exchange rate, which is looked up by invoice
        // date: an invoice due today is dated day(-30).
        const QString date = QDate::fromString(due, Qt::ISODate).addDays(-30).toString(Qt::ISODate);
        // A customer of 0 stands for Acme, because a default argument can't name a member of the
        // fixture.
        const qint64 id = book.add_invoice(number, customer ? customer : acme, date,
                                           {Line{SalesBook::sales(), 1.0, amount}}, currency, rate, status);
        // Sets the due date outright, so the bucket doesn't hang on the payment terms by which the
        // book would work it out.
        book.db().execute(QStringLiteral("UPDATE sales_invoices SET due_date = ? WHERE id = ?"), {due, id});
        return id;
    }

    // The one aged invoice of the report, or a failure.
    aging::AgedDocument only_aged()
    {
        // A function that returns a value can't use ASSERT, so a wrong count is recorded as a
        // failure and an empty document returned, which keeps first() from being called on an
        // empty list.
        const QVector<aging::AgedParty> parties = sales::load_aging_debtors(book.db(), kToday);
        EXPECT_EQ(parties.size(), 1);
        if (parties.isEmpty() || parties.first().documents.size() != 1) {
            ADD_FAILURE() << "expected one aged invoice";
            return {};
        }
        return parties.first().documents.first();
    }

    QVector<aging::HistoricDocument> historic(const QString& as_of)
    {
        return sales::load_historic_debtors(book.db(), as_of);
    }

    SalesBook book;
    qint64 acme = 0;
    qint64 zen = 0;
};

TEST_F(DebtorsReportTest, DaysPastDueChooseTheBucket)
{
    const struct {
        // Days since the due date, negative when it is still to come. The cases sit on the edges:
        // 30 and 31, then 90 and 91, fall in different buckets. An invoice not yet due counts as 0
        // days overdue here, not as a negative number.
        int days_ago;
        AgeBucket bucket;
        const char* label;
        qint64 days_overdue;
    } cases[] = {
        {-5, AgeBucket::Current, "Current", 0},     {0, AgeBucket::Current, "Current", 0},
        {1, AgeBucket::Days1To30, "1-30 Days", 1},  {30, AgeBucket::Days1To30, "1-30 Days", 30},
        {31, AgeBucket::Days31To60, "31-60 Days", 31}, {90, AgeBucket::Days61To90, "61-90 Days", 90},
        {91, AgeBucket::Over90, "Over 90 Days", 91},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.days_ago);
        // Each case uses the same invoice number again, so the last one is cleared out, lines
        // before invoices because the lines refer to them.
        book.db().execute(QStringLiteral("DELETE FROM sales_invoice_lines"));
        book.db().execute(QStringLiteral("DELETE FROM sales_invoices"));
        invoice(QStringLiteral("INV-00001"), 100.0, day(-c.days_ago));
        const aging::AgedDocument aged = only_aged();
        EXPECT_EQ(aged.bucket, c.bucket);
        EXPECT_EQ(aging::age_bucket_label(aged.bucket), QLatin1String(c.label));
        EXPECT_EQ(aged.days_overdue, c.days_overdue);
    }
}

TEST_F(DebtorsReportTest, OnlyMoreThanAPennyLeftIsReportedInBothReports)
{
    // 100.005 - 100.00 leaves half a penny, which neither report may list. The second invoice
    // leaves two pence and must appear in both.
    const qint64 tiny = invoice(QStringLiteral("INV-00001"), 100.005, day(0));
    book.add_receipt(tiny, QStringLiteral("RCP-00001"), day(-1), 100.0);
    const qint64 two_pence = invoice(QStringLiteral("INV-00002"), 100.02, day(0));
    book.add_receipt(two_pence, QStringLiteral("RCP-00002"), day(-1), 100.0);

    const aging::AgedDocument aged = only_aged();
    EXPECT_EQ(aged.number, QStringLiteral("INV-00002"));
    // Compared with a tolerance, since 100.02 - 100.00 is not exactly 0.02 in binary floating
    // point.
    EXPECT_NEAR(aged.outstanding, 0.02, 1e-9);
    const QVector<aging::HistoricDocument> rows = historic(day(0));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().number, QStringLiteral("INV-00002"));
}

TEST_F(DebtorsReportTest, AnUnpostedDraftIsNotOwedWhileArchivedAndPostedInvoicesAre)
{
    // A draft no journal posts never reached Trade Debtors; one a journal carries did (an
    // archived invoice brought back as a draft keeps its journal).
    const struct {
        const char* number;
        const char* status;  // nullptr: none stored
        // Status alone doesn't settle it. INV-00001 and INV-00005 are both drafts, but only the
        // second has a journal and is owed. INV-00006 is owed without one, because it is archived
        // and not a draft. An empty or missing status counts as a draft.
        bool posted;
        double amount;
        bool owed;
    } cases[] = {
        {"INV-00001", "Draft", false, 912.62, false},   {"INV-00002", "", false, 5.0, false},
        {"INV-00003", nullptr, false, 6.0, false},      {"INV-00004", "Draft/Unposted", false, 7.0, false},
        {"INV-00005", "Draft", true, 250.0, true},      {"INV-00006", "Archived", false, 40.0, true},
        {"INV-00007", "Invoiced", true, 100.0, true},   {"INV-00008", "Partially Paid", true, 30.0, true},
    };
    QStringList owed;
    for (const auto& c : cases) {
        const qint64 id = invoice(QLatin1String(c.number), c.amount, day(10));
        // Written by SQL because the helper takes text, while one case needs a real NULL, which an
        // empty QVariant binds.
        book.db().execute(QStringLiteral("UPDATE sales_invoices SET status = ? WHERE id = ?"),
                          {c.status ? QVariant(QString::fromLatin1(c.status)) : QVariant(), id});
        // The journal is tied to its invoice only by the reference, which has to be the invoice
        // number.
        if (c.posted)
            book.add_journal(day(-20), {{SalesBook::debtors(), c.amount, 0.0}, {SalesBook::sales(), 0.0, c.amount}},
                             QLatin1String(c.number));
        if (c.owed)
            owed << QLatin1String(c.number);
    }
    // A journal whose reference only begins with a draft's number posts another document.
    book.add_journal(day(-20), {{SalesBook::debtors(), 1.0, 0.0}, {SalesBook::sales(), 0.0, 1.0}},
                     QStringLiteral("INV-000010"));

    const QVector<aging::AgedParty> parties = sales::load_aging_debtors(book.db(), kToday);
    ASSERT_EQ(parties.size(), 1);
    QStringList aged;
    for (const aging::AgedDocument& document : parties.first().documents)
        aged << document.number;
    // The aged report is compared in the order of entry. The historic list is sorted first, as its
    // order is not the point here.
    EXPECT_EQ(aged, owed);
    EXPECT_DOUBLE_EQ(parties.first().sums.total, 250.0 + 40.0 + 100.0 + 30.0);

    QStringList listed;
    for (const aging::HistoricDocument& document : historic(day(0)))
        listed << document.number;
    listed.sort();
    EXPECT_EQ(listed, owed);
}

TEST_F(DebtorsReportTest, ForeignInvoicesCountAtTheInvoiceRate)
{
    // Receipts clear at the invoice's rate, whatever their own currency or the rates since.
    book.add_rate(QStringLiteral("EUR"), day(-100), 0.90);
    book.add_rate(QStringLiteral("USD"), day(-100), 0.80);
    // (1,000 - 400) x 0.85 = 510. The 0.90 added above is there to be ignored: with it the balance
    // would be 540.
    const qint64 eur = invoice(QStringLiteral("INV-00001"), 1000.0, day(0), acme, QStringLiteral("EUR"), 0.85);
    book.add_receipt(eur, QStringLiteral("RCP-00001"), day(-5), 400.0, QStringLiteral("EUR"));
    EXPECT_NEAR(only_aged().outstanding, 510.0, 1e-9);

    const struct {
        const char* currency;
        const char* status;
        bool deleted;
        // Each note is for 100 of its own currency: 100 x 0.85 for euros, 100 as it stands for
        // pounds, 100 x 0.80 for dollars. A note that is a draft, reversed or deleted takes
        // nothing off.
        double reduces_by;  // in pounds
    } notes[] = {
        {"EUR", "Applied", false, 85.0},   // the invoice's currency: its rate
        {"GBP", "Applied", false, 100.0},  // the home currency: as it is
        {"USD", "Applied", false, 80.0},   // a third currency: its own rate of the invoice date
        {"EUR", "Draft", false, 0.0},      {"EUR", "Reversed", false, 0.0}, {"EUR", "Applied", true, 0.0},
    };
    int number = 0;
    for (const auto& note : notes) {
        SCOPED_TRACE(std::string(note.currency) + " " + note.status);
        // Clears the note of the case before, so that one note at a time is measured against the
        // same 510.
        book.db().execute(QStringLiteral("DELETE FROM sales_credit_notes"));
        book.add_credit_note(eur, QStringLiteral("CN-%1").arg(++number), day(-5), 100.0, QLatin1String(note.status),
                             QLatin1String(note.currency), note.deleted);
        EXPECT_NEAR(only_aged().outstanding, 510.0 - note.reduces_by, 1e-9);
        // The historic report must reach the same figure, as both receipt and note are dated
        // before the day it is run for.
        ASSERT_EQ(historic(day(0)).size(), 1);
        EXPECT_NEAR(historic(day(0)).first().outstanding, 510.0 - note.reduces_by, 1e-9);
    }
}

TEST_F(DebtorsReportTest, AStoredRateOfOneOrZeroTakesTheRateOfTheInvoiceDate)
{
    book.add_rate(QStringLiteral("EUR"), day(-200), 0.80);
    book.add_rate(QStringLiteral("EUR"), day(-40), 0.90);
    book.add_rate(QStringLiteral("EUR"), day(-1), 0.95);  // after the invoice date: never used
    // On a euro invoice a stored rate of 1 or 0 counts as no rate at all. The invoice is dated
    // day(-30), so the newest rate by then is the 0.90 of day(-40), and 100 euros come to 90
    // pounds.
    for (const double stored : {1.0, 0.0}) {
        SCOPED_TRACE(stored);
        book.db().execute(QStringLiteral("DELETE FROM sales_invoice_lines"));
        book.db().execute(QStringLiteral("DELETE FROM sales_invoices"));
        invoice(QStringLiteral("INV-00001"), 100.0, day(0), acme, QStringLiteral("EUR"), stored);
        EXPECT_NEAR(only_aged().outstanding, 90.0, 1e-9);
    }
}

TEST_F(DebtorsReportTest, CustomersGroupInTheOrderFirstMetWithTheirBucketSums)
{
    // Zenith's invoice goes in first, so Zenith must head the report although its code, C002,
    // sorts after Acme's.
    invoice(QStringLiteral("INV-00001"), 10.0, day(-45), zen);
    invoice(QStringLiteral("INV-00002"), 20.0, day(0), acme);
    invoice(QStringLiteral("INV-00003"), 30.0, day(-100), zen);
    invoice(QStringLiteral("INV-00004"), 40.0, day(-40), zen);
    // Left out: a due date that is no date, and a customer that is gone.
    const qint64 odd = invoice(QStringLiteral("INV-00005"), 50.0, day(0), acme);
    // A real day, but not in ISO form, so the report can't read it as a date.
    book.db().execute(QStringLiteral("UPDATE sales_invoices SET due_date = '30/06/2025' WHERE id = ?"), {odd});
    // With foreign keys enforced, SQLite would refuse the update to customer 999, which doesn't
    // exist.
    book.db().execute(QStringLiteral("PRAGMA foreign_keys = OFF"));
    const qint64 orphan = invoice(QStringLiteral("INV-00006"), 60.0, day(0), acme);
    book.db().execute(QStringLiteral("UPDATE sales_invoices SET customer_id = 999 WHERE id = ?"), {orphan});

    const QVector<aging::AgedParty> parties = sales::load_aging_debtors(book.db(), kToday);
    ASSERT_EQ(parties.size(), 2);
    EXPECT_EQ(parties[0].label(), QStringLiteral("C002 - Zenith Ltd"));
    // 45 and 40 days overdue share a bucket, 10 + 40 = 50, while the invoice of 100 days stands
    // alone with 30. Acme keeps only its 20, since the 50 and the 60 are left out.
    EXPECT_DOUBLE_EQ(parties[0].sums.of_key(QStringLiteral("days_31_60")), 50.0);
    EXPECT_DOUBLE_EQ(parties[0].sums.of_key(QStringLiteral("over_90")), 30.0);
    EXPECT_DOUBLE_EQ(parties[0].sums.total, 80.0);
    EXPECT_EQ(aging::aged_documents_under(parties[0], QStringLiteral("days_31_60")).size(), 2);
    EXPECT_EQ(parties[1].label(), QStringLiteral("C001 - Acme"));
    EXPECT_DOUBLE_EQ(parties[1].sums.total, 20.0);
}

TEST_F(DebtorsReportTest, HistoricCountsOnlyWhatWasDatedByTheAsOfDate)
{
    const QString invoiced = QStringLiteral("Invoiced");
    const QString pounds = QStringLiteral("GBP");
    // As of 31 December only the receipt of 10 December counts, 300 - 50 = 250. By 31 January the
    // second receipt and the note have come off too, 300 - 50 - 100 - 20 = 130.
    const qint64 paid_later = book.add_invoice(QStringLiteral("INV-00001"), acme, QStringLiteral("2024-12-01"),
                                               {Line{SalesBook::sales(), 1.0, 300.0}}, pounds, 1.0, invoiced);
    book.add_receipt(paid_later, QStringLiteral("RCP-00001"), QStringLiteral("2024-12-10"), 50.0);
    book.add_receipt(paid_later, QStringLiteral("RCP-00002"), QStringLiteral("2025-01-10"), 100.0);
    book.add_credit_note(paid_later, QStringLiteral("CN-00001"), QStringLiteral("2025-01-05"), 20.0);
    // A deleted note lowers nothing, whatever its date.
    book.add_credit_note(paid_later, QStringLiteral("CN-00002"), QStringLiteral("2024-12-05"), 30.0,
                         QStringLiteral("Applied"), QStringLiteral("GBP"), true);
    const qint64 unpaid = book.add_invoice(QStringLiteral("INV-00002"), zen, QStringLiteral("2024-12-20"),
                                           {Line{SalesBook::sales(), 1.0, 75.0}}, pounds, 1.0, invoiced);
    // Dated two days after the first as-of date, so it is missing from the December rows and
    // present in the January ones.
    book.add_invoice(QStringLiteral("INV-00003"), zen, QStringLiteral("2025-01-02"), {Line{SalesBook::sales(), 1.0, 9.0}},
                     pounds, 1.0, invoiced);

    const QVector<aging::HistoricDocument> rows = historic(QStringLiteral("2024-12-31"));
    ASSERT_EQ(rows.size(), 2);
    // Newest invoice date first.
    EXPECT_EQ(rows[0].number, QStringLiteral("INV-00002"));
    EXPECT_TRUE(rows[0].last_payment.isEmpty());
    // Due on 19 January, 30 days after its date, so 19 days are still to run. Unlike the aged
    // report, this one gives days not yet due as a negative number.
    EXPECT_EQ(rows[0].days_overdue, -19);
    EXPECT_EQ(rows[1].number, QStringLiteral("INV-00001"));
    EXPECT_DOUBLE_EQ(rows[1].outstanding, 250.0);
    EXPECT_EQ(rows[1].last_payment, QStringLiteral("2024-12-10"));
    EXPECT_EQ(rows[1].days_overdue, 0);
    (void)unpaid;

    const QVector<aging::HistoricDocument> later = historic(QStringLiteral("2025-01-31"));
    ASSERT_EQ(later.size(), 3);
    // With the newest invoice first, INV-00003 now leads and INV-00001 has moved down to the third
    // row.
    EXPECT_DOUBLE_EQ(later[2].outstanding, 130.0);
    EXPECT_EQ(later[2].last_payment, QStringLiteral("2025-01-10"));
}

TEST_F(DebtorsReportTest, LastPaymentIsTheLatestDateWhateverOrderTheReceiptsWereEntered)
{
    const qint64 id = book.add_invoice(QStringLiteral("INV-00001"), acme, QStringLiteral("2024-12-01"),
                                       {Line{SalesBook::sales(), 1.0, 300.0}}, QStringLiteral("GBP"), 1.0,
                                       QStringLiteral("Invoiced"));
    // Entered out of date order on purpose. Taking the receipt entered last would give 5 January
    // for the end of January, where 20 January is right.
    book.add_receipt(id, QStringLiteral("RCP-00001"), QStringLiteral("2025-01-20"), 10.0);
    book.add_receipt(id, QStringLiteral("RCP-00002"), QStringLiteral("2024-12-15"), 20.0);
    book.add_receipt(id, QStringLiteral("RCP-00003"), QStringLiteral("2025-01-05"), 30.0);

    const struct {
        const char* as_of;
        double outstanding;
        const char* last_payment;
    } cases[] = {{"2024-12-31", 280.0, "2024-12-15"}, {"2025-01-10", 250.0, "2025-01-05"},
                 {"2025-01-31", 240.0, "2025-01-20"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.as_of);
        const QVector<aging::HistoricDocument> rows = historic(QString::fromLatin1(c.as_of));
        ASSERT_EQ(rows.size(), 1);
        EXPECT_DOUBLE_EQ(rows[0].outstanding, c.outstanding);
        EXPECT_EQ(rows[0].last_payment, QString::fromLatin1(c.last_payment));
    }
}

TEST_F(DebtorsReportTest, AnInvoiceWhoseCustomerKeyMatchesNoCustomerIsLeftOut)
{
    invoice(QStringLiteral("INV-00001"), 10.0, day(0), acme);
    book.db().execute(QStringLiteral("PRAGMA foreign_keys = OFF"));
    // SQLite keeps a value that is no whole number even in an integer column, so such keys can be
    // stored. "C001" is Acme's code and would match if codes were compared; the id plus a half
    // would match if the fraction were dropped.
    for (const QVariant& key : {QVariant(QStringLiteral("C001")), QVariant(acme + 0.5)}) {
        SCOPED_TRACE(key.toString().toStdString());
        const qint64 odd = invoice(QStringLiteral("INV-00002"), 20.0, day(0), acme);
        book.db().execute(QStringLiteral("UPDATE sales_invoices SET customer_id = ? WHERE id = ?"), {key, odd});
        const aging::AgedDocument aged = only_aged();
        EXPECT_EQ(aged.number, QStringLiteral("INV-00001"));
        // Removes the odd invoice so that the next key can use its number again, and only_aged()
        // still finds a single invoice.
        book.db().execute(QStringLiteral("DELETE FROM sales_invoice_lines WHERE invoice_id = ?"), {odd});
        book.db().execute(QStringLiteral("DELETE FROM sales_invoices WHERE id = ?"), {odd});
    }
}

TEST_F(DebtorsReportTest, HistoricLeavesOutAnUnreadableDueDateAndSaysSo)
{
    const qint64 id = invoice(QStringLiteral("INV-00001"), 10.0, day(0));
    book.db().execute(QStringLiteral("UPDATE sales_invoices SET due_date = 'soon' WHERE id = ?"), {id});
    // Capturing has to start before the report runs, as the message is written while the rows are
    // read. It must name the invoice, or nobody could tell why it is missing.
    testing_support::ConsoleCapture console;
    EXPECT_TRUE(historic(day(0)).isEmpty());
    EXPECT_TRUE(console.contains(QStringLiteral("INV-00001")));
}

TEST_F(DebtorsReportTest, TheAgedReportLeavesOutAnUnreadableDueDateSilently)
{
    const qint64 id = invoice(QStringLiteral("INV-00001"), 10.0, day(0));
    book.db().execute(QStringLiteral("UPDATE sales_invoices SET due_date = 'soon' WHERE id = ?"), {id});
    testing_support::ConsoleCapture console;
    // The same data as in the historic test before it: the invoice is left out here too, but
    // nothing is written to the console.
    EXPECT_TRUE(sales::load_aging_debtors(book.db(), kToday).isEmpty());
    EXPECT_FALSE(console.contains(QStringLiteral("INV-00001")));
}

TEST_F(DebtorsReportTest, UnreadableCreditNotesCountAsNoneInTheAgedReportOnly)
{
    invoice(QStringLiteral("INV-00001"), 100.0, day(0));
    // Renaming the table makes each read of credit notes fail, while invoices and receipts can
    // still be read.
    book.db().execute(QStringLiteral("ALTER TABLE sales_credit_notes RENAME TO gone_credit_notes"));
    testing_support::ConsoleCapture console;
    // The aged report carries on as if there were no notes, so the full 100 stays owed, and it
    // writes the error to the console. The historic report lets the database error through to its
    // caller.
    EXPECT_DOUBLE_EQ(only_aged().outstanding, 100.0);
    EXPECT_TRUE(console.contains(QStringLiteral("Error reading credit notes for aging debtors: ")));
    EXPECT_THROW(historic(day(0)), DatabaseError);
}

// The label is for display and the key is how sums are looked up, so a key must lead back to the
// bucket it came from.
TEST(AgingBuckets, BucketsAreNamedByLabelKeyAndTitle)
{
    const struct {
        AgeBucket bucket;
        const char* label;
        const char* key;
        const char* title;
    } cases[] = {
        {AgeBucket::Current, "Current", "current", "Current"},
        {AgeBucket::Days1To30, "1-30 Days", "days_1_30", "Days 1 30"},
        {AgeBucket::Days31To60, "31-60 Days", "days_31_60", "Days 31 60"},
        {AgeBucket::Days61To90, "61-90 Days", "days_61_90", "Days 61 90"},
        {AgeBucket::Over90, "Over 90 Days", "over_90", "Over 90"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(aging::age_bucket_label(c.bucket), QLatin1String(c.label));
        EXPECT_EQ(aging::age_bucket_key(c.bucket), QLatin1String(c.key));
        EXPECT_EQ(aging::age_bucket_title(c.bucket), QLatin1String(c.title));
        EXPECT_EQ(aging::age_bucket_of_key(QLatin1String(c.key)), c.bucket);
    }
    // The total has a key of its own beside those of the buckets, but it is no bucket, so looking
    // it up must find none.
    EXPECT_FALSE(aging::age_bucket_of_key(aging::total_key));
}

}  // namespace
