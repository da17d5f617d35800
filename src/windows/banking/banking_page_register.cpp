// The banking page's transaction register: fill, ticks, totals, bulk actions, attachments.
#include "windows/banking/banking_page.h"

#include "core/error_text.h"
#include "documents/attachment_opener.h"
#include "documents/user_interaction.h"
#include "services/banking/bank_balances.h"
#include "services/banking/bank_selection.h"
#include "storage/database.h"
#include "widgets/entry_fields.h"
#include "windows/banking/bank_register_view.h"
#include "windows/banking/bank_selection_bar.h"
#include "windows/banking/nominal_code_dialog.h"

#include <QFileInfo>
#include <QLineEdit>

// Shows the selected account's transactions and acts on the ticked ones. The register view owns
// the ticked set, which the selection bar reads for its totals and bulk actions and which nominal
// code assignment takes as its input. filter_transactions is the shared refill: it reads the three
// filter boxes, fills the view, then updates the bar. Clearing the filters and assigning a code
// both empty the ticks first and then go through it.
void BankingPage::filter_transactions()
{
    if (!selected_account_id) {
        register_view->clear();
        return;
    }
    try {
        register_view->show_register(db, *selected_account_id,
                                     {date_from->text(), date_to->text(), search_input->text()});
    } catch (const std::exception& error) {
        _show_register_failure(error_text(error));
        return;
    }
    update_running_total();
    update_bulk_action_visibility();
}

void BankingPage::_show_register_failure(const QString& error)
{
    user_interaction().warning(this, QStringLiteral("Error Loading Transactions"),
                               QStringLiteral("An error occurred while loading transactions:\n\n") + error +
                                   QStringLiteral("\n\nPlease try again."));
    // Emptied so that lines from an earlier fill are not taken for the result of the one that
    // failed.
    register_view->clear();
}

void BankingPage::on_transaction_checkbox_changed(qint64 trans_id, bool checked)
{
    register_view->set_ticked(trans_id, checked);
}

void BankingPage::update_running_total()
{
    selection_bar_->update_running_total(*db, selected_account_id, register_view->ticked());
}

void BankingPage::update_bulk_action_visibility()
{
    selection_bar_->update_bulk_action_visibility(register_view->ticked().size());
}

void BankingPage::update_select_all_checkbox() { register_view->update_select_all_checkbox(); }

void BankingPage::on_select_all_changed(bool checked) { register_view->tick_all_shown(checked); }

void BankingPage::on_bulk_action_selected(int index)
{
    // The bar learns only whether something is ticked, not which lines, so it can tell an action
    // with nothing to act on.
    selection_bar_->on_bulk_action_selected(index, !register_view->ticked().isEmpty());
}

void BankingPage::bulk_assign_nominal_code()
{
    if (!ensure_can_modify())
        return;
    QVector<NominalAccount> accounts;
    try {
        accounts = active_nominal_accounts(*db);
    } catch (const std::exception& error) {
        user_interaction().critical(this, QStringLiteral("Error"),
                                    QStringLiteral("Failed to assign nominal code:\n") + error_text(error));
        return;
    }
    NominalCodeDialog dialog(accounts, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QString code = dialog.chosen_code();
    // An accepted dialog can still return no code, so this is checked before anything is assigned.
    if (code.isEmpty()) {
        user_interaction().warning(this, QStringLiteral("Invalid Selection"), QStringLiteral("Please select a nominal code."));
        return;
    }
    const NominalAssignmentOutcome outcome = assign_nominal_code(*db, register_view->ticked(), code);
    if (outcome.ok) {
        // The ticks go before the refill, so the running total and the bulk actions are worked out
        // from an empty set. After a failed assignment they stay, and the user can try again.
        register_view->ticked().clear();
        filter_transactions();
        // A line's code decides whether it posts: the cards' ledger balances follow it, here and
        // in the other windows (the ticked lines may be of any account).
        load_accounts();
        announce(BookChange::banking);
    }
    // Shown for success and failure alike; on success the page and the other windows have been
    // updated by then.
    show_user_message(this, outcome.shown());
}

void BankingPage::clear_date_filters()
{
    {
        // One fill for the three boxes, not one per box.
        const QSignalBlocker block_from(date_from);
        // Each blocker lasts until the end of this inner block, so the boxes send their signals
        // again by the time the register is refilled.
        const QSignalBlocker block_to(date_to);
        const QSignalBlocker block_search(search_input);
        for (QLineEdit* box : {date_from, date_to}) {
            box->clear();
            // Empty now: an invalid date's marking goes with it.
            validate_date_field(box, this);
        }
        search_input->clear();
    }
    // Ticks made under the old filter are dropped as well, so the totals start from nothing.
    register_view->ticked().clear();
    // The blocked boxes have triggered no refill, so it has to be asked for here.
    filter_transactions();
}

void BankingPage::recalculate_balances() { _recalculate_balances_for_account(selected_account_id); }

void BankingPage::_recalculate_balances_for_account(std::optional<qint64> account_id)
{
    // An empty id means no account and nothing is done. The banking:: prefix is needed: without it
    // the name would find this method instead of the service's function.
    if (account_id)
        banking::_recalculate_balances_for_account(*db, *account_id);
}

void BankingPage::open_attachment(qint64 trans_id)
{
    const Records rows =
        db->query(QStringLiteral("SELECT attachment_path FROM bank_transactions WHERE id = ?"), {trans_id});
    // A line that no longer exists and a line without an attachment both give an empty path, and
    // both end quietly below.
    const QString path = rows.isEmpty() ? QString() : rows.first().value(QStringLiteral("attachment_path")).toString();
    if (path.isEmpty())
        return;
    // isFile() is also false for a folder, so a path to one gets the same warning as a missing
    // file.
    if (!QFileInfo(path).isFile()) {
        user_interaction().warning(this, QStringLiteral("File Not Found"),
                                   QStringLiteral("The attachment file could not be found:\n") + path);
        return;
    }
    attachment_opener().open_file(path);
}
