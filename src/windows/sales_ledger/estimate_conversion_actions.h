#pragma once

#include "storage/sqlite_connection.h"

class SalesLedgerContext;

// Converting an estimate (a list record with `id` and `estimate_number`) into an invoice that is
// posted at once, then e-mailing it or reporting it as sent.
class EstimateConversionActions {
public:
    explicit EstimateConversionActions(SalesLedgerContext& context) : context(context) {}

    void convert_estimate_to_invoice(const Record& estimate);

private:
    SalesLedgerContext& context;
};
