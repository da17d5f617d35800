#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

// Account statements of both ledgers (a customer's, a supplier's): the typed date range, the
// running balance over the documents, the search and the cells the exports write. The ledgers
// fetch their own documents; the rest is the same for both.
namespace statement {

// A statement bound typed day first: blanks dropped, split at "/" (at "-" when there is none),
// three parts or none; day and month padded to two digits, a two-digit year put in this century.
// The parts are not checked further (31/02/2024 gives "2024-02-31"): bounds compare as text.
std::optional<QString> parse_statement_date_uk(const QString& text);

struct DateRange {
    std::optional<QString> from;
    std::optional<QString> to;
};
DateRange parse_statement_date_range(const QString& from_text, const QString& to_text);

// One document of a statement, in its own figures: `amount` above zero owes (a bill, an
// invoice), below zero lowers what is owed (a note); `payment` above zero is money paid.
struct StatementEntry {
    QString type;
    QString number;
    QString date;  // "YYYY-MM-DD"
    double amount = 0.0;
    double payment = 0.0;
};

// Orders by date text, keeping the given order among equal dates (documents, then payments,
// then notes, as the ledgers gather them).
void sort_statement_entries(QVector<StatementEntry>& entries);

// One line of the statement as shown, each figure to pennies, with the running balance of the
// figures shown after it (from 0.00).
struct StatementRow {
    int row = 0;
    QString date;  // "YYYY-MM-DD"
    QString type;
    QString number;
    double debit = 0.0;
    double credit = 0.0;
    double balance = 0.0;
    // The credit holds a note's amount (a customer statement shows it in green).
    bool note = false;
};
QVector<StatementRow> statement_rows(const QVector<StatementEntry>& entries);

// The search matches the stored date, type, number and the amounts with or without thousands
// separators, letter case and commas ignored; an empty search matches every row.
bool statement_row_matches(const StatementRow& row, const QString& search_text);

inline const QStringList statement_headers = {QStringLiteral("Date"),  QStringLiteral("Type"),
                                              QStringLiteral("Number"), QStringLiteral("Debit"),
                                              QStringLiteral("Credit"), QStringLiteral("Balance")};

// `sign` and the amount with thousands separators, two decimals; a minus after the sign.
QString statement_money(const QString& sign, double amount);

// The six cells the CSV and the PDF write: the stored date, type, number, debit and credit
// (empty when zero) and balance.
QStringList statement_export_cells(const StatementRow& row, const QString& sign);

}  // namespace statement
