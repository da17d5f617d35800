#pragma once

#include <QGroupBox>

class DemoGeneration;
class QHBoxLayout;
class QListWidget;

namespace testing_support {
class DemoDataTabDriver;
}

// The "Inventory" group of the "Demo Data" tab: products and services on chosen income codes.
class DemoInventoryGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit DemoInventoryGroup(DemoGeneration& generation);

    void _load_inventory_nominal_codes();
    void _select_all_items(QListWidget* list);
    void generate_inventory();

private:
    friend class testing_support::DemoDataTabDriver;

    QListWidget* _build_item_group(QHBoxLayout* kinds, const QString& title, const QString& count_label, const QString& stem);

    DemoGeneration& generation;
    QListWidget* products_nominal_list = nullptr;
    QListWidget* services_nominal_list = nullptr;
};
