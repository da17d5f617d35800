#pragma once

#include "core/installed_scope.h"
#include "core/service_result.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>
#include <optional>

class QObject;
struct ChoiceMessage;

// Every file dialog, message box and question the program puts to the user goes through this
// interface, so that services and pages run headless under test. `parent` is the calling
// page's widget (or null); the real implementation makes the dialog modal to it. Texts are
// always shown as plain text.
class UserInteraction {
public:
    // Report: a long text (an import's error list) in a scrolling read-only box with an OK
    // button, where a message box would grow taller than the screen.
    enum class MessageKind { Information, Warning, Critical, Report };
    enum class Answer { Yes, No };

    virtual ~UserInteraction() = default;

    // The chosen path, or an empty string when the user cancelled. `filter` is in the file
    // dialog's form: "CSV Files (*.csv);;All Files (*)".
    virtual QString ask_save_path(QObject* parent, const QString& title, const QString& start_path,
                                  const QString& filter) = 0;
    virtual QString ask_open_path(QObject* parent, const QString& title, const QString& start_path,
                                  const QString& filter) = 0;
    // Several existing files, or none when the user cancelled. The default asks for one.
    virtual QStringList ask_open_paths(QObject* parent, const QString& title, const QString& start_path,
                                       const QString& filter)
    {
        const QString path = ask_open_path(parent, title, start_path, filter);
        return path.isEmpty() ? QStringList() : QStringList{path};
    }
    // An existing folder, or an empty string when the user cancelled.
    virtual QString ask_folder_path(QObject* parent, const QString& title, const QString& start_path) = 0;
    virtual void show_message(QObject* parent, MessageKind kind, const QString& title,
                              const QString& text) = 0;
    // A Yes/No question; `default_answer` is the button that Enter presses.
    virtual Answer ask_question(QObject* parent, const QString& title, const QString& text,
                                Answer default_answer) = 0;
    // The same question under the warning icon, for a step that replaces or destroys data.
    virtual Answer ask_warning_question(QObject* parent, const QString& title, const QString& text,
                                        Answer default_answer) = 0;
    // A message box with buttons named by the caller: the index of the button pressed, or the
    // message's escape button when the box is closed or Escape is pressed.
    virtual int ask_choice(QObject* parent, const ChoiceMessage& message) = 0;
    // The colour dialog, starting from `initial` ("#rrggbb"): the chosen colour as "#rrggbb" in
    // lower case, or an empty string when the user cancelled.
    virtual QString ask_color(QObject* parent, const QString& title, const QString& initial) = 0;
    // A line of text (a name), starting from `initial`: the text as typed, or none when the
    // user cancelled.
    virtual std::optional<QString> ask_text(QObject* parent, const QString& title, const QString& label,
                                            const QString& initial) = 0;

    // The window of a long task (an import) while it runs: how far it got, and a Cancel button.
    class Progress {
    public:
        virtual ~Progress() = default;
        // Shows `done` of `total`; false once the user pressed Cancel.
        virtual bool advance(int done, int total) = 0;
    };
    // Shown until the returned object goes (a quick task may end before it appears). The
    // default shows nothing and is never cancelled.
    virtual std::unique_ptr<Progress> start_progress(QObject* parent, const QString& title, const QString& label);

    void information(QObject* parent, const QString& title, const QString& text)
    {
        show_message(parent, MessageKind::Information, title, text);
    }
    void warning(QObject* parent, const QString& title, const QString& text)
    {
        show_message(parent, MessageKind::Warning, title, text);
    }
    void critical(QObject* parent, const QString& title, const QString& text)
    {
        show_message(parent, MessageKind::Critical, title, text);
    }
    void report(QObject* parent, const QString& title, const QString& text)
    {
        show_message(parent, MessageKind::Report, title, text);
    }
    bool ask_yes_no(QObject* parent, const QString& title, const QString& text,
                    Answer default_answer = Answer::No)
    {
        return ask_question(parent, title, text, default_answer) == Answer::Yes;
    }
};

// A message box a service hands back for its page to show, so that the rule and its texts stay
// in the service and the page only shows them.
struct UserMessage {
    UserInteraction::MessageKind kind = UserInteraction::MessageKind::Information;
    QString title;
    QString text;

    static UserMessage information(const QString& title, const QString& text)
    {
        return {UserInteraction::MessageKind::Information, title, text};
    }
    static UserMessage warning(const QString& title, const QString& text)
    {
        return {UserInteraction::MessageKind::Warning, title, text};
    }
    static UserMessage critical(const QString& title, const QString& text)
    {
        return {UserInteraction::MessageKind::Critical, title, text};
    }
};

// What a service answers when its answer is shown in a message box: `ok` and the text, with the
// box's title and icon. An empty message shows nothing.
struct ShownResult : ServiceResult {
    QString title;
    UserInteraction::MessageKind kind = UserInteraction::MessageKind::Information;

    void answer(const UserMessage& shown)
    {
        title = shown.title;
        message = shown.text;
        kind = shown.kind;
    }
    UserMessage shown() const { return {kind, title, message}; }

    // Written, under the information icon.
    static ShownResult done(const QString& title, const QString& text)
    {
        return answered(true, UserMessage::information(title, text));
    }
    // The input was refused before anything was written: a warning.
    static ShownResult refused(const QString& title, const QString& text)
    {
        return answered(false, UserMessage::warning(title, text));
    }
    // The write failed and was rolled back.
    static ShownResult failed(const QString& title, const QString& text)
    {
        return answered(false, UserMessage::critical(title, text));
    }
    static ShownResult answered(bool ok, const UserMessage& shown)
    {
        ShownResult result;
        result.ok = ok;
        result.answer(shown);
        return result;
    }
};

// Shows a service's message through the installed implementation.
void show_user_message(QObject* parent, const UserMessage& message);

// A button of a ChoiceMessage.
struct ChoiceButton {
    QString text;
    QString tooltip;
};

// A message whose answer is one of several named buttons.
struct ChoiceMessage {
    UserInteraction::MessageKind kind = UserInteraction::MessageKind::Information;
    QString title;
    QString text;
    // Shown under the text, in the box's smaller further-text place; may be empty.
    QString informative_text;
    QVector<ChoiceButton> buttons;
    // The button Enter presses.
    int default_button = 0;
    // What Escape and closing the box choose.
    int escape_button = 0;
};

// The installed implementation. With none installed, a headless one prints messages to the
// console, cancels every file dialog and answers every question with its default button.
UserInteraction& user_interaction();

// Installs an implementation for the life of the scope (the program's dialogs at start-up, a
// test's scripted one).
using UserInteractionScope = InstalledScope<UserInteraction>;
