#pragma once

#include "windows/trade_ledgers/trade_reports_tab.h"

// The purchase page's "Reports" tab: aged creditors with its drill-down, and historic
// creditors, each loaded when its sub-tab shows (windows/trade_ledgers/trade_reports_tab.h draws
// both ledgers').
class CreditorsReportsTab : public TradeReportsTab {
    Q_OBJECT
public:
    explicit CreditorsReportsTab(BasePage& page) : TradeReportsTab(page, purchase_reports()) {}

    void load_aging_creditors_report() { load_aging_report(); }
    void filter_aging_creditors() { filter_aging(); }
    void show_aging_creditors_drill_down(int row, int column) { show_aging_drill_down(row, column); }
    void load_historic_creditors_report() { load_historic_report(); }
    void filter_historic_creditors() { filter_historic(); }
};
