/*
 * Covers its area with a dark pane, a message and a line of text whose dots a timer keeps moving.
 * show_loading() brings it up and starts the timer, hide_loading() undoes both, and
 * update_spinner() makes each step in between. The timer needs a running event loop, so the dots
 * stand still while the GUI thread is blocked.
 */
#include "widgets/loading_overlay.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

LoadingOverlay::LoadingOverlay(QWidget* parent, const QString& message) : QWidget(parent), message(message)
{
    auto* layout = new QVBoxLayout(this);
    layout->setAlignment(Qt::AlignCenter);

    spinner_label = new QLabel(QStringLiteral("Processing"), this);
    spinner_label->setAlignment(Qt::AlignCenter);
    spinner_label->setTextFormat(Qt::PlainText);
    spinner_label->setStyleSheet(
        QStringLiteral("color: white; font-size: 16px; font-weight: bold; background: transparent;"));
    layout->addWidget(spinner_label);

    message_label = new QLabel(message, this);
    message_label->setAlignment(Qt::AlignCenter);
    message_label->setTextFormat(Qt::PlainText);
    message_label->setStyleSheet(
        QStringLiteral("color: white; font-size: 14px; background: transparent; padding: 10px;"));
    layout->addWidget(message_label);

    animation_timer = new QTimer(this);
    connect(animation_timer, &QTimer::timeout, this, &LoadingOverlay::update_spinner);
    // Otherwise the pane would appear together with its parent.
    hide();
}

void LoadingOverlay::show_loading(const QString& new_message)
{
    if (!new_message.isEmpty()) {
        message = new_message;
        message_label->setText(message);
    }
    show();
    // Puts it above sibling widgets, including those created after it.
    raise();
    animation_timer->start(500);
    // Draws a step at once instead of waiting half a second for the first timeout.
    update_spinner();
}

void LoadingOverlay::hide_loading()
{
    hide();
    animation_timer->stop();
}

void LoadingOverlay::update_spinner()
{
    // Counts 0, 1, 2, 3 and back to 0: with max_dots at 3, (3 + 1) % 4 is 0.
    dot_count = (dot_count + 1) % (max_dots + 1);
    spinner_label->setText(QStringLiteral("Processing") + QString(dot_count, QLatin1Char('.')));
}

void LoadingOverlay::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), QColor(0, 0, 0, 150));
}

// Accepting the events keeps them from reaching the page beneath (or the content widget).
void LoadingOverlay::mousePressEvent(QMouseEvent* event) { event->accept(); }

void LoadingOverlay::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }

void LoadingOverlay::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }
