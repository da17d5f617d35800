#include "windows/base_page.h"

#include "storage/database.h"
#include "ledger/document_activity_log.h"
#include "windows/main_window.h"

BasePage::BasePage(std::shared_ptr<DatabaseService> db_service, MainWindow* parent_window, QWidget* parent)
    : QWidget(parent), parent_window(parent_window), db(std::move(db_service))
{
}

void BasePage::set_database(std::shared_ptr<DatabaseService> new_db) { db = std::move(new_db); }

bool BasePage::ensure_can_modify() { return parent_window == nullptr || parent_window->ensure_can_modify(this); }

bool BasePage::can_modify() const { return parent_window == nullptr || parent_window->can_modify(); }

QString BasePage::current_user_name() const
{
    return activity_user_name(parent_window ? parent_window->current_user : std::nullopt);
}
