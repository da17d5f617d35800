/*
 * Opens pages in windows of their own, each with a sidebar and a stack of pages, and keeps track
 * of them by page id. WindowManager maps an id to a guarded pointer, so a window that has been
 * deleted reads as null there. A window starts with the page handed to it and asks the PageHost
 * for others when their sidebar button is clicked, after the host's permission check. Closing
 * deletes the window, while hiding keeps both the window and its entry.
 */
#include "windows/window_manager.h"

#include "windows/base_page.h"
#include "windows/page_host.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

struct PageLabel {
    const char* page_id;
    const char* text;
};

// Ids without an entry, such as "inventory" and "admin" from the sidebar, get their title from the
// fallback in pop_out_window_title.
const PageLabel kWindowTitles[] = {
    {"dashboard", "Dashboard"},     {"settings", "Settings"},           {"banking", "Banking"},
    {"coa", "Chart of Accounts"},   {"journals", "Journal Entries"},    {"sales", "Sales Ledger"},
    {"purchase", "Purchase Ledger"}, {"reports", "Reports"},            {"developer", "Developer Tools"},
};

// The pop-out sidebar, top to bottom; it has no developer button.
const PageLabel kSidebarEntries[] = {
    {"dashboard", "Dashboard"},   {"sales", "Sales Ledger"}, {"purchase", "Purchase Ledger"},
    {"banking", "Banking"},       {"inventory", "Inventory"}, {"coa", "Chart of Accounts"},
    {"journals", "Journals"},     {"reports", "Reports"},     {"settings", "Settings"},
    {"admin", "Admin"},
};

const char* const kSidebarButtonStyle =
    "QPushButton { color: white; text-align: left; padding: 10px; background-color: #34495e;"
    " border: none; border-bottom: 1px solid #2c3e50; }"
    "QPushButton:hover { background-color: #3498db; }";

// The hover colour equals the resting colour, so the marked button does not change under the
// pointer.
const char* const kOpeningPageButtonStyle =
    "QPushButton { color: white; text-align: left; padding: 10px; background-color: #3498db; font-weight: bold;"
    " border: none; border-bottom: 1px solid #2c3e50; }"
    "QPushButton:hover { background-color: #3498db; }";

}  // namespace

QString pop_out_window_title(const QString& page_id)
{
    for (const PageLabel& entry : kWindowTitles) {
        if (page_id == QLatin1String(entry.page_id))
            return QString::fromUtf8(entry.text);
    }
    // Only the first letter is raised: "inventory" becomes "I" + "nventory". An empty id gives an
    // empty title.
    return page_id.left(1).toUpper() + page_id.mid(1);
}

// The stack takes ownership of first_page, which must not be null. The page_id member is set
// before the body runs, as _create_sidebar compares each entry with it.
PopOutWindow::PopOutWindow(PageHost* host, const QString& page_id, BasePage* first_page)
    : QDialog(host->host_widget()), page_id(page_id), host_(host)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    // CustomizeWindowHint drops the default decorations, so each wanted one is listed; a minimise
    // button is not among them.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowTitle(pop_out_window_title(page_id));
    move(host->host_widget()->pos() + QPoint(50, 50));
    resize(1000, 700);
    setMinimumSize(800, 600);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* sidebar = new QWidget(this);
    sidebar->setObjectName(QStringLiteral("pop_out_sidebar"));
    sidebar->setAttribute(Qt::WA_StyledBackground);
    sidebar->setFixedWidth(200);
    // The rule names the object so that it does not spread to the buttons inside, which have
    // styles of their own.
    sidebar->setStyleSheet(QStringLiteral("#pop_out_sidebar { background-color: #2c3e50; }"));
    _create_sidebar(sidebar);
    layout->addWidget(sidebar);

    page_stack = new QStackedWidget(this);
    page_stack->addWidget(first_page);
    // Registered like a page built later, so a click on its sidebar entry shows this object and
    // does not build a second one.
    window_pages.insert(page_id, first_page);
    layout->addWidget(page_stack, 1);
}

void PopOutWindow::_create_sidebar(QWidget* sidebar)
{
    auto* layout = new QVBoxLayout(sidebar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (const PageLabel& entry : kSidebarEntries) {
        const QString id = QString::fromLatin1(entry.page_id);
        auto* button = new QPushButton(QString::fromUtf8(entry.text), sidebar);
        button->setCursor(Qt::PointingHandCursor);
        // The page the window was opened for stays marked whatever page is shown.
        button->setStyleSheet(QString::fromLatin1(id == page_id ? kOpeningPageButtonStyle : kSidebarButtonStyle));
        connect(button, &QPushButton::clicked, this, [this, id] { show_window_page(id); });
        sidebar_buttons.insert(id, button);
        layout->addWidget(button);
    }
    layout->addStretch(1);
}

void PopOutWindow::show_window_page(const QString& id)
{
    // Asked on each click, also for pages already built, so a right withdrawn while the window is
    // open takes effect.
    if (!host_->check_page_permission(id)) {
        host_->show_access_denied(this);
        return;
    }
    BasePage* page = window_pages.value(id);
    if (!page) {
        // A page that could not be built is not stored, so the next click tries again and the
        // current page stays.
        page = host_->create_page_instance(id);
        if (!page)
            return;
        window_pages.insert(id, page);
        page_stack->addWidget(page);
    }
    page_stack->setCurrentWidget(page);
    page->reload_if_stale();
}

void PopOutWindow::keyPressEvent(QKeyEvent* event)
{
    // A dialog presses its default button on a Return that a field leaves unused, and any push
    // button of a page shown here would be one: Return belongs to the pages, as in the main
    // window. Escape still closes the window.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

WindowManager::WindowManager(PageHost* host) : host(host) {}

// Takes over page_widget in either case: it is deleted if the id already has a window, otherwise
// the new window owns it. Callers should go on with the returned window only.
PopOutWindow* WindowManager::open_in_new_window(const QString& page_id, BasePage* page_widget)
{
    if (PopOutWindow* open = open_windows.value(page_id)) {
        delete page_widget;
        // Raising alone leaves a window the window system has minimised out of sight.
        open->setWindowState(open->windowState() & ~Qt::WindowMinimized);
        open->show();
        open->raise();
        open->activateWindow();
        return open;
    }
    auto* window = new PopOutWindow(host, page_id, page_widget);
    // Closed by its own close button or Escape, it is forgotten: the next request opens anew.
    QObject::connect(window, &QDialog::finished, window, [this, page_id, window] {
        // Compared first, because the id may by now belong to a newer window, whose entry has to
        // stay.
        if (open_windows.value(page_id) == window)
            open_windows.remove(page_id);
    });
    open_windows.insert(page_id, window);
    window->show();
    return window;
}

void WindowManager::close_window(const QString& page_id)
{
    // The entry is taken out before closing, so the finished handler finds nothing left to remove.
    // The guarded pointer is null if the window has already been deleted.
    const QPointer<PopOutWindow> window = open_windows.take(page_id);
    if (window)
        window->close();
}

void WindowManager::close_all_windows()
{
    // keys() returns a list of its own, so close_window can remove entries during the loop.
    for (const QString& page_id : open_windows.keys())
        close_window(page_id);
}

bool WindowManager::has_window(const QString& page_id) const { return open_windows.value(page_id) != nullptr; }

QList<QPointer<PopOutWindow>> WindowManager::hide_open_windows()
{
    QList<QPointer<PopOutWindow>> hidden;
    for (const QPointer<PopOutWindow>& window : open_windows) {
        // Windows already hidden are left out, so the caller shows again just those it made
        // disappear. Hiding does not finish the dialog, so the entries remain.
        if (window && window->isVisible()) {
            window->hide();
            hidden.append(window);
        }
    }
    return hidden;
}
