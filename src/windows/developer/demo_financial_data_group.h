#pragma once

#include <QGroupBox>

class BasePage;
class DemoGeneration;

// The "Financial Data Management" group of the "Demo Data" tab: the wipes of either database and
// the normalisation of document numbers.
class DemoFinancialDataGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit DemoFinancialDataGroup(DemoGeneration& generation);

    void clear_all_demo_data();
    void clear_all_live_data();
    void normalize_document_numbers();
    void delete_all_financial_data();
    void delete_all_live_financial_data();

private:
    void _clear_all_data(bool live);

    DemoGeneration& generation;
    BasePage& page;
};
