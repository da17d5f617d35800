#include "services/banking/bank_files.h"

#include "core/amount_cells.h"
#include "core/amount_text.h"
#include "core/dates.h"
#include "core/error_text.h"
#include "core/import_checks.h"
#include "core/rounding.h"
#include "ledger/year_end_closing.h"
#include "services/banking/bank_accounts.h"
#include "services/banking/bank_balances.h"
#include "services/banking/bank_codes.h"
#include "services/banking/bank_register.h"
#include "storage/database.h"
#include "storage/money.h"

#include <QDate>
#include <QRegularExpression>
#include <QSet>

#include <cmath>

namespace banking {

namespace {

UserMessage export_warning(const QString& text) { return UserMessage::warning(QStringLiteral("Export"), text); }

struct ExportAccount {
    QString name;
    QString account_number;
    QString bank_name;
    QString currency;
};

std::optional<ExportAccount> export_account(DatabaseService& db, qint64 account_id)
{
    const Records rows = db.query(
        QStringLiteral("SELECT name, account_number, bank_name, currency FROM bank_accounts WHERE id = ?"), {account_id});
    if (rows.isEmpty())
        return std::nullopt;
    const Record& row = rows.first();
    ExportAccount account{row.value(QStringLiteral("name")).toString(),
                          row.value(QStringLiteral("account_number")).toString(),
                          row.value(QStringLiteral("bank_name")).toString(),
                          row.value(QStringLiteral("currency")).toString().trimmed()};
    if (account.currency.isEmpty())
        account.currency = QStringLiteral("GBP");
    return account;
}

QString plain_number(double value) { return QString::number(round_money(value) + 0.0, 'f', 2); }

const QStringList transfer_words = {QStringLiteral("transfer"),       QStringLiteral("trf"),
                                    QStringLiteral("interbank"),      QStringLiteral("bank transfer"),
                                    QStringLiteral("to account"),     QStringLiteral("from account"),
                                    QStringLiteral("account transfer"), QStringLiteral("internal transfer")};
const QStringList currency_words = {QStringLiteral("forex"),    QStringLiteral("fx"),
                                    QStringLiteral("currency"), QStringLiteral("exchange"),
                                    QStringLiteral("conversion"), QStringLiteral("foreign exchange")};

bool contains_any(const QString& text, const QStringList& words)
{
    for (const QString& word : words) {
        if (text.contains(word))
            return true;
    }
    return false;
}

// The column of the first name of the list among the headers (lower case; of two columns of one
// name, the later); -1 when none is there.
int column_of(const QStringList& lower_headers, const QStringList& names)
{
    for (const QString& name : names) {
        const int at = lower_headers.lastIndexOf(name);
        if (at >= 0)
            return at;
    }
    return -1;
}

// The currency signs a statement's amounts may carry.
const QString money_signs = QStringLiteral("£$€");

QString field(const QStringList& row, int column) { return column >= 0 && column < row.size() ? row[column] : QString(); }

BankImportOutcome cancelled_outcome()
{
    BankImportOutcome outcome;
    outcome.cancelled = true;
    return outcome;
}

}  // namespace

QString export_company_name(DatabaseService& db)
{
    try {
        if (const std::optional<Record> company = db.get_company_settings()) {
            const QString name = company->value(QStringLiteral("business_name")).toString().trimmed();
            if (!name.isEmpty())
                return name;
        }
    } catch (const std::exception&) {
    }
    return QStringLiteral("My Company");
}

BankCsvExport build_csv_export(DatabaseService& db, std::optional<qint64> account_id)
{
    BankCsvExport result;
    if (!account_id) {
        result.refusal = export_warning(QStringLiteral("Please select a bank account first."));
        return result;
    }
    result.company_name = export_company_name(db);
    const std::optional<ExportAccount> account = export_account(db, *account_id);
    if (!account) {
        result.refusal = export_warning(QStringLiteral("Selected account not found."));
        return result;
    }
    const QVector<RegisterLine> lines = load_register(db, *account_id, {}).lines;
    if (lines.isEmpty()) {
        result.refusal = export_warning(QStringLiteral("No transactions to export for this account."));
        return result;
    }
    result.account_line = account->name + QStringLiteral(" | ") + account->bank_name + QStringLiteral(" | A/C: ") +
                          account->account_number;
    result.lines = {{QString(QStringLiteral("Company: ") + result.company_name)},
                    {QString(QStringLiteral("Account: ") + result.account_line)},
                    {QStringLiteral("Report: Bank Transactions")},
                    {},
                    {QStringLiteral("Date"), QStringLiteral("Description"), QStringLiteral("Money In"),
                     QStringLiteral("Money Out"), QStringLiteral("Balance"), QStringLiteral("Reference"),
                     QStringLiteral("Nominal Code"), QStringLiteral("Currency")}};
    for (const RegisterLine& line : lines) {
        result.lines.append({line.date, line.description, line.amount >= 0 ? plain_number(line.amount) : QString(),
                             line.amount < 0 ? plain_number(-line.amount) : QString(), plain_number(line.balance),
                             QString(), line.nominal_code, account->currency});
    }
    result.transaction_count = lines.size();
    return result;
}

BankPdfExport build_pdf_export(DatabaseService& db, std::optional<qint64> account_id)
{
    BankPdfExport result;
    if (!account_id) {
        result.refusal = export_warning(QStringLiteral("Please select an account first."));
        return result;
    }
    const QString company = export_company_name(db);
    const std::optional<ExportAccount> account = export_account(db, *account_id);
    if (!account) {
        result.refusal = export_warning(QStringLiteral("Selected account not found."));
        return result;
    }
    const QString symbol = get_currency_symbol(account->currency);
    const QVector<RegisterLine> lines = load_register(db, *account_id, {}).lines;
    if (lines.isEmpty()) {
        result.refusal = export_warning(QStringLiteral("No transactions to export."));
        return result;
    }
    result.title = company + QStringLiteral("\nBank Transactions\n") + account->bank_name +
                   QStringLiteral(" - Account: ") + account->name + QStringLiteral(" - A/C No: ") +
                   account->account_number;
    result.headers = QStringList{QStringLiteral("Date"),      QStringLiteral("Description"), QStringLiteral("Money In"),
                      QStringLiteral("Money Out"), QStringLiteral("Balance"),     QStringLiteral("Nominal")};
    for (const RegisterLine& line : lines) {
        const QString money = format_money(std::abs(line.amount), symbol);
        result.rows.append({line.date, line.description, line.amount >= 0 ? money : QString(),
                            line.amount < 0 ? money : QString(), QString(format_money(line.balance, symbol)),
                            QString(line.nominal_code + QLatin1Char(' ') + line.nominal_name).trimmed()});
    }
    return result;
}

BankingData get_banking_data(DatabaseService& db)
{
    BankingData data;
    for (const Record& row : db.query(QStringLiteral(
             "SELECT name, account_number, bank_name, opening_balance, currency FROM bank_accounts ORDER BY name")))
        data.accounts.append({row.value(QStringLiteral("name")), row.value(QStringLiteral("account_number")),
                              row.value(QStringLiteral("bank_name")), row.value(QStringLiteral("opening_balance")),
                              row.value(QStringLiteral("currency"))});
    for (const Record& row : db.query(QStringLiteral(
             "SELECT t.transaction_date, t.description, t.amount, t.balance, t.nominal_code, a.name AS account_name, "
             "a.currency FROM bank_transactions t JOIN bank_accounts a ON a.id = t.bank_account_id "
             "ORDER BY t.transaction_date DESC, t.id DESC")))
        data.transactions.append({row.value(QStringLiteral("transaction_date")), row.value(QStringLiteral("description")),
                                  row.value(QStringLiteral("amount")), row.value(QStringLiteral("balance")),
                                  row.value(QStringLiteral("nominal_code")), row.value(QStringLiteral("account_name")),
                                  row.value(QStringLiteral("currency"))});
    return data;
}

TableRows account_print_rows(const BankingData& data)
{
    TableRows rows;
    for (const QVariantList& account : data.accounts) {
        const QString currency = account.value(4).toString();
        rows.append({account.value(0).toString(), account.value(1).toString(), account.value(2).toString(),
                     account.value(3).toString(), currency.isEmpty() ? QStringLiteral("GBP") : currency});
    }
    return rows;
}

BankFileKind bank_file_kind(const QStringList& headers)
{
    if (headers.contains(QStringLiteral("Name")) && headers.contains(QStringLiteral("Account Number")))
        return BankFileKind::Accounts;
    if (headers.contains(QStringLiteral("Date")) || headers.contains(QStringLiteral("Transaction Date")) ||
        headers.contains(QStringLiteral("Description")))
        return BankFileKind::Statement;
    return BankFileKind::Unknown;
}

UserMessage unrecognised_file_message()
{
    return UserMessage::warning(QStringLiteral("Import Error"),
                                QStringLiteral("CSV format not recognized.\n\nExpected headers for Accounts:\n"
                                               "Name, Account Number, Bank, Balance, Currency\n\n"
                                               "Expected headers for Transactions:\nDate, Description, Amount, "
                                               "[Reference]"));
}

QString read_statement_date(const QString& text)
{
    // Day first with "/" ("1/2/26" is 1 February 2026), month first only when day first is no
    // date; year first with "-"; day first with "-".
    return date_to_text(
        read_import_date(text, DayMonthYearSlash | MonthDayYearSlash | YearMonthDayDash | DayMonthYearDash));
}

BankImportOutcome import_bank_accounts(DatabaseService& db, const QVector<QStringList>& rows,
                                       const ImportProgress& progress)
{
    BankImportOutcome outcome;
    QStringList errors;
    ImportSteps steps(progress, rows.size());
    try {
        const QSet<QString> currencies = known_currencies(db);
        // Once every Bank & Cash code is taken no later row can have one: not looked for again.
        bool codes_left = true;
        // One transaction for the file: a Cancel leaves the accounts as they were.
        TransactionScope whole(db);
        for (int index = 0; index < rows.size(); ++index) {
            if (!steps.reached(index))
                return cancelled_outcome();
            const QStringList& row = rows[index];
            if (row.size() < 5 || row[0].trimmed().isEmpty())
                continue;
            const auto fail = [&](const QString& reason) {
                errors << QStringLiteral("Row ") + QString::number(index + 2) + QStringLiteral(": ") + reason;
            };
            QString too_long = cell_length_error(QStringLiteral("Name"), row[0].trimmed(), cell_limits::kName);
            if (too_long.isEmpty())
                too_long = cell_length_error(QStringLiteral("Account Number"), row[1].trimmed(), cell_limits::kCode);
            if (too_long.isEmpty())
                too_long = cell_length_error(QStringLiteral("Bank"), row[2].trimmed(), cell_limits::kName);
            if (!too_long.isEmpty()) {
                fail(too_long);
                continue;
            }
            const AmountReading balance =
                read_amount_cell(QStringLiteral("Balance"), row[3], AmountRule::Signed, QStringLiteral("£$"));
            if (!balance.value) {
                fail(balance.error);
                continue;
            }
            const QString currency = row[4].trimmed().isEmpty() ? QStringLiteral("GBP") : row[4].trimmed();
            if (!currencies.contains(currency)) {
                fail(QStringLiteral("Unknown currency: ") + echoed_cell(currency));
                continue;
            }
            if (!codes_left) {
                fail(bank_codes::no_free_code_text);
                continue;
            }
            try {
                TransactionScope scope(db);
                const BankAccountOutcome added =
                    add_bank_account(db, {row[0].trimmed(), row[1].trimmed(), row[2].trimmed(), currency});
                if (!added.ok) {
                    codes_left = added.message != bank_codes::no_free_code_text;
                    fail(added.message);
                    continue;
                }
                db.execute(QStringLiteral("UPDATE bank_accounts SET opening_balance = ? WHERE id = ?"),
                           {*balance.value, added.account_id});
                scope.commit();
                ++outcome.imported;
            } catch (const std::exception& error) {
                fail(error_text(error));
            }
        }
        if (!steps.reached(rows.size()))
            return cancelled_outcome();
        whole.commit();
    } catch (const std::exception& error) {
        outcome.imported = 0;
        outcome.message = UserMessage::critical(QStringLiteral("Import Error"),
                                                QStringLiteral("Failed to import CSV:\n") + error_text(error));
        return outcome;
    }
    outcome.errors = errors.size();
    QString text = QStringLiteral("Imported ") + QString::number(outcome.imported) + QStringLiteral(" account(s).");
    if (!errors.isEmpty())
        text += QStringLiteral("\n\n") + listed_errors_text(errors);
    outcome.message = UserMessage::information(QStringLiteral("Import Complete"), text);
    return outcome;
}

BankImportOutcome import_bank_statement(DatabaseService& db, std::optional<qint64> account_id,
                                        const QStringList& headers, const QVector<QStringList>& rows,
                                        const ImportProgress& progress)
{
    BankImportOutcome outcome;
    if (!account_id) {
        outcome.message = UserMessage::warning(QStringLiteral("Account Selection Required"),
                                               QStringLiteral("Please select a bank account first before importing "
                                                              "transactions."));
        return outcome;
    }
    if (db.query(QStringLiteral("SELECT 1 FROM bank_accounts WHERE id = ?"), {*account_id}).isEmpty()) {
        outcome.message = UserMessage::warning(QStringLiteral("Error"), QStringLiteral("Selected account not found."));
        return outcome;
    }
    QStringList lower;
    for (const QString& header : headers)
        lower << header.toLower();
    const int date_column = column_of(lower, {QStringLiteral("date"), QStringLiteral("transaction date"),
                                              QStringLiteral("trans date")});
    const int description_column =
        column_of(lower, {QStringLiteral("description"), QStringLiteral("desc"), QStringLiteral("details"),
                          QStringLiteral("narration"), QStringLiteral("memo")});
    const int in_column = column_of(lower, {QStringLiteral("money in"), QStringLiteral("receipt"),
                                            QStringLiteral("credit"), QStringLiteral("deposits")});
    const int out_column = column_of(lower, {QStringLiteral("money out"), QStringLiteral("payment"),
                                             QStringLiteral("debit"), QStringLiteral("withdrawals")});
    // A single signed column, or money in and out: both, or only one of them (a statement of
    // receipts alone, or of payments alone).
    const int amount_column = in_column < 0 && out_column < 0
                                  ? column_of(lower, {QStringLiteral("amount"), QStringLiteral("value")})
                                  : -1;
    const auto header_of = [&headers](int column) { return headers.value(column).trimmed(); };
    const int nominal_column =
        column_of(lower, {QStringLiteral("nominal code"), QStringLiteral("nominal"), QStringLiteral("account code"),
                          QStringLiteral("account"), QStringLiteral("nominal_code")});
    const QString found = QStringLiteral("\n\nFound headers: ") + headers.join(QStringLiteral(", "));
    if (date_column < 0 || description_column < 0) {
        outcome.message = UserMessage::warning(QStringLiteral("Import Error"),
                                               QStringLiteral("CSV must contain Date and Description columns.") + found);
        return outcome;
    }
    if (amount_column < 0 && in_column < 0 && out_column < 0) {
        outcome.message = UserMessage::warning(
            QStringLiteral("Import Error"),
            QStringLiteral("CSV must contain either:\n- An Amount column, OR\n- Money In and Money Out columns "
                           "(or one of them)") + found);
        return outcome;
    }

    // The account's lines by day and description, with their amounts: a row is a duplicate of one
    // of the same day and description within a penny, rows stored earlier in the file included.
    QHash<QString, QVector<double>> existing;
    const auto line_key = [](const QString& date, const QString& description) -> QString {
        return date + QChar(0x1f) + description;
    };
    QStringList errors;
    QSet<QString> active_codes;
    QStringList duplicates;
    int transfers = 0;
    int currency_rows = 0;
    ImportSteps steps(progress, rows.size());
    try {
        TransactionScope scope(db);
        // Made only when a transfer needs it, so a file whose rows are all refused writes nothing.
        QString control;
        const PeriodLock period_lock(db);
        db.query_each(QStringLiteral("SELECT transaction_date, IFNULL(description, ''), amount FROM bank_transactions "
                                     "WHERE bank_account_id = ?"),
                      {*account_id},
                      [&](const RowView& row) { existing[line_key(row.text(0), row.text(1))].append(row.real(2)); });
        db.query_each(QStringLiteral("SELECT trim(code) FROM chart_of_accounts WHERE is_active = 1"), {},
                      [&](const RowView& row) { active_codes.insert(row.text(0)); });

        for (int index = 0; index < rows.size(); ++index) {
            if (!steps.reached(index))
                return cancelled_outcome();
            const QStringList& row = rows[index];
            const int row_number = index + 2;
            const auto fail = [&errors, row_number](const QString& reason) {
                errors << QStringLiteral("Row ") + QString::number(row_number) + QStringLiteral(": ") + reason;
            };
            if (is_blank_row(row) || row.size() < 2)
                continue;
            const QString date_cell = field(row, date_column).trimmed();
            const QString date = read_statement_date(date_cell);
            if (date.isEmpty()) {
                fail(header_of(date_column) + QStringLiteral(" '") + echoed_cell(date_cell) +
                     QStringLiteral("' is not a date (write it as dd/mm/yyyy)"));
                continue;
            }
            if (is_more_than_a_year_ahead(date_from_text(date))) {
                fail(future_date_error(header_of(date_column), date_cell));
                continue;
            }
            QString description = field(row, description_column).trimmed();
            if (const QString too_long =
                    cell_length_error(header_of(description_column), description, cell_limits::kDescription);
                !too_long.isEmpty()) {
                fail(too_long);
                continue;
            }
            if (description.isEmpty())
                description = QStringLiteral("Imported transaction ") + QString::number(index + 1);
            std::optional<double> amount;
            if (amount_column >= 0) {
                const AmountReading read = read_amount_cell(header_of(amount_column), field(row, amount_column),
                                                            AmountRule::SignedNotZero, money_signs);
                if (!read.value) {
                    fail(read.error);
                    continue;
                }
                amount = read.value;
            } else {
                double in = 0.0;
                double out = 0.0;
                if (in_column >= 0) {
                    // Alone, the column is the statement's one amount and may carry a sign.
                    const AmountReading read =
                        read_amount_cell(header_of(in_column), field(row, in_column),
                                         out_column < 0 ? AmountRule::Signed : AmountRule::NotNegative, money_signs);
                    if (!read.value) {
                        fail(read.error);
                        continue;
                    }
                    in = *read.value;
                }
                if (out_column >= 0) {
                    // Money going out, however the bank signs it: "8.00", "-8.00" and "(8.00)" alike.
                    const AmountReading read = read_amount_cell(header_of(out_column), field(row, out_column),
                                                                AmountRule::Signed, money_signs);
                    if (!read.value) {
                        fail(read.error);
                        continue;
                    }
                    out = std::abs(*read.value);
                }
                amount = round_money(in - out);
                if (*amount == 0.0) {
                    QStringList columns;
                    for (const int column : {in_column, out_column}) {
                        if (column >= 0)
                            columns << header_of(column);
                    }
                    fail(QStringLiteral("no amount in ") + columns.join(QStringLiteral(" or ")));
                    continue;
                }
            }
            const QString lower_description = description.toLower();
            const QString typed_code = field(row, nominal_column).trimmed();
            QString nominal;
            if (active_codes.contains(typed_code))
                nominal = typed_code;
            if (nominal.isEmpty()) {
                if (contains_any(lower_description, transfer_words)) {
                    if (control.isEmpty())
                        control = get_or_create_control_account(db);
                    nominal = control;
                    ++transfers;
                } else {
                    nominal = QStringLiteral("2045");
                }
            }
            // Imported all the same, on the default code, as the user is told.
            if (!typed_code.isEmpty() && nominal != typed_code)
                fail(header_of(nominal_column) + QStringLiteral(" '") + echoed_cell(typed_code) +
                     QStringLiteral("' is not an active account; imported to ") + nominal);
            if (contains_any(lower_description, currency_words))
                ++currency_rows;
            if (period_lock.is_locked(date)) {
                fail(QStringLiteral("date ") + format_date_for_display(date) +
                     QStringLiteral(" is in a locked period (year-end closed)"));
                continue;
            }
            QVector<double>& same_day = existing[line_key(date, description)];
            const bool duplicate = std::any_of(same_day.cbegin(), same_day.cend(),
                                               [&](double stored) { return std::abs(stored - *amount) < 0.01; });
            if (duplicate) {
                duplicates << QStringLiteral("Row ") + QString::number(row_number) + QStringLiteral(": ") + date +
                                  QStringLiteral(" - ") + echoed_cell(description) + QStringLiteral(" - ") +
                                  format_amount(*amount);
                continue;
            }
            try {
                TransactionScope row_scope(db);
                db.execute(QStringLiteral("INSERT INTO bank_transactions (bank_account_id, transaction_date, "
                                          "description, amount, balance, nominal_code) VALUES (?, ?, ?, ?, 0, ?)"),
                           {*account_id, date, description, *amount, nominal});
                row_scope.commit();
                same_day.append(*amount);
                ++outcome.imported;
            } catch (const std::exception& error) {
                fail(error_text(error));
            }
        }
        if (!steps.reached(rows.size()))
            return cancelled_outcome();
        _recalculate_balances_for_account(db, *account_id);
        scope.commit();
    } catch (const std::exception& error) {
        outcome.imported = 0;
        outcome.message = UserMessage::critical(QStringLiteral("Import Error"),
                                                QStringLiteral("Failed to import CSV:\n") + error_text(error));
        return outcome;
    }

    outcome.errors = errors.size();
    QString text = QStringLiteral("Imported ") + QString::number(outcome.imported) + QStringLiteral(" transaction(s).");
    if (!errors.isEmpty())
        text += QStringLiteral("\n\n") + listed_errors_text(errors);
    if (!duplicates.isEmpty()) {
        text += QStringLiteral("\n\n⚠️ DUPLICATE WARNING: ") + QString::number(duplicates.size()) +
                QStringLiteral(" duplicate transaction(s) detected and skipped.\n\n");
        if (duplicates.size() <= 10)
            text += QStringLiteral("Duplicate transactions:\n") + duplicates.join(QLatin1Char('\n'));
        else
            text += QStringLiteral("First 10 duplicates:\n") + duplicates.mid(0, 10).join(QLatin1Char('\n')) +
                    QStringLiteral("\n... and ") + QString::number(duplicates.size() - 10) + QStringLiteral(" more");
        text += QStringLiteral("\n\nDuplicates are skipped to prevent duplicate entries in your records.");
    }
    if (transfers > 0 || currency_rows > 0) {
        QStringList parts;
        if (transfers > 0)
            parts << QString::number(transfers) + QStringLiteral(" interbank transfer(s) detected");
        if (currency_rows > 0)
            parts << QString::number(currency_rows) + QStringLiteral(" forex/currency transaction(s) detected");
        text += QStringLiteral("\n\n⚠️ WARNING: ") + parts.join(QStringLiteral(", ")) +
                QStringLiteral(".\n\nPlease manually review these transactions:\n"
                               "- Check interbank transfers are correctly posted to other bank accounts\n"
                               "- Verify forex movements and charges are properly recorded\n"
                               "- Review Bank and Cash (Control a/c) entries");
    }
    const bool warn = !errors.isEmpty() || !duplicates.isEmpty() || transfers > 0 || currency_rows > 0;
    outcome.message = warn ? UserMessage::warning(QStringLiteral("Import Complete"), text)
                           : UserMessage::information(QStringLiteral("Import Complete"), text);
    return outcome;
}

SampleFile accounts_sample()
{
    return {QStringLiteral("banking_accounts_sample.csv"),
            {QStringLiteral("Name"), QStringLiteral("Account Number"), QStringLiteral("Bank"), QStringLiteral("Balance"),
             QStringLiteral("Currency")},
            {{QStringLiteral("Main Business Account"), QStringLiteral("12345678"), QStringLiteral("HSBC"),
              QStringLiteral("10000.00"), QStringLiteral("GBP")},
             {QStringLiteral("Savings Account"), QStringLiteral("87654321"), QStringLiteral("Barclays"),
              QStringLiteral("5000.00"), QStringLiteral("GBP")}}};
}

SampleFile transactions_sample()
{
    return {QStringLiteral("banking_transactions_sample.csv"),
            {QStringLiteral("Date"), QStringLiteral("Description"), QStringLiteral("Money In"),
             QStringLiteral("Money Out"), QStringLiteral("Reference"), QStringLiteral("Nominal Code")},
            {{QStringLiteral("15/01/2024"), QStringLiteral("Payment from Customer ABC"), QStringLiteral("1000.00"),
              QString(), QStringLiteral("INV-001"), QStringLiteral("4000")},
             {QStringLiteral("16/01/2024"), QStringLiteral("Transfer to Savings Account"), QString(),
              QStringLiteral("500.00"), QStringLiteral("TRF-001"), QStringLiteral("2000")},
             {QStringLiteral("17/01/2024"), QStringLiteral("Bank Charges"), QString(), QStringLiteral("5.00"),
              QStringLiteral("CHG-001"), QStringLiteral("6000")},
             {QStringLiteral("18/01/2024"), QStringLiteral("Forex Conversion USD to GBP"), QStringLiteral("250.00"),
              QString(), QStringLiteral("FX-001"), QStringLiteral("2045")}}};
}

}  // namespace banking
