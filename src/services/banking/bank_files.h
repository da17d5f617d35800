#pragma once

#include "core/import_checks.h"
#include "documents/import_export.h"
#include "documents/user_interaction.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

class DatabaseService;

// The banking page's files: the register of an account as CSV and PDF, the account list to
// print, the import of bank accounts and of bank statements, and the two sample files.
namespace banking {

// "My Company" when the company has no name or it cannot be read.
QString export_company_name(DatabaseService& db);

struct BankCsvExport {
    // Why there is nothing to export; none when there is.
    std::optional<UserMessage> refusal;
    QString company_name;
    // "Current | Barclays | A/C: 123"
    QString account_line;
    // Lines 1 to 4, the header and the transactions, newest first.
    TableRows lines;
    int transaction_count = 0;
};
BankCsvExport build_csv_export(DatabaseService& db, std::optional<qint64> account_id);

struct BankPdfExport {
    std::optional<UserMessage> refusal;
    QString title;
    QStringList headers;
    TableRows rows;
};
BankPdfExport build_pdf_export(DatabaseService& db, std::optional<qint64> account_id);

// Every bank account (name) and every bank line with its account (newest first).
struct BankingData {
    TableRows accounts;  // name, account number, bank name, opening balance, currency
    TableRows transactions;  // date, description, amount, balance, nominal code, account, currency
};
BankingData get_banking_data(DatabaseService& db);
// The accounts file's columns, which "Banking - Accounts" prints too.
inline const QStringList account_csv_headers = {QStringLiteral("Name"), QStringLiteral("Account Number"),
                                                QStringLiteral("Bank"), QStringLiteral("Balance"),
                                                QStringLiteral("Currency")};
// The rows "Banking - Accounts" prints, in those columns.
TableRows account_print_rows(const BankingData& data);

// An accounts file names "Name" and "Account Number"; a statement "Date", "Transaction Date" or
// "Description"; compared as every import compares headers (csv_columns.h).
enum class BankFileKind { Accounts, Statement, Unknown };
BankFileKind bank_file_kind(const QStringList& headers);
// "CSV format not recognized." with the two expected layouts.
UserMessage unrecognised_file_message();

// A statement date in the first form that fits: d/m/yyyy or d/m/yy, yyyy-m-d, d-m-yyyy or
// d-m-yy, m/d/yyyy or m/d/yy (a two-digit year is the year nearest today); "YYYY-MM-DD", or empty
// when none fits.
QString read_statement_date(const QString& text);

// "Import Complete" (a warning icon when the statement import refused rows, found duplicates or
// rows to review) with the first refused rows and why, `ok` once the file was gone through; or
// why nothing was imported.
struct BankImportOutcome : ShownResult {
    int imported = 0;
    int errors = 0;
    // The user stopped the import: nothing was written and there is no message.
    bool cancelled = false;
};

// The five columns of account_csv_headers are found by the header row's names; a file lacking one
// or naming one twice is refused ("Import Error") before any row. Each row that reaches them all
// and has a name becomes a bank account with its own Bank & Cash code and chart account, as the
// account dialog gives them; a row that cannot be read, or finds no free code, is an error, and so
// is an account the books already hold or the file names twice: by name, or by bank and account
// number (letter case and blanks around ignored). Each row on its own, in one transaction for the
// file; nothing when `progress` stops it. Names and bank names of at most 255 characters, account
// numbers of 50.
BankImportOutcome import_bank_accounts(DatabaseService& db, const QStringList& headers,
                                       const QVector<QStringList>& rows, const ImportProgress& progress = {});

// The statement's columns are found by their headers, each under its own name or a bank's (Date,
// Transaction Date, Trans Date; Description, Desc, Details, Narration, Memo; ...), the first of
// those the file has; a file naming that one twice is refused before any row.
// The statement rows into the account, in one transaction with a savepoint per row (a failing
// row is listed and undone alone); duplicates (same day, description and amount within 0.01)
// are skipped, rows of the same file included; the stored balances are recomputed at the end.
// Amounts come as one signed column ("Amount", brackets for negatives) or as money in and out
// (both, or either alone); a row must move money, at most 999,999,999.99. A date more than a
// year after today and a description of more than 1,000 characters are refused. Nothing is
// written when `progress` stops it.
BankImportOutcome import_bank_statement(DatabaseService& db, std::optional<qint64> account_id,
                                        const QStringList& headers, const QVector<QStringList>& rows,
                                        const ImportProgress& progress = {});

struct SampleFile {
    QString file_name;
    QStringList headers;
    TableRows rows;
};
SampleFile accounts_sample();
SampleFile transactions_sample();

}  // namespace banking
