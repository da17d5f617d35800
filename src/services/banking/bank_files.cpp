/*
 * Turns one account's register into CSV and PDF content, gathers accounts and lines for printing,
 * and imports account lists and bank statements already split into headers and cells. Both imports
 * follow one path: the headers are matched to columns, then the rows are checked and written one
 * at a time inside a single transaction, with refused rows gathered as error texts. A refused row
 * does not stop the others, while a cancel or an error outside a row's own handling undoes the
 * whole file. Statement rows go through StatementImport, which remembers the days it touched so
 * that running balances are recounted once, before the commit.
 */
#include "services/banking/bank_files.h"

#include "core/amount_cells.h"
#include "core/amount_text.h"
#include "core/app_clock.h"
#include "core/csv_columns.h"
#include "core/dates.h"
#include "core/error_text.h"
#include "core/import_checks.h"
#include "core/message_lists.h"
#include "core/rounding.h"
#include "ledger/year_end_closing.h"
#include "services/banking/bank_accounts.h"
#include "services/banking/bank_balances.h"
#include "services/banking/bank_codes.h"
#include "services/banking/bank_register.h"
#include "storage/bulk_write.h"
#include "storage/database.h"
#include "storage/money.h"

#include <QDate>
#include <QRegularExpression>
#include <QSet>

#include <cmath>
#include <optional>

namespace banking {

namespace {

UserMessage export_warning(const QString& text) { return UserMessage::warning(QStringLiteral("Export"), text); }

struct ExportAccount {
    QString name;
    QString account_number;
    QString bank_name;
    QString currency;
};

// No value means that the account does not exist, which both exports answer with a refusal. A
// blank currency becomes GBP here, so callers have a code for the symbol and the Currency column.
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

// Looked for anywhere inside a description already in lower case, so an entry must itself be lower
// case to match. One match sends a row without an active nominal code to the control account
// instead of 2045.
const QStringList transfer_words = {QStringLiteral("transfer"),       QStringLiteral("trf"),
                                    QStringLiteral("interbank"),      QStringLiteral("bank transfer"),
                                    QStringLiteral("to account"),     QStringLiteral("from account"),
                                    QStringLiteral("account transfer"), QStringLiteral("internal transfer")};
// Matched in the same way as the transfer words, but these only raise the count behind the
// summary's warning and have no say in the nominal code.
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

// The currency signs a statement's amounts may carry.
const QString money_signs = QStringLiteral("£$€");

// An empty text stands for a column the file lacks (-1) and for a row that ends before the column,
// so callers need no bounds check of their own.
QString field(const QStringList& row, int column) { return column >= 0 && column < row.size() ? row[column] : QString(); }

// Starts from a fresh outcome, so rows counted before the cancel are not reported as imported. The
// caller's return destroys its uncommitted TransactionScope, which takes those rows back.
BankImportOutcome cancelled_outcome()
{
    BankImportOutcome outcome;
    outcome.cancelled = true;
    return outcome;
}

}  // namespace

QString export_company_name(DatabaseService& db)
{
    // A failure to read the settings is treated like a blank business name: the export goes ahead
    // under the default heading.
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

// A refusal is returned in the result, not thrown, so callers must look at `refusal` before using
// the lines. The company name may already be filled in when the account turns out to be missing or
// empty.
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
    // Five rows come before the first transaction: company, account, report title, an empty row
    // and the column headings. The heading order must match the cells appended below.
    result.lines = {{QString(QStringLiteral("Company: ") + result.company_name)},
                    {QString(QStringLiteral("Account: ") + result.account_line)},
                    {QStringLiteral("Report: Bank Transactions")},
                    {},
                    {QStringLiteral("Date"), QStringLiteral("Description"), QStringLiteral("Money In"),
                     QStringLiteral("Money Out"), QStringLiteral("Balance"), QStringLiteral("Reference"),
                     QStringLiteral("Nominal Code"), QStringLiteral("Currency")}};
    // The sign picks the column and is then dropped: -25.5 leaves Money In empty and puts "25.50"
    // in Money Out. A zero amount goes to Money In as "0.00".
    for (const RegisterLine& line : lines) {
        result.lines.append({line.date, line.description, line.amount >= 0 ? plain_number(line.amount) : QString(),
                             line.amount < 0 ? plain_number(-line.amount) : QString(), plain_number(line.balance),
                             QString(), line.nominal_code, account->currency});
    }
    // Counts register lines only, without the five heading rows that result.lines also holds.
    result.transaction_count = lines.size();
    return result;
}

// Follows the same steps as the CSV export, but its cells are money texts with the currency
// symbol, and the account's details go into the title instead of leading rows.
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
        // The amount loses its sign because the column shows the direction. The balance is
        // formatted with its sign, since an overdrawn account has only one column to show it in.
        const QString money = format_money(std::abs(line.amount), symbol);
        result.rows.append({line.date, line.description, line.amount >= 0 ? money : QString(),
                            line.amount < 0 ? money : QString(), QString(format_money(line.balance, symbol)),
                            QString(line.nominal_code + QLatin1Char(' ') + line.nominal_name).trimmed()});
    }
    return result;
}

// The values stay as the database holds them, in the column order of each SELECT. Readers such as
// account_print_rows pick them by position, so a column added or moved here has to be followed
// there.
BankingData get_banking_data(DatabaseService& db)
{
    BankingData data;
    for (const Record& row : db.query(QStringLiteral(
             "SELECT name, account_number, bank_name, opening_balance, currency FROM bank_accounts ORDER BY name")))
        data.accounts.append({row.value(QStringLiteral("name")), row.value(QStringLiteral("account_number")),
                              row.value(QStringLiteral("bank_name")), row.value(QStringLiteral("opening_balance")),
                              row.value(QStringLiteral("currency"))});
    // Lines of every account come in one list, newest first, with the higher id first within a
    // day. The currency is that of the bank account, as it is read from there and not from the
    // line.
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

// Positions 0 to 4 are name, account number, bank name, opening balance and currency, as
// get_banking_data selects them.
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

// Both the file's headers and the expected names pass through csv_header_key, so they are compared
// in the same form. The accounts test comes first: a file with Name, Account Number and Date
// counts as an accounts file. For a statement one telling header is enough here, because
// statement_columns_refusal later asks for both date and description.
BankFileKind bank_file_kind(const QStringList& headers)
{
    QSet<QString> keys;
    for (const QString& header : headers)
        keys.insert(csv_header_key(header));
    const auto has = [&keys](const char* name) { return keys.contains(csv_header_key(QString::fromLatin1(name))); };
    if (has("Name") && has("Account Number"))
        return BankFileKind::Accounts;
    if (has("Date") || has("Transaction Date") || has("Description"))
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

namespace {

// An account as the books and the file are compared: letter case and blanks around ignored.
QString account_key(const QString& text) { return text.simplified().toLower(); }
// The separator keeps the two parts apart: without it bank "AB" with number "1" and bank "A" with
// number "B1" would share one key. The bank is part of the key because the same number may exist
// at two banks.
QString bank_number_key(const QString& bank, const QString& number)
{
    return account_key(bank) + QChar(0x1f) + account_key(number);
}

// The rows of an accounts file that name an account twice, by name or by bank and account number
// (a row without an account number is known by its name alone); each name or number is one
// problem, listed for the first of its rows.
class RepeatedAccounts {
public:
    RepeatedAccounts(const QVector<QStringList>& rows, const CsvColumns& file)
        : by_name_(keys(rows, file, false), QStringLiteral("Account")),
          by_number_(keys(rows, file, true), QStringLiteral("Account number"))
    {
    }
    bool contains(int line) const { return by_name_.contains(line) || by_number_.contains(line); }
    // The problem of the row's name, else of its number; empty once that one was listed.
    QString take_problem(int line)
    {
        // A row repeated by name is reported under its name alone, even if its number is repeated
        // too. The empty text given for later rows of the same group tells the import to leave
        // them out without another message.
        return by_name_.contains(line) ? by_name_.take_problem(line) : by_number_.take_problem(line);
    }

private:
    // Passes over the same rows as the import loop, those too short or without a name, so a row
    // that will not be imported cannot make another one look repeated. The row number is the index
    // plus 2, as the header is row 1, and must agree with `line` in import_bank_accounts.
    static QVector<KeyedRow> keys(const QVector<QStringList>& rows, const CsvColumns& file, bool numbers)
    {
        QVector<KeyedRow> keyed;
        for (int i = 0; i < rows.size(); ++i) {
            const QStringList& row = rows.at(i);
            const QString name = file.cell(row, QStringLiteral("Name"));
            if (!file.reaches_required(row) || name.isEmpty())
                continue;
            if (!numbers) {
                keyed.append({account_key(name), i + 2, QLatin1Char('\'') + echoed_cell(name) + QLatin1Char('\'')});
                continue;
            }
            // Rows without an account number get no key here, otherwise all of them at one bank
            // would count as copies of each other.
            const QString number = file.cell(row, QStringLiteral("Account Number"));
            const QString bank = file.cell(row, QStringLiteral("Bank"));
            if (!number.isEmpty())
                keyed.append({bank_number_key(bank, number), i + 2,
                              echoed_cell(number) + QStringLiteral(" at ") +
                                  (bank.isEmpty() ? QStringLiteral("no bank") : echoed_cell(bank))});
        }
        return keyed;
    }

    RepeatedKeys by_name_;
    RepeatedKeys by_number_;
};

// The accounts the books hold, by name and by bank and account number, each with its name.
struct StoredAccounts {
    // Read inside the import's transaction. NULL bank names and numbers become empty texts, the
    // same form in which an empty cell is compared.
    explicit StoredAccounts(DatabaseService& db)
    {
        db.query_each(QStringLiteral("SELECT name, IFNULL(bank_name, ''), IFNULL(account_number, '') FROM bank_accounts"),
                      {}, [this](const RowView& row) { add(row.text(0), row.text(1), row.text(2)); });
    }
    void add(const QString& name, const QString& bank, const QString& number)
    {
        names.insert(account_key(name));
        // A blank number is not stored, so accounts without one can clash by name only.
        if (!number.trimmed().isEmpty())
            numbers.insert(bank_number_key(bank, number), name);
    }
    // Why the books already hold the account; empty when they do not.
    QString held(const QString& name, const QString& bank, const QString& number) const
    {
        // The name is tested before the number, so an account held on both counts is reported by
        // its name.
        if (names.contains(account_key(name)))
            return QStringLiteral("An account named '") + echoed_cell(name) + QStringLiteral("' is already in the books");
        if (!number.isEmpty()) {
            const auto found = numbers.constFind(bank_number_key(bank, number));
            if (found != numbers.constEnd())
                return QStringLiteral("Account number ") + echoed_cell(number) + QStringLiteral(" at ") +
                       (bank.isEmpty() ? QStringLiteral("no bank") : echoed_cell(bank)) +
                       QStringLiteral(" is already in the books as '") + echoed_cell(found.value()) +
                       QLatin1Char('\'');
        }
        return QString();
    }

    QSet<QString> names;
    QHash<QString, QString> numbers;
};

}  // namespace

// Refused rows do not make the import fail: the outcome is `ok` with the refusals counted and
// listed, even when no row was imported. `ok` stays false for an unreadable header, a cancel or an
// error that ends the whole run.
BankImportOutcome import_bank_accounts(DatabaseService& db, const QStringList& headers,
                                       const QVector<QStringList>& rows, const ImportProgress& progress)
{
    BankImportOutcome outcome;
    const CsvHeaderReading header = read_csv_header(
        headers,
        {{QStringLiteral("Name")}, {QStringLiteral("Account Number")}, {QStringLiteral("Bank")},
         {QStringLiteral("Balance")}, {QStringLiteral("Currency")}},
        account_csv_headers);
    if (!header.ok()) {
        outcome.answer(UserMessage::warning(QStringLiteral("Import Error"), header.message));
        return outcome;
    }
    const CsvColumns& file = header.columns;
    QStringList errors;
    ImportSteps steps(progress, rows.size());
    try {
        const QSet<QString> currencies = known_currencies(db);
        RepeatedAccounts repeated(rows, file);
        // Once every Bank & Cash code is taken no later row can have one: not looked for again.
        bool codes_left = true;
        // One transaction for the file: a Cancel leaves the accounts as they were.
        TransactionScope whole(db);
        StoredAccounts stored(db);
        for (int index = 0; index < rows.size(); ++index) {
            if (!steps.reached(index))
                return cancelled_outcome();
            const QStringList& row = rows[index];
            const QString name = file.cell(row, QStringLiteral("Name"));
            if (!file.reaches_required(row) || name.isEmpty())
                continue;
            // The row as a spreadsheet numbers it: the header is row 1, so index 0 is row 2.
            const int line = index + 2;
            const auto fail = [&](const QString& reason) {
                errors << QStringLiteral("Row ") + QString::number(line) + QStringLiteral(": ") + reason;
            };
            const QString number = file.cell(row, QStringLiteral("Account Number"));
            const QString bank = file.cell(row, QStringLiteral("Bank"));
            // Only the first cell that is too long is reported, so one row gives one error at
            // most.
            QString too_long = cell_length_error(QStringLiteral("Name"), name, cell_limits::kName);
            if (too_long.isEmpty())
                too_long = cell_length_error(QStringLiteral("Account Number"), number, cell_limits::kCode);
            if (too_long.isEmpty())
                too_long = cell_length_error(QStringLiteral("Bank"), bank, cell_limits::kName);
            if (!too_long.isEmpty()) {
                fail(too_long);
                continue;
            }
            // Every copy of a repeated account is left out, the first one included, since nothing
            // tells which of them is right. The group's problem is listed once.
            if (repeated.contains(line)) {
                if (const QString problem = repeated.take_problem(line); !problem.isEmpty())
                    errors << problem;
                continue;
            }
            // Each account gets its own chart code: a second copy would split its money over two.
            if (const QString held = stored.held(name, bank, number); !held.isEmpty()) {
                fail(held);
                continue;
            }
            const AmountReading balance = read_amount_cell(QStringLiteral("Balance"), file.cell(row, QStringLiteral("Balance")),
                                                           AmountRule::Signed, QStringLiteral("£$"));
            // A cell that cannot be read refuses the row instead of standing for a zero opening
            // balance. The signed rule lets an overdrawn account through.
            if (!balance.value) {
                fail(balance.error);
                continue;
            }
            const QString currency_cell = file.cell(row, QStringLiteral("Currency"));
            const QString currency = currency_cell.isEmpty() ? QStringLiteral("GBP") : currency_cell;
            if (!currencies.contains(currency)) {
                fail(QStringLiteral("Unknown currency: ") + echoed_cell(currency));
                continue;
            }
            if (!codes_left) {
                fail(bank_codes::no_free_code_text);
                continue;
            }
            try {
                // A scope for the row within the one for the file. A refusal, or an exception from
                // the UPDATE, leaves it uncommitted, so the account and its chart code go and the
                // earlier rows stay.
                TransactionScope scope(db);
                const BankAccountOutcome added = add_bank_account(db, {name, number, bank, currency});
                if (!added.ok) {
                    // The reason is recognised by its text, so add_bank_account has to answer with
                    // this same constant when the codes run out. Any other refusal leaves the flag
                    // true for the next rows.
                    codes_left = added.message != bank_codes::no_free_code_text;
                    fail(added.message);
                    continue;
                }
                // add_bank_account opens every account at 0, so the file's balance is set
                // afterwards. The row's scope keeps the two together.
                db.execute(QStringLiteral("UPDATE bank_accounts SET opening_balance = ? WHERE id = ?"),
                           {*balance.value, added.account_id});
                scope.commit();
                stored.add(name, bank, number);
                ++outcome.imported;
            } catch (const std::exception& error) {
                fail(error_text(error));
            }
        }
        // The last chance to cancel, after the final row and before anything is committed.
        if (!steps.reached(rows.size()))
            return cancelled_outcome();
        whole.commit();
    } catch (const std::exception& error) {
        // The file's scope was left without a commit, so the rows counted so far are no longer in
        // the books.
        outcome.imported = 0;
        outcome.answer(UserMessage::critical(QStringLiteral("Import Error"),
                                             QStringLiteral("Failed to import CSV:\n") + error_text(error)));
        return outcome;
    }
    outcome.errors = errors.size();
    QString text = QStringLiteral("Imported ") + QString::number(outcome.imported) + QStringLiteral(" account(s).");
    if (!errors.isEmpty())
        text += QStringLiteral("\n\n") + listed_errors_text(errors);
    outcome.ok = true;
    outcome.answer(UserMessage::information(QStringLiteral("Import Complete"), text));
    return outcome;
}

namespace {

// A statement's columns found by their headers; -1 for one it lacks.
struct StatementColumns {
    QStringList headers;
    int date = -1;
    int description = -1;
    int in = -1;
    int out = -1;
    // A single signed column, used unless the file has both money in and money out.
    int amount = -1;
    int nominal = -1;
    // The refusal of a file that names one of them twice.
    QString doubled;

    // QStringList::value gives an empty text for -1, so asking for the header of a missing column
    // is harmless.
    QString header_of(int column) const { return headers.value(column).trimmed(); }
};

// The names a statement's columns go by, in order of preference; the first the file has is read,
// and a file naming that one twice is refused.
CsvColumn statement_column(std::initializer_list<const char*> names)
{
    // The first name doubles as the one the column is looked up by afterwards, as in
    // file.index("Date"), whichever of the names the file uses. Changing it here means changing
    // that lookup too.
    CsvColumn column{QString::fromLatin1(*names.begin()), false};
    for (auto name = names.begin() + 1; name != names.end(); ++name)
        column.other_names << QString::fromLatin1(*name);
    return column;
}

StatementColumns statement_columns(const QStringList& headers)
{
    StatementColumns columns;
    columns.headers = headers;
    CsvHeaderReading reading = read_csv_header(
        headers, {statement_column({"Date", "Transaction Date", "Trans Date"}),
                  statement_column({"Description", "Desc", "Details", "Narration", "Memo"}),
                  statement_column({"Money In", "Receipt", "Credit", "Deposits"}),
                  statement_column({"Money Out", "Payment", "Debit", "Withdrawals"}),
                  statement_column({"Nominal Code", "Nominal", "Account Code", "Account", "nominal_code"})});
    // Refers into `reading`, which may be replaced by the Amount reading further down, so all five
    // positions are taken before that.
    const CsvColumns& file = reading.columns;
    columns.date = file.index(QStringLiteral("Date"));
    columns.description = file.index(QStringLiteral("Description"));
    columns.in = file.index(QStringLiteral("Money In"));
    columns.out = file.index(QStringLiteral("Money Out"));
    columns.nominal = file.index(QStringLiteral("Nominal Code"));
    // Money in and out as the pair; else a single signed column; else the one of the two the
    // file has (a statement of receipts alone, or of payments alone). Beside an Amount column, a
    // lone "Receipt" or "Credit" is no money column: a mobile bank's "Receipt" holds links to
    // photos of receipts.
    if (reading.ok() && (columns.in < 0 || columns.out < 0)) {
        // Three cases: with Date, Description, Credit and Amount, the Amount column is read and
        // Credit is dropped. With Credit alone, Credit stays as the one money column. With both
        // Money In and Money Out this block is skipped, and an Amount column beside them is not
        // read.
        const CsvHeaderReading amount = read_csv_header(headers, {statement_column({"Amount", "Value"})});
        const bool lone = columns.in >= 0 || columns.out >= 0;
        // A doubled Amount beside a lone money column: the lone column, as such files were read.
        if (!lone || (amount.ok() && amount.columns.has(QStringLiteral("Amount")))) {
            columns.amount = amount.columns.index(QStringLiteral("Amount"));
            if (columns.amount >= 0) {
                columns.in = -1;
                columns.out = -1;
            }
            // Takes over the message too, so a doubled Amount in a file with no other money column
            // becomes the refusal.
            reading = amount;
        }
    }
    columns.doubled = reading.message;
    return columns;
}

// A doubled column is reported first, ahead of any that are missing. The checks for missing
// columns quote the headers found, so the user can compare them with the names expected.
std::optional<UserMessage> statement_columns_refusal(const StatementColumns& columns)
{
    if (!columns.doubled.isEmpty())
        return UserMessage::warning(QStringLiteral("Import Error"), columns.doubled);
    const QString found = QStringLiteral("\n\nFound headers: ") + columns.headers.join(QStringLiteral(", "));
    if (columns.date < 0 || columns.description < 0)
        return UserMessage::warning(QStringLiteral("Import Error"),
                                    QStringLiteral("CSV must contain Date and Description columns.") + found);
    if (columns.amount < 0 && columns.in < 0 && columns.out < 0)
        return UserMessage::warning(
            QStringLiteral("Import Error"),
            QStringLiteral("CSV must contain either:\n- An Amount column, OR\n- Money In and Money Out columns "
                           "(or one of them)") + found);
    return std::nullopt;
}

// The money a statement row moves, or why it moves none.
AmountReading statement_row_amount(const QStringList& row, const StatementColumns& columns)
{
    // A signed column is taken as it stands, positive for money in. A zero is refused, as it is
    // for the pair of columns below.
    if (columns.amount >= 0)
        return read_amount_cell(columns.header_of(columns.amount), field(row, columns.amount),
                                AmountRule::SignedNotZero, money_signs);
    double in = 0.0;
    double out = 0.0;
    if (columns.in >= 0) {
        // Alone, the column is the statement's one amount and may carry a sign.
        const AmountReading read =
            read_amount_cell(columns.header_of(columns.in), field(row, columns.in),
                             columns.out < 0 ? AmountRule::Signed : AmountRule::NotNegative, money_signs);
        if (!read.value)
            return read;
        in = *read.value;
    }
    if (columns.out >= 0) {
        // Money going out, however the bank signs it: "8.00", "-8.00" and "(8.00)" alike.
        const AmountReading read = read_amount_cell(columns.header_of(columns.out), field(row, columns.out),
                                                    AmountRule::Signed, money_signs);
        if (!read.value)
            return read;
        // The sign is dropped here and put back by the subtraction: 0.00 in and "(8.00)" out give
        // -8.00, and so does "8.00" out.
        out = std::abs(*read.value);
    }
    AmountReading reading;
    // Both columns may be filled: 100.00 in and 8.00 out give 92.00. Rounding first clears the
    // tiny remainders of binary fractions, so equal amounts compare as exactly zero and are
    // refused.
    const double amount = round_money(in - out);
    if (amount != 0.0) {
        reading.value = amount;
        return reading;
    }
    // Names only the columns the file has, so a statement of payments alone is not told about a
    // Money In column.
    QStringList named;
    for (const int column : {columns.in, columns.out}) {
        if (column >= 0)
            named << columns.header_of(column);
    }
    reading.error = QStringLiteral("no amount in ") + named.join(QStringLiteral(" or "));
    return reading;
}

// An account that takes the rows without an active nominal code of their own: 2045 Suspense, or
// the control account for those that read as transfers. Missing or inactive, it takes none of
// them, since an inactive account is closed to new entries: those rows are named together, once.
struct FallbackAccount {
    // The chart's own name is preferred, and the usual name serves only when the code is not in
    // the chart. The state is read once, so it holds for the whole import.
    FallbackAccount(DatabaseService& db, const QString& account_code, const QString& usual_name) : code(account_code)
    {
        const Records found =
            db.query(QStringLiteral("SELECT name, is_active FROM chart_of_accounts WHERE code = ?"), {code});
        exists = !found.isEmpty();
        name = exists ? found.first().value(QStringLiteral("name")).toString().trimmed() : usual_name;
        active = exists && found.first().value(QStringLiteral("is_active")).toInt() == 1;
    }

    // Why the rows it could not take are not imported, and what to do.
    QString problem() const
    {
        // Called only for an account whose listed_at is set, which means at least one row was
        // refused. The text therefore has a first letter to capitalise, and the wording follows
        // whether it was one row or several.
        const bool one = refused.count() == 1;
        QString rows = refused.text();
        rows[0] = rows.at(0).toUpper();
        return rows + (one ? QStringLiteral(" has") : QStringLiteral(" have")) +
               QStringLiteral(" no active nominal code, and ") + code + QLatin1Char(' ') + echoed_cell(name) +
               QStringLiteral(", the account for such lines, is ") +
               (exists ? QStringLiteral("inactive") : QStringLiteral("not in the chart of accounts")) +
               (one ? QStringLiteral(": it is not imported. ") : QStringLiteral(": none of them is imported. ")) +
               (exists ? QStringLiteral("Make ") + code + QStringLiteral(" active in the chart of accounts")
                       : QStringLiteral("Add ") + code + QStringLiteral(" to the chart of accounts")) +
               (one ? QStringLiteral(", or give the row") : QStringLiteral(", or give these rows")) +
               QStringLiteral(" a nominal code, and import the file again.");
    }

    QString code;
    QString name;
    bool exists = false;
    bool active = false;
    RowList refused;
    // Where its problem stands among the errors, at its first refused row; -1 before one.
    int listed_at = -1;
};

// One statement import into one account, row by row inside the caller's transaction.
class StatementImport {
public:
    // The columns are kept by reference and must outlive this object. Active codes are read once
    // and trimmed, because the typed codes they are compared with are trimmed too.
    StatementImport(DatabaseService& db, qint64 account_id, const StatementColumns& columns)
        : db_(db), account_id_(account_id), columns_(columns), period_lock_(db), today_(app_clock::now().date())
    {
        db.query_each(QStringLiteral("SELECT trim(code) FROM chart_of_accounts WHERE is_active = 1"), {},
                      [&](const RowView& row) { active_codes_.insert(row.text(0)); });
    }

    void import_row(int index, const QStringList& row);
    int imported() const { return imported_; }
    int error_count() const { return errors_.size(); }
    // The first day the rows written reach, for the account's running balances.
    const TouchedBankDays& touched() const { return touched_; }
    UserMessage summary() const;

private:
    static QString line_key(const QString& date, const QString& description)
    {
        return date + QChar(0x1f) + description;
    }
    // Also used for a row that was imported on a fallback code, so error_count() is the number of
    // messages and not of rows left out.
    void fail(int row_number, const QString& reason)
    {
        errors_ << QStringLiteral("Row ") + QString::number(row_number) + QStringLiteral(": ") + reason;
    }
    // The row's date as "YYYY-MM-DD", or empty (the row listed) when it cannot be taken.
    QString row_date(int row_number, const QStringList& row);
    // The account that takes a row without an active nominal code of its own.
    FallbackAccount& fallback_for(const QString& lower_description);
    void refuse_for_fallback(FallbackAccount& account, int row_number);
    // The amounts of the account's lines of the day with the description, those stored earlier in
    // the file included. A day's lines are read the first time a row of that day asks: an account
    // of years of lines is read only on the days the file holds.
    QVector<double>& same_day_lines(const QString& date, const QString& description);

    DatabaseService& db_;
    qint64 account_id_;
    const StatementColumns& columns_;
    const PeriodLock period_lock_;
    const QDate today_;
    // The account's lines by day and description, with their amounts: a row is a duplicate of one
    // of the same day and description within a penny, rows stored earlier in the file included.
    QHash<QString, QVector<double>> existing_;
    // Kept apart from the amounts so that a day without stored lines is also remembered as read.
    // Reading a day twice would add its amounts again, including those of rows this import has
    // just inserted.
    QSet<QString> days_read_;
    QSet<QString> active_codes_;
    TouchedBankDays touched_;
    std::optional<FallbackAccount> suspense_;
    // Made only when a transfer needs it, so a file whose rows are all refused writes nothing.
    std::optional<FallbackAccount> control_;
    QStringList errors_;
    QStringList duplicates_;
    int transfers_ = 0;
    int currency_rows_ = 0;
    int imported_ = 0;
};

QString StatementImport::row_date(int row_number, const QStringList& row)
{
    const QString date_cell = field(row, columns_.date).trimmed();
    const QString date = read_statement_date(date_cell);
    if (date.isEmpty()) {
        fail(row_number, columns_.header_of(columns_.date) + QStringLiteral(" '") + echoed_cell(date_cell) +
                             QStringLiteral("' is not a date (write it as dd/mm/yyyy)"));
        return {};
    }
    // Catches a mistyped year: the row is refused with its date as written in the file. Dates up
    // to a year ahead pass.
    if (is_more_than_a_year_ahead(date_from_text(date), today_)) {
        fail(row_number, future_date_error(columns_.header_of(columns_.date), date_cell));
        return {};
    }
    return date;
}

FallbackAccount& StatementImport::fallback_for(const QString& lower_description)
{
    // Transfer words decide first, and all other descriptions go to 2045. Each account is set up
    // once and then reused, so its refused rows collect in one place and the returned reference
    // stays valid.
    if (contains_any(lower_description, transfer_words)) {
        // May insert the control account into the chart, within the import's transaction. When no
        // code is left it throws, and since import_row calls this outside its own try block, that
        // ends the import of the whole file.
        if (!control_)
            control_.emplace(db_, get_or_create_control_account(db_), bank_codes::control_account_name);
        return *control_;
    }
    if (!suspense_)
        suspense_.emplace(db_, QStringLiteral("2045"), QStringLiteral("Suspense"));
    return *suspense_;
}

void StatementImport::refuse_for_fallback(FallbackAccount& account, int row_number)
{
    // An empty entry holds the place of the first refused row, so the joint message appears in row
    // order. Later rows only join the list of refused ones.
    if (account.listed_at < 0) {
        account.listed_at = errors_.size();
        // Written out in the summary, once every row it refuses is known.
        errors_ << QString();
    }
    account.refused.add(row_number);
}

// Checks run from the cell texts to the books: date, description, amount, nominal code, locked
// period, duplicate, fallback account. The first one that fails ends the row, so a row gets one
// message at most, and nothing is inserted before all have passed.
void StatementImport::import_row(int index, const QStringList& row)
{
    const int row_number = index + 2;
    // Blank rows and rows with a single cell, such as a footer note, are passed over without a
    // message.
    if (is_blank_row(row) || row.size() < 2)
        return;
    const QString date = row_date(row_number, row);
    if (date.isEmpty())
        return;
    QString description = field(row, columns_.description).trimmed();
    if (const QString too_long =
            cell_length_error(columns_.header_of(columns_.description), description, cell_limits::kDescription);
        !too_long.isEmpty()) {
        fail(row_number, too_long);
        return;
    }
    // Counts data rows from 1, while messages count the header as well: the third data row becomes
    // "Imported transaction 3" but is reported as row 4. The text depends only on the position, so
    // importing the same file again produces the same description and the row is recognised as a
    // duplicate.
    if (description.isEmpty())
        description = QStringLiteral("Imported transaction ") + QString::number(index + 1);
    const AmountReading amount = statement_row_amount(row, columns_);
    if (!amount.value) {
        fail(row_number, amount.error);
        return;
    }
    const QString lower_description = description.toLower();
    const QString typed_code = field(row, columns_.nominal).trimmed();
    FallbackAccount* fallback = nullptr;
    // An empty code and one that is unknown or inactive are handled alike here. They part only
    // after the insert, where a code that was typed but not used earns a message.
    if (!active_codes_.contains(typed_code)) {
        fallback = &fallback_for(lower_description);
        // Counted before the lock and duplicate checks, so the summary's figure covers transfers
        // that are then skipped. A transfer with an active code of its own is not counted.
        if (control_ && fallback == &*control_)
            ++transfers_;
    }
    const QString nominal = fallback ? fallback->code : typed_code;
    if (contains_any(lower_description, currency_words))
        ++currency_rows_;
    if (period_lock_.is_locked(date)) {
        fail(row_number, QStringLiteral("date ") + format_date_for_display(date) +
                             QStringLiteral(" is in a locked period (year-end closed)"));
        return;
    }
    // A reference into the hash, which holds only while no key is added. same_day_lines is the one
    // place that adds keys, so it must not be called again before the append below.
    QVector<double>& same_day = same_day_lines(date, description);
    // With 10.00 stored, 10.004 is a duplicate and 10.02 is not. Two genuine payments with the
    // same day, text and amount also count as one, and the second is listed as skipped.
    const bool duplicate = std::any_of(same_day.cbegin(), same_day.cend(),
                                       [&](double stored) { return std::abs(stored - *amount.value) < 0.01; });
    if (duplicate) {
        duplicates_ << QStringLiteral("Row ") + QString::number(row_number) + QStringLiteral(": ") + date +
                           QStringLiteral(" - ") + echoed_cell(description) + QStringLiteral(" - ") +
                           format_amount(*amount.value);
        return;
    }
    // Tested after the duplicates, so a row the books already hold is listed as a duplicate and
    // not blamed on the inactive account.
    if (fallback && !fallback->active) {
        refuse_for_fallback(*fallback, row_number);
        return;
    }
    // An insert that fails costs only its own row: the message is listed and the import goes on.
    // The balance is written as 0, to be replaced by the recount at the end of the import.
    try {
        // One statement, with no savepoint of its own: SQLite undoes a statement that fails, with
        // what the triggers of the bank line totals wrote.
        db_.execute(QStringLiteral("INSERT INTO bank_transactions (bank_account_id, transaction_date, "
                                   "description, amount, balance, nominal_code) VALUES (?, ?, ?, ?, 0, ?)"),
                    {account_id_, date, description, *amount.value, nominal});
        // Noted only once the insert has succeeded, so a failed row neither hides a later equal
        // row nor moves the day from which balances are recounted.
        same_day.append(*amount.value);
        touched_.add(account_id_, date);
        ++imported_;
        // Imported all the same, on the default code, as the user is told.
        if (!typed_code.isEmpty() && fallback)
            fail(row_number, columns_.header_of(columns_.nominal) + QStringLiteral(" '") + echoed_cell(typed_code) +
                                 QStringLiteral("' is not an active account; imported to ") + nominal);
    } catch (const std::exception& error) {
        fail(row_number, error_text(error));
    }
}

QVector<double>& StatementImport::same_day_lines(const QString& date, const QString& description)
{
    // One query brings in all of a day's lines, sorted under their descriptions, so later rows of
    // that day need no further query.
    if (!days_read_.contains(date)) {
        days_read_.insert(date);
        db_.query_each(QStringLiteral("SELECT IFNULL(description, ''), amount FROM bank_transactions "
                                      "WHERE bank_account_id = ? AND transaction_date = ? ORDER BY id"),
                       {account_id_, date},
                       [&](const RowView& row) { existing_[line_key(date, row.text(0))].append(row.real(1)); });
    }
    // Adds an empty list when the day has no line with this description, and import_row then
    // appends to it. Descriptions are compared exactly, letter case included.
    return existing_[line_key(date, description)];
}

UserMessage StatementImport::summary() const
{
    // Works on a copy, since the entries held open for the fallback accounts are filled in here
    // while errors_ stays as it was. This has to wait for the last row, when all refused rows are
    // known.
    QStringList errors = errors_;
    for (const std::optional<FallbackAccount>& account : {suspense_, control_}) {
        if (account && account->listed_at >= 0)
            errors[account->listed_at] = account->problem();
    }
    QString text = QStringLiteral("Imported ") + QString::number(imported_) + QStringLiteral(" transaction(s).");
    if (!errors.isEmpty())
        text += QStringLiteral("\n\n") + listed_errors_text(errors);
    if (!duplicates_.isEmpty()) {
        text += QStringLiteral("\n\n⚠️ DUPLICATE WARNING: ") + QString::number(duplicates_.size()) +
                QStringLiteral(" duplicate transaction(s) detected and skipped.\n\n");
        text += (duplicates_.size() <= 10 ? QStringLiteral("Duplicate transactions:\n")
                                          : QStringLiteral("First 10 duplicates:\n")) +
                listed_items(duplicates_, 10);
        text += QStringLiteral("\n\nDuplicates are skipped to prevent duplicate entries in your records.");
    }
    if (transfers_ > 0 || currency_rows_ > 0) {
        QStringList parts;
        if (transfers_ > 0)
            parts << QString::number(transfers_) + QStringLiteral(" interbank transfer(s) detected");
        if (currency_rows_ > 0)
            parts << QString::number(currency_rows_) + QStringLiteral(" forex/currency transaction(s) detected");
        text += QStringLiteral("\n\n⚠️ WARNING: ") + parts.join(QStringLiteral(", ")) +
                QStringLiteral(".\n\nPlease manually review these transactions:\n"
                               "- Check interbank transfers are correctly posted to other bank accounts\n"
                               "- Verify forex movements and charges are properly recorded\n"
                               "- Review Bank and Cash (Control a/c) entries");
    }
    // Any message, duplicate, transfer or currency row turns the answer into a warning, even
    // though the import itself went through.
    const bool warn = !errors_.isEmpty() || !duplicates_.isEmpty() || transfers_ > 0 || currency_rows_ > 0;
    return warn ? UserMessage::warning(QStringLiteral("Import Complete"), text)
                : UserMessage::information(QStringLiteral("Import Complete"), text);
}

}  // namespace

BankImportOutcome import_bank_statement(DatabaseService& db, std::optional<qint64> account_id,
                                        const QStringList& headers, const QVector<QStringList>& rows,
                                        const ImportProgress& progress)
{
    BankImportOutcome outcome;
    if (!account_id) {
        outcome.answer(UserMessage::warning(QStringLiteral("Account Selection Required"),
                                            QStringLiteral("Please select a bank account first before importing "
                                                           "transactions.")));
        return outcome;
    }
    // Checked before the headers are read, so a missing account gets one clear message instead of
    // a failure on each row.
    if (db.query(QStringLiteral("SELECT 1 FROM bank_accounts WHERE id = ?"), {*account_id}).isEmpty()) {
        outcome.answer(UserMessage::warning(QStringLiteral("Error"), QStringLiteral("Selected account not found.")));
        return outcome;
    }
    // Declared outside the try block because StatementImport keeps a reference to it.
    const StatementColumns columns = statement_columns(headers);
    if (const std::optional<UserMessage> refusal = statement_columns_refusal(columns)) {
        outcome.answer(*refusal);
        return outcome;
    }
    // Created before the transaction opens and destroyed after it ends, as is the bulk scope
    // below, since both are declared outside the try block.
    ImportSteps steps(progress, rows.size());
    // Each line's insert keeps a journal for its triggers (the bank line totals): in memory.
    const BulkWriteScope bulk(db);
    try {
        TransactionScope scope(db);
        StatementImport statement(db, *account_id, columns);
        for (int index = 0; index < rows.size(); ++index) {
            // Returning from here leaves the scope uncommitted, which removes the inserted lines
            // and a control account created along the way.
            if (!steps.reached(index))
                return cancelled_outcome();
            statement.import_row(index, rows[index]);
        }
        if (!steps.reached(rows.size()))
            return cancelled_outcome();
        // Must run before the commit, so that lines and balances are stored together. The inserted
        // rows carry balance 0, and the recount starts at the earliest day among them: with rows
        // of 3, 1 and 2 March it starts at 1 March.
        statement.touched().recalculate_balances(db);
        scope.commit();
        outcome.imported = statement.imported();
        outcome.errors = statement.error_count();
        outcome.ok = true;
        outcome.answer(statement.summary());
    } catch (const std::exception& error) {
        outcome.imported = 0;
        outcome.answer(UserMessage::critical(QStringLiteral("Import Error"),
                                             QStringLiteral("Failed to import CSV:\n") + error_text(error)));
    }
    return outcome;
}

// Uses the same header list that import_bank_accounts reads with, so a filled-in sample is
// accepted as an accounts file.
SampleFile accounts_sample()
{
    return {QStringLiteral("banking_accounts_sample.csv"),
            account_csv_headers,
            {{QStringLiteral("Main Business Account"), QStringLiteral("12345678"), QStringLiteral("HSBC"),
              QStringLiteral("10000.00"), QStringLiteral("GBP")},
             {QStringLiteral("Savings Account"), QStringLiteral("87654321"), QStringLiteral("Barclays"),
              QStringLiteral("5000.00"), QStringLiteral("GBP")}}};
}

// Shows the Money In and Money Out pair, with one side left empty in each row, and dates in the
// day-first form that read_statement_date tries first. "Transfer" and "Forex" in the descriptions
// are among the words the import looks for, so the last row alone is enough to bring up the
// currency warning.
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
