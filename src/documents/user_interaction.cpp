/*
 * Supplies the interaction that answers when none is installed, and the lookup through which
 * callers reach the current one. user_interaction() asks UserInteractionScope at each call and
 * falls back to a headless object that answers at once, so callers need no test for null.
 * show_user_message() takes the same route.
 */
#include "documents/user_interaction.h"

#include "core/console.h"

namespace {

class HeadlessUserInteraction final : public UserInteraction {
public:
    QString ask_save_path(QObject*, const QString&, const QString&, const QString&) override
    {
        return QString();
    }
    QString ask_open_path(QObject*, const QString&, const QString&, const QString&) override
    {
        return QString();
    }
    QString ask_folder_path(QObject*, const QString&, const QString&) override { return QString(); }
    void show_message(QObject*, MessageKind, const QString& title, const QString& text) override
    {
        console::print(title + QLatin1String(": ") + text);
    }
    Answer ask_question(QObject*, const QString&, const QString&, Answer default_answer) override
    {
        return default_answer;
    }
    Answer ask_warning_question(QObject*, const QString&, const QString&, Answer default_answer) override
    {
        return default_answer;
    }
    // The box counts as closed: the escape button answers, and default_button is not consulted.
    int ask_choice(QObject*, const ChoiceMessage& message) override { return message.escape_button; }
    QString ask_color(QObject*, const QString&, const QString&) override { return QString(); }
    std::optional<QString> ask_text(QObject*, const QString&, const QString&, const QString&) override
    {
        return std::nullopt;
    }
};

}  // namespace

namespace {

class SilentProgress final : public UserInteraction::Progress {
public:
    // True means go on, so a loop that stops on false runs to its end.
    bool advance(int, int) override { return true; }
};

}  // namespace

std::unique_ptr<UserInteraction::Progress> UserInteraction::start_progress(QObject*, const QString&, const QString&)
{
    return std::make_unique<SilentProgress>();
}

UserInteraction& user_interaction()
{
    // Built at the first call and kept until the program ends, so a reference to it stays valid.
    static HeadlessUserInteraction headless;
    UserInteraction* installed = UserInteractionScope::installed();
    return installed ? *installed : headless;
}

void show_user_message(QObject* parent, const UserMessage& message)
{
    user_interaction().show_message(parent, message.kind, message.title, message.text);
}
