#pragma once

#include "services/developer/installer.h"
#include "services/developer/program_build.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class BasePage;
class BuildThread;
class BusyNotice;
class QComboBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace testing_support {
class PublicationTabDriver;
}

// The developer page's "Publication" tab: where the two databases lie, the reconnection, the
// choice of the demo and live data a build packs, and the publishing buttons. The program build
// with its packager run, the installer, the portable archives and the macOS build folder are in
// publication_tab_publishing.cpp.
class PublicationTab : public QWidget {
    Q_OBJECT
public:
    explicit PublicationTab(BasePage& page);
    // Waits for a running build: its thread must not outlive the tab.
    ~PublicationTab() override;

    // The two databases' paths as they are now (a mode switch hands the page the other one).
    void show_database_paths();
    void refresh_database();
    void _refresh_exe_demo_source_combo();
    // The demo choice as stored; a stored choice no longer offered becomes "default" (stored
    // again only for a user who may write).
    void load_exe_demo_source_choice();
    void _on_exe_demo_source_changed();
    void _on_exe_live_source_changed();
    void _load_exe_live_source_choice();
    // Stores the maintainer as typed (both databases), when it changed.
    void _on_package_maintainer_changed();

    void build_exe_file(bool build_installer = false, bool for_portable_zip = false);
    void build_windows_installer();
    void on_build_finished(int returncode, const QString& stdout_text, const QString& stderr_text);
    void generate_portable_zip();
    void generate_portable_exe_with_dbs_zip();
    void _create_portable_zip_after_build(const QString& output_dir, const QString& project_root);
    void _do_create_portable_zip(const QString& program, const QString& project_root, const QString& output_dir,
                                 const package_files::LiveTemplatePlan& live);
    void generate_macos_github_folder();
    // The installer's back-end; null means this platform's. Tests set a fake.
    std::unique_ptr<installer::InstallerBackend> installer_backend;
    // The packager's time-out; tests shorten it.
    int build_timeout_ms = 1800 * 1000;
    QPointer<BuildThread> _build_thread;

private:
    installer::InstallerBackend& _installer();
    QWidget* _database_column();
    QScrollArea* _build_column();
    void _add_publishing_buttons(QVBoxLayout* build);
    // The live template the live choice names; none when it is refused or the user would not
    // hand out the books it copies (the question names their company).
    std::optional<package_files::LiveTemplatePlan> _agreed_live_template(qint64 min_size = package_files::kLiveTemplateBytes);
    // Busy indication over long work: the main window's overlay, else a box without buttons.
    void _show_busy(const QString& overlay_text, const QString& box_title, const QString& box_text);
    void _hide_busy();

    BasePage& page;
    // True while the tab itself selects the saved choices (no right is asked for then).
    bool loading_publication_choices_ = false;
    std::unique_ptr<BusyNotice> busy_notice_;
    // What the running build was started with, for its completion handler.
    struct BuildContext {
        program_build::BuildMode mode = program_build::BuildMode::Plain;
        QString output_dir;
        QString project_root;
        QString icon;
        package_files::LiveTemplatePlan live;
    };
    BuildContext build_context_;

    friend class testing_support::PublicationTabDriver;

    QLineEdit* package_maintainer_input = nullptr;
    QLabel* dev_demo_db_path_label = nullptr;
    QLabel* dev_live_db_path_label = nullptr;
    QComboBox* exe_demo_source_combo = nullptr;
    QComboBox* exe_live_source_combo = nullptr;
};
