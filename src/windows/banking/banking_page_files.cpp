// The banking page's files: imports and samples; the register's exports and the account list print
// are BankRegisterExport's.
#include "windows/banking/banking_page.h"

#include "core/error_text.h"
#include "documents/import_export.h"
#include "documents/user_interaction.h"
#include "services/banking/bank_files.h"
#include "storage/database.h"

// Moves bank data between the page and files. Exports and the printed list are passed to
// register_export_, the exports with the selected account. An import is sorted by its column
// headers into accounts or a statement, run under a progress window, and then shown and announced
// according to its kind. The samples come from the banking service and are written by the
// import/export helper.
void BankingPage::export_csv() { register_export_.export_csv(*db, selected_account_id); }

void BankingPage::export_pdf() { register_export_.export_pdf(*db, selected_account_id); }

void BankingPage::print_data() { register_export_.print_data(*db); }

void BankingPage::import_csv()
{
    if (!ensure_can_modify())
        return;
    const std::optional<CsvImport> file = ImportExportHelper::import_from_csv(QString(), this);
    if (!file)
        return;
    // The headers alone decide the kind; an unrecognised set stops here, before the progress
    // window opens or an import starts.
    const banking::BankFileKind kind = banking::bank_file_kind(file->headers);
    if (kind == banking::BankFileKind::Unknown) {
        show_user_message(this, banking::unrecognised_file_message());
        return;
    }
    ImportProgressWindow window(this);
    const banking::BankImportOutcome outcome =
        kind == banking::BankFileKind::Accounts
            ? banking::import_bank_accounts(*db, file->headers, file->rows, window.progress())
            : banking::import_bank_statement(*db, selected_account_id, file->headers, file->rows, window.progress());
    window.close();
    if (outcome.cancelled) {
        show_import_cancelled(this);
        return;
    }
    show_user_message(this, outcome.shown());
    // Only a statement refills the register, while the cards are reloaded for both kinds.
    if (kind == banking::BankFileKind::Statement)
        load_transactions();
    load_accounts();
    // Other pages hear nothing when no row was imported, though this page has already reloaded.
    if (outcome.imported == 0)
        return;
    // An account import is announced without ids; a statement names the one account it was
    // imported for.
    if (kind == banking::BankFileKind::Accounts)
        announce(BookChange::accounts);
    else if (selected_account_id)
        announce(BookChange::banking, QSet<qint64>{*selected_account_id});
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
    // Cancel is button 2, and it ends here like any other answer outside 0 and 1.
    if (chosen != 0 && chosen != 1)
        return;
    const banking::SampleFile sample = chosen == 0 ? banking::accounts_sample() : banking::transactions_sample();
    ImportExportHelper::create_sample_csv(sample.headers, sample.rows, sample.file_name, this);
}
