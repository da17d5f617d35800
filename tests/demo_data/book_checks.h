/*
 * Checks a generated company database with gtest expectations and turns such a database into text
 * for comparing two books. One check sets the trial balance against the bank lines, the open
 * documents and the settlement numbers; another sets documents, dates, statuses, line totals and
 * account signs against what the ledgers' own functions work out. Both take their expected
 * settlement figures from those functions, so the payment and status rules are not restated here.
 * The checks read through the DatabaseService they are given and use non-fatal expectations, so a
 * mismatch does not stop the ones after it. The functions are inline so that several test sources
 * can include the header.
 */
#pragma once

// What every generated sample book must hold, whichever generator or tool wrote it.

#include "core/dates.h"
#include "core/document_totals.h"
#include "core/rounding.h"
#include "ledger/document_number_trials.h"
#include "services/developer/data_audit.h"
#include "services/purchase/bill_journal.h"
#include "services/purchase/bill_status.h"
#include "services/sales/invoice_journal.h"
#include "services/sales/invoice_status.h"
#include "storage/database.h"
#include "storage/money.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QHash>

#include <cmath>
#include <tuple>

namespace demo_book_checks {

// The ledger agrees with itself, with the sales and purchase ledgers and with the registers.
inline void expect_consistent_book(DatabaseService& db)
{
    // The range is far wider than a sample book's dates, so these are lifetime balances. They have
    // to be, because the bank and document queries they are compared with below carry no date
    // filter.
    const TrialBalance tb = db.get_trial_balance(QStringLiteral("1900-01-01"), QStringLiteral("2999-12-31"), false);
    double debits = 0.0;
    double credits = 0.0;
    for (const TrialBalanceEntry& entry : tb) {
        debits += entry.debit;
        credits += entry.credit;
    }
    // Half a penny lets the noise of adding doubles pass and still catches a real difference:
    // 100.01 against 100.00 fails.
    EXPECT_NEAR(debits, credits, 0.005) << "trial balance";

    // The totals above can agree while two journals are wrong in opposite directions, one 5.00
    // over in debit and another 5.00 over in credit. Grouping by journal finds both.
    const Records unbalanced = db.query(QStringLiteral(
        "SELECT journal_entry_id FROM journal_entry_lines GROUP BY journal_entry_id "
        "HAVING ABS(SUM(debit) - SUM(credit)) > 0.005"));
    EXPECT_TRUE(unbalanced.isEmpty()) << "unbalanced journals: " << unbalanced.size();

    // NULLIF turns an empty currency into NULL, so a blank and a missing currency both count as
    // GBP; a missing opening balance counts as zero.
    for (const Record& account : db.query(QStringLiteral(
             "SELECT id, IFNULL(coa_code, '') AS coa_code, IFNULL(NULLIF(currency, ''), 'GBP') AS currency, "
             "IFNULL(opening_balance, 0) AS opening FROM bank_accounts ORDER BY id"))) {
        const QString code = account.value(QStringLiteral("coa_code")).toString();
        EXPECT_FALSE(code.isEmpty()) << "bank account without a chart code";
        // Two sums run side by side over the same lines. This one holds the movements alone,
        // converted, for the ledger account; the other starts from the opening balance and stays
        // in the account's own currency, for the stored balance column.
        double converted = 0.0;
        double running = account.value(QStringLiteral("opening")).toDouble();
        // The stored balance is checked line by line, so the order matters: date first, then id
        // for lines of the same day. With an opening balance of 100.00, lines of -30.00 and 50.00
        // must store 70.00 and then 120.00; the other way round they would store 150.00 and
        // 120.00.
        for (const Record& line : db.query(
                 QStringLiteral("SELECT transaction_date, amount, balance FROM bank_transactions "
                                "WHERE bank_account_id = ? ORDER BY transaction_date, id"),
                 {account.value(QStringLiteral("id"))})) {
            const double amount = line.value(QStringLiteral("amount")).toDouble();
            running += amount;
            EXPECT_NEAR(line.value(QStringLiteral("balance")).toDouble(), running, 0.005) << "stored running balance";
            // The conversion is asked for with the line's own date, not once for the final
            // balance. If 100.00 came in at 0.85 and another 100.00 at 0.80, the ledger holds
            // 165.00, which neither rate gives for 200.00.
            converted += db.convert_to_default_currency(amount, account.value(QStringLiteral("currency")).toString(),
                                                        line.value(QStringLiteral("transaction_date")).toString());
        }
        EXPECT_NEAR(tb.value(code).balance(), converted, 0.02) << "bank account " << code.toStdString();
    }

    // The control accounts hold the open balances of the posted documents at their posting rates;
    // a foreign document with something against it may be a penny apart, each posting rounded alone.
    const auto expect_control = [&](const QString& code, double sign, const char* sql, const auto& open_and_rate,
                                    const char* what) {
        // Works in the currency of the ledger: each document's open balance times its posting
        // rate, added up and then held against one control account.
        double expected = 0.0;
        // The allowance starts at two pence and grows with the documents that can be a penny out;
        // three such documents make it 0.05.
        double tolerance = 0.02;
        for (const Record& document : db.query(QString::fromLatin1(sql))) {
            // The callback must return the open balance, the document total and the rate in just
            // this order. The three are plain numbers, so a swap would compile and give wrong
            // sums.
            const auto [open, total, rate] = open_and_rate(document);
            // Rounded per document, not once at the end. Three open balances of 10.03 at 0.8 are
            // 8.02 each and 24.06 together, while 30.09 at 0.8 would round to 24.07.
            expected += round_money(open * rate);
            // At a rate of 1.0 nothing is lost in rounding, and an untouched document has a single
            // posting to match. A foreign document of 100.00 with 40.00 still open adds a penny to
            // the tolerance; with 100.00 open it adds none.
            if (rate != 1.0 && open < total - 0.01)
                tolerance += 0.01;
        }
        // The balance is positive for a debit and negative for a credit, so the caller passes -1.0
        // for an account that normally stands in credit and compares positive figures either way.
        EXPECT_NEAR(sign * tb.value(code).balance(), expected, tolerance) << what;
    };
    // The query has no filter on status, so each row of sales_invoices goes into the expected
    // balance with whatever its settlement figures report as open.
    expect_control(QStringLiteral("5500"), 1.0,
                   "SELECT id, IFNULL(currency, '') AS currency, exchange_rate, invoice_date FROM sales_invoices",
                   [&db](const Record& invoice) {
                       const sales::InvoiceSettlement figures =
                           sales::load_invoice_settlement(db, invoice.value(QStringLiteral("id")).toLongLong());
                       // The stored exchange rate goes to the rate function along with the
                       // currency and date, so the check values an invoice by the same rule the
                       // posting code exposes.
                       return std::make_tuple(figures.balance(), figures.total,
                                              sales::invoice_posting_rate(db, invoice.value(QStringLiteral("currency")).toString(),
                                                                          invoice.value(QStringLiteral("exchange_rate")),
                                                                          invoice.value(QStringLiteral("invoice_date")).toString()));
                   },
                   "trade debtors");
    // Creditors stand in credit, hence the -1.0. The rate for a bill is looked up from its
    // currency and date alone, so no exchange_rate column is read here as it is for invoices.
    expect_control(QStringLiteral("6000"), -1.0, "SELECT id, IFNULL(currency, '') AS currency, bill_date FROM purchase_bills",
                   [&db](const Record& bill) {
                       const purchase::BillSettlement figures =
                           purchase::load_bill_settlement(db, bill.value(QStringLiteral("id")).toLongLong());
                       return std::make_tuple(figures.balance(), figures.total,
                                              purchase::bill_posting_rate(db, bill.value(QStringLiteral("currency")).toString(),
                                                                          bill.value(QStringLiteral("bill_date")).toString()));
                   },
                   "trade creditors");

    // Banking finds the receipt or payment of every line the ledgers wrote for one, by its number.
    const struct {
        // A LIKE pattern for the start of a bank description, the kind of document to look for by
        // that description's number, and the table that holds those documents.
        const char* prefix;
        DocumentNumberKind kind;
        const char* table;
    } settlements[] = {{"Receipt RCP-%", DocumentNumberKind::Receipt, "sales_receipts"},
                       {"Payment PAY-%", DocumentNumberKind::Payment, "purchase_payments"}};
    for (const auto& settlement : settlements) {
        const Records lines = db.query(QStringLiteral("SELECT description FROM bank_transactions WHERE description LIKE ?"),
                                       {QString::fromLatin1(settlement.prefix)});
        for (const Record& line : lines)
            EXPECT_TRUE(find_document_by_number_trials(db, line.value(QStringLiteral("description")).toString(),
                                                       settlement.kind))
                << line.value(QStringLiteral("description")).toString().toStdString();
        // The lookup above shows that a bank line leads to a document; equal counts add the other
        // direction, so a receipt or payment without its bank line fails as well.
        EXPECT_EQ(lines.size(), db.query(QStringLiteral("SELECT id FROM ") + QString::fromLatin1(settlement.table)).size());
    }
}

// What a bookkeeper expects of a sample company's books ending on `end`: every document in its
// party's currency, bank accounts named after their currency, no date after `end` nor before
// the document it settles or corrects, stored statuses as the ledgers' one status rule gives
// them, notes only within a document's open balance, nothing for the Data Audit to find, and
// every balance on its own side.
inline void expect_believable_book(DatabaseService& db, const QDate& end)
{
    const QString home = home_currency(db);
    // Dates are compared as text further down, which works as long as this value and the stored
    // columns share a format whose text order is also the date order.
    const QString last_day = date_to_text(end);

    const struct {
        const char* table;
        const char* party_table;
        const char* party_key;
    } documents[] = {{"sales_invoices", "customers", "customer_id"},
                     {"sales_estimates", "customers", "customer_id"},
                     {"sales_credit_notes", "customers", "customer_id"},
                     {"purchase_bills", "suppliers", "supplier_id"},
                     {"purchase_orders", "suppliers", "supplier_id"},
                     {"purchase_debit_notes", "suppliers", "supplier_id"}};
    // Table and column names cannot be bound as SQL parameters, so they are put into the text from
    // this fixed list, while the home currency is bound.
    for (const auto& d : documents) {
        // A blank currency means the home currency on both sides. A blank document for a blank
        // party passes; a blank document for a party in EUR is reported, unless EUR is the home
        // currency.
        const Records wrong = db.query(
            QStringLiteral("SELECT d.id FROM %1 d JOIN %2 p ON p.id = d.%3 "
                           "WHERE IFNULL(NULLIF(d.currency, ''), ?) <> IFNULL(NULLIF(p.currency, ''), ?)")
                .arg(QString::fromLatin1(d.table), QString::fromLatin1(d.party_table), QString::fromLatin1(d.party_key)),
            {home, home});
        EXPECT_TRUE(wrong.isEmpty()) << d.table << ": " << wrong.size() << " not in their party's currency";
    }

    // A name that speaks of a currency speaks of the account's own.
    const Records currencies = db.query(QStringLiteral("SELECT code FROM currencies"));
    for (const Record& bank : db.query(QStringLiteral(
             "SELECT name, IFNULL(NULLIF(currency, ''), ?) AS currency FROM bank_accounts ORDER BY id"), {home})) {
        const QString name = bank.value(QStringLiteral("name")).toString();
        const QString currency = bank.value(QStringLiteral("currency")).toString();
        // Looks for the code inside the account name, case included, and takes the word "Euro" as
        // another way of writing EUR.
        const auto names = [&name](const QString& code) {
            return name.contains(code) || (code == QLatin1String("EUR") && name.contains(QStringLiteral("Euro")));
        };
        // An account in the home currency need not say so: a plain "Current Account" passes, but a
        // foreign account must name its currency.
        if (currency != home)
            EXPECT_TRUE(names(currency)) << name.toStdString() << " is in " << currency.toStdString();
        // This half holds for home accounts too. A "USD Reserve" kept in EUR fails twice, once for
        // not naming EUR and once for naming USD, provided USD is in the currencies table and EUR
        // is not the home currency.
        for (const Record& other : currencies) {
            const QString code = other.value(QStringLiteral("code")).toString();
            if (code != currency)
                EXPECT_FALSE(names(code)) << name.toStdString() << " is in " << currency.toStdString();
        }
    }

    // Two sorts of query share this list. Those without a WHERE list the dates of a whole table,
    // to be held against the last day; those with one already pick out the wrong rows. Both must
    // call their date column d, because the outer filter and the failure message read it by that
    // name.
    const struct {
        const char* sql;
        const char* what;
    } dates[] = {
        {"SELECT invoice_date AS d FROM sales_invoices", "invoice"},
        {"SELECT estimate_date AS d FROM sales_estimates", "estimate"},
        {"SELECT receipt_date AS d FROM sales_receipts", "receipt"},
        {"SELECT credit_note_date AS d FROM sales_credit_notes", "credit note"},
        {"SELECT bill_date AS d FROM purchase_bills", "bill"},
        {"SELECT po_date AS d FROM purchase_orders", "purchase order"},
        {"SELECT payment_date AS d FROM purchase_payments", "payment"},
        {"SELECT debit_note_date AS d FROM purchase_debit_notes", "debit note"},
        {"SELECT entry_date AS d FROM journal_entries", "journal"},
        {"SELECT transaction_date AS d FROM bank_transactions", "bank line"},
        {"SELECT r.receipt_date AS d FROM sales_receipts r JOIN sales_invoices i ON i.id = r.invoice_id "
         "WHERE r.receipt_date < i.invoice_date", "receipt before its invoice"},
        {"SELECT n.credit_note_date AS d FROM sales_credit_notes n JOIN sales_invoices i ON i.id = n.invoice_id "
         "WHERE n.credit_note_date < i.invoice_date", "credit note before its invoice"},
        {"SELECT p.payment_date AS d FROM purchase_payments p JOIN purchase_bills b ON b.id = p.bill_id "
         "WHERE p.payment_date < b.bill_date", "payment before its bill"},
        {"SELECT n.debit_note_date AS d FROM purchase_debit_notes n JOIN purchase_bills b ON b.id = n.bill_id "
         "WHERE n.debit_note_date < b.bill_date", "debit note before its bill"}};
    for (const auto& d : dates) {
        const QString sql = QString::fromLatin1(d.sql);
        // The word WHERE decides how a query is run. One that has it runs as it stands and must
        // return nothing; one without it is wrapped and cut down to dates after the last day. A
        // new entry with a WHERE of its own therefore gets no last-day check.
        const Records late = sql.contains(QStringLiteral(" WHERE "))
                                 ? db.query(sql)
                                 : db.query(QStringLiteral("SELECT d FROM (") + sql + QStringLiteral(") WHERE d > ?"),
                                            {last_day});
        // The message is built only when the expectation fails, so there is a first row to read
        // the date from. Just that first date is shown, however many rows are wrong.
        EXPECT_TRUE(late.isEmpty()) << d.what << " dated " << late.value(0).value(QStringLiteral("d")).toString().toStdString()
                                    << (sql.contains(QStringLiteral(" WHERE ")) ? "" : ", after the book's last day");
    }

    for (const Record& invoice : db.query(QStringLiteral("SELECT id, invoice_number, status FROM sales_invoices"))) {
        const sales::InvoiceSettlement figures =
            sales::load_invoice_settlement(db, invoice.value(QStringLiteral("id")).toLongLong());
        // More than a penny below zero means that receipts and credit notes together took more
        // than the invoice was for.
        EXPECT_GE(figures.balance(), -0.01) << invoice.value(QStringLiteral("invoice_number")).toString().toStdString();
        const QString status = invoice.value(QStringLiteral("status")).toString();
        // An empty result means the figures call for no settlement status. The stored status is
        // then free, as long as it does not claim a settlement that the figures do not show.
        const std::optional<QString> expected = sales::invoice_status_for(figures.received, figures.credited, figures.balance());
        if (expected)
            EXPECT_EQ(status, *expected) << invoice.value(QStringLiteral("invoice_number")).toString().toStdString();
        else
            EXPECT_FALSE(sales::is_settlement_status(status)) << status.toStdString();
    }
    for (const Record& bill : db.query(QStringLiteral("SELECT id, bill_number, status FROM purchase_bills"))) {
        const purchase::BillSettlement figures = purchase::load_bill_settlement(db, bill.value(QStringLiteral("id")).toLongLong());
        // The balance is checked before the exception below can skip the rest, so a bill stored as
        // "Paid" is still tested for being overpaid.
        EXPECT_GE(figures.balance(), -0.01) << bill.value(QStringLiteral("bill_number")).toString().toStdString();
        const QString status = bill.value(QStringLiteral("status")).toString();
        const std::optional<QString> expected = purchase::bill_status_for(figures.paid, figures.debited, figures.balance());
        // A payment that settles a bill stores "Paid", a debit note before it or not (the payment rule).
        const bool paid_by_payment = status == QLatin1String("Paid") && figures.paid > 0.01 && expected &&
                                     *expected == QLatin1String("Paid/DN");
        // A bill with a debit note of 20.00 and a payment of 80.00 may store "Paid" where the rule
        // gives "Paid/DN". With nothing paid the exception does not apply, and the same pair of
        // statuses fails in the comparison below.
        if (paid_by_payment)
            continue;
        if (expected)
            EXPECT_EQ(status, *expected) << bill.value(QStringLiteral("bill_number")).toString().toStdString();
        else
            EXPECT_FALSE(purchase::is_bill_settlement_status(status)) << status.toStdString();
    }

    // The audit runs from long before the book up to its last day, and each issue it returns
    // becomes a failure of its own with the audit's text.
    const QVector<data_audit::AuditIssue> issues = data_audit::run_data_audit(db, QStringLiteral("1900-01-01"), last_day, home);
    for (const data_audit::AuditIssue& issue : issues)
        ADD_FAILURE() << "Data Audit: " << issue.description.toStdString() << " - " << issue.details.toStdString();

    // A bookkeeper checks a line by multiplying it out, and a document by adding its lines up.
    const struct {
        // The document table, the table of its lines, and the column in the lines that points back
        // to the document.
        const char* table;
        const char* lines_table;
        const char* key;
    } line_tables[] = {{"sales_invoices", "sales_invoice_lines", "invoice_id"},
                       {"sales_estimates", "sales_estimate_lines", "estimate_id"},
                       {"sales_credit_notes", "sales_credit_note_lines", "credit_note_id"},
                       {"purchase_bills", "purchase_bill_lines", "bill_id"},
                       {"purchase_orders", "purchase_order_lines", "po_id"},
                       {"purchase_debit_notes", "purchase_debit_note_lines", "debit_note_id"}};
    for (const auto& t : line_tables) {
        // Keyed by document id. The index operator makes a fresh total when an id is first met, so
        // the lines of different documents may come mixed.
        QHash<qint64, DocumentTotal> documents;
        int wrong_lines = 0;
        for (const Record& line : db.query(QStringLiteral("SELECT %1 AS document, quantity, unit_price, total FROM %2")
                                               .arg(QString::fromLatin1(t.key), QString::fromLatin1(t.lines_table)))) {
            const double quantity = line.value(QStringLiteral("quantity")).toDouble();
            const double price = line.value(QStringLiteral("unit_price")).toDouble();
            // One call does two jobs: it returns what this line should total and adds the line to
            // its document's running total, which is read after the loop.
            const double total = documents[line.value(QStringLiteral("document")).toLongLong()].add_line(quantity, price);
            // Compared without a tolerance: the stored figure must be the very double that
            // add_line gives. Wrong lines are counted, so a bad table gives one failure instead of
            // one per line.
            if (line.value(QStringLiteral("total")).toDouble() != total)
                ++wrong_lines;
        }
        EXPECT_EQ(wrong_lines, 0) << t.lines_table << ": lines whose total is not quantity times unit price";
        // With no lines at all the count above would be zero and prove nothing, so each of these
        // tables must hold at least one line.
        EXPECT_FALSE(documents.isEmpty()) << t.lines_table;
        for (const Record& document : db.query(QStringLiteral("SELECT id, total FROM %1").arg(QString::fromLatin1(t.table)))) {
            // constFind does not insert, where the index operator would add an empty total. A
            // document without lines is not in the hash and is passed over here.
            const auto found = documents.constFind(document.value(QStringLiteral("id")).toLongLong());
            if (found != documents.cend())
                EXPECT_EQ(document.value(QStringLiteral("total")).toDouble(), found->total())
                    << t.table << " " << document.value(QStringLiteral("id")).toLongLong();
        }
    }

    // Debit notes take back a cost, never a sale.
    EXPECT_TRUE(db.query(QStringLiteral("SELECT l.id FROM purchase_debit_note_lines l JOIN chart_of_accounts a "
                                        "ON a.code = l.account_code WHERE a.category NOT IN ('Cost of Sale', "
                                        "'Admin Expenses', 'Finance Cost', 'Fixed Assets')"))
                    .isEmpty());
    // Bill lines are held to less than debit note lines: they may go to any category but Income,
    // while the query above accepts four named categories.
    EXPECT_TRUE(db.query(QStringLiteral("SELECT l.id FROM purchase_bill_lines l JOIN chart_of_accounts a "
                                        "ON a.code = l.account_code WHERE a.category = 'Income'"))
                    .isEmpty());

    // Every balance on its own side; nothing left in suspense.
    const TrialBalance tb = db.get_trial_balance(QStringLiteral("1900-01-01"), last_day, false);
    // The two sums gather cost as a positive figure and accumulated depreciation as a negative
    // one, so the last check can simply add them.
    double fixed_assets = 0.0;
    double depreciation = 0.0;
    for (const Record& account : db.query(QStringLiteral(
             "SELECT code, name, IFNULL(category, '') AS category FROM chart_of_accounts ORDER BY code"))) {
        const QString code = account.value(QStringLiteral("code")).toString();
        const QString category = account.value(QStringLiteral("category")).toString();
        const QString name = account.value(QStringLiteral("name")).toString();
        // Rounded before the sign is tested, so a leftover such as -0.0000001 from adding doubles
        // counts as zero. Debits are positive and credits negative in the tests below; zero passes
        // on either side.
        const double balance = round_money(tb.value(code).balance());
        const std::string label = QString(code + QLatin1Char(' ') + name).toStdString();
        if (category == QLatin1String("Accumulated Depreciation(BS)")) {
            EXPECT_LE(balance, 0.0) << label;
            depreciation += balance;
        } else if (category == QLatin1String("Fixed Assets")) {
            EXPECT_GE(balance, 0.0) << label;
            fixed_assets += balance;
        } else if (category == QLatin1String("Current Assets")) {
            // No asset in this category may stand in credit, so a bank account placed here fails
            // if it ends overdrawn.
            EXPECT_GE(balance, 0.0) << label;
        } else if (category == QLatin1String("Income") || category == QLatin1String("Current Liabilities") ||
                   category == QLatin1String("Long Term Liabilities")) {
            EXPECT_LE(balance, 0.0) << label;
        } else if (category == QLatin1String("Equity and Reserves") && code != QLatin1String("7001") &&
                   code != QLatin1String("7002") && !name.contains(QStringLiteral("Drawings")) &&
                   !name.contains(QStringLiteral("Dividends"))) {
            // The codes and names left out in the condition get no sign test at all: they fall
            // through to the next branch, whose categories do not include theirs.
            EXPECT_LE(balance, 0.0) << label;
        } else if ((category == QLatin1String("Cost of Sale") || category == QLatin1String("Admin Expenses") ||
                    category.startsWith(QStringLiteral("Depreciation")) || category == QLatin1String("Finance Cost") ||
                    category.startsWith(QStringLiteral("Taxation"))) &&
                   code != QLatin1String("2044")) {
            // Costs stand in debit. Depreciation and Taxation match by how the category begins,
            // which does not catch the balance sheet depreciation handled first. Code 2044 may
            // stand on either side, and a category named in none of the branches is not tested.
            EXPECT_GE(balance, 0.0) << label;
        }
    }
    EXPECT_EQ(round_money(tb.value(QStringLiteral("2045")).balance()), 0.0) << "suspense";
    // Cost of 10000.00 with depreciation of -4000.00 leaves 6000.00 and passes; depreciation of
    // -12000.00 would leave -2000.00 and fail.
    EXPECT_GE(round_money(fixed_assets + depreciation), 0.0) << "depreciation beyond the assets' cost";
}

// Every row of the tables a run writes, without the creation times.
inline QString book_text(DatabaseService& db)
{
    // The columns are named one by one, so a value that differs from run to run, such as a
    // creation time, stays out of the text. Ordering by id makes the order in which rows were
    // written part of what is compared.
    const char* queries[] = {
        "SELECT code, name, contact_name, email, phone, address, credit_limit, currency FROM customers ORDER BY id",
        "SELECT code, name, contact_name, currency FROM suppliers ORDER BY id",
        "SELECT name, account_number, bank_name, coa_code, currency FROM bank_accounts ORDER BY id",
        "SELECT bank_account_id, transaction_date, description, amount, balance, nominal_code FROM bank_transactions "
        "ORDER BY id",
        "SELECT entry_date, reference, description FROM journal_entries ORDER BY id",
        "SELECT journal_entry_id, account_code, debit, credit FROM journal_entry_lines ORDER BY id",
        "SELECT invoice_number, invoice_date, total, status FROM sales_invoices ORDER BY id",
        "SELECT estimate_number, total, status FROM sales_estimates ORDER BY id",
        "SELECT po_number, total, status FROM purchase_orders ORDER BY id",
        "SELECT debit_note_number, total FROM purchase_debit_notes ORDER BY id"};
    QStringList text;
    for (const char* sql : queries) {
        for (const Record& row : db.query(QString::fromLatin1(sql))) {
            QStringList cells;
            // The column name goes before its value, as in total=120|status=Paid, so a difference
            // between two texts can be traced to a field.
            for (auto it = row.begin(); it != row.end(); ++it)
                cells.append(it.key() + QLatin1Char('=') + it.value().toString());
            text.append(cells.join(QLatin1Char('|')));
        }
    }
    return text.join(QLatin1Char('\n'));
}

}  // namespace demo_book_checks
