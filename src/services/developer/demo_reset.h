#pragma once

#include "services/demo_data/demo_data_generator.h"
#include "services/developer/demo_settings.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class DatabaseService;

// The demo reset options and the per-module demo data generator as the developer page drives
// it.
namespace demo_reset {

// What one generation call came to: the demo data service's own record.
using GenerationResult = DemoGenerationResult;

// The per-module generator: each call adds records of one kind over the initialised range and
// never throws; `initialize` throws when a date does not read or the currencies cannot be read.
class ModuleGenerator {
public:
    virtual ~ModuleGenerator() = default;
    // Dates as "dd/mm/yyyy".
    virtual void initialize(const QString& start_date, const QString& end_date) = 0;
    virtual GenerationResult generate_inventory(int num_products, int num_services, const QStringList& product_codes,
                                                const QStringList& service_codes) = 0;
    virtual GenerationResult generate_customers(int n) = 0;
    virtual GenerationResult generate_suppliers(int n) = 0;
    virtual GenerationResult generate_sales_estimates(int n) = 0;
    virtual GenerationResult generate_sales_invoices(int n) = 0;
    virtual GenerationResult generate_sales_receipts(int n) = 0;
    virtual GenerationResult generate_credit_notes(int n) = 0;
    virtual GenerationResult generate_purchase_orders(int n) = 0;
    virtual GenerationResult generate_bills(int n) = 0;
    virtual GenerationResult generate_purchase_payments(int n) = 0;
    virtual GenerationResult generate_debit_notes(int n) = 0;
    virtual GenerationResult generate_adjusting_journals(int n) = 0;
    virtual GenerationResult generate_bank_accounts(const QString& currency, int quantity) = 0;
    virtual GenerationResult generate_bank_transactions(qint64 bank_account_id, const QStringList& nominal_codes,
                                                        const QString& transaction_type, int num_transactions) = 0;
};
using GeneratorFactory = std::function<std::unique_ptr<ModuleGenerator>(DatabaseService&)>;

// The panel as a profile puts it back: dates that read (with the text of one that does not)
// and the quantities as the fields show them (clamped) and as the profile holds them.
struct ProfilePanel {
    std::optional<QDate> start;
    std::optional<QDate> end;
    QString date_error;  // the "Date Error" text of a date that does not read
    demo_settings::Quantities shown;
    demo_settings::Quantities stored;
};
// Empty dates are the caller's "Profile Error" (checked before this).
ProfilePanel profile_panel(const QJsonObject& record);
// The seventeen settings of a restored profile: dates that read as "YYYY-MM-DD", others as
// stored; quantities as the fields show them.
SettingsList profile_settings(const QJsonObject& record, const demo_settings::Quantities& shown);
// The restore summary, up to "All settings have been updated in the database.\n\n".
QString profile_summary(const QString& name, const QJsonObject& record, const demo_settings::Quantities& stored);

// The panel as the saved settings put it back after the default dataset's restore: dates that
// read, and each quantity's whole number with a missing key as 0 (bank accounts 3), clamped.
struct SettingsPanel {
    std::optional<QDate> start;
    std::optional<QDate> end;
    demo_settings::Quantities shown;
};
SettingsPanel panel_from_settings(DatabaseService& db);

// Initialises the generator on a profile's dates ("dd/mm/yyyy", or both "YYYY-MM-DD"). Throws
// DatabaseError "Could not parse dates. …" when they do not read, or the generator's own error.
void initialize_generator(ModuleGenerator& generator, const QString& start_date, const QString& end_date);

// A new dataset from restored settings, added to the data in place, by an initialised
// generator. Each module that reports success adds its line; `after_module` runs after each
// (the page repaints there).
QStringList generate_from_settings(DatabaseService& db, ModuleGenerator& generator,
                                   const demo_settings::Quantities& quantities,
                                   const std::function<void()>& after_module = {});

}  // namespace demo_reset
