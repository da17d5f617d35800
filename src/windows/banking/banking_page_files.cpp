// The banking page's files: register exports, imports, samples and the account list print.
#include "windows/banking/banking_page.h"

#include "core/console.h"
#include "core/error_text.h"
#include "documents/import_export.h"
#include "documents/user_interaction.h"
#include "services/banking/bank_files.h"
#include "storage/database.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

void BankingPage::export_csv()
{
    banking::BankCsvExport data;
    try {
        data = banking::build_csv_export(*db, selected_account_id);
    } catch (const std::exception& error) {
        user_interaction().critical(this, QStringLiteral("Export Error"),
                                    QStringLiteral("Failed to export CSV:\n") + error_text(error));
        return;
    }
    if (data.refusal) {
        show_user_message(this, *data.refusal);
        return;
    }
    QDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("Export Banking Data"));
    dialog.setModal(true);
    dialog.resize(450, 200);
    auto* layout = new QVBoxLayout(&dialog);
    auto* company = new QLabel(data.company_name, &dialog);
    company->setTextFormat(Qt::PlainText);
    company->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 14px;"));
    layout->addWidget(company);
    auto* account = new QLabel(data.account_line, &dialog);
    account->setTextFormat(Qt::PlainText);
    account->setStyleSheet(QStringLiteral("color: #7f8c8d; font-size: 11px;"));
    layout->addWidget(account);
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
    connect(export_button, &QPushButton::clicked, &dialog, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    const int answer = dialog.exec();
    if (answer != QDialog::Accepted)
        return;
    ImportExportHelper::export_to_csv(data.lines, std::nullopt, QString(), this);
}

void BankingPage::export_pdf()
{
    banking::BankPdfExport data;
    try {
        data = banking::build_pdf_export(*db, selected_account_id);
    } catch (const std::exception& error) {
        user_interaction().critical(this, QStringLiteral("Export Error"),
                                    QStringLiteral("Failed to export PDF:\n") + error_text(error));
        return;
    }
    if (data.refusal) {
        show_user_message(this, *data.refusal);
        return;
    }
    ImportExportHelper::export_to_pdf(data.rows, data.headers, data.title, QString(), this);
}

void BankingPage::print_data()
{
    try {
        const banking::BankingData data = banking::get_banking_data(*db);
        if (data.accounts.isEmpty()) {
            user_interaction().warning(this, QStringLiteral("Print"), QStringLiteral("No accounts to print."));
            return;
        }
        ImportExportHelper::print_data(banking::account_print_rows(data), banking::account_print_headers,
                                       QStringLiteral("Banking - Accounts"), this);
    } catch (const std::exception& error) {
        user_interaction().critical(this, QStringLiteral("Print Error"),
                                    QStringLiteral("Failed to print:\n") + error_text(error));
    }
}

void BankingPage::import_csv()
{
    if (!ensure_can_modify())
        return;
    const std::optional<CsvImport> file = ImportExportHelper::import_from_csv(QString(), this);
    if (!file)
        return;
    const banking::BankFileKind kind = banking::bank_file_kind(file->headers);
    if (kind == banking::BankFileKind::Unknown) {
        show_user_message(this, banking::unrecognised_file_message());
        return;
    }
    ImportProgressWindow window(this);
    const banking::BankImportOutcome outcome =
        kind == banking::BankFileKind::Accounts
            ? banking::import_bank_accounts(*db, file->rows, window.progress())
            : banking::import_bank_statement(*db, selected_account_id, file->headers, file->rows, window.progress());
    window.close();
    if (outcome.cancelled) {
        show_import_cancelled(this);
        return;
    }
    show_user_message(this, outcome.message);
    if (kind == banking::BankFileKind::Statement)
        load_transactions();
    load_accounts();
}

void BankingPage::download_sample_csv()
{
    ChoiceMessage choice;
    choice.title = QStringLiteral("Download Sample CSV");
    choice.text = QStringLiteral("Choose CSV template type:");
    choice.buttons = {{QStringLiteral("Account Template"), QString()},
                      {QStringLiteral("Transaction Template"), QString()},
                      {QStringLiteral("Cancel"), QString()}};
    choice.default_button = 0;
    choice.escape_button = 2;
    const int chosen = user_interaction().ask_choice(this, choice);
    if (chosen != 0 && chosen != 1)
        return;
    const banking::SampleFile sample = chosen == 0 ? banking::accounts_sample() : banking::transactions_sample();
    ImportExportHelper::create_sample_csv(sample.headers, sample.rows, sample.file_name, this);
}
