/*
 * Asks for a user name and password and turns a successful login into a user record.
 * ask_for_login() is the way in: an installed LoginPrompt answers in the dialog's place, otherwise
 * a LoginDialog runs modally on the stack. authenticate() hands the typed text to user_accounts
 * and, on success, stores the record before it closes the dialog, because ask_for_login() reads
 * current_user once exec() returns. A refused login leaves the dialog open for another try.
 */
#include "windows/login_dialog.h"

#include "documents/user_interaction.h"
#include "services/shell/user_accounts.h"
#include "storage/database.h"

#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// Both colours go in with one arg() call: for Login, "#3498db" replaces %1 and "#2980b9" replaces
// %2.
QString button_style(const char* colour, const char* hover_colour)
{
    return QStringLiteral("QPushButton { background-color: %1; color: white; font-weight: bold; font-size: 13px;"
                          " padding: 10px 20px; border-radius: 4px; border: none; }"
                          "QPushButton:hover { background-color: %2; }")
        .arg(QLatin1String(colour), QLatin1String(hover_colour));
}

QPushButton* make_button(const QString& text, const char* colour, const char* hover_colour, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setStyleSheet(button_style(colour, hover_colour));
    // Return in the password field already logs in; a default button would press Login again.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

}  // namespace

// The database is just stored here; authenticate() dereferences it, so it must not be null by the
// first login attempt.
LoginDialog::LoginDialog(std::shared_ptr<DatabaseService> db_service, QWidget* parent)
    : QDialog(parent), db(std::move(db_service))
{
    setWindowTitle(QStringLiteral("Login"));
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(15);
    layout->setContentsMargins(20, 20, 20, 20);

    auto* title = new QLabel(QStringLiteral("User Login"), this);
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold; margin-bottom: 10px;"));
    layout->addWidget(title);

    // Created without a parent: addLayout() below hands it to the outer layout, which then owns
    // it.
    auto* form = new QFormLayout();
    form->setSpacing(10);
    form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    username_input = new QLineEdit(this);
    username_input->setPlaceholderText(QStringLiteral("Enter username"));
    username_input->setMinimumHeight(35);
    form->addRow(QStringLiteral("Username:"), username_input);
    password_input = new QLineEdit(this);
    // This masks the display alone; text() still returns what was typed.
    password_input->setEchoMode(QLineEdit::Password);
    password_input->setPlaceholderText(QStringLiteral("Enter password"));
    password_input->setMinimumHeight(35);
    form->addRow(QStringLiteral("Password:"), password_input);
    layout->addLayout(form);

    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(10);
    login_btn = make_button(QStringLiteral("Login"), "#3498db", "#2980b9", this);
    cancel_btn = make_button(QStringLiteral("Cancel"), "#95a5a6", "#7f8c8d", this);
    buttons->addWidget(login_btn);
    buttons->addWidget(cancel_btn);
    layout->addLayout(buttons);

    // 350 by 200 px, but never lower than the form: at 200 px the two fields and the
    // buttons would be pressed together.
    setFixedSize(350, qMax(200, layout->sizeHint().height()));

    connect(login_btn, &QPushButton::clicked, this, &LoginDialog::authenticate);
    connect(password_input, &QLineEdit::returnPressed, this, &LoginDialog::authenticate);
    // Rejecting ends exec() with a result other than Accepted, which ask_for_login() turns into an
    // empty record.
    connect(cancel_btn, &QPushButton::clicked, this, &QDialog::reject);

    username_input->setFocus();
}

void LoginDialog::showEvent(QShowEvent* event)
{
    // The base handler does Qt's usual placing first; the move below then replaces that position.
    QDialog::showEvent(event);
    // At start-up the main window is not shown yet: centring over it would place the dialog
    // wherever the hidden window happens to lie.
    QWidget* owner = parentWidget();
    if (!positioned_ && (!owner || !owner->isVisible())) {
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            // The frame counts the title bar too, and move() expects the frame's corner. On a free
            // area of 1920 by 1040 at 0,0, a frame of 350 by 230 lands at 785,405.
            QRect frame = frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    // Set at the first showing whether or not the dialog was centred, so a later show event leaves
    // it where the user put it.
    positioned_ = true;
}

void LoginDialog::authenticate()
{
    const user_accounts::LoginOutcome outcome =
        user_accounts::authenticate(*db, username_input->text(), password_input->text());
    if (outcome.succeeded()) {
        current_user = outcome.user;
        accept();
        return;
    }
    user_interaction().show_message(this, outcome.message_kind, outcome.title, outcome.message);
    // The user name stays in either case; the outcome decides whether the password must be typed
    // again.
    if (outcome.clear_password)
        password_input->clear();
}

UserRecord ask_for_login(std::shared_ptr<DatabaseService> db, QWidget* parent)
{
    if (LoginPrompt* prompt = LoginPromptScope::installed())
        return prompt->ask_login(std::move(db), parent);
    LoginDialog dialog(std::move(db), parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // The record is copied out before the local dialog is destroyed.
    return dialog.current_user;
}
