// The "CoA Management" tab: the chart's categories and the bulk chart tools.
#include "windows/developer/coa_management_tab.h"

#include "core/console.h"
#include "core/error_text.h"
#include "documents/user_interaction.h"
#include "services/developer/chart_maintenance.h"
#include "storage/database.h"
#include "windows/admin/chart_lock_tools.h"
#include "windows/admin/ghost_accounts_dialog.h"
#include "windows/base_page.h"
#include "windows/developer/demo_dialogs.h"
#include "windows/developer/developer_tab_parts.h"
#include "windows/main_window.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

// Shows the chart's categories in a table and runs the bulk chart tools below it, working on the
// open database through page.db. The constructor builds the widgets and leaves the table empty;
// load_categories fills it and is called again after changes, so the rows are reread from the
// database instead of being patched in place. The Edit and Delete buttons in a row lead to the
// dialog and to delete_category, while Add Category opens the same dialog without a record. Wiping
// the chart and marking it as system default pass a permission check, a mode check and the user's
// confirmation before the service call, and report exceptions in a message box.
CoaManagementTab::CoaManagementTab(BasePage& page) : page(page)
{
    QWidget* tab = this;
    auto* layout = new QVBoxLayout(tab);
    layout->addWidget(developer_plain_label(QStringLiteral("CoA Categories define code ranges for automatic account "
                                                  "classification. These are system defaults and should not be "
                                                  "modified by end users.")));
    auto* row = new QHBoxLayout;
    auto* add = new QPushButton(QStringLiteral("Add Category"), tab);
    // The clicked signal carries a bool that the dialog method has no use for. The lambda drops it
    // and calls the method with its default empty category, which means adding.
    connect(add, &QPushButton::clicked, this, [this] { show_add_category_dialog(); });
    row->addWidget(add);
    row->addStretch(1);
    layout->addLayout(row);

    // Starts with no rows. The first four columns hold text; the fifth, index 4, holds a widget
    // with the row's buttons.
    categories_table = new QTableWidget(0, 5, tab);
    categories_table->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Range From"),
                                                 QStringLiteral("Range To"), QStringLiteral("Display Order"),
                                                 QStringLiteral("Actions")});
    // The cells are display only. A change goes through the dialog, so that it reaches the
    // database and not just the table.
    categories_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    categories_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    categories_table->verticalHeader()->setVisible(false);
    categories_table->setMinimumHeight(260);
    layout->addWidget(categories_table, 1);

    auto* tools = new QGroupBox(QStringLiteral("Chart of Accounts Management"), tab);
    auto* tools_layout = new QVBoxLayout(tools);
    // Builds one tool button: the text, the tooltip and the member function to run on a click.
    // Buttons appear in the group in the order of these calls. The member pointer type takes no
    // arguments, so a new tool needs a handler of the form void name().
    const auto tool = [this, tools, tools_layout](const QString& text, const QString& tip, void (CoaManagementTab::*slot)()) {
        auto* button = new QPushButton(text, tools);
        button->setToolTip(tip);
        connect(button, &QPushButton::clicked, this, slot);
        tools_layout->addWidget(button);
    };
    tool(QStringLiteral("🔒 Lock All"), QStringLiteral("Lock all accounts to prevent modifications"),
         &CoaManagementTab::lock_all_accounts);
    tool(QStringLiteral("🔓 Unlock All"), QStringLiteral("Unlock all accounts to allow modifications"),
         &CoaManagementTab::unlock_all_accounts);
    tool(QStringLiteral("👻 Track Ghost CoA"),
         QStringLiteral("Find account codes referenced in transactions but not in Chart of Accounts"),
         &CoaManagementTab::track_ghost_coa);
    // Both wipe buttons are there whichever mode is open. The handlers compare the mode with the
    // one they are meant for when clicked, so nothing here needs updating when the mode changes.
    tool(QStringLiteral("🗑️ Delete All Chart of Accounts (Demo)"),
         QStringLiteral("Delete all accounts from Chart of Accounts in demo database (bookkeeping_demo.db)"),
         &CoaManagementTab::delete_all_coa_demo);
    tool(QStringLiteral("🗑️ Delete All Chart of Accounts (Live)"),
         QStringLiteral("Delete all accounts from Chart of Accounts in live database (bookkeeping.db)"),
         &CoaManagementTab::delete_all_coa_live);
    tool(QStringLiteral("⭐ Mark Current CoA as System Default (Live Mode)"),
         QStringLiteral("Mark all current categories and CoA codes in LIVE MODE as system default (required for "
                        "restore validation)"),
         &CoaManagementTab::mark_current_coa_as_system_default);
    layout->addWidget(tools);
}

// Rebuilds the whole table from the database. Each row gets four text cells and fresh Edit and
// Delete buttons whose handlers carry that row's data, so a handler does not depend on the row
// number or on the current selection.
void CoaManagementTab::load_categories()
{
    if (!categories_table)
        return;
    // Declared outside the try so that the code below runs after a failed read too. The rows are
    // then empty and the table shows no categories, while the error goes to the console and not to
    // a message box.
    Records rows;
    try {
        rows = developer_chart_tools::load_categories(*page.db);
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error loading categories: ") + error_text(error));
    }
    // Painting is off while the rows are replaced, which spares the user the half-built table. It
    // has to be switched on again at the end, or the table would stay frozen.
    categories_table->setUpdatesEnabled(false);
    // Going down to zero rows first discards the old items and button widgets. Setting the new
    // count directly would keep the old contents in rows that exist both before and after.
    categories_table->setRowCount(0);
    categories_table->setRowCount(rows.size());
    for (int r = 0; r < rows.size(); ++r) {
        // A copy of the row, because the Edit handler below keeps it long after the local list has
        // gone.
        const Record category = rows.at(r);
        // The order must match the header labels, since the position in this list is used as the
        // column number: name in 0, range from in 1, range to in 2, display order in 3.
        const QStringList cells = {category.value(QStringLiteral("name")).toString(),
                                   category.value(QStringLiteral("range_from")).toString(),
                                   category.value(QStringLiteral("range_to")).toString(),
                                   category.value(QStringLiteral("display_order")).toString()};
        for (int c = 0; c < cells.size(); ++c)
            categories_table->setItem(r, c, new QTableWidgetItem(cells.at(c)));
        // Created without a parent; setCellWidget hands it to the table, which then owns it
        // together with its two buttons.
        auto* actions = new QWidget;
        auto* actions_layout = new QHBoxLayout(actions);
        actions_layout->setContentsMargins(2, 2, 2, 2);
        auto* edit = new QPushButton(QStringLiteral("Edit"), actions);
        auto* remove = new QPushButton(QStringLiteral("Delete"), actions);
        actions_layout->addWidget(edit);
        actions_layout->addWidget(remove);
        // The id is not shown in the table, so the handlers carry it: Delete as a number, Edit
        // inside the copied record.
        const qint64 id = category.value(QStringLiteral("id")).toLongLong();
        // Edit gets the values as they were at the last load, which is what the dialog will show.
        // Delete needs no more than the id.
        connect(edit, &QPushButton::clicked, this, [this, category] { edit_category(category); });
        connect(remove, &QPushButton::clicked, this, [this, id] { delete_category(id); });
        categories_table->setCellWidget(r, 4, actions);
    }
    categories_table->resizeColumnsToContents();
    categories_table->setUpdatesEnabled(true);
}

// Passing the record on builds a temporary optional holding its own copy. That copy lasts for the
// whole call, so it outlives the table rebuild at the end of the dialog method, which replaces the
// row's buttons.
void CoaManagementTab::edit_category(const Record& category) { show_add_category_dialog(category); }

// Serves both adding and editing; whether a category was passed decides the dialog's mode, the
// service call and the wording of the messages. Cancelling the dialog returns before anything is
// written or reloaded.
void CoaManagementTab::show_add_category_dialog(const std::optional<Record>& category)
{
    // Asked before the dialog opens, so that the user does not fill in a form that could not be
    // saved.
    if (!page.ensure_can_modify())
        return;
    CategoryDialog dialog(category.has_value(), this);
    if (category) {
        // The values go in by position: name, range from, range to, display order. A missing or
        // non-numeric number becomes 0 through toInt.
        dialog.set_values({category->value(QStringLiteral("name")).toString(),
                           category->value(QStringLiteral("range_from")).toInt(),
                           category->value(QStringLiteral("range_to")).toInt(),
                           category->value(QStringLiteral("display_order")).toInt()});
    }
    if (dialog.exec() != QDialog::Accepted)
        return;
    const developer_chart_tools::Category values = dialog.values();
    // The id for an update comes from the record that was passed in, not from the dialog, so
    // editing cannot turn one category into another. An exception from either call skips the
    // success message and is reported below with the matching wording.
    try {
        if (category) {
            developer_chart_tools::update_category(*page.db, category->value(QStringLiteral("id")).toLongLong(), values);
            user_interaction().information(this, QStringLiteral("Success"), QStringLiteral("Category updated!"));
        } else {
            developer_chart_tools::add_category(*page.db, values);
            user_interaction().information(this, QStringLiteral("Success"), QStringLiteral("Category added!"));
        }
    } catch (const std::exception& error) {
        user_interaction().warning(this, QStringLiteral("Error"),
                                   (category ? QStringLiteral("Failed to update category:\n")
                                             : QStringLiteral("Failed to add category:\n")) +
                                       error_text(error));
    }
    // Reached after a success and after a reported failure alike, so the table shows what the
    // database holds in both cases. The change is announced after the reload.
    load_categories();
    page.announce(BookChange::chart);
}

// Removes one category by id after the permission check and a yes/no question. Answering no leaves
// the database and the table as they were.
void CoaManagementTab::delete_category(qint64 category_id)
{
    if (!page.ensure_can_modify())
        return;
    if (!user_interaction().ask_yes_no(this, QStringLiteral("Delete Category"),
                                       QStringLiteral("Are you sure you want to delete this category?\n\nThis may "
                                                      "affect account classification.")))
        return;
    try {
        // If this throws, both the success message and the reload are skipped and the rows stay as
        // they are on screen.
        developer_chart_tools::delete_category(*page.db, category_id);
        user_interaction().information(this, QStringLiteral("Success"), QStringLiteral("Category deleted!"));
        load_categories();
    } catch (const std::exception& error) {
        user_interaction().warning(this, QStringLiteral("Error"), QStringLiteral("Failed to delete category:\n") + error_text(error));
    }
}

// Hands the work to run_chart_lock_action as a callback that receives the database and returns the
// text to show. The table is reloaded when that helper returns true.
void CoaManagementTab::lock_all_accounts()
{
    // The developer lock too: the admin page's unlock leaves these accounts locked.
    if (run_chart_lock_action(this, page, chart_lock_all_action([](DatabaseService& db) -> QString {
            return chart_locked_text(developer_chart_tools::lock_all_accounts(db))
                   + QStringLiteral("\n\nThese accounts cannot be unlocked from Admin menu.");
        })))
        load_categories();
}

// Works like lock_all_accounts, but the action also carries its own confirmation text, because
// this unlock reaches further than an ordinary one.
void CoaManagementTab::unlock_all_accounts()
{
    // Every lock goes, the developer's and the system accounts' too.
    if (run_chart_lock_action(
            this, page,
            chart_unlock_all_action(
                QStringLiteral("This will unlock all accounts in the Chart of Accounts.\n\nUnlocked accounts can be "
                               "modified and deleted.\n\nContinue?"),
                [](DatabaseService& db) -> QString {
                    // The unlocking happens while the message is being built: the service call is
                    // the argument, and its result takes the place of %1. With 42 as the result,
                    // the second line reads "42 account(s) updated."
                    return QStringLiteral("All accounts have been unlocked.\n%1 account(s) updated.")
                        .arg(developer_chart_tools::unlock_all_accounts(db));
                })))
        load_categories();
}

// The leading :: selects the free function of the same name. Without it the name would resolve to
// this member, which takes no arguments, and the call would not compile.
void CoaManagementTab::track_ghost_coa() { ::track_ghost_coa(this, *page.db); }

// Deletes every account of the demo chart. Three gates come first, in this order: permission to
// modify, two confirmations, and a check that the page is on the demo database. Failing one of
// them returns before the delete.
void CoaManagementTab::delete_all_coa_demo()
{
    if (!page.ensure_can_modify())
        return;
    if (!confirm_twice(this, QStringLiteral("Delete All Chart of Accounts (Demo)"),
                        QStringLiteral("⚠️ WARNING: This will delete ALL accounts from Chart of Accounts in DEMO "
                                       "database.\n\nDatabase: bookkeeping_demo.db\n\nThis includes:\n- All account codes "
                                       "and names\n- All account types and categories\n- All account relationships\n\n"
                                       "This action CANNOT be undone!\n\nAre you absolutely sure?"),
                        QStringLiteral("This is your last chance. Delete ALL Chart of Accounts from DEMO database?")))
        return;
    // The delete below works on whichever database is open, not on the file named in the texts.
    // This check ties the two together; false asks for demo mode, and the live counterpart passes
    // true.
    if (!ensure_database_mode(this, page, false))
        return;
    UserInteraction& ui = user_interaction();
    try {
        const int count = developer_chart_tools::delete_all_accounts(*page.db);
        ui.information(this, QStringLiteral("Success"),
                       QStringLiteral("All Chart of Accounts have been deleted from demo database.\n%1 account(s) removed.")
                           .arg(count));
        load_categories();
    } catch (const std::exception& error) {
        ui.critical(this, QStringLiteral("Error"), QStringLiteral("Failed to delete Chart of Accounts:\n") + error_text(error));
    }
}

// The live counterpart of delete_all_coa_demo, with the same sequence of gates and the same
// service call. What differs is the stronger wording and the mode asked for, so a change to the
// sequence in one usually belongs in the other.
void CoaManagementTab::delete_all_coa_live()
{
    if (!page.ensure_can_modify())
        return;
    if (!confirm_twice(this, QStringLiteral("Delete All Chart of Accounts (Live)"),
                        QStringLiteral("⚠️⚠️⚠️ CRITICAL WARNING ⚠️⚠️⚠️\n\nThis will delete ALL accounts from Chart of "
                                       "Accounts in LIVE database.\n\nDatabase: bookkeeping.db\n\nThis includes:\n- All "
                                       "account codes and names\n- All account types and categories\n- All account "
                                       "relationships\n\nThis action CANNOT be undone!\n\nAre you absolutely certain?"),
                        QStringLiteral("⚠️ This is your LAST CHANCE!\n\nYou are about to DELETE ALL Chart of Accounts "
                                       "from the LIVE database.\n\nThis will permanently remove:\n- All account codes "
                                       "and names\n- All account types and categories\n- All account relationships\n\n"
                                       "Click YES to proceed with complete deletion.\nClick NO to cancel.")))
        return;
    // True asks for the live database. It stands after the confirmations and directly before the
    // delete, so the mode is tested at the last moment.
    if (!ensure_database_mode(this, page, true))
        return;
    UserInteraction& ui = user_interaction();
    try {
        // The number of removed accounts goes into the message. An exception skips the message and
        // the reload and ends in the error box.
        const int count = developer_chart_tools::delete_all_accounts(*page.db);
        ui.information(this, QStringLiteral("Success"),
                       QStringLiteral("All Chart of Accounts have been deleted from live database.\n%1 account(s) removed.")
                           .arg(count));
        load_categories();
    } catch (const std::exception& error) {
        ui.critical(this, QStringLiteral("Error"), QStringLiteral("Failed to delete Chart of Accounts:\n") + error_text(error));
    }
}

void CoaManagementTab::mark_current_coa_as_system_default()
{
    UserInteraction& ui = user_interaction();
    // Tested first, before the permission check and the question, so that a user in demo mode is
    // told to switch and is not asked to confirm something that cannot run.
    if (is_demo_page_database(page)) {
        ui.warning(this, QStringLiteral("Live Mode Required"),
                   QStringLiteral("This function only works in LIVE MODE.\n\nYou are currently connected to the DEMO "
                                  "database.\n\nPlease switch to Live Mode first."));
        return;
    }
    if (!page.ensure_can_modify())
        return;
    if (!ui.ask_yes_no(this, QStringLiteral("Mark as System Default"),
                       QStringLiteral("This will mark ALL current categories and CoA codes in the LIVE database as "
                                      "system default.\n\nSystem default CoA codes and categories are REQUIRED when "
                                      "restoring databases.\nAny database restored to live mode must contain all system "
                                      "default CoA codes and categories.\n\nThis action will:\n• Mark all current CoA "
                                      "categories as system default\n• Mark all current CoA codes as system default\n\n"
                                      "Continue?")))
        return;
    try {
        // The result carries two numbers. The chained arg calls fill the lowest remaining
        // placeholder each time, so categories must come before accounts: 8 and 120 give "8
        // category/categories" and "120 CoA code(s)".
        const auto counts = developer_chart_tools::mark_current_coa_as_system_default(*page.db);
        ui.information(this, QStringLiteral("Success"),
                       QStringLiteral("Successfully marked current CoA as system default!\n\n• %1 category/categories "
                                      "marked as system default\n• %2 CoA code(s) marked as system default\n\nWhen "
                                      "restoring a database to live mode, it must contain all these system default codes "
                                      "and categories.")
                           .arg(counts.categories)
                           .arg(counts.accounts));
    } catch (const std::exception& error) {
        // The failure is reported twice: on the console and in the message box.
        console::print(QStringLiteral("Failed to mark CoA as system default: ") + error_text(error));
        ui.critical(this, QStringLiteral("Error"), QStringLiteral("Failed to mark CoA as system default:\n") + error_text(error));
    }
}
