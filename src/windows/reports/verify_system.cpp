/*
 * Runs the system checks and the balance-sheet analysis against the page's database, shows the
 * findings and starts the repair the user picks. The checking and writing are done by functions in
 * the reports namespace, while this class handles permission, questions, message boxes and the
 * signal that the books changed. Each repair asks the page for permission before it touches the
 * database, so it can be started from either report or called directly. The two repairs that
 * delete search first, ask with the number found and then delete.
 */
#include "windows/reports/verify_system.h"

#include "core/console.h"
#include "core/error_text.h"
#include "documents/user_interaction.h"
#include "services/reports/ledger_repairs.h"
#include "services/reports/system_verification.h"
#include "storage/database.h"
#include "windows/base_page.h"
#include "windows/reports/balance_sheet_analysis_dialog.h"

#include <exception>

// The page becomes the QObject parent, so it owns this object and deletes it along with itself.
VerifySystem::VerifySystem(BasePage& page) : QObject(&page), page_(page) {}

void VerifySystem::show_report(const QString& from, const QString& to)
{
    reports::VerificationRecord record;
    try {
        // The record is declared outside the try because the rest of the method reads it; a
        // failure returns before an empty record could be shown as a result.
        record = reports::verify_system(*page_.db, from, to);
    } catch (const std::exception& error) {
        console::print(QStringLiteral("ERROR: Verify System failed: ") + error_text(error));
        user_interaction().critical(&page_, QStringLiteral("Error"),
                                    QStringLiteral("Failed to verify system:\n") + error_text(error));
        return;
    }
    ChoiceMessage message;
    // A check that could not be made is no issue: its ⚠ line and the last line say so.
    message.kind = record.issues_detected() ? UserInteraction::MessageKind::Warning
                                            : UserInteraction::MessageKind::Information;
    message.title = QStringLiteral("System Verification Report");
    message.text = reports::verification_report_text(record);
    // Buttons are appended in the order of this list, so a button's index is also the index of its
    // repair. Anything inserted ahead of them would make the switch below run the wrong repair.
    const QVector<reports::VerificationRepairButton> repairs = reports::verification_repairs(record);
    for (const reports::VerificationRepairButton& repair : repairs)
        message.buttons.append({repair.text, repair.tooltip});
    // Without a repair the box has a plain OK, which is also what closing it chooses.
    message.buttons.append({QStringLiteral("OK"), QString()});
    // OK was appended last, so size() - 1 is its index. With two repairs the buttons are 0 and 1
    // for the repairs and 2 for OK, and both Enter and Escape lead to 2.
    message.default_button = message.escape_button = message.buttons.size() - 1;
    const int pressed = user_interaction().ask_choice(&page_, message);
    // Leaves on OK, whose index equals repairs.size(), and on a negative answer, so the lookup
    // below stays within the list.
    if (pressed < 0 || pressed >= repairs.size())
        return;
    // Permission is not checked here but inside each repair, so a user who may not write can still
    // read the report.
    switch (repairs[pressed].repair) {
    case reports::VerificationRepair::FixMissingEntries:
        fix_missing_receipt_payment_journals();
        break;
    case reports::VerificationRepair::FixMissingNominals:
        fix_missing_bank_nominal_codes();
        break;
    case reports::VerificationRepair::RemoveDuplicates:
        remove_duplicate_bank_transactions();
        break;
    case reports::VerificationRepair::FixOrphanInterbank:
        fix_orphan_interbank_journals();
        break;
    }
}

void VerifySystem::show_difference_details(const reports::BalanceSheetShown& shown)
{
    reports::BalanceSheetAnalysis analysis;
    try {
        // The analysis works from the figures handed in as shown, together with the database.
        analysis = reports::analyse_balance_sheet(*page_.db, shown);
    } catch (const std::exception& error) {
        user_interaction().critical(&page_, QStringLiteral("Error"),
                                    QStringLiteral("Failed to analyse the balance sheet:\n") + error_text(error));
        return;
    }
    BalanceSheetAnalysisDialog::Repair repair = BalanceSheetAnalysisDialog::Repair::None;
    {
        // A block of its own ends the dialog's life at the closing brace. The two flags from the
        // analysis tell it which repairs to offer.
        BalanceSheetAnalysisDialog dialog(reports::balance_sheet_analysis_heading(analysis, shown),
                                          reports::balance_sheet_analysis_text(analysis, shown),
                                          analysis.offers_missing_entries(), analysis.offers_orphan_repair(), &page_);
        dialog.exec();
        // Copied out while the dialog still exists, since the choice is acted on after its
        // destruction.
        repair = dialog.chosen_repair();
    }
    // The dialog is gone before a repair asks or reports anything.
    if (repair == BalanceSheetAnalysisDialog::Repair::FixMissingEntries)
        fix_missing_receipt_payment_journals();
    else if (repair == BalanceSheetAnalysisDialog::Repair::FixOrphanInterbank)
        fix_orphan_interbank_journals();
}

void VerifySystem::fix_missing_bank_nominal_codes()
{
    if (!page_.ensure_can_modify())
        return;
    // Runs at once without a question; the outcome supplies the text of the box.
    show_user_message(&page_, reports::fix_missing_bank_nominal_codes(*page_.db).box());
}

QVector<qint64> VerifySystem::find_orphan_interbank_journals()
{
    // Passes on the ids alone and drops the closed and refused parts of the search. No try here: a
    // failed search reaches the caller.
    return reports::find_orphan_interbank_journals(*page_.db).ids;
}

void VerifySystem::fix_orphan_interbank_journals()
{
    if (!page_.ensure_can_modify())
        return;
    // Kept outside the try because the question and the deletion both use it afterwards.
    reports::RepairSearch found;
    try {
        found = reports::find_orphan_interbank_journals(*page_.db);
    } catch (const std::exception& error) {
        user_interaction().critical(&page_, QStringLiteral("Error"),
                                    QStringLiteral("Failed to fix orphan interbank journals:\n") + error_text(error));
        return;
    }
    // Nothing to delete, so no question is asked. The closed and refused parts go into the
    // message, so that it can account for them.
    if (found.ids.isEmpty()) {
        show_user_message(&page_, reports::no_orphan_interbank_journals_message(found.closed, found.refused));
        return;
    }
    if (!user_interaction().ask_yes_no(&page_, QStringLiteral("Fix Orphan Interbank Journals"),
                                       reports::orphan_interbank_question(found.ids.size())))
        return;
    // Deletes from the same search result whose size the question gave, rather than searching
    // again, so what was confirmed is what is handed over.
    show_user_message(&page_, reports::delete_orphan_interbank_journals(*page_.db, found).box());
}

void VerifySystem::fix_missing_receipt_payment_journals()
{
    if (!page_.ensure_can_modify())
        return;
    const reports::RepairOutcome outcome = reports::write_missing_receipt_payment_journals(*page_.db);
    show_user_message(&page_, outcome.box());
    // A run that succeeded but wrote nothing and met no errors leaves the shown report valid, so
    // no signal goes out. With done 0, payments_done 2 and no errors it does, and so it does when
    // ok is true and only errors is filled.
    if (outcome.ok && (outcome.done > 0 || outcome.payments_done > 0 || !outcome.errors.isEmpty()))
        emit books_repaired();
}

void VerifySystem::remove_duplicate_bank_transactions()
{
    if (!page_.ensure_can_modify())
        return;
    reports::RepairSearch found;
    try {
        // Search first, as for the orphan journals: the result gives the count for the question
        // and is then handed to the deletion.
        found = reports::find_double_counted_bank_lines(*page_.db);
    } catch (const std::exception& error) {
        user_interaction().critical(&page_, QStringLiteral("Error"),
                                    QStringLiteral("Failed to remove duplicate transactions:\n") + error_text(error));
        return;
    }
    if (found.ids.isEmpty()) {
        show_user_message(&page_, reports::no_duplicate_bank_lines_message(found.closed, found.refused));
        return;
    }
    if (!user_interaction().ask_yes_no(&page_, QStringLiteral("Confirm Deletion"),
                                       reports::duplicate_bank_lines_question(found.ids.size())))
        return;
    const reports::RepairOutcome outcome = reports::delete_double_counted_bank_lines(*page_.db, found);
    show_user_message(&page_, outcome.box());
    // No count is looked at here, because an empty search has already returned above.
    if (outcome.ok)
        emit books_repaired();
}
