/*
 * Builds a label that never interprets its text as rich text, so "<b>" shows literally.
 */
#include "windows/banking/bank_labels.h"

#include <QLabel>

QLabel* bank_plain_label(const QString& text, QWidget* parent, const QString& style)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    if (!style.isEmpty())
        label->setStyleSheet(style);
    return label;
}
