// The "Database Mode" tab: the current mode, the start-up mode kept in the demo database, and
// the live database's set-up.
#include "core/console.h"
#include "documents/user_interaction.h"
#include "installation/data_folders.h"
#include "installation/demo_database_settings.h"
#include "services/developer/live_database_setup.h"
#include "windows/base_page.h"
#include "windows/developer/database_mode_tab.h"
#include "windows/developer/developer_tab_parts.h"
#include "windows/main_window.h"

#include <QDateTime>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Shows which database mode is open, lets the user choose the mode for the next start and sets up
// the live database. The constructor builds two columns and finishes by reading the stored
// start-up mode into its buttons, while the label for the current mode stays empty until
// update_mode_display is called. The start-up choice is read from and written to the demo database
// whichever mode is open, and the buttons are set back to the stored value when a change is
// refused or fails. Setting up the live database does not switch to it; the closing message tells
// the user to choose the live start-up mode and restart.
DatabaseModeTab::DatabaseModeTab(BasePage& page) : page(page)
{
    QWidget* tab = this;
    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(20);

    auto* intro = developer_plain_label(QStringLiteral(
        "Database Mode Selection\nSwitch between Demo and Live database modes.\n"
        "• Demo Mode: Uses bookkeeping_demo.db with demo data\n"
        "• Live Mode: Uses bookkeeping.db with no demo data (production ready)\n"
        "⚠️ Warning: Switching modes will close and reopen the database connection."));
    intro->setStyleSheet(QStringLiteral("background-color: #fff9c4; padding: 10px; border-radius: 5px;"));
    layout->addWidget(intro);

    auto* columns = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    auto* current_group = new QGroupBox(QStringLiteral("Current Mode"));
    auto* current_layout = new QVBoxLayout(current_group);
    current_mode_label = new QLabel;
    current_mode_label->setTextFormat(Qt::PlainText);
    current_layout->addWidget(current_mode_label);
    left->addWidget(current_group);

    auto* startup_group = new QGroupBox(QStringLiteral("Default Startup Mode"));
    auto* startup_layout = new QVBoxLayout(startup_group);
    startup_layout->addWidget(developer_plain_label(QStringLiteral("Set the default mode the app will open in when started.")));
    startup_layout->addWidget(developer_plain_label(QStringLiteral("This setting is useful when building EXE files for end users.")));
    startup_layout->addWidget(developer_plain_label(QStringLiteral("Set to 'Live' so users work with live data by default.")));
    // Two checkable push buttons that act as a pair. Nothing in the widgets makes them exclusive,
    // so the code that changes one has to set the other as well.
    default_demo_radio = new QPushButton(QStringLiteral("Demo Mode"));
    default_live_radio = new QPushButton(QStringLiteral("Live Mode"));
    default_demo_radio->setCheckable(true);
    default_live_radio->setCheckable(true);
    default_demo_radio->setStyleSheet(QStringLiteral("QPushButton:checked { background-color: #3498db; color: white; }"));
    default_live_radio->setStyleSheet(QStringLiteral("QPushButton:checked { background-color: #27ae60; color: white; }"));
    // Connected to clicked and not to toggled: setChecked does not emit clicked, so showing the
    // stored mode does not write it back or call the handler again.
    connect(default_demo_radio, &QPushButton::clicked, this, [this] { set_default_startup_mode(QStringLiteral("demo")); });
    connect(default_live_radio, &QPushButton::clicked, this, [this] { set_default_startup_mode(QStringLiteral("live")); });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(default_demo_radio);
    buttons->addWidget(default_live_radio);
    startup_layout->addLayout(buttons);
    left->addWidget(startup_group);
    left->addStretch();

    auto* right = new QVBoxLayout;
    auto* init_group = new QGroupBox(QStringLiteral("Initialize Live Database"));
    auto* init_layout = new QVBoxLayout(init_group);
    auto* init_button = new QPushButton(QStringLiteral("🆕 Initialize Live Database"));
    init_button->setStyleSheet(QStringLiteral("background-color: #e67e22; color: white; font-weight: bold; padding: 8px;"));
    connect(init_button, &QPushButton::clicked, this, &DatabaseModeTab::initialize_live_database);
    init_layout->addWidget(init_button);
    init_layout->addWidget(developer_plain_label(QStringLiteral(
        "Initialize a new Live database with the same structure as Demo but without any demo data.\n"
        "This is useful when starting fresh for production use.")));
    right->addWidget(init_group);
    right->addStretch();

    // Each column is wrapped in its own widget because a layout has no width limits of its own.
    // The holder keeps the column between 400 and 500 pixels wide and takes ownership of its
    // layout.
    for (QLayout* column : {static_cast<QLayout*>(left), static_cast<QLayout*>(right)}) {
        auto* holder = new QWidget;
        holder->setMinimumWidth(400);
        holder->setMaximumWidth(500);
        holder->setLayout(column);
        columns->addWidget(holder);
    }
    columns->addStretch();
    layout->addLayout(columns);
    layout->addStretch();

    // Comes last because it sets the checked state of both buttons, which must exist by then.
    load_default_startup_mode();
}

// Writes the main window's current mode into the label, blue for demo and green for live. It reads
// the mode at the time of the call, so it has to be called again after a switch for the label to
// follow.
void DatabaseModeTab::update_mode_display()
{
    if (!current_mode_label)
        return;
    // Without a main window there is no mode to read, so the label says so and returns before the
    // pointer is used.
    if (!page.parent_window) {
        current_mode_label->setText(QStringLiteral("Current Mode: Unknown"));
        return;
    }
    // An exact comparison with "demo"; any other value is displayed as live.
    const bool demo = page.parent_window->current_mode == QLatin1String("demo");
    current_mode_label->setText(QStringLiteral("Current Mode: ") +
                                (demo ? QStringLiteral("DEMO MODE") : QStringLiteral("LIVE MODE")));
    current_mode_label->setStyleSheet(demo ? QStringLiteral("background-color: #3498db; color: white; padding: 8px;")
                                           : QStringLiteral("background-color: #27ae60; color: white; padding: 8px;"));
}

// Shows the stored start-up mode on the two buttons. It is also the way back after a refused or
// failed change, since it rereads the setting and does not rely on what the buttons looked like
// before.
void DatabaseModeTab::load_default_startup_mode()
{
    QString mode;
    // Demo is the default for an absent setting. An exception ends in the same state, because the
    // cleared text is not "live" and the demo button is then checked.
    try {
        mode = get_app_setting_from_demo_db(QStringLiteral("default_startup_mode"), QStringLiteral("demo"));
    } catch (const std::exception&) {
        mode.clear();
    }
    const bool live = mode == QLatin1String("live");
    default_live_radio->setChecked(live);
    default_demo_radio->setChecked(!live);
}

// Stores the mode, "demo" or "live", that the app is to start in, and then brings the buttons into
// line with it. The mode that is open now does not change.
void DatabaseModeTab::set_default_startup_mode(const QString& mode)
{
    // A click flips a checkable button before this handler runs, so a refusal has to undo what the
    // user already sees.
    if (!page.ensure_can_modify()) {
        // The buttons show what is stored.
        load_default_startup_mode();
        return;
    }
    const bool live = mode == QLatin1String("live");
    QString reason;
    bool written = false;
    try {
        // There are two ways to fail, a false result and an exception. Both leave written false
        // and give a reason, so one branch below handles them.
        written = set_app_setting_to_demo_db(QStringLiteral("default_startup_mode"), mode);
        if (!written)
            reason = QStringLiteral("The demo database did not take the setting.");
    } catch (const std::exception& error) {
        reason = QString::fromUtf8(error.what());
    }
    if (!written) {
        // The buttons show what is stored.
        load_default_startup_mode();
        user_interaction().critical(this, QStringLiteral("Error"),
                                    QStringLiteral("Failed to save default startup mode:\n") + reason);
        return;
    }
    // Both states are set even though a click has just changed one. Clicking the button that is
    // already checked unchecks it, and without these lines neither would then be marked.
    default_live_radio->setChecked(live);
    default_demo_radio->setChecked(!live);
    const QString shown = live ? QStringLiteral("LIVE") : QStringLiteral("DEMO");
    // One arg call fills both places marked %1, so the mode in the two sentences is the same.
    user_interaction().information(this, QStringLiteral("Setting Saved"),
                                   QStringLiteral("Default startup mode set to %1 mode.\n\n"
                                                  "The app will open in %1 mode the next time it starts.")
                                       .arg(shown));
}

// Creates the live database from the demo one after a permission check and a confirmation. The
// service does the work and returns a result, and this method turns it into messages in order: the
// backup, then an error or the copied accounts and the success.
void DatabaseModeTab::initialize_live_database()
{
    if (!page.ensure_can_modify())
        return;
    if (!user_interaction().ask_yes_no(this, QStringLiteral("Initialize Live Database"),
                                       QStringLiteral("This will create a new Live database (bookkeeping.db) with:\n\n"
                                                      "✅ All database tables and structure\n"
                                                      "✅ Default chart of accounts\n"
                                                      "✅ System settings\n"
                                                      "❌ NO demo data (transactions, invoices, etc.)\n\n"
                                                      "If bookkeeping.db already exists, it will be backed up first.\n\n"
                                                      "Continue?")))
        return;
    // The demo path comes first as the source and the live path second as the target. The time
    // stamp is passed in as text, for example 20250314_091500 for a quarter past nine in the
    // morning of 14 March 2025.
    const live_database_setup::InitializeResult result = live_database_setup::initialize_live_database(
        _get_demo_db_path(), _get_live_db_path(),
        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss")));
    // Shown before the error is looked at, so the user learns the backup's name even when a later
    // step failed.
    if (!result.backup_name.isEmpty())
        user_interaction().information(this, QStringLiteral("Backup Created"),
                                       QStringLiteral("Existing database backed up to:\n") + result.backup_name);
    // Failure arrives as a non-empty text in the result. Returning here keeps the copy and success
    // messages from following an error.
    if (!result.error.isEmpty()) {
        user_interaction().critical(this, QStringLiteral("Error"),
                                    QStringLiteral("Failed to initialize live database:\n") + result.error);
        return;
    }
    // The count is optional: without a value the message is left out, while a count of 0 would
    // still be shown. The test is for presence and not for a number above zero.
    if (result.copied_accounts)
        user_interaction().information(
            this, QStringLiteral("CoA Copied"),
            QStringLiteral("Copied %1 Chart of Accounts from Demo database to Live database.\n\n"
                           "This ensures all features and account structure are identical in both modes.")
                .arg(*result.copied_accounts));
    // Reached when the result holds no error, whether or not accounts were copied. The steps in
    // the text matter because this method neither opens the new database nor changes the start-up
    // mode itself.
    user_interaction().information(this, QStringLiteral("Success"),
                                   QStringLiteral("Live database initialized successfully!\n\n"
                                                  "The database is ready for use with:\n"
                                                  "• All required tables\n"
                                                  "• Default chart of accounts\n"
                                                  "• System settings\n\n"
                                                  "To use the live database:\n"
                                                  "1. Set 'Default Startup Mode' to 'Live Mode' above\n"
                                                  "2. Restart the application\n\n"
                                                  "The app will then open in Live mode by default."));
}
