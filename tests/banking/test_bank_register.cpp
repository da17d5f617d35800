/*
 * Checks how bank lines are read, searched, labelled, totalled and given nominal codes, working on
 * a database reached through a LedgerBook. The tests insert rows with small SQL helpers, call the
 * banking functions, and compare ids, balances and texts with values worked out by hand or with a
 * second route to the same answer. Registers are expected newest first while balances accumulate
 * oldest first, so the expected id lists run against the order of the sums. Several tests build on
 * their own earlier writes, so the order of steps within a test matters.
 */
#include "support/fixtures.h"
#include "support/ledger_book.h"
#include "support/statement_count.h"

#include "core/amount_text.h"
#include "ledger/document_number_trials.h"
#include "services/banking/bank_balances.h"
#include "services/banking/bank_register.h"
#include "services/banking/bank_selection.h"

#include <QDate>

#include <gtest/gtest.h>

using testing_support::LedgerBook;

namespace {

// Googletest constructs a new fixture object for each test, so each one starts with its own book
// and one account, and rows added by one test's helpers are not expected by another.
class BankRegisterTest : public ::testing::Test {
protected:
    DatabaseService& db() { return book.db(); }

    // The opening amount is the starting point of the running balances: with 1000 here, a first
    // line of 50 shows 1050. An account id that matches nothing updates no row and is not
    // reported.
    void set_opening(qint64 account, double opening)
    {
        db().execute("UPDATE bank_accounts SET opening_balance = ? WHERE id = ?", {opening, account});
    }

    // Takes the id from the caller so that a test can make id order disagree with date order,
    // which is what the ordering rules depend on. The balance column is not supplied; tests that
    // need it run the recalculation first.
    qint64 line_with_id(qint64 id, qint64 account, const QString& date, double amount, const QString& description = "Line")
    {
        db().execute("INSERT INTO bank_transactions (id, bank_account_id, transaction_date, description, amount, "
                     "nominal_code) VALUES (?, ?, ?, ?, ?, ?)",
                     {id, account, date, description, amount, LedgerBook::sales()});
        return id;
    }

    qint64 add_customer(const QString& code, const QString& name)
    {
        return db().execute_return_id("INSERT INTO customers (code, name) VALUES (?, ?)", {code, name});
    }

    qint64 add_supplier(const QString& code, const QString& name)
    {
        return db().execute_return_id("INSERT INTO suppliers (code, name) VALUES (?, ?)", {code, name});
    }

    // Inserts the receipt row alone, with no bank line. A bank line is tied to a receipt only by
    // the number written in its description, so tests add that line separately.
    qint64 add_receipt(const QString& number, qint64 customer_id, double amount = 500.0)
    {
        return db().execute_return_id("INSERT INTO sales_receipts (receipt_number, customer_id, receipt_date, amount) "
                                      "VALUES (?, ?, '2024-03-01', ?)",
                                      {number, customer_id, amount});
    }

    // The date and the amount are fixed because the tests using payments look only at the number
    // and the supplier.
    qint64 add_payment(const QString& number, qint64 supplier_id)
    {
        return db().execute_return_id("INSERT INTO purchase_payments (payment_number, supplier_id, payment_date, amount) "
                                      "VALUES (?, ?, '2024-03-01', 100)",
                                      {number, supplier_id});
    }

    // An empty filter means no date bounds and no search, so the whole register of the fixture's
    // account comes back. Tests on another account call load_register themselves.
    RegisterFill fill(const RegisterFilter& filter = {}) { return load_register(db(), account, filter); }

    // Keeps the order of the lines as filled, so comparing the result checks both which lines were
    // found and how they are sorted.
    static QVector<qint64> ids(const RegisterFill& register_fill)
    {
        QVector<qint64> result;
        for (const RegisterLine& line : register_fill.lines)
            result << line.id;
        return result;
    }

    // Reads the balance column as stored, while a fill works out its balances itself; having both
    // lets a test compare the two. The map is keyed by line id, so the query needs no ordering.
    QMap<qint64, double> stored_balances()
    {
        QMap<qint64, double> balances;
        for (const Record& row : db().query("SELECT id, balance FROM bank_transactions WHERE bank_account_id = ?", {account}))
            balances.insert(row.value("id").toLongLong(), row.value("balance").toDouble());
        return balances;
    }

    // The book must stay declared before the account: members are initialised in declaration
    // order, and the account's initialiser already calls the book.
    LedgerBook book;
    qint64 account = book.add_bank_account("Current", LedgerBook::current_account());
};

TEST_F(BankRegisterTest, RunningBalancesAreCountedOldestFirstAndShownNewestFirst)
{
    set_opening(account, 1000.0);
    line_with_id(7, account, "2024-01-05", -200.0);
    line_with_id(9, account, "2024-01-03", 50.0);
    // Same day: the higher id is listed first and carries the later balance.
    line_with_id(11, account, "2024-01-06", 10.0);
    line_with_id(12, account, "2024-01-06", 5.0);

    const RegisterFill shown = fill();
    EXPECT_EQ(ids(shown), (QVector<qint64>{12, 11, 7, 9}));
    const QVector<double> balances = {865.0, 860.0, 850.0, 1050.0};
    for (int i = 0; i < balances.size(); ++i)
        EXPECT_DOUBLE_EQ(shown.lines[i].balance, balances[i]) << i;
    EXPECT_EQ(shown.symbol, "£");

    // The fill above was right before this call had stored anything. The comparison that follows
    // is exact, not approximate, so the recalculation and the fill must add the amounts in the
    // same order.
    banking::_recalculate_balances_for_account(db(), account);
    const QMap<qint64, double> stored = stored_balances();
    for (const RegisterLine& line : shown.lines)
        EXPECT_EQ(stored.value(line.id), line.balance) << line.id;
}

// The amounts are distinct powers of two, so a balance reveals exactly which lines went into it.
TEST_F(BankRegisterTest, DateBoundsKeepBothEndsAndTheTrueBalances)
{
    set_opening(account, 100.0);
    line_with_id(1, account, "2024-01-31", 1.0);
    line_with_id(2, account, "2024-02-01", 2.0);
    line_with_id(3, account, "2024-02-29", 4.0);
    line_with_id(4, account, "2024-03-01", 8.0);

    const RegisterFill february = fill({"01/02/2024", "29/02/2024", ""});
    EXPECT_EQ(ids(february), (QVector<qint64>{3, 2}));
    // Lines outside the bounds are hidden but still counted: 100 + 1 + 2 + 4 gives 107, including
    // the January line that is not shown. The March line comes later and does not enter.
    EXPECT_DOUBLE_EQ(february.lines[0].balance, 107.0);
    EXPECT_DOUBLE_EQ(february.lines[1].balance, 103.0);

    // Impossible or half-typed dates give no bound.
    EXPECT_EQ(ids(fill({"31/02/2024", "", ""})), (QVector<qint64>{4, 3, 2, 1}));
    // These are the texts a date field with fixed slashes holds while it is partly filled or
    // empty. They must widen the register to everything, not empty it.
    EXPECT_EQ(ids(fill({"01/0 /    ", "  /  /    ", ""})), (QVector<qint64>{4, 3, 2, 1}));

    // A typed date is trimmed and padded to the stored year-month-day form, so " 1/2/2024 " gives
    // "2024-02-01". Anything that is not a real calendar day gives an empty text, such as 29
    // February in 2023, which is no leap year.
    const struct {
        QString typed;
        QString bound;
    } bounds[] = {{"01/02/2024", "2024-02-01"}, {" 1/2/2024 ", "2024-02-01"}, {"31/02/2024", ""},
                  {"29/02/2023", ""},           {"//", ""},                   {"12/2024", ""},
                  {"aa/02/2024", ""},           {"", ""}};
    for (const auto& b : bounds)
        EXPECT_EQ(register_date_bound(b.typed), b.bound) << b.typed.toStdString();
}

// Whether a register has a line with a file is read from the index of the few lines that have
// one: as few steps for an account of two thousand lines as for one.
TEST_F(BankRegisterTest, WhetherALineHasAnAttachmentIsReadWithoutReadingTheLines)
{
    {
        // One transaction around all the inserts, which must be committed: a scope that ends
        // without a commit drops its writes.
        TransactionScope scope(db());
        // Dates repeat every 300 days, so each day has six or seven lines. 2024-03-05 is 64 days
        // after the start and gets the lines with i = 64, 364 and so on up to 1864.
        for (int i = 0; i < 2000; ++i)
            line_with_id(i + 1, account, QDate(2024, 1, 1).addDays(i % 300).toString("yyyy-MM-dd"), 1.0);
        scope.commit();
    }
    db().execute("UPDATE bank_transactions SET attachment_path = '' WHERE id = 1");
    // Answers the question and checks its cost at once. The lambda handed to the counter sets
    // found by reference, so the value is ready when the step count comes back.
    const auto has = [this](const QString& from, const QString& to) {
        bool found = false;
        const int steps =
            testing_support::engine_steps_run(db(), [&] { found = register_has_attachments(db(), {account, from, to}); });
        // The limit lies far below the 2000 lines, so a query that walks through them cannot stay
        // under it.
        EXPECT_LT(steps, 100) << "the lines were read";
        return found;
    };
    EXPECT_FALSE(has("", "")) << "an empty path is no file";
    // Just one of the lines dated 2024-03-05 gets a path, whichever the query returns first; the
    // checks below depend only on its date.
    db().execute("UPDATE bank_transactions SET attachment_path = '/files/march.pdf' WHERE id = ?",
                 {db().query("SELECT id FROM bank_transactions WHERE transaction_date = '2024-03-05' LIMIT 1")
                      .first()
                      .value("id")});
    EXPECT_TRUE(has("", ""));
    // Both ends are inclusive, so a range of that single day finds the file, while a range ending
    // the day before or starting the day after does not.
    EXPECT_TRUE(has("2024-03-05", "2024-03-05"));
    EXPECT_FALSE(has("", "2024-03-04"));
    EXPECT_FALSE(has("2024-03-06", ""));
    // The file belongs to the first account, so a second account without lines must answer no.
    const qint64 other = book.add_bank_account("Savings", LedgerBook::savings_account());
    EXPECT_FALSE(register_has_attachments(db(), {other, "", ""}));
}

TEST_F(BankRegisterTest, SearchReadsAmountsAsTheirShortestDecimal)
{
    const qint64 a = book.add_bank_line(account, "2024-01-01", 150.0, LedgerBook::sales(), "Takings");
    const qint64 b = book.add_bank_line(account, "2024-01-02", -150.0, LedgerBook::rent(), "Rent");
    const qint64 c = book.add_bank_line(account, "2024-01-03", 1150.25, LedgerBook::sales(), "Big sale");
    const qint64 d = book.add_bank_line(account, "2024-01-04", 20.0, LedgerBook::sales(), "Invoice 150 part");
    book.add_bank_line(account, "2024-01-05", 15.0, LedgerBook::sales(), "Small sale");

    // The search is a substring match over several texts: d matches by its description, c because
    // "1150.25" contains 150, and b and a by amount. The line of 15.0 reads "15.0" and does not
    // match.
    EXPECT_EQ(ids(fill({"", "", "150"})), (QVector<qint64>{d, c, b, a}));
    // Amounts are searched as "150.0", with one decimal, so the two-decimal form is not a
    // substring of any of them.
    EXPECT_TRUE(ids(fill({"", "", "150.00"})).isEmpty());
    EXPECT_EQ(ids(fill({"", "", " RENT "})), (QVector<qint64>{b}));   // nominal name, any case
    EXPECT_EQ(ids(fill({"", "", "-150.0"})), (QVector<qint64>{b}));

    // The text keeps at least one decimal and never switches to exponent form in these cases:
    // 100000 gives "100000.0" and 1e-5 gives "0.00001".
    const struct {
        double amount;
        QString text;
    } texts[] = {{1234.5, "1234.5"}, {100.0, "100.0"}, {-30.0, "-30.0"}, {100000.0, "100000.0"},
                 {0.1, "0.1"},       {1e-5, "0.00001"}, {0.0, "0.0"}, {1150.25, "1150.25"}};
    for (const auto& t : texts)
        EXPECT_EQ(number_text(t.amount), t.text) << t.amount;
}

// The search ignores the case of any letter, in a description of a few letters or of hundreds,
// whether the whole register is read (the exports) or ordered on the register's thread.
TEST_F(BankRegisterTest, SearchFindsItsTextInAnyCaseOfAnyLetterInShortAndLongDescriptions)
{
    const qint64 cafe = book.add_bank_line(account, "2024-01-01", 12.0, LedgerBook::sales(), "Café Überweisung");
    // The 600 leading letters put the searched words far into the description, so a match cannot
    // come from its beginning alone.
    const qint64 long_line = book.add_bank_line(account, "2024-01-02", -30.0, LedgerBook::rent(),
                                                QString(QString(600, QLatin1Char('x')) + " Zahlung an MÜLLER GmbH"));
    const qint64 greek = book.add_bank_line(account, "2024-01-03", 7.0, LedgerBook::sales(), "ΣΟΦΙΑ Taverna");
    const struct {
        const char* search;
        QVector<qint64> found;
    } searches[] = {
        {"É ÜBER", {cafe}},          {"  müller gmbh ", {long_line}}, {"σοφια", {greek}},
        {"XXXX ZAHLUNG", {long_line}}, {"überweisungen", {}},           {"a", {greek, long_line, cafe}},
    };
    for (const auto& s : searches) {
        SCOPED_TRACE(s.search);
        EXPECT_EQ(ids(fill({"", "", QString::fromUtf8(s.search)})), s.found);
        // The second route to the same answer: order_register returns entries rather than filled
        // lines, and its last argument is asked whether to give up. Here it always says no, so a
        // result is required.
        const auto ordered =
            order_register(db(), {account, "", ""}, QString::fromUtf8(s.search), std::nullopt, [] { return false; });
        ASSERT_TRUE(ordered.has_value());
        QVector<qint64> ordered_ids;
        for (const RegisterEntry& entry : *ordered)
            ordered_ids << entry.id;
        EXPECT_EQ(ordered_ids, s.found);
    }
}

TEST_F(BankRegisterTest, ReceiptAndPaymentLinesNameTheirCustomerOrSupplier)
{
    const qint64 acme = add_customer("C001", "Acme");
    const qint64 other = add_customer("C002", "Other Ltd");
    add_receipt("RCP-00012", acme);
    // This number begins like RCP-00012 with one more digit. Matching by prefix would let the
    // wrong customer's name reach the receipt line, which the search for "other ltd" below rules
    // out.
    add_receipt("RCP-000120", other);
    add_payment("PAY-00007", add_supplier("S001", "Paper Co"));
    const qint64 receipt_line = book.add_bank_line(account, "2024-03-01", 500.0, LedgerBook::debtors(),
                                                   "Receipt RCP-00012 - Invoice INV-00003");
    const qint64 payment_line = book.add_bank_line(account, "2024-03-02", -100.0, LedgerBook::creditors(),
                                                   "Payment PAY-00007 - Bill BILL000004");
    // No receipt has this number, so the line stays in the register but carries no label.
    book.add_bank_line(account, "2024-03-03", 5.0, LedgerBook::sales(), "Receipt RCP-99999");

    const RegisterFill all = fill();
    ASSERT_EQ(all.lines.size(), 3);
    EXPECT_EQ(all.lines[2].party_label, "Customer: C001 - Acme");
    // The label is appended to the description for display, after two spaces and in square
    // brackets; the stored description itself is not changed by it.
    EXPECT_EQ(all.lines[2].display_description(), "Receipt RCP-00012 - Invoice INV-00003  [Customer: C001 - Acme]");
    EXPECT_EQ(all.lines[1].party_label, "Supplier: S001 - Paper Co");
    EXPECT_TRUE(all.lines[0].party_label.isEmpty());

    EXPECT_EQ(ids(fill({"", "", "acme"})), (QVector<qint64>{receipt_line}));
    EXPECT_EQ(ids(fill({"", "", "paper"})), (QVector<qint64>{payment_line}));
    EXPECT_TRUE(ids(fill({"", "", "other ltd"})).isEmpty());
}

// There are two routes to a label: reading the labels of the whole book into a context and
// matching one description against it, or looking up just the numbers named by a set of lines.
// They must agree, including on missing and incomplete parties.
TEST_F(BankRegisterTest, LabelsLookedUpForTheLinesReadMatchTheWholeBooksLabels)
{
    const qint64 acme = add_customer("C001", "Acme");
    add_receipt("RCP-00012", acme);
    add_receipt("RCP-000120", add_customer("C002", "Other Ltd"));
    add_receipt("RCP-00003", add_customer("", ""));  // no code, no name
    add_receipt("RCP-00004", add_customer("C003", ""));
    db().execute("PRAGMA foreign_keys = OFF");
    add_receipt("RCP-00005", 999);  // its customer is gone
    db().execute("PRAGMA foreign_keys = ON");
    add_payment("PAY-00007", add_supplier("S001", "Paper Co"));
    add_payment("PAY-00008", add_supplier("", "Named Only"));
    // More lines than one query takes, every other one naming a receipt.
    QStringList many;
    {
        TransactionScope scope(db());
        for (int n = 0; n < 1100; ++n) {
            const QString number = QStringLiteral("RCP-%1").arg(20000 + n);
            // Even n get a receipt and odd n do not, so 550 of the 1100 descriptions have a label
            // and a batch boundary that shifted results by one line would show.
            if (n % 2 == 0)
                add_receipt(number, acme);
            many << "Receipt " + number;
        }
        scope.commit();
    }
    RegisterContext whole_book;
    read_party_labels(db(), whole_book);

    // The twelve hand-written texts come first and the generated ones after them, so the fixed
    // indices used below stay valid only while new cases are added at the end of this list.
    const QStringList descriptions = QStringList{"Receipt RCP-00012 - Invoice INV-00003",
                                                 "Receipt RCP-000120",
                                                 "Receipt RCP 12",
                                                 "Receipt RCP-00003 refund PAY-00007",
                                                 "Receipt RCP-00004",
                                                 "Receipt RCP-00005",
                                                 "Payment PAY-00007 - Bill BILL000004",
                                                 "Payment PAY-00008",
                                                 "Receipt RCP-99999",
                                                 "rcp-00012",
                                                 "Card payment",
                                                 ""} +
                                     many;
    const auto labels_of = [this](const QStringList& texts) {
        QVector<RegisterLine> lines;
        for (const QString& text : texts) {
            RegisterLine line;
            line.description = text;
            lines << line;
        }
        // Fills the labels into the given lines in place, so the texts collected afterwards keep
        // the positions of the input.
        look_up_party_labels(db(), lines);
        QStringList labels;
        for (const RegisterLine& line : lines)
            labels << line.party_label;
        return labels;
    };
    // Looked up together, as a block of rows is read, and alone.
    const QStringList together = labels_of(descriptions);
    ASSERT_EQ(together.size(), descriptions.size());
    for (int i = 0; i < descriptions.size(); ++i) {
        SCOPED_TRACE(descriptions[i].toStdString());
        EXPECT_EQ(together[i], register_party_label(descriptions[i], whole_book));
        // Only the twelve hand-written descriptions are also looked up one at a time; the
        // generated ones serve to make the joint lookup large.
        if (i < descriptions.size() - many.size())
            EXPECT_EQ(labels_of({descriptions[i]}), QStringList{together[i]});
    }
    // The receipt RCP-00003 exists, but its customer has neither code nor name, so the label comes
    // from the payment named later in the same description.
    EXPECT_EQ(together[3], "Supplier: S001 - Paper Co");
    EXPECT_EQ(together[4], "Customer: C003");
    EXPECT_EQ(together[7], "Supplier: Named Only");
    // Positions 12 and 13 are the first generated lines: RCP-20000 has a receipt for Acme and
    // RCP-20001 has none.
    EXPECT_EQ(together.mid(12, 2), (QStringList{"Customer: C001 - Acme", ""}));

    // Read as they are shown, the lines carry no labels; a search still needs and finds them.
    const qint64 receipt_line = book.add_bank_line(account, "2024-03-01", 500.0, LedgerBook::debtors(),
                                                   "Receipt RCP-00012 - Invoice INV-00003");
    const RegisterAccount current = read_register_account(db(), account);
    // Asks for up to ten lines from the newest end with nothing skipped. The account has a single
    // bank line, since the receipts added above created none.
    const QVector<RegisterLine> page = load_register_page(db(), {account, "", ""}, current, std::nullopt, false, 0, 10);
    ASSERT_EQ(page.size(), 1);
    EXPECT_TRUE(page[0].party_label.isEmpty());
    const auto searched = order_register(db(), {account, "", ""}, " acme ", std::nullopt, [] { return false; });
    ASSERT_TRUE(searched.has_value());
    ASSERT_EQ(searched->size(), 1);
    EXPECT_EQ(searched->at(0).id, receipt_line);
}

TEST_F(BankRegisterTest, PartyLabelsTakeTheFormsTheirPartyHas)
{
    RegisterContext context;
    // An empty label is a real entry: it records that the receipt was found but has nothing to
    // show, unlike a number absent from the map.
    context.receipt_labels = {{"RCP-00001", "Customer: C1 - Acme"}, {"RCP-00002", ""}};
    context.payment_labels = {{"PAY-00002", "Supplier: Paper Co"}};
    EXPECT_EQ(register_party_label("Receipt RCP-00001", context), "Customer: C1 - Acme");
    // A receipt whose customer has neither code nor name ends the receipt trials without a label;
    // the payment trials still run.
    EXPECT_EQ(register_party_label("Receipt RCP-00002 refund PAY-00002", context), "Supplier: Paper Co");
    EXPECT_EQ(register_party_label("", context), "");
    // The prefix is matched with its case, unlike the text search of the register, so a lower-case
    // number yields no label.
    EXPECT_EQ(register_party_label("rcp-00001", context), "");
}

// The candidates are the number padded to six digits, then the digits as written, each joined to
// the prefix by nothing, a hyphen and a space in turn. For "RCP 12" that is RCP000012 in three
// forms, then RCP12, RCP-12 and "RCP 12".
TEST_F(BankRegisterTest, SixNumberTrialsAreExactAndInOrder)
{
    const struct {
        QString text;
        QStringList candidates;
    } cases[] = {
        {"Receipt RCP-00012 - Invoice INV-00003",
         {"RCP000012", "RCP-000012", "RCP 000012", "RCP00012", "RCP-00012", "RCP 00012"}},
        {"Receipt RCP 12", {"RCP000012", "RCP-000012", "RCP 000012", "RCP12", "RCP-12", "RCP 12"}},
        {"RCP -- 1234567", {"RCP1234567", "RCP-1234567", "RCP 1234567", "RCP1234567", "RCP-1234567", "RCP 1234567"}},
        {"RCP word then RCP-5", {"RCP000005", "RCP-000005", "RCP 000005", "RCP5", "RCP-5", "RCP 5"}},
        {"Receipt rcp-00012", {}},
        {"No number RCP-", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(document_number_candidates(c.text, DocumentNumberKind::Receipt), c.candidates) << c.text.toStdString();
    // Index 4 is the fifth trial, the digits as written joined with a hyphen.
    EXPECT_EQ(document_number_candidates("Payment PAY-00007", DocumentNumberKind::Payment).value(4), "PAY-00007");

    const qint64 customer = add_customer("C001", "Acme");
    add_receipt("RCP-00012", customer, 1.0);
    // RCP-00012 has the same numeric value but is not a trial of "RCP 12", because the digits as
    // written are 12 and the padded form has six digits. Only this row can match.
    const qint64 newer = add_receipt("RCP 12", customer, 2.0);
    add_receipt("RCP-000120", customer, 3.0);
    // "RCP 12" is the sixth trial of "RCP 12"; the fifth ("RCP-12") finds nothing.
    const auto found = find_document_by_number_trials(db(), "Receipt RCP 12", DocumentNumberKind::Receipt);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->value("id").toLongLong(), newer);
    const auto exact = find_document_by_number_trials(db(), "Receipt RCP-00012 - Invoice", DocumentNumberKind::Receipt);
    ASSERT_TRUE(exact.has_value());
    EXPECT_EQ(exact->value("receipt_number").toString(), "RCP-00012");
    // "RCP-0001" is the beginning of stored numbers, yet nothing is found: each trial must equal a
    // whole number.
    EXPECT_FALSE(find_document_by_number_trials(db(), "Receipt RCP-0001", DocumentNumberKind::Receipt).has_value());
    // The kind decides the prefix that is looked for, so a text holding just a receipt number
    // gives a payment search nothing to try.
    EXPECT_FALSE(find_document_by_number_trials(db(), "Receipt RCP-00012", DocumentNumberKind::Payment).has_value());
}

TEST_F(BankRegisterTest, NominalTextAndRateTooltip)
{
    // A line with a code shows it, with the name if there is one. Only without a code does the
    // description matter: one that speaks of a transfer, in either case, is shown under the
    // interbank account, and any other stays blank.
    const struct {
        QString code;
        QString name;
        QString description;
        QString text;
    } nominals[] = {
        {"2000", "Rent", "Office rent", "2000 - Rent"},
        {"2999", "", "Stray code", "2999"},
        {"", "", "Transfer to Savings", "5001 - Interbank Transfers"},
        {"", "", "TRANSFER from current", "5001 - Interbank Transfers"},
        {"", "", "Standing order", ""},
    };
    for (const auto& n : nominals)
        EXPECT_EQ(register_nominal_text(n.code, n.name, n.description), n.text) << n.description.toStdString();

    RegisterContext euro;
    euro.currency = "EUR";
    euro.home_currency = "GBP";
    // The rate is taken from the bracketed note and shown with the digits it was written with. The
    // space after the colon is optional, and a note that is not a number gives no tooltip.
    EXPECT_EQ(register_rate_tooltip("Sale to Paris [Rate: 1.165]", euro), "Exchange Rate: 1 EUR = 1.165 GBP");
    EXPECT_EQ(register_rate_tooltip("Sale [Rate:0.86]", euro), "Exchange Rate: 1 EUR = 0.86 GBP");
    EXPECT_EQ(register_rate_tooltip("Sale [Rate: abc]", euro), "");
    EXPECT_EQ(register_rate_tooltip("Sale to Paris", euro), "");
    RegisterContext pounds = euro;
    pounds.currency = "GBP";
    // With the account in the home currency there is nothing to convert, so the rate note is
    // ignored.
    EXPECT_EQ(register_rate_tooltip("Sale to Paris [Rate: 1.165]", pounds), "");

    // Through a fill: the stored currency of the account and the nominal account's name.
    const qint64 eur_account = book.add_bank_account("Euro", QString(), "EUR");
    book.add_bank_line(eur_account, "2024-01-01", 100.0, LedgerBook::sales(), "Sale [Rate: 1.165]");
    const RegisterFill eur_fill = load_register(db(), eur_account, {});
    ASSERT_EQ(eur_fill.lines.size(), 1);
    EXPECT_EQ(eur_fill.lines[0].rate_tooltip, "Exchange Rate: 1 EUR = 1.165 GBP");
    EXPECT_EQ(eur_fill.lines[0].nominal_text(), "1000 - Sales");
    EXPECT_EQ(eur_fill.symbol, "€");
}

// The recalculation must work inside a transaction its caller already opened, without ending it or
// making its own writes permanent.
TEST_F(BankRegisterTest, RecomputationNestsInTheCallersTransaction)
{
    set_opening(account, 10.0);
    const qint64 first = book.add_bank_line(account, "2024-01-02", 5.0, LedgerBook::sales());
    const qint64 second = book.add_bank_line(account, "2024-01-01", 0.1, LedgerBook::sales());
    const qint64 third = book.add_bank_line(account, "2024-01-02", 0.2, LedgerBook::sales());
    // A value no running total here can reach, so an untouched or rolled-back balance is easy to
    // tell from a recalculated one.
    db().execute("UPDATE bank_transactions SET balance = 999");

    {
        TransactionScope outer(db());
        banking::_recalculate_balances_for_account(db(), account);
        EXPECT_TRUE(db().in_transaction());
        // Dropped: the caller's transaction decides.
    }
    // The outer scope ended without a commit, so the recalculated balances are gone and the marker
    // value is back.
    EXPECT_DOUBLE_EQ(stored_balances().value(first), 999.0);

    {
        TransactionScope outer(db());
        banking::_recalculate_balances_for_account(db(), account);
        outer.commit();
    }
    const QMap<qint64, double> stored = stored_balances();
    // Unrounded running totals in date, then id, order.
    EXPECT_EQ(stored.value(second), 10.0 + 0.1);
    EXPECT_EQ(stored.value(first), 10.0 + 0.1 + 5.0);
    EXPECT_EQ(stored.value(third), 10.0 + 0.1 + 5.0 + 0.2);

    banking::_recalculate_balances_for_account(db(), 424242);  // no such account: nothing happens
    EXPECT_EQ(stored_balances(), stored);
}

// The dates are sorted as text, even when malformed. "2024-1-3" comes after "2024-01-05" because
// its sixth character is 1 against 0, and the empty text comes first.
TEST(RegisterOrder, DatesSortAsTheirStoredTextsAndOneDayKeepsItsIdOrder)
{
    struct Line {
        int id;
        QString date;
    };
    QVector<Line> lines = {{1, "2024-01-05"}, {2, ""},           {3, "2024-1-3"},  {4, "2023-12-31"},
                           {5, "2024-01-05"}, {6, "2024-01-04"}, {7, "garbage"},   {8, "2024-01-04"}};
    QVector<Line> expected = lines;
    // The reference result is a plain stable sort by text. The input is already in id order, so
    // stability alone keeps equal dates in id order, such as 6 before 8.
    std::stable_sort(expected.begin(), expected.end(), [](const Line& a, const Line& b) { return a.date < b.date; });
    order_by_date_then_id(lines);
    QVector<int> ids, expected_ids;
    for (int i = 0; i < lines.size(); ++i) {
        ids << lines[i].id;
        expected_ids << expected[i].id;
    }
    EXPECT_EQ(ids, expected_ids);
    EXPECT_EQ(ids, (QVector<int>{2, 4, 6, 8, 1, 5, 3, 7}));
    // A well-formed date becomes one whole number that sorts like its text; anything else is
    // marked with -1. The order above must still hold for lists that mix both kinds.
    EXPECT_EQ(date_sort_key("2024-02-29"), 20240229);
    EXPECT_EQ(date_sort_key("2024-02-2x"), -1);
}

TEST_F(BankRegisterTest, SelectionTotalsCountEveryTickedLine)
{
    const qint64 in = book.add_bank_line(account, "2024-01-01", 100.0, LedgerBook::sales());
    const qint64 out = book.add_bank_line(account, "2024-01-02", -40.0, LedgerBook::rent());
    const SelectionTotals two = selection_totals(db(), {in, out});
    // The number of transactions is passed in apart from the totals, and money going out is shown
    // as a positive amount: 100 in, 40 out, net 60.
    EXPECT_EQ(selection_totals_text(2, "£", two),
              "Selected 2 transactions | Total In: £100.00 | Total Out: £40.00 | Net: £60.00");

    const qint64 savings = book.add_bank_account("Savings", LedgerBook::savings_account());
    const qint64 elsewhere = book.add_bank_line(savings, "2024-01-03", -1000.0, LedgerBook::rent());
    // Lines count whichever account they belong to, so 40 + 1000 goes out and the net is 100 -
    // 1040 = -940. The id 999999 has no line and adds nothing, though the text still counts four
    // selected.
    const SelectionTotals three = selection_totals(db(), {in, out, elsewhere, 999999});
    EXPECT_EQ(selection_totals_text(4, "£", three),
              "Selected 4 transactions | Total In: £100.00 | Total Out: £1,040.00 | Net: -£940.00");
}

// The selection is treated as one unit: a single line that may not be changed keeps the others
// from changing too.
TEST_F(BankRegisterTest, NominalAssignmentChangesEveryTickedLineOrNone)
{
    const qint64 a = book.add_bank_line(account, "2024-01-01", 100.0, LedgerBook::sales(), "A");
    const qint64 b = book.add_bank_line(account, "2024-01-02", -40.0, LedgerBook::rent(), "B");
    const qint64 transfer = book.add_bank_line(account, "2024-01-03", -10.0, LedgerBook::transfers(), "Transfer");
    const qint64 untouched = book.add_bank_line(account, "2024-01-04", 1.0, LedgerBook::sales(), "C");
    const auto nominal_of = [&](qint64 id) {
        return db().query("SELECT nominal_code FROM bank_transactions WHERE id = ?", {id}).first().value("nominal_code").toString();
    };

    const NominalAssignmentOutcome refused_transfer = assign_nominal_code(db(), {a, transfer}, LedgerBook::bank_charges());
    EXPECT_FALSE(refused_transfer.ok);
    EXPECT_EQ(refused_transfer.kind, UserInteraction::MessageKind::Warning);
    EXPECT_EQ(refused_transfer.title, "Interbank Transfer");
    // Line a could have been changed on its own and stands before the transfer in the list; its
    // old code shows that nothing was written before the refusal.
    EXPECT_EQ(nominal_of(a), LedgerBook::sales());

    const NominalAssignmentOutcome done = assign_nominal_code(db(), {a, b}, LedgerBook::bank_charges());
    EXPECT_TRUE(done.ok);
    EXPECT_EQ(done.message, "Nominal code assigned to 2 transaction(s).");
    EXPECT_EQ(nominal_of(a), LedgerBook::bank_charges());
    EXPECT_EQ(nominal_of(b), LedgerBook::bank_charges());
    EXPECT_EQ(nominal_of(untouched), LedgerBook::sales());

    // Closes the year on the very date of line a, so the closing date itself counts as locked. The
    // line dated 2024-01-04 lies after it.
    db().execute("INSERT INTO year_end_closings (year_end_date) VALUES ('2024-01-01')");
    const NominalAssignmentOutcome locked = assign_nominal_code(db(), {a, untouched}, LedgerBook::rent());
    EXPECT_FALSE(locked.ok);
    EXPECT_EQ(locked.kind, UserInteraction::MessageKind::Warning);
    EXPECT_EQ(locked.title, "Period Locked");
    EXPECT_TRUE(locked.message.startsWith("Transaction date falls in a locked period.\n\n"));
    // This line's own date is open; it keeps its code because the locked line was in the same
    // selection.
    EXPECT_EQ(nominal_of(untouched), LedgerBook::sales());

    // The date is open and the line is no transfer, so the attempt gets as far as the unknown
    // code. That failure is reported as critical, unlike the two refusals, which are warnings.
    const NominalAssignmentOutcome failed = assign_nominal_code(db(), {untouched}, "NOPE");
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(failed.kind, UserInteraction::MessageKind::Critical);
    EXPECT_TRUE(failed.message.startsWith("Failed to assign nominal code:\n")) << failed.message.toStdString();
    EXPECT_EQ(nominal_of(untouched), LedgerBook::sales());
}

TEST_F(BankRegisterTest, NominalChoicesAreActiveAccountsSearchedByCodeOrName)
{
    book.set_account_active(LedgerBook::rent(), false);
    const QVector<NominalAccount> accounts = active_nominal_accounts(db());
    QStringList shown;
    for (const NominalAccount& nominal : accounts) {
        // The search text is trimmed and compared without case, and may match inside a word:
        // "BANK" finds "Interbank" as well as "Bank Charges".
        if (nominal_account_matches(nominal, "  BANK "))
            shown << nominal.text();
    }
    EXPECT_EQ(shown, (QStringList{"3000 - Bank Charges", "5001 - Interbank Transfers"}));
    EXPECT_EQ(accounts.first().text(), "1000 - Sales");
    for (const NominalAccount& nominal : accounts)
        EXPECT_NE(nominal.code, LedgerBook::rent());
    // The match runs over the code and name joined as "5010 - Current Account", so a search may
    // span the hyphen between them. An empty search matches.
    EXPECT_TRUE(nominal_account_matches({"5010", "Current Account"}, "10 - cur"));
    EXPECT_TRUE(nominal_account_matches({"5010", "Current Account"}, ""));
}

}  // namespace

namespace {

// The register read a stretch at a time, balances from the kept day totals, equals the register
// read whole, after every kind of write to the lines: wherever a stretch starts, forwards or back.
TEST_F(BankRegisterTest, StretchesReadAsShownEqualTheWholeRegisterAfterEveryWrite)
{
    set_opening(account, 250.0);
    // Ids fall by 7 from 1000 to 727 while the days cycle through nine dates, so within one day
    // the order of insertion is the reverse of the id order.
    for (int i = 0; i < 40; ++i)
        line_with_id(1000 - i * 7, account, QDate(2024, 1, 1).addDays(i % 9).toString("yyyy-MM-dd"),
                     (i % 5 - 2) * 10.25 + 0.1, "Line " + QString::number(i));
    const qint64 savings = book.add_bank_account("Savings", LedgerBook::savings_account());
    // A large amount on a day the first account also uses; it would upset the balances at once if
    // day totals were mixed between accounts.
    book.add_bank_line(savings, "2024-01-03", 999.0, LedgerBook::sales());

    // The writes pile up, each applied to what the ones before it left. For example, the line
    // changed by 100 has id 916 and is dated 2024-01-04, so it disappears when that day is
    // emptied.
    const struct {
        const char* write;
        QString sql;
    } writes[] = {
        {"nothing", QString()},
        {"a line before every other", "INSERT INTO bank_transactions (id, bank_account_id, transaction_date, amount, "
                                      "nominal_code) VALUES (5, 1, '2023-12-01', -3.3, '1000')"},
        {"an amount changed", "UPDATE bank_transactions SET amount = amount + 100 WHERE id = 1000 - 7 * 12"},
        {"a line moved to another day", "UPDATE bank_transactions SET transaction_date = '2024-01-08' WHERE id = 1000"},
        {"a line deleted", "DELETE FROM bank_transactions WHERE id = 1000 - 7 * 20"},
        {"a day emptied", "DELETE FROM bank_transactions WHERE transaction_date = '2024-01-04'"},
        {"the opening changed", "UPDATE bank_accounts SET opening_balance = -50 WHERE id = 1"},
    };
    // The statements above name the account by the literal id 1, so the test stops here if the
    // fixture's account has another.
    ASSERT_EQ(account, 1);
    for (const auto& w : writes) {
        SCOPED_TRACE(w.write);
        if (!w.sql.isEmpty())
            db().execute(w.sql);
        // Read again after each write, because the account carries the opening balance and one of
        // the writes changes it.
        const RegisterAccount shown = read_register_account(db(), account);
        for (const RegisterFilter& filter : {RegisterFilter{}, RegisterFilter{"03/01/2024", "07/01/2024", ""}}) {
            const QVector<RegisterLine> whole = fill(filter).lines;
            const RegisterQuery query{account, register_date_bound(filter.from_text), register_date_bound(filter.to_text)};
            ASSERT_EQ(count_register_lines(db(), query), whole.size());
            // Compares a stretch with the whole register from the given position on. A day-total
            // balance may add the same amounts in another order than the full read, so balances
            // are allowed a tiny difference here.
            const auto same = [&](const QVector<RegisterLine>& read, int first) {
                for (int i = 0; i < read.size(); ++i) {
                    ASSERT_LT(first + i, whole.size());
                    EXPECT_EQ(read[i].id, whole[first + i].id);
                    EXPECT_NEAR(read[i].balance, whole[first + i].balance, 1e-9) << read[i].id;
                    EXPECT_EQ(read[i].nominal_text(), whole[first + i].nominal_text());
                }
            };
            // From the start, after a skip, after a known place; from the end, before a place.
            same(load_register_page(db(), query, shown, std::nullopt, false, 0, 7), 0);
            same(load_register_page(db(), query, shown, std::nullopt, false, 9, 7), 9);
            const RegisterPlace third{whole[2].date, whole[2].id};
            // Counting starts after the known place at index 2, so skipping four lines makes index
            // 7 the first one read.
            same(load_register_page(db(), query, shown, third, false, 4, 6), 7);
            // Reading from the end skips the last two lines and takes the five before them, still
            // returned newest first. They begin seven from the end.
            const QVector<RegisterLine> last = load_register_page(db(), query, shown, std::nullopt, true, 2, 5);
            same(last, whole.size() - 7);
            same(load_register_page(db(), query, shown, third, true, 0, 5), 0);
            // Only indices 0 and 1 lie before the known place, so five are asked for and two come
            // back. The length is checked separately because the helper compares just the lines it
            // is given.
            EXPECT_EQ(load_register_page(db(), query, shown, third, true, 0, 5).size(), 2);
            QVector<qint64> ids;
            for (const RegisterLine& l : whole)
                ids << l.id;
            EXPECT_EQ(load_register_ids(db(), query), ids);
        }
    }
}

// Giving up yields no value at all, which a caller can tell apart from a finished search that
// found no lines.
TEST_F(BankRegisterTest, AnAbandonedOrderingGivesNothing)
{
    book.add_bank_line(account, "2024-01-01", 1.0, LedgerBook::sales());
    EXPECT_FALSE(order_register(db(), {account, "", ""}, "1", std::nullopt, [] { return true; }).has_value());
    // The same search left to finish finds the line, since its amount reads "1.0", so the missing
    // result above came from the stop answer alone.
    const auto kept = order_register(db(), {account, "", ""}, "1", std::nullopt, [] { return false; });
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->size(), 1);
}

}  // namespace
