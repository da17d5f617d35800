#pragma once

class PurchaseLedgerContext;

// The header's CSV exchange and list export: each acts on the tab that is showing
// (windows/trade_ledgers/trade_csv_exchange.h).
class PurchaseCsvExchange {
public:
    explicit PurchaseCsvExchange(PurchaseLedgerContext& context) : context(context) {}

    void import_csv();
    void export_csv();
    void export_pdf();
    void download_sample_csv();

private:
    PurchaseLedgerContext& context;
};
