#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QTimer;

// A translucent dark pane laid over the page area while a long operation runs: an animated
// "Processing" line and a message. It takes the mouse clicks meant for the widgets beneath.
// The owner sizes it; it does not follow its parent's size by itself.
class LoadingOverlay : public QWidget {
    Q_OBJECT
public:
    explicit LoadingOverlay(QWidget* parent = nullptr, const QString& message = QStringLiteral("Loading..."));

    // Shows the pane with `message`, or with the last message when it is empty.
    void show_loading(const QString& message = QString());
    void hide_loading();
    // One step of "Processing." .. "Processing..." .. "Processing".
    void update_spinner();

    QString message;
    QLabel* spinner_label = nullptr;
    QLabel* message_label = nullptr;
    QTimer* animation_timer = nullptr;
    int dot_count = 0;
    const int max_dots = 3;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};
