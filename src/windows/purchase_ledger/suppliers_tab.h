#pragma once

#include "windows/trade_ledgers/party_tab.h"

// The purchase page's "Suppliers" tab: the shared party tab (windows/trade_ledgers/party_tab.h)
// on the supplier register, the reserved accountant supplier locked, under the purchase page's
// names. A row's "Statement" and "Payment" go to the page, which owns the statement and the
// payments.
class SuppliersTab : public PartyTab {
    Q_OBJECT
public:
    explicit SuppliersTab(BasePage& page) : PartyTab(page, purchase_party_tab()) {}

    void load_suppliers() { load(); }
    void filter_suppliers() { filter(); }
    void show_add_supplier_dialog(const std::optional<Record>& supplier = std::nullopt) { show_party_dialog(supplier); }
    void edit_supplier(const Record& supplier) { edit_party(supplier); }
    void delete_supplier(qint64 supplier_id) { delete_party(supplier_id); }
};
