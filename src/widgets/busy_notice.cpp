#include "widgets/busy_notice.h"

#include <QCoreApplication>
#include <QMessageBox>

BusyNotice::BusyNotice(QWidget* parent, const QString& title, const QString& text)
{
    box_ = new QMessageBox(QMessageBox::Information, title, text, QMessageBox::NoButton, parent);
    box_->setTextFormat(Qt::PlainText);
    // Set explicitly: a box with no buttons set gets an OK button when shown.
    box_->setStandardButtons(QMessageBox::NoButton);
    box_->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    box_->show();
    box_->repaint();
    // Once, so the box is on screen before the work starts; clicks wait until it has ended.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

BusyNotice::~BusyNotice()
{
    // A message box without an escape button refuses close(): it is hidden and deleted.
    if (box_) {
        box_->hide();
        box_->deleteLater();
    }
}
