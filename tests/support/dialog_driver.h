#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace testing_support {

// Replaces what a field shows by typing, as a user does.
inline void retype(QLineEdit* field, const QString& keys)
{
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    field->clear();
    QTest::keyClicks(field, keys);
}

inline void click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

// Runs `drive` on the visible dialog of class Dialog that the next exec() opens, from the event
// loop that exec() runs; a dialog the driver leaves open is cancelled, so a test never waits on
// it. The call is dropped when `context` goes first.
//
//     when_dialog_opens<BillDialog>(&context, [](BillDialog& dialog) { dialog.reject(); });
//     page->show_add_bill_dialog();
template <typename Dialog>
void when_dialog_opens(QObject* context, std::function<void(Dialog&)> drive)
{
    QTimer::singleShot(0, context, [drive] {
        Dialog* dialog = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* candidate = qobject_cast<Dialog*>(widget); candidate && candidate->isVisible())
                dialog = candidate;
        }
        if (!dialog) {
            ADD_FAILURE() << "the dialog did not open";
            return;
        }
        drive(*dialog);
        if (dialog->isVisible())
            dialog->reject();
    });
}

}  // namespace testing_support
