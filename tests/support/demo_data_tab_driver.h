/*
 * Gives a test direct access to the widgets of the demo data tab, which are spread over five
 * groups. An accessor follows the tab's pointer to a group and hands back that group's own widget,
 * so a test works on the live tab and the groups must exist by then.
 */
#pragma once

#include "windows/developer/deleted_items_switch_group.h"
#include "windows/developer/demo_banking_group.h"
#include "windows/developer/demo_data_tab.h"
#include "windows/developer/demo_date_range_group.h"
#include "windows/developer/demo_generation.h"
#include "windows/developer/demo_inventory_group.h"

namespace testing_support {

// The "Demo Data" tab's widgets and generator for a test, which the tab and its groups keep
// private.
class DemoDataTabDriver {
public:
    explicit DemoDataTabDriver(DemoDataTab& tab) : tab_(tab) {}

    // A reference to the tab's own factory: assigning to it replaces the one the tab holds.
    demo_reset::GeneratorFactory& generator_factory() const { return tab_.generation->generator_factory; }
    // Asks the group to look the spin box up by its stem instead of reading a member.
    QSpinBox* quantity_spin(const QString& stem) const { return tab_.generation->quantity_spin(stem); }
    QLabel* demo_status_label() const { return tab_.generation->demo_status_label; }

    QDateEdit* start_date_input() const { return tab_.date_range->start_date_input; }
    QDateEdit* end_date_input() const { return tab_.date_range->end_date_input; }
    QListWidget* products_nominal_list() const { return tab_.inventory->products_nominal_list; }
    QListWidget* services_nominal_list() const { return tab_.inventory->services_nominal_list; }
    QComboBox* bank_currency_combo() const { return tab_.banking->bank_currency_combo; }
    QComboBox* bank_account_combo() const { return tab_.banking->bank_account_combo; }
    QListWidget* nominal_code_list() const { return tab_.banking->nominal_code_list; }
    QPushButton* delete_buttons_toggle_btn() const { return tab_.deleted_items_switch->delete_buttons_toggle_btn; }
    QLabel* delete_buttons_status_label() const { return tab_.deleted_items_switch->delete_buttons_status_label; }

private:
    // Not owned, so the tab must outlive the driver.
    DemoDataTab& tab_;
};

}  // namespace testing_support
