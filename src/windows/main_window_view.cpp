// Zoom and the user guide; they come later and do nothing yet.
#include "windows/main_window.h"

void MainWindow::zoom_in() {}

void MainWindow::zoom_out() {}

void MainWindow::reset_zoom() {}

void MainWindow::apply_zoom() {}

void MainWindow::show_user_guide() {}

void MainWindow::load_default_user_guide_if_missing() {}
