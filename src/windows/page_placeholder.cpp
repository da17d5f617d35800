/*
 * Puts a bold title at the top of a page that has no layout yet, with the stretch below taking up
 * the spare height.
 */
#include "windows/page_placeholder.h"

#include <QLabel>
#include <QVBoxLayout>

void show_page_title_only(QWidget* page, const QString& title)
{
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(20, 20, 20, 20);
    auto* label = new QLabel(title, page);
    label->setObjectName(QStringLiteral("page_title"));
    // Characters such as < in a title show as typed.
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: bold; color: #2c3e50;"));
    layout->addWidget(label);
    layout->addStretch(1);
}
