// The "CoA Management" tab: the chart's categories and the bulk chart tools.
#include "windows/developer/developer_page.h"

#include "core/console.h"
#include "core/error_text.h"
#include "core/file_paths.h"
#include "documents/user_interaction.h"
#include "services/developer/chart_maintenance.h"
#include "storage/database.h"
#include "windows/admin/ghost_accounts_dialog.h"
#include "windows/chart_of_accounts/chart_of_accounts_page.h"
#include "windows/developer/demo_dialogs.h"
#include "windows/main_window.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

bool DeveloperPage::_is_demo_database() const { return db && is_demo_database_path(db->db_path()); }

bool DeveloperPage::_ensure_database_mode(bool live)
{
    if (live != _is_demo_database())
        return true;
    if (live)
        user_interaction().warning(this, QStringLiteral("Not Live Database"),
                                   QStringLiteral("You are currently connected to the DEMO database.\n\nThis function "
                                                  "only works on the live database.\n\nPlease switch to live mode first."));
    else
        user_interaction().warning(this, QStringLiteral("Not Demo Database"),
                                   QStringLiteral("You are currently connected to the LIVE database.\n\nThis function "
                                                  "only works on the demo database.\n\nPlease switch to demo mode first."));
    return false;
}

QWidget* DeveloperPage::_build_coa_management_tab()
{
    auto* tab = new QWidget;
    auto* layout = new QVBoxLayout(tab);
    layout->addWidget(_plain_label(QStringLiteral("CoA Categories define code ranges for automatic account "
                                                  "classification. These are system defaults and should not be "
                                                  "modified by end users.")));
    auto* row = new QHBoxLayout;
    auto* add = new QPushButton(QStringLiteral("Add Category"), tab);
    connect(add, &QPushButton::clicked, this, [this] { show_add_category_dialog(); });
    row->addWidget(add);
    row->addStretch(1);
    layout->addLayout(row);

    categories_table = new QTableWidget(0, 5, tab);
    categories_table->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Range From"),
                                                 QStringLiteral("Range To"), QStringLiteral("Display Order"),
                                                 QStringLiteral("Actions")});
    categories_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    categories_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    categories_table->verticalHeader()->setVisible(false);
    categories_table->setMinimumHeight(260);
    layout->addWidget(categories_table, 1);

    auto* tools = new QGroupBox(QStringLiteral("Chart of Accounts Management"), tab);
    auto* tools_layout = new QVBoxLayout(tools);
    const auto tool = [this, tools, tools_layout](const QString& text, const QString& tip, void (DeveloperPage::*slot)()) {
        auto* button = new QPushButton(text, tools);
        button->setToolTip(tip);
        connect(button, &QPushButton::clicked, this, slot);
        tools_layout->addWidget(button);
    };
    tool(QStringLiteral("🔒 Lock All"), QStringLiteral("Lock all accounts to prevent modifications"),
         &DeveloperPage::lock_all_accounts);
    tool(QStringLiteral("🔓 Unlock All"), QStringLiteral("Unlock all accounts to allow modifications"),
         &DeveloperPage::unlock_all_accounts);
    tool(QStringLiteral("👻 Track Ghost CoA"),
         QStringLiteral("Find account codes referenced in transactions but not in Chart of Accounts"),
         &DeveloperPage::track_ghost_coa);
    tool(QStringLiteral("🗑️ Delete All Chart of Accounts (Demo)"),
         QStringLiteral("Delete all accounts from Chart of Accounts in demo database (bookkeeping_demo.db)"),
         &DeveloperPage::delete_all_coa_demo);
    tool(QStringLiteral("🗑️ Delete All Chart of Accounts (Live)"),
         QStringLiteral("Delete all accounts from Chart of Accounts in live database (bookkeeping.db)"),
         &DeveloperPage::delete_all_coa_live);
    tool(QStringLiteral("⭐ Mark Current CoA as System Default (Live Mode)"),
         QStringLiteral("Mark all current categories and CoA codes in LIVE MODE as system default (required for "
                        "restore validation)"),
         &DeveloperPage::mark_current_coa_as_system_default);
    layout->addWidget(tools);
    return tab;
}

void DeveloperPage::load_categories()
{
    if (!categories_table)
        return;
    Records rows;
    try {
        rows = developer_chart_tools::load_categories(*db);
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error loading categories: ") + error_text(error));
    }
    categories_table->setUpdatesEnabled(false);
    categories_table->setRowCount(0);
    categories_table->setRowCount(rows.size());
    for (int r = 0; r < rows.size(); ++r) {
        const Record category = rows.at(r);
        const QStringList cells = {category.value(QStringLiteral("name")).toString(),
                                   category.value(QStringLiteral("range_from")).toString(),
                                   category.value(QStringLiteral("range_to")).toString(),
                                   category.value(QStringLiteral("display_order")).toString()};
        for (int c = 0; c < cells.size(); ++c)
            categories_table->setItem(r, c, new QTableWidgetItem(cells.at(c)));
        auto* actions = new QWidget;
        auto* actions_layout = new QHBoxLayout(actions);
        actions_layout->setContentsMargins(2, 2, 2, 2);
        auto* edit = new QPushButton(QStringLiteral("Edit"), actions);
        auto* remove = new QPushButton(QStringLiteral("Delete"), actions);
        actions_layout->addWidget(edit);
        actions_layout->addWidget(remove);
        const qint64 id = category.value(QStringLiteral("id")).toLongLong();
        connect(edit, &QPushButton::clicked, this, [this, category] { edit_category(category); });
        connect(remove, &QPushButton::clicked, this, [this, id] { delete_category(id); });
        categories_table->setCellWidget(r, 4, actions);
    }
    categories_table->resizeColumnsToContents();
    categories_table->setUpdatesEnabled(true);
}

void DeveloperPage::edit_category(const Record& category) { show_add_category_dialog(category); }

void DeveloperPage::show_add_category_dialog(const std::optional<Record>& category)
{
    if (!ensure_can_modify())
        return;
    CategoryDialog dialog(category.has_value(), this);
    if (category) {
        dialog.name_input->setText(category->value(QStringLiteral("name")).toString());
        dialog.range_from_spin->setValue(category->value(QStringLiteral("range_from")).toInt());
        dialog.range_to_spin->setValue(category->value(QStringLiteral("range_to")).toInt());
        dialog.display_order_spin->setValue(category->value(QStringLiteral("display_order")).toInt());
    }
    if (dialog.exec() != QDialog::Accepted)
        return;
    const developer_chart_tools::Category values{dialog.name_input->text(), dialog.range_from_spin->value(),
                                                 dialog.range_to_spin->value(), dialog.display_order_spin->value()};
    try {
        if (category) {
            developer_chart_tools::update_category(*db, category->value(QStringLiteral("id")).toLongLong(), values);
            user_interaction().information(this, QStringLiteral("Success"), QStringLiteral("Category updated!"));
        } else {
            developer_chart_tools::add_category(*db, values);
            user_interaction().information(this, QStringLiteral("Success"), QStringLiteral("Category added!"));
        }
    } catch (const std::exception& error) {
        user_interaction().warning(this, QStringLiteral("Error"),
                                   (category ? QStringLiteral("Failed to update category:\n")
                                             : QStringLiteral("Failed to add category:\n")) +
                                       error_text(error));
    }
    load_categories();
    if (parent_window) {
        if (auto* chart = parent_window->pages.built<ChartOfAccountsPage>(QStringLiteral("coa")))
            chart->refresh();
    }
}

void DeveloperPage::delete_category(qint64 category_id)
{
    if (!ensure_can_modify())
        return;
    if (!user_interaction().ask_yes_no(this, QStringLiteral("Delete Category"),
                                       QStringLiteral("Are you sure you want to delete this category?\n\nThis may "
                                                      "affect account classification.")))
        return;
    try {
        developer_chart_tools::delete_category(*db, category_id);
        user_interaction().information(this, QStringLiteral("Success"), QStringLiteral("Category deleted!"));
        load_categories();
    } catch (const std::exception& error) {
        user_interaction().warning(this, QStringLiteral("Error"), QStringLiteral("Failed to delete category:\n") + error_text(error));
    }
}

void DeveloperPage::lock_all_accounts()
{
    if (!ensure_can_modify())
        return;
    if (!user_interaction().ask_yes_no(this, QStringLiteral("Lock All Accounts"),
                                       QStringLiteral("This will lock all accounts in the Chart of Accounts.\n\nLocked "
                                                      "accounts cannot be modified or deleted.\n\nContinue?")))
        return;
    try {
        const int count = developer_chart_tools::lock_all_accounts(*db);
        user_interaction().information(this, QStringLiteral("Success"),
                                       QStringLiteral("All accounts have been locked.\n%1 account(s) updated.\n\nThese "
                                                      "accounts cannot be unlocked from Admin menu.")
                                           .arg(count));
        load_categories();
    } catch (const std::exception& error) {
        user_interaction().critical(this, QStringLiteral("Error"), QStringLiteral("Failed to lock accounts:\n") + error_text(error));
    }
}

void DeveloperPage::unlock_all_accounts()
{
    if (!ensure_can_modify())
        return;
    if (!user_interaction().ask_yes_no(this, QStringLiteral("Unlock All Accounts"),
                                       QStringLiteral("This will unlock all accounts in the Chart of Accounts.\n\n"
                                                      "Unlocked accounts can be modified and deleted.\n\nContinue?")))
        return;
    try {
        const int count = developer_chart_tools::unlock_all_accounts(*db);
        user_interaction().information(
            this, QStringLiteral("Success"),
            QStringLiteral("All accounts have been unlocked.\n%1 account(s) updated.").arg(count));
        load_categories();
    } catch (const std::exception& error) {
        user_interaction().critical(this, QStringLiteral("Error"), QStringLiteral("Failed to unlock accounts:\n") + error_text(error));
    }
}

void DeveloperPage::track_ghost_coa() { ::track_ghost_coa(this, *db); }

void DeveloperPage::delete_all_coa_demo()
{
    if (!ensure_can_modify())
        return;
    if (!_confirm_twice(QStringLiteral("Delete All Chart of Accounts (Demo)"),
                        QStringLiteral("⚠️ WARNING: This will delete ALL accounts from Chart of Accounts in DEMO "
                                       "database.\n\nDatabase: bookkeeping_demo.db\n\nThis includes:\n- All account codes "
                                       "and names\n- All account types and categories\n- All account relationships\n\n"
                                       "This action CANNOT be undone!\n\nAre you absolutely sure?"),
                        QStringLiteral("This is your last chance. Delete ALL Chart of Accounts from DEMO database?")))
        return;
    if (!_ensure_database_mode(false))
        return;
    UserInteraction& ui = user_interaction();
    try {
        const int count = developer_chart_tools::delete_all_accounts(*db);
        ui.information(this, QStringLiteral("Success"),
                       QStringLiteral("All Chart of Accounts have been deleted from demo database.\n%1 account(s) removed.")
                           .arg(count));
        load_categories();
    } catch (const std::exception& error) {
        ui.critical(this, QStringLiteral("Error"), QStringLiteral("Failed to delete Chart of Accounts:\n") + error_text(error));
    }
}

void DeveloperPage::delete_all_coa_live()
{
    if (!ensure_can_modify())
        return;
    if (!_confirm_twice(QStringLiteral("Delete All Chart of Accounts (Live)"),
                        QStringLiteral("⚠️⚠️⚠️ CRITICAL WARNING ⚠️⚠️⚠️\n\nThis will delete ALL accounts from Chart of "
                                       "Accounts in LIVE database.\n\nDatabase: bookkeeping.db\n\nThis includes:\n- All "
                                       "account codes and names\n- All account types and categories\n- All account "
                                       "relationships\n\nThis action CANNOT be undone!\n\nAre you absolutely certain?"),
                        QStringLiteral("⚠️ This is your LAST CHANCE!\n\nYou are about to DELETE ALL Chart of Accounts "
                                       "from the LIVE database.\n\nThis will permanently remove:\n- All account codes "
                                       "and names\n- All account types and categories\n- All account relationships\n\n"
                                       "Click YES to proceed with complete deletion.\nClick NO to cancel.")))
        return;
    if (!_ensure_database_mode(true))
        return;
    UserInteraction& ui = user_interaction();
    try {
        const int count = developer_chart_tools::delete_all_accounts(*db);
        ui.information(this, QStringLiteral("Success"),
                       QStringLiteral("All Chart of Accounts have been deleted from live database.\n%1 account(s) removed.")
                           .arg(count));
        load_categories();
    } catch (const std::exception& error) {
        ui.critical(this, QStringLiteral("Error"), QStringLiteral("Failed to delete Chart of Accounts:\n") + error_text(error));
    }
}

void DeveloperPage::mark_current_coa_as_system_default()
{
    UserInteraction& ui = user_interaction();
    if (_is_demo_database()) {
        ui.warning(this, QStringLiteral("Live Mode Required"),
                   QStringLiteral("This function only works in LIVE MODE.\n\nYou are currently connected to the DEMO "
                                  "database.\n\nPlease switch to Live Mode first."));
        return;
    }
    if (!ensure_can_modify())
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
        const auto counts = developer_chart_tools::mark_current_coa_as_system_default(*db);
        ui.information(this, QStringLiteral("Success"),
                       QStringLiteral("Successfully marked current CoA as system default!\n\n• %1 category/categories "
                                      "marked as system default\n• %2 CoA code(s) marked as system default\n\nWhen "
                                      "restoring a database to live mode, it must contain all these system default codes "
                                      "and categories.")
                           .arg(counts.categories)
                           .arg(counts.accounts));
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Failed to mark CoA as system default: ") + error_text(error));
        ui.critical(this, QStringLiteral("Error"), QStringLiteral("Failed to mark CoA as system default:\n") + error_text(error));
    }
}
