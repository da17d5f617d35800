#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMap>
#include <QRect>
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

// A box shown on a screen offering `screen` (set_screen_area_for_tests): its frame and every
// button it shows lie whole within the screen. Returns those buttons by their text.
inline QMap<QString, QAbstractButton*> expect_box_on_screen(QWidget& box, const QRect& screen)
{
    const QRect frame = box.frameGeometry();
    EXPECT_TRUE(screen.contains(frame)) << "frame from " << frame.top() << " to " << frame.bottom();
    QMap<QString, QAbstractButton*> shown;
    for (QAbstractButton* button : box.findChildren<QAbstractButton*>()) {
        if (!button->isVisibleTo(&box))
            continue;
        const QRect place(button->mapToGlobal(QPoint(0, 0)), button->size());
        EXPECT_TRUE(screen.contains(place)) << button->text().toStdString() << " from " << place.top();
        shown.insert(button->text(), button);
    }
    return shown;
}

}  // namespace testing_support
