// The "Publication" tab: where the two databases lie, the reconnection, the choice of the demo
// and live data a build packs, and the publishing buttons.
#include "core/console.h"
#include "documents/user_interaction.h"
#include "installation/data_folders.h"
#include "installation/demo_database_settings.h"
#include "services/developer/publication_settings.h"
#include "storage/database.h"
#include "widgets/busy_notice.h"
#include "windows/base_page.h"
#include "windows/developer/developer_tab_parts.h"
#include "windows/developer/publication_tab.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QVBoxLayout>

#include <functional>

namespace {

// The mouse can select the text, so a path can be copied from the label.
QLabel* path_label(const QString& text)
{
    QLabel* label = developer_plain_label(text);
    label->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

}  // namespace

// Works through `page` for the database and the right to change it, so the page must outlive the
// tab. The two columns are built here at once, and the build column already reads saved settings,
// so the page needs its database by then.
PublicationTab::PublicationTab(BasePage& page) : page(page)
{
    QWidget* tab = this;
    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->addWidget(developer_plain_label(QStringLiteral("Database management tools")));

    auto* columns = new QHBoxLayout;
    columns->addWidget(_database_column());
    columns->addWidget(_build_column());
    columns->addStretch();
    layout->addLayout(columns, 1);
}

// Where the two databases lie, and the reconnection.
QWidget* PublicationTab::_database_column()
{
    auto* left_widget = new QWidget;
    left_widget->setMinimumWidth(350);
    left_widget->setMaximumWidth(400);
    auto* left = new QVBoxLayout(left_widget);
    left->setContentsMargins(0, 0, 0, 0);
    auto* info_group = new QGroupBox(QStringLiteral("Database Information"));
    auto* form = new QFormLayout(info_group);
    // Both labels are kept as members, for show_database_paths() to fill again after a switch or a
    // reconnection.
    dev_demo_db_path_label = path_label(_get_demo_db_path());
    dev_live_db_path_label = path_label(_get_live_db_path());
    form->addRow(QStringLiteral("Demo DB Path:"), dev_demo_db_path_label);
    form->addRow(QStringLiteral("Live DB Path:"), dev_live_db_path_label);
    left->addWidget(info_group);
    auto* actions_group = new QGroupBox(QStringLiteral("Database Actions"));
    auto* actions = new QVBoxLayout(actions_group);
    auto* refresh_button = new QPushButton(QStringLiteral("🔄 Refresh Database Connection"));
    connect(refresh_button, &QPushButton::clicked, this, &PublicationTab::refresh_database);
    actions->addWidget(refresh_button);
    left->addWidget(actions_group);
    left->addStretch();
    return left_widget;
}

// The choice of the demo and live data a build packs, the package's maintainer and the
// publishing buttons, scrolling on their own.
QScrollArea* PublicationTab::_build_column()
{
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setMinimumWidth(350);
    scroll->setMaximumWidth(400);
    auto* build_group = new QGroupBox(QStringLiteral("EXE Build"));
    auto* build = new QVBoxLayout(build_group);
    build->addWidget(developer_plain_label(QStringLiteral("Build standalone executable file for distribution.\n\nFeatures:\n"
                                         "• Standalone program (no installation required)\n"
                                         "• Developer menu automatically removed from the build\n"
                                         "• Runs on Debian 12 with its runtime packages installed")));
    build->addWidget(developer_plain_label(QStringLiteral("Demo data to include in EXE:")));
    exe_demo_source_combo = new QComboBox;
    exe_demo_source_combo->setMinimumWidth(280);
    exe_demo_source_combo->setToolTip(QStringLiteral(
        "Choose which demo dataset is packaged into the EXE.\n• Current demo database = the demo DB currently in use "
        "(from your data path).\n• Default = bookkeeping_demo_default.db (saved via Save as default in Demo Data).\n• A "
        "profile = demo data from that saved Demo Data profile."));
    // Can be connected before the list is filled, because the fill below blocks the combo's
    // signals. The saved choice is not selected yet: the first entry, "No demo data", shows until
    // load_exe_demo_source_choice() runs.
    connect(exe_demo_source_combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &PublicationTab::_on_exe_demo_source_changed);
    _refresh_exe_demo_source_combo();
    build->addWidget(exe_demo_source_combo);

    build->addWidget(developer_plain_label(QStringLiteral("Live data to include in EXE:")));
    exe_live_source_combo = new QComboBox;
    exe_live_source_combo->setMinimumWidth(280);
    exe_live_source_combo->setToolTip(QStringLiteral(
        "Choose which live database is packaged into the EXE as bookkeeping_live_default.db.\n• None = a new, empty "
        "live database (the program's own chart and defaults), none of your books.\n• Current live database = a copy "
        "of the live DB at 'Live DB Path' above.\n• Default = a copy of bookkeeping_live_default.db (saved via 'Save "
        "Current Live as Default' in Demo Data).\nA copy of books is packaged only after a question naming their "
        "company."));
    // The second argument is the word that is stored and that findData() looks up. The shown text
    // can be reworded freely; a changed word would no longer match choices already saved.
    exe_live_source_combo->addItem(QStringLiteral("None"), QStringLiteral("none"));
    exe_live_source_combo->addItem(QStringLiteral("Current live database"), QStringLiteral("current"));
    exe_live_source_combo->addItem(QStringLiteral("Default (bookkeeping_live_default.db)"), QStringLiteral("default"));
    // Connected after the entries are in: the first addItem() makes its entry current, and the
    // slot would then take "none" for a user's choice and store it over the saved one.
    connect(exe_live_source_combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &PublicationTab::_on_exe_live_source_changed);
    // Runs the slot just connected when the saved choice is not the entry already showing, with
    // the loading flag telling it that no user made the change.
    _load_exe_live_source_choice();
    build->addWidget(exe_live_source_combo);

    build->addWidget(developer_plain_label(QStringLiteral("Package maintainer (.deb):")));
    // Set through the constructor, before the signal is connected, so showing the saved text
    // stores nothing.
    package_maintainer_input = new QLineEdit(publication::saved_setting(*page.db, publication::kMaintainerKey));
    package_maintainer_input->setPlaceholderText(QStringLiteral("Name <address@example.com>"));
    package_maintainer_input->setToolTip(
        QStringLiteral("The name and e-mail address the Debian package names as its maintainer."));
    // Sent on Enter and when the field loses the focus, not at each key, so a half-typed address
    // is not stored while typing goes on.
    connect(package_maintainer_input, &QLineEdit::editingFinished, this, &PublicationTab::_on_package_maintainer_changed);
    build->addWidget(package_maintainer_input);

    _add_publishing_buttons(build);
    build->addStretch();
    scroll->setWidget(build_group);
    return scroll;
}

// Adds the buttons in the order they show, through one local helper that gives them the same
// height. The actions are wrapped in lambdas, which keeps the button's checked value from reaching
// them.
void PublicationTab::_add_publishing_buttons(QVBoxLayout* build)
{
    const auto add_button = [this, build](const QString& text, const QString& tooltip, const std::function<void()>& slot) {
        auto* button = new QPushButton(text);
        button->setMinimumHeight(36);
        // The entries without a tooltip pass an empty string.
        if (!tooltip.isEmpty())
            button->setToolTip(tooltip);
        // The tab as context ends the connection when the tab is destroyed, so the captured `this`
        // is not used after it.
        connect(button, &QPushButton::clicked, this, slot);
        build->addWidget(button);
    };
    add_button(QStringLiteral("🔨 Build EXE File"), QString(), [this] { build_exe_file(); });
    add_button(QStringLiteral("📦 Generate Portable ZIP"), QString(), [this] { generate_portable_zip(); });
    add_button(QStringLiteral("📦 Generate Portable EXE + DBs ZIP"),
               QStringLiteral("Creates a ZIP with the program + both databases. User unzips, runs the program. On first "
                              "run, DBs are copied to the user's data folder and removed from the folder."),
               [this] { generate_portable_exe_with_dbs_zip(); });
    add_button(QStringLiteral("📋 Build Installer (.deb)"),
               QStringLiteral("Creates a Debian 12 installer package (.deb) - installs to /opt/corvella with a menu "
                              "entry, is listed and removed by the package manager."),
               [this] { build_windows_installer(); });
    add_button(QStringLiteral("🍎 Generate macOS GitHub Folder"), QString(), [this] { generate_macos_github_folder(); });
}

// Fills the list anew with three fixed entries and then the saved profiles, whose name is both the
// shown text and the stored word. The earlier selection is lost and the first entry becomes
// current, so a caller that wants the saved choice has to select it afterwards.
void PublicationTab::_refresh_exe_demo_source_combo()
{
    if (!exe_demo_source_combo)
        return;
    // Without the blocker, the first addItem() would run _on_exe_demo_source_changed() for index 0
    // and could store "none" in place of the saved choice.
    const QSignalBlocker blocker(exe_demo_source_combo);
    exe_demo_source_combo->clear();
    exe_demo_source_combo->addItem(QStringLiteral("No demo data"), QStringLiteral("none"));
    exe_demo_source_combo->addItem(QStringLiteral("Current demo database"), QStringLiteral("current"));
    exe_demo_source_combo->addItem(QStringLiteral("Default (bookkeeping_demo_default.db)"), QStringLiteral("default"));
    for (const QString& name : publication::demo_profile_names(*page.db))
        exe_demo_source_combo->addItem(name, name);
}

// Refills the list, so that new profiles appear, and selects the stored choice. A stored profile
// that is gone makes findData() give -1; "default" is then selected and, for a user who may write,
// stored instead of the old name.
void PublicationTab::load_exe_demo_source_choice()
{
    try {
        if (!exe_demo_source_combo)
            return;
        const QString saved = page.db->get_app_setting(publication::kDemoChoiceKey, QStringLiteral("current"));
        // Marks the selections below as the page's own for the slot. The rollback puts the earlier
        // value back when the block is left, also by an exception; a flag left at true would let a
        // user's later change pass without the question of rights.
        const QScopedValueRollback<bool> loading(loading_publication_choices_, true);
        _refresh_exe_demo_source_combo();
        const int index = exe_demo_source_combo->findData(saved);
        if (index >= 0) {
            exe_demo_source_combo->setCurrentIndex(index);
        } else {
            exe_demo_source_combo->setCurrentIndex(exe_demo_source_combo->findData(QStringLiteral("default")));
            // Without the right to write, the user sees "default" while the stored name stays as
            // it is.
            if (page.can_modify())
                page.db->set_app_setting(publication::kDemoChoiceKey, QStringLiteral("default"));
        }
    } catch (const std::exception& e) {
        // A failed read is only printed, so the page stays open with the combo as far as it got.
        console::print(QStringLiteral("Error loading EXE settings: ") + QString::fromUtf8(e.what()));
    }
}

// Needs the labels that _database_column() makes, so it can be called only after the constructor.
void PublicationTab::show_database_paths()
{
    dev_demo_db_path_label->setText(_get_demo_db_path());
    dev_live_db_path_label->setText(_get_live_db_path());
}

void PublicationTab::_on_exe_demo_source_changed()
{
    // Index -1 means an empty list or a findData() that found nothing, so there is no word to
    // store.
    if (!exe_demo_source_combo || exe_demo_source_combo->currentIndex() < 0)
        return;
    // The page's own selection of the saved choice stores it again, for a user who may write; a
    // user's change needs the right to make changes, and a refused one shows the stored choice again.
    if (loading_publication_choices_ && !page.can_modify())
        return;
    if (!loading_publication_choices_ && !page.ensure_can_modify()) {
        // Putting the stored entry back changes the index once more; unblocked, it would call this
        // slot again and repeat the refusal.
        const QSignalBlocker blocker(exe_demo_source_combo);
        try {
            exe_demo_source_combo->setCurrentIndex(exe_demo_source_combo->findData(
                page.db->get_app_setting(publication::kDemoChoiceKey, QStringLiteral("current"))));
        } catch (const std::exception&) {
        }
        return;
    }
    try {
        page.db->set_app_setting(publication::kDemoChoiceKey, exe_demo_source_combo->currentData().toString());
    } catch (const std::exception&) {
        // A choice that cannot be stored leaves the setting as it was.
    }
}

// Follows the same cases as the demo slot: the page's own selection ends quietly for a user who
// may not write, a user's refused change goes back to the saved choice, and otherwise the entry's
// word is stored. Reading and storing go through the publication helpers here, not straight to the
// page's database.
void PublicationTab::_on_exe_live_source_changed()
{
    if (!exe_live_source_combo || exe_live_source_combo->currentIndex() < 0)
        return;
    if (loading_publication_choices_ && !page.can_modify())
        return;
    if (!loading_publication_choices_ && !page.ensure_can_modify()) {
        // Keeps the return to the saved entry from entering this slot again.
        const QSignalBlocker blocker(exe_live_source_combo);
        exe_live_source_combo->setCurrentIndex(exe_live_source_combo->findData(publication::saved_live_choice(*page.db)));
        return;
    }
    publication::store_setting(*page.db, publication::kLiveChoiceKey, exe_live_source_combo->currentData().toString());
}

// Stores the field's text without its outer blanks. An emptied field counts as a change too, so it
// replaces a stored maintainer with an empty one.
void PublicationTab::_on_package_maintainer_changed()
{
    if (!package_maintainer_input)
        return;
    const QString stored = publication::saved_setting(*page.db, publication::kMaintainerKey);
    const QString typed = package_maintainer_input->text().trimmed();
    // Merely passing through the field ends here, before the rights are asked for, so a user who
    // may not write is not refused for a change never made. With "A" stored, a typed " A " counts
    // as unchanged too.
    if (typed == stored)
        return;
    if (!page.ensure_can_modify()) {
        // No blocker is needed, since setText() does not emit editingFinished.
        package_maintainer_input->setText(stored);
        return;
    }
    publication::store_setting(*page.db, publication::kMaintainerKey, typed);
}

// Looks for the choice with get_app_setting_from_demo_db() first, then in the page's own database,
// and settles on "default" if that read throws. If the first gives nothing and the page's database
// holds "none", "None" is selected.
void PublicationTab::_load_exe_live_source_choice()
{
    if (!exe_live_source_combo)
        return;
    QString saved = get_app_setting_from_demo_db(publication::kLiveChoiceKey);
    if (saved.isEmpty()) {
        try {
            saved = page.db->get_app_setting(publication::kLiveChoiceKey, QStringLiteral("default"));
        } catch (const std::exception&) {
            saved = QStringLiteral("default");
        }
    }
    // A stored word that matches none of the three entries gives -1 and falls back to "default",
    // which _build_column() adds before this first runs.
    int index = exe_live_source_combo->findData(saved);
    if (index < 0)
        index = exe_live_source_combo->findData(QStringLiteral("default"));
    // Set just before the selection, whose slot then skips the question of rights and, for a user
    // who may write, stores the choice again.
    const QScopedValueRollback<bool> loading(loading_publication_choices_, true);
    exe_live_source_combo->setCurrentIndex(index);
}

// Closes and reopens the service object the page already holds, so the page keeps the same pointer
// throughout.
void PublicationTab::refresh_database()
{
    page.db->close();
    // The close has already happened, so after a failure there is no earlier connection to return
    // to. The method stops with a box naming the file, and the path labels keep their text.
    if (!page.db->connect()) {
        user_interaction().warning(this, QStringLiteral("Error"),
                                   QStringLiteral("Failed to refresh database:\nCould not open ") + page.db->db_path());
        return;
    }
    show_database_paths();
    user_interaction().information(this, QStringLiteral("Success"), QStringLiteral("Database connection refreshed!"));
}
