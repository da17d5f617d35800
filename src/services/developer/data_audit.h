#pragma once

#include <QString>
#include <QVector>

#include <optional>

class DatabaseService;

// Read-only integrity checks of the open database: journals out of balance, invoices and bills
// allocated beyond their totals, home-currency bank accounts against their ledger account, and
// profit-and-loss expenses against the ledger engine's. Dates are "YYYY-MM-DD".
namespace data_audit {

struct AuditIssue {
    QString area;
    QString severity;
    QString description;
    QString details;
    // Set for a "Banking / GL" difference only.
    std::optional<qint64> bank_id;
    QString coa_code;
    double gl_balance = 0.0;
    double bank_total_default = 0.0;
    double diff = 0.0;
};

// The company settings' default_currency, else `fallback`, else "GBP".
QString home_currency(DatabaseService& db, const QString& fallback);

// The five checks in order, each guarded on its own: a check that fails adds one "Error" issue
// in its area naming the failure, and the others still run.
QVector<AuditIssue> run_data_audit(DatabaseService& db, const QString& from_date, const QString& to_date,
                                   const QString& fallback_currency);

void check_journal_balance(DatabaseService& db, const QString& from_date, const QString& to_date,
                           QVector<AuditIssue>& issues);
void check_invoice_allocation(DatabaseService& db, const QString& from_date, const QString& to_date,
                              QVector<AuditIssue>& issues);
void check_bill_allocation(DatabaseService& db, const QString& from_date, const QString& to_date,
                           QVector<AuditIssue>& issues);
void check_bank_against_ledger(DatabaseService& db, const QString& to_date, const QString& home,
                               QVector<AuditIssue>& issues);
void check_expenses_against_ledger(DatabaseService& db, const QString& from_date, const QString& to_date,
                                   QVector<AuditIssue>& issues);

// The text of the "Banking / GL Audit Details" dialog for a bank account on `to_date`; none
// when the bank account is gone.
std::optional<QString> bank_issue_details_text(DatabaseService& db, qint64 bank_id, const QString& to_date,
                                               const QString& home);

}  // namespace data_audit
