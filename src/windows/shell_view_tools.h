#pragma once

#include <QString>

class DatabaseService;
class QStatusBar;
class QWidget;

// The main window's zoom, user guide, About box and the text tools of the page on show.
// Each catches its own errors and reports them as the window always has.
namespace shell_tools {

// The zoom level in tenths (10 is 100 %) moved one step, then applied to the whole program.
void zoom_in(int& zoom_level);
void zoom_out(int& zoom_level);
// Back to 100 %, with no application-wide style sheet at all.
void reset_zoom(int& zoom_level);
void apply_zoom(int zoom_level);
// The point size on the widget and on every control and table item inside it.
void scale_widget_fonts(QWidget* widget, int point_size);

// The modal user guide of the database over `parent`.
void show_user_guide(DatabaseService& db, QWidget* parent);
void show_about(QWidget* parent);

// The page's selected text to the clipboard, said on the status bar.
void copy_selected_text(QWidget* page, QStatusBar* status_bar);
// The spelling of the page's text fields, in a message over `parent`.
void check_spelling(QWidget* page, QWidget* parent);

}  // namespace shell_tools
