#pragma once

#include "windows/base_page.h"

class QTabWidget;

// The "Purchase Ledger" page; for now it shows its title only.
class PurchaseLedgerPage : public BasePage {
    Q_OBJECT
public:
    PurchaseLedgerPage(std::shared_ptr<DatabaseService> db_service, MainWindow* parent_window);

    bool has_refresh() const override { return true; }
    void refresh() override {}
    virtual void load_suppliers() {}
    virtual void load_bills() {}

    // The page's tabs; the shell's refresh reads the current index (0 Suppliers, 1 Bills).
    QTabWidget* tabs = nullptr;
};
