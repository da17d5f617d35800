/*
 * Turns banking data into a CSV, a PDF or a printout, with the banking service building the
 * content and ImportExportHelper delivering it. Both exports take the same path: build the data,
 * stop with a message on an exception or a refusal, then hand the result over. CSV adds a
 * confirmation step in between, while printing covers the accounts as a whole and does its own
 * check for an empty list.
 */
#include "windows/banking/bank_register_export.h"

#include "core/error_text.h"
#include "documents/import_export.h"
#include "documents/user_interaction.h"
#include "services/banking/bank_files.h"
#include "storage/database.h"
#include "windows/banking/bank_labels.h"

#include <optional>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

void BankRegisterExport::export_csv(DatabaseService& db, std::optional<qint64> account_id)
{
    // Declared outside the try because the refusal check, the confirmation and the export below
    // all use it.
    banking::BankCsvExport data;
    try {
        data = banking::build_csv_export(db, account_id);
    } catch (const std::exception& error) {
        user_interaction().critical(parent_, QStringLiteral("Export Error"),
                                    QStringLiteral("Failed to export CSV:\n") + error_text(error));
        return;
    }
    // A refusal is an expected answer rather than an error, so it arrives as a message inside the
    // result and is tested before any other field is used.
    if (data.refusal) {
        show_user_message(parent_, *data.refusal);
        return;
    }
    // Declining ends the export here, before the helper is called.
    if (_confirm_csv_export(data))
        ImportExportHelper::export_to_csv(data.lines, std::nullopt, QString(), parent_);
}

bool BankRegisterExport::_confirm_csv_export(const banking::BankCsvExport& data)
{
    // The dialog lives on the stack and owns its widgets and layouts, so they all go when this
    // function returns.
    QDialog dialog(parent_);
    dialog.setWindowTitle(QStringLiteral("Export Banking Data"));
    dialog.setModal(true);
    dialog.resize(450, 200);
    auto* layout = new QVBoxLayout(&dialog);
    // The company name and account line are stored text, hence the plain labels; the count below
    // is built from fixed words and a number.
    layout->addWidget(
        bank_plain_label(data.company_name, &dialog, QStringLiteral("font-weight: bold; font-size: 14px;")));
    layout->addWidget(bank_plain_label(data.account_line, &dialog, QStringLiteral("color: #7f8c8d; font-size: 11px;")));
    auto* count = new QLabel(QStringLiteral("Export ") + QString::number(data.transaction_count) +
                                 QStringLiteral(" transactions?"),
                             &dialog);
    count->setStyleSheet(QStringLiteral("font-weight: bold;"));
    layout->addWidget(count);
    layout->addStretch(1);
    auto* buttons = new QHBoxLayout();
    auto* export_button = new QPushButton(QStringLiteral("📊 Export Transactions to CSV"), &dialog);
    export_button->setStyleSheet(QStringLiteral("QPushButton { background-color: #27ae60; color: white; border: none; "
                                                "border-radius: 4px; padding: 8px 16px; font-weight: bold; }"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), &dialog);
    cancel->setStyleSheet(QStringLiteral("QPushButton { background-color: #95a5a6; color: white; border: none; "
                                         "border-radius: 4px; padding: 8px 16px; }"));
    buttons->addWidget(export_button);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    QObject::connect(export_button, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    // exec() blocks until a button is pressed; closing the window or pressing Escape also rejects,
    // so only the export button gives true.
    return dialog.exec() == QDialog::Accepted;
}

void BankRegisterExport::export_pdf(DatabaseService& db, std::optional<qint64> account_id)
{
    banking::BankPdfExport data;
    try {
        data = banking::build_pdf_export(db, account_id);
    } catch (const std::exception& error) {
        user_interaction().critical(parent_, QStringLiteral("Export Error"),
                                    QStringLiteral("Failed to export PDF:\n") + error_text(error));
        return;
    }
    if (data.refusal) {
        show_user_message(parent_, *data.refusal);
        return;
    }
    ImportExportHelper::export_to_pdf(data.rows, data.headers, data.title, QString(), parent_);
}

void BankRegisterExport::print_data(DatabaseService& db)
{
    // The try spans the helper call too, so an exception from reading, from building the rows or
    // from printing ends in the same "Print Error" box.
    try {
        const banking::BankingData data = banking::get_banking_data(db);
        // Checked before the helper is called, so an empty account list gives a warning instead of
        // a page with headers alone.
        if (data.accounts.isEmpty()) {
            user_interaction().warning(parent_, QStringLiteral("Print"), QStringLiteral("No accounts to print."));
            return;
        }
        ImportExportHelper::print_data(banking::account_print_rows(data), banking::account_csv_headers,
                                       QStringLiteral("Banking - Accounts"), parent_);
    } catch (const std::exception& error) {
        user_interaction().critical(parent_, QStringLiteral("Print Error"),
                                    QStringLiteral("Failed to print:\n") + error_text(error));
    }
}
