#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace testing_support {

// Runs `act` on the next modal dialog of class Dialog once it shows, from the event loop its
// exec() runs; the dialog must be closed by `act` (accept, reject or a click).
//
//     when_modal_shown<CurrencyDialog>([](CurrencyDialog* dialog) {
//         QTest::keyClicks(dialog->code_input, "usd");
//         dialog->accept();
//     });
//     page.show_add_currency_dialog();
template <class Dialog>
void when_modal_shown(std::function<void(Dialog*)> act)
{
    QTimer::singleShot(0, [act] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            ADD_FAILURE() << "No modal " << Dialog::staticMetaObject.className() << " is showing";
            if (QWidget* other = QApplication::activeModalWidget())
                other->close();
            return;
        }
        act(dialog);
    });
}

}  // namespace testing_support
