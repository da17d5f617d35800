#pragma once

#include "windows/base_page.h"

#include <memory>

class EmailService;
class QTabWidget;

// The "Purchase Ledger" page; for now it shows its title only.
class PurchaseLedgerPage : public BasePage {
    Q_OBJECT
public:
    PurchaseLedgerPage(std::shared_ptr<DatabaseService> db_service, MainWindow* parent_window);
    ~PurchaseLedgerPage() override;

    void refresh() override {}
    virtual void load_suppliers() {}
    virtual void load_bills() {}
    virtual void load_archives() {}

    // Makes the e-mail service anew on the new database.
    void set_database(std::shared_ptr<DatabaseService> new_db) override;

    // The page's tabs; the shell's refresh reads the current index (0 Suppliers, 1 Bills).
    QTabWidget* tabs = nullptr;
    // The page's e-mail service, on the page's database.
    std::unique_ptr<EmailService> email_service;
};
