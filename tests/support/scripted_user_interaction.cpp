/*
 * Answers the program's dialogs, messages and questions from a queue that a test fills beforehand,
 * and keeps a record of what was asked. The chainable setters push entries onto script_. The ask_
 * methods build a Call and pass it to _take, which logs it in calls_ and hands back the front
 * entry if its kind fits. Order therefore matters: answers must be queued in the order the code
 * under test will ask. Progress windows follow a separate path, through start_progress and
 * progress_windows_, and use no scripted answers.
 */
#include "support/scripted_user_interaction.h"

#include <QDir>

#include <gtest/gtest.h>

#include <ostream>
#include <sstream>

namespace testing_support {

// Supplies the wording for failure messages and transcripts. The switch has no default, so a
// compiler that checks enum switches can point out a Kind added without a name.
const char* kind_name(ScriptedUserInteraction::Kind kind)
{
    using Kind = ScriptedUserInteraction::Kind;
    switch (kind) {
    case Kind::SavePath:
        return "save dialog";
    case Kind::OpenPath:
        return "open dialog";
    case Kind::FolderPath:
        return "folder dialog";
    case Kind::Information:
        return "information";
    case Kind::Warning:
        return "warning";
    case Kind::Critical:
        return "critical";
    case Kind::Report:
        return "report";
    case Kind::Question:
        return "question";
    case Kind::Choice:
        return "named-button message";
    case Kind::Color:
        return "colour dialog";
    case Kind::Text:
        return "text input";
    }
    // Reached only by a value that matches none of the enumerators above.
    return "?";
}

// Writes one call on one line, leaving out the parts that are empty. A warning question titled
// Delete with the text Sure? reads: question (warning icon) "Delete": "Sure?". A save dialog has
// no text, so its title is followed directly by from and the starting path, if it has one.
std::ostream& operator<<(std::ostream& out, const ScriptedUserInteraction::Call& call)
{
    out << kind_name(call.kind) << (call.warning_icon ? " (warning icon)" : "") << " \"" << call.title.toStdString() << '"';
    if (!call.text.isEmpty())
        out << ": \"" << call.text.toStdString() << '"';
    if (!call.start_path.isEmpty())
        out << " from \"" << call.start_path.toStdString() << '"';
    return out;
}

// scope_ is the first data member, so it receives this object before calls_ and script_ are
// constructed, and is destroyed after them.
ScriptedUserInteraction::ScriptedUserInteraction() : scope_(*this) {}

ScriptedUserInteraction::~ScriptedUserInteraction()
{
    // Each leftover answer gets its own failure, with the transcript to show what was asked
    // instead. ADD_FAILURE does not stop the test, so the loop reports them all. The object has to
    // go out of scope inside the test for the failure to count against it.
    for (const Scripted& left : script_) {
        ADD_FAILURE() << "Scripted " << kind_name(left.kind)
                      << " answer was never asked for. Calls:\n" << transcript().toStdString();
    }
}

ScriptedUserInteraction& ScriptedUserInteraction::choose_save_path(const QString& path)
{
    script_.push_back({Kind::SavePath, path});
    return *this;
}

ScriptedUserInteraction& ScriptedUserInteraction::cancel_save_dialog()
{
    // An empty path stands for a cancelled dialog: ask_save_path returns it unchanged. The open,
    // folder and colour cancels work the same way.
    return choose_save_path(QString());
}

ScriptedUserInteraction& ScriptedUserInteraction::choose_open_path(const QString& path)
{
    script_.push_back({Kind::OpenPath, path});
    return *this;
}

ScriptedUserInteraction& ScriptedUserInteraction::cancel_open_dialog()
{
    return choose_open_path(QString());
}

ScriptedUserInteraction& ScriptedUserInteraction::choose_open_paths(const QStringList& paths)
{
    // Several files travel as one OpenPath entry, joined by newlines, and ask_open_paths splits
    // them again. Two files a.csv and b.csv become "a.csv\nb.csv". An empty list joins to an empty
    // string, which is the cancel value. A path must not itself contain a newline, or it would
    // come back as two.
    return choose_open_path(paths.join(QLatin1Char('\n')));
}

ScriptedUserInteraction& ScriptedUserInteraction::choose_button(const QString& text)
{
    script_.push_back({Kind::Choice, text});
    return *this;
}

// An empty button text makes ask_choice return the message's escape button without searching the
// buttons.
ScriptedUserInteraction& ScriptedUserInteraction::close_choice() { return choose_button(QString()); }

ScriptedUserInteraction& ScriptedUserInteraction::choose_folder(const QString& path)
{
    script_.push_back({Kind::FolderPath, path});
    return *this;
}

ScriptedUserInteraction& ScriptedUserInteraction::cancel_folder_dialog() { return choose_folder(QString()); }

ScriptedUserInteraction& ScriptedUserInteraction::answer_yes()
{
    // Questions carry their reply in the answer field, so the path stays empty. Both ask_question
    // and ask_warning_question take entries of this kind.
    script_.push_back({Kind::Question, QString(), Answer::Yes});
    return *this;
}

ScriptedUserInteraction& ScriptedUserInteraction::answer_no()
{
    script_.push_back({Kind::Question, QString(), Answer::No});
    return *this;
}

QVector<ScriptedUserInteraction::Call> ScriptedUserInteraction::calls_of(Kind kind) const
{
    QVector<Call> found;
    for (const Call& call : calls_) {
        if (call.kind == kind)
            found.append(call);
    }
    return found;
}

QVector<ScriptedUserInteraction::Call> ScriptedUserInteraction::messages() const
{
    QVector<Call> found;
    for (const Call& call : calls_) {
        // Questions and named-button messages are left out, because they wait for an answer and
        // are found through calls_of.
        if (call.kind == Kind::Information || call.kind == Kind::Warning || call.kind == Kind::Critical
            || call.kind == Kind::Report)
            found.append(call);
    }
    return found;
}

bool ScriptedUserInteraction::saw(Kind kind, const QString& title, const QString& text_start) const
{
    for (const Call& call : calls_) {
        // The title must match exactly, the text only at its start, so a test need not spell out a
        // changing tail such as a file path. The default text_start is empty and accepts whatever
        // text came.
        if (call.kind == kind && call.title == title && call.text.startsWith(text_start))
            return true;
    }
    return false;
}

QString ScriptedUserInteraction::transcript() const
{
    QStringList lines;
    for (const Call& call : calls_) {
        std::ostringstream line;
        line << call;
        lines.append(QString::fromStdString(line.str()));
    }
    return lines.isEmpty() ? QStringLiteral("(none)") : lines.join(QLatin1Char('\n'));
}

ScriptedUserInteraction& ScriptedUserInteraction::otherwise_go_ahead(const QString& folder)
{
    // An empty folder leaves this mode off, since _take tests the folder to see whether it is on.
    // Scripted answers still come first, and a call that does not fit the next one still fails the
    // test.
    go_ahead_folder_ = folder;
    return *this;
}

ScriptedUserInteraction::Scripted ScriptedUserInteraction::_go_ahead(Kind kind, const Call& call)
{
    Scripted answer{kind};
    switch (kind) {
    case Kind::SavePath:
        // The counter goes up before use, so the first two paths end in saved-1 and saved-2 and
        // successive save dialogs get different names. Only the path is made here, not the file.
        answer.path = QDir(go_ahead_folder_).filePath(QStringLiteral("saved-%1").arg(++go_ahead_files_));
        break;
    case Kind::FolderPath:
        answer.path = go_ahead_folder_;
        break;
    case Kind::Question:
        answer.answer = Answer::Yes;
        break;
    case Kind::Choice:
        // A default_button outside the list, such as -1 or 2 with two buttons, leaves the path
        // empty, and ask_choice then returns the escape button.
        if (call.choice.default_button >= 0 && call.choice.default_button < call.choice.buttons.size())
            answer.path = call.choice.buttons.at(call.choice.default_button).text;
        break;
    case Kind::Color:
        answer.path = QStringLiteral("#000000");
        break;
    case Kind::Text:
        answer.path = QStringLiteral("walk");
        break;
    default:
        // Kinds without a case keep an empty path, which ask_open_path passes on as a cancelled
        // dialog.
        break;
    }
    return answer;
}

// Dropped answers are no longer reported by the destructor. The go-ahead folder and its file
// counter are kept, so that mode stays on and numbering continues where it was.
void ScriptedUserInteraction::clear()
{
    calls_.clear();
    script_.clear();
    progress_windows_.clear();
    cancel_progress_after_.reset();
}

ScriptedUserInteraction& ScriptedUserInteraction::cancel_progress_after(int steps)
{
    cancel_progress_after_ = steps;
    return *this;
}

namespace {

// Records the steps of one progress window. It refers to the window by vector and index because
// appending another window may move the elements, which would leave a direct reference dangling.
// The vector must outlive this object and keep the entry at that index.
class ScriptedProgress final : public UserInteraction::Progress {
public:
    ScriptedProgress(QVector<ScriptedUserInteraction::ProgressWindow>& windows, int index, std::optional<int> cancel_after)
        : windows_(windows), index_(index), cancel_after_(cancel_after)
    {
    }
    bool advance(int done, int total) override
    {
        ScriptedUserInteraction::ProgressWindow& window = windows_[index_];
        // The size is read before the current step is added. With cancel_after_ at 2, steps one
        // and two return true; at the third the size is 2, so the window is marked cancelled and
        // advance returns false. With 0 the very first step is refused. The refused step is still
        // recorded, and later ones are refused too.
        if (!window.cancelled && cancel_after_ && window.steps.size() >= *cancel_after_)
            window.cancelled = true;
        window.steps.append({done, total});
        return !window.cancelled;
    }

private:
    QVector<ScriptedUserInteraction::ProgressWindow>& windows_;
    int index_;
    std::optional<int> cancel_after_;
};

}  // namespace

std::unique_ptr<UserInteraction::Progress> ScriptedUserInteraction::start_progress(QObject*, const QString& title,
                                                                                   const QString& label)
{
    progress_windows_.append({title, label, {}, false});
    const std::optional<int> cancel_after = cancel_progress_after_;
    // The limit applies to one window: it is copied out and reset here, so the next window runs
    // uncancelled unless a new limit is set.
    cancel_progress_after_.reset();
    return std::make_unique<ScriptedProgress>(progress_windows_, progress_windows_.size() - 1, cancel_after);
}

// Common path of the ask_ methods. It returns the matching answer, or nullopt after failing the
// test, which callers turn into a cancel, a No or the escape button so that the code under test
// can carry on.
std::optional<ScriptedUserInteraction::Scripted> ScriptedUserInteraction::_take(Kind kind,
                                                                                const Call& call)
{
    // Recorded before any check, so the transcript in a failure message includes the call that
    // caused it.
    calls_.append(call);
    if (script_.empty() && !go_ahead_folder_.isEmpty())
        return _go_ahead(kind, call);
    if (script_.empty()) {
        ADD_FAILURE() << "Unscripted " << call << ". Calls so far:\n" << transcript().toStdString();
        return std::nullopt;
    }
    // The unmatched answer stays at the front. It can still serve a later call of its kind;
    // otherwise the destructor reports it as well.
    if (script_.front().kind != kind) {
        ADD_FAILURE() << "Expected a " << kind_name(script_.front().kind) << " but got " << call
                      << ". Calls so far:\n" << transcript().toStdString();
        return std::nullopt;
    }
    // Copied before pop_front, which destroys the element.
    Scripted next = script_.front();
    script_.pop_front();
    return next;
}

QString ScriptedUserInteraction::ask_save_path(QObject*, const QString& title,
                                               const QString& start_path, const QString& filter)
{
    const auto next = _take(Kind::SavePath, {Kind::SavePath, title, QString(), start_path, filter});
    return next ? next->path : QString();
}

QString ScriptedUserInteraction::ask_open_path(QObject*, const QString& title,
                                               const QString& start_path, const QString& filter)
{
    const auto next = _take(Kind::OpenPath, {Kind::OpenPath, title, QString(), start_path, filter});
    return next ? next->path : QString();
}

QStringList ScriptedUserInteraction::ask_open_paths(QObject* parent, const QString& title, const QString& start_path,
                                                    const QString& filter)
{
    const QString paths = ask_open_path(parent, title, start_path, filter);
    // Splitting an empty string would give a list holding one empty path, so a cancel is turned
    // into an empty list first.
    return paths.isEmpty() ? QStringList() : paths.split(QLatin1Char('\n'));
}

QString ScriptedUserInteraction::ask_folder_path(QObject*, const QString& title, const QString& start_path)
{
    const auto next = _take(Kind::FolderPath, {Kind::FolderPath, title, QString(), start_path, QString()});
    return next ? next->path : QString();
}

// Messages need no reply, so they are logged directly and neither use up an answer nor fail the
// test.
void ScriptedUserInteraction::show_message(QObject*, MessageKind kind, const QString& title,
                                           const QString& text)
{
    Kind recorded = Kind::Information;
    if (kind == MessageKind::Warning)
        recorded = Kind::Warning;
    else if (kind == MessageKind::Critical)
        recorded = Kind::Critical;
    else if (kind == MessageKind::Report)
        recorded = Kind::Report;
    calls_.append({recorded, title, text, QString(), QString()});
}

UserInteraction::Answer ScriptedUserInteraction::_answer(const Call& call)
{
    const auto next = _take(Kind::Question, call);
    // Without a usable answer the result is No, even if the question's default was Yes. The
    // default is recorded in the call and does not affect the reply.
    return next ? next->answer : Answer::No;
}

UserInteraction::Answer ScriptedUserInteraction::ask_question(QObject*, const QString& title,
                                                              const QString& text,
                                                              Answer default_answer)
{
    return _answer({Kind::Question, title, text, QString(), QString(), default_answer});
}

UserInteraction::Answer ScriptedUserInteraction::ask_warning_question(QObject*, const QString& title,
                                                                      const QString& text, Answer default_answer)
{
    return _answer({Kind::Question, title, text, QString(), QString(), default_answer, true});
}

}  // namespace testing_support

namespace testing_support {

int ScriptedUserInteraction::ask_choice(QObject*, const ChoiceMessage& message)
{
    Call call{Kind::Choice, message.title, message.text, QString(), QString()};
    call.choice = message;
    const auto next = _take(Kind::Choice, call);
    if (!next || next->path.isEmpty())
        return message.escape_button;
    for (int i = 0; i < message.buttons.size(); ++i) {
        // Texts are compared exactly, including any & shortcut mark, and the first match wins if
        // two buttons share a text.
        if (message.buttons.at(i).text == next->path)
            return i;
    }
    // The scripted answer has already been used up here, so a misspelt button text is reported
    // once, together with the call.
    ADD_FAILURE() << "No button \"" << next->path.toStdString() << "\" in " << call;
    return message.escape_button;
}

}  // namespace testing_support

namespace testing_support {

ScriptedUserInteraction& ScriptedUserInteraction::choose_color(const QString& colour)
{
    script_.push_back({Kind::Color, colour});
    return *this;
}

ScriptedUserInteraction& ScriptedUserInteraction::cancel_color_dialog() { return choose_color(QString()); }

QString ScriptedUserInteraction::ask_color(QObject*, const QString& title, const QString& initial)
{
    const auto next = _take(Kind::Color, {Kind::Color, title, QString(), initial, QString()});
    return next ? next->path : QString();
}

}  // namespace testing_support

namespace testing_support {

ScriptedUserInteraction& ScriptedUserInteraction::enter_text(const QString& text)
{
    script_.push_back({Kind::Text, text});
    return *this;
}

ScriptedUserInteraction& ScriptedUserInteraction::cancel_text_input()
{
    Scripted cancel{Kind::Text};
    // A flag is needed because an empty path here means that empty text was accepted.
    cancel.cancelled = true;
    script_.push_back(cancel);
    return *this;
}

std::optional<QString> ScriptedUserInteraction::ask_text(QObject*, const QString& title, const QString& label,
                                                         const QString& initial)
{
    const auto next = _take(Kind::Text, {Kind::Text, title, label, initial, QString()});
    // Accepted empty text comes back as an empty string and a cancelled input as nullopt, so the
    // code under test can tell them apart.
    if (!next || next->cancelled)
        return std::nullopt;
    return next->path;
}

}  // namespace testing_support
