// Publishing from the developer page's "Publication" tab: the program build with its packager
// run, the installer, the portable archives and the macOS build folder.
#include "core/console.h"
#include "core/thread_answers.h"
#include "services/developer/build_thread.h"
#include "services/developer/packager.h"
#include "services/developer/portable_packages.h"
#include "services/developer/publication_settings.h"
#include "storage/database.h"
#include "widgets/busy_notice.h"
#include "windows/base_page.h"
#include "windows/developer/publication_tab.h"
#include "windows/main_window.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

// Turns the developer's choices into published packages: a built program, an installer, portable
// archives or a macOS build folder. Building runs in two halves. The first asks its questions,
// stores the agreed inputs in build_context_ and starts a thread. The second runs when that thread
// reports back and picks the next step from the stored mode. The source archive, the macOS folder
// and a zip around an existing program are written directly, without a thread. The destructor
// first cuts the thread's signals to the tab and then blocks until the thread has ended.
PublicationTab::~PublicationTab()
{
    // The pointer is a QPointer, so it turns null by itself once a finished thread has been
    // deleted. A non-null value may still be a running build.
    if (_build_thread) {
        // Disconnecting comes before waiting, so a build that ends during the wait does not call
        // on_build_finished on a tab being destroyed.
        _build_thread->disconnect(this);
        _build_thread->wait();
    }
}

installer::InstallerBackend& PublicationTab::_installer()
{
    // The back-end is created on first use and then kept. One set beforehand, such as a test's
    // fake, is therefore used instead of the platform's.
    if (!installer_backend)
        installer_backend = installer::platform_installer();
    return *installer_backend;
}

// Needs a matching _hide_busy on each way out of the work. Without a main window, an empty
// box_title means that nothing is shown at all.
void PublicationTab::_show_busy(const QString& overlay_text, const QString& box_title, const QString& box_text)
{
    if (page.parent_window) {
        page.parent_window->show_loading(overlay_text);
    } else if (!box_title.isEmpty()) {
        busy_notice_ = std::make_unique<BusyNotice>(this, box_title, box_text);
    }
    // The work that follows may hold the GUI thread, so pending events are handled here to let the
    // overlay or box be painted first.
    QCoreApplication::processEvents();
}

// May be called when nothing is shown, as the error handlers do. An exception from hiding stops
// here, so it cannot replace the message the caller is about to show.
void PublicationTab::_hide_busy()
{
    try {
        if (page.parent_window)
            page.parent_window->hide_loading();
        busy_notice_.reset();
    } catch (...) {
        // Nothing to hide.
    }
}

namespace {

// Gives an empty name when the setting cannot be read, so that a failed lookup does not end the
// packaging. The callers hand the empty name on to the functions that form file names and
// contents.
QString software_name_of(DatabaseService& db)
{
    try {
        return db.get_app_setting(QStringLiteral("software_name"));
    } catch (const std::exception&) {
        return QString();
    }
}

}  // namespace

// Plans from the saved live choice, not from the combo box. An empty result covers both a refusal,
// already shown here, and a "No" from the user, so callers just return without a further message.
// The min_size is handed to the planning; the macOS folder passes its own value in place of the
// default.
std::optional<package_files::LiveTemplatePlan> PublicationTab::_agreed_live_template(qint64 min_size)
{
    const package_files::LiveTemplatePlan plan =
        package_files::plan_live_template(publication::saved_live_choice(*page.db), program_build::project_root(), min_size);
    if (plan.refusal) {
        show_user_message(this, *plan.refusal);
        return std::nullopt;
    }
    // The question appears only for a plan that copies books, and its default answer is No, so
    // handing out company data takes a deliberate Yes.
    if (plan.copies_books()
        && !user_interaction().ask_yes_no(this, package_files::live_template_question_title(),
                                          package_files::live_template_question(plan), UserInteraction::Answer::No))
        return std::nullopt;
    return plan;
}

namespace {

// Offers to install missing build tools; false when the build cannot go on.
bool build_tools_ready(QWidget* parent, Packager& packager)
{
    if (packager.available())
        return true;
    UserInteraction& ui = user_interaction();
    // Declining the installation ends the build attempt, since there is nothing to build with.
    if (!ui.ask_yes_no(parent, QStringLiteral("Build Tools Not Found"),
                       QStringLiteral("The build tools (CMake, Ninja and a C++ compiler) are not installed.\n\n"
                                      "Install them now with scripts/install-deps.sh?"),
                       UserInteraction::Answer::Yes))
        return false;
    Packager::InstallResult installed;
    {
        // The inner block limits the notice's life to the installation. It is gone before one of
        // the result messages below opens.
        const BusyNotice notice(parent, QStringLiteral("Installing Build Tools"),
                                QStringLiteral("Installing the build tools...\n\nThis may take a few minutes."));
        // The limit is in milliseconds: 300 * 1000 is 300 seconds, the 5 minutes named in the
        // time-out message. Change both together.
        installed = packager.install(300 * 1000);
    }
    switch (installed.outcome) {
    case Packager::InstallOutcome::Installed:
        ui.information(parent, QStringLiteral("Build Tools Installed"),
                       QStringLiteral("The build tools were installed. The build goes on."));
        // The caller goes straight on with the same packager; availability is not asked again
        // after a successful installation.
        return true;
    case Packager::InstallOutcome::Failed:
        ui.critical(parent, QStringLiteral("Installation Failed"), installed.output);
        return false;
    case Packager::InstallOutcome::TimedOut:
        ui.critical(parent, QStringLiteral("Timeout"),
                    QStringLiteral("Installing the build tools took longer than 5 minutes.\n\nInstall them by "
                                   "hand: sudo ./scripts/install-deps.sh"));
        return false;
    case Packager::InstallOutcome::Error:
        ui.critical(parent, QStringLiteral("Error"), installed.output);
        return false;
    }
    return true;
}

// The demo data the tab's choice names, else the saved choice.
QString chosen_demo_source(const QComboBox* combo, DatabaseService& db)
{
    // A combo box with nothing selected has index -1. Its data would then be empty, so the saved
    // setting is read instead, with "current" as the value when none is stored.
    if (combo && combo->currentIndex() >= 0)
        return combo->currentData().toString();
    return db.get_app_setting(publication::kDemoChoiceKey, QStringLiteral("current"));
}

// Shows what the build will pack; false when the developer stops there. A checklist that cannot
// be made is said and the build goes on.
bool checklist_agreed(QWidget* parent, DatabaseService& db, const QString& root, const QString& demo_choice)
{
    UserInteraction& ui = user_interaction();
    try {
        // The checklist makes its own live plan from the saved choice and asks nothing about
        // company books. That consent comes later, from _agreed_live_template.
        const program_build::Checklist checklist = program_build::build_checklist(
            package_files::plan_live_template(publication::saved_live_choice(db), root),
            program_build::plan_demo_source(db, demo_choice, root));
        // The default button follows the result: Yes when everything was found, No when something
        // is missing, so pressing Enter does not wave an incomplete build through. Any answer
        // other than Yes stops the build.
        if (ui.ask_question(parent, QStringLiteral("Build Checklist"), checklist.text,
                            checklist.all_found ? UserInteraction::Answer::Yes : UserInteraction::Answer::No)
            != UserInteraction::Answer::Yes)
            return false;
    } catch (const std::exception& e) {
        ui.warning(parent, QStringLiteral("Build Checklist"),
                   QStringLiteral("Could not run build checklist:\n%1\n\nProceed anyway?").arg(QString::fromUtf8(e.what())));
    }
    return true;
}

// The folder the build writes to: "dist" of the source tree for the portable archive, else the
// one the developer picks; empty when none is picked.
QString build_output_folder(QWidget* parent, program_build::BuildMode mode, const QString& root)
{
    // The portable build gets a fixed folder because generate_portable_exe_with_dbs_zip looks for
    // an existing program in this same "dist". Changing one place means changing the other.
    if (mode == program_build::BuildMode::Portable) {
        const QString output = QDir(root).filePath(QStringLiteral("dist"));
        // Creates missing parent folders too, and an existing folder is left as it is.
        QDir().mkpath(output);
        return output;
    }
    return user_interaction().ask_folder_path(parent, QStringLiteral("Select Output Directory for EXE"), root);
}

struct BuildQuestion {
    QString title;
    QString text;
};

// Plain is the fall-through case, so a new build mode would get the plain wording until it has its
// own branch. File name and folder go into one arg call, which fills both places in a single pass:
// a file named "a%2.cpp" keeps its "%2" instead of having the folder put there.
BuildQuestion build_question(program_build::BuildMode mode, const QString& file_name, const QString& output)
{
    using program_build::BuildMode;
    if (mode == BuildMode::Installer)
        return {QStringLiteral("Build Installer (.deb)"),
                QStringLiteral("Build Debian installer package?\n\nMain file: %1\nOutput directory: %2\n\nThis will "
                               "create a package that installs to /opt/corvella\nwith a menu entry. This may take "
                               "several minutes...")
                    .arg(file_name, output)};
    if (mode == BuildMode::Portable)
        return {QStringLiteral("Build EXE for Portable ZIP"),
                QStringLiteral("Build EXE for portable ZIP (same quality as standalone)?\n\nMain file: %1\nOutput: "
                               "%2\n\n• Developer menu will be removed\n• After build, you can create the portable EXE "
                               "+ DBs ZIP\n\nThis may take several minutes...")
                    .arg(file_name, output)};
    return {QStringLiteral("Build EXE"),
            QStringLiteral("Build EXE file?\n\nMain file: %1\nOutput directory: %2\n\nThis may take several minutes...")
                .arg(file_name, output)};
}

}  // namespace

// Returns as soon as the build thread has started; the result arrives later in on_build_finished.
// Before that come the tools, the entry point, the checklist, the output folder, the confirmation
// and the live template, and a refusal at any of them ends the call before a thread exists.
void PublicationTab::build_exe_file(bool build_installer, bool for_portable_zip)
{
    if (!page.ensure_can_modify())
        return;
    using program_build::BuildMode;
    // The installer flag wins: (true, true) gives Installer, (false, true) gives Portable and
    // (false, false) gives Plain.
    const BuildMode mode = build_installer ? BuildMode::Installer
                           : for_portable_zip ? BuildMode::Portable
                                              : BuildMode::Plain;
    const QString root = program_build::project_root();
    // This packager lives on the stack and is gone when the method returns. Its command is
    // therefore fetched below while it still exists, and the thread is given that command, not the
    // packager. An installed packager takes precedence over it.
    ScriptPackager script_packager(root);
    Packager& packager = installed_packager() ? *installed_packager() : static_cast<Packager&>(script_packager);
    UserInteraction& ui = user_interaction();
    try {
        if (!build_tools_ready(this, packager))
            return;

        QString entry = program_build::find_entry_point(root);
        // When no entry point is found in the project, the developer picks the main source file by
        // hand. Cancelling that dialog gives an empty path and ends the build.
        if (entry.isEmpty()) {
            entry = ui.ask_open_path(this, QStringLiteral("Select Main Source File"), root,
                                     QStringLiteral("C++ Files (*.cpp);;All Files (*)"));
            if (entry.isEmpty())
                return;
        }

        // Read once and used for both the checklist and the request, so the demo data packed is
        // the choice the developer was shown.
        const QString demo_choice = chosen_demo_source(exe_demo_source_combo, *page.db);
        if (!checklist_agreed(this, *page.db, root, demo_choice))
            return;

        const QString output = build_output_folder(this, mode, root);
        if (output.isEmpty())
            return;

        const BuildQuestion question = build_question(mode, QFileInfo(entry).fileName(), output);
        if (!ui.ask_yes_no(this, question.title, question.text, UserInteraction::Answer::No))
            return;
        // Asked last, once the developer has confirmed the build, so nobody is questioned about
        // company books for a build that is then cancelled.
        const std::optional<package_files::LiveTemplatePlan> live = _agreed_live_template();
        if (!live)
            return;

        program_build::Request request;
        request.project_root = root;
        request.output_dir = output;
        request.mode = mode;
        request.entry_point = entry;
        request.live = *live;
        request.demo_choice = demo_choice;

        std::unique_ptr<BusyNotice> packaging;
        const program_build::Preparation preparation =
            program_build::prepare_build(*page.db, request, [&](const QString& stage) {
                // The old notice is destroyed before the next one is created, so two are not open
                // together. An empty stage name just takes the current one down, which leaves the
                // screen free.
                packaging.reset();
                if (!stage.isEmpty())
                    packaging = std::make_unique<BusyNotice>(this, QStringLiteral("Packaging for publication"), stage);
            });
        // The last stage may have left its notice open, so it is closed before messages are shown.
        packaging.reset();
        // Messages come before the abort check because an aborted preparation may have its reason
        // among them.
        for (const UserMessage& message : preparation.messages)
            show_user_message(this, message);
        if (preparation.aborted)
            return;

        // Must be filled before the thread starts, since on_build_finished takes the mode,
        // folders, icon and agreed live plan from here. The values follow the field order of
        // BuildContext.
        build_context_ = {mode, output, root, preparation.inputs.icon, *live};
        const QString building = mode == BuildMode::Installer ? QStringLiteral("Building installer package...")
                                                              : QStringLiteral("Building EXE file...");
        // Stays up after this method returns. on_build_finished takes it down, or the handler
        // below if starting the build throws.
        _show_busy(building + QStringLiteral("\nThis may take several minutes.\nPlease wait..."), QStringLiteral("Building EXE"),
                   QStringLiteral("Building EXE file...\n\nThis may take several minutes.\nPlease wait..."));

        auto* thread = new BuildThread(packager.command(preparation.inputs), root, this);
        // Set before the start so that it holds for the whole run. The default of 1800 * 1000 ms
        // is 30 minutes.
        thread->set_timeout_ms(build_timeout_ms);
        // With the tab as context object, Qt runs the lambda in the tab's thread, where widgets
        // may be touched, and drops the connection when the tab goes. The inner lambda captures
        // the texts by value, so they do not depend on the signal's arguments staying alive.
        connect(thread, &BuildThread::finished_signal, this,
                [this](int returncode, const QString& stdout_text, const QString& stderr_text) {
                    run_thread_answer(this, [this, returncode, stdout_text, stderr_text] {
                        on_build_finished(returncode, stdout_text, stderr_text);
                    });
                });
        // The thread object frees itself after its run, which also resets _build_thread to null.
        // Its receiver is the thread itself, so the destructor's disconnect from the tab leaves
        // this connection in place.
        connect(thread, &QThread::finished, thread, &QObject::deleteLater);
        _build_thread = thread;
        thread->start();
    } catch (const std::exception& e) {
        // The exception may come from before or after the busy indication was shown; hiding is
        // harmless in both cases.
        _hide_busy();
        ui.critical(this, QStringLiteral("Error"),
                    QStringLiteral("Failed to start EXE build process:\n%1").arg(QString::fromUtf8(e.what())));
    }
}

// Checks what the installer needs before the long program build, so a missing tool or an
// unacceptable maintainer is reported at once and not after minutes of waiting. The package itself
// is made in on_build_finished, once the program exists.
void PublicationTab::build_windows_installer()
{
    if (!page.ensure_can_modify())
        return;
    if (_installer().find_tool().isEmpty()) {
        show_user_message(this, _installer().tool_missing_message());
        return;
    }
    if (const std::optional<UserMessage> refusal =
            _installer().refusal_before_build(publication::saved_setting(*page.db, publication::kMaintainerKey))) {
        show_user_message(this, *refusal);
        return;
    }
    // Selects Installer mode; for_portable_zip stays false.
    build_exe_file(true);
}

// Runs after the thread's report and uses build_context_ as filled by build_exe_file, not the
// tab's present choices. An exception is caught and shown here, because it must not escape into
// Qt's event loop.
void PublicationTab::on_build_finished(int returncode, const QString& stdout_text, const QString& stderr_text)
{
    // Comes first so that the messages and questions below do not compete with the busy
    // indication, whatever the return code was.
    _hide_busy();
    try {
        if (returncode != 0) {
            show_user_message(this, program_build::failed_build_message(returncode, stdout_text, stderr_text));
            return;
        }
        switch (build_context_.mode) {
        case program_build::BuildMode::Installer: {
            // The maintainer is read again from the settings, so a change stored while the build
            // ran goes into the package. The folders and icon are those the build was started
            // with.
            const installer::Outcome outcome =
                _installer().make({build_context_.output_dir, build_context_.project_root, build_context_.icon,
                                   publication::saved_setting(*page.db, publication::kMaintainerKey)});
            for (const UserMessage& message : outcome.messages)
                show_user_message(this, message);
            break;
        }
        case program_build::BuildMode::Portable:
            // The portable build is only half the job: the zip is offered now that the program is
            // there.
            _create_portable_zip_after_build(build_context_.output_dir, build_context_.project_root);
            break;
        case program_build::BuildMode::Plain:
            show_user_message(this, program_build::plain_build_message(build_context_.output_dir, stdout_text));
            break;
        }
    } catch (const std::exception& e) {
        user_interaction().critical(this, QStringLiteral("Error"),
                                    QStringLiteral("Error handling build result:\n%1").arg(QString::fromUtf8(e.what())));
    }
}

// Packs the source tree and not a built program, so it needs no packager, live template or thread.
// The work runs within this call.
void PublicationTab::generate_portable_zip()
{
    if (!page.ensure_can_modify())
        return;
    const QString root = program_build::project_root();
    UserInteraction& ui = user_interaction();
    const QString folder = ui.ask_folder_path(this, QStringLiteral("Select Output Directory for Portable ZIP"), root);
    if (folder.isEmpty())
        return;
    try {
        const QString software_name = software_name_of(*page.db);
        // The same name is shown in the question and used for the path written, so the developer
        // confirms the actual file.
        const QString name = portable_packages::source_archive_name(software_name);
        const QString text =
            QStringLiteral("Create portable ZIP file?\n\nFile: %1\nLocation: %2\n\nThe archive will hold:\n• The program's "
                           "source files\n• Configuration files\n• The dependency list (scripts/install-deps.sh)\n• A "
                           "README with setup instructions\n\nIt runs on Windows, macOS and Linux.")
                .arg(name, folder);
        if (!ui.ask_yes_no(this, QStringLiteral("Generate Portable ZIP"), text, UserInteraction::Answer::Yes))
            return;
        _show_busy(QStringLiteral("Generating portable ZIP...\nPlease wait..."), QStringLiteral("Generating Portable ZIP"),
                   QStringLiteral("Generating portable ZIP file...\n\nPlease wait..."));
        const portable_packages::SourceArchive archive =
            portable_packages::write_source_archive(root, QDir(folder).filePath(name), software_name);
        // Hidden before the result is shown; the handler below does the same when writing throws.
        _hide_busy();
        show_user_message(this, portable_packages::source_archive_message(archive));
    } catch (const std::exception& e) {
        _hide_busy();
        ui.critical(this, QStringLiteral("Error"),
                    QStringLiteral("Failed to generate portable ZIP:\n%1").arg(QString::fromUtf8(e.what())));
    }
}

// Takes one of two routes. With a new build, this call ends once the build is started, and
// _create_portable_zip_after_build finishes the job later. With an existing program in "dist", the
// zip is written within this call.
void PublicationTab::generate_portable_exe_with_dbs_zip()
{
    if (!page.ensure_can_modify())
        return;
    const QString root = program_build::project_root();
    UserInteraction& ui = user_interaction();
    try {
        const QString dist = QDir(root).filePath(QStringLiteral("dist"));
        const QString program = QDir(dist).filePath(program_build::program_file_name());
        // False for a missing path and also for a folder of that name.
        if (!QFileInfo(program).isFile()) {
            if (ui.ask_yes_no(this, QStringLiteral("Build EXE for Portable Package"),
                              QStringLiteral("No program file was found in the dist folder.\n\nBuild it now the same way "
                                             "as the stand-alone program (without the developer tools), then create the "
                                             "portable ZIP?"),
                              UserInteraction::Answer::Yes))
                build_exe_file(false, true);
            // Returns after Yes as well as No: the build has merely been started, so there is no
            // program to pack yet.
            return;
        }
        // Yes rebuilds and leaves the zip to the completion handler. No falls through and packs
        // the file as it stands.
        if (ui.ask_yes_no(this, QStringLiteral("Portable EXE + DBs ZIP"),
                          QStringLiteral("A program file is already in the dist folder:\n%1\n\nRebuild it the same way as "
                                         "the stand-alone program, or use the existing file?\n\nClick Yes to rebuild "
                                         "(recommended). Click No to use existing EXE.")
                              .arg(program),
                          UserInteraction::Answer::Yes)) {
            build_exe_file(false, true);
            return;
        }
        const QString folder = ui.ask_folder_path(this, QStringLiteral("Select Output Folder for Portable EXE + DBs ZIP"),
                                                  QFileInfo(dist).isDir() ? dist : root);
        if (folder.isEmpty())
            return;
        // No build came before on this route, so there is no agreed plan to reuse and the question
        // is asked here.
        const std::optional<package_files::LiveTemplatePlan> live = _agreed_live_template();
        if (!live)
            return;
        _do_create_portable_zip(program, root, folder, *live);
    } catch (const std::exception& e) {
        ui.critical(this, QStringLiteral("Error"),
                    QStringLiteral("Failed to create portable package:\n%1").arg(QString::fromUtf8(e.what())));
    }
}

// Reached from on_build_finished after a return code of 0 in Portable mode.
void PublicationTab::_create_portable_zip_after_build(const QString& output_dir, const QString& project_root)
{
    UserInteraction& ui = user_interaction();
    const QString program = QDir(output_dir).filePath(program_build::program_file_name());
    // A return code of 0 does not prove that the program lies where the zip needs it, so the file
    // itself is checked.
    if (!QFileInfo(program).isFile()) {
        ui.warning(this, QStringLiteral("EXE Not Found"),
                   QStringLiteral("%1 not found in:\n%2\n\nCannot create portable ZIP.")
                       .arg(program_build::program_file_name(), output_dir));
        return;
    }
    if (!ui.ask_yes_no(this, QStringLiteral("Create Portable ZIP"),
                       QStringLiteral("The program was built.\n\nCreate the portable ZIP (the portable program and both "
                                      "databases) now?"),
                       UserInteraction::Answer::Yes)) {
        // Declining loses nothing: the program stays in the output folder, and the message says
        // where.
        ui.information(this, QStringLiteral("Build Successful"),
                       QStringLiteral("EXE file is ready at:\n%1\n\nYou can create the portable ZIP later from Developer "
                                      "Tools.")
                           .arg(program));
        return;
    }
    const QString start = QFileInfo(output_dir).isDir() ? output_dir : project_root;
    const QString folder = ui.ask_folder_path(this, QStringLiteral("Select Output Folder for Portable EXE + DBs ZIP"), start);
    if (folder.isEmpty())
        return;
    // Uses the live plan agreed before the build, so the question about company books is not asked
    // twice and the zip follows the same plan as the program.
    _do_create_portable_zip(program, project_root, folder, build_context_.live);
}

// Shared last step of both portable routes. It asks nothing, so the caller must already hold the
// developer's consent to the live plan.
void PublicationTab::_do_create_portable_zip(const QString& program, const QString& project_root, const QString& output_dir,
                                            const package_files::LiveTemplatePlan& live)
{
    // The box texts are empty, so there is an indication only with a main window.
    if (page.parent_window)
        _show_busy(QStringLiteral("Creating portable EXE + DBs ZIP..."), QString(), QString());
    const portable_packages::ProgramArchive archive =
        portable_packages::write_program_archive(program, project_root, output_dir, live);
    _hide_busy();
    show_user_message(this, archive.message);
}

// Writes a folder to be built elsewhere, so no build tools are checked and no thread is started.
// The developer picks the parent folder, and the named folder is placed inside it.
void PublicationTab::generate_macos_github_folder()
{
    if (!page.ensure_can_modify())
        return;
    const QString root = program_build::project_root();
    UserInteraction& ui = user_interaction();
    const QString parent = ui.ask_folder_path(this, QStringLiteral("Select Output Directory for macOS GitHub Folder"), root);
    if (parent.isEmpty())
        return;
    try {
        const QString software_name = software_name_of(*page.db);
        const QString name = portable_packages::macos_folder_name(software_name);
        const QString text =
            QStringLiteral("Create the macOS GitHub folder?\n\nFolder: %1\nLocation: %2\n\nIt will hold:\n"
                           "• .github/workflows/build-macos.yml (the workflow)\n• build_macos.sh (the build script)\n"
                           "• README_MACOS_BUILD.md\n• CMakeLists.txt, README.md and the user guide\n• cmake/, src/ and "
                           "Assets/\n• the demo and live databases, where found")
                .arg(name, parent);
        if (!ui.ask_yes_no(this, QStringLiteral("Generate macOS GitHub Folder"), text, UserInteraction::Answer::Yes))
            return;
        // Passes its own minimum size for the live template instead of the default used by the
        // program builds. Asking before the busy indication and the writing means that a refusal
        // leaves no half-made folder.
        const std::optional<package_files::LiveTemplatePlan> live =
            _agreed_live_template(package_files::kLiveTemplateKiB);
        if (!live)
            return;
        _show_busy(QStringLiteral("Generating macOS GitHub folder...\nPlease wait..."),
                   QStringLiteral("Generating macOS GitHub Folder"),
                   QStringLiteral("Generating macOS GitHub Actions folder...\n\nPlease wait..."));
        // Gets the path of the database now open in the page along with the agreed live plan.
        const portable_packages::MacFolder folder =
            portable_packages::write_macos_folder(page.db->db_path(), root, QDir(parent).filePath(name), software_name, *live);
        _hide_busy();
        show_user_message(this, portable_packages::macos_folder_message(folder));
    } catch (const std::exception& e) {
        // Needed for a failure while the folder is written; for one before the indication was
        // shown it does nothing visible.
        _hide_busy();
        ui.critical(this, QStringLiteral("Error"),
                    QStringLiteral("Failed to generate macOS GitHub folder:\n%1").arg(QString::fromUtf8(e.what())));
    }
}
