/*
 * Builds a tab's top-level vertical layout and hands it back for the caller to fill.
 */
#include "windows/admin/admin_tab_parts.h"

#include <QLabel>
#include <QVBoxLayout>

QVBoxLayout* admin_tab_column(QWidget* tab, const QString& title, int title_px, const QString& note)
{
    // Installs itself on the tab, which therefore must not have a layout yet and becomes the
    // owner.
    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(15);
    if (!title.isEmpty()) {
        auto* heading = new QLabel(title, tab);
        heading->setStyleSheet(QStringLiteral("font-size: %1px; font-weight: bold;").arg(title_px));
        layout->addWidget(heading);
    }
    if (!note.isEmpty())
        layout->addWidget(new QLabel(note, tab));
    return layout;
}
