// The reports page's "✓ Verify System" report and its repairs, the only writes of the page.
#include "windows/reports/reports_page.h"

#include "core/console.h"
#include "core/error_text.h"
#include "documents/user_interaction.h"
#include "services/reports/ledger_repairs.h"
#include "services/reports/system_verification.h"

#include <QDateEdit>

#include <exception>

void ReportsPage::show_transaction_coverage()
{
    reports::VerificationRecord record;
    try {
        record = reports::verify_system(*db, _from_text(), _to_text());
    } catch (const std::exception& error) {
        console::print(QStringLiteral("ERROR: Verify System failed: ") + error_text(error));
        user_interaction().critical(this, QStringLiteral("Error"),
                                    QStringLiteral("Failed to verify system:\n") + error_text(error));
        return;
    }
    ChoiceMessage message;
    message.kind = record.integrity_good() ? UserInteraction::MessageKind::Information
                                           : UserInteraction::MessageKind::Warning;
    message.title = QStringLiteral("System Verification Report");
    message.text = reports::verification_report_text(record);
    const QVector<reports::VerificationRepairButton> repairs = reports::verification_repairs(record);
    for (const reports::VerificationRepairButton& repair : repairs)
        message.buttons.append({repair.text, repair.tooltip});
    // Without a repair the box has a plain OK, which is also what closing it chooses.
    message.buttons.append({QStringLiteral("OK"), QString()});
    message.default_button = message.escape_button = message.buttons.size() - 1;
    const int pressed = user_interaction().ask_choice(this, message);
    if (pressed < 0 || pressed >= repairs.size())
        return;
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

void ReportsPage::fix_missing_bank_nominal_codes()
{
    if (!ensure_can_modify())
        return;
    show_user_message(this, reports::fix_missing_bank_nominal_codes(*db).message);
}

QVector<qint64> ReportsPage::find_orphan_interbank_journals()
{
    return reports::find_orphan_interbank_journals(*db).ids;
}

void ReportsPage::fix_orphan_interbank_journals()
{
    if (!ensure_can_modify())
        return;
    reports::RepairSearch found;
    try {
        found = reports::find_orphan_interbank_journals(*db);
    } catch (const std::exception& error) {
        user_interaction().critical(this, QStringLiteral("Error"),
                                    QStringLiteral("Failed to fix orphan interbank journals:\n") + error_text(error));
        return;
    }
    if (found.ids.isEmpty()) {
        show_user_message(this, reports::no_orphan_interbank_journals_message(found.closed, found.refused));
        return;
    }
    if (!user_interaction().ask_yes_no(this, QStringLiteral("Fix Orphan Interbank Journals"),
                                       reports::orphan_interbank_question(found.ids.size())))
        return;
    show_user_message(this, reports::delete_orphan_interbank_journals(*db, found).message);
}

void ReportsPage::fix_missing_receipt_payment_journals()
{
    if (!ensure_can_modify())
        return;
    const reports::RepairOutcome outcome = reports::write_missing_receipt_payment_journals(*db);
    show_user_message(this, outcome.message);
    if (outcome.failure.isEmpty() && (outcome.done > 0 || outcome.payments_done > 0 || !outcome.errors.isEmpty()))
        _reload([this] { refresh_all(); });
}

void ReportsPage::remove_duplicate_bank_transactions()
{
    if (!ensure_can_modify())
        return;
    reports::RepairSearch found;
    try {
        found = reports::find_double_counted_bank_lines(*db);
    } catch (const std::exception& error) {
        user_interaction().critical(this, QStringLiteral("Error"),
                                    QStringLiteral("Failed to remove duplicate transactions:\n") + error_text(error));
        return;
    }
    if (found.ids.isEmpty()) {
        show_user_message(this, reports::no_duplicate_bank_lines_message(found.closed, found.refused));
        return;
    }
    if (!user_interaction().ask_yes_no(this, QStringLiteral("Confirm Deletion"),
                                       reports::duplicate_bank_lines_question(found.ids.size())))
        return;
    const reports::RepairOutcome outcome = reports::delete_double_counted_bank_lines(*db, found);
    show_user_message(this, outcome.message);
    if (outcome.failure.isEmpty())
        _reload([this] { refresh_all(); });
}
