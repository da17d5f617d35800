#pragma once

#include <QString>
#include <QTabWidget>

namespace testing_support {

// Makes the tab titled `title` current, as a click on it would; a page loads what that tab shows.
inline void show_tab(QTabWidget* tabs, const QString& title)
{
    for (int i = 0; i < tabs->count(); ++i) {
        if (tabs->tabText(i) == title)
            tabs->setCurrentIndex(i);
    }
}

}  // namespace testing_support
