#pragma once

#include "windows/trade_ledgers/party_tab.h"

// The sales page's "Customers" tab: the shared party tab (windows/trade_ledgers/party_tab.h) on
// the customer register, under the sales page's names. A row's "Statement" and "Payment" go to
// the page, which owns the statement and the receipts.
class CustomersTab : public PartyTab {
    Q_OBJECT
public:
    explicit CustomersTab(BasePage& page) : PartyTab(page, sales_party_tab()) {}

    void load_customers() { load(); }
    void filter_customers() { filter(); }
    void show_add_customer_dialog(const std::optional<Record>& customer = std::nullopt) { show_party_dialog(customer); }
    void edit_customer(const Record& customer) { edit_party(customer); }
    void delete_customer(qint64 customer_id) { delete_party(customer_id); }
};
