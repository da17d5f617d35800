#pragma once

#include "core/statement.h"

#include <QDate>
#include <QString>
#include <QVector>

#include <optional>

class DatabaseService;
class EmailService;

// The supplier statement: a supplier's bills, payments and debit notes in their own figures.
namespace purchase {

// The supplier's bills (any status), payments (on account too) and debit notes (not deleted, not
// "Reversed"), each bounded by the dates given (text comparison, ends included), in date order:
// bills, then payments, then notes within a day. A failed read of one kind is printed and the
// rest still come.
QVector<statement::StatementEntry> _fetch_supplier_statement_transactions(DatabaseService& db, qint64 supplier_id,
                                                                          const std::optional<QString>& from,
                                                                          const std::optional<QString>& to);

// The sign the statement writes its figures with: the supplier's currency's, the home
// currency's when it has none.
QString supplier_statement_sign(DatabaseService& db, qint64 supplier_id);

struct SupplierStatementEmail {
    QString to_email;
    QString supplier_name;
    QString outstanding_balance;  // the sign and the final balance, as written
    QString pdf_path;
};

// Sends the statement with its PDF: the "statement" template when stored, filled with the
// supplier's name, the company name ("Company Name" when there is none), today as dd/mm/yyyy and
// the balance; otherwise "Account Statement from {company}" and the plain letter. Throws
// EmailError or DatabaseError.
void send_supplier_statement(EmailService& email, const SupplierStatementEmail& message, const QDate& today);

}  // namespace purchase
