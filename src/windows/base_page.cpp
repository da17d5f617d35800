#include "windows/base_page.h"

#include "storage/database.h"

BasePage::BasePage(std::shared_ptr<DatabaseService> db_service, MainWindow* parent_window, QWidget* parent)
    : QWidget(parent), parent_window(parent_window), db(std::move(db_service))
{
}

void BasePage::set_database(std::shared_ptr<DatabaseService> new_db) { db = std::move(new_db); }
