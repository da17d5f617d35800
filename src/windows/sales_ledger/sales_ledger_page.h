#pragma once

#include "windows/base_page.h"

class QTabWidget;

// The "Sales Ledger" page; for now it shows its title only.
class SalesLedgerPage : public BasePage {
    Q_OBJECT
public:
    SalesLedgerPage(std::shared_ptr<DatabaseService> db_service, MainWindow* parent_window);

    bool has_refresh() const override { return true; }
    void refresh() override {}
    virtual void load_customers() {}
    virtual void load_invoices() {}

    // The page's tabs; the shell's refresh reads the current index (0 Customers, 1 Invoices).
    QTabWidget* tabs = nullptr;
};
