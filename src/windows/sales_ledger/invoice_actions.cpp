// Invoice entry, marking invoices as sent, deleting and copying invoices.
#include "windows/sales_ledger/invoice_actions.h"

#include "core/dates.h"
#include "core/error_text.h"
#include "documents/user_interaction.h"
#include "services/sales/invoice_deletion.h"
#include "services/sales/invoice_entry.h"
#include "services/sales/mark_as_sent.h"
#include "storage/database.h"
#include "windows/base_page.h"
#include "windows/sales_ledger/invoice_dialog.h"
#include "windows/sales_ledger/invoices_tab.h"
#include "windows/sales_ledger/sales_ledger_context.h"

#include <QDate>
#include <QDialog>

// Only a record with an `id` can be refused, because only that one is already stored; a new
// invoice or a copy goes straight to the dialog. The list is reloaded after an accepted dialog and
// left alone after a cancelled one.
void InvoiceActions::show_add_invoice_dialog(const std::optional<Record>& invoice)
{
    BasePage& page = context.page();
    DatabaseService& db = context.database();
    if (!page.ensure_can_modify())
        return;
    try {
        if (invoice && invoice->contains(QStringLiteral("id"))) {
            // An empty text means the invoice may be edited. Asking before the dialog opens spares
            // the user from typing changes that would be turned down.
            const QString refusal = sales::invoice_edit_refusal(db, invoice->value(QStringLiteral("id")).toLongLong());
            if (!refusal.isEmpty()) {
                user_interaction().warning(&page, sales::period_locked_title, refusal);
                return;
            }
        }
        // Built inside the try because its constructor queries the database; an error there is
        // reported in the same way as one from saving.
        InvoiceDialog dialog(db, context.exchange_rates(), invoice, page.current_user_name(), &page);
        if (dialog.exec() != QDialog::Accepted)
            return;
        user_interaction().information(&page, QStringLiteral("Success"), QStringLiteral("Invoice saved!"));
        context.load_invoices();
    } catch (const std::exception& error) {
        context.show_failure(QStringLiteral("save invoice"), error);
    }
}

// The step shared by the single and the bulk command. It does not ask for permission to modify or
// test the date itself; both callers do that first, and a new caller has to do the same.
void InvoiceActions::apply_mark_as_sent(const Record& invoice)
{
    sales::apply_mark_as_sent(context.database(), invoice.value(QStringLiteral("id")).toLongLong());
}

// The order matters: permission, then the locked period, then the question, then the posting. Each
// of the first three returns with nothing changed.
void InvoiceActions::mark_invoice_as_sent(const Record& invoice)
{
    BasePage& page = context.page();
    DatabaseService& db = context.database();
    if (!page.ensure_can_modify())
        return;
    const QString number = invoice.value(QStringLiteral("invoice_number")).toString();
    try {
        // The stored date is normalised before the lock is tested; an empty result leaves no date
        // to test, so the question follows directly.
        const QString date = sales::normalised_invoice_date(invoice.value(QStringLiteral("invoice_date")).toString());
        if (!date.isEmpty() && db.is_period_locked(date)) {
            user_interaction().warning(
                &page, QStringLiteral("Locked period"),
                QStringLiteral("Invoice date (") + format_date_for_display(date) +
                    QStringLiteral(") falls in a locked period (year-end closed).\n\n"
                                   "Draft invoices in locked periods cannot be marked as sent.\n\n"
                                   "Edit the invoice, change its date to a date after the year-end (unlocked period), "
                                   "then mark as sent."));
            return;
        }
        if (!user_interaction().ask_yes_no(&page, QStringLiteral("Mark as Sent"),
                                           QStringLiteral("Mark invoice ") + number +
                                               QStringLiteral(" as sent?\n\nThis will change the status from 'Draft' "
                                                              "to 'Invoiced' and create journal entries."),
                                           UserInteraction::Answer::Yes))
            return;
        // An exception here skips both the success message and the reload.
        apply_mark_as_sent(invoice);
        user_interaction().information(&page, QStringLiteral("Success"),
                                       QStringLiteral("Invoice ") + number + QStringLiteral(" marked as sent!"));
        context.load_invoices();
    } catch (const std::exception& error) {
        context.show_failure(QStringLiteral("mark invoice as sent"), error);
    }
}

// Narrows the ticked invoices to drafts, stops if one of them is in a locked period, asks once for
// all of them and then posts them one by one.
void InvoiceActions::bulk_mark_as_sent()
{
    BasePage& page = context.page();
    DatabaseService& db = context.database();
    // A copy of the ticks, unlike the reference in bulk_delete_invoices(): the set is only read
    // here, and clear_ticks() empties it at the end.
    const QSet<qint64> selected_invoices = context.invoices_tab().selected_invoices;
    if (selected_invoices.isEmpty())
        return;
    // From here on every way out calls this, including the one after an exception, so the selector
    // does not stay on an action that is over. A new early return needs the call too.
    auto reset_selector = [this] { context.invoices_tab().reset_bulk_action(); };
    if (!page.ensure_can_modify()) {
        reset_selector();
        return;
    }
    try {
        // Ticked invoices in another status are left out without a message as long as one draft
        // remains: with five ticked and three drafts, the question speaks of 3 and only those are
        // posted.
        const Records drafts = sales::draft_invoices_among(db, selected_invoices);
        if (drafts.isEmpty()) {
            user_interaction().warning(&page, QStringLiteral("Mark as Sent"),
                                       QStringLiteral("No selected invoices are in Draft status. Only Draft invoices "
                                                      "can be marked as sent."));
            reset_selector();
            return;
        }
        // One locked date holds back the whole batch: of three drafts with one locked, none is
        // posted and the message names that one.
        const QStringList locked = sales::invoices_in_locked_period(db, drafts);
        if (!locked.isEmpty()) {
            user_interaction().warning(
                &page, QStringLiteral("Locked period"),
                QStringLiteral("The following draft invoice(s) have dates in a locked period (year-end closed) and "
                               "cannot be marked as sent:\n\n") +
                    locked.join(QStringLiteral(", ")) +
                    QStringLiteral("\n\nEdit each invoice, change its date to a date after the year-end (unlocked "
                                   "period), then mark as sent."));
            reset_selector();
            return;
        }
        if (!user_interaction().ask_yes_no(
                &page, QStringLiteral("Mark as Sent"),
                QStringLiteral("Mark ") + QString::number(drafts.size()) +
                    QStringLiteral(" selected invoice(s) as sent?\n\nThis will change status from 'Draft' to "
                                   "'Invoiced' and create journal entries where needed."))) {
            reset_selector();
            return;
        }
        int marked = 0;
        for (const Record& invoice : drafts) {
            // Each invoice has its own try, so a failure is shown and the loop goes on. Three
            // drafts of which the second fails end with marked at 2, and those two stay posted.
            try {
                apply_mark_as_sent(invoice);
                ++marked;
            } catch (const std::exception& error) {
                user_interaction().warning(&page, QStringLiteral("Mark as Sent"),
                                           QStringLiteral("Invoice ") +
                                               invoice.value(QStringLiteral("invoice_number")).toString() +
                                               QStringLiteral(" failed: ") + error_text(error));
            }
        }
        context.invoices_tab().clear_ticks();
        user_interaction().information(&page, QStringLiteral("Success"),
                                       QString::number(marked) + QStringLiteral(" invoice(s) marked as sent."));
        context.load_invoices();
    } catch (const std::exception& error) {
        // Errors from the checks and the reload arrive here; those from posting a single invoice
        // were already dealt with in the loop.
        context.show_failure(QStringLiteral("mark invoices as sent"), error);
    }
    reset_selector();
}

void InvoiceActions::bulk_delete_invoices()
{
    BasePage& page = context.page();
    DatabaseService& db = context.database();
    // A reference to the tab's own set, so the clear() further down really removes the ticks.
    QSet<qint64>& selected_invoices = context.invoices_tab().selected_invoices;
    if (selected_invoices.isEmpty() || !page.ensure_can_modify())
        return;
    // The ticks come in list order first; the loop below then adds any that this order lacks, so
    // none is lost. With 4, 7 and 9 ticked and the list giving 9 and 4, ids becomes 9, 4, 7.
    QVector<qint64> ids = context.invoices_tab().ticked_in_list_order();
    for (const qint64 id : selected_invoices) {
        if (!ids.contains(id))
            ids.append(id);
    }
    // Taken now because the success message needs it after the set has been cleared.
    const int count = selected_invoices.size();
    int deleted = 0;
    try {
        // The refusal is worked out before the call, while the question is passed as a callable,
        // so its text need not be built when the deletion is refused.
        if (!context.confirm_deletion(sales::invoice_deletion_refusal(db, ids), QStringLiteral("Delete Invoices"),
                                      [&] { return sales::invoice_deletion_question(db, ids); }))
            return;
        // The invoices are deleted one at a time, and `deleted` tells the handler below whether
        // the list is out of date: if the third of five fails, it is 2 and a reload follows.
        for (const qint64 id : ids) {
            sales::delete_invoice_with_dependants(db, id);
            ++deleted;
        }
    } catch (const std::exception& error) {
        context.show_failure(QStringLiteral("delete invoices"), error);
        // The invoices deleted before the failure are gone: the list must not offer them.
        if (deleted > 0)
            context.load_invoices();
        return;
    }
    // Cleared before the reload, so the list is not refilled with ticks for ids that no longer
    // exist.
    selected_invoices.clear();
    user_interaction().information(&page, QStringLiteral("Success"),
                                   QString::number(count) + QStringLiteral(" invoice(s) deleted successfully!"));
    context.load_invoices();
}

void InvoiceActions::delete_invoice_from_preview(qint64 invoice_id, QDialog* dialog)
{
    BasePage& page = context.page();
    DatabaseService& db = context.database();
    if (!page.ensure_can_modify())
        return;
    try {
        // The same check and question as for the bulk deletion, with a list of one id.
        if (!context.confirm_deletion(sales::invoice_deletion_refusal(db, {invoice_id}),
                                      QStringLiteral("Delete Invoice"),
                                      [&] { return sales::invoice_deletion_question(db, {invoice_id}); }))
            return;
        sales::delete_invoice_with_dependants(db, invoice_id);
    } catch (const std::exception& error) {
        context.show_failure(QStringLiteral("delete invoice"), error);
        return;
    }
    // Only this id goes; the other ticks stay for a later bulk action. Removing an id that was not
    // ticked does nothing.
    context.invoices_tab().selected_invoices.remove(invoice_id);
    user_interaction().information(&page, QStringLiteral("Success"), QStringLiteral("Invoice deleted!"));
    // A null dialog is allowed and simply leaves nothing to close.
    if (dialog)
        dialog->close();
    context.load_invoices();
}

// Prepares a record dated today and opens it in the entry dialog. Permission is checked there, and
// so are errors from saving, which is why only the preparation is guarded here.
void InvoiceActions::copy_invoice(const Record& invoice)
{
    DatabaseService& db = context.database();
    Record copy;
    try {
        copy = sales::invoice_copy_record(db, invoice, QDate::currentDate());
    } catch (const std::exception& error) {
        context.show_failure(QStringLiteral("copy invoice"), error);
        return;
    }
    show_add_invoice_dialog(copy);
}
