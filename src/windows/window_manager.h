#pragma once

#include <QDialog>
#include <QMap>
#include <QPointer>
#include <QString>

class BasePage;
class PageHost;
class QPushButton;
class QStackedWidget;
namespace testing_support {
class PopOutWindowDriver;
}

// A page opened a second time, in a window of its own beside the main window: a sidebar of
// its own and a stack of page objects built for this window alone. Owned by the main window,
// so it stays above it and closes with it; deleted when it closes.
class PopOutWindow : public QDialog {
    Q_OBJECT
public:
    PopOutWindow(PageHost* host, const QString& page_id, BasePage* first_page);

    // A click on the window's sidebar: the page of the id, built for this window the first
    // time, unless the main window's permission check refuses it. A page that missed changes
    // while hidden reloads.
    void show_window_page(const QString& page_id);

    const QString page_id;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void _create_sidebar(QWidget* sidebar);

    QStackedWidget* page_stack = nullptr;
    QMap<QString, BasePage*> window_pages;
    QMap<QString, QPushButton*> sidebar_buttons;
    PageHost* host_;

    friend class testing_support::PopOutWindowDriver;
};

// The title of a page's pop-out window.
QString pop_out_window_title(const QString& page_id);

// Keeps the pop-out windows of pages, at most one per page id.
class WindowManager {
public:
    explicit WindowManager(PageHost* host);

    // The window of the page id. An open one is brought to the front and the offered page
    // object is discarded; otherwise a new window opens with it as its first page.
    PopOutWindow* open_in_new_window(const QString& page_id, BasePage* page_widget);
    // Closes and forgets the page id's window, if any.
    void close_window(const QString& page_id);
    void close_all_windows();
    bool has_window(const QString& page_id) const;
    // Hides the windows on show, which are handed back to be shown again.
    QList<QPointer<PopOutWindow>> hide_open_windows();

    PageHost* host;
    QMap<QString, QPointer<PopOutWindow>> open_windows;
};
