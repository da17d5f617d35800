#include "windows/shell_databases.h"

#include "core/console.h"
#include "core/error_text.h"
#include "documents/user_interaction.h"
#include "installation/database_files.h"
#include "installation/database_opener.h"
#include "installation/deployment.h"
#include "installation/incoming_books.h"
#include "installation/runtime_environment.h"
#include "services/shell/database_problems.h"
#include "services/shell/demo_database_setup.h"
#include "services/shell/existing_data_notice.h"
#include "services/shell/startup_settings.h"
#include "storage/database.h"
#include "storage/opening_progress.h"
#include "windows/opening_progress_dialog.h"

#include <QMessageBox>

#include <optional>

namespace shell_databases {
namespace {

void show_replaced_demo_notice(const std::optional<ReplacedDatabase>& replaced, QWidget* parent)
{
    if (replaced)
        user_interaction().information(parent, database_problems::demo_replaced_title,
                                       database_problems::demo_replaced_text(*replaced));
}

std::shared_ptr<DatabaseService> open_startup_database_of(const QString& mode, QWidget* parent)
{
    if (mode == app_mode::demo)
        return initialize_demo_database(database_name_for_mode(app_mode::demo), parent);
    OpeningProgressDialog progress(parent);
    auto opened = ::open_mode_database(database_name_for_mode(app_mode::live), QString(), nullptr, &progress);
    tell_refused_book_files(parent);
    return opened;
}

}  // namespace

void deploy_packaged_databases()
{
    // Nothing is deployed outside a packaged copy, and no window is made for it.
    std::optional<OpeningProgressDialog> progress;
    if (RuntimeEnvironment::current().packaged)
        progress.emplace(nullptr);
    {
        // Before any window: the copies and checks of large templates are told over the desktop.
        const OpeningProgressScope intake(progress ? &*progress : nullptr);
        deploy_portable_dbs();
    }
    progress.reset();
    // A template refused here is told once the start's books are open: a later step (the demo
    // safeguard, the demo fill) may still take another file in its place, which the box names.
    if (should_show_existing_data_notice(get_portable_deploy_status(), RuntimeEnvironment::current()))
        user_interaction().information(nullptr, existing_data_notice_title(), existing_data_notice_text());
}

void tell_refused_book_files(QWidget* parent)
{
    for (const RefusedBookFile& refused : take_untold_book_refusals())
        user_interaction().warning(parent, database_problems::refused_book_title(refused),
                                   database_problems::refused_book_text(refused));
}

QString startup_mode(QWidget* parent)
{
    QString mode = app_mode::demo;
    std::optional<ReplacedDatabase> replaced;
    try {
        OpeningProgressDialog progress(parent);
        const auto demo = ::open_mode_database(database_name_for_mode(app_mode::demo), QString(), &replaced, &progress);
        mode = startup_mode_from_setting(
            demo->get_app_setting(QStringLiteral("default_startup_mode"), app_mode::demo));
        demo->close();
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error initializing database: ") + error_text(error));
        mode = app_mode::demo;
    }
    show_replaced_demo_notice(replaced, parent);
    // Refused files are told by the opening of the start's books, which follows.
    return mode;
}

std::shared_ptr<DatabaseService> initialize_demo_database(const QString& db_name, QWidget* parent)
{
    std::optional<ReplacedDatabase> replaced;
    OpeningProgressDialog progress(parent);
    auto opened = ::initialize_demo_database(db_name, &replaced, &progress);
    show_replaced_demo_notice(replaced, parent);
    tell_refused_book_files(parent);
    return opened;
}

std::shared_ptr<DatabaseService> open_mode_database(const QString& mode, QWidget* parent)
{
    std::optional<ReplacedDatabase> replaced;
    OpeningProgressDialog progress(parent);
    auto opened = ::open_mode_database(database_name_for_mode(mode), QString(), &replaced, &progress);
    if (!opened->is_open())
        throw DatabaseError(QStringLiteral("Could not open ") + opened->db_path());
    show_replaced_demo_notice(replaced, parent);
    tell_refused_book_files(parent);
    return opened;
}

std::shared_ptr<DatabaseService> open_startup_database(QString& mode, QWidget* parent)
{
    try {
        return open_startup_database_of(mode, parent);
    } catch (const DatabaseOpenError& error) {
        // The user's books may be in that file: it stays as it is, and the user decides.
        console::print(QStringLiteral("ERROR: ") + damage_finding_on_one_line(error.message()));
        const QString other = mode == app_mode::demo ? app_mode::live : app_mode::demo;
        if (!user_interaction().ask_yes_no(parent, database_problems::cannot_open_title,
                                           database_problems::open_other_mode_question(mode, error.message())))
            throw StartupDeclined();
        mode = other;
        return open_startup_database_of(mode, parent);
    }
}

}  // namespace shell_databases
