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

// The program's page classes by id; "developer" only once its maker is set.
BasePage* create_standard_page(const QString& page_id, std::shared_ptr<DatabaseService> db, MainWindow* window);

using PageMaker = BasePage* (*)(std::shared_ptr<DatabaseService> db, MainWindow* window);

// The developer tools are a library of their own that only a developer build (and the tests)
// links; it hands its page maker over here, so the shell never names the page's class. Null
// takes it back: there is then no developer page.
void set_developer_page_maker(PageMaker make);
PageMaker developer_page_maker();
