#include "widgets/qt_user_interaction.h"

#include <QColorDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A page passes itself; anything that is not a widget gets a top-level dialog.
QWidget* _as_widget(QObject* parent) { return qobject_cast<QWidget*>(parent); }

QMessageBox::Icon _icon_for(UserInteraction::MessageKind kind)
{
    switch (kind) {
    case UserInteraction::MessageKind::Information:
        return QMessageBox::Information;
    case UserInteraction::MessageKind::Warning:
        return QMessageBox::Warning;
    case UserInteraction::MessageKind::Critical:
        return QMessageBox::Critical;
    case UserInteraction::MessageKind::Report:
        break;
    }
    return QMessageBox::NoIcon;
}

class DialogProgress final : public UserInteraction::Progress {
public:
    DialogProgress(QWidget* parent, const QString& title, const QString& label)
        : dialog_(label, QStringLiteral("Cancel"), 0, 0, parent)
    {
        dialog_.setWindowTitle(title);
        dialog_.setWindowModality(Qt::ApplicationModal);
        dialog_.setMinimumDuration(500);
        dialog_.setAutoReset(false);
        dialog_.setAutoClose(false);
    }
    bool advance(int done, int total) override
    {
        if (dialog_.maximum() != total)
            dialog_.setMaximum(total);
        // A modal progress dialog handles the pending events here, the Cancel button's among them.
        dialog_.setValue(qMin(done, total));
        return !dialog_.wasCanceled();
    }

private:
    QProgressDialog dialog_;
};

UserInteraction::Answer _ask_yes_no(QMessageBox::Icon icon, QObject* parent, const QString& title,
                                     const QString& text, UserInteraction::Answer default_answer)
{
    using Answer = UserInteraction::Answer;
    QMessageBox box(icon, title, text, QMessageBox::Yes | QMessageBox::No, _as_widget(parent));
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(default_answer == Answer::Yes ? QMessageBox::Yes : QMessageBox::No);
    return box.exec() == QMessageBox::Yes ? Answer::Yes : Answer::No;
}

void _show_report(QObject* parent, const QString& title, const QString& text)
{
    QDialog dialog(_as_widget(parent));
    dialog.setWindowTitle(title);
    dialog.resize(600, 400);
    auto* layout = new QVBoxLayout(&dialog);
    auto* box = new QPlainTextEdit(&dialog);
    box->setReadOnly(true);
    box->setPlainText(text);
    layout->addWidget(box);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    layout->addWidget(buttons);
    dialog.exec();
}

}  // namespace

QString QtUserInteraction::ask_save_path(QObject* parent, const QString& title,
                                         const QString& start_path, const QString& filter)
{
    return QFileDialog::getSaveFileName(_as_widget(parent), title, start_path, filter);
}

QString QtUserInteraction::ask_open_path(QObject* parent, const QString& title,
                                         const QString& start_path, const QString& filter)
{
    return QFileDialog::getOpenFileName(_as_widget(parent), title, start_path, filter);
}

QStringList QtUserInteraction::ask_open_paths(QObject* parent, const QString& title, const QString& start_path,
                                              const QString& filter)
{
    return QFileDialog::getOpenFileNames(_as_widget(parent), title, start_path, filter);
}

QString QtUserInteraction::ask_folder_path(QObject* parent, const QString& title, const QString& start_path)
{
    return QFileDialog::getExistingDirectory(_as_widget(parent), title, start_path);
}

void QtUserInteraction::show_message(QObject* parent, MessageKind kind, const QString& title,
                                     const QString& text)
{
    if (kind == MessageKind::Report) {
        _show_report(parent, title, text);
        return;
    }
    QMessageBox box(_icon_for(kind), title, text, QMessageBox::Ok, _as_widget(parent));
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

UserInteraction::Answer QtUserInteraction::ask_question(QObject* parent, const QString& title,
                                                        const QString& text, Answer default_answer)
{
    return _ask_yes_no(QMessageBox::Question, parent, title, text, default_answer);
}

UserInteraction::Answer QtUserInteraction::ask_warning_question(QObject* parent, const QString& title,
                                                                const QString& text, Answer default_answer)
{
    return _ask_yes_no(QMessageBox::Warning, parent, title, text, default_answer);
}

int QtUserInteraction::ask_choice(QObject* parent, const ChoiceMessage& message)
{
    QMessageBox box(_icon_for(message.kind), message.title, message.text, QMessageBox::NoButton, _as_widget(parent));
    box.setTextFormat(Qt::PlainText);
    box.setInformativeText(message.informative_text);
    if (auto* informative = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
        informative->setTextFormat(Qt::PlainText);
    QVector<QPushButton*> buttons;
    for (const ChoiceButton& choice : message.buttons) {
        QPushButton* button = box.addButton(choice.text, QMessageBox::ActionRole);
        button->setToolTip(choice.tooltip);
        buttons.append(button);
    }
    if (message.default_button >= 0 && message.default_button < buttons.size())
        box.setDefaultButton(buttons.at(message.default_button));
    if (message.escape_button >= 0 && message.escape_button < buttons.size())
        box.setEscapeButton(buttons.at(message.escape_button));
    box.exec();
    const int pressed = buttons.indexOf(qobject_cast<QPushButton*>(box.clickedButton()));
    return pressed >= 0 ? pressed : message.escape_button;
}

std::optional<QString> QtUserInteraction::ask_text(QObject* parent, const QString& title, const QString& label,
                                                  const QString& initial)
{
    bool accepted = false;
    const QString text = QInputDialog::getText(_as_widget(parent), title, label, QLineEdit::Normal, initial, &accepted);
    if (!accepted)
        return std::nullopt;
    return text;
}

QString QtUserInteraction::ask_color(QObject* parent, const QString& title, const QString& initial)
{
    const QColor colour = QColorDialog::getColor(QColor(initial), _as_widget(parent), title);
    return colour.isValid() ? colour.name(QColor::HexRgb).toLower() : QString();
}

std::unique_ptr<UserInteraction::Progress> QtUserInteraction::start_progress(QObject* parent, const QString& title,
                                                                             const QString& label)
{
    return std::make_unique<DialogProgress>(_as_widget(parent), title, label);
}
