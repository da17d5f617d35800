#pragma once

#include <QString>

class QVBoxLayout;
class QWidget;

// A tab's column of the admin page (margins 10, spacing 15), headed by its title of `title_px`
// and a note when they are given.
QVBoxLayout* admin_tab_column(QWidget* tab, const QString& title = QString(), int title_px = 0,
                              const QString& note = QString());
