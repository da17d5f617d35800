/*
 * Puts up the buttons that wipe a database or renumber its documents, and carries out each press.
 * A handler first asks the page whether changes are allowed, then asks the user, and only then
 * calls data_maintenance inside a try block, so a refusal at either step leaves the data
 * untouched. The two clear-everything buttons share one routine that takes a live or demo flag.
 * The handlers that wipe through the page's own database also check the database mode just before
 * the call. Results go to message boxes, and a full clear also writes the shared status line and
 * announces an inventory change.
 */
#include "windows/developer/demo_financial_data_group.h"

#include "core/error_text.h"
#include "documents/user_interaction.h"
#include "services/developer/data_maintenance.h"
#include "storage/database.h"
#include "windows/base_page.h"
#include "windows/developer/demo_generation.h"
#include "windows/developer/developer_tab_parts.h"

#include <QFrame>
#include <QPushButton>
#include <QVBoxLayout>

// Both members are references, so the DemoGeneration and its page must outlive this group. In the
// initialiser list and the body, generation means the constructor's parameter, which hides the
// member of the same name.
DemoFinancialDataGroup::DemoFinancialDataGroup(DemoGeneration& generation)
    : QGroupBox(QStringLiteral("Financial Data Management")), generation(generation), page(generation.page)
{
    auto* layout = new QVBoxLayout(this);
    // Wires a button to a handler and places it in one step, so the order of the add calls is the
    // order on screen. The layout is installed on this group, which therefore becomes the button's
    // parent and deletes it.
    const auto add = [this, layout](QPushButton* button, void (DemoFinancialDataGroup::*slot)()) {
        connect(button, &QPushButton::clicked, this, slot);
        layout->addWidget(button);
    };
    add(developer_action_button(QStringLiteral("🔥 Clear All Demo Data"),
                      QStringLiteral("Wipe out EVERYTHING from demo database: inventory, customers, suppliers, bank "
                                     "accounts, transactions, invoices, bills, journals, etc."),
                      QStringLiteral("#c0392b")),
        &DemoFinancialDataGroup::clear_all_demo_data);
    add(developer_action_button(QStringLiteral("🔥 Clear All Live Data"),
                      QStringLiteral("Wipe out EVERYTHING from LIVE database: inventory, customers, suppliers, bank "
                                     "accounts, transactions, invoices, bills, journals, etc."),
                      QStringLiteral("#c0392b")),
        &DemoFinancialDataGroup::clear_all_live_data);
    add(developer_action_button(QStringLiteral("📋 Normalize Document Numbers"),
                      QStringLiteral("Fix inconsistent document numbers (INV-00013 vs INV-0013) to consistent format: "
                                     "INV-00001, BILL000001, etc."),
                      QStringLiteral("#2980b9")),
        &DemoFinancialDataGroup::normalize_document_numbers);
    // The line sets the two clear-everything buttons and the renumbering apart from the two
    // deletions limited to financial data. Ownership passes to the group when the layout takes the
    // frame.
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);
    add(developer_action_button(QStringLiteral("🗑️ Delete All Demo Financial Data"),
                      QStringLiteral("Delete all transactions, journal entries, invoices, bills, and receipts from demo "
                                     "database (bookkeeping_demo.db)"),
                      QStringLiteral("#e67e22")),
        &DemoFinancialDataGroup::delete_all_financial_data);
    add(developer_action_button(QStringLiteral("🗑️ Delete All Live Financial Data"),
                      QStringLiteral("Delete all transactions, journal entries, invoices, bills, and receipts from live "
                                     "database (bookkeeping.db)"),
                      QStringLiteral("#e67e22")),
        &DemoFinancialDataGroup::delete_all_live_financial_data);
}


// These two exist as functions without arguments so that clicked can be connected to them; the
// flag they pass is false for demo and true for live.
void DemoFinancialDataGroup::clear_all_demo_data() { _clear_all_data(false); }
void DemoFinancialDataGroup::clear_all_live_data() { _clear_all_data(true); }

// The flag picks the wording and the mode that is checked, but not the target of the wipe: that is
// whatever database page.db points to. The order of the steps below therefore matters, since
// ensure_database_mode is the one step that ties the flag to the open database.
void DemoFinancialDataGroup::_clear_all_data(bool live)
{
    // Asked before any dialog, so a user who may not change data is not led through two warnings
    // first.
    if (!page.ensure_can_modify())
        return;
    const QString which = live ? QStringLiteral("LIVE") : QStringLiteral("DEMO");
    const QString file = live ? QStringLiteral("bookkeeping.db") : QStringLiteral("bookkeeping_demo.db");
    // The two-argument form of arg fills both places in one pass. With live true, %1 becomes LIVE
    // and %2 becomes bookkeeping.db; with false they become DEMO and bookkeeping_demo.db.
    const QString question =
        QStringLiteral("⚠️⚠️⚠️ CRITICAL WARNING ⚠️⚠️⚠️\n\nThis will PERMANENTLY DELETE EVERYTHING from the %1 "
                       "database:\n\n• All Inventory Items (Products & Services)\n• All Customers\n• All Suppliers\n• All "
                       "Bank Accounts\n• All Bank Transactions\n• All Sales Invoices & Invoice Lines\n• All Sales Estimates "
                       "& Estimate Lines\n• All Sales Receipts\n• All Sales Credit Notes & Credit Note Lines\n• All "
                       "Purchase Bills & Bill Lines\n• All Purchase Orders & Order Lines\n• All Purchase Payments\n• All "
                       "Purchase Debit Notes & Debit Note Lines\n• All Journal Entries & Journal Entry Lines\n• All Chart of "
                       "Accounts (will be reset to default system accounts)\n\nDatabase: %2\n\nThis action CANNOT be "
                       "undone!\n\nAre you absolutely certain?")
            .arg(which, file);
    // Text of the second question. It repeats the scope of the wipe, so the user sees it again
    // right before the last answer.
    const QString final_text =
        QStringLiteral("⚠️ This is your LAST CHANCE!\n\nYou are about to DELETE EVERYTHING from the %1.\n\nThis "
                       "includes:\n- All inventory items\n- All customers and suppliers\n- All bank accounts\n- All "
                       "transactions and journals\n- All invoices, bills, estimates, orders\n- All Chart of Accounts "
                       "(will be reset to default system accounts)\n\nClick YES to proceed with complete deletion.\n"
                       "Click NO to cancel.")
            .arg(live ? QStringLiteral("LIVE database") : QStringLiteral("demo database"));
    // A false result ends the routine here, before the mode check and before anything is deleted.
    if (!confirm_twice(this, live ? QStringLiteral("Clear All Live Data") : QStringLiteral("Clear All Demo Data"), question,
                        final_text))
        return;
    // Must stay ahead of clear_all_data, which receives only the database and knows nothing of the
    // flag. Without this step, a press on the demo button could reach a live database that the
    // page has open.
    if (!ensure_database_mode(this, page, live))
        return;
    UserInteraction& ui = user_interaction();
    // Declared outside the try block because the summary below is built from it after the wipe has
    // succeeded.
    QVector<data_maintenance::WipeEntry> entries;
    try {
        entries = data_maintenance::clear_all_data(*page.db);
    } catch (const std::exception& error) {
        // After a failure the routine stops here: no success box appears, the status line keeps
        // its former text and no inventory change is announced.
        ui.critical(this, QStringLiteral("Error"),
                    (live ? QStringLiteral("Failed to clear all live data:\n") : QStringLiteral("Failed to clear all demo data:\n")) +
                        error_text(error) + QStringLiteral("\n\n"));
        return;
    }
    // Built once from the returned entries and placed in whichever of the two success messages
    // applies.
    const QString lines = data_maintenance::wipe_summary_lines(entries);
    if (live)
        ui.information(this, QStringLiteral("Live Data Cleared"),
                       QStringLiteral("All live data has been cleared!\n\nDeleted:\n") + lines +
                           QStringLiteral("\nThe live database is now empty and ready for new data."));
    else
        ui.information(this, QStringLiteral("Demo Data Cleared"),
                       QStringLiteral("All demo data has been cleared!\n\nDeleted:\n") + lines +
                           QStringLiteral("\nThe demo database is now empty and ready for new data generation."));
    // Reached only when the wipe threw nothing. The status line belongs to the shared
    // DemoGeneration, so its label must have been built before this runs.
    generation._update_status(live ? QStringLiteral("All live data cleared successfully") : QStringLiteral("All demo data cleared successfully"));
    // The wipe covers inventory items, so the page announces an inventory change to let listeners
    // drop what they show.
    generation._refresh_inventory_page();
}

// The narrower wipe for the demo database. It follows the same order as the full clear:
// permission, two questions, mode check, deletion.
void DemoFinancialDataGroup::delete_all_financial_data()
{
    if (!page.ensure_can_modify())
        return;
    if (!confirm_twice(this, QStringLiteral("Delete All Demo Financial Data"),
                        QStringLiteral("⚠️ WARNING: This will delete ALL financial data from DEMO database:\n\n- All bank "
                                       "transactions\n- All journal entries\n- All sales invoices and receipts\n- All "
                                       "purchase bills and payments\n\nDatabase: bookkeeping_demo.db\n\nThis action CANNOT "
                                       "be undone!\n\nAre you absolutely sure?"),
                        QStringLiteral("This is your last chance. Delete ALL demo financial data?")))
        return;
    // The false asks for demo mode. The deletion below acts on page.db, so this check has to come
    // before it.
    if (!ensure_database_mode(this, page, false))
        return;
    UserInteraction& ui = user_interaction();
    try {
        data_maintenance::delete_financial_data(*page.db);
    } catch (const std::exception& error) {
        // Any std::exception ends here with its text in the box, and the return keeps the success
        // message from following it.
        ui.critical(this, QStringLiteral("Error"), QStringLiteral("Failed to delete demo financial data:\n") + error_text(error));
        return;
    }
    ui.information(this, QStringLiteral("Success"), QStringLiteral("All demo financial data has been deleted successfully."));
}

// The live counterpart takes its own path: delete_live_financial_data gets no database argument,
// whereas the demo deletion is handed page.db. Changing which database the page holds therefore
// does not change what is passed here.
void DemoFinancialDataGroup::delete_all_live_financial_data()
{
    if (!page.ensure_can_modify())
        return;
    if (!confirm_twice(this, QStringLiteral("Delete All Live Financial Data"),
                        QStringLiteral("⚠️ WARNING: This will delete ALL financial data from LIVE database:\n\n- All bank "
                                       "transactions\n- All journal entries\n- All sales invoices and receipts\n- All "
                                       "purchase bills and payments\n\nDatabase: bookkeeping.db\n\nThis action CANNOT be "
                                       "undone!\n\nAre you absolutely sure?"),
                        QStringLiteral("This is your last chance. Delete ALL live financial data?\n\n⚠️ This will "
                                       "permanently delete production data!")))
        return;
    UserInteraction& ui = user_interaction();
    try {
        data_maintenance::delete_live_financial_data();
    } catch (const std::exception& error) {
        ui.critical(this, QStringLiteral("Error"), QStringLiteral("Failed to delete live financial data:\n") + error_text(error));
        return;
    }
    ui.information(this, QStringLiteral("Success"), QStringLiteral("All live financial data has been deleted successfully."));
}

// Runs on whichever database the page has open, demo or live, and asks one question instead of
// two. The formats listed in the question are only text here; the numbering itself is done by
// data_maintenance.
void DemoFinancialDataGroup::normalize_document_numbers()
{
    if (!page.ensure_can_modify())
        return;
    UserInteraction& ui = user_interaction();
    if (!ui.ask_yes_no(this, QStringLiteral("Normalize Document Numbers"),
                       QStringLiteral("This will update all document numbers to consistent format:\n\n• Invoices: "
                                      "INV-00001, INV-00002, ...\n• Estimates: EST-00001, EST-00002, ...\n• Credit Notes: "
                                      "CN-00001, CN-00002, ...\n• Receipts: RCP-00001, RCP-00002, ...\n• Bills: "
                                      "BILL000001, BILL000002, ...\n• Purchase Orders: PO000001, PO000002, ...\n• "
                                      "Payments: PAY-00001, PAY-00002, ...\n• Debit Notes: DN-00001, DN-00002, ...\n\n"
                                      "Journal references will be updated accordingly.\n\nProceed?")))
        return;
    // Kept outside the try block since its message and its reload flag are both read after the
    // work is done.
    data_maintenance::NormalizeReport report;
    try {
        report = data_maintenance::normalize_report(data_maintenance::normalize_document_numbers(*page.db));
    } catch (const std::exception& error) {
        ui.critical(this, QStringLiteral("Error"), QStringLiteral("Failed to normalize:\n") + error_text(error) + QStringLiteral("\n\n"));
        return;
    }
    // The message is shown whether or not pages need reloading, so the user gets an answer even
    // when the run ends with nothing to refresh.
    show_user_message(this, report.message);
    if (!report.reload_pages)
        return;
    // Sales documents, purchase documents and the journal references to them can all carry new
    // numbers, so three changes are announced, one after the other.
    for (const BookChange change : {BookChange::sales, BookChange::purchases, BookChange::journals})
        page.announce(change);
}
