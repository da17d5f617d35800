#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

class BasePage;
class BookEvents;
class MainWindow;
class QObject;
class QWidget;

// What a page and a pop-out window ask of the window that hosts them. The main window is the
// one host; pages and pop-outs know it through this interface alone, so they need not include
// the main window.
class PageHost {
public:
    virtual ~PageHost() = default;

    virtual BookEvents& book_events() = 0;
    // The signed-in user's record; empty while nobody is signed in.
    virtual std::optional<QVariantMap> signed_in_user() const = 0;
    virtual bool can_modify() = 0;
    virtual bool ensure_can_modify(QObject* parent = nullptr) = 0;

    // A new page object for the id, apart from the window's pages; null for an unknown id.
    virtual BasePage* create_page_instance(const QString& page_id) = 0;
    virtual bool check_page_permission(const QString& page_id) = 0;
    virtual void show_access_denied(QObject* parent = nullptr) = 0;
    // The window itself, for what is shown over it.
    virtual QWidget* host_widget() = 0;
};

// The main window as the host of its pages; null for null.
PageHost* page_host_of(MainWindow* window);
