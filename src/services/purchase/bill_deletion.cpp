/*
 * Checks, describes and carries out the removal of a bill together with its payments, debit notes,
 * journals and bank lines. bill_deletion_refusal and bill_deletion_question only read; delete_bill
 * repeats the refusal and then does all its work inside one transaction. Dependent records are
 * found through the bill's id, its number or its payments' fields, so each is looked up before the
 * row that identifies it is deleted. The question and the deletion share bill_payments and
 * payment_bank_lines, which keeps what the user is told in step with what is removed.
 */
#include "services/purchase/bill_deletion.h"

#include "services/banking/bank_balances.h"
#include "services/purchase/bill_activity.h"
#include "services/trade_ledgers/document_deletion.h"
#include "storage/database.h"
#include "storage/money.h"
#include "core/amount_text.h"
#include "core/error_text.h"
#include "core/message_lists.h"
#include "core/reference_match.h"

#include <QVector>

namespace purchase {

namespace {

// Throws instead of returning an empty record, so delete_bill reports an unknown id as a failure
// and does not run through its deletes without effect.
Record load_bill(DatabaseService& db, qint64 bill_id)
{
    const Records rows =
        db.query(QStringLiteral("SELECT bill_number, bill_date FROM purchase_bills WHERE id = ?"), {bill_id});
    if (rows.isEmpty())
        throw DatabaseError(QStringLiteral("Bill ") + QString::number(bill_id) + QStringLiteral(" not found."));
    return rows.first();
}

Records bill_payments(DatabaseService& db, qint64 bill_id)
{
    return db.query(QStringLiteral("SELECT payment_number, payment_date, bank_account_id, amount, currency "
                                   "FROM purchase_payments WHERE bill_id = ? ORDER BY payment_date, id"),
                    {bill_id});
}

// The payment's bank lines: on its bank account and date, described "Payment {number}...".
QVector<qint64> payment_bank_lines(DatabaseService& db, const Record& payment)
{
    QVector<qint64> lines;
    const QString number = payment.value(QStringLiteral("payment_number")).toString();
    const QVariant account = payment.value(QStringLiteral("bank_account_id"));
    // Both values are needed to recognise a line: the number forms the expected description and
    // the account limits the query. With either missing the payment counts as having no bank
    // lines.
    if (number.isEmpty() || account.isNull())
        return lines;
    const QString described_as = QStringLiteral("Payment ") + number;
    for (const Record& line : db.query(QStringLiteral("SELECT id, description FROM bank_transactions "
                                                      "WHERE bank_account_id = ? AND transaction_date = ?"),
                                       {account, payment.value(QStringLiteral("payment_date"))})) {
        // The query narrows by account and date only; other entries of the same day are sorted out
        // here by their description.
        if (starts_with_reference(line.value(QStringLiteral("description")).toString(), described_as))
            lines << line.value(QStringLiteral("id")).toLongLong();
    }
    return lines;
}

// Deletes the bill's payments with their journals and bank lines; returns the days and bank
// accounts that lost lines.
TouchedBankDays delete_payments(DatabaseService& db, qint64 bill_id)
{
    TouchedBankDays touched;
    for (const Record& payment : bill_payments(db, bill_id)) {
        const QString number = payment.value(QStringLiteral("payment_number")).toString();
        // Journals and bank lines are both found by the payment number, so a payment without one
        // has nothing to look up. Its own row still goes with the DELETE after the loop.
        if (number.isEmpty())
            continue;
        // The journal reference is the number behind a fixed prefix: payment "17" has its journals
        // under "PAY-17".
        db.delete_journals_for_reference(QStringLiteral("PAY-") + number);
        const QVector<qint64> lines = payment_bank_lines(db, payment);
        // add_lines is given only ids, so it has to run while those rows still exist; the deletes
        // follow.
        touched.add_lines(db, lines);
        for (const qint64 line : lines)
            db.execute(QStringLiteral("DELETE FROM bank_transactions WHERE id = ?"), {line});
    }
    // Comes after the loop because the loop needs each payment's number, date and account to find
    // what belongs to it.
    db.execute(QStringLiteral("DELETE FROM purchase_payments WHERE bill_id = ?"), {bill_id});
    return touched;
}

}  // namespace

std::optional<UserMessage> bill_deletion_refusal(DatabaseService& db, qint64 bill_id)
{
    const Record bill = load_bill(db, bill_id);
    // Collects every date on which the bill has postings. One locked date among them is enough to
    // refuse: a bill in an open month with a payment in a closed one cannot be deleted.
    QStringList dates = {bill.value(QStringLiteral("bill_date")).toString()};
    // The result column takes its name from the first SELECT, so debit note dates are read as
    // "date" too. The bill id is bound twice, once for each half of the union.
    for (const Record& row : db.query(
             QStringLiteral("SELECT payment_date AS date FROM purchase_payments WHERE bill_id = ? "
                            "UNION ALL SELECT debit_note_date FROM purchase_debit_notes WHERE bill_id = ?"),
             {bill_id, bill_id}))
        dates << row.value(QStringLiteral("date")).toString();
    for (const QString& date : dates) {
        if (!date.isEmpty() && db.is_period_locked(date))
            return UserMessage::warning(QStringLiteral("Period Locked"),
                                        QStringLiteral("Bill ") + bill.value(QStringLiteral("bill_number")).toString() +
                                            QStringLiteral(" has postings in a locked period and cannot be deleted."));
    }
    return std::nullopt;
}

QString bill_deletion_question(DatabaseService& db, qint64 bill_id)
{
    // In the document's own currency, as its previews show it.
    const auto money_of = [&db](const Record& row, const char* column) {
        // The column is a parameter because payments keep their figure in "amount" and debit notes
        // in "total"; both rows must also have selected "currency".
        return format_money(row.value(QLatin1String(column)).toDouble(),
                            currency_symbol(db, row.value(QStringLiteral("currency")).toString()));
    };
    QStringList going;
    for (const Record& payment : bill_payments(db, bill_id)) {
        const QString number = payment.value(QStringLiteral("payment_number")).toString();
        QString account;
        // The account is looked up only when the same matching that the deletion uses finds a
        // line, so an account recorded on the payment is not enough to announce a bank line.
        if (!payment_bank_lines(db, payment).isEmpty()) {
            const Records rows = db.query(QStringLiteral("SELECT name FROM bank_accounts WHERE id = ?"),
                                          {payment.value(QStringLiteral("bank_account_id"))});
            account = rows.isEmpty() ? QString() : rows.first().value(QStringLiteral("name")).toString();
        }
        going << QStringLiteral("payment ") + number + QStringLiteral(" of ") +
                     money_of(payment, "amount") +
                     (account.isEmpty() ? QStringLiteral(" (no bank line)")
                                        : QStringLiteral(", with its bank line in ") + account);
    }
    for (const Record& note :
         db.query(QStringLiteral("SELECT debit_note_number, total, currency FROM purchase_debit_notes "
                                 "WHERE bill_id = ? ORDER BY debit_note_date, id"),
                  {bill_id})) {
        going << QStringLiteral("debit note ") + note.value(QStringLiteral("debit_note_number")).toString() +
                     QStringLiteral(" of ") + money_of(note, "total");
    }
    QString text = QStringLiteral("Are you sure you want to delete this bill?");
    // A bill with no payments or debit notes gets the bare question without the list.
    if (!going.isEmpty())
        text += QStringLiteral("\n\nThese go with it, with their journals:\n") + bulleted_list(going);
    return text;
}

ShownResult delete_bill(DatabaseService& db, qint64 bill_id, const QString& user_name)
{
    try {
        // Asked before the transaction opens, so a refusal has nothing to undo. It sits inside the
        // try because loading the bill may throw.
        if (const std::optional<UserMessage> refusal = bill_deletion_refusal(db, bill_id))
            return ShownResult::answered(false, *refusal);
        TransactionScope scope(db);
        const Record bill = load_bill(db, bill_id);
        // Has to precede the deletes, since the log text is read from the bill and supplier rows.
        log_bill_deleted(db, bill_id, user_name);
        // The bill's own journals are filed under its number, which is why the bill was loaded
        // first.
        db.delete_journals_for_reference(bill.value(QStringLiteral("bill_number")).toString());
        // Clears the link while the bill still exists, so no order is left pointing at a deleted
        // id.
        db.execute(QStringLiteral("UPDATE purchase_orders SET converted_to_bill_id = NULL, "
                                  "updated_at = CURRENT_TIMESTAMP WHERE converted_to_bill_id = ?"),
                   {bill_id});
        trade::delete_document_notes(db, trade::purchase_ledger(), bill_id);
        const TouchedBankDays touched = delete_payments(db, bill_id);
        db.execute(QStringLiteral("DELETE FROM purchase_bill_lines WHERE bill_id = ?"), {bill_id});
        db.execute(QStringLiteral("DELETE FROM purchase_bills WHERE id = ?"), {bill_id});
        // Runs after the bank lines are gone, so the balances come from the remaining ones, and
        // before the commit, so that deletions and balances take effect together.
        touched.recalculate_balances(db);
        scope.commit();
        return ShownResult::done(QStringLiteral("Success"), QStringLiteral("Bill deleted!"));
    } catch (const std::exception& error) {
        return ShownResult::failed(QStringLiteral("Error"),
                                   QStringLiteral("Failed to delete bill:\n") + error_text(error));
    }
}

}  // namespace purchase
