#pragma once

#include "support/modal_dialogs.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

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

// The push button below `parent` that shows `text`; a test failure when there is none.
inline QPushButton* button_with_text(QWidget* parent, const QString& text)
{
    for (QPushButton* button : parent->findChildren<QPushButton*>()) {
        if (button->text() == text)
            return button;
    }
    ADD_FAILURE() << "no button " << text.toStdString();
    return nullptr;
}

inline void click(QWidget* parent, const QString& text) { QTest::mouseClick(button_with_text(parent, text), Qt::LeftButton); }

// The drivers of the dialogs a test expects, kept until the test ends: each call arms one
// ModalDialogDriver for the next modal dialog of class Dialog.
//
//     dialogs.when_dialog_opens<BillDialog>([](BillDialog& dialog) { dialog.reject(); });
//     page->show_add_bill_dialog();
class ModalDialogDrivers {
public:
    template <typename Dialog>
    void when_dialog_opens(std::function<void(Dialog&)> drive)
    {
        drivers_.push_back(std::make_shared<ModalDialogDriver<Dialog>>(std::move(drive)));
    }

private:
    std::vector<std::shared_ptr<void>> drivers_;
};

}  // namespace testing_support
