/*
 * Lets the user choose income codes and counts for products and services, then has both generated
 * in one call. The constructor builds two matching halves, each with a code list and a count box,
 * and registers the boxes with the shared DemoGeneration. The lists start out empty, so
 * _load_inventory_nominal_codes() has to run before a choice can be made. generate_inventory()
 * reads the boxes and lists back, checks them against each other and passes them to
 * DemoGeneration::run().
 */
#include "windows/developer/demo_inventory_group.h"

#include "core/console.h"
#include "core/error_text.h"
#include "documents/user_interaction.h"
#include "services/developer/demo_settings.h"
#include "storage/database.h"
#include "windows/base_page.h"
#include "windows/developer/demo_generation.h"
#include "windows/developer/developer_tab_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

DemoInventoryGroup::DemoInventoryGroup(DemoGeneration& generation)
    : QGroupBox(QStringLiteral("Inventory")), generation(generation)
{
    auto* inventory_layout = new QVBoxLayout(this);
    inventory_layout->addWidget(developer_plain_label(QStringLiteral(
        "Generate Products and Services with standard cost and sell prices. Configure separately for each type.")));
    auto* kinds = new QHBoxLayout;
    products_nominal_list =
        _build_item_group(kinds, QStringLiteral("Products"), QStringLiteral("Number of Products:"), QStringLiteral("products"));
    services_nominal_list =
        _build_item_group(kinds, QStringLiteral("Services"), QStringLiteral("Number of Services:"), QStringLiteral("services"));
    inventory_layout->addLayout(kinds);
    auto* generate_items = new QPushButton(QStringLiteral("Generate Inventory"));
    connect(generate_items, &QPushButton::clicked, this, &DemoInventoryGroup::generate_inventory);
    inventory_layout->addWidget(generate_items, 0, Qt::AlignLeft);
}

// Builds one half and adds it to `kinds`. The stem selects the limits and is also the key under
// which generate_inventory() finds the box again; the list is returned because the caller must
// keep it.
QListWidget* DemoInventoryGroup::_build_item_group(QHBoxLayout* kinds, const QString& title, const QString& count_label,
                                                  const QString& stem)
{
    auto* group = new QGroupBox(title);
    auto* group_layout = new QVBoxLayout(group);
    group_layout->addWidget(new QLabel(QStringLiteral("Nominal Codes (Select multiple):")));
    auto* list = new QListWidget;
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setMaximumHeight(120);
    group_layout->addWidget(list);
    auto* all = new QPushButton(QStringLiteral("Select All"));
    // The lambda holds its own list pointer, so each button selects only the list above it.
    connect(all, &QPushButton::clicked, this, [this, list] { _select_all_items(list); });
    group_layout->addWidget(all, 0, Qt::AlignLeft);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(count_label));
    auto* spin = new QSpinBox;
    const demo_settings::QuantityField& field = demo_settings::field(stem);
    // The range has to be set before the value, because a spin box cuts values to its current
    // range. Under the initial 0 to 99, a default of 150 would become 99.
    spin->setRange(field.minimum, field.maximum);
    spin->setValue(field.default_value);
    generation.add_quantity_spin(stem, spin);
    row->addWidget(spin);
    row->addStretch(1);
    group_layout->addLayout(row);
    kinds->addWidget(group);
    return list;
}

// One query serves both lists, which therefore offer the same active income accounts, sorted by
// code.
void DemoInventoryGroup::_load_inventory_nominal_codes()
{
    try {
        const Records rows = generation.page.db->query(QStringLiteral(
            "SELECT code, name FROM chart_of_accounts WHERE category = 'Income' AND is_active = 1 ORDER BY code"));
        for (QListWidget* list : {products_nominal_list, services_nominal_list}) {
            fill_account_list(list, rows);
            // Selecting the first code lets the user generate without choosing. The count is
            // tested first because item(0) is null in an empty list.
            if (list->count() > 0)
                list->item(0)->setSelected(true);
        }
    } catch (const std::exception& error) {
        // A failed load is only printed to the console, so the tab still opens.
        console::print(QStringLiteral("Error loading inventory nominal codes: ") + error_text(error));
    }
}

void DemoInventoryGroup::_select_all_items(QListWidget* list)
{
    if (list)
        list->selectAll();
}

void DemoInventoryGroup::generate_inventory()
{
    if (!generation.page.ensure_can_modify())
        return;
    const int products = generation.quantity_spin(QStringLiteral("products"))->value();
    const int services = generation.quantity_spin(QStringLiteral("services"))->value();
    const QStringList product_codes = selected_codes(products_nominal_list);
    const QStringList service_codes = selected_codes(services_nominal_list);
    // The first failing test decides the message. Codes matter only for a kind with a count above
    // zero: 0 products without codes and 5 services with one code passes, while 0 and 0 reaches
    // the last test.
    QString check;
    if (product_codes.isEmpty() && products > 0)
        check = QStringLiteral("Please select at least one nominal code for Products");
    else if (service_codes.isEmpty() && services > 0)
        check = QStringLiteral("Please select at least one nominal code for Services");
    else if (products == 0 && services == 0)
        check = QStringLiteral("Please specify at least one product or service to generate");
    if (!check.isEmpty()) {
        user_interaction().warning(this, QStringLiteral("Error"), check);
        return;
    }
    // Counts and codes are captured by value. The refresh is passed without the last argument, so
    // it runs after the success box.
    generation.run(this, QStringLiteral("inventory"),
                   [=](demo_reset::ModuleGenerator& g) { return g.generate_inventory(products, services, product_codes, service_codes); },
                   [this] { generation._refresh_inventory_page(); });
}
