#pragma once

#include "windows/trade_ledgers/trade_reports_tab.h"

// The sales page's "Reports" tab: aged debtors with its drill-down, and historic debtors, each
// loaded when its sub-tab shows (windows/trade_ledgers/trade_reports_tab.h draws both ledgers').
class DebtorsReportsTab : public TradeReportsTab {
    Q_OBJECT
public:
    explicit DebtorsReportsTab(BasePage& page) : TradeReportsTab(page, sales_reports()) {}

    void load_aging_debtors_report() { load_aging_report(); }
    void filter_aging_debtors() { filter_aging(); }
    void load_historic_debtors_report() { load_historic_report(); }
    void filter_historic_debtors() { filter_historic(); }
};
