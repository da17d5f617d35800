#include "windows/base_page.h"

#include "services/shell/access_control.h"
#include "shared/database.h"
#include "shared/document_activity_log.h"
#include "shared/user_interaction.h"
#include "windows/main_window.h"

BasePage::BasePage(std::shared_ptr<DatabaseService> db_service, MainWindow* parent_window, QWidget* parent)
    : QWidget(parent), parent_window(parent_window), db(std::move(db_service))
{
}

void BasePage::set_database(std::shared_ptr<DatabaseService> new_db) { db = std::move(new_db); }

bool BasePage::ensure_can_modify()
{
    if (parent_window)
        return parent_window->ensure_can_modify(this);
    if (access_control::can_modify(*db, std::nullopt))
        return true;
    user_interaction().warning(this, access_control::access_denied_title, access_control::read_only_text);
    return false;
}

QString BasePage::current_user_name() const
{
    return activity_user_name(parent_window ? parent_window->current_user : std::nullopt);
}
