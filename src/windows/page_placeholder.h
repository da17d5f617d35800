#pragma once

#include <QString>

class QWidget;

// The face of a page that is not built yet: its title alone.
void show_page_title_only(QWidget* page, const QString& title);
