/*
 * Writes purchase ledger rows straight into the test database with SQL, together with the journals
 * and bank lines that belong to them. A supplier comes first, then a bill, whose id payments and
 * debit notes use to look up the supplier; a payment also takes its currency and booking rate from
 * the bill. Bills and orders post nothing, while payments and applied debit notes post through
 * add_journal. Methods that write several rows do so inside one transaction scope, committed as
 * the last step before the id is returned.
 */
#include "support/purchase_book.h"

#include "core/rounding.h"

#include "storage/money.h"

namespace testing_support {

qint64 PurchaseBook::add_supplier(const QString& code, const QString& name, const QString& currency, bool active)
{
    // Makes sure the currency has a row before the supplier names it. A row already there is kept
    // as it is; a new one uses the code as its name and country too.
    db().execute(QStringLiteral("INSERT OR IGNORE INTO currencies (code, name, country) VALUES (?, ?, ?)"),
                 {currency, currency, currency});
    return db().execute_return_id(
        QStringLiteral("INSERT INTO suppliers (code, name, currency, is_active) VALUES (?, ?, ?, ?)"),
        {code, name, currency, active ? 1 : 0});
}

qint64 PurchaseBook::add_bill(const QString& number, qint64 supplier_id, const QString& date,
                              const QVector<BillLine>& lines, const QString& currency, const QString& status)
{
    TransactionScope scope(db());
    // Each line is rounded before it is added, with the same expression that fills the line's own
    // total below. Rounding only the sum could leave the bill's total different from the sum of
    // its stored lines.
    double total = 0.0;
    for (const BillLine& line : lines)
        total += round_money(line.quantity * line.unit_price);
    // The date is bound twice: once as the bill date and once for SQLite to add 30 days to, so
    // 2023-01-01 falls due on 2023-01-31. Subtotal and total get the same figure, as no tax is
    // added.
    const qint64 id = db().execute_return_id(
        QStringLiteral("INSERT INTO purchase_bills (bill_number, supplier_id, bill_date, due_date, subtotal, total, "
                       "currency, status) VALUES (?, ?, ?, date(?, '+30 days'), ?, ?, ?, ?)"),
        {number, supplier_id, date, date, total, total, currency, status});
    // An empty account code is stored as NULL, not as an empty string.
    for (const BillLine& line : lines) {
        db().execute(QStringLiteral("INSERT INTO purchase_bill_lines (bill_id, inventory_item_id, description, "
                                    "quantity, unit_price, total, account_code) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                     {id, line.inventory_item_id, line.description, line.quantity, line.unit_price,
                      round_money(line.quantity * line.unit_price),
                      line.account_code.isEmpty() ? QVariant() : QVariant(line.account_code)});
    }
    scope.commit();
    return id;
}

qint64 PurchaseBook::add_payment(qint64 bill_id, const QString& number, const QString& date, double amount,
                                 qint64 bank_account_id, double rate)
{
    TransactionScope scope(db());
    const Record bill_row = bill(bill_id);
    // The bank account must exist, as the first row is taken without a check for an empty result.
    const QString bank_code = db().query(QStringLiteral("SELECT coa_code FROM bank_accounts WHERE id = ?"),
                                         {bank_account_id})
                                  .first()
                                  .value(QStringLiteral("coa_code"))
                                  .toString();
    QString currency = bill_row.value(QStringLiteral("currency")).toString();
    if (currency.isEmpty())
        currency = QStringLiteral("GBP");
    // The rate is looked up for the bill's date, not the payment's, because creditors must be
    // cleared at the value the bill was booked at. Without a stored rate it counts as 1.
    const double bill_rate =
        db().get_exchange_rate_to_default(currency, bill_row.value(QStringLiteral("bill_date")).toString()).value_or(1.0);
    const qint64 id = db().execute_return_id(
        QStringLiteral("INSERT INTO purchase_payments (payment_number, bill_id, supplier_id, payment_date, amount, "
                       "payment_method, currency, bank_account_id, exchange_rate) "
                       "VALUES (?, ?, ?, ?, ?, 'Bank Transfer', ?, ?, ?)"),
        {number, bill_id, bill_row.value(QStringLiteral("supplier_id")), date, amount, currency, bank_account_id, rate});
    const QString bill_number = bill_row.value(QStringLiteral("bill_number")).toString();
    // The two sides differ when the rate has moved. For 100 at a bill rate of 0.80 and a payment
    // rate of 0.75, creditors are debited 80 and the bank credited 75; the difference of 5 is a
    // gain, credited so that both sides come to 80. At a payment rate of 0.85 the bank is credited
    // 85, and the loss of 5 is a debit that brings the debits to 85. Equal rates add no third
    // line.
    const double cleared = round_money(amount * bill_rate);
    const double bank = round_money(amount * rate);
    QVector<Line> lines{{creditors(), cleared, 0.0, QStringLiteral("Payment against Bill ") + bill_number},
                        {bank_code, 0.0, bank, QStringLiteral("Payment ") + number}};
    const double difference = round_money(cleared - bank);
    if (difference > 0)
        lines.append({fx(), 0.0, difference, QStringLiteral("FX Gain on Payment ") + number});
    else if (difference < 0)
        lines.append({fx(), -difference, 0.0, QStringLiteral("FX Loss on Payment ") + number});
    add_journal(date, lines, QStringLiteral("PAY-") + number,
                QStringLiteral("Payment ") + number + QStringLiteral(" - Bill ") + bill_number);
    // The balance comes from the account's latest line by date, then by id. The IFNULL around the
    // subquery yields a row even for an account without lines, which starts at 0: a first payment
    // of 100 stores a balance of -100.
    const double previous =
        db().query(QStringLiteral("SELECT IFNULL((SELECT balance FROM bank_transactions WHERE bank_account_id = ? "
                                  "ORDER BY transaction_date DESC, id DESC LIMIT 1), 0) AS b"),
                   {bank_account_id})
            .first()
            .value(QStringLiteral("b"))
            .toDouble();
    // The amount is negative because money leaves the account, and no rate is applied to it,
    // unlike in the journal above.
    db().execute(QStringLiteral("INSERT INTO bank_transactions (bank_account_id, transaction_date, description, "
                                "amount, balance, nominal_code) VALUES (?, ?, ?, ?, ?, ?)"),
                 {bank_account_id, date, QString(QStringLiteral("Payment ") + number + QStringLiteral(" - Bill ") + bill_number),
                  -amount, previous - amount, creditors()});
    scope.commit();
    return id;
}

qint64 PurchaseBook::add_debit_note(qint64 bill_id, const QString& number, const QString& date, double amount,
                                    const QString& account_code, const QString& status, bool deleted)
{
    TransactionScope scope(db());
    const Record bill_row = bill(bill_id);
    // The amount serves as subtotal, total and the single line's total, so the three agree.
    const qint64 id = db().execute_return_id(
        QStringLiteral("INSERT INTO purchase_debit_notes (debit_note_number, bill_id, supplier_id, debit_note_date, "
                       "subtotal, total, currency, status, is_deleted) VALUES (?, ?, ?, ?, ?, ?, 'GBP', ?, ?)"),
        {number, bill_id, bill_row.value(QStringLiteral("supplier_id")), date, amount, amount, status, deleted ? 1 : 0});
    db().execute(QStringLiteral("INSERT INTO purchase_debit_note_lines (debit_note_id, description, quantity, "
                                "unit_price, total, account_code) VALUES (?, 'Returned', 1, ?, ?, ?)"),
                 {id, amount, amount, account_code});
    // Posting depends on the status alone: an applied note marked as deleted still gets its
    // journal.
    if (status == QLatin1String("Applied"))
        add_journal(date,
                    {{creditors(), amount, 0.0, QStringLiteral("Debit Note ") + number},
                     {account_code, 0.0, amount, QStringLiteral("Adjustment for Bill")}},
                    number, QStringLiteral("Debit Note ") + number);
    scope.commit();
    return id;
}

qint64 PurchaseBook::add_purchase_order(const QString& number, qint64 supplier_id, const QString& date,
                                        const QString& status, const QVariant& converted_to_bill_id, bool deleted)
{
    // A single row without order lines, so no transaction scope is needed.
    return db().execute_return_id(
        QStringLiteral("INSERT INTO purchase_orders (po_number, supplier_id, po_date, status, converted_to_bill_id, "
                       "is_deleted) VALUES (?, ?, ?, ?, ?, ?)"),
        {number, supplier_id, date, status, converted_to_bill_id, deleted ? 1 : 0});
}

Record PurchaseBook::bill(qint64 bill_id)
{
    // An unknown id gives an empty record, so callers read missing values from it rather than fail
    // here.
    const Records rows = db().query(QStringLiteral("SELECT * FROM purchase_bills WHERE id = ?"), {bill_id});
    return rows.isEmpty() ? Record() : rows.first();
}

QStringList PurchaseBook::journal_text(const QString& reference)
{
    QStringList lines;
    for (const Record& line : journal_lines(reference)) {
        // For a payment P7 with a gain of 5, the reference PAY-P7 yields a text such as "2044 0.0
        // 5.0 FX Gain on Payment P7".
        lines << line.value(QStringLiteral("account_code")).toString() + QLatin1Char(' ') +
                     number_text(line.value(QStringLiteral("debit")).toDouble()) + QLatin1Char(' ') +
                     number_text(line.value(QStringLiteral("credit")).toDouble()) + QLatin1Char(' ') +
                     line.value(QStringLiteral("description")).toString();
    }
    return lines;
}

}  // namespace testing_support
