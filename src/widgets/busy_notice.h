#pragma once

#include <QMessageBox>
#include <QPointer>
#include <QString>

class QWidget;

// A box with a message and no buttons over work that holds the GUI thread (a network request,
// a copy): shown modal to `parent` without blocking, painted once at construction, and closed
// when the object goes, whichever way the work ends.
class BusyNotice {
public:
    BusyNotice(QWidget* parent, const QString& title, const QString& text);
    ~BusyNotice();
    BusyNotice(const BusyNotice&) = delete;
    BusyNotice& operator=(const BusyNotice&) = delete;

    // The box while it is shown.
    QMessageBox* box() const { return box_; }

private:
    QPointer<QMessageBox> box_;
};
