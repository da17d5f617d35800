#pragma once

#include "windows/inventory_listing/inventory_listing_page.h"
#include "windows/inventory_listing/item_dialog.h"

#include <QVector>

// The inventory page and its item dialog keep their widgets private; a test reaches them through
// these drivers, made with `drive(widget)`.
namespace testing_support {

class InventoryListingPageDriver {
public:
    explicit InventoryListingPageDriver(InventoryListingPage& widget) : widget_(widget) {}
    QTabWidget* tabs() const { return widget_.tabs; }
    // Read through table_cells.h; their buttons clicked through table_buttons.h.
    QTableView* products_table() const { return widget_.products_table; }
    QTableView* services_table() const { return widget_.services_table; }

private:
    InventoryListingPage& widget_;
};

class ItemDialogDriver {
public:
    explicit ItemDialogDriver(ItemDialog& widget) : widget_(widget) {}
    QLineEdit* code_input() const { return widget_.code_input; }
    QLineEdit* name_input() const { return widget_.name_input; }
    QPlainTextEdit* description_input() const { return widget_.description_input; }
    QLineEdit* price_input() const { return widget_.price_input; }
    QComboBox* account_combo() const { return widget_.account_combo; }

private:
    ItemDialog& widget_;
};

inline InventoryListingPageDriver drive(InventoryListingPage& widget) { return InventoryListingPageDriver(widget); }
inline ItemDialogDriver drive(ItemDialog& widget) { return ItemDialogDriver(widget); }

}  // namespace testing_support
