// Invoice entry and marking invoices as sent.
#include "windows/sales_ledger/sales_ledger_page.h"

#include "services/sales/invoice_entry.h"
#include "services/sales/mark_as_sent.h"
#include "storage/database.h"
#include "core/dates.h"
#include "core/error_text.h"
#include "documents/user_interaction.h"
#include "windows/sales_ledger/invoice_dialog.h"
#include "windows/sales_ledger/invoices_tab.h"

#include <QComboBox>
#include <QLabel>

// Opens the dialog for a new, edited or copied invoice. The list reloads only when the dialog is
// accepted; a cancel, a refusal or an exception leaves the table as it was.
void SalesLedgerPage::show_add_invoice_dialog(const std::optional<Record>& invoice)
{
    if (!ensure_can_modify())
        return;
    try {
        // Only a record with an `id` is asked about. A copy carries none, so it goes straight to
        // the dialog like a new invoice, even if the invoice it was made from may no longer be
        // edited.
        if (invoice && invoice->contains(QStringLiteral("id"))) {
            const QString refusal = sales::invoice_edit_refusal(*db, invoice->value(QStringLiteral("id")).toLongLong());
            if (!refusal.isEmpty()) {
                user_interaction().warning(this, sales::period_locked_title, refusal);
                return;
            }
        }
        InvoiceDialog dialog(*db, exchange_rate_service.get(), invoice, current_user_name(), this);
        if (dialog.exec() != QDialog::Accepted)
            return;
        user_interaction().information(this, QStringLiteral("Success"), QStringLiteral("Invoice saved!"));
        load_invoices();
    } catch (const std::exception& error) {
        _show_failure(QStringLiteral("save invoice"), error);
    }
}

// The one step shared by the single and the bulk action. It checks no rights and no locked period,
// so a caller has to do both first. An exception passes through: the single action reports it as
// its own failure, the bulk action catches it per invoice.
void SalesLedgerPage::_apply_mark_as_sent(const Record& invoice)
{
    sales::apply_mark_as_sent(*db, invoice.value(QStringLiteral("id")).toLongLong());
}

void SalesLedgerPage::mark_invoice_as_sent(const Record& invoice)
{
    if (!ensure_can_modify())
        return;
    const QString number = invoice.value(QStringLiteral("invoice_number")).toString();
    try {
        // The same normalised date goes to the lock check and into the message, so the user reads
        // the date that was tested.
        const QString date = sales::normalised_invoice_date(invoice.value(QStringLiteral("invoice_date")).toString());
        if (!date.isEmpty() && db->is_period_locked(date)) {
            user_interaction().warning(
                this, QStringLiteral("Locked period"),
                QStringLiteral("Invoice date (") + format_date_for_display(date) +
                    QStringLiteral(") falls in a locked period (year-end closed).\n\n"
                                   "Draft invoices in locked periods cannot be marked as sent.\n\n"
                                   "Edit the invoice, change its date to a date after the year-end (unlocked period), "
                                   "then mark as sent."));
            return;
        }
        // Asked after the lock check, so nobody confirms a change that would then be refused.
        if (!user_interaction().ask_yes_no(this, QStringLiteral("Mark as Sent"),
                                           QStringLiteral("Mark invoice ") + number +
                                               QStringLiteral(" as sent?\n\nThis will change the status from 'Draft' "
                                                              "to 'Invoiced' and create journal entries."),
                                           UserInteraction::Answer::Yes))
            return;
        _apply_mark_as_sent(invoice);
        user_interaction().information(this, QStringLiteral("Success"),
                                       QStringLiteral("Invoice ") + number + QStringLiteral(" marked as sent!"));
        load_invoices();
    } catch (const std::exception& error) {
        _show_failure(QStringLiteral("mark invoice as sent"), error);
    }
}

// Works in the order selection, rights, drafts, locked periods, question, posting. Nothing is
// written before the user has agreed, so each exit up to that point leaves the invoices untouched.
void SalesLedgerPage::bulk_mark_as_sent()
{
    // A copy of the set, so clearing the ticks further down does not alter it.
    const QSet<qint64> selected_invoices = invoices_tab().selected_invoices;
    if (selected_invoices.isEmpty())
        return;
    // From here on each early return has to call this first, or the bulk selector would keep
    // showing the action that was just dropped.
    auto reset_selector = [this] { invoices_tab().reset_bulk_action(); };
    if (!ensure_can_modify()) {
        reset_selector();
        return;
    }
    try {
        // Ticked invoices that are no drafts are left out without a message as long as one draft
        // remains. With five ticked and three of them drafts, the question below speaks of 3.
        const Records drafts = sales::draft_invoices_among(*db, selected_invoices);
        if (drafts.isEmpty()) {
            user_interaction().warning(this, QStringLiteral("Mark as Sent"),
                                       QStringLiteral("No selected invoices are in Draft status. Only Draft invoices "
                                                      "can be marked as sent."));
            reset_selector();
            return;
        }
        // One locked draft stops the whole batch: the message names the locked ones and none of
        // the others is marked either.
        const QStringList locked = sales::invoices_in_locked_period(*db, drafts);
        if (!locked.isEmpty()) {
            user_interaction().warning(
                this, QStringLiteral("Locked period"),
                QStringLiteral("The following draft invoice(s) have dates in a locked period (year-end closed) and "
                               "cannot be marked as sent:\n\n") +
                    locked.join(QStringLiteral(", ")) +
                    QStringLiteral("\n\nEdit each invoice, change its date to a date after the year-end (unlocked "
                                   "period), then mark as sent."));
            reset_selector();
            return;
        }
        if (!user_interaction().ask_yes_no(
                this, QStringLiteral("Mark as Sent"),
                QStringLiteral("Mark ") + QString::number(drafts.size()) +
                    QStringLiteral(" selected invoice(s) as sent?\n\nThis will change status from 'Draft' to "
                                   "'Invoiced' and create journal entries where needed."))) {
            reset_selector();
            return;
        }
        int marked = 0;
        // Each invoice has its own try, so a failure is reported with its number and the loop goes
        // on. With three drafts and one failure, `marked` ends at 2 and the closing message says
        // 2.
        for (const Record& invoice : drafts) {
            try {
                _apply_mark_as_sent(invoice);
                ++marked;
            } catch (const std::exception& error) {
                user_interaction().warning(this, QStringLiteral("Mark as Sent"),
                                           QStringLiteral("Invoice ") +
                                               invoice.value(QStringLiteral("invoice_number")).toString() +
                                               QStringLiteral(" failed: ") + error_text(error));
            }
        }
        // Done whether or not some invoices failed, so a failed one has to be ticked again for
        // another attempt.
        invoices_tab().clear_ticks();
        user_interaction().information(this, QStringLiteral("Success"),
                                       QString::number(marked) + QStringLiteral(" invoice(s) marked as sent."));
        load_invoices();
    } catch (const std::exception& error) {
        _show_failure(QStringLiteral("mark invoices as sent"), error);
    }
    // Reached after a finished run and after a caught exception; the early returns above have
    // already reset the selector themselves.
    reset_selector();
}
