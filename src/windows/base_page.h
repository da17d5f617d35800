#pragma once

#include "windows/book_events.h"

#include <QWidget>

#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

class DatabaseService;
class MainWindow;
class PageHost;

// What every page of the main window's page map is: a widget built with the database of the
// current mode and the main window.
//
// Pages do not reach into one another. A page that changed records announces what kind they
// were (`announce`); the pages that show such records say so in their constructor (`reload_on`)
// and reload: at once while on show, else when next shown. Announcing `everything` runs every
// page's `refresh`.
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
    // Called after set_database when the database handed over holds other books (a mode switch,
    // a restore that replaced them), not when a store was only opened anew on the same books (a
    // restore that was refused). A page that keeps a choice made for the old books drops it here.
    virtual void books_replaced() {}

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

    // Tells the other pages of the window that records of this kind changed (these ones, when
    // named). After the commit.
    void announce(BookChange change, const ChangedRecords& records = std::nullopt);
    // The reloads held back while the page was not on show; hosts call this when they make the
    // page current (a window not shown yet gets no show events).
    void reload_if_stale();
    bool is_stale() const;
    // The host's shared book events; null for a page without a window.
    BookEvents* book_events() const;

    MainWindow* parent_window = nullptr;
    // Shared with the main window; an object that still holds an older one keeps it alive.
    std::shared_ptr<DatabaseService> db;

protected:
    // `reload` runs after another page announces one of `kinds` (or everything).
    void reload_on(std::initializer_list<BookChange> kinds, std::function<void()> reload);
    // The same, told which records changed since it last ran (empty: any).
    void reload_records_on(std::initializer_list<BookChange> kinds, std::function<void(const ChangedRecords&)> reload);
    // The page's `refresh` runs after one of `kinds`; once, however many of them came.
    void refresh_on(std::initializer_list<BookChange> kinds);
    void showEvent(QShowEvent* event) override;

private:
    struct Reaction {
        std::vector<BookChange> kinds;
        // Empty: the page's refresh.
        std::function<void(const ChangedRecords&)> reload;
        bool stale = false;
        // What changed while stale: these records, or any.
        ChangedRecords records = QSet<qint64>();
    };
    void _on_book_changed(BookChange change, const QObject* source, const ChangedRecords& records);
    // On show in its window, or would be once the window is shown: no widget from the page up
    // to its window is hidden on purpose (the pages a stack does not show are).
    bool _on_show() const;
    void _run_stale_reloads();

    PageHost* host_ = nullptr;
    std::vector<Reaction> reactions_;
    bool refresh_stale_ = false;
};
