#pragma once

#include <QDialog>
#include <QMap>
#include <QPointer>
#include <QString>

class BasePage;
class MainWindow;

// Keeps the pop-out windows of pages, at most one per page id. Opening them comes with the
// pop-out windows themselves; until then nothing opens and the offered page is discarded.
class WindowManager {
public:
    explicit WindowManager(MainWindow* main_window);

    // The window of the page id, or null when none opens.
    QDialog* open_in_new_window(const QString& page_id, BasePage* page_widget);
    // Closes and forgets the page id's window, if any.
    void close_window(const QString& page_id);
    void close_all_windows();
    bool has_window(const QString& page_id) const;

    MainWindow* main_window;
    QMap<QString, QPointer<QDialog>> open_windows;
};
