/*
 * Draws one card as a framed box, with the icon beside title and subtitle on top and the value
 * beside its trend below. The constructor takes its margins and font sizes from Sizes; the setters
 * then change texts and colours in place. A colour change replaces the whole style sheet of the
 * widget concerned, so the setters repeat the font, border and background rules along with the
 * colour.
 */
#include "windows/dashboard/dashboard_card.h"

#include "widgets/fitted_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

DashboardCard::DashboardCard(const QString& title, const QString& value, const QString& color,
                             const QString& subtitle, const QString& icon, const QString& trend, const Sizes& sizes,
                             QWidget* parent)
    : QFrame(parent)
{
    // The style sheet in set_accent() selects the frame by this name. QLabel derives from QFrame,
    // so a bare QFrame selector would draw the border around the labels inside the card as well.
    setObjectName(QStringLiteral("dashboardCard"));
    setMinimumSize(200, 120);
    setMaximumHeight(140);
    set_accent(color);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(sizes.padding, sizes.padding, sizes.padding, sizes.padding);
    layout->setSpacing(sizes.spacing);

    auto* top = new QHBoxLayout;
    icon_label = new QLabel(icon);
    icon_label->setStyleSheet(QStringLiteral("font-size: %1px; color: %2; border: none; background: transparent;")
                                  .arg(sizes.icon_font)
                                  .arg(color));
    top->addWidget(icon_label, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    title_label = new QLabel(title);
    title_label->setWordWrap(true);
    title_label->setStyleSheet(QStringLiteral("font-size: %1px; font-weight: 600; color: #2c3e50; border: none; "
                                              "background: transparent;")
                                   .arg(sizes.title_font));
    subtitle_label = new QLabel(subtitle);
    // Plain text keeps Qt from reading markup into a subtitle that contains angle brackets.
    subtitle_label->setTextFormat(Qt::PlainText);
    subtitle_label->setStyleSheet(
        QStringLiteral("font-size: %1px; color: #7f8c8d; border: none; background: transparent;").arg(sizes.subtitle_font));
    texts->addWidget(title_label);
    texts->addWidget(subtitle_label);
    // The stretch gives the texts the width the icon leaves over.
    top->addLayout(texts, 1);
    layout->addLayout(top);

    auto* bottom = new QHBoxLayout;
    // A narrow card draws its figure smaller rather than cutting off its last digits.
    value_label = new FittedLabel(value);
    value_label->setMinimumHeight(40);
    value_label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    value_label->setStyleSheet(QStringLiteral("font-size: %1px; font-weight: 700; color: #2c3e50; border: none; "
                                              "background: transparent;")
                                   .arg(sizes.value_font));
    trend_label = new QLabel(trend);
    trend_label->setTextFormat(Qt::PlainText);
    trend_label->setVisible(!trend.isEmpty());
    bottom->addWidget(value_label);
    bottom->addWidget(trend_label);
    bottom->addStretch(1);
    layout->addLayout(bottom);
}

void DashboardCard::set_accent(const QString& color)
{
    // One arg() call fills both %1 places, as it replaces each occurrence of the lowest-numbered
    // marker, so the normal and the hover border share the colour.
    setStyleSheet(QStringLiteral("QFrame#dashboardCard { background-color: white; border: 1px solid #e0e0e0; "
                                 "border-left: 4px solid %1; border-radius: 8px; } "
                                 "QFrame#dashboardCard:hover { background-color: #fafafa; border-left: 5px solid %1; }")
                      .arg(color));
}

void DashboardCard::set_value(const QString& value) { value_label->setText(value); }

void DashboardCard::set_value_color(const QString& color)
{
    value_label->setStyleSheet(
        QStringLiteral("font-size: 28px; font-weight: 700; color: %1; border: none; background: transparent;").arg(color));
}

void DashboardCard::set_trend(const QString& trend)
{
    trend_label->setText(trend);
    trend_label->setVisible(!trend.isEmpty());
    // The arrow character alone decides, not the sign of the number: "↓ 5%" turns red, while "-5%"
    // would be green.
    const QString color = trend.contains(QStringLiteral("↓")) ? QStringLiteral("#e74c3c") : QStringLiteral("#27ae60");
    trend_label->setStyleSheet(
        QStringLiteral("font-size: 14px; font-weight: 600; color: %1; border: none; background: transparent;").arg(color));
}
