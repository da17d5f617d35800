/*
 * Builds the statement window and supplies the free functions that work on it: reloading by date,
 * filling the table, hiding rows by search text, and exporting to CSV or PDF. The statement rows
 * are held by the caller and passed in each time; table row r always stands for rows.at(r), and
 * the filter and the CSV export depend on that. A search only hides table rows, and the CSV export
 * then leaves the hidden ones out.
 */
#include "widgets/statement_dialog.h"

#include "core/console.h"
#include "core/dates.h"
#include "core/error_text.h"
#include "core/file_paths.h"
#include "documents/import_export.h"
#include "documents/user_interaction.h"

#include <QBrush>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

StatementDialog::StatementDialog(const QString& title, const QString& heading, bool with_email, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(title);
    resize(1000, 800);
    auto* layout = new QVBoxLayout(this);
    auto* heading_label = new QLabel(heading);
    // Plain text keeps a heading with characters such as < from being read as markup.
    heading_label->setTextFormat(Qt::PlainText);
    heading_label->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold;"));
    layout->addWidget(heading_label);

    auto* dates = new QHBoxLayout;
    dates->addWidget(new QLabel(QStringLiteral("Date Range:")));
    // Adds a label and its input to the date line and hands back the input; the layout gives both
    // their parent later.
    const auto date_field = [&](const QString& label) {
        dates->addWidget(new QLabel(label));
        auto* field = new QLineEdit;
        field->setPlaceholderText(QStringLiteral("DD/MM/YYYY or leave blank"));
        field->setMaximumWidth(150);
        dates->addWidget(field);
        return field;
    };
    from_input = date_field(QStringLiteral("From (DD/MM/YYYY):"));
    to_input = date_field(QStringLiteral("To (DD/MM/YYYY):"));
    apply_btn = new QPushButton(QStringLiteral("Apply"));
    clear_dates_btn = new QPushButton(QStringLiteral("Clear dates"));
    clear_dates_btn->setToolTip(QStringLiteral("Clear date range and show full statement"));
    dates->addWidget(apply_btn);
    dates->addWidget(clear_dates_btn);
    dates->addStretch();
    layout->addLayout(dates);

    auto* search = new QHBoxLayout;
    search->addWidget(new QLabel(QStringLiteral("Search:")));
    search_input = new QLineEdit;
    search_input->setPlaceholderText(QStringLiteral("Search transactions..."));
    search->addWidget(search_input);
    clear_search_btn = new QPushButton(QStringLiteral("Clear"));
    clear_search_btn->setMaximumWidth(60);
    // Clearing the text emits textChanged, so the filter connected in connect_statement_reload
    // runs again and the hidden rows return.
    connect(clear_search_btn, &QPushButton::clicked, search_input, &QLineEdit::clear);
    search->addWidget(clear_search_btn);
    export_csv_btn = new QPushButton(QStringLiteral("📥 Export CSV"));
    export_pdf_btn = new QPushButton(QStringLiteral("📄 Export PDF"));
    search->addWidget(export_csv_btn);
    search->addWidget(export_pdf_btn);
    // Without with_email no button is made and email_btn isn't assigned here.
    if (with_email) {
        email_btn = new QPushButton(QStringLiteral("📧 Email"));
        search->addWidget(email_btn);
    }
    layout->addLayout(search);

    // fill_statement_table writes its cells by position, so the order of statement_headers must
    // match the order of its cells list.
    table = new QTableWidget(0, statement::statement_headers.size());
    table->setHorizontalHeaderLabels(statement::statement_headers);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(table);

    total_label = new QLabel;
    total_label->setTextFormat(Qt::PlainText);
    layout->addWidget(total_label);
    close_btn = new QPushButton(QStringLiteral("Close"));
    connect(close_btn, &QPushButton::clicked, this, &QDialog::accept);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(close_btn);
    layout->addLayout(bottom);
}

// Both callbacks are copied into the connections, while the dialog is held by reference. The
// dialog is also the context object of each connection, so none of them can run after it is
// destroyed.
void connect_statement_reload(StatementDialog& dialog, const std::function<void(const statement::DateRange&)>& refill,
                              const std::function<void()>& filter)
{
    const auto reload = [&dialog, refill, filter](bool clear_dates) {
        if (clear_dates) {
            dialog.from_input->clear();
            dialog.to_input->clear();
        }
        refill(statement::parse_statement_date_range(dialog.from_input->text(), dialog.to_input->text()));
        // Runs after the refill so that the search text still in the box is applied to the new
        // rows.
        filter();
    };
    QObject::connect(dialog.apply_btn, &QPushButton::clicked, &dialog, [reload] { reload(false); });
    QObject::connect(dialog.clear_dates_btn, &QPushButton::clicked, &dialog, [reload] { reload(true); });
    // Typing only filters the rows already loaded; the dates are read again just by the two
    // buttons.
    QObject::connect(dialog.search_input, &QLineEdit::textChanged, &dialog, filter);
}

// The rule decides what the credit column shows. For a row with debit 0 and credit 0,
// DebitElseCredit prints the zero credit and EachAboveZero leaves both cells empty. With debit 50
// and credit 20, DebitElseCredit shows only the debit and EachAboveZero shows both.
void fill_statement_table(QTableWidget* table, QLabel* total_label, const QVector<statement::StatementRow>& rows,
                          const QString& sign, StatementCells cells_rule)
{
    table->setUpdatesEnabled(false);
    // Going through 0 drops the old items and the hidden marks of an earlier search, which would
    // otherwise stay on rows that now hold other data.
    table->setRowCount(0);
    table->setRowCount(rows.size());
    for (int r = 0; r < rows.size(); ++r) {
        const statement::StatementRow& row = rows.at(r);
        const bool debit = row.debit > 0;
        const bool credit = cells_rule == StatementCells::DebitElseCredit ? !debit : row.credit > 0;
        const QStringList cells = {format_date_for_display(row.date),
                                   row.type,
                                   row.number,
                                   debit ? statement::statement_money(sign, row.debit) : QString(),
                                   credit ? statement::statement_money(sign, row.credit) : QString(),
                                   statement::statement_money(sign, row.balance)};
        // The table takes ownership of each item.
        for (int c = 0; c < cells.size(); ++c)
            table->setItem(r, c, new QTableWidgetItem(cells.at(c)));
        // Column 4 is the credit cell; it turns green only under this rule, for a row with note
        // set and a credit shown.
        if (cells_rule == StatementCells::EachAboveZero && row.note && credit)
            table->item(r, 4)->setForeground(QBrush(Qt::darkGreen));
        if (row.balance < 0)
            table->item(r, 5)->setForeground(QBrush(Qt::red));
    }
    table->setUpdatesEnabled(true);
    table->resizeColumnsToContents();
    // Read from the last row, not summed, so the rows must come in the order of their running
    // balance. Balances of 100, 60 and -20 give a total of -20, shown in red; no rows give 0.
    const double balance = rows.isEmpty() ? 0.0 : rows.last().balance;
    total_label->setText(QStringLiteral("Total Outstanding: ") + statement::statement_money(sign, balance));
    total_label->setStyleSheet(balance < 0 ? QStringLiteral("font-weight: bold; color: red;")
                                           : QStringLiteral("font-weight: bold;"));
}

void filter_statement_table(QTableWidget* table, const QVector<statement::StatementRow>& rows,
                            const QString& search_text)
{
    // Stopping at the shorter of the two keeps a table not yet filled from these rows from being
    // indexed past its end.
    for (int r = 0; r < rows.size() && r < table->rowCount(); ++r)
        table->setRowHidden(r, !statement::statement_row_matches(rows.at(r), search_text));
}

// The cells are made afresh from the rows, not copied from the table's text; the table is asked
// only which rows are hidden.
QVector<QStringList> visible_statement_cells(const QTableWidget* table, const QVector<statement::StatementRow>& rows,
                                             const QString& sign)
{
    QVector<QStringList> cells;
    for (int r = 0; r < rows.size() && r < table->rowCount(); ++r) {
        if (!table->isRowHidden(r))
            cells.append(statement::statement_export_cells(rows.at(r), sign));
    }
    return cells;
}

// Checks that there is a filled dialog, collects the visible rows, asks for a path and writes the
// file. The whole run sits in one try block, so a std::exception from any step is printed to the
// console and shown to the user instead of reaching the caller.
void export_statement_csv_file(QWidget* parent, const StatementDialog* dialog, bool filled,
                               const QVector<statement::StatementRow>& rows, const QString& sign,
                               const QString& party_code)
{
    try {
        if (!dialog || !filled) {
            user_interaction().warning(parent, QStringLiteral("Error"), QStringLiteral("No statement data to export."));
            return;
        }
        // Collected before the path is asked for, so a search that hides every row ends in a
        // warning and not in a save dialog.
        const QVector<QStringList> cells = visible_statement_cells(dialog->table, rows, sign);
        if (cells.isEmpty()) {
            user_interaction().warning(parent, QStringLiteral("Export"), QStringLiteral("No data to export."));
            return;
        }
        const QString path = user_interaction().ask_save_path(
            parent, QStringLiteral("Export Statement to CSV"),
            QStringLiteral("Statement_") + safe_file_name_part(party_code) + QStringLiteral(".csv"),
            QStringLiteral("CSV Files (*.csv);;All Files (*)"));
        // An empty path means the user cancelled, which ends the export without a message.
        if (path.isEmpty())
            return;
        TableRows table_rows;
        // The CSV writer takes rows of QVariant, so each text cell is wrapped, in the same order
        // as the headers.
        for (const QStringList& row : cells) {
            QVariantList values;
            for (const QString& cell : row)
                values.append(cell);
            table_rows.append(values);
        }
        ImportExportHelper::export_to_csv(table_rows, statement::statement_headers, path, parent);
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error exporting statement CSV: ") + error_text(error));
        user_interaction().critical(parent, QStringLiteral("Export Error"),
                                    QStringLiteral("Failed to export CSV:\n") + error_text(error));
    }
}

// The caller's build function does the writing and gets the final path. It has to report failure
// by throwing a std::exception, because a normal return leads straight to the success message.
void export_statement_pdf_file(QWidget* parent, bool filled, const QString& party_code,
                               const std::function<void(const QString& path)>& build)
{
    try {
        if (!filled) {
            user_interaction().warning(parent, QStringLiteral("Error"), QStringLiteral("No statement data to export."));
            return;
        }
        const QString chosen = user_interaction().ask_save_path(
            parent, QStringLiteral("Export Statement to PDF"),
            QStringLiteral("Statement_") + safe_file_name_part(party_code) + QStringLiteral(".pdf"),
            QStringLiteral("PDF Files (*.pdf);;All Files (*)"));
        if (chosen.isEmpty())
            return;
        // Settled once here, so that the file built and the path named in the message are the
        // same.
        const QString path = with_pdf_extension(chosen);
        build(path);
        user_interaction().information(parent, QStringLiteral("Success"),
                                       QStringLiteral("Statement exported to PDF:\n") + path);
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error exporting statement PDF: ") + error_text(error));
        user_interaction().critical(parent, QStringLiteral("PDF Export Error"),
                                    QStringLiteral("Failed to export PDF:\n") + error_text(error));
    }
}
