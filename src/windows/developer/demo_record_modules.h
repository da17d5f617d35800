#pragma once

#include "services/developer/demo_reset.h"

#include <QObject>

class DemoGeneration;
class QGroupBox;
class QWidget;

// The one-quantity modules of the "Demo Data" tab, in their Sales Ledger, Purchase Ledger and
// Journals groups.
class DemoRecordModules : public QObject {
    Q_OBJECT
public:
    // `dialog_parent`: the tab, over which the boxes show.
    DemoRecordModules(DemoGeneration& generation, QWidget* dialog_parent);

    QGroupBox* build_sales_ledger_group();
    QGroupBox* build_purchase_ledger_group();
    QGroupBox* build_journals_group();

    void generate_customers();
    void generate_sales_estimates();
    void generate_sales_invoices();
    void generate_sales_receipts();
    void generate_credit_notes();
    void generate_suppliers();
    void generate_purchase_orders();
    void generate_bills();
    void generate_purchase_payments();
    void generate_debit_notes();
    void generate_adjusting_journals();

private:
    using GenerationOperation = void (DemoRecordModules::*)();
    QGroupBox* _create_module_group(const QString& title, const QString& description, const QString& spin_stem,
                                    GenerationOperation operation);
    // A module whose only input is its quantity box.
    using RecordsOperation = demo_reset::GenerationResult (demo_reset::ModuleGenerator::*)(int);
    void _generate_records(const QString& stem, const QString& what, RecordsOperation operation);

    DemoGeneration& generation;
    QWidget* dialog_parent;
};
