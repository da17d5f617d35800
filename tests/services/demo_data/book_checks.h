/*
 * Checks a finished sample book by reading it back through the DatabaseService it is given. The
 * consistency check works out balances afresh from bank, sales and purchase rows and compares them
 * with the trial balance, so a document posted to only one side shows up as a difference. It uses
 * EXPECT macros throughout, so one run reports every mismatch instead of ending at the first. The
 * text dump serves another purpose: it flattens a book into one string, so two books can be
 * compared with a single equality. Neither keeps state between calls.
 */
#pragma once

// What every generated sample book must hold, whichever generator or tool wrote it.

#include "core/rounding.h"
#include "ledger/document_number_trials.h"
#include "storage/database.h"

#include <gtest/gtest.h>

#include <cmath>

namespace demo_book_checks {

// The query must name its result column s and return at least one row, because first() needs a row
// to read. A SUM without GROUP BY returns one row even for an empty table, and the callers' IFNULL
// turns its NULL into 0.
inline double sum_of(DatabaseService& db, const QString& sql)
{
    return db.query(sql).first().value(QStringLiteral("s")).toDouble();
}

// The ledger agrees with itself, with the sales and purchase ledgers and with the registers.
inline void expect_consistent_book(DatabaseService& db)
{
    // The range is wide enough to take in whatever dates a generator chose, so these balances can
    // be set against register totals that have no date filter.
    const TrialBalance tb = db.get_trial_balance(QStringLiteral("1900-01-01"), QStringLiteral("2999-12-31"), false);
    double debits = 0.0;
    double credits = 0.0;
    for (const TrialBalanceEntry& entry : tb) {
        debits += entry.debit;
        credits += entry.credit;
    }
    EXPECT_NEAR(debits, credits, 0.005) << "trial balance";

    // Equal totals alone can hide two faults that cancel: one journal with 10 too much debit and
    // another with 10 too much credit still balance overall. Grouping by journal finds both.
    const Records unbalanced = db.query(QStringLiteral(
        "SELECT journal_entry_id FROM journal_entry_lines GROUP BY journal_entry_id "
        "HAVING ABS(SUM(debit) - SUM(credit)) > 0.005"));
    EXPECT_TRUE(unbalanced.isEmpty()) << "unbalanced journals: " << unbalanced.size();

    for (const Record& account : db.query(QStringLiteral(
             "SELECT id, IFNULL(coa_code, '') AS coa_code, IFNULL(NULLIF(currency, ''), 'GBP') AS currency, "
             "IFNULL(opening_balance, 0) AS opening FROM bank_accounts ORDER BY id"))) {
        const QString code = account.value(QStringLiteral("coa_code")).toString();
        EXPECT_FALSE(code.isEmpty()) << "bank account without a chart code";
        // Starts at zero, not at the opening balance, so the ledger account has to equal the
        // converted movements alone.
        double converted = 0.0;
        // Carries the account's own currency, unconverted. With an opening balance of 100 and
        // amounts of 50 and -30, the stored balances must read 150 and then 120.
        double running = account.value(QStringLiteral("opening")).toDouble();
        // The order matters, since each stored balance depends on the lines before it. The id
        // settles the order of lines on the same day.
        for (const Record& line : db.query(
                 QStringLiteral("SELECT transaction_date, amount, balance FROM bank_transactions "
                                "WHERE bank_account_id = ? ORDER BY transaction_date, id"),
                 {account.value(QStringLiteral("id"))})) {
            const double amount = line.value(QStringLiteral("amount")).toDouble();
            running += amount;
            EXPECT_NEAR(line.value(QStringLiteral("balance")).toDouble(), running, 0.005) << "stored running balance";
            // Each amount is converted with its own transaction date, not as one total at the end.
            converted += db.convert_to_default_currency(amount, account.value(QStringLiteral("currency")).toString(),
                                                        line.value(QStringLiteral("transaction_date")).toString());
        }
        // The whole balance of the chart code is compared with this one bank account, so two bank
        // accounts that both have movements cannot share a code.
        EXPECT_NEAR(tb.value(code).balance(), converted, 0.02) << "bank account " << code.toStdString();
    }

    // Invoices less receipts less credit notes: 1000 invoiced, 600 received and 100 credited leave
    // 300 owing. Draft and reversed credit notes are left out, as are deleted ones, so they must
    // not affect the control account either.
    const double debtors =
        sum_of(db, QStringLiteral("SELECT IFNULL(SUM(total), 0) AS s FROM sales_invoices")) -
        sum_of(db, QStringLiteral("SELECT IFNULL(SUM(amount), 0) AS s FROM sales_receipts")) -
        sum_of(db, QStringLiteral("SELECT IFNULL(SUM(total), 0) AS s FROM sales_credit_notes WHERE IFNULL(is_deleted, 0) = 0 "
                                  "AND status NOT IN ('Draft', 'Reversed')"));
    EXPECT_NEAR(tb.value(QStringLiteral("5500")).balance(), debtors, 0.02) << "trade debtors";
    const double creditors =
        sum_of(db, QStringLiteral("SELECT IFNULL(SUM(total), 0) AS s FROM purchase_bills")) -
        sum_of(db, QStringLiteral("SELECT IFNULL(SUM(amount), 0) AS s FROM purchase_payments")) -
        sum_of(db, QStringLiteral("SELECT IFNULL(SUM(total), 0) AS s FROM purchase_debit_notes WHERE IFNULL(is_deleted, 0) = 0 "
                                  "AND status NOT IN ('Draft', 'Reversed')"));
    // A net credit comes out of balance() as a negative figure, so the sign is turned to compare
    // it with the positive amount owed.
    EXPECT_NEAR(-tb.value(QStringLiteral("6000")).balance(), creditors, 0.02) << "trade creditors";

    // Banking finds the receipt or payment of every such line by its number.
    const struct {
        const char* prefix;
        DocumentNumberKind kind;
        const char* table;
    } settlements[] = {{"Receipt %", DocumentNumberKind::Receipt, "sales_receipts"},
                       {"Payment %", DocumentNumberKind::Payment, "purchase_payments"}};
    for (const auto& settlement : settlements) {
        // The space before the percent sign keeps out descriptions that merely begin with a longer
        // word, such as Receipts.
        const Records lines = db.query(QStringLiteral("SELECT description FROM bank_transactions WHERE description LIKE ?"),
                                       {QString::fromLatin1(settlement.prefix)});
        for (const Record& line : lines)
            EXPECT_TRUE(find_document_by_number_trials(db, line.value(QStringLiteral("description")).toString(),
                                                       settlement.kind))
                << line.value(QStringLiteral("description")).toString().toStdString();
        // The loop passes when no line matches, so the counts are compared too: a receipt or
        // payment without its bank line makes them differ. The table name is joined into the text
        // because a placeholder can bind only values; it comes from the fixed list above.
        EXPECT_EQ(lines.size(), db.query(QStringLiteral("SELECT id FROM ") + QString::fromLatin1(settlement.table)).size());
    }
}

// Every row of the tables a run writes, without the creation times.
inline QString book_text(DatabaseService& db)
{
    // Ordering by id makes the order of insertion part of the comparison: the same rows written in
    // another sequence give a different text.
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
            // Each cell carries its column name, so a row reads like total=120|status=Paid and a
            // failed comparison shows which column differs. NULL and an empty string look the same
            // here.
            for (auto it = row.begin(); it != row.end(); ++it)
                cells.append(it.key() + QLatin1Char('=') + it.value().toString());
            text.append(cells.join(QLatin1Char('|')));
        }
    }
    return text.join(QLatin1Char('\n'));
}

}  // namespace demo_book_checks
