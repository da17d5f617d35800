/*
 * Plays queued login steps against a real dialog with simulated keys and clicks. Each prompt takes
 * steps from the front of the queue until one cancels or is accepted; a refused login moves on to
 * the next step.
 */
#include "support/scripted_login.h"

#include "storage/database.h"
#include "support/main_window_driver.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace testing_support {

ScriptedLogin::ScriptedLogin() : scope_(*this) {}

ScriptedLogin::~ScriptedLogin()
{
    if (!script_.empty())
        ADD_FAILURE() << script_.size() << " scripted login step(s) were never used";
}

ScriptedLogin& ScriptedLogin::log_in(const QString& username, const QString& password)
{
    script_.push_back({false, username, password});
    return *this;
}

ScriptedLogin& ScriptedLogin::cancel()
{
    script_.push_back({true, QString(), QString()});
    return *this;
}

UserRecord ScriptedLogin::ask_login(std::shared_ptr<DatabaseService> db, QWidget* parent)
{
    // Read before `db` is moved into the dialog, which leaves this pointer empty.
    asked_on_.append(db->db_path());
    if (on_prompt_)
        on_prompt_();
    LoginDialog dialog(std::move(db), parent);
    dialog.show();
    while (!script_.empty()) {
        // Copied, because pop_front destroys the queued element.
        const Step step = script_.front();
        script_.pop_front();
        if (step.cancel) {
            QTest::mouseClick(drive(dialog).cancel_btn(), Qt::LeftButton);
            return std::nullopt;
        }
        // Emptied first, since keyClicks adds to whatever text a refused attempt left behind.
        drive(dialog).username_input()->clear();
        QTest::keyClicks(drive(dialog).username_input(), step.username);
        drive(dialog).password_input()->clear();
        QTest::keyClicks(drive(dialog).password_input(), step.password);
        QTest::mouseClick(drive(dialog).login_btn(), Qt::LeftButton);
        if (dialog.result() == QDialog::Accepted)
            return dialog.current_user;
    }
    ADD_FAILURE() << "A login was asked for without a scripted step";
    dialog.reject();
    return std::nullopt;
}

}  // namespace testing_support
