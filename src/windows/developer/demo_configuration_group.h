#pragma once

#include <QGroupBox>
#include <QJsonObject>

class BasePage;
class DemoGeneration;
class ManageProfilesDialog;

// The "Demo Data Configuration" group of the "Demo Data" tab: the default datasets, the named
// profiles, and the reset to a profile, the saved default or the original settings.
class DemoConfigurationGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit DemoConfigurationGroup(DemoGeneration& generation);

    void save_default_demo_config();
    void save_default_live_config();
    void save_demo_profile();
    void manage_demo_profiles();
    void _view_profile_details(QJsonObject& profiles, ManageProfilesDialog& dialog);
    void _rename_profile(QJsonObject& profiles, ManageProfilesDialog& dialog);
    void _delete_profile(QJsonObject& profiles, ManageProfilesDialog& dialog);
    void reset_demo_options();

private:
    // The reset's branches: the saved default dataset, the original defaults, a profile and
    // new data generated from it.
    void _reset_to_saved_default(const QString& saved);
    void _reset_to_original_defaults();
    void _restore_profile(const QString& name, const QJsonObject& record);
    // A profile's saved data put back over the open database, when the user agrees.
    void _restore_profile_data(const QString& name, const QJsonObject& data, const QString& summary);
    void _generate_from_profile(const QJsonObject& record);
    // The pages that show company settings and figures, after data was restored; with the
    // chart and banking pages after a profile's data.
    void _reload_after_restore(bool profile_data);

    DemoGeneration& generation;
    BasePage& page;
};
