#include "windows/window_manager.h"

#include "windows/base_page.h"

WindowManager::WindowManager(MainWindow* main_window) : main_window(main_window) {}

QDialog* WindowManager::open_in_new_window(const QString& page_id, BasePage* page_widget)
{
    Q_UNUSED(page_id);
    delete page_widget;
    return nullptr;
}

void WindowManager::close_window(const QString& page_id)
{
    const QPointer<QDialog> window = open_windows.take(page_id);
    if (window)
        window->close();
}

void WindowManager::close_all_windows()
{
    for (const QString& page_id : open_windows.keys())
        close_window(page_id);
}

bool WindowManager::has_window(const QString& page_id) const
{
    return open_windows.contains(page_id) && open_windows.value(page_id);
}
