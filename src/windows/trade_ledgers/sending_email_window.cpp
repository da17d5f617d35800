/*
 * Shows a busy window around work that blocks the event loop; show() and close() each process
 * events by hand so that the change reaches the screen.
 */
#include "windows/trade_ledgers/sending_email_window.h"

#include <QApplication>
#include <QProgressDialog>

SendingEmailWindow::SendingEmailWindow(QWidget* page) : page_(page) {}

SendingEmailWindow::~SendingEmailWindow() { close(); }

void SendingEmailWindow::show(const QString& text)
{
    // Minimum and maximum both 0 make Qt show a busy bar.
    dialog_ = std::make_unique<QProgressDialog>(text, QString(), 0, 0, page_);
    dialog_->setObjectName(QStringLiteral("sending_email"));
    dialog_->setWindowTitle(QStringLiteral("Sending Email"));
    dialog_->setWindowModality(Qt::WindowModal);
    dialog_->setCancelButton(nullptr);
    dialog_->setMinimumDuration(0);
    dialog_->show();
    QApplication::processEvents();
}

void SendingEmailWindow::close()
{
    if (!dialog_)
        return;
    dialog_.reset();
    QApplication::processEvents();
}
