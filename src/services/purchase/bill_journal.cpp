#include "services/purchase/bill_journal.h"

#include "services/purchase/purchase_lines.h"
#include "ledger/account_lookups.h"
#include "storage/database.h"
#include "core/dates.h"
#include "storage/money.h"

namespace purchase {

namespace {

Record load_bill(DatabaseService& db, qint64 bill_id)
{
    const Records rows = db.query(
        QStringLiteral("SELECT bill_number, bill_date, total, currency FROM purchase_bills WHERE id = ?"), {bill_id});
    if (rows.isEmpty())
        throw DatabaseError(QStringLiteral("Bill ") + QString::number(bill_id) + QStringLiteral(" not found."));
    return rows.first();
}

QVector<BillJournalLine> lines_for(DatabaseService& db, qint64 bill_id, const Record& bill,
                                   const QString& creditors, const BillJournalOptions& options)
{
    const QString number = bill.value(QStringLiteral("bill_number")).toString();
    const double rate = bill_posting_rate(db, bill.value(QStringLiteral("currency")).toString(),
                                          bill.value(QStringLiteral("bill_date")).toString());
    QVector<BillJournalLine> lines;
    double debits = 0.0;
    // A null code and an empty one are one group, posted to suspense.
    const Records groups = db.query(
        QStringLiteral("SELECT IFNULL(account_code, '') AS code, SUM(total) AS group_total FROM purchase_bill_lines "
                       "WHERE bill_id = ? GROUP BY IFNULL(account_code, '') ORDER BY MIN(id)"),
        {bill_id});
    for (const Record& group : groups) {
        const QString code = group.value(QStringLiteral("code")).toString();
        const double amount = round_money(group.value(QStringLiteral("group_total")).toDouble() * rate);
        if (code.isEmpty())
            lines.append({suspense_account, amount, 0.0,
                          QStringLiteral("Expense: ") + number + QStringLiteral(" [Suspense]")});
        else
            lines.append({code, amount, 0.0, QStringLiteral("Expense: ") + number});
        debits += amount;
    }
    debits = round_money(debits);
    if (debits == 0.0 && !options.zero_debit_description.isEmpty()) {
        debits = round_money(bill.value(QStringLiteral("total")).toDouble() * rate);
        lines.append({suspense_account, debits, 0.0, options.zero_debit_description});
    }
    lines.append({creditors, 0.0, debits, QStringLiteral("Creditor: ") + number});
    return lines;
}

void insert_lines(DatabaseService& db, qint64 journal_id, const QVector<BillJournalLine>& lines)
{
    const QString insert = QStringLiteral(
        "INSERT INTO journal_entry_lines (journal_entry_id, account_code, debit, credit, description) "
        "VALUES (?, ?, ?, ?, ?)");
    for (const BillJournalLine& line : lines)
        db.execute(insert, {journal_id, line.account_code, line.debit, line.credit, line.description});
}

}  // namespace

double bill_posting_rate(DatabaseService& db, const QString& currency, const QString& bill_date)
{
    if (currency.trimmed().isEmpty() || is_home_currency(db, currency))
        return 1.0;
    return db.get_exchange_rate_to_default(currency, bill_date).value_or(1.0);
}

QVector<BillJournalLine> bill_journal_lines(DatabaseService& db, qint64 bill_id, const BillJournalOptions& options)
{
    const Record bill = load_bill(db, bill_id);
    const QString creditors = find_creditors_account(db);
    if (creditors.isEmpty())
        return {};
    return lines_for(db, bill_id, bill, creditors, options);
}

BillJournalResult write_bill_journal(DatabaseService& db, qint64 bill_id, const BillJournalOptions& options)
{
    TransactionScope scope(db);
    const Record bill = load_bill(db, bill_id);
    const QString number = bill.value(QStringLiteral("bill_number")).toString();
    db.delete_journals_for_reference(number);
    BillJournalResult result;
    const QString creditors = find_creditors_account(db);
    if (creditors.isEmpty()) {
        scope.commit();
        return result;
    }
    const QVector<BillJournalLine> lines = lines_for(db, bill_id, bill, creditors, options);
    QString entry_date = bill.value(QStringLiteral("bill_date")).toString();
    if (entry_date.isEmpty())
        entry_date = date_to_text(QDate::currentDate());
    result.journal_id = db.execute_return_id(
        QStringLiteral(
            "INSERT INTO journal_entries (entry_date, reference, description, is_system) VALUES (?, ?, ?, 1)"),
        {entry_date, number, QString(QStringLiteral("[System] Purchase Bill ") + number)});
    insert_lines(db, result.journal_id, lines);
    scope.commit();
    result.written = true;
    return result;
}

bool rewrite_bill_journal_lines(DatabaseService& db, qint64 bill_id, qint64 journal_id,
                                const BillJournalOptions& options)
{
    TransactionScope scope(db);
    const QVector<BillJournalLine> lines = bill_journal_lines(db, bill_id, options);
    db.execute(QStringLiteral("DELETE FROM journal_entry_lines WHERE journal_entry_id = ?"), {journal_id});
    insert_lines(db, journal_id, lines);
    scope.commit();
    return !lines.isEmpty();
}

}  // namespace purchase
