/*
 * Builds the scrolling demo data page from separate groups stacked in one column. The date range
 * group is made first and handed to a single generator, which the inventory, module, banking,
 * configuration and financial groups then share. Saving and loading the range, and saving the live
 * default, are passed straight on to the group that does the work.
 */
#include "windows/developer/demo_data_tab.h"

#include "windows/base_page.h"
#include "windows/developer/deleted_items_switch_group.h"
#include "windows/developer/demo_banking_group.h"
#include "windows/developer/demo_configuration_group.h"
#include "windows/developer/demo_date_range_group.h"
#include "windows/developer/demo_financial_data_group.h"
#include "windows/developer/demo_generation.h"
#include "windows/developer/demo_inventory_group.h"
#include "windows/developer/demo_record_modules.h"
#include "windows/developer/developer_tab_parts.h"

#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

DemoDataTab::DemoDataTab(BasePage& page, const QString& default_currency)
{
    // The tab scrolls on its own, inside the page's scroll area.
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);

    date_range = new DemoDateRangeGroup(page);
    // The generator takes the date range group by reference and the groups below take the
    // generator the same way, so this order is fixed. As a member, the generator is destroyed
    // before the base class deletes the child widgets, so a group's destructor must not use it.
    generation = std::make_unique<DemoGeneration>(page, *date_range);
    inventory = new DemoInventoryGroup(*generation);
    record_modules = new DemoRecordModules(*generation, this);
    banking = new DemoBankingGroup(*generation, default_currency);
    configuration = new DemoConfigurationGroup(*generation);
    financial_data = new DemoFinancialDataGroup(*generation);
    deleted_items_switch = new DeletedItemsSwitchGroup(page);

    layout->addWidget(_build_intro());
    layout->addWidget(date_range);
    layout->addWidget(inventory);
    layout->addWidget(record_modules->build_sales_ledger_group());
    layout->addWidget(record_modules->build_purchase_ledger_group());
    layout->addWidget(banking);
    layout->addWidget(record_modules->build_journals_group());
    layout->addWidget(configuration);
    layout->addWidget(financial_data);
    layout->addWidget(deleted_items_switch);
    layout->addWidget(generation->build_status_group());
    layout->addStretch(1);

    // Called once the layout is filled; from here the scroll area owns content and the groups in
    // it.
    setWidget(content);
    // Silent, so a missing or unreadable saved range opens no message box while the page is being
    // built.
    load_date_range(true);
}

// Defined here because unique_ptr needs the complete DemoGeneration to delete it, and the header
// only forward-declares it.
DemoDataTab::~DemoDataTab() = default;

QWidget* DemoDataTab::_build_intro()
{
    auto* intro = developer_plain_label(QStringLiteral(
        "Advanced Demo Data Generator\n\nAll generated transactions fall within the date range below. Each module can "
        "be generated on its own, with its own quantity, and respects the multicurrency settings."));
    intro->setFrameShape(QFrame::StyledPanel);
    intro->setStyleSheet(QStringLiteral("background-color: #eaf2fb; color: #1f4e79; padding: 10px;"));
    return intro;
}

void DemoDataTab::_load_demo_data_tab()
{
    inventory->_load_inventory_nominal_codes();
    banking->_load_currencies();
    banking->_load_bank_accounts();
    banking->_load_nominal_codes();
    generation->_load_saved_quantities();
}

void DemoDataTab::save_date_range() { date_range->save_date_range(); }
void DemoDataTab::load_date_range(bool silent) { date_range->load_date_range(silent); }
void DemoDataTab::save_default_live_config() { configuration->save_default_live_config(); }
