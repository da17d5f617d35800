#pragma once

#include <QWidget>

#include <memory>

class DatabaseService;
class MainWindow;

// What every page of the main window's page map is: a widget built with the database of the
// current mode and the main window.
//
// Pages reach one another only through the main window's page map, cast to the target's class:
//     if (auto* banking = parent_window->pages.get<BankingPage>(QStringLiteral("banking")))
//         banking->load_accounts();
// A null result (no such page, or not that class) skips the call.
//
// The loaders that the shell's refresh calls by class (MainWindow::refresh_current_page) are
// virtual in each page, so the shell's tests can watch the calls through a subclass.
class BasePage : public QWidget {
    Q_OBJECT
public:
    BasePage(std::shared_ptr<DatabaseService> db_service, MainWindow* parent_window, QWidget* parent = nullptr);

    // The page's own reload, called by the shell's refresh before the loaders of its class;
    // pages without one keep this empty one.
    virtual void refresh() {}

    // A mode switch (or a restore) hands the page the other database. Pages that keep service
    // objects on their database (e-mail, exchange rates) override this: drop those objects
    // first (one holding a DatabaseService& must not outlive the old database), call the base,
    // then make them anew on `db`; a database error may escape once `db` is set.
    virtual void set_database(std::shared_ptr<DatabaseService> new_db);

    // Every write the user starts asks this first: false, after the main window's "Access
    // Denied" warning, for a user who may not change the books. A page built without a main
    // window (a test's) may always write.
    bool ensure_can_modify();
    // The same question without the warning, for what a page would store on its own while it
    // loads: a Read Only user's page only shows.
    bool can_modify() const;

    // Who the activity log and similar records name: the signed-in user, or "System".
    QString current_user_name() const;

    // The page's own idea of its selected text, for copying; empty lets the main window look
    // at the page's fields and tables instead.
    virtual QString get_selected_text() const { return QString(); }

    MainWindow* parent_window = nullptr;
    // Shared with the main window; an object that still holds an older one keeps it alive.
    std::shared_ptr<DatabaseService> db;
};
