// Zoom, the user guide, the About box and the text tools of the current page.
#include "windows/main_window.h"

#include "services/shell/user_guide.h"
#include "storage/database.h"
#include "windows/shell_view_tools.h"

#include <QStackedWidget>

void MainWindow::zoom_in() { shell_tools::zoom_in(zoom_level); }

void MainWindow::zoom_out() { shell_tools::zoom_out(zoom_level); }

void MainWindow::reset_zoom() { shell_tools::reset_zoom(zoom_level); }

// show_page() calls this after refreshing the page, whenever the level is not 10.
void MainWindow::apply_zoom() { shell_tools::apply_zoom(zoom_level); }

void MainWindow::scale_widget_fonts(QWidget* widget, int point_size)
{
    shell_tools::scale_widget_fonts(widget, point_size);
}

// Dereferences `db`, as the two guide methods below do, so a database must be set first.
void MainWindow::show_user_guide() { shell_tools::show_user_guide(*db, this); }

QString MainWindow::get_user_guide_html() { return user_guide::guide_html(*db); }

// toggle_mode() makes the same import on the database it switches to, before that becomes `db`.
void MainWindow::load_default_user_guide_if_missing() { user_guide::import_guide_if_missing(*db); }

void MainWindow::show_about() { shell_tools::show_about(this); }

// Works on whichever page is on top of the stack; with an empty stack currentWidget() is null and
// is passed on as it is.
void MainWindow::copy_selected_text() { shell_tools::copy_selected_text(stacked_widget->currentWidget(), status_bar); }

void MainWindow::check_spelling() { shell_tools::check_spelling(stacked_widget->currentWidget(), this); }
