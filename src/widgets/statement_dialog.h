#pragma once

#include "core/statement.h"

#include <QDialog>
#include <QString>
#include <QVector>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

// The modal statement of one customer or supplier, as both ledgers show it (1000 × 800): the
// heading, the date range row, the search row with the export buttons (the e-mail button only
// when the party has an address), the six-column table, the total label and "Close". The page
// connects the buttons and fills the table.
class StatementDialog : public QDialog {
    Q_OBJECT
public:
    StatementDialog(const QString& title, const QString& heading, bool with_email, QWidget* parent = nullptr);

    QLineEdit* from_input = nullptr;
    QLineEdit* to_input = nullptr;
    QPushButton* apply_btn = nullptr;
    QPushButton* clear_dates_btn = nullptr;
    QLineEdit* search_input = nullptr;
    QPushButton* clear_search_btn = nullptr;
    QPushButton* export_csv_btn = nullptr;
    QPushButton* export_pdf_btn = nullptr;
    QPushButton* email_btn = nullptr;  // null without an address
    QTableWidget* table = nullptr;
    QLabel* total_label = nullptr;
    QPushButton* close_btn = nullptr;
};

// Apply refills for the typed range, "Clear dates" empties both fields first and refills for
// everything; each refill and each change of the search text then runs `filter`.
void connect_statement_reload(StatementDialog& dialog, const std::function<void(const statement::DateRange&)>& refill,
                              const std::function<void()>& filter);

// How a row's debit and credit cells read. The supplier statement writes the debit or else the
// credit, so a zero bill shows "£0.00" as its credit; the customer statement writes each only
// when above zero, and a credit that holds a note's amount in dark green.
enum class StatementCells { DebitElseCredit, EachAboveZero };

// Fills the table, one row per statement row: the date as dd/mm/yyyy, type, number, debit and
// credit (`sign` and the amount, as `cells` says), the balance (red below zero); and the label
// "Total Outstanding: {sign}{balance}" in bold, red below zero. The table is not editable.
void fill_statement_table(QTableWidget* table, QLabel* total_label, const QVector<statement::StatementRow>& rows,
                          const QString& sign, StatementCells cells = StatementCells::DebitElseCredit);

// Hides the rows the search does not match; the total label stays.
void filter_statement_table(QTableWidget* table, const QVector<statement::StatementRow>& rows,
                            const QString& search_text);

// The export cells of the rows the search leaves visible, in table order.
QVector<QStringList> visible_statement_cells(const QTableWidget* table, const QVector<statement::StatementRow>& rows,
                                             const QString& sign);

// The dialog's "📥 Export CSV": "No statement data to export." when nothing was filled, "No data to
// export." when the search hides every row, else the save dialog ("Statement_{code}.csv") and the
// shared CSV writer with its own messages; any other failure "Export Error".
void export_statement_csv_file(QWidget* parent, const StatementDialog* dialog, bool filled,
                               const QVector<statement::StatementRow>& rows, const QString& sign,
                               const QString& party_code);

// The dialog's "📄 Export PDF": the same first check, the save dialog ("Statement_{code}.pdf",
// ".pdf" added when missing), `build` writing the file, then "Success"; a failure "PDF Export Error".
void export_statement_pdf_file(QWidget* parent, bool filled, const QString& party_code,
                               const std::function<void(const QString& path)>& build);
