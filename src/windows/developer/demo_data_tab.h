#pragma once

#include <QScrollArea>

#include <memory>

class BasePage;
class DeletedItemsSwitchGroup;
class DemoBankingGroup;
class DemoConfigurationGroup;
class DemoDateRangeGroup;
class DemoFinancialDataGroup;
class DemoGeneration;
class DemoInventoryGroup;
class DemoRecordModules;

namespace testing_support {
class DemoDataTabDriver;
}

// The developer page's "Demo Data" tab: a scrolling column of groups, each a class of its own.
// The generation panel: the date range (demo_date_range_group.h), inventory
// (demo_inventory_group.h), the one-quantity modules (demo_record_modules.h) and banking
// (demo_banking_group.h), sharing the generator and the status line (demo_generation.h). Below
// them the default datasets and profiles (demo_configuration_group.h), the wipes
// (demo_financial_data_group.h) and the Deleted Items switch (deleted_items_switch_group.h).
class DemoDataTab : public QScrollArea {
    Q_OBJECT
public:
    // `default_currency`: the page's fallback home currency.
    DemoDataTab(BasePage& page, const QString& default_currency);
    ~DemoDataTab() override;

    // The lists and the saved quantities, at each showing of the tab.
    void _load_demo_data_tab();

    void save_date_range();
    void load_date_range(bool silent = false);
    void save_default_live_config();

private:
    friend class testing_support::DemoDataTabDriver;

    QWidget* _build_intro();

    DemoDateRangeGroup* date_range = nullptr;
    std::unique_ptr<DemoGeneration> generation;
    DemoInventoryGroup* inventory = nullptr;
    DemoRecordModules* record_modules = nullptr;
    DemoBankingGroup* banking = nullptr;
    DemoConfigurationGroup* configuration = nullptr;
    DemoFinancialDataGroup* financial_data = nullptr;
    DeletedItemsSwitchGroup* deleted_items_switch = nullptr;
};
