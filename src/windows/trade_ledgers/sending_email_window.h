#pragma once

#include <QString>

#include <memory>

class QProgressDialog;
class QWidget;

// "Sending Email" while an e-mail goes out: no cancel button, no range, painted before the
// exchange blocks the window; it closes when this goes out of scope.
class SendingEmailWindow {
public:
    explicit SendingEmailWindow(QWidget* page);
    ~SendingEmailWindow();
    SendingEmailWindow(const SendingEmailWindow&) = delete;
    SendingEmailWindow& operator=(const SendingEmailWindow&) = delete;

    void show(const QString& text);
    void close();

private:
    QWidget* page_;
    std::unique_ptr<QProgressDialog> dialog_;
};
