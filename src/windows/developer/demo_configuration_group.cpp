/*
 * Saves, manages and restores sets of demo data together with the date range and quantities shown
 * on the tab. Profiles live in one JSON object, keyed by name, that is loaded, changed and stored
 * as a whole. A reset leads either to a chosen profile, to the saved default dataset or to
 * built-in values. A profile with data replaces the current data after a question, while one
 * without data can drive the generator instead. Dates and quantities reach the screen through the
 * shared DemoGeneration, and the page announces restored data to the rest of the program.
 */
#include "windows/developer/demo_configuration_group.h"

#include "core/console.h"
#include "core/error_text.h"
#include "core/thread_answers.h"
#include "documents/user_interaction.h"
#include "services/demo_snapshot/demo_snapshot.h"
#include "services/developer/demo_datasets.h"
#include "services/developer/demo_profiles.h"
#include "services/developer/demo_settings.h"
#include "storage/database.h"
#include "widgets/busy_notice.h"
#include "windows/base_page.h"
#include "windows/developer/demo_date_range_group.h"
#include "windows/developer/demo_dialogs.h"
#include "windows/developer/demo_generation.h"
#include "windows/developer/developer_tab_parts.h"
#include "windows/main_window.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Lets pending paint events through while a long job holds the main thread. User input is left in
// the queue, so a click cannot start a second action in the middle of an import or a generation
// run.
void repaint_now() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

// Added to the result message by both restore paths when check_restore reports that the company
// settings did not come back. It starts with blank lines because it follows a sentence.
const QString restart_advice = QStringLiteral(
    "\n\n⚠️ WARNING: Company settings (year end date) may not have been restored correctly.\n\nPlease RESTART the "
    "application to ensure all settings are properly loaded.\n\nThis will ensure:\n• Year end date is correctly set in "
    "reports\n• All company settings are properly loaded\n• Reporting calculations are accurate");

const QString replace_warning = QStringLiteral(
    "⚠️ WARNING: This will REPLACE all current demo data with the saved data:\n• All transactions will be replaced\n• "
    "All invoices, bills, and journal entries will be replaced\n• All customers, suppliers, and inventory will be "
    "replaced\n\nAny current demo data will be lost!\n\n");

}  // namespace

DemoConfigurationGroup::DemoConfigurationGroup(DemoGeneration& generation)
    : QGroupBox(QStringLiteral("Demo Data Configuration")), generation(generation), page(generation.page)
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(developer_plain_label(QStringLiteral("Save current demo data settings as default, or reset to original defaults.")));
    auto* row = new QHBoxLayout;
    // Takes a pointer to a member function without parameters, so one helper can wire up all five
    // buttons, and Qt drops the checked flag that the clicked signal carries.
    const auto add = [this, row](QPushButton* button, void (DemoConfigurationGroup::*slot)()) {
        connect(button, &QPushButton::clicked, this, slot);
        row->addWidget(button);
    };
    add(developer_action_button(QStringLiteral("💾 Save Current Dataset as Default Demo"),
                      QStringLiteral("Save current date range and quantity settings as default for future use")),
        &DemoConfigurationGroup::save_default_demo_config);
    add(developer_action_button(QStringLiteral("📁 Save as Profile"),
                      QStringLiteral("Save current demo data settings as a named profile with timestamp")),
        &DemoConfigurationGroup::save_demo_profile);
    add(developer_action_button(QStringLiteral("⚙️ Manage Profiles"), QStringLiteral("View, rename, or delete saved demo profiles")),
        &DemoConfigurationGroup::manage_demo_profiles);
    add(developer_action_button(QStringLiteral("🔄 Reset Demo Options"),
                      QStringLiteral("Reset demo data settings to a saved profile or original defaults")),
        &DemoConfigurationGroup::reset_demo_options);
    add(developer_action_button(QStringLiteral("💾 Save Current Live Dataset as Default"),
                      QStringLiteral("Save current live DB as default for EXE and Windows installer builds. Run in Live "
                                     "mode first.")),
        &DemoConfigurationGroup::save_default_live_config);
    layout->addLayout(row);
}


void DemoConfigurationGroup::save_default_demo_config()
{
    if (!page.ensure_can_modify())
        return;
    try {
        // The date range is taken from the widgets as they stand now, not from stored settings, so
        // a range that was changed but not yet used is saved too.
        const demo_datasets::DefaultDemoSaved saved =
            demo_datasets::save_default_demo_config(*page.db, generation.range.start_date(), generation.range.end_date());
        user_interaction().information(this, QStringLiteral("Default Demo Dataset Saved"),
                                       demo_datasets::default_demo_saved_text(saved));
    } catch (const std::exception& error) {
        user_interaction().warning(this, QStringLiteral("Error"),
                                   QStringLiteral("Failed to save default demo dataset:\n") + error_text(error) +
                                       QStringLiteral("\n\n"));
    }
}

void DemoConfigurationGroup::save_default_live_config()
{
    if (!page.ensure_can_modify())
        return;
    try {
        const demo_datasets::DefaultLiveSaved saved = demo_datasets::save_default_live_config(*page.db);
        // A refusal comes back as text in the result and not as an exception, which lets it have
        // its own title instead of the general error message.
        if (!saved.refusal.isEmpty()) {
            user_interaction().warning(this, QStringLiteral("Live Mode Required"), saved.refusal);
            return;
        }
        user_interaction().information(this, QStringLiteral("Default Live Dataset Saved"),
                                       demo_datasets::default_live_saved_text(saved));
    } catch (const std::exception& error) {
        user_interaction().warning(this, QStringLiteral("Error"),
                                   QStringLiteral("Failed to save default live dataset:\n") + error_text(error) +
                                       QStringLiteral("\n\n"));
    }
}

// Stores the present demo data as a named profile. Dates, quantities and data all go into one
// record, which _restore_profile later takes apart again.
void DemoConfigurationGroup::save_demo_profile()
{
    if (!page.ensure_can_modify())
        return;
    UserInteraction& ui = user_interaction();
    // The suggested name contains the current time, for example Profile_20300102_030405, so that
    // repeated saves do not clash by default. Cancelling gives no value, and a name made only of
    // spaces is treated the same way.
    const std::optional<QString> typed =
        ui.ask_text(this, QStringLiteral("Save Demo Profile"), QStringLiteral("Enter a name for this profile:"),
                    QStringLiteral("Profile_") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss")));
    if (!typed || typed->trimmed().isEmpty())
        return;
    const QString name = typed->trimmed();
    try {
        // The snapshot is taken before the confirmation because the dates and quantities shown
        // there are worked out from it. The range on screen is passed along as well. Nothing has
        // been stored yet if the user says no.
        const QJsonObject snapshot = demo_snapshot::export_demo_data(*page.db);
        const auto [start, end] = demo_profiles::profile_date_range(snapshot, generation.range.start_date(), generation.range.end_date());
        const demo_settings::Quantities quantities = demo_settings::count_dataset(snapshot);
        console::print(QStringLiteral("Profile '%1' quantities:\n").arg(name) + demo_settings::quantity_lines(quantities));
        if (!ui.ask_yes_no(this, QStringLiteral("Confirm Save Profile"),
                           demo_profiles::confirmation_text(name, start, end, quantities)))
            return;
        // One timestamp serves both the record and the closing message, so the two show the same
        // time.
        const QDateTime now = QDateTime::currentDateTime();
        // The profiles are stored as one object, so the existing ones must be loaded first or they
        // would be lost. Inserting under a name already in use replaces that profile.
        QJsonObject profiles = demo_profiles::load_profiles(*page.db);
        profiles.insert(name, demo_profiles::make_record(name, now, start, end, quantities, snapshot));
        const SettingsWriteResult written = demo_profiles::store_profiles(*page.db, profiles);
        // store_profiles reports failure through its result. Turning that into an exception sends
        // it to the same handler as errors thrown by the other steps.
        if (!written.success)
            throw DatabaseError(written.error);
        ui.information(this, QStringLiteral("Profile Saved"), demo_profiles::saved_text(name, start, end, quantities, now));
    } catch (const std::exception& error) {
        ui.critical(this, QStringLiteral("Error"), QStringLiteral("Failed to save profile:\n") + error_text(error));
    }
}

// Runs the profile dialog on a working copy of the stored profiles. The handlers below share this
// copy and update it after each successful change, so the dialog can stay open for several
// actions.
void DemoConfigurationGroup::manage_demo_profiles()
{
    QJsonObject profiles;
    try {
        profiles = demo_profiles::load_profiles(*page.db);
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Failed to manage profiles: ") + error_text(error));
        user_interaction().critical(this, QStringLiteral("Error"), QStringLiteral("Failed to manage profiles:\n") + error_text(error));
        return;
    }
    if (profiles.isEmpty()) {
        user_interaction().information(this, QStringLiteral("No Profiles"),
                                       QStringLiteral("No saved profiles found.\n\nUse 'Save as Profile' to create a "
                                                      "profile first."));
        return;
    }
    ManageProfilesDialog dialog(this);
    dialog.fill(profiles);
    // The lambdas hold references to two local variables. This works because exec() does not
    // return until the dialog closes, and because the dialog is the context object, so the
    // connections end with it. Showing the dialog without blocking would leave the references
    // dangling.
    connect(&dialog, &ManageProfilesDialog::view_requested, &dialog, [this, &profiles, &dialog] { _view_profile_details(profiles, dialog); });
    connect(&dialog, &ManageProfilesDialog::rename_requested, &dialog, [this, &profiles, &dialog] { _rename_profile(profiles, dialog); });
    connect(&dialog, &ManageProfilesDialog::delete_requested, &dialog, [this, &profiles, &dialog] { _delete_profile(profiles, dialog); });
    dialog.exec();
}

void DemoConfigurationGroup::_view_profile_details(QJsonObject& profiles, ManageProfilesDialog& dialog)
{
    UserInteraction& ui = user_interaction();
    const QString name = dialog.selected_name();
    if (name.isEmpty()) {
        ui.warning(&dialog, QStringLiteral("No Selection"), QStringLiteral("Please select a profile to view."));
        return;
    }
    if (!profiles.contains(name)) {
        ui.warning(&dialog, QStringLiteral("Error"), QStringLiteral("Profile not found."));
        return;
    }
    // Works from the copy in memory, so viewing needs neither the database nor permission to
    // modify.
    ui.information(&dialog, QStringLiteral("Profile Details"), demo_profiles::details_text(name, profiles.value(name).toObject()));
}

void DemoConfigurationGroup::_rename_profile(QJsonObject& profiles, ManageProfilesDialog& dialog)
{
    UserInteraction& ui = user_interaction();
    const QString old_name = dialog.selected_name();
    if (old_name.isEmpty()) {
        ui.warning(&dialog, QStringLiteral("No Selection"), QStringLiteral("Please select a profile to rename."));
        return;
    }
    if (!profiles.contains(old_name)) {
        ui.warning(&dialog, QStringLiteral("Error"), QStringLiteral("Profile not found."));
        return;
    }
    if (!page.ensure_can_modify())
        return;
    const std::optional<QString> typed = ui.ask_text(&dialog, QStringLiteral("Rename Profile"),
                                                     QStringLiteral("Enter new name for '%1':").arg(old_name), old_name);
    // Only a cancelled prompt ends here. Any text that was entered is trimmed below and judged by
    // demo_profiles::rename_profile.
    if (!typed)
        return;
    try {
        // The rename is tried on a copy. The shared object is replaced only after the store has
        // succeeded, so a failed write leaves the dialog and later actions with the old names.
        QJsonObject renamed = profiles;
        const QString new_name = typed->trimmed();
        // Only Renamed goes on to the write. Unchanged ends without a message, and the other two
        // outcomes explain themselves and leave the stored profiles untouched.
        switch (demo_profiles::rename_profile(renamed, old_name, new_name)) {
        case demo_profiles::RenameOutcome::Unchanged:
            return;
        case demo_profiles::RenameOutcome::NotFound:
            ui.warning(&dialog, QStringLiteral("Error"), QStringLiteral("Profile not found."));
            return;
        case demo_profiles::RenameOutcome::NameTaken:
            ui.warning(&dialog, QStringLiteral("Error"),
                       QStringLiteral("A profile named '%1' already exists.\nPlease choose a different name.").arg(new_name));
            return;
        case demo_profiles::RenameOutcome::Renamed:
            break;
        }
        const SettingsWriteResult written = demo_profiles::store_profiles(*page.db, renamed);
        if (!written.success)
            throw DatabaseError(written.error);
        profiles = renamed;
        // The whole list is filled again from the updated object, so the new name appears as it
        // was stored.
        dialog.fill(profiles);
        ui.information(&dialog, QStringLiteral("Profile Renamed"),
                       QStringLiteral("Profile '%1' has been renamed to '%2'.").arg(old_name, new_name));
    } catch (const std::exception& error) {
        ui.critical(&dialog, QStringLiteral("Error"), QStringLiteral("Failed to rename profile:\n") + error_text(error));
    }
}

void DemoConfigurationGroup::_delete_profile(QJsonObject& profiles, ManageProfilesDialog& dialog)
{
    UserInteraction& ui = user_interaction();
    const QString name = dialog.selected_name();
    if (name.isEmpty()) {
        ui.warning(&dialog, QStringLiteral("No Selection"), QStringLiteral("Please select a profile to delete."));
        return;
    }
    if (!page.ensure_can_modify())
        return;
    // The question comes before the check that the profile is still there, and nothing is written
    // until both have passed.
    if (!ui.ask_yes_no(&dialog, QStringLiteral("Delete Profile"),
                       QStringLiteral("Are you sure you want to delete profile '%1'?\n\nThis action cannot be undone.").arg(name)))
        return;
    if (!profiles.contains(name)) {
        ui.warning(&dialog, QStringLiteral("Error"), QStringLiteral("Profile not found."));
        return;
    }
    try {
        // As with renaming, the removal is made on a copy, so the profile stays available in the
        // dialog if the store fails.
        QJsonObject remaining = profiles;
        remaining.remove(name);
        const SettingsWriteResult written = demo_profiles::store_profiles(*page.db, remaining);
        if (!written.success)
            throw DatabaseError(written.error);
        profiles = remaining;
        // Taking out the single entry is enough here, since the other profiles have not changed.
        dialog.remove_profile(name);
        ui.information(&dialog, QStringLiteral("Profile Deleted"), QStringLiteral("Profile '%1' has been deleted.").arg(name));
    } catch (const std::exception& error) {
        ui.critical(&dialog, QStringLiteral("Error"), QStringLiteral("Failed to delete profile:\n") + error_text(error));
    }
}

// Chooses the way back: a profile picked in the dialog, else the saved default dataset if there is
// one, else the built-in values.
void DemoConfigurationGroup::reset_demo_options()
{
    if (!page.ensure_can_modify())
        return;
    // This handler also catches what the helpers let through. For example, check_restore runs
    // after their own try blocks, so an error from it ends up here.
    try {
        QJsonObject profiles = demo_profiles::load_profiles(*page.db);
        // Brings the dates in the loaded profiles into one format and returns the names it
        // changed. The write below is skipped when that list is empty, so opening the dialog
        // normally stores nothing.
        const QStringList rewritten = demo_profiles::normalise_profile_dates(profiles);
        if (!rewritten.isEmpty()) {
            for (const QString& name : rewritten)
                console::print(QStringLiteral("Converted dates of profile '%1' to dd/mm/yyyy").arg(name));
            // The converted dates are stored before the dialog opens, so they are kept even if the
            // user then cancels the reset.
            const SettingsWriteResult written = demo_profiles::store_profiles(*page.db, profiles);
            if (!written.success)
                throw DatabaseError(written.error);
        }
        ResetDemoOptionsDialog dialog(profiles, this);
        if (dialog.exec() != QDialog::Accepted)
            return;
        // An empty name means that the dialog was accepted without a profile, which selects the
        // default path further down.
        const QString chosen = dialog.chosen_profile();
        if (!chosen.isEmpty()) {
            if (!profiles.contains(chosen)) {
                user_interaction().warning(this, QStringLiteral("Error"), QStringLiteral("Selected profile not found."));
                return;
            }
            _restore_profile(chosen, profiles.value(chosen).toObject());
            return;
        }
        // The saved default is kept as text under one settings key. An empty value leads to the
        // built-in values, so the user need not know which of the two exists.
        const QString saved = page.db->get_app_setting(demo_datasets::default_data_key);
        if (!saved.isEmpty())
            _reset_to_saved_default(saved);
        else
            _reset_to_original_defaults();
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Failed to reset demo options: ") + error_text(error));
        user_interaction().critical(this, QStringLiteral("Error"), QStringLiteral("Failed to reset demo options:\n") + error_text(error));
    }
}

// Tells the rest of the program that the data under it has been replaced. A company change is
// announced after both kinds of restore, an accounts change only after a profile's data. It must
// follow the import, or listeners would read the old data.
void DemoConfigurationGroup::_reload_after_restore(bool profile_data)
{
    page.announce(BookChange::company);
    if (profile_data)
        page.announce(BookChange::accounts);
}

void DemoConfigurationGroup::_reset_to_saved_default(const QString& saved)
{
    UserInteraction& ui = user_interaction();
    if (!ui.ask_yes_no(this, QStringLiteral("Reset to Saved Default"),
                       QStringLiteral("A saved default dataset exists.\n\n⚠️ WARNING: This will REPLACE all current demo "
                                      "data with the saved default data:\n• All transactions will be replaced\n• All "
                                      "invoices, bills, and journal entries will be replaced\n• All customers, suppliers, "
                                      "and inventory will be replaced\n\nAny current demo data will be lost!\n\nAre you "
                                      "sure you want to restore the saved default dataset?")))
        return;
    // Declared outside the try block because check_restore needs the import result after the busy
    // notice has gone.
    demo_snapshot::ImportResult imported;
    try {
        // The notice and the hold below live only inside this block. When something throws, both
        // are destroyed before the handler runs, so the warning does not appear while the notice
        // is still up.
        const BusyNotice notice(this, QStringLiteral("Restoring Default Dataset"),
                                QStringLiteral("Restoring saved default data...\n\nThis may take a moment."));
        const AnswerHold answers_held;
        // The import keeps the main thread busy, so the notice must be painted now or it could
        // stay blank until the work is over.
        repaint_now();
        QString parse_error;
        // The text is parsed completely before the import starts, so an unreadable dataset raises
        // the error while the current data is still untouched.
        const std::optional<QJsonObject> snapshot = demo_snapshot::parse_snapshot(saved, &parse_error);
        if (!snapshot)
            throw DatabaseError(QStringLiteral("The saved default dataset cannot be read: ") + parse_error);
        // The import gets repaint_now as a callback, which allows the window to be redrawn during
        // the work.
        imported = demo_snapshot::import_demo_data(*page.db, *snapshot, repaint_now);
        _reload_after_restore(false);
        // Read after the import, so that the panel reflects the settings now in the database. A
        // date that is missing there leaves the one on screen as it is.
        const demo_reset::SettingsPanel panel = demo_reset::panel_from_settings(*page.db);
        if (panel.start)
            generation.range.set_start_date(*panel.start);
        if (panel.end)
            generation.range.set_end_date(*panel.end);
        generation._set_panel_quantities(panel.shown);
    } catch (const std::exception& error) {
        ui.warning(this, QStringLiteral("Restore Error"),
                   QStringLiteral("Failed to restore default dataset:\n") + error_text(error) + QStringLiteral("\n\n"));
        return;
    }
    // The import not throwing is not taken as proof of success. There are three results: settings
    // back and nothing missing gives plain success, settings back with something missing gives a
    // warning listing it, and settings not back adds the advice to restart.
    const demo_snapshot::RestoreCheck check = demo_snapshot::check_restore(*page.db, imported);
    if (check.settings_restored && check.not_restored.isEmpty()) {
        ui.information(this, QStringLiteral("Default Dataset Restored"),
                       QStringLiteral("Saved default dataset has been successfully restored.\n\nAll saved data, "
                                      "configuration, and company settings (year end date, etc.) have been restored.\n\n"
                                      "The application has been refreshed to reflect the restored settings."));
    } else if (check.settings_restored) {
        ui.warning(this, QStringLiteral("Default Dataset Restored"),
                   QStringLiteral("Saved default dataset has been restored.") + check.not_restored);
    } else {
        ui.warning(this, QStringLiteral("Restore Complete - Restart Recommended"),
                   QStringLiteral("Saved default dataset has been restored.") + restart_advice + check.not_restored);
    }
}

// Changes only the range, the quantities and the stored generation settings. No snapshot is
// imported, so the demo records themselves stay.
void DemoConfigurationGroup::_reset_to_original_defaults()
{
    UserInteraction& ui = user_interaction();
    if (!ui.ask_yes_no(this, QStringLiteral("Reset to Original Defaults"),
                       QStringLiteral("No saved default dataset found.\n\nThis will reset to original hardcoded default "
                                      "values (configuration only).\nNo data will be restored.\n\nAre you sure you want "
                                      "to reset to original default values?")))
        return;
    // The date is read once and used for both ends, so the range stays consistent even if midnight
    // passes between the two calls.
    const QDate today = QDate::currentDate();
    generation.range.set_start_date(demo_settings::default_start(today));
    generation.range.set_end_date(today);
    generation._set_panel_quantities(demo_settings::default_quantities());
    // The stored values are removed as well as the ones on screen, because panel_from_settings
    // takes its values from the database.
    demo_settings::remove_generation_settings(*page.db);
    ui.information(this, QStringLiteral("Demo Options Reset"),
                   QStringLiteral("All demo data options have been reset to their original default values."));
}

// Restores a profile in two stages. Dates and quantities are applied and saved first, without a
// further question. Then the record's content decides whether saved data is offered for import or
// new data for generation. Declining the second stage does not undo the first.
void DemoConfigurationGroup::_restore_profile(const QString& name, const QJsonObject& record)
{
    UserInteraction& ui = user_interaction();
    // The log gets a copy without the "data" entry, which holds the full snapshot and would flood
    // the console. The record itself stays complete for the steps below.
    QJsonObject shown_record = record;
    shown_record.remove(QStringLiteral("data"));
    console::print(QStringLiteral("Restoring profile: ") +
                   QString::fromUtf8(QJsonDocument(shown_record).toJson(QJsonDocument::Compact)));
    const QString start = record.value(QStringLiteral("start_date")).toString();
    const QString end = record.value(QStringLiteral("end_date")).toString();
    // Both dates are required, and this check comes before anything is changed, so an incomplete
    // profile leaves the panel and settings alone. The message shows which of the two is missing.
    if (start.isEmpty() || end.isEmpty()) {
        ui.warning(this, QStringLiteral("Profile Error"),
                   QStringLiteral("Profile '%1' appears to be missing date information.\n\nStart Date: %2\nEnd Date: "
                                  "%3\n\nPlease check the profile data.")
                       .arg(name, start.isEmpty() ? QStringLiteral("Missing") : start,
                            end.isEmpty() ? QStringLiteral("Missing") : end));
        return;
    }
    const demo_reset::ProfilePanel panel = demo_reset::profile_panel(record);
    if (panel.start)
        generation.range.set_start_date(*panel.start);
    if (panel.end)
        generation.range.set_end_date(*panel.end);
    // A date that cannot be used does not stop the restore. The user is warned, a range value
    // without a result keeps its present date, and the quantities are still applied.
    if (!panel.date_error.isEmpty())
        ui.warning(this, QStringLiteral("Date Error"), panel.date_error);
    generation._set_panel_quantities(panel.shown);
    // Must follow _set_panel_quantities, because the quantities to be stored are read back from
    // the panel and not taken from the record.
    const SettingsWriteResult written = page.db->set_app_settings(demo_reset::profile_settings(record, generation._panel_quantities()));
    // A failed save is only a warning. The values are already on screen, and the data stage can
    // still go ahead with them.
    if (!written.success)
        ui.warning(this, QStringLiteral("Save Warning"),
                   QStringLiteral("Warning: Failed to save restored profile settings to database: ") + written.error);
    QString summary = demo_reset::profile_summary(name, record, panel.stored);

    // toObject() gives an empty object when the entry is missing or is not an object, so such a
    // profile counts as configuration only and takes the generation path.
    const QJsonObject data = record.value(QStringLiteral("data")).toObject();
    if (!data.isEmpty()) {
        _restore_profile_data(name, data, summary);
        return;
    }

    summary += QStringLiteral("⚠️ NOTE: This profile only contains configuration (quantities and dates),\n"
                              "NOT actual data. You can generate new data using these settings.\n\n");
    // Generating adds to the present data, unlike the import of a profile's data, which replaces
    // it. That is why this path has its own warning text.
    if (!ui.ask_yes_no(this, QStringLiteral("Profile Restored - Generate Data?"),
                       summary + QStringLiteral("Would you like to GENERATE NEW demo data using these restored "
                                                "settings?\n\n⚠️ WARNING: This will CREATE NEW data:\n• Products and "
                                                "Services\n• Customers, Suppliers\n• Bank Accounts and Transactions\n• "
                                                "Sales Invoices, Bills, Estimates, etc.\n• Journal Entries\n\nThis will "
                                                "ADD to your existing data, not replace it.\nIf you want to start fresh, "
                                                "clear existing data first.\n\nClick 'Yes' to generate NEW data, or 'No' "
                                                "to keep current data."))) {
        ui.information(this, QStringLiteral("Profile Restored"),
                       summary + QStringLiteral("\nYou can generate demo data manually using the individual module buttons."));
        return;
    }
    // The generator gets the dates from the record, while the quantities come from the panel that
    // was filled above.
    _generate_from_profile(record);
}

// Imports the snapshot held in a profile. The panel and the settings were already restored by
// _restore_profile, so they are not read again here, and the error message can say that the
// configuration is in place.
void DemoConfigurationGroup::_restore_profile_data(const QString& name, const QJsonObject& data, const QString& summary)
{
    UserInteraction& ui = user_interaction();
    // Only an explicit Yes goes on, so closing the question or giving another answer keeps the
    // current data.
    if (ui.ask_question(this, QStringLiteral("Profile Restored - Restore Data?"),
                        summary + QStringLiteral("This profile contains saved data that will be restored.\n\n") +
                            replace_warning +
                            QStringLiteral("Click 'Yes' to restore the saved data, or 'No' to keep current data."),
                        UserInteraction::Answer::Yes) != UserInteraction::Answer::Yes)
        return;
    demo_snapshot::ImportResult imported;
    try {
        const BusyNotice notice(this, QStringLiteral("Restoring Profile Data"),
                                QStringLiteral("Restoring saved data from profile...\n\nThis may take a moment."));
        const AnswerHold answers_held;
        // Paints the notice before the import takes over the thread.
        repaint_now();
        imported = demo_snapshot::import_demo_data(*page.db, data, repaint_now);
        // Announced inside the try block, so an error while the rest of the program reloads is
        // reported as a failed restore as well.
        _reload_after_restore(true);
    } catch (const std::exception& error) {
        ui.warning(this, QStringLiteral("Restore Error"),
                   QStringLiteral("Failed to restore profile data:\n%1\n\nConfiguration has been restored, but data "
                                  "restoration failed.")
                       .arg(error_text(error)));
        return;
    }
    // Compares the database with the import result and picks one of the same three outcomes as the
    // saved default: complete, partly restored, or restored with company settings in doubt.
    const demo_snapshot::RestoreCheck check = demo_snapshot::check_restore(*page.db, imported);
    if (check.settings_restored && check.not_restored.isEmpty()) {
        ui.information(this, QStringLiteral("Profile Data Restored"),
                       QStringLiteral("Profile '%1' data has been successfully restored.\n\nAll saved data "
                                      "(transactions, invoices, customers, etc.) and company settings (year end "
                                      "date, etc.) have been restored.\n\nThe application has been refreshed to "
                                      "reflect the restored settings.")
                           .arg(name));
    } else if (check.settings_restored) {
        ui.warning(this, QStringLiteral("Profile Data Restored"),
                   QStringLiteral("Profile '%1' data has been restored.").arg(name) + check.not_restored);
    } else {
        ui.warning(this, QStringLiteral("Profile Restored - Restart Recommended"),
                   QStringLiteral("Profile '%1' data has been restored.").arg(name) + restart_advice +
                       check.not_restored);
    }
}

// Creates new demo data from a restored profile. Setting up the generator and running it have
// separate try blocks, so the message can tell a run that could not start from one that failed on
// the way.
void DemoConfigurationGroup::_generate_from_profile(const QJsonObject& record)
{
    UserInteraction& ui = user_interaction();
    // Both objects are used by the two try blocks, so they are declared outside them. The notice
    // therefore does not vanish by itself when something throws and has to be reset by hand before
    // each message.
    std::unique_ptr<demo_reset::ModuleGenerator> generator;
    std::unique_ptr<BusyNotice> notice;
    try {
        // The factory can be empty. Calling an empty one would not give a useful text, so the case
        // is turned into an error that the user can understand.
        if (!generation.generator_factory)
            throw DatabaseError(QStringLiteral("The demo data generator is not part of this build."));
        notice = std::make_unique<BusyNotice>(this, QStringLiteral("Generating Demo Data"),
                                              QStringLiteral("Generating demo data using restored profile settings...\n\n"
                                                             "This may take a moment."));
        repaint_now();
        generator = generation.generator_factory(*page.db);
        // The dates go in as the text stored in the record. _restore_profile has already made sure
        // that neither is empty.
        demo_reset::initialize_generator(*generator, record.value(QStringLiteral("start_date")).toString(),
                                         record.value(QStringLiteral("end_date")).toString());
    } catch (const std::exception& error) {
        // Does nothing if the error came from the factory check, since the notice did not exist
        // yet.
        notice.reset();
        ui.critical(this, QStringLiteral("Error"),
                    QStringLiteral("Could not generate demo data:\n%1\n\nProfile settings have been restored. You can "
                                   "generate data manually.")
                        .arg(error_text(error)));
        return;
    }
    QStringList lines;
    try {
        // The hold covers only the generation run. It ends with this block, before the result or
        // an error is shown to the user.
        const AnswerHold answers_held;
        // Returns the lines that are listed in the closing message. The quantities are read from
        // the panel, so they match what the user sees on the tab.
        lines = demo_reset::generate_from_settings(*page.db, *generator, generation._panel_quantities(), repaint_now);
    } catch (const std::exception& error) {
        notice.reset();
        console::print(QStringLiteral("Generation error: ") + error_text(error));
        ui.critical(this, QStringLiteral("Generation Error"),
                    QStringLiteral("Profile settings were restored, but there was an error generating demo data:\n\n%1\n\n"
                                   "You can generate data manually using the individual module buttons.")
                        .arg(error_text(error)));
        return;
    }
    // The work is done, so the notice is taken down before the result message opens. Otherwise it
    // would stay up until this method returns.
    notice.reset();
    ui.information(this, QStringLiteral("Demo Data Generated"),
                   QStringLiteral("Demo data generated successfully using restored profile settings!\n\nGenerated:\n") +
                       lines.join(QLatin1Char('\n')));
    generation._update_status(QStringLiteral("Demo data generated successfully using restored profile settings."));
    // The page may have no parent window, in which case there is nothing to refresh. The refresh
    // comes last, when the new data is in the database.
    if (page.parent_window)
        page.parent_window->refresh_current_page();
}
