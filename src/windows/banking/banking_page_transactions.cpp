// Entering and editing bank lines: the transaction dialog and its save.
#include "windows/banking/banking_page.h"

#include "core/console.h"
#include "core/error_text.h"
#include "documents/user_interaction.h"
#include "services/bank_transactions/bank_transaction_save.h"
#include "services/banking/bank_transaction_form.h"
#include "storage/database.h"
#include "windows/banking/bank_transaction_dialog.h"

// Loads all the dialog needs before it opens, then lets the save callback write the line while the
// dialog is still up. A transaction means editing that line and an empty optional means a new one.
// Either way an account must be selected first, since its header supplies the currency and its id
// is where the line is saved.
void BankingPage::show_add_transaction_dialog(const std::optional<Record>& transaction)
{
    if (!selected_account_id) {
        user_interaction().warning(this, QStringLiteral("No Account Selected"),
                                   QStringLiteral("Please select a bank account first."));
        return;
    }
    // Copied out of the optional so that the account whose header is loaded here is also the one
    // save writes to, even if the page's selection changes meanwhile.
    const qint64 account_id = *selected_account_id;
    std::optional<banking::BankAccountHeader> header;
    QVector<NominalAccount> nominal_accounts;
    QString rate_note;
    try {
        header = banking::load_bank_account_header(*db, account_id);
        // The dialog takes *header further down, so a missing account has to end the call here.
        if (!header) {
            user_interaction().warning(this, QStringLiteral("Error"), QStringLiteral("Could not find account information."));
            return;
        }
        nominal_accounts = banking::offered_nominal_accounts(*db);
        // Only an existing line has a description to look up a rate note from; for a new one the
        // note stays empty.
        if (transaction)
            rate_note = banking::exchange_rate_note(*db, header->currency,
                                                    transaction->value(QStringLiteral("description")).toString());
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error initializing transaction dialog: ") + error_text(error));
        user_interaction().critical(this, QStringLiteral("Error"),
                                    QStringLiteral("An error occurred while initializing the dialog:\n\n") +
                                        error_text(error));
        return;
    }

    // Both are filled by save through references and read after the dialog has closed. They are
    // declared before the dialog, so they outlive the callback it is given.
    UserMessage saved_message;
    banking::BankWriteReach reach;
    // Returns true only once the line has been written. Each refusal, declined question or error
    // returns false and leaves saved_message and reach untouched. The steps run in a fixed order:
    // permission, plan, refusal, confirmation, write.
    auto save = [this, account_id, &saved_message, &reach](banking::BankTransactionInput input) {
        if (!ensure_can_modify())
            return false;
        // The account comes from the page and replaces whatever the input carried.
        input.bank_account_id = account_id;
        banking::BankTransactionPlan plan;
        try {
            plan = banking::plan_bank_transaction(*db, input);
        } catch (const std::exception& error) {
            console::print(QStringLiteral("Error processing transaction: ") + error_text(error));
            user_interaction().critical(this, QStringLiteral("Error"),
                                        QStringLiteral("An error occurred while processing transaction:\n") +
                                            error_text(error));
            return false;
        }
        // A refusal ends the attempt before the user is asked to confirm anything, so the question
        // below appears only for a plan that can go ahead.
        if (plan.refusal) {
            show_user_message(this, *plan.refusal);
            return false;
        }
        // An empty confirmation means there is nothing to ask. No is the preset answer, and
        // anything but Yes stops the save before save_bank_transaction is called.
        if (!plan.confirmation.isEmpty() &&
            user_interaction().ask_warning_question(this, QStringLiteral("Linked Transaction Warning"),
                                                    plan.confirmation,
                                                    UserInteraction::Answer::No) != UserInteraction::Answer::Yes)
            return false;
        const banking::BankTransactionOutcome outcome = banking::save_bank_transaction(*db, plan);
        if (!outcome.ok) {
            console::print(outcome.message);
            show_user_message(this, outcome.shown());
            return false;
        }
        // The message is kept rather than shown here, so that it appears after the dialog has
        // closed and the lists have been reloaded.
        saved_message = outcome.shown();
        reach = banking::save_reach(plan, outcome);
        return true;
    };
    BankTransactionDialog dialog(*header, nominal_accounts, transaction, rate_note, save, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The page reloads its own lists, because BasePage ignores a change whose source is the page
    // itself. The balances and lines are thus current before other pages are told and the message
    // appears.
    load_transactions();
    load_accounts();
    _announce_write(reach);
    show_user_message(this, saved_message);
}

// Reads the line afresh by its id and passes it to show_add_transaction_dialog, which still
// requires a selected account. Ids of zero or below are turned away without a query.
void BankingPage::edit_transaction_by_id(qint64 trans_id)
{
    if (trans_id <= 0) {
        user_interaction().warning(this, QStringLiteral("Error"), QStringLiteral("No transaction ID provided."));
        return;
    }
    try {
        // The LEFT JOIN keeps a line whose nominal_code is empty or absent from the chart;
        // nominal_name is then null. An inner join would drop such a line and report it as not
        // found.
        const Records rows = db->query(
            QStringLiteral("SELECT t.*, c.name AS nominal_name FROM bank_transactions t "
                           "LEFT JOIN chart_of_accounts c ON c.code = t.nominal_code WHERE t.id = ?"),
            {trans_id});
        if (rows.isEmpty()) {
            user_interaction().warning(this, QStringLiteral("Error"),
                                       QStringLiteral("Transaction with ID ") + QString::number(trans_id) +
                                           QStringLiteral(" not found."));
            return;
        }
        show_add_transaction_dialog(rows.first());
    } catch (const std::exception& error) {
        user_interaction().critical(this, QStringLiteral("Error"),
                                    QStringLiteral("An error occurred while opening the edit dialog:\n\n") +
                                        error_text(error));
    }
}

// The counterpart of edit_transaction_by_id for a caller that already holds the record: nothing is
// read again, so the dialog shows the values as passed in. The record must be non-empty and carry
// an id field.
void BankingPage::edit_transaction(const Record& transaction)
{
    if (transaction.isEmpty()) {
        user_interaction().warning(this, QStringLiteral("Error"), QStringLiteral("No transaction data provided."));
        return;
    }
    if (!transaction.contains(QStringLiteral("id"))) {
        user_interaction().warning(this, QStringLiteral("Error"),
                                   QStringLiteral("Transaction data is missing required information."));
        return;
    }
    try {
        show_add_transaction_dialog(transaction);
    } catch (const std::exception& error) {
        user_interaction().critical(this, QStringLiteral("Error"),
                                    QStringLiteral("An error occurred while opening the edit dialog:\n\n") +
                                        error_text(error));
    }
}
