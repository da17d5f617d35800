#pragma once

#include <QString>
#include <QVector>

#include <optional>
#include <utility>

class DatabaseService;

// The customer statement's rules: its typed dates and the documents it lists, with their
// amounts in the home currency. It writes nothing.
namespace sales {

// A statement date typed as day/month/year ("/" or "-" between, blanks ignored, a two-digit year
// in this century) as "YYYY-MM-DD" text; the parts are not checked as a calendar date. None for
// empty text or anything that is not three parts.
std::optional<QString> _parse_statement_date_uk(const QString& text);

// Both fields through the former.
std::pair<std::optional<QString>, std::optional<QString>> _parse_statement_date_range(const QString& from_text,
                                                                                      const QString& to_text);

// One document of a statement. Amounts in the home currency, unrounded.
struct StatementTransaction {
    QString type;    // "Invoice", "Receipt" or "Credit Note"
    QString number;
    QString date;    // as stored, "YYYY-MM-DD"
    // An invoice's total (positive) or a credit note's (negative); 0 for a receipt.
    double amount = 0.0;
    // A receipt's amount; 0 for the others.
    double payment = 0.0;
    QString due_date;  // invoices only
};

// Every invoice (whatever its status), receipt (on account too) and credit note (neither
// "Reversed" nor deleted; drafts listed) of the customer, a note also when it is attached to the
// customer's invoice but stored under another customer or none; limited to the dates when both
// are given. Sorted by date, invoices before receipts before notes on one day. Invoices and
// receipts convert at their posting rate (the stored rate, else when it is 1.0 the newest stored
// rate on or before their date, else unconverted); a linked credit note at its invoice's posting
// rate, an unlinked one at its currency's rate of its date (unconverted without one). Three
// queries and one rate cache; a kind that cannot be read is told on the console and left out.
QVector<StatementTransaction> _fetch_customer_statement_transactions(DatabaseService& db, qint64 customer_id,
                                                                    const std::optional<QString>& from_date,
                                                                    const std::optional<QString>& to_date);

}  // namespace sales
