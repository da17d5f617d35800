#pragma once

#include "core/statement.h"

#include <QDialog>
#include <QString>
#include <QVector>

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

// Fills the table, one row per statement row: the date as dd/mm/yyyy, type, number, the debit or
// else the credit (`sign` and the amount; a row without debit shows its credit, "£0.00"
// included), the balance (red below zero); and the label "Total Outstanding: {sign}{balance}"
// in bold, red below zero. The table is not editable.
void fill_statement_table(QTableWidget* table, QLabel* total_label, const QVector<statement::StatementRow>& rows,
                          const QString& sign);

// Hides the rows the search does not match; the total label stays.
void filter_statement_table(QTableWidget* table, const QVector<statement::StatementRow>& rows,
                            const QString& search_text);

// The export cells of the rows the search leaves visible, in table order.
QVector<QStringList> visible_statement_cells(const QTableWidget* table, const QVector<statement::StatementRow>& rows,
                                             const QString& sign);
