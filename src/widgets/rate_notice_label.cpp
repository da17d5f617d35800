/*
 * Makes the notice label, without a parent and hidden, and later sets its text, an empty text
 * hiding it again.
 */
#include "widgets/rate_notice_label.h"

#include <QLabel>

QLabel* make_rate_notice_label()
{
    auto* label = new QLabel;
    label->setObjectName(QStringLiteral("rate_notice_label"));
    // Plain text, so markup in a notice is shown as it stands.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: #9a6700; font-size: 11px;"));
    label->hide();
    return label;
}

void show_rate_notice(QLabel* label, const QString& text)
{
    if (!label)
        return;
    label->setText(text);
    label->setVisible(!text.isEmpty());
}
