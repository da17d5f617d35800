/*
 * Keeps bank accounts in step with their codes in the chart of accounts: adding, editing and
 * deleting them, and giving codes to accounts that have none. Adding, editing and deleting each
 * work inside a TransactionScope, return before its commit when they refuse, and turn exceptions
 * into the message of a BankAccountOutcome. The deletion check can be asked on its own before the
 * user confirms, and the deletion runs it again. ensure_coa_code_column has to come before the
 * functions that read or write coa_code on a database that lacks the column.
 */
#include "services/banking/bank_accounts.h"

#include "core/console.h"
#include "core/error_text.h"
#include "services/banking/bank_codes.h"
#include "storage/database.h"

namespace {

BankAccountOutcome refused(const QString& reason)
{
    BankAccountOutcome outcome;
    outcome.message = reason;
    return outcome;
}

BankAccountOutcome done(const QString& message, qint64 account_id, const QString& coa_code = QString())
{
    BankAccountOutcome outcome;
    outcome.ok = true;
    outcome.message = message;
    outcome.account_id = account_id;
    outcome.coa_code = coa_code;
    return outcome;
}

// The values are given by position and all are strings, so a swapped pair would still compile and
// store, say, the bank's name as the account number.
BankAccountFields tidied(const BankAccountFields& fields)
{
    return {fields.name.trimmed(), fields.account_number.trimmed(), fields.bank_name.trimmed(),
            fields.currency.trimmed()};
}

// COUNT(*) yields one row even for an unknown account, so first() has a row to read and the answer
// is then 0.
int count_lines(DatabaseService& db, qint64 account_id)
{
    return db.query(QStringLiteral("SELECT COUNT(*) AS n FROM bank_transactions WHERE bank_account_id = ?"),
                    {account_id})
        .first()
        .value(QStringLiteral("n"))
        .toInt();
}

// Empty when no year has been closed; the deletion check relies on this to skip its date rule.
QString latest_closing_date(DatabaseService& db)
{
    const auto closing = db.get_latest_year_end_closing();
    return closing ? closing->value(QStringLiteral("year_end_date")).toString() : QString();
}

}  // namespace

BankAccountOutcome add_bank_account(DatabaseService& db, const BankAccountFields& typed)
{
    const BankAccountFields fields = tidied(typed);
    if (fields.name.isEmpty())
        return refused(bank_account_texts::empty_name);
    try {
        TransactionScope scope(db);
        // Choosing the code, creating its chart entry and inserting the account share one
        // transaction, so a failed insert does not leave a chart entry without its account.
        const QString code = get_next_available_bank_code(db);
        if (code.isEmpty())
            return refused(bank_codes::no_free_code_text);
        create_or_get_bank_coa(db, fields.name, code);
        const qint64 account_id = db.execute_return_id(
            QStringLiteral("INSERT INTO bank_accounts (name, account_number, bank_name, opening_balance, currency, "
                           "coa_code) VALUES (?, ?, ?, 0, ?, ?)"),
            {fields.name, fields.account_number, fields.bank_name, fields.currency, code});
        scope.commit();
        return done(QStringLiteral("Account added!\n\nCoA Code ") + code +
                        QStringLiteral(" has been automatically allocated from Bank & Cash category."),
                    account_id, code);
    } catch (const std::exception& error) {
        return refused(error_text(error));
    }
}

BankAccountOutcome update_bank_account(DatabaseService& db, qint64 account_id, const BankAccountFields& typed)
{
    const BankAccountFields fields = tidied(typed);
    if (fields.name.isEmpty())
        return refused(bank_account_texts::empty_name);
    try {
        TransactionScope scope(db);
        const Records stored =
            db.query(QStringLiteral("SELECT currency, coa_code FROM bank_accounts WHERE id = ?"), {account_id});
        if (stored.isEmpty())
            return refused(bank_account_texts::not_found);
        const QString old_currency = stored.first().value(QStringLiteral("currency")).toString();
        // The currency may change only while the account has no lines: EUR to GBP is refused with
        // one line present, but saving EUR again passes, and the lines are then not even counted.
        if (fields.currency != old_currency && count_lines(db, account_id) > 0)
            return refused(bank_account_texts::currency_locked);

        db.execute(QStringLiteral("UPDATE bank_accounts SET name = ?, account_number = ?, bank_name = ?, currency = ?, "
                                  "updated_at = CURRENT_TIMESTAMP WHERE id = ?"),
                   {fields.name, fields.account_number, fields.bank_name, fields.currency, account_id});

        // Read before the update and not changed by it. An account without a code has no chart
        // entry to rename, and its edit still succeeds.
        const QString code = stored.first().value(QStringLiteral("coa_code")).toString();
        if (!code.isEmpty()) {
            try {
                // A savepoint of its own: a failed rename is undone alone and the edit stands.
                TransactionScope rename(db);
                db.execute(QStringLiteral("UPDATE chart_of_accounts SET name = ? WHERE code = ?"), {fields.name, code});
                rename.commit();
            } catch (const std::exception& error) {
                // The failure is only printed, so the user is still told that the account was
                // updated, and the chart keeps the old name.
                console::print(QStringLiteral("Warning: Could not update CoA name for code ") + code +
                               QStringLiteral(": ") + error_text(error));
            }
        }
        scope.commit();
        return done(QStringLiteral("Account updated!"), account_id, code);
    } catch (const std::exception& error) {
        return refused(error_text(error));
    }
}

// Counts the lines that block a deletion; a single one is enough to refuse it. Database errors are
// not caught here and reach the caller.
AccountDeletionCheck check_account_deletion(DatabaseService& db, qint64 account_id)
{
    AccountDeletionCheck check;
    check.ok = true;
    check.transaction_count = count_lines(db, account_id);
    if (check.transaction_count == 0)
        return check;
    const QString closing = latest_closing_date(db);
    // The conditions are joined by OR, so a line that meets several counts once. Dates compare as
    // text: with a closing of 2024-03-31, a line of that day is kept and one of 2024-04-01 is not.
    // With no closing the date condition never holds. The closing date is bound twice, once for
    // each of its placeholders. The eight characters compared include the space, so "Receipt 12"
    // matches and "Receipts" does not.
    check.kept_count =
        db.query(QStringLiteral("SELECT COUNT(*) AS n FROM bank_transactions WHERE bank_account_id = ? AND ("
                                "(? <> '' AND transaction_date <= ?) "
                                "OR nominal_code IS NULL OR TRIM(nominal_code) = '' OR TRIM(nominal_code) = ? "
                                "OR substr(description, 1, 8) = 'Receipt ' OR substr(description, 1, 8) = 'Payment ')"),
                 {account_id, closing, closing, bank_codes::interbank_transfers_code})
            .first()
            .value(QStringLiteral("n"))
            .toInt();
    if (check.kept_count > 0) {
        check.ok = false;
        check.message = QStringLiteral("This account cannot be deleted: ") + QString::number(check.kept_count) +
                        QStringLiteral(" of its transactions are dated in a closed period, belong to an interbank "
                                       "transfer or record a receipt or payment.\n\n"
                                       "Delete those transactions from the register first.");
    }
    return check;
}

QString delete_account_question(int transaction_count)
{
    const QString question = QStringLiteral("Are you sure you want to delete this account?");
    if (transaction_count == 0)
        return question;
    return QStringLiteral("This account has ") + QString::number(transaction_count) +
           QStringLiteral(" transaction(s).\n\nDeleting the account will also delete all associated transactions."
                          "\n\nThis action cannot be undone!\n\n") +
           question;
}

BankAccountOutcome delete_bank_account(DatabaseService& db, qint64 account_id)
{
    try {
        TransactionScope scope(db);
        // Checked again inside the transaction, since lines may have been added after the user was
        // asked.
        const AccountDeletionCheck check = check_account_deletion(db, account_id);
        if (!check.ok)
            return refused(check.message);
        db.execute(QStringLiteral("DELETE FROM bank_transactions WHERE bank_account_id = ?"), {account_id});
        // An unknown id has no lines and so passes the check; it shows up here as zero rows
        // deleted.
        if (db.execute(QStringLiteral("DELETE FROM bank_accounts WHERE id = ?"), {account_id}) == 0)
            return refused(bank_account_texts::not_found);
        scope.commit();
        return done(QStringLiteral("Account deleted successfully."), account_id);
    } catch (const std::exception& error) {
        return refused(error_text(error));
    }
}

QVector<CurrencyChoice> list_currencies(DatabaseService& db)
{
    QVector<CurrencyChoice> currencies;
    // Columns are read by position, so the SELECT must keep code before name.
    db.query_each(QStringLiteral("SELECT code, name FROM currencies ORDER BY code"), {},
                  [&](const RowView& row) { currencies.append({row.text(0), row.text(1)}); });
    return currencies;
}

// SQLite has no "IF NOT EXISTS" for adding a column, so the statement is simply tried, and the
// error for a column already there counts as success. This makes it repeatable on the same
// database.
bool ensure_coa_code_column(DatabaseService& db)
{
    try {
        db.execute(QStringLiteral("ALTER TABLE bank_accounts ADD COLUMN coa_code TEXT"));
        return true;
    } catch (const DatabaseError& error) {
        const QString text = error.message().toLower();
        if (text.contains(QLatin1String("duplicate column")) || text.contains(QLatin1String("already exists")))
            return true;
        console::print(QStringLiteral("Error adding coa_code column: ") + error.message());
        return false;
    }
}

// Each account has its own transaction, and the first failure ends the loop. With three accounts
// lacking a code and two codes free, two are saved, the third stays blank and 2 is returned; a
// later run selects only the blank one.
int auto_assign_missing_coa_codes(DatabaseService& db)
{
    int assigned = 0;
    try {
        const Records accounts = db.query(
            QStringLiteral("SELECT id, name FROM bank_accounts WHERE coa_code IS NULL OR TRIM(coa_code) = '' ORDER BY id"));
        for (const Record& account : accounts) {
            TransactionScope scope(db);
            const QString code = get_next_available_bank_code(db);
            // Thrown rather than returned, so that running out of codes is printed by the handler
            // below like other failures.
            if (code.isEmpty())
                throw std::runtime_error(bank_codes::no_free_code_text.toStdString());
            create_or_get_bank_coa(db, account.value(QStringLiteral("name")).toString(), code);
            db.execute(QStringLiteral("UPDATE bank_accounts SET coa_code = ? WHERE id = ?"),
                       {code, account.value(QStringLiteral("id"))});
            scope.commit();
            // Counted after the commit, so the result covers saved codes only.
            ++assigned;
        }
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error auto-assigning CoA codes: ") + error_text(error));
    }
    return assigned;
}
