#pragma once

#include "services/inventory/items.h"
#include "windows/base_page.h"

#include <optional>

class ItemListModel;
class QTabWidget;
class QTableView;

namespace testing_support {
class InventoryListingPageDriver;
}

// The "Inventory Listing" page (id "inventory"): the catalogue of products and services on two
// tabs, with adding, editing and deleting (making inactive), and CSV export and import of the
// current tab's kind.
class InventoryListingPage : public BasePage {
    Q_OBJECT
public:
    InventoryListingPage(std::shared_ptr<DatabaseService> db_service, MainWindow* parent_window);

    // Refill one table; a failure is shown in a box, the rows filled so far staying.
    virtual void load_products();
    virtual void load_services();

    // The add dialog without an item, the edit dialog for the given one.
    void show_add_product_dialog(const std::optional<inventory::Item>& product = std::nullopt);
    void show_add_service_dialog(const std::optional<inventory::Item>& service = std::nullopt);
    void delete_product(qint64 product_id);
    void delete_service(qint64 service_id);

    // For the current tab's kind.
    void export_csv();
    void import_csv();


private:
    void init_ui();
    QWidget* _make_tab(inventory::ItemKind kind);
    QTableView* _table_of(inventory::ItemKind kind) const;
    ItemListModel* _model_of(inventory::ItemKind kind) const;
    inventory::ItemKind _current_kind() const;
    void _load_items(inventory::ItemKind kind);
    void _show_item_dialog(inventory::ItemKind kind, const std::optional<inventory::Item>& item);
    void _delete_item(inventory::ItemKind kind, qint64 id);

    friend class testing_support::InventoryListingPageDriver;

    QTabWidget* tabs = nullptr;
    QTableView* products_table = nullptr;
    QTableView* services_table = nullptr;
    ItemListModel* products_model = nullptr;
    ItemListModel* services_model = nullptr;
};
