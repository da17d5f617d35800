/*
 * Fills an open company database with random sample records through steps called one by one; each
 * `generate_` step returns a done or failed result with a message and turns exceptions into the
 * failed kind. `initialize` comes first, because it sets the date range, home currency and
 * currency list that later draws share along with the one random source. Inventory, customers and
 * suppliers feed the documents; receipts, payments and notes then look for documents with an open
 * balance, and receipts and payments also need a bank account. Estimates, invoices, orders and
 * bills share one writer driven by a table, and credit and debit notes share another.
 */
#include "services/demo_data/demo_data_generator.h"

#include "core/app_clock.h"
#include "core/console.h"
#include "core/dates.h"
#include "core/document_totals.h"
#include "core/error_text.h"
#include "core/rounding.h"
#include "ledger/account_lookups.h"
#include "ledger/numbering.h"
#include "services/banking/bank_balances.h"
#include "services/banking/bank_codes.h"
#include "services/demo_data/demo_draws.h"
#include "services/purchase/bill_journal.h"
#include "services/purchase/bill_status.h"
#include "services/purchase/debit_notes.h"
#include "services/purchase/supplier_payments.h"
#include "services/sales/credit_note_application.h"
#include "services/sales/customer_receipts.h"
#include "services/sales/invoice_journal.h"
#include "services/sales/invoice_receipt.h"
#include "services/sales/invoice_status.h"
#include "storage/database.h"
#include "storage/money.h"
#include "storage/sql_marks.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>

namespace {

using Result = DemoGenerationResult;

// A domain reserved for examples: sample mail can never reach anyone.
const QString sample_mail_domain = QStringLiteral("example.com");

// An item's name is a random entry from here plus its position in the run, so the words may recur
// while the number differs: "Widget A 003" and "Widget A 007".
const QStringList product_names = {
    QStringLiteral("Widget A"),       QStringLiteral("Widget B"),        QStringLiteral("Component X"),
    QStringLiteral("Component Y"),    QStringLiteral("Part Alpha"),      QStringLiteral("Part Beta"),
    QStringLiteral("Standard Product"), QStringLiteral("Premium Product"), QStringLiteral("Basic Item"),
    QStringLiteral("Advanced Item"),  QStringLiteral("Product Line A"),  QStringLiteral("Product Line B"),
    QStringLiteral("Core Product"),   QStringLiteral("Extended Product")};
const QStringList service_names = {
    QStringLiteral("Consulting Service"), QStringLiteral("Support Service"), QStringLiteral("Maintenance"),
    QStringLiteral("Installation"),       QStringLiteral("Training"),        QStringLiteral("Design Service"),
    QStringLiteral("Development"),        QStringLiteral("Testing"),         QStringLiteral("Audit"),
    QStringLiteral("Review"),             QStringLiteral("Implementation"),  QStringLiteral("Configuration"),
    QStringLiteral("Custom Development"), QStringLiteral("Technical Support")};
const QStringList customer_names = {
    QStringLiteral("Acme Corp"),      QStringLiteral("Global Industries"), QStringLiteral("Tech Solutions"),
    QStringLiteral("Business Partners"), QStringLiteral("Enterprise Ltd"), QStringLiteral("Commercial Group"),
    QStringLiteral("Trade Co"),       QStringLiteral("Market Leaders"),    QStringLiteral("Prime Services"),
    QStringLiteral("Elite Business"), QStringLiteral("Premier Corp"),      QStringLiteral("Advanced Systems")};
const QStringList supplier_names = {
    QStringLiteral("Supply Co"),      QStringLiteral("Vendor Ltd"),     QStringLiteral("Provider Inc"),
    QStringLiteral("Source Corp"),    QStringLiteral("Supplier Group"), QStringLiteral("Trade Supplier"),
    QStringLiteral("Merchant Co"),    QStringLiteral("Distributor Ltd"), QStringLiteral("Wholesale Co"),
    QStringLiteral("Retail Supplier"), QStringLiteral("Bulk Supply"),   QStringLiteral("Direct Source")};
// Drawn for customer receipts and supplier payments alike.
const QStringList settlement_methods = {QStringLiteral("Bank Transfer"), QStringLiteral("Cheque"),
                                        QStringLiteral("Cash"), QStringLiteral("Card")};

// Zero-fills to at least `width` digits: `padded(7, 4)` is "0007". A longer number is kept whole,
// so `padded(12345, 4)` is "12345" and codes past the width stay distinct.
QString padded(int n, int width) { return QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0')); }

QStringList codes_of(const Records& rows)
{
    QStringList codes;
    for (const Record& row : rows)
        codes.append(row.value(QStringLiteral("code")).toString());
    return codes;
}

// `categories_sql` is pasted into the statement as a ready list of quoted names, so it must come
// from constants in the code and not from input. Ordering by rowid makes "the first account" mean
// the earliest stored one, which is what `first_or` picks.
QStringList accounts_of_categories(DatabaseService& db, const QString& categories_sql, bool active_only)
{
    return codes_of(db.query(QStringLiteral("SELECT code FROM chart_of_accounts WHERE category IN (") + categories_sql +
                             QStringLiteral(")") + (active_only ? QStringLiteral(" AND is_active = 1") : QString()) +
                             QStringLiteral(" ORDER BY rowid")));
}

// Already quoted for the IN list of `accounts_of_categories`.
const QString cost_categories = QStringLiteral("'Cost of Sale', 'Admin Expenses'");

QString first_or(const QStringList& codes, const QString& fallback) { return codes.isEmpty() ? fallback : codes.first(); }

// Formats a rate for the receipt and payment inputs. A missing, zero or negative rate gives an
// empty text, so a useless figure is never passed on as if it were a rate; twelve significant
// digits keep small rates such as 0.0125 intact.
QString rate_text(const std::optional<double>& rate)
{
    return rate && *rate > 0.0 ? QString::number(*rate, 'g', 12) : QString();
}

}  // namespace

// The generator draws from its own copy of `random`, so the caller's copy does not advance. The
// date range and the currencies are filled in later by `initialize`.
AdvancedDemoDataGenerator::AdvancedDemoDataGenerator(DatabaseService& database, QRandomGenerator random)
    : db(database), random_(random)
{
}

// Takes both dates as dd/mm/yyyy and throws on one that cannot be read. Unlike the generating
// steps it reports by exception, so the caller has to catch it.
void AdvancedDemoDataGenerator::initialize(const QString& start_text, const QString& end_text)
{
    // Both texts are parsed and checked before a member changes, so a bad date leaves the earlier
    // range in place.
    const QDate start = date_from_display_text(start_text);
    const QDate end = date_from_display_text(end_text);
    if (!start.isValid())
        throw std::invalid_argument(QString(QStringLiteral("Not a date as dd/mm/yyyy: ") + start_text).toStdString());
    if (!end.isValid())
        throw std::invalid_argument(QString(QStringLiteral("Not a date as dd/mm/yyyy: ") + end_text).toStdString());
    // The ends may come in either order: 31/12/2024 and 01/01/2024 give the range from 1 January
    // to 31 December. Later draws rely on start not being after end.
    start_date = std::min(start, end);
    end_date = std::max(start, end);
    // The company's currency is optional here. When there is no company row, its code is blank or
    // the read throws, `default_currency` keeps the value it already had and the rest of the setup
    // goes on.
    try {
        if (const std::optional<Record> company = db.get_company_settings()) {
            const QString code = company->value(QStringLiteral("default_currency")).toString().trimmed();
            if (!code.isEmpty())
                default_currency = code;
        }
    } catch (const std::exception&) {
    }
    // Emptied first, so calling `initialize` again on the same object does not list the currencies
    // twice, which would also make them likelier to be drawn.
    active_currencies.clear();
    for (const Record& row : db.query(QStringLiteral("SELECT code FROM currencies ORDER BY rowid"))) {
        const QString code = row.value(QStringLiteral("code")).toString();
        if (!code.isEmpty())
            active_currencies.append(code);
    }
    // The home currency can be drawn even when the currencies table lacks it, and the list is
    // never empty once this has run.
    if (!active_currencies.contains(default_currency))
        active_currencies.append(default_currency);
}

// Throws when the list is empty, which is the state before `initialize`. Inside the customer and
// supplier steps that exception ends up as a failed result.
QString AdvancedDemoDataGenerator::get_random_currency()
{
    if (active_currencies.isEmpty())
        throw std::runtime_error("No currency to choose from: initialize the generator first.");
    return demo_draws::pick(random_, active_currencies);
}

// Gives the date in its stored text form. Without a complete range it falls back to today instead
// of failing, so document steps can run on an object that has no dates yet.
QString AdvancedDemoDataGenerator::get_random_date()
{
    if (!start_date || !end_date)
        return date_to_text(app_clock::now().date());
    return date_to_text(demo_draws::day(random_, *start_date, *end_date));
}

// Dates a receipt, payment or note from its document's date. With a range of 1 January to 31
// March, a document of 10 February gets a day from 10 February to 31 March, one from the previous
// December gets a day anywhere in the range, and one of 5 April gets 5 April itself.
QString AdvancedDemoDataGenerator::_random_date_from(const QString& from_text)
{
    // What settles or corrects a document comes after it, and never after the range.
    const QDate from = date_from_text(from_text);
    // Without a range, the later of the document's day and today, so a document dated ahead is
    // still not settled before it exists.
    if (!start_date || !end_date)
        return date_to_text(std::max(from, app_clock::now().date()));
    // An unreadable document date lands here too and is treated as having no lower limit beyond
    // the start of the range.
    if (!from.isValid() || from < *start_date)
        return get_random_date();
    // Without this case the draw below would get a first day later than its last.
    if (from > *end_date)
        return date_to_text(from);
    return date_to_text(demo_draws::day(random_, from, *end_date));
}

// Appends `length` random digits to the prefix, leading zeros included: "X" with 3 may give
// "X007". A length of zero or less returns the prefix alone. Nothing is looked up, so the code may
// already be in use; `_free_code` is the method that checks a table.
QString AdvancedDemoDataGenerator::generate_code(const QString& prefix, int length)
{
    QString code = prefix;
    for (int i = 0; i < length; ++i)
        code += QString::number(demo_draws::whole(random_, 0, 9));
    return code;
}

// Returns zero whatever the amount, in line with `_write_document`, which stores the same figure
// as subtotal and total.
double AdvancedDemoDataGenerator::calculate_vat(double) const { return 0.0; }

// Makes repeated runs on one book possible, since the steps number from 1 each time. With CUST0001
// and CUST0001-1 taken it returns CUST0001-2: the suffix is added to the original code, not to the
// last candidate. The table name is pasted in because SQL cannot bind an identifier.
QString AdvancedDemoDataGenerator::_free_code(const QString& table, const QString& code)
{
    // `table` is one of this file's own names.
    const QString sql = QStringLiteral("SELECT 1 FROM ") + table + QStringLiteral(" WHERE code = ?");
    QString candidate = code;
    for (int suffix = 1; !db.query(sql, {candidate}).isEmpty(); ++suffix)
        candidate = code + QLatin1Char('-') + QString::number(suffix);
    return candidate;
}

// Looks up the stored rate for a day and turns a lookup that throws into "no rate". Callers handle
// that like a rate of zero or less: `_write_document` falls back to 1.0 and `rate_text` gives an
// empty text.
std::optional<double> AdvancedDemoDataGenerator::_rate(const QString& currency, const QString& date)
{
    try {
        return db.get_exchange_rate_to_default(currency, date);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Writes products first, then services, each numbered from 1 under its own prefix. An empty list
// of nominal codes means "use the default account"; codes that are given are stored as they come,
// without a check against the chart.
Result AdvancedDemoDataGenerator::generate_inventory(int num_products, int num_services,
                                                     const QStringList& products_nominal_codes,
                                                     const QStringList& services_nominal_codes)
{
    try {
        // The earliest stored active income account; "1000" steps in just when the chart has none.
        const QString catalogue_default =
            first_or(accounts_of_categories(db, QStringLiteral("'Income'"), true), QStringLiteral("1000"));
        const QStringList product_codes = products_nominal_codes.isEmpty() ? QStringList{catalogue_default}
                                                                           : products_nominal_codes;
        const QStringList service_codes = services_nominal_codes.isEmpty() ? QStringList{catalogue_default}
                                                                           : services_nominal_codes;
        // One row for each kind of item, so both go through the same loop. The cost pair bounds
        // the random cost and the factor pair the markup on it: a product costing 100.00 is priced
        // between 120.00 and 250.00, a service costing 100.00 between 150.00 and 300.00. The name
        // and account lists are held by pointer and must outlive the loop.
        const struct {
            int count;
            const char* prefix;
            const char* type;
            const char* description;
            const QStringList* names;
            const QStringList* accounts;
            double cost_low, cost_high, factor_low, factor_high;
        } kinds[] = {{num_products, "PROD", "Product", "Product: ", &product_names, &product_codes, 10, 500, 1.2, 2.5},
                     {num_services, "SERV", "Service", "Service: ", &service_names, &service_codes, 50, 1000, 1.5, 3.0}};
        for (const auto& kind : kinds) {
            // A zero or negative count skips the loop, which is why the totals below clamp
            // negative counts to zero.
            for (int i = 1; i <= kind.count; ++i) {
                const QString name = demo_draws::pick(random_, *kind.names) + QLatin1Char(' ') + padded(i, 3);
                const QString code =
                    _free_code(QStringLiteral("inventory_items"), QString::fromLatin1(kind.prefix) + padded(i, 4));
                // The cost is a stepping stone to the price and is not stored with the item.
                const double cost = round_money(demo_draws::amount(random_, kind.cost_low, kind.cost_high));
                // Rounded again after the markup, because the product of two rounded or random
                // figures has stray decimals: 33.33 times 1.5 is 49.995 and must become a money
                // amount.
                const double price = round_money(cost * demo_draws::amount(random_, kind.factor_low, kind.factor_high));
                db.execute(QStringLiteral("INSERT INTO inventory_items (code, name, type, description, unit_price, "
                                          "account_code, is_active) VALUES (?, ?, ?, ?, ?, ?, 1)"),
                           {code, name, QString::fromLatin1(kind.type), QString(QString::fromLatin1(kind.description) + name),
                            price, demo_draws::pick(random_, *kind.accounts)});
            }
        }
        // Counts what the loops really wrote: -2 products and 5 services are reported as 0 and 5,
        // total 5.
        const int total = std::max(num_products, 0) + std::max(num_services, 0);
        return Result::done(total, QStringLiteral("Created %1 product(s) and %2 service(s) (Total: %3 items)")
                                       .arg(std::max(num_products, 0))
                                       .arg(std::max(num_services, 0))
                                       .arg(total));
    } catch (const std::exception& error) {
        return Result::failed(error_text(error));
    }
}

// Writes active customers, each with a currency of its own. That currency matters later: the
// estimates and invoices of a customer are written in it, and their prices are converted to it.
Result AdvancedDemoDataGenerator::generate_customers(int num_customers)
{
    try {
        for (int i = 1; i <= num_customers; ++i) {
            // Just the code is tested for being free. A second run numbers from 1 again, so
            // CUST0001 becomes CUST0001-1 while a name may come up a second time.
            const QString code = _free_code(QStringLiteral("customers"), QStringLiteral("CUST") + padded(i, 4));
            const QString name = demo_draws::pick(random_, customer_names) + QLatin1Char(' ') + QString::number(i);
            const QString currency = get_random_currency();
            db.execute(QStringLiteral("INSERT INTO customers (code, name, currency, contact_name, email, phone, address, "
                                      "credit_limit, is_active) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 1)"),
                       {code, name, currency, QStringLiteral("Contact %1").arg(i),
                        QString(QStringLiteral("contact%1@").arg(i) + sample_mail_domain),
                        QStringLiteral("+44 %1").arg(demo_draws::whole(random_, 100000000, 999999999)),
                        QStringLiteral("%1 Main Street, City %2").arg(demo_draws::whole(random_, 1, 999)).arg(i),
                        round_money(demo_draws::amount(random_, 1000, 50000))});
        }
        return Result::done(std::max(num_customers, 0), QStringLiteral("Created %1 customers").arg(std::max(num_customers, 0)));
    } catch (const std::exception& error) {
        return Result::failed(error_text(error));
    }
}

// The supplier counterpart of `generate_customers`, without a credit limit. Purchase orders and
// bills take over the currency drawn here.
Result AdvancedDemoDataGenerator::generate_suppliers(int num_suppliers)
{
    try {
        for (int i = 1; i <= num_suppliers; ++i) {
            const QString code = _free_code(QStringLiteral("suppliers"), QStringLiteral("SUPP") + padded(i, 4));
            const QString name = demo_draws::pick(random_, supplier_names) + QLatin1Char(' ') + QString::number(i);
            const QString currency = get_random_currency();
            db.execute(QStringLiteral("INSERT INTO suppliers (code, name, currency, contact_name, email, phone, address, "
                                      "is_active) VALUES (?, ?, ?, ?, ?, ?, ?, 1)"),
                       {code, name, currency, QStringLiteral("Supplier Contact %1").arg(i),
                        QString(QStringLiteral("supplier%1@").arg(i) + sample_mail_domain),
                        QStringLiteral("+44 %1").arg(demo_draws::whole(random_, 100000000, 999999999)),
                        QStringLiteral("%1 Industrial Way, City %2").arg(demo_draws::whole(random_, 1, 999)).arg(i)});
        }
        return Result::done(std::max(num_suppliers, 0), QStringLiteral("Created %1 suppliers").arg(std::max(num_suppliers, 0)));
    } catch (const std::exception& error) {
        return Result::failed(error_text(error));
    }
}

// Needs active customers and inventory items. An estimate gets a header, lines and totals but no
// journal, so it does not touch the ledger.
Result AdvancedDemoDataGenerator::generate_sales_estimates(int num_estimates)
{
    return _generate_documents(DocumentKind::Estimate, num_estimates);
}

// Needs customers, items and a trade debtors account in the chart. Each invoice is posted in the
// transaction that writes it.
Result AdvancedDemoDataGenerator::generate_sales_invoices(int num_invoices)
{
    return _generate_documents(DocumentKind::Invoice, num_invoices);
}

// Needs active suppliers and items. Orders are not posted, so unlike bills they do not require a
// creditors account.
Result AdvancedDemoDataGenerator::generate_purchase_orders(int num_orders)
{
    return _generate_documents(DocumentKind::PurchaseOrder, num_orders);
}

// Needs suppliers, items and a trade creditors account. Headers go in as 'Draft' and are then
// posted; the payment and debit note steps accept 'Draft' among their statuses, so fresh bills are
// not passed over.
Result AdvancedDemoDataGenerator::generate_bills(int num_bills) { return _generate_documents(DocumentKind::Bill, num_bills); }

namespace {

// How each kind of document is written, in the order of DocumentKind.
struct DocumentShape {
    // The table the party is drawn from; its `currency` column sets the document's currency.
    const char* party_table;
    const char* no_party;
    const char* number_type;
    // Two things depend on this text. Its placeholders must stand in the order number, party id,
    // date, second date, currency, and the table name must be the third word with single spaces
    // before it, because `_write_document` cuts it out for the totals update.
    const char* header_sql;
    const char* lines_table;
    // The column of the lines table that holds the header's id.
    const char* header_column;
    // True when the lines table has an `inventory_item_id` column. Estimate lines have none and
    // keep just the item's name as their description.
    bool line_items;
    // Days from the document date to its expiry, due or expected date. A bill of 15 January falls
    // due on 14 February, and the result may lie past the end of the date range.
    int second_date_days;
    // Upper bound for the random quantity on a line; purchases go up to 20, sales documents up to
    // 10.
    int max_quantity;
    const char* message;
};
// Indexed directly with the enum value and no bounds check. A kind that is added or moved in
// `DocumentKind` needs its row at the same position here, or its documents go into another kind's
// tables.
const DocumentShape document_shapes[] = {
    {"customers", "No customers found. Generate customers first.", "estimate",
     "INSERT INTO sales_estimates (estimate_number, customer_id, estimate_date, expiry_date, currency, status) "
     "VALUES (?, ?, ?, ?, ?, 'Draft')",
     "sales_estimate_lines", "estimate_id", false, 30, 10, "Created %1 sales estimates"},
    {"customers", "No customers found. Generate customers first.", "invoice",
     "INSERT INTO sales_invoices (invoice_number, customer_id, invoice_date, due_date, currency, status) "
     "VALUES (?, ?, ?, ?, ?, 'Invoiced')",
     "sales_invoice_lines", "invoice_id", true, 30, 10, "Created %1 sales invoices with journal entries"},
    {"suppliers", "No suppliers found. Generate suppliers first.", "purchase_order",
     "INSERT INTO purchase_orders (po_number, supplier_id, po_date, expected_date, currency, status) "
     "VALUES (?, ?, ?, ?, ?, 'Draft')",
     "purchase_order_lines", "po_id", true, 14, 20, "Created %1 purchase orders"},
    {"suppliers", "No suppliers found. Generate suppliers first.", "bill",
     "INSERT INTO purchase_bills (bill_number, supplier_id, bill_date, due_date, currency, status) "
     "VALUES (?, ?, ?, ?, ?, 'Draft')",
     "purchase_bill_lines", "bill_id", true, 30, 20, "Created %1 purchase bills with journal entries"}};

// One line of a document, with or without its inventory item as the table has the column.
void insert_document_line(DatabaseService& db, const DocumentShape& shape, qint64 id, const Record& item,
                          int quantity, double unit_price, double total, const QString& account)
{
    // The name is copied into the line as its description, so the document keeps its wording if
    // the item is renamed later.
    const QString name = item.value(QStringLiteral("name")).toString();
    // Table and column names come from the fixed rows above and are pasted in; the values are
    // bound.
    if (shape.line_items)
        db.execute(QStringLiteral("INSERT INTO ") + QString::fromLatin1(shape.lines_table) +
                       QStringLiteral(" (") + QString::fromLatin1(shape.header_column) +
                       QStringLiteral(", inventory_item_id, description, quantity, unit_price, total, "
                                      "account_code) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                   {id, item.value(QStringLiteral("id")), name, quantity, unit_price, total, account});
    else
        db.execute(QStringLiteral("INSERT INTO ") + QString::fromLatin1(shape.lines_table) +
                       QStringLiteral(" (") + QString::fromLatin1(shape.header_column) +
                       QStringLiteral(", description, quantity, unit_price, total, account_code) "
                                      "VALUES (?, ?, ?, ?, ?, ?)"),
                   {id, name, quantity, unit_price, total, account});
}

}  // namespace

// What the documents are drawn from, and the accounts their lines fall back on.
struct AdvancedDemoDataGenerator::DocumentSources {
    // Active customers or suppliers; a missing currency is read as an empty text, which means home
    // currency further on.
    Records parties;
    Records items;
    // Used for invoice lines whose item has no account.
    QString revenue;
    // Used for bill lines when `purchase_cost_accounts` returns nothing.
    QString bill_expense;
};

// The shared loop behind estimates, invoices, orders and bills. Sources are read once and each
// document gets its own transaction: if the third fails, the run ends with a failed result, but
// the first two have already been committed.
Result AdvancedDemoDataGenerator::_generate_documents(DocumentKind kind, int count)
{
    const DocumentShape& shape = document_shapes[static_cast<int>(kind)];
    try {
        DocumentSources sources;
        if (const std::optional<QString> refusal = _read_document_sources(kind, sources))
            return Result::failed(*refusal);
        int created = 0;
        for (int n = 0; n < count; ++n) {
            // Number, header, lines, totals and journal belong together. An exception leaves this
            // block before `commit`, so a half-written document is not committed.
            TransactionScope scope(db);
            _write_document(kind, sources);
            scope.commit();
            ++created;
        }
        return Result::done(created, QString::fromLatin1(shape.message).arg(created));
    } catch (const std::exception& error) {
        return Result::failed(error_text(error));
    }
}

// Checks what the kind needs before a document is started, and returns the text of the refusal or
// nothing when all is there. After a refusal `sources` may be partly filled and must not be used.
std::optional<QString> AdvancedDemoDataGenerator::_read_document_sources(DocumentKind kind, DocumentSources& sources)
{
    const DocumentShape& shape = document_shapes[static_cast<int>(kind)];
    sources.parties = db.query(QStringLiteral("SELECT id, IFNULL(currency, '') AS currency FROM ") +
                               QString::fromLatin1(shape.party_table) + QStringLiteral(" WHERE is_active = 1 ORDER BY id"));
    if (sources.parties.isEmpty())
        return QString::fromLatin1(shape.no_party);
    // Deactivated items are left out, so a book with nothing but inactive items is refused like an
    // empty one.
    sources.items = db.query(QStringLiteral(
        "SELECT id, unit_price, name, IFNULL(account_code, '') AS account_code FROM inventory_items "
        "WHERE is_active = 1 ORDER BY id"));
    if (sources.items.isEmpty())
        return QStringLiteral("No inventory items found. Generate inventory first.");
    // The ledgers' own control accounts; without one the documents could not be posted.
    if (kind == DocumentKind::Invoice && find_debtors_account(db).isEmpty())
        return QStringLiteral("No trade debtors account (\"Trade Debtors\" or \"Accounts Receivable\") "
                              "in the chart of accounts.");
    if (kind == DocumentKind::Bill && find_creditors_account(db).isEmpty())
        return QStringLiteral("No trade creditors account (\"Trade Creditors\" or \"Accounts "
                              "Payable\") in the chart of accounts.");
    // Inactive accounts count here, unlike in the catalogue default of `generate_inventory`: the
    // first account by stored order wins even if it is switched off.
    sources.revenue = first_or(accounts_of_categories(db, QStringLiteral("'Income'"), false), QStringLiteral("1000"));
    sources.bill_expense = first_or(accounts_of_categories(db, cost_categories, false), QStringLiteral("1500"));
    return std::nullopt;
}

// Writes one document from header to journal. It expects non-empty parties and items, as
// `_read_document_sources` ensures, and an open transaction held by the caller; it reports failure
// by throwing, which is what keeps the caller from committing.
void AdvancedDemoDataGenerator::_write_document(DocumentKind kind, const DocumentSources& sources)
{
    const DocumentShape& shape = document_shapes[static_cast<int>(kind)];
    const bool purchase = kind == DocumentKind::PurchaseOrder || kind == DocumentKind::Bill;
    const Record& party = demo_draws::pick(random_, sources.parties);
    const QString currency = party.value(QStringLiteral("currency")).toString();
    // Taken inside the caller's transaction, so the number is claimed together with the document
    // that uses it.
    const QString number = NumberingHelper::generate_next_number(db, QString::fromLatin1(shape.number_type));
    const QString date = get_random_date();
    const QString second = date_to_text(date_from_text(date).addDays(shape.second_date_days));
    const qint64 id = db.execute_return_id(QString::fromLatin1(shape.header_sql),
                                           {number, party.value(QStringLiteral("id")), date, second, currency});
    // A party without a currency counts as a home currency party, and its prices are not
    // converted.
    const bool foreign = !currency.isEmpty() && !is_home_currency(currency, default_currency);
    // Home currency units for one unit of the document's currency, taken for the document's own
    // date. Where no positive rate is found it stays 1.0 and the catalogue figures are used
    // unchanged.
    double rate = 1.0;
    if (foreign) {
        const std::optional<double> found = _rate(currency, date);
        rate = found && *found > 0.0 ? *found : 1.0;
    }
    QStringList line_accounts;
    if (purchase) {
        // Never the suspense or exchange account: a sample bill explains every line.
        line_accounts = demo_draws::purchase_cost_accounts(db);
        // When no cost account is offered, bills use the fallback read with the sources, and
        // orders draw between two fixed codes. Either way the list is not empty, which the draw
        // for each line needs.
        if (line_accounts.isEmpty())
            line_accounts = kind == DocumentKind::Bill ? QStringList{sources.bill_expense}
                                                       : QStringList{QStringLiteral("1503"), QStringLiteral("1500")};
    }
    const int line_count = demo_draws::whole(random_, 1, 5);
    // Collects the line totals as they are written, so the header total comes from the same
    // figures as the lines.
    DocumentTotal figures;
    for (int k = 0; k < line_count; ++k) {
        const Record& item = demo_draws::pick(random_, sources.items);
        const int quantity = demo_draws::whole(random_, 1, shape.max_quantity);
        const double unit_price_stored = item.value(QStringLiteral("unit_price")).toDouble();
        // Catalogue prices are selling prices, so purchases take 70 percent of them: an item at
        // 100.00 is bought at 70.00. Invoices use the price rounded to money, and estimates in the
        // home currency use it exactly as stored.
        double base = unit_price_stored;
        if (kind == DocumentKind::Invoice)
            base = round_money(unit_price_stored);
        else if (purchase)
            base = round_money(0.7 * unit_price_stored);
        // Divides, because the rate says what one foreign unit is worth at home: 70.00 at a rate
        // of 0.80 becomes 87.50. Lines in the home currency, or at a rate of exactly 1.0, keep the
        // base as it is.
        const double unit_price = foreign && rate != 1.0 ? round_money(base / rate) : base;
        const double total = figures.add_line(quantity, unit_price);
        const QString item_account = item.value(QStringLiteral("account_code")).toString();
        QString account;
        // Sales lines follow the item's own account, with a fallback when it is blank. Purchase
        // lines ignore it and draw a cost account, since the item's account is by default an
        // income one.
        switch (kind) {
        case DocumentKind::Estimate:
            account = item_account.isEmpty() ? QStringLiteral("1000") : item_account;
            break;
        case DocumentKind::Invoice:
            account = item_account.isEmpty() ? sources.revenue : item_account;
            break;
        default:
            account = demo_draws::pick(random_, line_accounts);
        }
        insert_document_line(db, shape, id, item, quantity, unit_price, total, account);
    }
    // Takes the third word of the insert statement: "INSERT INTO sales_invoices (..." gives
    // "sales_invoices".
    const QString header_table = QString::fromLatin1(shape.header_sql).section(QLatin1Char(' '), 2, 2);
    // The header goes in first, because the lines need its id, and so its totals can be set only
    // after the last line.
    const double header_total = figures.total();
    db.execute(QStringLiteral("UPDATE ") + header_table + QStringLiteral(" SET subtotal = ?, total = ? WHERE id = ?"),
               {header_total, header_total, id});
    // Posting comes last: both writers are given just the document's id, so lines and totals have
    // to be in the database by now. The invoice writer also gets the rate its prices were
    // converted with.
    if (kind == DocumentKind::Invoice)
        sales::write_invoice_journal(db, id, rate);
    else if (kind == DocumentKind::Bill)
        purchase::write_bill_journal(db, id);
}

// Settles randomly chosen invoices in full, one receipt each. Invoices that already have a receipt
// are left out, even if part of them is still open.
Result AdvancedDemoDataGenerator::generate_sales_receipts(int num_receipts)
{
    try {
        // An invoice that is posted, still open and has no receipt yet; the receipt takes what is
        // open, so a credit note applied before it is never paid again.
        Records candidates;
        // The placeholder is the home currency, which stands in for a null or empty currency on
        // the invoice.
        for (const Record& invoice : db.query(QStringLiteral(
                 "SELECT i.id, IFNULL(NULLIF(i.currency, ''), ?) AS currency, i.invoice_date FROM sales_invoices i "
                 "WHERE i.status IN ('Invoiced', 'Outstanding', 'Partially Paid', 'Partially Credited', "
                 "'Partially Paid/CN') AND NOT EXISTS (SELECT 1 FROM sales_receipts r WHERE r.invoice_id = i.id) "
                 "ORDER BY i.id"),
                 {default_currency})) {
            Record candidate = invoice;
            // What is open comes from the ledger's settlement figures and not from the invoice
            // total.
            candidate.insert(QStringLiteral("open"), round_money(sales::load_invoice_settlement(
                                                                     db, invoice.value(QStringLiteral("id")).toLongLong())
                                                                     .balance()));
            // A balance of one cent is treated as settled; 0.02 is the smallest that qualifies.
            // The tiny extra keeps a 0.01 that floating point holds slightly too high from
            // passing.
            if (candidate.value(QStringLiteral("open")).toDouble() > 0.01 + 1e-9)
                candidates.append(candidate);
        }
        if (candidates.isEmpty())
            return Result::failed(QStringLiteral("No unpaid invoices found. Generate invoices first."));
        const Records banks = db.query(QStringLiteral("SELECT id FROM bank_accounts ORDER BY id"));
        if (banks.isEmpty())
            return Result::failed(QStringLiteral("No bank accounts found. Generate bank accounts first."));
        // Caps the request at what exists: 8 receipts asked for with 5 open invoices makes 5. A
        // negative request makes none and still counts as done.
        const int count = std::min<int>(std::max(num_receipts, 0), candidates.size());
        int created = 0;
        for (int n = 0; n < count; ++n) {
            // `takeAt` removes the invoice from the list, so it cannot be drawn twice and the open
            // amounts read before the loop stay valid. The list cannot be empty here, because
            // `count` is no larger than its starting size.
            const Record invoice = candidates.takeAt(static_cast<int>(random_.bounded(static_cast<quint32>(candidates.size()))));
            sales::InvoiceReceiptInput input;
            input.invoice_id = invoice.value(QStringLiteral("id")).toLongLong();
            input.bank_account_id = demo_draws::pick(random_, banks).value(QStringLiteral("id")).toLongLong();
            const QString date = _random_date_from(invoice.value(QStringLiteral("invoice_date")).toString());
            // The receipt input wants the date as it is typed on screen, so the stored form is
            // converted.
            input.date_text = date_to_display_text(date_from_text(date));
            input.amount = invoice.value(QStringLiteral("open")).toDouble();
            input.method = demo_draws::pick(random_, settlement_methods);
            const QString currency = invoice.value(QStringLiteral("currency")).toString();
            // The receipt clears at the day's stored rate; the ledger's invoice rate when there is none.
            if (!is_home_currency(currency, default_currency))
                input.rate_text = rate_text(_rate(currency, date));
            // No transaction scope is opened here; the whole receipt is left to the ledger's call.
            // A refusal is turned into an exception and ends the run, while the receipts recorded
            // before it remain.
            const sales::InvoiceReceiptResult result = sales::record_invoice_receipt(db, input);
            if (!result.ok)
                throw std::runtime_error(result.refusal.text.toStdString());
            ++created;
        }
        return Result::done(created, QStringLiteral("Created %1 sales receipts with bank transactions").arg(created));
    } catch (const std::exception& error) {
        return Result::failed(error_text(error));
    }
}

// The counterpart of `generate_sales_receipts` for bills: one payment for the full open balance,
// on bills that have no payment yet. 'Draft' is in the status list because `generate_bills`
// inserts its headers with it.
Result AdvancedDemoDataGenerator::generate_purchase_payments(int num_payments)
{
    try {
        Records candidates;
        for (const Record& bill : db.query(QStringLiteral(
                 "SELECT b.id, IFNULL(NULLIF(b.currency, ''), ?) AS currency, b.bill_date FROM purchase_bills b "
                 "WHERE b.status IN ('Draft', 'Outstanding', 'Partially Paid', 'Partially Credited', "
                 "'Partially Paid/DN') AND NOT EXISTS (SELECT 1 FROM purchase_payments p WHERE p.bill_id = b.id) "
                 "ORDER BY b.id"),
                 {default_currency})) {
            Record candidate = bill;
            // The open balance found here later becomes the payment amount, so debit notes applied
            // earlier are already taken off.
            candidate.insert(QStringLiteral("open"),
                             purchase::load_bill_settlement(db, bill.value(QStringLiteral("id")).toLongLong()).balance());
            if (candidate.value(QStringLiteral("open")).toDouble() > 0.01 + 1e-9)
                candidates.append(candidate);
        }
        if (candidates.isEmpty())
            return Result::failed(QStringLiteral("No unpaid bills found. Generate bills first."));
        const Records banks = db.query(QStringLiteral("SELECT id FROM bank_accounts ORDER BY id"));
        if (banks.isEmpty())
            return Result::failed(QStringLiteral("No bank accounts found. Generate bank accounts first."));
        // The same cap as for receipts: no more payments than open bills, and none for a negative
        // request.
        const int count = std::min<int>(std::max(num_payments, 0), candidates.size());
        int created = 0;
        for (int n = 0; n < count; ++n) {
            // Drawn without putting back, so a bill is paid at most once in a run.
            const Record bill = candidates.takeAt(static_cast<int>(random_.bounded(static_cast<quint32>(candidates.size()))));
            purchase::BillPaymentInput input;
            input.bill_id = bill.value(QStringLiteral("id")).toLongLong();
            input.bank_account_id = demo_draws::pick(random_, banks).value(QStringLiteral("id")).toLongLong();
            const QString date = _random_date_from(bill.value(QStringLiteral("bill_date")).toString());
            input.date_text = date_to_display_text(date_from_text(date));
            input.amount = bill.value(QStringLiteral("open")).toDouble();
            input.method = demo_draws::pick(random_, settlement_methods);
            const QString currency = bill.value(QStringLiteral("currency")).toString();
            // For a bill in the home currency the rate text stays empty.
            if (!is_home_currency(currency, default_currency))
                input.rate_text = rate_text(_rate(currency, date));
            // A refused payment stops the run with the ledger's own message in the failed result.
            const purchase::PaymentOutcome outcome = purchase::record_bill_payment(db, input);
            if (!outcome.ok)
                throw std::runtime_error(outcome.message.text.toStdString());
            ++created;
        }
        return Result::done(created, QStringLiteral("Created %1 purchase payments with bank transactions").arg(created));
    } catch (const std::exception& error) {
        return Result::failed(error_text(error));
    }
}

namespace {

// The statements and texts in which credit and debit notes differ; `generate_notes` holds the
// common steps. It reads the results by column name and binds by position, so a changed statement
// must keep the names `id`, `party_id`, `currency`, `date` and the order of its placeholders.
struct NoteSide {
    // Has one placeholder, the home currency. It lets 'Paid' documents through; the test on the
    // open balance drops them afterwards.
    const char* documents_sql;
    const char* no_documents;
    // Ids of the documents that already have a note and must not get another.
    const char* taken_sql;
    const char* all_taken;
    const char* number_type;
    const char* lines_sql;
    // Bound in the order note number, document id, party id, date, currency.
    const char* note_sql;
    const char* note_lines_table;
    const char* note_column;
    // Bound as subtotal, total, note id; the same amount goes into the first two.
    const char* totals_sql;
    const char* message;
};

// Filled by position, so the entries must follow the field order of `NoteSide`. An invoice whose
// credit notes are all deleted or reversed is not counted as taken and may get a new one.
const NoteSide credit_side = {
    "SELECT id, customer_id AS party_id, IFNULL(NULLIF(currency, ''), ?) AS currency, total, invoice_date AS date "
    "FROM sales_invoices WHERE status IN ('Invoiced', 'Outstanding', 'Paid', 'Partially Paid', 'Partially Credited', "
    "'Partially Paid/CN') ORDER BY id",
    "No invoices found. Generate invoices first.",
    "SELECT DISTINCT invoice_id AS id FROM sales_credit_notes WHERE invoice_id IS NOT NULL "
    "AND IFNULL(is_deleted, 0) = 0 AND IFNULL(status, '') <> 'Reversed'",
    "All invoices already have credit notes",
    "credit_note",
    "SELECT description, quantity, unit_price, account_code FROM sales_invoice_lines WHERE invoice_id = ? ORDER BY id",
    "INSERT INTO sales_credit_notes (credit_note_number, invoice_id, customer_id, credit_note_date, currency, status) "
    "VALUES (?, ?, ?, ?, ?, 'Draft')",
    "sales_credit_note_lines",
    "credit_note_id",
    "UPDATE sales_credit_notes SET subtotal = ?, total = ? WHERE id = ?",
    "Created %1 credit notes"};

// Here a debit note of whatever status blocks its bill from getting another one.
const NoteSide debit_side = {
    "SELECT id, supplier_id AS party_id, IFNULL(NULLIF(currency, ''), ?) AS currency, total, bill_date AS date "
    "FROM purchase_bills WHERE status IN ('Draft', 'Outstanding', 'Paid', 'Partially Paid', 'Partially Credited', "
    "'Partially Paid/DN') ORDER BY id",
    "No bills found. Generate bills first.",
    "SELECT DISTINCT bill_id AS id FROM purchase_debit_notes WHERE bill_id IS NOT NULL",
    "All bills already have debit notes",
    "debit_note",
    "SELECT description, quantity, unit_price, account_code FROM purchase_bill_lines WHERE bill_id = ? ORDER BY id",
    "INSERT INTO purchase_debit_notes (debit_note_number, bill_id, supplier_id, debit_note_date, currency, status) "
    "VALUES (?, ?, ?, ?, ?, 'Draft')",
    "purchase_debit_note_lines",
    "debit_note_id",
    "UPDATE purchase_debit_notes SET subtotal = ?, total = ? WHERE id = ?",
    "Created %1 debit notes"};

// How a note side reaches its documents: what is still open on one, and applying a note to it
// with the document's status taken from the one status rule of its ledger ("" or the refusal).
struct NoteLedger {
    // Asked once for each document without a note, before the first note of the run is written.
    std::function<double(qint64)> open_balance;
    std::function<QString(qint64 note_id, qint64 document_id)> apply;
};

// Half of each line's quantity, at least 1, on a document whose open balance covers the note:
// a paid document gets none. When the halved lines come to more than is open, the note is one
// line of half the open balance. Dated on or after the document; applied through the ledger so
// that its journal and the document's status follow the ledger's rules.
Result generate_notes(DatabaseService& db, QRandomGenerator& random,
                      const std::function<QString(const QString&)>& random_date_from, const NoteSide& side,
                      const QString& home, int num_notes, const NoteLedger& ledger)
{
    try {
        // A document without a currency is in the home currency, and so is its note.
        const Records documents = db.query(QString::fromLatin1(side.documents_sql), {home});
        if (documents.isEmpty())
            return Result::failed(QString::fromLatin1(side.no_documents));
        // Collected first, so documents with a note are skipped before their settlement is loaded.
        QSet<qint64> taken;
        for (const Record& row : db.query(QString::fromLatin1(side.taken_sql)))
            taken.insert(row.value(QStringLiteral("id")).toLongLong());
        Records eligible;
        for (const Record& document : documents) {
            const qint64 id = document.value(QStringLiteral("id")).toLongLong();
            if (taken.contains(id))
                continue;
            Record open_document = document;
            open_document.insert(QStringLiteral("open"), round_money(ledger.open_balance(id)));
            // The same limit as for receipts: one cent or less counts as nothing open.
            if (open_document.value(QStringLiteral("open")).toDouble() > 0.01 + 1e-9)
                eligible.append(open_document);
        }
        // Not an error, unlike having no documents at all: a repeated run that finds each document
        // already noted or settled reports 0 created.
        if (eligible.isEmpty())
            return Result::done(0, QString::fromLatin1(side.all_taken));
        // At most one note for each eligible document, and none for a negative request.
        const int count = std::min<int>(std::max(num_notes, 0), eligible.size());
        int created = 0;
        for (int n = 0; n < count; ++n) {
            const Record document = eligible.takeAt(static_cast<int>(random.bounded(static_cast<quint32>(eligible.size()))));
            const qint64 document_id = document.value(QStringLiteral("id")).toLongLong();
            const double open = document.value(QStringLiteral("open")).toDouble();
            const Records lines = db.query(QString::fromLatin1(side.lines_sql), {document_id});
            // A document without lines uses up its turn, so fewer notes than `count` may be made.
            // The skip comes before the transaction, so no note number is spent on it.
            if (lines.isEmpty())
                continue;
            struct NoteLine {
                QVariant description;
                int quantity;
                double unit_price;
                double total;
                QVariant account;
            };
            QVector<NoteLine> note_lines;
            DocumentTotal figures;
            for (const Record& line : lines) {
                // Halves and rounds down, but never to nothing: 7 becomes 3, 2 becomes 1, and 1
                // stays 1. That last case is how a note can come to the full value of its
                // document.
                const int quantity = std::max(1, static_cast<int>(std::floor(line.value(QStringLiteral("quantity")).toDouble() / 2)));
                const double unit_price = line.value(QStringLiteral("unit_price")).toDouble();
                note_lines.append({line.value(QStringLiteral("description")), quantity, unit_price,
                                   figures.add_line(quantity, unit_price), line.value(QStringLiteral("account_code"))});
            }
            double total = figures.total();
            // An invoice of 10 at 20.00 with 60.00 still open would get a note of 5 at 20.00,
            // which is 100.00 and too much; it becomes 1 at 30.00 instead. The small tolerance
            // lets a note that exactly equals the open balance keep its lines. The minimum of 0.01
            // keeps the note above zero.
            if (total > open + 1e-9) {
                const double half = std::max(0.01, round_money(open / 2));
                // One line, so its total is the note's.
                total = document_line_total(1, half);
                // The right side is built from the old first line before the assignment replaces
                // the list, so description and account survive from it.
                note_lines = {{note_lines.first().description, 1, half, total, note_lines.first().account}};
            }
            // The note, its lines, its totals and its effect on the document are committed
            // together.
            TransactionScope scope(db);
            const QString number = NumberingHelper::generate_next_number(db, QString::fromLatin1(side.number_type));
            const qint64 note_id = db.execute_return_id(
                QString::fromLatin1(side.note_sql),
                {number, document_id, document.value(QStringLiteral("party_id")),
                 random_date_from(document.value(QStringLiteral("date")).toString()),
                 document.value(QStringLiteral("currency"))});
            for (const NoteLine& line : note_lines)
                db.execute(QStringLiteral("INSERT INTO ") + QString::fromLatin1(side.note_lines_table) +
                               QStringLiteral(" (") + QString::fromLatin1(side.note_column) +
                               QStringLiteral(", description, quantity, unit_price, total, account_code) "
                                              "VALUES (?, ?, ?, ?, ?, ?)"),
                           {note_id, line.description, line.quantity, line.unit_price, line.total, line.account});
            db.execute(QString::fromLatin1(side.totals_sql), {total, total, note_id});
            // Must follow the lines and totals, since the ledger is handed ids and has to find the
            // note in the database. A refusal throws before `commit`, so a note that could not be
            // applied is not kept.
            const QString refusal = ledger.apply(note_id, document_id);
            if (!refusal.isEmpty())
                throw std::runtime_error(refusal.toStdString());
            scope.commit();
            ++created;
        }
        return Result::done(created, QString::fromLatin1(side.message).arg(created));
    } catch (const std::exception& error) {
        return Result::failed(error_text(error));
    }
}

}  // namespace

// Supplies the sales side of `generate_notes`. The callbacks capture `this` and are used just
// during the call, so they do not outlive the generator.
Result AdvancedDemoDataGenerator::generate_credit_notes(int num_credit_notes)
{
    const NoteLedger ledger{
        [this](qint64 invoice_id) { return sales::load_invoice_settlement(db, invoice_id).balance(); },
        [this](qint64 note_id, qint64 invoice_id) {
            const sales::CreditNoteOutcome outcome = sales::apply_credit_note_to_invoice(db, note_id, invoice_id);
            if (!outcome.changed)
                return outcome.message.text;
            // Runs after the note is applied, so the status is worked out with it included, and
            // inside the note's transaction, so both are committed together.
            sales::update_invoice_status(db, invoice_id, sales::InvoiceStatusRule::Full);
            return QString();
        }};
    return generate_notes(db, random_, [this](const QString& from) { return _random_date_from(from); }, credit_side,
                          default_currency, num_credit_notes, ledger);
}

// Supplies the purchase side of `generate_notes`. The note row already holds its bill's id, so
// applying it takes the note id alone; the bill id is needed for the status update.
Result AdvancedDemoDataGenerator::generate_debit_notes(int num_debit_notes)
{
    const NoteLedger ledger{
        [this](qint64 bill_id) { return purchase::load_bill_settlement(db, bill_id).balance(); },
        [this](qint64 note_id, qint64 bill_id) {
            const purchase::DebitNoteApplication outcome = purchase::apply_debit_note_to_bill(db, note_id);
            if (!outcome.ok)
                return outcome.message.text;
            // Follows the application for the same reason as on the sales side: the status has to
            // reflect the note.
            purchase::update_bill_status(db, bill_id, purchase::BillStatusRule::Full);
            return QString();
        }};
    return generate_notes(db, random_, [this](const QString& from) { return _random_date_from(from); }, debit_side,
                          default_currency, num_debit_notes, ledger);
}

namespace {

// Every line stands on its account's own side (costs and assets debit; income, liabilities and
// equity credit), so no balance is ever turned round. Accumulated depreciation is left out: a
// charge without the asset's book value behind it is not one.
QVector<demo_draws::SampleAccount> adjusting_journal_accounts(DatabaseService& db)
{
    QVector<demo_draws::SampleAccount> accounts;
    for (const demo_draws::SampleAccount& account : demo_draws::sample_journal_accounts(db)) {
        if (account.category.startsWith(QStringLiteral("Accumulated Depreciation"), Qt::CaseInsensitive))
            continue;
        accounts.append(account);
    }
    // Sorted before the cut, so the 50 accounts kept are the lowest codes and not whichever were
    // read first. Codes compare as text, which puts "1000" ahead of "200".
    std::sort(accounts.begin(), accounts.end(),
              [](const demo_draws::SampleAccount& a, const demo_draws::SampleAccount& b) { return a.code < b.code; });
    if (accounts.size() > 50)
        accounts.resize(50);
    return accounts;
}

// `write_adjusting_lines` depends on this test: with an account on either side there is one to
// balance on, whichever way the difference falls. An empty list gives false.
bool has_both_sides(const QVector<demo_draws::SampleAccount>& accounts)
{
    return std::any_of(accounts.cbegin(), accounts.cend(), [](const auto& a) { return a.side == demo_draws::Side::Debit; }) &&
           std::any_of(accounts.cbegin(), accounts.cend(), [](const auto& a) { return a.side == demo_draws::Side::Credit; });
}

// `base`, or it with "-1", "-2", ... while a journal has it.
QString free_journal_reference(DatabaseService& db, const QString& base)
{
    QString reference = base;
    for (int suffix = 1;
         !db.query(QStringLiteral("SELECT 1 FROM journal_entries WHERE reference = ?"), {reference}).isEmpty(); ++suffix)
        reference = base + QLatin1Char('-') + QString::number(suffix);
    return reference;
}

// Two to four lines on distinct accounts, the last balancing the others on an account whose own
// side it is on.
void write_adjusting_lines(DatabaseService& db, QRandomGenerator& random, qint64 journal,
                           const QVector<demo_draws::SampleAccount>& accounts)
{
    const QString line_sql = QStringLiteral(
        "INSERT INTO journal_entry_lines (journal_entry_id, account_code, debit, credit, description) "
        "VALUES (?, ?, ?, ?, ?)");
    // The number of lines aimed for, including the balancing one.
    const int wanted = demo_draws::whole(random, 2, 4);
    QVector<demo_draws::SampleAccount> pool = accounts;
    QVector<demo_draws::SampleAccount> chosen;
    // Draws one account fewer than wanted, leaving room for the balancing line: 4 wanted from a
    // chart of 10 draws 3, and a chart of two accounts draws 1. Drawn accounts leave `pool`, so
    // they do not repeat.
    while (chosen.size() + 1 < std::min<int>(wanted, accounts.size()))
        chosen.append(pool.takeAt(static_cast<int>(random.bounded(static_cast<quint32>(pool.size())))));
    double debits = 0.0;
    double credits = 0.0;
    for (int k = 0; k < chosen.size(); ++k) {
        const double amount = round_money(demo_draws::amount(random, 100, 5000));
        if (chosen.at(k).side == demo_draws::Side::Debit) {
            debits += amount;
            db.execute(line_sql, {journal, chosen.at(k).code, amount, 0.0, QStringLiteral("Debit entry %1").arg(k + 1)});
        } else {
            credits += amount;
            db.execute(line_sql, {journal, chosen.at(k).code, 0.0, amount, QStringLiteral("Credit entry %1").arg(k + 1)});
        }
    }
    // Debits of 500.00 and credits of 1200.00 give -700.00, so a debit of 700.00 has to follow.
    // Rounding removes the floating point residue of the sums, which makes the comparisons with
    // zero below reliable.
    const double difference = round_money(debits - credits);
    // A difference of zero also ends up as Debit here, without effect: neither branch below writes
    // a line, and the journal is one line shorter.
    const demo_draws::Side needed = difference > 0.0 ? demo_draws::Side::Credit : demo_draws::Side::Debit;
    QVector<demo_draws::SampleAccount> balancing;
    // Looks first among the accounts not yet used in this journal.
    for (const demo_draws::SampleAccount& account : pool) {
        if (account.side == needed)
            balancing.append(account);
    }
    // When the lines above used up the accounts on the needed side, one of them takes a second
    // line. The draw below must not meet an empty list, and the journal must still balance.
    if (difference != 0.0 && balancing.isEmpty()) {
        for (const demo_draws::SampleAccount& account : accounts) {
            if (account.side == needed)
                balancing.append(account);
        }
    }
    // The sign decides the column, and both columns take positive amounts, hence the negation for
    // a debit.
    if (difference > 0.0)
        db.execute(line_sql, {journal, demo_draws::pick(random, balancing).code, 0.0, difference,
                              QStringLiteral("Balancing credit")});
    else if (difference < 0.0)
        db.execute(line_sql, {journal, demo_draws::pick(random, balancing).code, -difference, 0.0,
                              QStringLiteral("Balancing debit")});
}

}  // namespace

// Writes balanced journals, each in its own transaction, on accounts read once for the whole run.
// A chart with accounts on just one side is refused like an empty one, as no journal on it could
// balance.
Result AdvancedDemoDataGenerator::generate_adjusting_journals(int num_journals)
{
    try {
        const QVector<demo_draws::SampleAccount> accounts = adjusting_journal_accounts(db);
        if (!has_both_sides(accounts))
            return Result::failed(QStringLiteral("No chart of accounts found. Set up chart of accounts first."));
        // The reference carries the day of the run, while the entry date is random. A second run
        // on the same day meets its own references, so AJE-20250310-0001 becomes
        // AJE-20250310-0001-1.
        const QString run_day = app_clock::now().date().toString(QStringLiteral("yyyyMMdd"));
        int created = 0;
        for (int i = 1; i <= num_journals; ++i) {
            TransactionScope scope(db);
            const QString date = get_random_date();
            const QString reference =
                free_journal_reference(db, QStringLiteral("AJE-") + run_day + QLatin1Char('-') + padded(i, 4));
            const qint64 journal = db.execute_return_id(
                QStringLiteral("INSERT INTO journal_entries (entry_date, reference, description) VALUES (?, ?, ?)"),
                {date, reference, QStringLiteral("Adjusting Journal Entry %1").arg(i)});
            // If a line fails, the exception passes the commit, so no journal is committed with
            // unbalanced lines.
            write_adjusting_lines(db, random_, journal, accounts);
            scope.commit();
            ++created;
        }
        return Result::done(created, QStringLiteral("Created %1 adjusting journal entries").arg(created));
    } catch (const std::exception& error) {
        return Result::failed(error_text(error));
    }
}

namespace {

// The Bank & Cash range, the chart's codes in it, and those a new bank account may take over
// (no bank account's code or name, never a control or transfers account), lowest first.
struct BankCodes {
    // Used when the category has no stored row; otherwise both ends are replaced by the stored
    // ones.
    int range_from = 5000;
    int range_to = 5499;
    // Includes the codes in `reusable`: it answers whether a number is occupied in the chart, not
    // whether a bank account may use it.
    QSet<int> chart_codes;
    QList<int> reusable;
};

// Takes one look at the chart and the bank accounts. It does not follow later changes, so the
// caller has to keep track of the codes it hands out itself.
BankCodes bank_codes_in_range(DatabaseService& db)
{
    BankCodes codes;
    const Records category = db.query(QStringLiteral(
        "SELECT range_from, range_to FROM coa_categories WHERE name = ? ORDER BY rowid LIMIT 1"),
        {bank_codes::bank_and_cash_category});
    if (!category.isEmpty()) {
        codes.range_from = category.first().value(QStringLiteral("range_from")).toInt();
        codes.range_to = category.first().value(QStringLiteral("range_to")).toInt();
    }
    // Codes and names that existing bank accounts hold. A chart account matching either one
    // belongs to a bank account already.
    QSet<int> held;
    QSet<QString> bank_names;
    for (const Record& row : db.query(QStringLiteral("SELECT IFNULL(coa_code, '') AS coa_code, name FROM bank_accounts"))) {
        bool digits = false;
        const int code = row.value(QStringLiteral("coa_code")).toString().toInt(&digits);
        if (digits)
            held.insert(code);
        bank_names.insert(row.value(QStringLiteral("name")).toString());
    }
    for (const Record& row : db.query(QStringLiteral("SELECT code, name FROM chart_of_accounts"))) {
        const QString text = row.value(QStringLiteral("code")).toString().trimmed();
        // Just plain digits count as a code: "5100A" is skipped, and so is "+5100", which a number
        // conversion alone would accept.
        bool digits = !text.isEmpty();
        for (const QChar c : text)
            digits = digits && c.isDigit();
        if (!digits)
            continue;
        const int code = text.toInt();
        if (code < codes.range_from || code > codes.range_to)
            continue;
        // Recorded before the tests below, so a control or transfers account still marks its
        // number as occupied and no second account is opened on it.
        codes.chart_codes.insert(code);
        // The bank control account, the interbank transfers account and the control a/c
        // carry transfers and totals: never a bank account's own code.
        if (held.contains(code) || bank_names.contains(row.value(QStringLiteral("name")).toString()) ||
            text == bank_codes::interbank_transfers_code || is_control_account(db, text))
            continue;
        codes.reusable.append(code);
    }
    // The chart is read in no set order, and the caller takes codes from the front.
    std::sort(codes.reusable.begin(), codes.reusable.end());
    return codes;
}

}  // namespace

// Opens `quantity` accounts, all in `currency`, and ties each to a chart code in the Bank & Cash
// range. Chart accounts that are free to take over go first, then new codes.
Result AdvancedDemoDataGenerator::generate_bank_accounts(const QString& currency, int quantity)
{
    try {
        BankCodes codes = bank_codes_in_range(db);
        const QString range = QStringLiteral("%1-%2").arg(codes.range_from).arg(codes.range_to);
        static const QStringList names = {QStringLiteral("Main Business Account"), QStringLiteral("Operating Account"),
                                          QStringLiteral("Savings Account"),       QStringLiteral("Current Account"),
                                          QStringLiteral("Trading Account"),       QStringLiteral("Reserve Account")};
        // Codes given out in this run. `chart_codes` was read before the loop and does not contain
        // them, so without this set a new code would be handed out twice.
        QSet<int> taken;
        int created = 0;
        for (int i = 1; i <= quantity; ++i) {
            int code = 0;
            // With 5100 and 5200 reusable and three accounts wanted, the first two get those
            // codes, and the third gets the lowest number in the range that passes the tests
            // below.
            if (!codes.reusable.isEmpty()) {
                code = codes.reusable.takeFirst();
            } else {
                for (int candidate = codes.range_from; candidate <= codes.range_to; ++candidate) {
                    // 5000 is passed over even though the default range starts there, and so is
                    // the transfers code, whether or not the chart has it yet.
                    if (candidate == 5000 || QString::number(candidate) == bank_codes::interbank_transfers_code ||
                        codes.chart_codes.contains(candidate) || taken.contains(candidate))
                        continue;
                    code = candidate;
                    break;
                }
            }
            // Zero means the range is used up. Accounts opened in earlier rounds have been
            // committed and stay, although the result is a failed one.
            if (code == 0)
                return Result::failed(QStringLiteral("No available CoA codes in Bank & Cash range (") + range +
                                      QLatin1Char(')'));
            taken.insert(code);
            // The name says the currency: a dollar account is "USD Savings Account 2".
            const QString name = demo_draws::bank_account_name(
                demo_draws::pick(random_, names) + QLatin1Char(' ') + QString::number(i), currency, default_currency);
            const QString account_number = QString::number(demo_draws::whole(random_, 10000000, 99999999));
            // The chart account and the bank account are committed together, the chart side first,
            // so the bank row refers to a code that is already there.
            TransactionScope scope(db);
            create_or_get_bank_coa(db, name, QString::number(code));
            db.execute(QStringLiteral("INSERT INTO bank_accounts (name, account_number, currency, opening_balance, coa_code) "
                                      "VALUES (?, ?, ?, 0, ?)"),
                       {name, account_number, currency, QString::number(code)});
            scope.commit();
            ++created;
        }
        return Result::done(created, QStringLiteral("Created %1 bank accounts with CoA codes ").arg(created) + range);
    } catch (const std::exception& error) {
        return Result::failed(error_text(error));
    }
}

// Writes one-sided bank lines, each with a nominal code, on an existing account; no journal is
// made here. The checks on codes and account come before the first draw, so a refused call leaves
// both database and random sequence untouched.
Result AdvancedDemoDataGenerator::generate_bank_transactions(qint64 bank_account_id, const QStringList& nominal_codes,
                                                             const QString& transaction_type, int num_transactions)
{
    try {
        // Comes first, because the IN list below is built with one placeholder for each code.
        if (nominal_codes.isEmpty())
            return Result::failed(QStringLiteral("No nominal codes provided"));
        if (db.query(QStringLiteral("SELECT id FROM bank_accounts WHERE id = ?"), {bank_account_id}).isEmpty())
            return Result::failed(QStringLiteral("Bank account not found"));
        // Unknown codes are dropped without a message as long as one is found: with "4000" and
        // "9999" given and just 4000 in the chart, all lines go to 4000.
        const QStringList valid = codes_of(db.query(
            QStringLiteral("SELECT code FROM chart_of_accounts WHERE code IN (") + sql_marks(nominal_codes.size()) +
                QLatin1Char(')'),
            sql_params(nominal_codes)));
        if (valid.isEmpty())
            return Result::failed(QStringLiteral("None of the selected nominal codes were found"));
        static const QStringList descriptions = {
            QStringLiteral("Payment received"), QStringLiteral("Invoice payment"), QStringLiteral("Refund"),
            QStringLiteral("Transfer in"),      QStringLiteral("Supplier payment"), QStringLiteral("Expense payment"),
            QStringLiteral("Purchase"),         QStringLiteral("Transfer out")};
        // The match is exact, and whatever else is passed counts as money out, which is stored as
        // a negative amount.
        const bool money_in = transaction_type == QLatin1String("Money In");
        struct Line {
            QString date;
            QString description;
            QString code;
            double amount;
        };
        QVector<Line> lines;
        for (int i = 1; i <= num_transactions; ++i) {
            Line line;
            line.date = get_random_date();
            // Numbered in the order of drawing, so after the sort the numbers need not rise with
            // the dates.
            line.description = demo_draws::pick(random_, descriptions) + QLatin1Char(' ') + QString::number(i);
            line.code = demo_draws::pick(random_, valid);
            const double amount = round_money(demo_draws::amount(random_, 100, 5000));
            line.amount = money_in ? amount : -amount;
            lines.append(line);
        }
        // The running balance needs the lines in date order. Dates compare as text, which relies
        // on the year standing first, and the stable sort keeps lines of one day in the order they
        // were drawn.
        std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) { return a.date < b.date; });
        TransactionScope scope(db);
        // Carries on from the account's existing balance: starting at 1000.00, lines of -200.00
        // and -300.00 are stored with 800.00 and 500.00.
        double balance = sales::bank_line_starting_balance(db, bank_account_id);
        for (const Line& line : lines) {
            balance += line.amount;
            db.execute(QStringLiteral("INSERT INTO bank_transactions (bank_account_id, transaction_date, description, amount, "
                                      "balance, nominal_code) VALUES (?, ?, ?, ?, ?, ?)"),
                       {bank_account_id, line.date, line.description, line.amount, balance, line.code});
        }
        // The new lines may fall between older ones, whose stored balances would then be wrong, so
        // balances are worked out again from the earliest new date. After the sort that is the
        // first line's date, and with no lines there is nothing to redo.
        if (!lines.isEmpty())
            banking::_recalculate_balances_for_account(db, bank_account_id, lines.first().date);
        scope.commit();
        // Names up to five codes in the message and gives just their number beyond that, to keep
        // it short.
        const QString codes = valid.size() <= 5 ? valid.join(QStringLiteral(", "))
                                                : QStringLiteral("%1 codes").arg(valid.size());
        return Result::done(static_cast<int>(lines.size()),
                            QStringLiteral("Created %1 bank transactions using CoA codes: ").arg(lines.size()) + codes);
    } catch (const std::exception& error) {
        return Result::failed(error_text(error));
    }
}

// Recalculates an account without giving a start date. An error is printed and not passed on, so
// the caller cannot tell from the return that it failed.
void AdvancedDemoDataGenerator::_recalculate_bank_balances(qint64 bank_account_id)
{
    try {
        banking::_recalculate_balances_for_account(db, bank_account_id);
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error recalculating bank balances: ") + error_text(error));
    }
}
