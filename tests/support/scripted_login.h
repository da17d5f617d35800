#pragma once

#include "windows/login_dialog.h"

#include <QStringList>

#include <deque>
#include <functional>

namespace testing_support {

// Answers the program's login prompts while alive, through the real LoginDialog: each step
// types a user name and password and clicks "Login", or clicks "Cancel". One prompt takes
// steps until its dialog is accepted or cancelled, so a refused attempt followed by another
// step happens on the same dialog. A prompt with no step left fails the test and is
// cancelled; steps left unused when the object goes fail it too.
class ScriptedLogin final : public LoginPrompt {
public:
    ScriptedLogin();
    ~ScriptedLogin() override;

    ScriptedLogin& log_in(const QString& username, const QString& password);
    ScriptedLogin& cancel();
    // Runs as each prompt opens, to look at the program while it waits for the login.
    void on_prompt(std::function<void()> look) { on_prompt_ = std::move(look); }

    // The database file of each prompt, in order.
    const QStringList& asked_on() const { return asked_on_; }

    UserRecord ask_login(std::shared_ptr<DatabaseService> db, QWidget* parent) override;

private:
    struct Step {
        bool cancel = false;
        QString username;
        QString password;
    };

    LoginPromptScope scope_;
    std::deque<Step> script_;
    QStringList asked_on_;
    std::function<void()> on_prompt_;
};

}  // namespace testing_support
