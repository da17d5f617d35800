#pragma once

#include "documents/user_interaction.h"

// The program's dialogs: QFileDialog for paths, QMessageBox (plain text) for messages and
// questions, a 600 by 400 dialog with a read-only text box for reports, modal to the calling
// widget. A message, question or choice whose text would make a message box taller than the
// screen shows it in a read-only box that scrolls, sized to the screen, its buttons in sight.
class QtUserInteraction final : public UserInteraction {
public:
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
    QString ask_color(QObject* parent, const QString& title, const QString& initial) override;
    std::optional<QString> ask_text(QObject* parent, const QString& title, const QString& label,
                                    const QString& initial) override;
    // A QProgressDialog, modal to the whole program so nothing else writes while the task runs;
    // it appears only when the task takes longer than half a second.
    std::unique_ptr<Progress> start_progress(QObject* parent, const QString& title, const QString& label) override;
};
