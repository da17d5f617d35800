#pragma once

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace testing_support {

// Acts on the next modal dialog of class Dialog from inside its exec(): fills it in and
// accepts or rejects it. A page action that should open no dialog leaves `ran()` false; the
// dialog left open after `act` is rejected so the test never hangs.
//
//     ModalDialogDriver<AccountDialog> driver([](AccountDialog& dialog) {
//         dialog.name_input->setText("Travel");
//         dialog.accept();
//     });
//     page.add_btn->click();
//     EXPECT_TRUE(driver.ran());
template <typename Dialog>
class ModalDialogDriver {
public:
    explicit ModalDialogDriver(std::function<void(Dialog&)> act) : state_(std::make_shared<State>())
    {
        state_->act = std::move(act);
        _arm(state_);
    }
    ~ModalDialogDriver() { state_->active = false; }

    bool ran() const { return state_->ran; }

private:
    struct State {
        std::function<void(Dialog&)> act;
        bool active = true;
        bool ran = false;
    };

    // Waits, one event-loop turn at a time, until a modal dialog is up.
    static void _arm(std::shared_ptr<State> state)
    {
        QTimer::singleShot(0, [state] {
            if (!state->active)
                return;
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal) {
                _arm(state);
                return;
            }
            state->active = false;
            state->ran = true;
            auto* dialog = qobject_cast<Dialog*>(modal);
            if (!dialog) {
                ADD_FAILURE() << "Expected a " << Dialog::staticMetaObject.className() << ", got a "
                              << modal->metaObject()->className();
                if (auto* other = qobject_cast<QDialog*>(modal))
                    other->reject();
                return;
            }
            state->act(*dialog);
            if (dialog->isVisible())
                dialog->reject();
        });
    }

    std::shared_ptr<State> state_;
};

}  // namespace testing_support
