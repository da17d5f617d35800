#pragma once

#include "documents/user_interaction.h"

#include <QStringList>
#include <QVector>

#include <deque>
#include <iosfwd>
#include <optional>

namespace testing_support {

// Stands in for the program's dialogs while alive: records every dialog, message and question
// and answers from a script. A dialog or question that comes without a scripted answer, or with
// one of another kind, fails the test (and is cancelled or answered No); answers left unused
// when the object goes fail it too.
//
//     ScriptedUserInteraction ui;
//     ui.choose_save_path(dir.filePath("out.csv")).answer_yes();
//     page.export_clicked();
//     EXPECT_TRUE(ui.saw(Kind::Information, "Success", "CSV exported successfully:"));
class ScriptedUserInteraction final : public UserInteraction {
public:
    enum class Kind { SavePath, OpenPath, FolderPath, Information, Warning, Critical, Report, Question, Choice, Color, Text };

    struct Call {
        Kind kind;
        QString title;
        QString text;        // message or question; empty for file dialogs
        QString start_path;  // file dialogs
        QString filter;      // file dialogs
        Answer default_answer = Answer::No;  // questions
        bool warning_icon = false;           // questions asked under the warning icon
        ChoiceMessage choice;                // named-button messages
    };

    ScriptedUserInteraction();
    ~ScriptedUserInteraction() override;

    // The script, answered in order.
    ScriptedUserInteraction& choose_save_path(const QString& path);
    ScriptedUserInteraction& cancel_save_dialog();
    ScriptedUserInteraction& choose_open_path(const QString& path);
    ScriptedUserInteraction& cancel_open_dialog();
    // The files chosen in the next multiple-file chooser (an open dialog); none cancels it.
    ScriptedUserInteraction& choose_open_paths(const QStringList& paths);
    ScriptedUserInteraction& choose_folder(const QString& path);
    ScriptedUserInteraction& cancel_folder_dialog();
    ScriptedUserInteraction& answer_yes();
    ScriptedUserInteraction& answer_no();
    // A named-button message: the button with this text is pressed; or the box is closed
    // (Escape), which chooses the message's escape button.
    ScriptedUserInteraction& choose_button(const QString& text);
    ScriptedUserInteraction& close_choice();
    // The colour dialog: this "#rrggbb" colour is chosen, or the dialog is cancelled.
    ScriptedUserInteraction& choose_color(const QString& colour);
    ScriptedUserInteraction& cancel_color_dialog();
    // The text input: this text is entered and accepted, or the input is cancelled. The
    // starting text is recorded as the call's start_path, the label as its text.
    ScriptedUserInteraction& enter_text(const QString& text);
    ScriptedUserInteraction& cancel_text_input();

    // Once the script is used up, answers as a user pushing on would instead of failing the
    // test: Yes to every question, the default button of a named-button message, a new file in
    // `folder` for each save dialog, `folder` itself for a folder dialog, black in the colour
    // dialog and "walk" in a text input. Open dialogs are cancelled: no file fits them all.
    // Every call is still recorded. For walks through many actions at once.
    ScriptedUserInteraction& otherwise_go_ahead(const QString& folder);

    // A progress window the code under test opened, with every step it was told; never among
    // calls(), since it asks nothing.
    struct ProgressWindow {
        QString title;
        QString label;
        QVector<QPair<int, int>> steps;  // done, total
        bool cancelled = false;
    };
    // The next progress window lets `steps` steps through and is cancelled at the one after;
    // windows without this are never cancelled.
    ScriptedUserInteraction& cancel_progress_after(int steps);
    const QVector<ProgressWindow>& progress_windows() const { return progress_windows_; }

    const QVector<Call>& calls() const { return calls_; }
    QVector<Call> calls_of(Kind kind) const;
    // Message boxes only (information, warning, critical, report).
    QVector<Call> messages() const;
    // True when a call of that kind and title came whose text begins with `text_start`.
    bool saw(Kind kind, const QString& title, const QString& text_start = QString()) const;
    // Every call, one per line, for failure messages: EXPECT_TRUE(...) << ui.transcript().
    QString transcript() const;
    int unused_answers() const { return static_cast<int>(script_.size()); }
    void clear();

    QString ask_save_path(QObject* parent, const QString& title, const QString& start_path,
                          const QString& filter) override;
    QString ask_open_path(QObject* parent, const QString& title, const QString& start_path,
                          const QString& filter) override;
    QStringList ask_open_paths(QObject* parent, const QString& title, const QString& start_path,
                               const QString& filter) override;
    QString ask_folder_path(QObject* parent, const QString& title, const QString& start_path) override;
    void show_message(QObject* parent, MessageKind kind, const QString& title,
                      const QString& text) override;
    Answer ask_question(QObject* parent, const QString& title, const QString& text,
                        Answer default_answer) override;
    Answer ask_warning_question(QObject* parent, const QString& title, const QString& text,
                                Answer default_answer) override;
    int ask_choice(QObject* parent, const ChoiceMessage& message) override;
    // Recorded with the dialog's starting colour as its start_path.
    QString ask_color(QObject* parent, const QString& title, const QString& initial) override;
    std::optional<QString> ask_text(QObject* parent, const QString& title, const QString& label,
                                    const QString& initial) override;
    std::unique_ptr<Progress> start_progress(QObject* parent, const QString& title, const QString& label) override;

private:
    struct Scripted {
        Kind kind;
        QString path;  // empty: cancel; for a choice, the button's text (empty: closed)
        Answer answer = Answer::No;
        bool cancelled = false;  // text inputs, whose entered text may be empty
    };
    std::optional<Scripted> _take(Kind kind, const Call& call);
    Answer _answer(const Call& call);

    // The answer otherwise_go_ahead gives a call of this kind.
    Scripted _go_ahead(Kind kind, const Call& call);

    UserInteractionScope scope_;
    QVector<Call> calls_;
    std::deque<Scripted> script_;
    QVector<ProgressWindow> progress_windows_;
    std::optional<int> cancel_progress_after_;
    QString go_ahead_folder_;
    int go_ahead_files_ = 0;
};

const char* kind_name(ScriptedUserInteraction::Kind kind);
std::ostream& operator<<(std::ostream& out, const ScriptedUserInteraction::Call& call);

}  // namespace testing_support
