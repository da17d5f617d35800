#pragma once

#include "windows/base_page.h"

#include <optional>

// The "Banking" page; for now it shows its title only.
class BankingPage : public BasePage {
    Q_OBJECT
public:
    BankingPage(std::shared_ptr<DatabaseService> db_service, MainWindow* parent_window);

    void refresh() override {}
    virtual void load_accounts() {}
    virtual void load_transactions() {}

    // The bank account whose register the page shows; empty when none is selected.
    std::optional<qint64> selected_account_id;
};
