// The "System Info" tab: the switches of a published demo build, and what the program runs on.
#include "core/console.h"
#include "core/file_paths.h"
#include "documents/user_interaction.h"
#include "installation/runtime_environment.h"
#include "services/developer/publication_settings.h"
#include "storage/database.h"
#include "windows/base_page.h"
#include "windows/developer/developer_tab_parts.h"
#include "windows/developer/system_info_tab.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSysInfo>
#include <QVBoxLayout>


namespace {

// Builds the whole report as one string from the Qt, system and database facts available at the
// moment of the call. The constructor calls it once and stores the text, so what the tab shows is
// a snapshot and does not follow later changes.
QString system_information(const QString& db_path)
{
    QStringList lines;
    // The empty strings in this list become blank lines once joined, which is what separates the
    // sections. section() keeps the part of the runtime version before the first space, so "6.5.0
    // extra" would give "6.5.0". qVersion() reports the library loaded at run time, while
    // QT_VERSION_STR further down is fixed when the program is built, so the two can differ.
    lines << QString() << QStringLiteral("System Information:")
          << QStringLiteral("- Qt runtime: ") + QString::fromLatin1(qVersion()).section(QLatin1Char(' '), 0, 0)
          << QStringLiteral("- Platform: ") + QSysInfo::prettyProductName() + QStringLiteral(" (")
                 + QSysInfo::kernelType() + QLatin1Char(' ') + QSysInfo::kernelVersion() + QLatin1Char(')')
          << QStringLiteral("- Architecture: %1 bits (%2)").arg(QSysInfo::WordSize).arg(QSysInfo::buildCpuArchitecture())
          << QStringLiteral("- Build Type: ")
                 + (RuntimeEnvironment::current().packaged ? QStringLiteral("EXE (Published)") : QStringLiteral("Development"))
          << QString() << QStringLiteral("Database:") << QStringLiteral("- Path: ") + db_path
          << QStringLiteral("- Mode: ") + (is_demo_database_path(db_path) ? QStringLiteral("Demo") : QStringLiteral("Live"))
          << QString() << QStringLiteral("Application:") << QStringLiteral("- Version: 1.0.0")
          << QStringLiteral("- GUI framework: Qt Widgets ") + QString::fromLatin1(QT_VERSION_STR);
    return lines.join(QLatin1Char('\n'));
}

// One checkbox of the settings group. The target field is held as a pointer to member, so a single
// loop in the constructor can create the boxes and still fill the separately named fields that
// loading and saving use.
struct SwitchRow {
    QCheckBox* SystemInfoTab::*field;
    const char* label;
    const char* tooltip;
    const QString* key;
};

}  // namespace

// Keeps a reference to the page, which must therefore outlive the tab. The checkboxes start
// unchecked here: the stored values appear after load_exe_settings() has run.
SystemInfoTab::SystemInfoTab(BasePage& page) : page(page)
{
    QWidget* tab = this;
    // Giving the layout its widget installs it there, and widgets added to it become children of
    // the tab. That is why the plain new calls below need no matching delete.
    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(20, 20, 20, 20);

    auto* settings_group = new QGroupBox(QStringLiteral("EXE Settings (Published Files Only)"));
    auto* settings = new QVBoxLayout(settings_group);
    auto* intro = developer_plain_label(QStringLiteral(
        "Control which Settings tabs are visible in Demo Mode when the app is published as an EXE file.\n\nThese "
        "settings only apply to published EXE files running in Demo Mode.\nThey have no effect in development mode or "
        "Live Mode."));
    settings->addWidget(intro);
    const SwitchRow rows[] = {
        {&SystemInfoTab::hide_company_settings_exe_checkbox, "Hide 'Company Settings' tab in Demo Mode (EXE only)",
         "When checked, the Company Settings tab will be hidden in published EXE files when running in Demo Mode",
         &publication::kHideCompanyKey},
        {&SystemInfoTab::hide_email_settings_exe_checkbox, "Hide 'Email Settings' tab in Demo Mode (EXE only)",
         "When checked, the Email Settings tab will be hidden in published EXE files when running in Demo Mode",
         &publication::kHideEmailKey},
        {&SystemInfoTab::hide_backup_restore_exe_checkbox, "Hide 'Backup/Restore' tab in Demo Mode (EXE only)",
         "When checked, the Backup/Restore tab will be hidden in published EXE files when running in Demo Mode",
         &publication::kHideBackupKey},
        {&SystemInfoTab::allow_qb_supplier_edit_checkbox, "Allow edit/delete of accountant supplier (QB)",
         "When checked, the supplier with code QB can be edited and deleted. When unchecked, Edit and Delete buttons "
         "are greyed out for that supplier.",
         &publication::kAllowQbEditKey}};
    for (const SwitchRow& row : rows) {
        auto* box = new QCheckBox(QString::fromUtf8(row.label));
        box->setToolTip(QString::fromUtf8(row.tooltip));
        // The member selection in row.field binds tighter than ->*, so this reads the pointer to
        // member first and then assigns the new box to the field it designates on this tab.
        this->*row.field = box;
        settings->addWidget(box);
    }
    auto* save = new QPushButton(QStringLiteral("💾 Save EXE Settings"));
    connect(save, &QPushButton::clicked, this, &SystemInfoTab::save_exe_settings);
    settings->addWidget(save);
    layout->addWidget(settings_group);

    auto* info_group = new QGroupBox(QStringLiteral("System Information"));
    auto* info = new QVBoxLayout(info_group);
    system_info_text = new QPlainTextEdit;
    system_info_text->setReadOnly(true);
    system_info_text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // With no database the path is passed as an empty string, and the report is still built, with
    // nothing after "- Path: ".
    system_info_text->setPlainText(system_information(page.db ? page.db->db_path() : QString()));
    info->addWidget(system_info_text);
    // The stretch factor of 1 gives spare height to the report, while the settings group above
    // keeps the height it needs.
    layout->addWidget(info_group, 1);
}

// Reads one setting after another and ticks its box at once. If the third read throws, the first
// two boxes already show stored values and the other two keep what they had, so false means the
// boxes may be a mixture.
bool SystemInfoTab::load_exe_settings()
{
    try {
        const QVector<QPair<QCheckBox*, QString>> boxes = {
            {hide_company_settings_exe_checkbox, publication::kHideCompanyKey},
            {hide_email_settings_exe_checkbox, publication::kHideEmailKey},
            {hide_backup_restore_exe_checkbox, publication::kHideBackupKey},
            {allow_qb_supplier_edit_checkbox, publication::kAllowQbEditKey}};
        for (const auto& box : boxes) {
            // A key that has no stored value is read as "false", so its box ends up unchecked. The
            // text is turned into a state by is_switch_on(), not compared here.
            if (box.first)
                box.first->setChecked(publication::is_switch_on(page.db->get_app_setting(box.second, QStringLiteral("false"))));
        }
    } catch (const std::exception& e) {
        console::print(QStringLiteral("Error loading EXE settings: ") + QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

// Runs from the save button. It stops silently here if the page refuses modification; otherwise it
// writes the four switches and reports the outcome in a dialog.
void SystemInfoTab::save_exe_settings()
{
    if (!page.ensure_can_modify())
        return;
    // A missing box counts as unchecked. The && is evaluated before the conditional operator, so
    // isChecked() is not reached for a null pointer.
    const auto value = [](QCheckBox* box) {
        return box && box->isChecked() ? QStringLiteral("true") : QStringLiteral("false");
    };
    // Sends the four pairs in one call, changed or not, and so gets one result for them together.
    // The keys must stay the same as in load_exe_settings(), or a saved switch would not come
    // back.
    const SettingsWriteResult result = page.db->set_app_settings({
        {publication::kHideCompanyKey, value(hide_company_settings_exe_checkbox)},
        {publication::kHideEmailKey, value(hide_email_settings_exe_checkbox)},
        {publication::kHideBackupKey, value(hide_backup_restore_exe_checkbox)},
        {publication::kAllowQbEditKey, value(allow_qb_supplier_edit_checkbox)},
    });
    // A failed write is reported through the result and ends the method before the success
    // message. The boxes are left as the user set them, so the save can be tried again.
    if (!result.success) {
        user_interaction().warning(this, QStringLiteral("Error"), QStringLiteral("Failed to save EXE settings:\n") + result.error);
        return;
    }
    user_interaction().information(
        this, QStringLiteral("Settings Saved"),
        QStringLiteral("Settings have been saved.\n\nIf you changed 'Allow edit/delete of accountant supplier (QB)', "
                       "switch to Purchase Ledger > Suppliers to see the update."));
}
