/*
 * Turns a stored profile or the saved settings back into panel values, and fills the database from
 * such values through a `ModuleGenerator`. A profile record gives panel values, the settings list
 * to write and the summary text, none of which are written here. The panel can also be rebuilt
 * from the settings in the database. For a new dataset, `initialize_generator` must set the date
 * range before `generate_from_settings` runs its modules. Quantities travel as a plain list whose
 * positions match `demo_settings::quantity_fields()`.
 */
#include "services/developer/demo_reset.h"

#include "services/developer/demo_profiles.h"
#include "storage/database.h"

namespace demo_reset {

ProfilePanel profile_panel(const QJsonObject& record)
{
    ProfilePanel panel;
    const QString start = record.value(QStringLiteral("start_date")).toString();
    const QString end = record.value(QStringLiteral("end_date")).toString();
    panel.start = demo_settings::parse_date(start);
    panel.end = demo_settings::parse_date(end);
    // Only one message is kept, and the start date takes precedence when neither date reads. The
    // quantities below are filled in either way, so a caller has to look at `date_error` rather
    // than expect an empty panel.
    if (!panel.start)
        panel.date_error = QStringLiteral("Could not parse start date: %1\nExpected format: dd/MM/yyyy").arg(start);
    else if (!panel.end)
        panel.date_error = QStringLiteral("Could not parse end date: %1\nExpected format: dd/MM/yyyy").arg(end);
    // Both lists are kept because they can differ: a stored 1500 for products is shown as 1000 and
    // a stored 0 as 1. The loop relies on `quantities_of` giving one value per field, since `at`
    // has no fallback for a short list.
    panel.stored = demo_profiles::quantities_of(record);
    const QVector<demo_settings::QuantityField>& fields = demo_settings::quantity_fields();
    for (int i = 0; i < fields.size(); ++i)
        panel.shown << fields.at(i).clamped(panel.stored.at(i));
    return panel;
}

SettingsList profile_settings(const QJsonObject& record, const demo_settings::Quantities& shown)
{
    // Rewrites a date that reads in ISO form, so "05/04/2024" is saved as "2024-04-05". Text that
    // does not read passes through untouched, and a missing date becomes an empty string.
    const auto date = [&record](const char* key) -> QVariant {
        const QString text = record.value(QLatin1String(key)).toString();
        const std::optional<QDate> read = demo_settings::parse_date(text);
        return read ? demo_settings::iso_text(*read) : text;
    };
    SettingsList settings{{demo_settings::start_date_key, date("start_date")},
                          {demo_settings::end_date_key, date("end_date")}};
    const QVector<demo_settings::QuantityField>& fields = demo_settings::quantity_fields();
    // `shown` must follow the table's order. A list that is too short yields "0" for the fields it
    // lacks, not their defaults.
    for (int i = 0; i < fields.size(); ++i)
        settings.append({fields.at(i).key(), QString::number(shown.value(i))});
    return settings;
}

// Builds text only and saves nothing, yet the wording says the settings are updated, so it belongs
// after a successful write. Quantities are printed as passed, without clamping.
QString profile_summary(const QString& name, const QJsonObject& record, const demo_settings::Quantities& stored)
{
    const auto shown_date = [&record](const char* key) {
        const QString text = record.value(QLatin1String(key)).toString();
        const std::optional<QDate> read = demo_settings::parse_date(text);
        return read ? demo_settings::display_text(*read) : text;
    };
    const QString saved = demo_profiles::shown_timestamp(record);
    return QStringLiteral("Demo profile '%1' has been restored and saved.\n\n").arg(name) +
           QStringLiteral("Date Range: %1 to %2\n").arg(shown_date("start_date"), shown_date("end_date")) +
           QStringLiteral("Saved: %1\n\n").arg(saved.isEmpty() ? QStringLiteral("Unknown") : saved) +
           QStringLiteral("Restored Quantities:\n") + demo_settings::quantity_lines(stored) + QStringLiteral("\n") +
           QStringLiteral("All settings have been updated in the database.\n\n");
}

SettingsPanel panel_from_settings(DatabaseService& db)
{
    SettingsPanel panel;
    panel.start = demo_settings::parse_date(db.get_app_setting(demo_settings::start_date_key));
    panel.end = demo_settings::parse_date(db.get_app_setting(demo_settings::end_date_key));
    for (const demo_settings::QuantityField& f : demo_settings::quantity_fields()) {
        const QString stored = db.get_app_setting(f.key());
        // The zero for a missing key never reaches the panel: `clamped` lifts it to the minimum of
        // 1. Only bank accounts start from a different number, 3.
        const int missing = f.stem == QLatin1String("bank_accounts") ? 3 : 0;
        // Text that is not a whole number converts to 0 and so shows as 1, while "2500" for
        // products shows as 1000. Each key is handled on its own, so one bad value does not affect
        // the fields after it.
        panel.shown << f.clamped(stored.isEmpty() ? missing : stored.trimmed().toInt());
    }
    return panel;
}

namespace {

// The first bank account in stored order, and the first five chart codes beginning with
// neither "2" nor "8" ("5000" alone when there is none).
std::optional<qint64> first_bank_account(DatabaseService& db)
{
    const Records rows = db.query(QStringLiteral("SELECT id FROM bank_accounts ORDER BY rowid LIMIT 1"));
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first().value(QStringLiteral("id")).toLongLong();
}

QStringList transaction_codes(DatabaseService& db)
{
    QStringList codes;
    // Codes 1000, 2000, 4000, 8000, 5000 in stored order give 1000, 4000, 5000. The filter looks
    // at the first character of the text, not at a numeric range.
    for (const Record& row : db.query(QStringLiteral("SELECT code FROM chart_of_accounts ORDER BY rowid"))) {
        const QString code = row.value(QStringLiteral("code")).toString();
        if (code.startsWith(QLatin1Char('2')) || code.startsWith(QLatin1Char('8')))
            continue;
        codes << code;
        if (codes.size() == 5)
            break;
    }
    return codes.isEmpty() ? QStringList{QStringLiteral("5000")} : codes;
}

}  // namespace

// Both dates are parsed before the generator is touched, so a failure here leaves it
// uninitialised. Either accepted form is converted to the "dd/mm/yyyy" that `initialize` takes.
void initialize_generator(ModuleGenerator& generator, const QString& start_date, const QString& end_date)
{
    const std::optional<QDate> start = demo_settings::parse_date(start_date);
    const std::optional<QDate> end = demo_settings::parse_date(end_date);
    if (!start || !end)
        throw DatabaseError(QStringLiteral("Could not parse dates. Start: %1, End: %2").arg(start_date, end_date));
    generator.initialize(demo_settings::display_text(*start), demo_settings::display_text(*end));
}

QStringList generate_from_settings(DatabaseService& db, ModuleGenerator& generator, const demo_settings::Quantities& q,
                                   const std::function<void()>& after_module)
{
    QStringList lines;
    // Quantities are looked up by stem because the modules run in a different order from the
    // table: invoices before estimates, bills before purchase orders. A stem absent from the table
    // throws `std::out_of_range`.
    const auto n = [&q](const char* stem) { return demo_settings::value_of(q, QLatin1String(stem)); };
    // The generation call is evaluated as the argument, so the module has already run when this
    // body starts. A failed result only leaves out its line: `after_module` still runs and the
    // next module follows.
    const auto step = [&](const GenerationResult& result, const QString& line) {
        if (result.ok)
            lines << line;
        if (after_module)
            after_module();
    };
    step(generator.generate_inventory(n("products"), n("services"), {}, {}), QStringLiteral("✓ Products & Services"));
    step(generator.generate_customers(n("customers")), QStringLiteral("✓ Customers"));
    step(generator.generate_suppliers(n("suppliers")), QStringLiteral("✓ Suppliers"));
    // GBP stands when there is no company settings record or its `default_currency` is blank.
    QString currency = QStringLiteral("GBP");
    if (const std::optional<Record> company = db.get_company_settings()) {
        const QString code = company->value(QStringLiteral("default_currency")).toString().trimmed();
        if (!code.isEmpty())
            currency = code;
    }
    step(generator.generate_bank_accounts(currency, n("bank_accounts")), QStringLiteral("✓ Bank Accounts"));
    // Looked up after the bank accounts module so that an account it has just added can be found.
    // The lowest rowid wins, which may be an account that was there before. With no account at
    // all, both transaction steps are skipped, along with their `after_module` calls.
    if (const std::optional<qint64> account = first_bank_account(db)) {
        const QStringList codes = transaction_codes(db);
        const int total = n("bank_transactions");
        // Integer division gives the odd one to money out: 7 splits into 3 in and 4 out, and 1
        // into 0 in and 1 out. A side with zero is skipped and adds no line.
        const int money_in = total / 2;
        const int money_out = total - money_in;
        if (money_in > 0)
            step(generator.generate_bank_transactions(*account, codes, QStringLiteral("Money In"), money_in),
                 QStringLiteral("✓ Bank Transactions (In: %1)").arg(money_in));
        if (money_out > 0)
            step(generator.generate_bank_transactions(*account, codes, QStringLiteral("Money Out"), money_out),
                 QStringLiteral("✓ Bank Transactions (Out: %1)").arg(money_out));
    }
    step(generator.generate_sales_invoices(n("invoices")), QStringLiteral("✓ Sales Invoices"));
    step(generator.generate_sales_estimates(n("estimates")), QStringLiteral("✓ Estimates"));
    step(generator.generate_sales_receipts(n("receipts")), QStringLiteral("✓ Receipts"));
    step(generator.generate_credit_notes(n("credit_notes")), QStringLiteral("✓ Credit Notes"));
    step(generator.generate_bills(n("bills")), QStringLiteral("✓ Bills"));
    step(generator.generate_purchase_orders(n("po")), QStringLiteral("✓ Purchase Orders"));
    step(generator.generate_purchase_payments(n("payments")), QStringLiteral("✓ Payments"));
    step(generator.generate_debit_notes(n("debit_notes")), QStringLiteral("✓ Debit Notes"));
    step(generator.generate_adjusting_journals(n("journals")), QStringLiteral("✓ Journal Entries"));
    return lines;
}

}  // namespace demo_reset
