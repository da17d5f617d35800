/*
 * Offers a small form for each kind of demo record and turns a press of its button into one
 * generator call. The build functions arrange these forms into sales, purchase and journal boxes.
 * A text key, the stem, links the two halves: _create_module_group() registers the count box under
 * it, and the matching generate function hands the same stem to _generate_records() to read the
 * count. From there DemoGeneration::run() does the work and reports the result.
 */
#include "windows/developer/demo_record_modules.h"

#include "windows/base_page.h"
#include "windows/developer/demo_generation.h"
#include "windows/developer/developer_tab_parts.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Lines the groups up from left to right in the order given. Adding them to the row makes the box
// their parent, so they are deleted with it.
QGroupBox* ledger_group(const QString& title, const QVector<QGroupBox*>& groups)
{
    auto* box = new QGroupBox(title);
    auto* row = new QHBoxLayout(box);
    for (QGroupBox* group : groups)
        row->addWidget(group);
    return box;
}

}  // namespace

// The widget has two roles: as QObject parent it deletes this object, and it is the window over
// which run() shows its boxes. The object makes no widgets until a build function is called.
DemoRecordModules::DemoRecordModules(DemoGeneration& generation, QWidget* dialog_parent)
    : QObject(dialog_parent), generation(generation), dialog_parent(dialog_parent)
{
}

// The order runs from customers to the documents that hang on them, with invoices ahead of the
// receipts and credit notes that are made for existing invoices. Each stem here must equal the one
// used in the matching generate function.
QGroupBox* DemoRecordModules::build_sales_ledger_group()
{
    return ledger_group(
        QStringLiteral("Sales Ledger"),
        {_create_module_group(QStringLiteral("Customers"), QStringLiteral("Multicurrency customers based on system settings"),
                              QStringLiteral("customers"), &DemoRecordModules::generate_customers),
         _create_module_group(QStringLiteral("Sales Estimates"), QStringLiteral("Linked to customers with random inventory items, "),
                              QStringLiteral("estimates"), &DemoRecordModules::generate_sales_estimates),
         _create_module_group(QStringLiteral("Sales Invoices"), QStringLiteral("Linked to customers, , updates Debtors GL"),
                              QStringLiteral("invoices"), &DemoRecordModules::generate_sales_invoices),
         _create_module_group(QStringLiteral("Sales Receipts"), QStringLiteral("Generate receipts for existing invoices"),
                              QStringLiteral("receipts"), &DemoRecordModules::generate_sales_receipts),
         _create_module_group(QStringLiteral("Credit Notes"), QStringLiteral("Generate credit notes for existing invoices"),
                              QStringLiteral("credit_notes"), &DemoRecordModules::generate_credit_notes)});
}

// Mirrors the sales side, with suppliers first and bills ahead of their payments and debit notes.
// Purchase orders use the short stem "po".
QGroupBox* DemoRecordModules::build_purchase_ledger_group()
{
    return ledger_group(
        QStringLiteral("Purchase Ledger"),
        {_create_module_group(QStringLiteral("Suppliers"), QStringLiteral("Multicurrency suppliers based on system settings"),
                              QStringLiteral("suppliers"), &DemoRecordModules::generate_suppliers),
         _create_module_group(QStringLiteral("Purchase Orders"), QStringLiteral("Linked to suppliers, "),
                              QStringLiteral("po"), &DemoRecordModules::generate_purchase_orders),
         _create_module_group(QStringLiteral("Bills"), QStringLiteral("Linked to suppliers, impacts Creditors GL, "),
                              QStringLiteral("bills"), &DemoRecordModules::generate_bills),
         _create_module_group(QStringLiteral("Purchase Payments"), QStringLiteral("Generate payments for existing bills"),
                              QStringLiteral("payments"), &DemoRecordModules::generate_purchase_payments),
         _create_module_group(QStringLiteral("Debit Notes"), QStringLiteral("Generate debit notes for existing bills"),
                              QStringLiteral("debit_notes"), &DemoRecordModules::generate_debit_notes)});
}

QGroupBox* DemoRecordModules::build_journals_group()
{
    auto* journals = new QGroupBox(QStringLiteral("Journals"));
    auto* journals_layout = new QHBoxLayout(journals);
    journals_layout->addWidget(_create_module_group(QStringLiteral("Adjusting Journals"),
                                                    QStringLiteral("Balanced Debit/Credit entries across varied nominal codes"),
                                                    QStringLiteral("journals"), &DemoRecordModules::generate_adjusting_journals));
    // The stretch takes up the spare width, so the single form stays on the left instead of
    // filling the row.
    journals_layout->addStretch(1);
    return journals;
}

// Makes one form and connects its button to `operation`, a member function of this class. A stem
// that is used twice would replace the earlier box in the shared table, so stems must be unique
// across the tab.
QGroupBox* DemoRecordModules::_create_module_group(const QString& title, const QString& description, const QString& spin_stem,
                                               GenerationOperation operation)
{
    auto* group = new QGroupBox(title);
    auto* layout = new QVBoxLayout(group);
    layout->addWidget(developer_plain_label(description));
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Number of Records:")));
    auto* spin = new QSpinBox;
    // The minimum of 1 means a user cannot ask for zero records, which is why _generate_records()
    // has no test for an empty request.
    spin->setRange(1, 1000);
    spin->setValue(10);
    generation.add_quantity_spin(spin_stem, spin);
    row->addWidget(spin);
    row->addStretch(1);
    layout->addLayout(row);
    // Drops anything up to the first dot from the button text. A title "3. Bills" has its dot at
    // index 1, so mid(2) gives " Bills" and trimming leaves "Bills"; "Customers" has no dot,
    // indexOf gives -1 and the title is used whole.
    const int dot = title.indexOf(QLatin1Char('.'));
    const QString shown = dot >= 0 ? title.mid(dot + 1).trimmed() : title;
    auto* button = new QPushButton(QString(QStringLiteral("Generate ") + shown));
    connect(button, &QPushButton::clicked, this, operation);
    layout->addWidget(button);
    layout->addStretch(1);
    return group;
}

// Common path of all the generate functions below. `stem` finds the count box, `what` is the
// wording for an error message, and `operation` is the generator method to call.
void DemoRecordModules::_generate_records(const QString& stem, const QString& what, RecordsOperation operation)
{
    if (!generation.page.ensure_can_modify())
        return;
    // The count is read at the moment of the press. The stem must have been registered by a build
    // function first, since an unknown one yields a null box.
    const int n = generation.quantity_spin(stem)->value();
    // The generator does not exist yet at this point, so the method is passed as a member pointer
    // and applied to the one that run() creates. For customers with a count of 10 this becomes
    // g.generate_customers(10). No follow-up is passed, so run() ends with the success box.
    generation.run(dialog_parent, what, [n, operation](demo_reset::ModuleGenerator& g) { return (g.*operation)(n); });
}

// Like the functions after it, this takes no arguments so that a button can be connected to it
// directly.
void DemoRecordModules::generate_customers()
{
    _generate_records(QStringLiteral("customers"), QStringLiteral("customers"), &demo_reset::ModuleGenerator::generate_customers);
}

// The stem and the wording differ here: "estimates" finds the box, while "sales estimates" is what
// a failure message says.
void DemoRecordModules::generate_sales_estimates()
{
    _generate_records(QStringLiteral("estimates"), QStringLiteral("sales estimates"), &demo_reset::ModuleGenerator::generate_sales_estimates);
}

void DemoRecordModules::generate_sales_invoices()
{
    _generate_records(QStringLiteral("invoices"), QStringLiteral("sales invoices"), &demo_reset::ModuleGenerator::generate_sales_invoices);
}

void DemoRecordModules::generate_sales_receipts()
{
    _generate_records(QStringLiteral("receipts"), QStringLiteral("sales receipts"), &demo_reset::ModuleGenerator::generate_sales_receipts);
}

void DemoRecordModules::generate_credit_notes()
{
    _generate_records(QStringLiteral("credit_notes"), QStringLiteral("credit notes"), &demo_reset::ModuleGenerator::generate_credit_notes);
}

void DemoRecordModules::generate_suppliers()
{
    _generate_records(QStringLiteral("suppliers"), QStringLiteral("suppliers"), &demo_reset::ModuleGenerator::generate_suppliers);
}

// The stem has to stay "po" to match the box registered by build_purchase_ledger_group(), though
// the message speaks of purchase orders.
void DemoRecordModules::generate_purchase_orders()
{
    _generate_records(QStringLiteral("po"), QStringLiteral("purchase orders"), &demo_reset::ModuleGenerator::generate_purchase_orders);
}

void DemoRecordModules::generate_bills()
{
    _generate_records(QStringLiteral("bills"), QStringLiteral("bills"), &demo_reset::ModuleGenerator::generate_bills);
}

void DemoRecordModules::generate_purchase_payments()
{
    _generate_records(QStringLiteral("payments"), QStringLiteral("purchase payments"), &demo_reset::ModuleGenerator::generate_purchase_payments);
}

void DemoRecordModules::generate_debit_notes()
{
    _generate_records(QStringLiteral("debit_notes"), QStringLiteral("debit notes"), &demo_reset::ModuleGenerator::generate_debit_notes);
}

// Uses the box from build_journals_group(), which must have been called before this can read a
// count.
void DemoRecordModules::generate_adjusting_journals()
{
    _generate_records(QStringLiteral("journals"), QStringLiteral("adjusting journals"), &demo_reset::ModuleGenerator::generate_adjusting_journals);
}
