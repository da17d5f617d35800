/*
 * Adapts AdvancedDemoDataGenerator to the ModuleGenerator interface, so callers depend only on the
 * interface. Every override passes its arguments on unchanged and returns the generator's own
 * result, with no checks or error handling in between. All calls on one adapter reach the same
 * generator object, so whatever initialize sets up there is in place for the generate calls that
 * follow.
 */
#include "services/developer/demo_module_generator.h"

#include "services/demo_data/demo_data_generator.h"

namespace demo_reset {
namespace {

// The page speaks to an interface so its tests can record the calls; this one does the work.
class DemoModuleGenerator final : public ModuleGenerator {
public:
    // Explicit, so a DatabaseService is not silently turned into a generator.
    explicit DemoModuleGenerator(DatabaseService& db) : generator(db) {}

    void initialize(const QString& start_date, const QString& end_date) override
    {
        generator.initialize(start_date, end_date);
    }
    GenerationResult generate_inventory(int num_products, int num_services, const QStringList& product_codes,
                                        const QStringList& service_codes) override
    {
        return generator.generate_inventory(num_products, num_services, product_codes, service_codes);
    }
    GenerationResult generate_customers(int n) override { return generator.generate_customers(n); }
    GenerationResult generate_suppliers(int n) override { return generator.generate_suppliers(n); }
    GenerationResult generate_sales_estimates(int n) override
    {
        return generator.generate_sales_estimates(n);
    }
    GenerationResult generate_sales_invoices(int n) override { return generator.generate_sales_invoices(n); }
    GenerationResult generate_sales_receipts(int n) override { return generator.generate_sales_receipts(n); }
    GenerationResult generate_credit_notes(int n) override { return generator.generate_credit_notes(n); }
    GenerationResult generate_purchase_orders(int n) override
    {
        return generator.generate_purchase_orders(n);
    }
    GenerationResult generate_bills(int n) override { return generator.generate_bills(n); }
    GenerationResult generate_purchase_payments(int n) override
    {
        return generator.generate_purchase_payments(n);
    }
    GenerationResult generate_debit_notes(int n) override { return generator.generate_debit_notes(n); }
    GenerationResult generate_adjusting_journals(int n) override
    {
        return generator.generate_adjusting_journals(n);
    }
    GenerationResult generate_bank_accounts(const QString& currency, int quantity) override
    {
        return generator.generate_bank_accounts(currency, quantity);
    }
    GenerationResult generate_bank_transactions(qint64 bank_account_id, const QStringList& nominal_codes,
                                                const QString& transaction_type, int num_transactions) override
    {
        return generator.generate_bank_transactions(bank_account_id, nominal_codes, transaction_type, num_transactions);
    }

private:
    // Held by value: it is built together with the adapter and destroyed with it.
    AdvancedDemoDataGenerator generator;
};

}  // namespace

// The caller owns the result. Each call builds a fresh generator, so dates given to an earlier one
// do not carry over and initialize has to be called again.
std::unique_ptr<ModuleGenerator> make_demo_module_generator(DatabaseService& db)
{
    return std::make_unique<DemoModuleGenerator>(db);
}

}  // namespace demo_reset
