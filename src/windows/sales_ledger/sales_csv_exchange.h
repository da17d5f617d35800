#pragma once

class SalesLedgerContext;

// The toolbar's CSV exchange and list export, each on the tab that is showing
// (windows/trade_ledgers/trade_csv_exchange.h); print_data prints the customer list.
class SalesCsvExchange {
public:
    explicit SalesCsvExchange(SalesLedgerContext& context) : context(context) {}

    void import_csv();
    void export_csv();
    void export_pdf();
    void download_sample_csv();
    void print_data();

private:
    SalesLedgerContext& context;
};
