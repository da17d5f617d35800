#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class BasePage;
class DatabaseService;
class MainWindow;

// Builds the page of an id on a database for a main window; null for an id it does not know.
using PageFactory =
    std::function<BasePage*(const QString& page_id, std::shared_ptr<DatabaseService> db, MainWindow* window)>;

// The page ids in the order the main window builds them; "developer" only with the switch on.
QStringList standard_page_ids(bool developer_mode);

// The program's page classes by id.
BasePage* create_standard_page(const QString& page_id, std::shared_ptr<DatabaseService> db, MainWindow* window);
