/*
 * Fills a bookkeeping database with a sample company, from currencies and chart to settled
 * invoices and bills. generate_all_demo_data stores the period and the counts, then calls the
 * steps in a fixed order, because later steps look up rows that earlier ones saved. The random
 * draws come from the one generator the object holds, so adding, removing or moving a draw shifts
 * those that follow it. Invoices and bills drawn as paid reach the receipt and payment steps
 * through two id lists kept in memory. Several steps skip a table that already has rows, while
 * invoices, bills, estimates, orders and notes are added on each run.
 */
#include "services/demo_data/demo_data.h"

#include "core/app_clock.h"
#include "core/console.h"
#include "core/dates.h"
#include "core/document_totals.h"
#include "core/error_text.h"
#include "core/rounding.h"
#include "ledger/account_lookups.h"
#include "ledger/numbering.h"
#include "services/banking/bank_accounts.h"
#include "services/banking/bank_balances.h"
#include "services/demo_data/demo_draws.h"
#include "services/purchase/bill_journal.h"
#include "services/purchase/bill_status.h"
#include "services/purchase/debit_notes.h"
#include "services/purchase/supplier_payments.h"
#include "services/sales/credit_note_application.h"
#include "services/sales/invoice_journal.h"
#include "services/sales/invoice_receipt.h"
#include "services/sales/invoice_status.h"
#include "storage/database.h"
#include "storage/money.h"

#include <QHash>
#include <QSet>

#include <optional>
#include <stdexcept>
#include <utility>

namespace {

using demo_draws::SplitLine;

// Must stay above the lists that copy it: globals in one source file are initialised in the order
// they are defined.
const QString gbp = QStringLiteral("GBP");

// Taken by position, not at random: customer n gets entry n - 1. There are 16 names, so a run
// asking for 17 customers calls the last one "Customer 17 Ltd".
const QStringList customer_names = {
    QStringLiteral("ABC Trading Ltd"),      QStringLiteral("XYZ Services Ltd"),   QStringLiteral("Global Imports Inc"),
    QStringLiteral("European Partners"),    QStringLiteral("Tech Solutions Ltd"), QStringLiteral("Design Studio Ltd"),
    QStringLiteral("Consulting Group"),     QStringLiteral("Marketing Agency Ltd"), QStringLiteral("Retail Store Ltd"),
    QStringLiteral("Distribution Co"),      QStringLiteral("Manufacturing Ltd"),  QStringLiteral("Software Solutions"),
    QStringLiteral("Financial Services"),   QStringLiteral("Healthcare Services"), QStringLiteral("Education Group"),
    QStringLiteral("Real Estate Ltd")};
// Taken by position like the customers. The twelfth supplier gets the last name here and the
// thirteenth becomes "Supplier 13 Ltd".
const QStringList supplier_names = {
    QStringLiteral("Office Supplies Co"), QStringLiteral("IT Solutions Ltd"),  QStringLiteral("Utilities Provider"),
    QStringLiteral("Marketing Agency"),   QStringLiteral("Legal Services"),    QStringLiteral("Accounting Firm"),
    QStringLiteral("Printing Services"),  QStringLiteral("Shipping Company"),  QStringLiteral("Security Services"),
    QStringLiteral("Cleaning Services"),  QStringLiteral("Maintenance Co"),    QStringLiteral("Consulting Group")};
// These first names and the surnames below share no entry with the supplier lists, so a customer
// contact and a supplier contact never have the same name.
const QStringList customer_first_names = {
    QStringLiteral("James"), QStringLiteral("Sarah"), QStringLiteral("David"),   QStringLiteral("Emma"),
    QStringLiteral("Michael"), QStringLiteral("Laura"), QStringLiteral("Robert"), QStringLiteral("Sophie"),
    QStringLiteral("Thomas"), QStringLiteral("Hannah")};
const QStringList customer_surnames = {
    QStringLiteral("Smith"),  QStringLiteral("Jones"),  QStringLiteral("Taylor"), QStringLiteral("Brown"),
    QStringLiteral("Wilson"), QStringLiteral("Evans"),  QStringLiteral("Thomas"), QStringLiteral("Roberts"),
    QStringLiteral("Walker"), QStringLiteral("Wright")};
const QStringList supplier_first_names = {QStringLiteral("Peter"), QStringLiteral("Alice"), QStringLiteral("George"),
                                          QStringLiteral("Claire"), QStringLiteral("Daniel"), QStringLiteral("Rachel"),
                                          QStringLiteral("Simon"), QStringLiteral("Helen")};
const QStringList supplier_surnames = {QStringLiteral("Green"), QStringLiteral("Hall"),   QStringLiteral("Clarke"),
                                       QStringLiteral("Hughes"), QStringLiteral("Lewis"), QStringLiteral("Baker"),
                                       QStringLiteral("Turner"), QStringLiteral("Carter")};
// A domain reserved for examples: sample mail can never reach anyone.
const QString sample_mail_domain = QStringLiteral("example.com");

// Only the size of this list is read: it caps a run at eight bank accounts. The names given to
// accounts come from the list below or from the account's currency.
const QStringList bank_account_names = {
    QStringLiteral("Current Business Account"), QStringLiteral("Savings Account"), QStringLiteral("USD Account"),
    QStringLiteral("Euro Account"),            QStringLiteral("Investment Account"), QStringLiteral("Petty Cash"),
    QStringLiteral("Business Checking"),       QStringLiteral("Business Savings")};
// The names of the accounts kept in the home currency, in the order they are made; an account in
// another currency is named after it ("USD Account", "Euro Account").
const QStringList home_bank_account_names = {
    QStringLiteral("Current Business Account"), QStringLiteral("Savings Account"), QStringLiteral("Investment Account"),
    QStringLiteral("Petty Cash"), QStringLiteral("Business Checking"), QStringLiteral("Business Savings")};
const QStringList bank_names = {QStringLiteral("HSBC"), QStringLiteral("Barclays"), QStringLiteral("Lloyds"),
                                QStringLiteral("NatWest"), QStringLiteral("Santander")};
// The same codes that generate_currencies inserts into an empty table. A code added here needs a
// currency row and an exchange rate there as well, or documents drawn in it have neither.
const QStringList three_currencies = {gbp, QStringLiteral("USD"), QStringLiteral("EUR")};

// One row of the fixed item list. The pointers are to string literals, which live as long as the
// program, and text() turns them into QString where they are used.
struct CatalogueItem {
    const char* code;
    const char* name;
    // Compared with "Product" letter for letter when the income account is chosen; another value
    // is treated as a service.
    const char* type;
    const char* description;
    double unit_price;
};
// The code is the key: an item is inserted only when no row has its code yet, so a second entry
// with the same code would be skipped without a message.
const CatalogueItem catalogue[] = {
    {"PROD001", "Office Chair", "Product", "Ergonomic office chair with adjustable height", 89.99},
    {"PROD002", "Desk Lamp", "Product", "LED desk lamp with adjustable brightness", 24.99},
    {"PROD003", "Notebook Set", "Product", "Premium notebook set of 5", 12.99},
    {"PROD004", "Pen Set", "Product", "Professional pen set with case", 19.99},
    {"PROD005", "Filing Cabinet", "Product", "2-drawer filing cabinet", 149.99},
    {"PROD006", "Monitor Stand", "Product", "Adjustable monitor stand", 45.99},
    {"PROD007", "Keyboard", "Product", "Mechanical keyboard", 79.99},
    {"PROD008", "Mouse", "Product", "Wireless optical mouse", 29.99},
    {"SERV001", "Consulting Hour", "Service", "Professional consulting services per hour", 150.00},
    {"SERV002", "Web Development", "Service", "Custom web development services", 2500.00},
    {"SERV003", "Graphic Design", "Service", "Logo and branding design", 500.00},
    {"SERV004", "IT Support", "Service", "Monthly IT support package", 299.99},
    {"SERV005", "Training Session", "Service", "On-site training session", 800.00},
    {"SERV006", "Maintenance Contract", "Service", "Annual maintenance contract", 1200.00},
    {"SERV007", "Data Analysis", "Service", "Data analysis and reporting", 450.00},
    {"SERV008", "Project Management", "Service", "Project management services per day", 400.00},
};

const QStringList money_in_texts = {QStringLiteral("Invoice Payment - Customer A"),
                                    QStringLiteral("Invoice Payment - Customer B"), QStringLiteral("Sales Revenue"),
                                    QStringLiteral("Consulting Fee"), QStringLiteral("Service Income")};
// Each money-out text with the word its account is sought by, and a second word for the standard
// chart's name of that overhead.
struct MoneyOutText {
    const char* description;
    const char* sought;
    // Null when there is no second word. It is tried only if the first word led to no usable
    // account.
    const char* also_sought;
};
// The description is the key under which the account found is kept, so each must be distinct. An
// entry whose words match nothing in the chart still yields bank lines; they go to an overhead
// drawn at random.
const MoneyOutText money_out_texts[] = {
    {"Office Rent", "Rent", nullptr},
    {"Electricity Bill", "Utilities", "Light and Heat"},
    {"Internet Bill", "Utilities", "Internet"},
    {"Office Supplies", "Office Supplies", "Stationery"},
    {"Staff Salary", "Salaries", "Wages"},
    {"Director Salary", "Salaries", "Directors"},
    {"Marketing Expenses", "Marketing", nullptr},
    {"Travel Expenses", "Travel", nullptr},
    {"Professional Fees", "Professional Fees", nullptr},
    {"Insurance", "Insurance", nullptr}};

// Depreciation and ExpenseAllocation take from balances that already stand in the ledger, so the
// planner may turn them into AssetPurchase and Accrual. The others add to both of their accounts
// and need no balance.
enum class KindId {
    Depreciation,
    Accrual,
    RevenueRecognition,
    AssetPurchase,
    CapitalContribution,
    LoanEntry,
    ExpenseAllocation,
    PeriodEndAdjustment
};
struct JournalKind {
    const char* description;
    KindId kind;
};
// Each kind has one chance in eight. Only the kind is read after the draw: the planner supplies
// the journal's text, so a depreciation that turns into a purchase is saved as "Asset Purchase".
const JournalKind journal_kinds[] = {
    {"Depreciation", KindId::Depreciation},
    {"Accrual Entry", KindId::Accrual},
    {"Revenue Recognition", KindId::RevenueRecognition},
    {"Asset Purchase", KindId::AssetPurchase},
    {"Capital Contribution", KindId::CapitalContribution},
    {"Loan Entry", KindId::LoanEntry},
    {"Expense Allocation", KindId::ExpenseAllocation},
    {"Period End Adjustment", KindId::PeriodEndAdjustment},
};

// A journal of two lines. The one amount is written as the debit of the first account and the
// credit of the second, so the entry always balances.
struct SampleJournal {
    QString description;
    QString debit;
    QString credit;
    double amount = 0.0;
};

// The sample journals' accounts, found in the chart by the role each kind gives them, and the
// rule that keeps every balance on its own side: each line stands on its account's own side,
// and what a journal takes back from an account (depreciation from a net book value, a
// reallocation from an expense) never exceeds what stands there on its day.
class SampleJournalPlanner {
public:
    // Reads the chart once and sorts its accounts into roles. An account added later is not seen
    // by this planner, but balances are read afresh on each call of plan().
    explicit SampleJournalPlanner(DatabaseService& db) : db_(db)
    {
        const QVector<demo_draws::SampleAccount> accounts = demo_draws::sample_journal_accounts(db);
        for (const demo_draws::SampleAccount& account : accounts)
            (account.side == demo_draws::Side::Debit ? debits_ : credits_).append(account.code);
        // Looks in three stages: accounts of the category whose name holds one of the words, then
        // the whole category, then the fallback. For example, with no "Accrual" among the current
        // liabilities, accruals_ takes all current liabilities; with no such category it takes
        // every credit account. An empty word list goes straight to the whole category.
        auto role = [&](const char* category, std::initializer_list<const char*> words, const QStringList& fallback) {
            QStringList all;
            QStringList named;
            for (const demo_draws::SampleAccount& account : accounts) {
                if (account.category != QLatin1String(category))
                    continue;
                all.append(account.code);
                for (const char* word : words) {
                    if (account.name.contains(QLatin1String(word), Qt::CaseInsensitive)) {
                        named.append(account.code);
                        // Stops at the first matching word, so an account whose name holds two of
                        // them is listed once and is not twice as likely to be drawn.
                        break;
                    }
                }
            }
            return !named.isEmpty() ? named : !all.isEmpty() ? all : fallback;
        };
        // The order matters: debits_ and credits_ are filled above because they serve as fallbacks
        // here, and other_creditors_ must be set before long_term_, which falls back to it.
        fixed_ = role("Fixed Assets", {}, debits_);
        admin_ = role("Admin Expenses", {}, debits_);
        accruals_ = role("Current Liabilities", {"Accrual"}, credits_);
        other_creditors_ = role("Current Liabilities", {"Other Creditors"}, credits_);
        long_term_ = role("Long Term Liabilities", {"Hire Purchase", "Loan"}, other_creditors_);
        capital_ = role("Equity and Reserves", {"Capital Introduced", "Share Capital"}, credits_);
        accrued_income_ = role("Current Assets", {"Accrued Income"}, debits_);
        income_ = role("Income", {"Sales"}, credits_);
        // An asset class: the asset, its accumulated depreciation and its charge, matched by name.
        for (const demo_draws::SampleAccount& asset : accounts) {
            if (asset.category != QLatin1String("Fixed Assets"))
                continue;
            AssetClass asset_class{asset.code, QString(), QString()};
            for (const demo_draws::SampleAccount& other : accounts) {
                // The link is the end of the name: for an asset named "Vehicles", other accounts
                // whose names end in "Vehicles" are considered, and their category then decides
                // which part they play. If several fit the same part, the last one read is kept.
                if (!other.name.endsWith(asset.name, Qt::CaseInsensitive) || other.code == asset.code)
                    continue;
                if (other.category.startsWith(QStringLiteral("Accumulated Depreciation")))
                    asset_class.accumulated = other.code;
                else if (other.category.startsWith(QStringLiteral("Depreciation")))
                    asset_class.charge = other.code;
            }
            // A depreciation journal needs both the charge and the accumulated account, so an
            // asset with only one of them is left out and is never depreciated.
            if (!asset_class.accumulated.isEmpty() && !asset_class.charge.isEmpty())
                classes_.append(asset_class);
        }
    }

    // With one account on each side, every role list has at least one entry, because each fallback
    // ends in debits_ or credits_. That is what lets plan() draw from the lists without checking
    // them, so call this first.
    bool can_plan() const { return !debits_.isEmpty() && !credits_.isEmpty(); }

    // Chooses accounts and an amount for one journal but saves nothing. The caller must save each
    // journal before planning the next and go forward in date order, since the balances read here
    // decide what may still be taken. The amount returned can be lower than the amount asked for.
    std::optional<SampleJournal> plan(QRandomGenerator& random, KindId kind, double amount, const QString& date) const
    {
        if (kind == KindId::Depreciation) {
            QVector<QPair<AssetClass, double>> standing;
            for (const AssetClass& asset_class : classes_) {
                // Balances are debit less credit, so accumulated depreciation counts as negative:
                // an asset of 3,000.00 with -800.00 accumulated has a book value of 2,200.00. A
                // drawn amount of 4,000.00 is then cut to 2,200.00, which brings the asset to zero
                // and not below it.
                const double book_value = round_money(_balance(asset_class.asset, date) + _balance(asset_class.accumulated, date));
                // Classes worth less than 100.00 are passed over, so a small remainder does not
                // become a journal of its own.
                if (book_value >= 100.0)
                    standing.append({asset_class, book_value});
            }
            if (!standing.isEmpty()) {
                const auto& chosen = demo_draws::pick(random, standing);
                return SampleJournal{QStringLiteral("Depreciation"), chosen.first.charge, chosen.first.accumulated,
                                     std::min(amount, chosen.second)};
            }
            // Nothing to depreciate yet: the business buys an asset instead.
            kind = KindId::AssetPurchase;
        }
        if (kind == KindId::ExpenseAllocation) {
            // The account that receives the cost is drawn first and then left out of the
            // candidates to take it from; otherwise a journal could debit and credit the same
            // account.
            const QString debit = demo_draws::pick(random, admin_);
            QVector<QPair<QString, double>> standing;
            for (const QString& code : admin_) {
                const double balance = round_money(_balance(code, date));
                if (code != debit && balance >= 100.0)
                    standing.append({code, balance});
            }
            if (!standing.isEmpty()) {
                const auto& chosen = demo_draws::pick(random, standing);
                // The credit is held to what the other expense carries on that day: with 350.00
                // standing there, a drawn 900.00 moves only 350.00.
                return SampleJournal{QStringLiteral("Expense Allocation"), debit, chosen.first,
                                     std::min(amount, chosen.second)};
            }
            // No other overhead holds 100.00 yet, so the journal becomes an accrual, which needs
            // no earlier balance.
            kind = KindId::Accrual;
        }
        // The braces matter: they evaluate their parts from left to right, so the debit account is
        // always drawn before the credit account. Ordinary function arguments have no such fixed
        // order, and a seeded book could then come out differently.
        const auto journal = [&](const char* description, const QStringList& debits, const QStringList& credits) {
            return SampleJournal{QString::fromLatin1(description), demo_draws::pick(random, debits),
                                 demo_draws::pick(random, credits), amount};
        };
        // Depreciation and ExpenseAllocation have returned or been replaced by now. The kinds
        // named here draw one account from each of two role lists and use the amount as it was
        // given.
        switch (kind) {
        case KindId::Accrual:
            return journal("Accrual Entry", admin_, accruals_);
        case KindId::PeriodEndAdjustment:
            return journal("Period End Adjustment", admin_, accruals_);
        case KindId::RevenueRecognition:
            return journal("Revenue Recognition", accrued_income_, income_);
        case KindId::AssetPurchase:
            return journal("Asset Purchase", fixed_, other_creditors_);
        case KindId::CapitalContribution:
            return journal("Capital Contribution", fixed_, capital_);
        case KindId::LoanEntry:
            return journal("Loan Entry", fixed_, long_term_);
        // Reached only by a kind that has no case above, such as a new enumerator; the caller then
        // skips that journal.
        default:
            return std::nullopt;
        }
    }

private:
    // Account codes of one asset with its two depreciation accounts. Entries in classes_ have all
    // three filled in.
    struct AssetClass {
        QString asset;
        QString accumulated;
        QString charge;
    };

    // Debit less credit, home currency, everything dated on or before `date`.
    double _balance(const QString& code, const QString& date) const { return db_.get_account_balance(code, date); }

    // Not owned, so it must outlive the planner. Being the live database, it shows the journals
    // saved since the planner was built.
    DatabaseService& db_;
    QStringList debits_;
    QStringList credits_;
    QStringList fixed_;
    QStringList admin_;
    QStringList accruals_;
    QStringList other_creditors_;
    QStringList long_term_;
    QStringList capital_;
    QStringList accrued_income_;
    QStringList income_;
    QVector<AssetClass> classes_;
};

// A party's documents are in its currency; a party without one deals in the home currency.
QString party_currency(const Record& party, const QString& home)
{
    // Spaces around the code are removed first, so a currency of blanks counts as none and gives
    // the home currency.
    const QString currency = party.value(QStringLiteral("currency")).toString().trimmed();
    return currency.isEmpty() ? home : currency;
}

QString text(const char* latin) { return QString::fromUtf8(latin); }
// Pads but never cuts: 7 gives "007" and 1000 gives "1000".
QString three_digits(int n) { return QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')); }

// COUNT(*) returns one row even for an empty table, so first() has something to read. The name is
// joined into the SQL because a table name cannot be a bound parameter.
qint64 count_rows(DatabaseService& db, const QString& table)
{
    // `table` is always one of this file's own names.
    return db.query(QStringLiteral("SELECT COUNT(*) AS n FROM ") + table).first().value(QStringLiteral("n")).toLongLong();
}

// Keeps the order of the rows. The callers rely on this, since they sort by rowid and take the
// first code as the default account.
QStringList codes_of(const Records& rows)
{
    QStringList codes;
    for (const Record& row : rows)
        codes.append(row.value(QStringLiteral("code")).toString());
    return codes;
}

// Saves the lines of one document for several tables that share this column layout and differ only
// in the name of the header column. descriptions and accounts, and items when given, must have at
// least as many entries as lines, because they are read by the same index. Callers hold a
// transaction, so the header and its lines are saved together.
void insert_document_lines(DatabaseService& db, const QString& table, const QString& header_column, qint64 header_id,
                           const QVector<SplitLine>& lines, const QStringList& descriptions,
                           const QStringList& accounts, const QVector<QVariant>& items = {})
{
    // The item column is named in the SQL only when item ids were passed, because most of the line
    // tables are written without one. The column list, the placeholders and the parameters below
    // must change together.
    const bool with_items = !items.isEmpty();
    const QString sql = QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + header_column +
                        (with_items ? QStringLiteral(", inventory_item_id") : QString()) +
                        QStringLiteral(", description, quantity, unit_price, total, account_code) VALUES (?, ") +
                        (with_items ? QStringLiteral("?, ") : QString()) + QStringLiteral("?, ?, ?, ?, ?)");
    for (int k = 0; k < lines.size(); ++k) {
        QVariantList params = {header_id};
        // The item id comes second, directly after the header id, to match the column order above.
        // A null QVariant is stored as NULL, for a line without an item.
        if (with_items)
            params.append(items.at(k));
        params << descriptions.at(k) << lines.at(k).quantity << lines.at(k).unit_price << lines.at(k).total
               << accounts.at(k);
        db.execute(sql, params);
    }
}

struct ActiveItem {
    qint64 id = 0;
    QString name;
    // Empty when the item has no account; the NULL is replaced in the query.
    QString account_code;
};

// Sorted by id so that the same draw picks the same item each time a book is made from the same
// seed.
QVector<ActiveItem> active_items(DatabaseService& db)
{
    QVector<ActiveItem> items;
    for (const Record& row : db.query(QStringLiteral("SELECT id, name, IFNULL(account_code, '') AS account_code "
                                                     "FROM inventory_items WHERE is_active = 1 ORDER BY id")))
        items.append({row.value(QStringLiteral("id")).toLongLong(), row.value(QStringLiteral("name")).toString(),
                      row.value(QStringLiteral("account_code")).toString()});
    return items;
}

}  // namespace

// The generator is taken by value, so the draws made here do not advance the caller's copy. The
// database is only referenced and must outlive this object.
DemoDataGenerator::DemoDataGenerator(DatabaseService& database, QRandomGenerator random)
    : db(database), random_(random)
{
}

// Sets the fields the steps read and then runs them all. The counts for transactions, invoices and
// bills are per account, customer and supplier: 10 customers with 5 invoices each make 50
// invoices. The journal count is for the whole book.
void DemoDataGenerator::generate_all_demo_data(const QString& start, const QString& end, int customers, int suppliers,
                                               int bank_accounts, int transactions, int invoices, int bills,
                                               int journals)
{
    const QDate today = app_clock::now().date();
    // An empty start means 365 days before today, not before the given end, so pass both dates or
    // neither when the end is not today.
    start_date = start.isEmpty() ? date_to_text(today.addDays(-365)) : start;
    end_date = end.isEmpty() ? date_to_text(today) : end;
    num_customers = customers;
    num_suppliers = suppliers;
    num_bank_accounts = bank_accounts;
    transactions_per_account = transactions;
    invoices_per_customer = invoices;
    bills_per_supplier = bills;
    num_journal_entries = journals;

    console::print(QStringLiteral("Generating demo data..."));
    try {
        // Currencies and chart come before the bank accounts, which need chart codes, and parties
        // before their documents. The bank line and journal steps do nothing once their tables
        // hold rows, so they must precede whatever writes there. Receipts and payments come before
        // the credit and debit notes, which look for documents still open.
        generate_currencies();
        generate_company_settings();
        generate_chart_of_accounts();
        generate_bank_accounts();
        generate_customers();
        generate_suppliers();
        generate_inventory_items();
        generate_bank_transactions();
        generate_journal_entries();
        generate_sales_invoices();
        generate_sales_receipts();
        generate_purchase_bills();
        generate_purchase_payments();
        generate_sales_estimates();
        generate_credit_notes();
        generate_purchase_orders();
        generate_debit_notes();
    } catch (const std::exception& error) {
        // There is no transaction around the whole run: what earlier steps committed stays in the
        // database. The exception is passed on so that the caller can decide what to do with a
        // half-filled book.
        console::print(QStringLiteral("Error during demo data generation: ") + error_text(error));
        throw;
    }
    console::print(QStringLiteral("Demo data generation complete!"));
}

// Falls back to the same 365 days while start_date is still empty, so a step can ask for the
// period before generate_all_demo_data has set it.
QDate DemoDataGenerator::_start() const
{
    return start_date.isEmpty() ? app_clock::now().date().addDays(-365) : date_from_text(start_date);
}

QDate DemoDataGenerator::_end() const { return end_date.isEmpty() ? app_clock::now().date() : date_from_text(end_date); }

QDate DemoDataGenerator::_random_day() { return demo_draws::day(random_, _start(), _end()); }

// An account counts by its type or by a word in its category, so charts that label income
// differently are still covered. The rowid order makes the first entry the earliest account in the
// table, which the invoices use as their one income account.
QStringList DemoDataGenerator::_revenue_accounts()
{
    return codes_of(db.query(QStringLiteral(
        "SELECT code FROM chart_of_accounts WHERE is_active = 1 AND (type IN ('Revenue', 'Income') "
        "OR category LIKE '%Income%' OR category LIKE '%Revenue%') ORDER BY rowid")));
}

// Cost of sales counts along with overheads. This is the wide list, used only where a narrower
// choice of cost accounts comes back empty.
QStringList DemoDataGenerator::_expense_accounts()
{
    return codes_of(db.query(QStringLiteral(
        "SELECT code FROM chart_of_accounts WHERE is_active = 1 AND (type IN ('Expense', 'COS') "
        "OR category LIKE '%Expense%' OR category LIKE '%Cost%') ORDER BY rowid")));
}

// Throws instead of returning an empty code, so a caller may ignore the result and use the call
// purely as a check.
QString DemoDataGenerator::_debtors_account()
{
    const QString code = find_debtors_account(db);
    if (code.isEmpty())
        throw std::runtime_error("The chart of accounts has no trade debtors account (\"Trade Debtors\" or "
                                 "\"Accounts Receivable\"), so no sales document can be posted.");
    return code;
}

// The purchase side's check, with the same rule: the code returned is never empty.
QString DemoDataGenerator::_creditors_account()
{
    const QString code = find_creditors_account(db);
    if (code.isEmpty())
        throw std::runtime_error("The chart of accounts has no trade creditors account (\"Trade Creditors\" or "
                                 "\"Accounts Payable\"), so no purchase document can be posted.");
    return code;
}

// Works in two independent halves. The currency rows are added only to an empty table, while the
// rates are checked one by one, so a database that has its own currencies can still receive a
// missing rate and keeps those it has.
void DemoDataGenerator::generate_currencies()
{
    if (count_rows(db, QStringLiteral("currencies")) == 0) {
        // The three rows go in together. If only the first were saved, the next run would find the
        // table filled and never add the others.
        TransactionScope scope(db);
        const QString sql = QStringLiteral(
            "INSERT INTO currencies (code, name, country, symbol, is_default) VALUES (?, ?, ?, ?, ?)");
        db.execute(sql, {gbp, QStringLiteral("British Pound"), QStringLiteral("United Kingdom"), QStringLiteral("£"), 1});
        db.execute(sql, {QStringLiteral("USD"), QStringLiteral("US Dollar"), QStringLiteral("United States"),
                         QStringLiteral("$"), 0});
        db.execute(sql, {QStringLiteral("EUR"), QStringLiteral("Euro"), QStringLiteral("European Union"),
                         QStringLiteral("€"), 0});
        scope.commit();
    }
    // Pounds per unit of the currency, as the rate table keeps rates.
    const QPair<QString, double> rates[] = {{QStringLiteral("USD"), 0.7874}, {QStringLiteral("EUR"), 0.8621}};
    // The rate multiplies the foreign amount: 100.00 dollars at 0.7874 are 78.74 pounds.
    for (const auto& rate : rates) {
        const Records currency = db.query(
            QStringLiteral("SELECT IFNULL(is_default, 0) AS is_default FROM currencies WHERE code = ?"), {rate.first});
        // Skips a currency the database does not know and one that is the default, which needs no
        // rate to itself.
        if (currency.isEmpty() || currency.first().value(QStringLiteral("is_default")).toInt() == 1)
            continue;
        // One rate of whatever date is enough to leave the currency alone, so rates entered by the
        // user are not added to.
        if (!db.query(QStringLiteral("SELECT 1 FROM exchange_rates WHERE currency_code = ? LIMIT 1"), {rate.first})
                 .isEmpty())
            continue;
        // Dated on the first day of the period, so that no document drawn within the period is
        // older than the rate.
        db.execute(QStringLiteral("INSERT INTO exchange_rates (currency_code, rate_to_default, effective_date) "
                                  "VALUES (?, ?, ?)"),
                   {rate.first, rate.second, date_to_text(_start())});
    }
}

// Keeps an existing company and changes only its year end, so that the financial year closes with
// the generated period. The name and home currency are written only when there is no settings row.
void DemoDataGenerator::generate_company_settings()
{
    const QString year_end = date_to_display_text(_end());
    // MAX over an empty table still returns one row, holding NULL. The null check below, not the
    // row count, is therefore what tells whether settings exist.
    const Records newest = db.query(QStringLiteral("SELECT MAX(id) AS id FROM company_settings"));
    if (!newest.isEmpty() && !newest.first().value(QStringLiteral("id")).isNull()) {
        db.execute(QStringLiteral("UPDATE company_settings SET year_end = ?, updated_at = CURRENT_TIMESTAMP WHERE id = ?"),
                   {year_end, newest.first().value(QStringLiteral("id"))});
        return;
    }
    db.execute(QStringLiteral("INSERT INTO company_settings (business_name, year_end, default_currency) VALUES (?, ?, ?)"),
               {QStringLiteral("Demo Company Ltd"), year_end, gbp});
}

void DemoDataGenerator::generate_chart_of_accounts()
{
    if (count_rows(db, QStringLiteral("chart_of_accounts")) > 0)
        return;
    // The data store's own default chart: every account in the category its code belongs to.
    TransactionScope scope(db);
    // The categories go in before the accounts, and the category update comes last because it
    // needs the accounts in place. One transaction covers the three calls, so a failure between
    // them does not leave a partly loaded chart that the check above would take for a complete
    // one.
    db._load_default_coa_categories();
    db._load_default_chart_of_accounts_from_csv();
    db._update_account_categories();
    scope.commit();
    // Loading can end without an exception and still add nothing. Stopping here gives a clear
    // message, where later steps would fall back to account codes that do not exist.
    if (count_rows(db, QStringLiteral("chart_of_accounts")) == 0)
        throw std::runtime_error("The default chart of accounts could not be loaded.");
}

// Repairs existing accounts before looking whether there are any, so the repair also takes place
// when no new account is made.
void DemoDataGenerator::generate_bank_accounts()
{
    // Existing accounts without a chart code would post one side only.
    auto_assign_missing_coa_codes(db);
    if (count_rows(db, QStringLiteral("bank_accounts")) > 0)
        return;
    const QString home = home_currency(db);
    // Held between zero and the eight names: -1 gives 0 accounts and 20 gives 8.
    const int count = std::min(std::max(num_bank_accounts, 0), static_cast<int>(bank_account_names.size()));
    int home_accounts = 0;
    QSet<QString> names;
    for (int i = 0; i < count; ++i) {
        BankAccountFields fields;
        // The first account is always in pounds, and so are the fifth and later ones; the second
        // to fourth draw their currency. The first account is also the fallback for settlements in
        // a currency that has no account.
        fields.currency = (i >= 1 && i <= 3) ? demo_draws::pick(random_, three_currencies) : gbp;
        // The name says the currency: a dollar account is never called "Savings Account".
        QString name = is_home_currency(fields.currency, home)
                           ? home_bank_account_names.at(home_accounts++ % home_bank_account_names.size())
                           : demo_draws::bank_account_name(QStringLiteral("Account"), fields.currency, home);
        // Repeated names get a number from 2 upwards: a second "USD Account" becomes "USD Account
        // 2". The home names wrap round after six, so a seventh home account would be "Current
        // Business Account 2".
        const QString base = name;
        for (int n = 2; names.contains(name); ++n)
            name = base + QStringLiteral(" %1").arg(n);
        names.insert(name);
        fields.name = name;
        fields.account_number = QString::number(demo_draws::whole(random_, 10000000, 99999999));
        fields.bank_name = demo_draws::pick(random_, bank_names);
        // Goes through the banking service and not a plain INSERT, so its rules apply here too. A
        // refusal is a return value there and is turned into an exception to stop the run.
        const BankAccountOutcome outcome = add_bank_account(db, fields);
        if (!outcome.ok)
            throw std::runtime_error(outcome.message.toStdString());
    }
}

// Adds the customers only to an empty table; a single existing row skips the whole step, and the
// invoices are then made for the customers already there.
void DemoDataGenerator::generate_customers()
{
    const qint64 existing = count_rows(db, QStringLiteral("customers"));
    if (existing > 0) {
        console::print(QStringLiteral("Customers already exist (%1 found). Skipping generation.").arg(existing));
        return;
    }
    static const QStringList streets = {QStringLiteral("High Street"), QStringLiteral("Main Road"),
                                        QStringLiteral("Business Ave"), QStringLiteral("Commerce Street")};
    static const QStringList cities = {QStringLiteral("London"), QStringLiteral("Manchester"),
                                       QStringLiteral("Birmingham"), QStringLiteral("Leeds")};
    static const QStringList terms = {QStringLiteral("30 days"), QStringLiteral("60 days"), QStringLiteral("90 days"),
                                      QStringLiteral("Net 30")};
    for (int n = 1; n <= num_customers; ++n) {
        const QString name = n <= customer_names.size() ? customer_names.at(n - 1)
                                                        : QStringLiteral("Customer %1 Ltd").arg(n);
        const QString contact =
            demo_draws::pick(random_, customer_first_names) + QLatin1Char(' ') + demo_draws::pick(random_, customer_surnames);
        // Built from the contact, so the two agree: "James Smith" gives "james.smith" before the
        // @. Two customers can draw the same contact and then share the same mail text.
        const QString email = contact.toLower().replace(QLatin1Char(' '), QLatin1Char('.')) + QLatin1Char('@') +
                              sample_mail_domain;
        const QString phone = QStringLiteral("020 %1 %2")
                                  .arg(demo_draws::whole(random_, 1000, 9999))
                                  .arg(demo_draws::whole(random_, 1000, 9999));
        const QString address = QStringLiteral("%1 %2, %3")
                                    .arg(demo_draws::whole(random_, 1, 999))
                                    .arg(demo_draws::pick(random_, streets), demo_draws::pick(random_, cities));
        const double credit_limit = round_money(demo_draws::amount(random_, 1000, 20000));
        const QString payment_terms = demo_draws::pick(random_, terms);
        QString currency = gbp;
        // The second and third customers are fixed as dollar and euro customers, so a book with at
        // least three customers has sales in all three currencies whatever the seed. The first and
        // fourth stay in pounds, and a currency is drawn only from the fifth onwards.
        if (n == 2)
            currency = QStringLiteral("USD");
        else if (n == 3)
            currency = QStringLiteral("EUR");
        else if (n >= 5)
            currency = demo_draws::pick(random_, three_currencies);
        db.execute(QStringLiteral("INSERT INTO customers (code, name, contact_name, email, phone, address, credit_limit, "
                                  "payment_terms, currency) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   {QString(QStringLiteral("CUST") + three_digits(n)), name, contact, email, phone, address,
                    credit_limit, payment_terms, currency});
    }
}

// Follows the same pattern as the customers, including the skip when a supplier exists, but
// without a credit limit.
void DemoDataGenerator::generate_suppliers()
{
    const qint64 existing = count_rows(db, QStringLiteral("suppliers"));
    if (existing > 0) {
        console::print(QStringLiteral("Suppliers already exist (%1 found). Skipping generation.").arg(existing));
        return;
    }
    static const QStringList streets = {QStringLiteral("Supply Street"), QStringLiteral("Business Park"),
                                        QStringLiteral("Industrial Way"), QStringLiteral("Commerce Road")};
    static const QStringList cities = {QStringLiteral("London"), QStringLiteral("Birmingham"), QStringLiteral("Leeds"),
                                       QStringLiteral("Glasgow")};
    static const QStringList terms = {QStringLiteral("30 days"), QStringLiteral("60 days"), QStringLiteral("14 days"),
                                      QStringLiteral("Net 30")};
    for (int n = 1; n <= num_suppliers; ++n) {
        const QString name = n <= supplier_names.size() ? supplier_names.at(n - 1)
                                                        : QStringLiteral("Supplier %1 Ltd").arg(n);
        const QString contact =
            demo_draws::pick(random_, supplier_first_names) + QLatin1Char(' ') + demo_draws::pick(random_, supplier_surnames);
        const QString email = contact.toLower().replace(QLatin1Char(' '), QLatin1Char('.')) + QLatin1Char('@') +
                              sample_mail_domain;
        const QString phone = QStringLiteral("020 %1 %2")
                                  .arg(demo_draws::whole(random_, 1000, 9999))
                                  .arg(demo_draws::whole(random_, 1000, 9999));
        const QString address = QStringLiteral("%1 %2, %3")
                                    .arg(demo_draws::whole(random_, 1, 999))
                                    .arg(demo_draws::pick(random_, streets), demo_draws::pick(random_, cities));
        const QString payment_terms = demo_draws::pick(random_, terms);
        // No foreign supplier is guaranteed: the first four are in pounds and the rest are drawn.
        // With four suppliers or fewer there is no draw at all here.
        const QString currency = n <= 4 ? gbp : demo_draws::pick(random_, three_currencies);
        db.execute(QStringLiteral("INSERT INTO suppliers (code, name, contact_name, email, phone, address, payment_terms, "
                                  "currency) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                   {QString(QStringLiteral("SUP") + three_digits(n)), name, contact, email, phone, address,
                    payment_terms, currency});
    }
}

// Checks each item by its code instead of skipping a filled table, so a second run adds only the
// items that are missing and leaves changed prices alone.
void DemoDataGenerator::generate_inventory_items()
{
    // Items carry the income account they are sold to: goods to the goods sales account when the
    // chart has one, services to the first income account.
    const QStringList revenues = _revenue_accounts();
    const QString service_account = revenues.isEmpty() ? QStringLiteral("4000") : revenues.first();
    // Starts as the service account and is replaced only if the query finds an account for goods.
    // The query returns at most one row, so the loop runs once or not at all.
    QString product_account = service_account;
    for (const Record& row : db.query(QStringLiteral(
             "SELECT code FROM chart_of_accounts WHERE is_active = 1 AND (type IN ('Revenue', 'Income') OR category "
             "LIKE '%Income%' OR category LIKE '%Revenue%') AND (name LIKE '%Goods%' OR name LIKE '%Product%') "
             "ORDER BY rowid LIMIT 1")))
        product_account = row.value(QStringLiteral("code")).toString();
    for (const CatalogueItem& item : catalogue) {
        if (!db.query(QStringLiteral("SELECT 1 FROM inventory_items WHERE code = ?"), {text(item.code)}).isEmpty())
            continue;
        const bool product = qstrcmp(item.type, "Product") == 0;
        db.execute(QStringLiteral("INSERT INTO inventory_items (code, name, type, description, unit_price, account_code) "
                                  "VALUES (?, ?, ?, ?, ?, ?)"),
                   {text(item.code), text(item.name), text(item.type), text(item.description), item.unit_price,
                    product ? product_account : service_account});
    }
}

namespace {

// The sales accounts money in goes to.
QStringList sales_account_codes(DatabaseService& db)
{
    // Narrower than _revenue_accounts: the name must also contain "Sales", which leaves out other
    // kinds of income. It can be empty, and the caller then falls back to the wider list.
    return codes_of(db.query(QStringLiteral(
        "SELECT code FROM chart_of_accounts WHERE is_active = 1 AND (type IN ('Revenue', 'Income') OR category LIKE "
        "'%Income%' OR category LIKE '%Revenue%') AND name LIKE '%Sales%' ORDER BY rowid")));
}

// The overheads money out may go to, never suspense or exchange.
QStringList admin_expense_codes(DatabaseService& db)
{
    // The category must match exactly here, and each account must also pass the shared test for
    // sample postings, so the list can be shorter than the category.
    QStringList codes;
    for (const Record& row : db.query(QStringLiteral(
             "SELECT code, IFNULL(category, '') AS category FROM chart_of_accounts WHERE is_active = 1 AND "
             "category = 'Admin Expenses' ORDER BY rowid"))) {
        const QString code = row.value(QStringLiteral("code")).toString();
        if (demo_draws::is_sample_journal_account(db, code, row.value(QStringLiteral("category")).toString()))
            codes.append(code);
    }
    return codes;
}

// Each money-out text with the account its word names, where the chart has one.
QHash<QString, QString> money_out_accounts(DatabaseService& db)
{
    // Descriptions that find no account are left out of the result. Looking one up then gives an
    // empty code, which tells the caller to draw an overhead instead.
    QHash<QString, QString> sought_accounts;
    for (const MoneyOutText& out : money_out_texts) {
        for (const char* word : {out.sought, out.also_sought}) {
            // Skips a missing second word, and skips the second word when the first has already
            // found an account: "Light and Heat" is tried only if "Utilities" gave nothing.
            if (!word || sought_accounts.contains(text(out.description)))
                continue;
            // The word may stand anywhere in the name or category. In the sort, a name equal to
            // the word scores 1 and others 0, so DESC puts exact names first and rowid decides
            // among the rest.
            const QString pattern = QLatin1Char('%') + text(word) + QLatin1Char('%');
            // An account named exactly the word comes first: "Insurance" before "Employer's
            // National Insurance".
            for (const Record& found : db.query(
                     QStringLiteral("SELECT code FROM chart_of_accounts WHERE is_active = 1 AND type IN ('Expense', 'COS') "
                                    "AND (name LIKE ? OR category LIKE ?) ORDER BY TRIM(name) = ? COLLATE NOCASE DESC, rowid"),
                     {pattern, pattern, text(word)})) {
                const QString code = found.value(QStringLiteral("code")).toString();
                // An unsuitable match does not end the search; the next row is tried, and the
                // first suitable one is kept.
                if (!demo_draws::is_sample_journal_account(db, code, QString()))
                    continue;
                sought_accounts.insert(text(out.description), code);
                break;
            }
        }
    }
    return sought_accounts;
}

// A bank line held in memory until the lines of all accounts are drawn, because the running
// balances can be worked out only once they are sorted.
struct SampleBankLine {
    QDate date;
    qint64 account_id;
    int order;
    QString description;
    // Positive for money in and negative for money out, so adding it to the running balance needs
    // no other flag.
    double amount;
    QString nominal;
};

// The lines in date order, each account's running balance from its opening balance, then the
// stored balances rewritten; in one transaction.
void write_sample_bank_lines(DatabaseService& db, const Records& accounts, QVector<SampleBankLine> lines)
{
    // The sort must be stable: lines with the same date and account keep the order in which they
    // were drawn. An ordinary sort could swap them, and the balance stored on each would then
    // differ between builds of the same book.
    std::stable_sort(lines.begin(), lines.end(), [](const SampleBankLine& a, const SampleBankLine& b) {
        if (a.date != b.date)
            return a.date < b.date;
        return a.account_id < b.account_id;
    });
    // One running total per account, as the sorted lines mix the accounts. From an opening balance
    // of 0.00, a line of 1,200.00 and then one of -300.00 are stored with balances of 1,200.00 and
    // 900.00.
    QHash<qint64, double> running;
    for (const Record& account : accounts)
        running.insert(account.value(QStringLiteral("id")).toLongLong(),
                       account.value(QStringLiteral("opening_balance")).toDouble());
    TransactionScope scope(db);
    // Collects the account and day of each line so that the stored balances can be recalculated in
    // one go at the end and not after every insert.
    TouchedBankDays touched;
    for (const SampleBankLine& line : lines) {
        running[line.account_id] += line.amount;
        touched.add(line.account_id, date_to_text(line.date));
        db.execute(QStringLiteral("INSERT INTO bank_transactions (bank_account_id, transaction_date, description, amount, "
                                  "nominal_code, balance) VALUES (?, ?, ?, ?, ?, ?)"),
                   {line.account_id, date_to_text(line.date), line.description, line.amount, line.nominal,
                    running.value(line.account_id)});
    }
    // Done before the commit, so the lines and the recalculated balances become visible together.
    touched.recalculate_balances(db);
    scope.commit();
}

}  // namespace

// Draws the same number of lines for each account, 150 lines for three accounts with 50 each, and
// leaves the sorting and saving to write_sample_bank_lines. A single existing bank line skips the
// step.
void DemoDataGenerator::generate_bank_transactions()
{
    if (count_rows(db, QStringLiteral("bank_transactions")) > 0)
        return;
    const Records accounts =
        db.query(QStringLiteral("SELECT id, IFNULL(opening_balance, 0) AS opening_balance FROM bank_accounts ORDER BY id"));
    if (accounts.isEmpty())
        return;
    // Money in is sales; money out goes to the overhead it names, never to suspense or exchange.
    QStringList revenue_codes = sales_account_codes(db);
    // The choice widens in steps: accounts named as sales, then all income accounts, then a fixed
    // code, so that the draw below never meets an empty list.
    if (revenue_codes.isEmpty())
        revenue_codes = _revenue_accounts();
    if (revenue_codes.isEmpty())
        revenue_codes = QStringList{QStringLiteral("4000")};
    QStringList expense_codes = admin_expense_codes(db);
    // The same widening for money out: suitable overheads, then the wide expense list, then fixed
    // codes.
    if (expense_codes.isEmpty())
        expense_codes = _expense_accounts();
    if (expense_codes.isEmpty())
        expense_codes = QStringList{QStringLiteral("6000"), QStringLiteral("6100"), QStringLiteral("6200"), QStringLiteral("6300")};
    const QHash<QString, QString> sought_accounts = money_out_accounts(db);

    QVector<SampleBankLine> lines;
    for (const Record& account : accounts) {
        const qint64 account_id = account.value(QStringLiteral("id")).toLongLong();
        for (int i = 0; i < transactions_per_account; ++i) {
            SampleBankLine line{_random_day(), account_id, lines.size(), QString(), 0.0, QString()};
            // About four lines in ten are money in. These are also the larger ones, 500 to 5,000
            // against 50 to 1,000 for money out, so an account normally ends well above its
            // opening balance.
            if (demo_draws::chance(random_) < 0.4) {
                line.amount = round_money(demo_draws::amount(random_, 500, 5000));
                line.description = demo_draws::pick(random_, money_in_texts);
                line.nominal = demo_draws::pick(random_, revenue_codes);
            } else {
                line.amount = -round_money(demo_draws::amount(random_, 50, 1000));
                const MoneyOutText& out =
                    money_out_texts[random_.bounded(static_cast<quint32>(std::size(money_out_texts)))];
                line.description = text(out.description);
                // A description with no entry gives an empty code, and only then is an overhead
                // drawn. A chart that has the account sought therefore uses one draw fewer, which
                // shifts the draws after it.
                line.nominal = sought_accounts.value(line.description);
                if (line.nominal.isEmpty())
                    line.nominal = demo_draws::pick(random_, expense_codes);
            }
            lines.append(line);
        }
    }
    write_sample_bank_lines(db, accounts, lines);
}

// Draws the dates first, sorts them and then plans and saves one journal at a time. If the table
// has rows already, nothing is added.
void DemoDataGenerator::generate_journal_entries()
{
    if (count_rows(db, QStringLiteral("journal_entries")) > 0)
        return;
    const SampleJournalPlanner planner(db);
    if (!planner.can_plan()) {
        console::print(QStringLiteral("Warning: No suitable chart of accounts found. Skipping journal entry generation."));
        return;
    }
    // In date order, so that what a journal may take from an account (depreciation from a net
    // book value, a reallocation from an expense) is what stands there on its day.
    QVector<QDate> dates;
    for (int i = 1; i <= num_journal_entries; ++i)
        dates.append(_random_day());
    std::sort(dates.begin(), dates.end());
    const QString line_sql = QStringLiteral(
        "INSERT INTO journal_entry_lines (journal_entry_id, account_code, debit, credit, description) VALUES (?, ?, ?, ?, ?)");
    for (int i = 1; i <= dates.size(); ++i) {
        const QString date = date_to_text(dates.at(i - 1));
        // The kind and the amount are drawn before planning, so both are fixed before the planner
        // makes its own draws for accounts.
        const JournalKind& kind = journal_kinds[random_.bounded(static_cast<quint32>(std::size(journal_kinds)))];
        const double amount = round_money(demo_draws::amount(random_, 100, 5000));
        const std::optional<SampleJournal> journal = planner.plan(random_, kind.kind, amount, date);
        if (!journal)
            continue;
        // Each journal is saved on its own before the next is planned, so the next balance check
        // includes it. The header and both lines share the transaction, so an entry with only one
        // side is not committed.
        TransactionScope scope(db);
        const qint64 id = db.execute_return_id(
            QStringLiteral("INSERT INTO journal_entries (entry_date, reference, description) VALUES (?, ?, ?)"),
            {date, QString(QLatin1Char('J') + three_digits(i)), journal->description});
        db.execute(line_sql, {id, journal->debit, journal->amount, 0.0, journal->description});
        db.execute(line_sql, {id, journal->credit, 0.0, journal->amount, journal->description});
        scope.commit();
    }
}

// Makes the same number of invoices for each customer, with lines and ledger journal, and notes
// the ones to be paid for generate_sales_receipts. It does not look for existing invoices, so
// another run adds more.
void DemoDataGenerator::generate_sales_invoices()
{
    const Records customers = db.query(QStringLiteral("SELECT id, IFNULL(currency, '') AS currency FROM customers ORDER BY id"));
    if (customers.isEmpty()) {
        console::print(QStringLiteral("WARNING: No customers found. Cannot generate sales invoices."));
        return;
    }
    // Called only for its exception: without a debtors account the step stops here, before an
    // invoice is saved.
    _debtors_account();
    const QString home = home_currency(db);
    const QStringList revenues = _revenue_accounts();
    // One income account serves every invoice line, unlike the bills, which draw a cost account
    // for each line.
    const QString revenue = revenues.isEmpty() ? QStringLiteral("4000") : revenues.first();
    for (const Record& customer : customers) {
        // Every document is in its party's currency.
        const QString currency = party_currency(customer, home);
        for (int i = 0; i < invoices_per_customer; ++i) {
            // One transaction per invoice covers number, header, lines and journal. An exception
            // leaves the scope without a commit, while the invoices before it stay saved.
            TransactionScope scope(db);
            const QString number = NumberingHelper::generate_next_number(db, QStringLiteral("invoice"));
            const QDate date = _random_day();
            const QDate due = date.addDays(30);
            const double subtotal = round_money(demo_draws::amount(random_, 500, 5000));
            // About seven invoices in ten are marked to be paid. The rest stay open and give the
            // credit notes something to work on.
            const bool paid = demo_draws::chance(random_) > 0.3;
            const QVector<SplitLine> lines =
                demo_draws::split_subtotal(random_, subtotal, demo_draws::whole(random_, 1, 5), 50, 0.5, 10);
            // The stored totals are added up from the lines and not taken from the drawn subtotal,
            // so the header agrees with its lines even where splitting and rounding moved the sum.
            // No tax is added: subtotal and total are the same figure.
            const double total = document_total(lines);
            // Posted and open; the receipt step settles the ones drawn as paid, and the status
            // follows from what stands against each.
            const qint64 invoice_id = db.execute_return_id(
                QStringLiteral("INSERT INTO sales_invoices (invoice_number, customer_id, invoice_date, due_date, subtotal, "
                               "total, currency, status) VALUES (?, ?, ?, ?, ?, ?, ?, 'Outstanding')"),
                {number, customer.value(QStringLiteral("id")), date_to_text(date), date_to_text(due), total, total,
                 currency});
            QStringList descriptions;
            for (int k = 1; k <= lines.size(); ++k)
                descriptions.append(QStringLiteral("Product/Service %1").arg(k));
            insert_document_lines(db, QStringLiteral("sales_invoice_lines"), QStringLiteral("invoice_id"), invoice_id,
                                  lines, descriptions, QStringList(QVector<QString>(lines.size(), revenue).toList()));
            // Written after the header and lines, at the rate for the invoice's own date and
            // currency.
            sales::write_invoice_journal(db, invoice_id,
                                         sales::invoice_posting_rate(db, currency, QVariant(), date_to_text(date)));
            scope.commit();
            // Noted only after the commit, so the list never holds the id of an invoice that was
            // not saved.
            if (paid)
                invoices_to_settle_.append(invoice_id);
        }
    }
}

// Finds the bank account a receipt or payment goes through. It prefers the lowest id in the
// document's currency and otherwise takes the first account of all: a euro invoice in a book
// without a euro account is settled through the first one.
qint64 DemoDataGenerator::_settlement_bank_account(const QString& currency)
{
    const Records first = db.query(QStringLiteral("SELECT id FROM bank_accounts ORDER BY id LIMIT 1"));
    // Happens when the run was asked for no bank accounts and the database has none. One is made
    // in pounds so that settlements have somewhere to go; the next call finds it.
    if (first.isEmpty()) {
        BankAccountFields fields{QStringLiteral("Main Bank Account"), QStringLiteral("12345678"),
                                 QStringLiteral("Demo Bank"), gbp};
        const BankAccountOutcome outcome = add_bank_account(db, fields);
        if (!outcome.ok)
            throw std::runtime_error(outcome.message.toStdString());
        return outcome.account_id;
    }
    // Repeated here because a settlement posts to the bank account's chart code, and accounts that
    // were already in the database may lack one.
    auto_assign_missing_coa_codes(db);
    // Money in a currency goes to an account in that currency when the business keeps one.
    const Records same = db.query(
        QStringLiteral("SELECT id FROM bank_accounts WHERE IFNULL(NULLIF(currency, ''), ?) = ? ORDER BY id LIMIT 1"),
        {home_currency(db), currency});
    return (same.isEmpty() ? first : same).first().value(QStringLiteral("id")).toLongLong();
}

void DemoDataGenerator::generate_sales_receipts()
{
    if (invoices_to_settle_.isEmpty())
        return;
    const QDate end = _end();
    // Takes the list and leaves the member empty, so calling the step again does not pay the same
    // invoices twice. If one receipt fails, the ids after it are dropped as well.
    for (const qint64 invoice_id : std::exchange(invoices_to_settle_, {})) {
        const Record invoice = db.query(QStringLiteral("SELECT invoice_date, total, IFNULL(NULLIF(currency, ''), ?) AS "
                                                       "currency FROM sales_invoices WHERE id = ?"),
                                        {home_currency(db), invoice_id})
                                   .first();
        sales::InvoiceReceiptInput input;
        input.invoice_id = invoice_id;
        input.bank_account_id = _settlement_bank_account(invoice.value(QStringLiteral("currency")).toString());
        // Never after the last day of the book, nor before the invoice.
        const QDate issued = date_from_text(invoice.value(QStringLiteral("invoice_date")).toString());
        const QDate paid = issued.addDays(demo_draws::whole(random_, 1, 30));
        // For example, an invoice of 20 December drawn to be paid after 25 days would fall on 14
        // January; with a book ending on 31 December the receipt is dated 31 December. The outer
        // max keeps the invoice date if that is later than the end.
        input.date_text = date_to_display_text(std::max(issued, std::min(paid, end)));
        // The whole total is received, in the invoice's own currency, so no part payments arise
        // here.
        input.amount = invoice.value(QStringLiteral("total")).toDouble();
        input.method = QStringLiteral("Bank Transfer");
        const sales::InvoiceReceiptResult result = sales::record_invoice_receipt(db, input);
        if (!result.ok)
            throw std::runtime_error(result.refusal.text.toStdString());
    }
}

// The purchase counterpart of the invoices: one transaction for each bill, and the paid ones noted
// for generate_purchase_payments. The creditors account is checked before the first bill.
void DemoDataGenerator::generate_purchase_bills()
{
    const Records suppliers = db.query(QStringLiteral("SELECT id, IFNULL(currency, '') AS currency FROM suppliers ORDER BY id"));
    if (suppliers.isEmpty()) {
        console::print(QStringLiteral("WARNING: No suppliers found. Cannot generate purchase bills."));
        return;
    }
    _creditors_account();
    const QString home = home_currency(db);
    QStringList expenses = demo_draws::purchase_cost_accounts(db);
    // The wide expense list is used only if no purchase cost account exists, and the fixed code
    // only if that is empty too, so the draw for each line always has a choice.
    if (expenses.isEmpty())
        expenses = _expense_accounts();
    if (expenses.isEmpty())
        expenses = QStringList{QStringLiteral("1503")};
    for (const Record& supplier : suppliers) {
        const QString currency = party_currency(supplier, home);
        for (int i = 0; i < bills_per_supplier; ++i) {
            TransactionScope scope(db);
            const QString number = NumberingHelper::generate_next_number(db, QStringLiteral("bill"));
            const QDate date = _random_day();
            const QDate due = date.addDays(30);
            const double subtotal = round_money(demo_draws::amount(random_, 100, 2000));
            // About six bills in ten are paid, a smaller share than for invoices.
            const bool paid = demo_draws::chance(random_) > 0.4;
            const QVector<SplitLine> lines =
                demo_draws::split_subtotal(random_, subtotal, demo_draws::whole(random_, 1, 3), 20, 0.6, 5);
            const double total = document_total(lines);
            const qint64 bill_id = db.execute_return_id(
                QStringLiteral("INSERT INTO purchase_bills (bill_number, supplier_id, bill_date, due_date, subtotal, "
                               "total, currency, status) VALUES (?, ?, ?, ?, ?, ?, ?, 'Outstanding')"),
                {number, supplier.value(QStringLiteral("id")), date_to_text(date), date_to_text(due), total, total,
                 currency});
            QStringList descriptions;
            QStringList accounts;
            for (int k = 1; k <= lines.size(); ++k) {
                descriptions.append(QStringLiteral("Goods/Services %1").arg(k));
                // Drawn for each line, so one bill can be spread over several cost accounts. The
                // list grows with descriptions to stay level with the lines.
                accounts.append(demo_draws::pick(random_, expenses));
            }
            insert_document_lines(db, QStringLiteral("purchase_bill_lines"), QStringLiteral("bill_id"), bill_id, lines,
                                  descriptions, accounts);
            // Receives only the bill's id, so the header and lines must be in the database before
            // this call.
            purchase::write_bill_journal(db, bill_id);
            scope.commit();
            if (paid)
                bills_to_settle_.append(bill_id);
        }
    }
}

void DemoDataGenerator::generate_purchase_payments()
{
    if (bills_to_settle_.isEmpty())
        return;
    const QDate end = _end();
    // Emptied as it is taken, like the list of invoices, so a bill is not paid a second time by
    // another call.
    for (const qint64 bill_id : std::exchange(bills_to_settle_, {})) {
        const Record bill = db.query(QStringLiteral("SELECT bill_date, total, IFNULL(NULLIF(currency, ''), ?) AS currency "
                                                    "FROM purchase_bills WHERE id = ?"),
                                     {home_currency(db), bill_id})
                                .first();
        purchase::BillPaymentInput input;
        input.bill_id = bill_id;
        input.bank_account_id = _settlement_bank_account(bill.value(QStringLiteral("currency")).toString());
        const QDate issued = date_from_text(bill.value(QStringLiteral("bill_date")).toString());
        const QDate paid = issued.addDays(demo_draws::whole(random_, 1, 30));
        // Kept between the bill's date and the end of the book by the same rule as the receipts: a
        // payment drawn past the end is moved back to the last day.
        input.date_text = date_to_display_text(std::max(issued, std::min(paid, end)));
        input.amount = bill.value(QStringLiteral("total")).toDouble();
        input.method = QStringLiteral("Bank Transfer");
        const purchase::PaymentOutcome outcome = purchase::record_bill_payment(db, input);
        if (!outcome.ok)
            throw std::runtime_error(outcome.message.text.toStdString());
    }
}

// Estimates are offers, so no journal is written and nothing is noted for settlement. The status
// is drawn at random and has no effect on the ledger. Without customers the step simply makes
// none.
void DemoDataGenerator::generate_sales_estimates()
{
    const Records customers = db.query(QStringLiteral("SELECT id, IFNULL(currency, '') AS currency FROM customers ORDER BY id"));
    const QVector<ActiveItem> items = active_items(db);
    const QString home = home_currency(db);
    const QStringList revenues = _revenue_accounts();
    static const QStringList statuses = {QStringLiteral("Draft"), QStringLiteral("Sent"), QStringLiteral("Accepted"),
                                         QStringLiteral("Rejected"), QStringLiteral("Expired")};
    for (const Record& customer : customers) {
        const int count = demo_draws::whole(random_, 2, 3);
        for (int i = 0; i < count; ++i) {
            TransactionScope scope(db);
            const QString number = NumberingHelper::generate_next_number(db, QStringLiteral("estimate"));
            const QDate date = _random_day();
            const double subtotal = round_money(demo_draws::amount(random_, 500, 3000));
            const QString status = demo_draws::pick(random_, statuses);
            const QVector<SplitLine> lines =
                demo_draws::split_subtotal(random_, subtotal, demo_draws::whole(random_, 1, 4), 50, 0.5, 5);
            const double total = document_total(lines);
            const qint64 estimate_id = db.execute_return_id(
                QStringLiteral("INSERT INTO sales_estimates (estimate_number, customer_id, estimate_date, expiry_date, "
                               "subtotal, total, currency, status) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                {number, customer.value(QStringLiteral("id")), date_to_text(date), date_to_text(date.addDays(30)),
                 total, total, party_currency(customer, home), status});
            QStringList descriptions;
            QStringList accounts;
            for (int k = 1; k <= lines.size(); ++k) {
                // With no active items the lines get a numbered text and a fixed account, and no
                // draw is made.
                if (items.isEmpty()) {
                    descriptions.append(QStringLiteral("Service %1").arg(k));
                    accounts.append(QStringLiteral("4000"));
                    continue;
                }
                // The item supplies only its name and account; quantity and price come from the
                // split, not from the catalogue. Its account is kept if it is an income account,
                // or if the chart has none to compare with. Otherwise the first income account is
                // used, and an empty code becomes "4000" only when no income account exists.
                const ActiveItem& item = demo_draws::pick(random_, items);
                descriptions.append(item.name);
                // A sale goes to an income account, whatever else an item points at.
                accounts.append(revenues.contains(item.account_code) || revenues.isEmpty()
                                    ? (item.account_code.isEmpty() ? QStringLiteral("4000") : item.account_code)
                                    : revenues.first());
            }
            insert_document_lines(db, QStringLiteral("sales_estimate_lines"), QStringLiteral("estimate_id"),
                                  estimate_id, lines, descriptions, accounts);
            scope.commit();
        }
    }
}

// Runs after the receipts, so that open balances show which invoices are still unpaid. Each note
// is saved, applied to its invoice and followed by a status update in one transaction.
void DemoDataGenerator::generate_credit_notes()
{
    const Records first_ten = db.query(QStringLiteral("SELECT id FROM sales_invoices ORDER BY id LIMIT 10"));
    // One note for each full five invoices among the first ten: 4 invoices give none, 5 to 9 give
    // one, 10 or more give two.
    const int count = static_cast<int>(first_ten.size()) / 5;
    if (count == 0)
        return;
    const QVector<ActiveItem> items = active_items(db);
    const QDate end = _end();
    const QStringList revenues = _revenue_accounts();
    // A note goes only on an invoice whose open balance covers it: never on one already paid.
    int made = 0;
    // Goes through all invoices and not only the ten counted above, since those may be paid
    // already. The inner query takes the account of the invoice's first line, the one with the
    // lowest id.
    for (const Record& invoice : db.query(QStringLiteral(
             "SELECT id, customer_id, invoice_date, total, IFNULL(NULLIF(currency, ''), ?) AS currency, "
             "(SELECT account_code FROM sales_invoice_lines l WHERE l.invoice_id = i.id ORDER BY l.id LIMIT 1) AS account "
             "FROM sales_invoices i ORDER BY id"),
             {home_currency(db)})) {
        if (made == count)
            break;
        const qint64 invoice_id = invoice.value(QStringLiteral("id")).toLongLong();
        const double open = round_money(sales::load_invoice_settlement(db, invoice_id).balance());
        // A balance of a penny or less counts as settled. The tiny extra absorbs the rounding of
        // doubles, so 0.01 is skipped for certain and 0.02 goes on.
        if (open <= 0.01 + 1e-9)
            continue;
        TransactionScope scope(db);
        const QString number = NumberingHelper::generate_next_number(db, QStringLiteral("credit_note"));
        // Between a tenth and a half of the invoice, but never more than is open: a draw of 0.25
        // on a total of 1,000.00 gives 250.00, or 200.00 if only 200.00 is left.
        const double amount = std::min(
            open, round_money(invoice.value(QStringLiteral("total")).toDouble() * demo_draws::amount(random_, 0.1, 0.5)));
        // Drawn from the invoice's own date onwards, so a note is not dated before the sale it
        // corrects.
        const QDate date = demo_draws::day(random_, date_from_text(invoice.value(QStringLiteral("invoice_date")).toString()),
                                           end);
        const qint64 note_id = db.execute_return_id(
            QStringLiteral("INSERT INTO sales_credit_notes (credit_note_number, invoice_id, customer_id, "
                           "credit_note_date, subtotal, total, currency, status) VALUES (?, ?, ?, ?, ?, ?, ?, 'Draft')"),
            {number, invoice_id, invoice.value(QStringLiteral("customer_id")), date_to_text(date), amount, amount,
             invoice.value(QStringLiteral("currency"))});
        // The note takes back what the invoice credited: its income account.
        QString description = QStringLiteral("Return/Refund");
        if (!items.isEmpty())
            description = QStringLiteral("Return/Refund: ") + demo_draws::pick(random_, items).name;
        QString account = invoice.value(QStringLiteral("account")).toString();
        // Needed only if the invoice has no lines or its first line has no account.
        if (account.isEmpty())
            account = revenues.isEmpty() ? QStringLiteral("4000") : revenues.first();
        // A single line with quantity 1 and the whole amount as its price, so the line equals the
        // note's total without further rounding.
        insert_document_lines(db, QStringLiteral("sales_credit_note_lines"), QStringLiteral("credit_note_id"), note_id,
                              {SplitLine{1, amount, amount}}, {description}, {account});
        const sales::CreditNoteOutcome applied = sales::apply_credit_note_to_invoice(db, note_id, invoice_id);
        // An application that changed nothing stops the run before the commit, so an unapplied
        // note is not saved.
        if (!applied.changed)
            throw std::runtime_error(applied.message.text.toStdString());
        // Comes after the application, because the status depends on the balance the note has just
        // reduced.
        sales::update_invoice_status(db, invoice_id, sales::InvoiceStatusRule::Full);
        scope.commit();
        ++made;
    }
}

// Orders are not posted: there is no journal and no settlement, and the status is only a random
// label. Each supplier gets two or three, expected 14 days after the order date.
void DemoDataGenerator::generate_purchase_orders()
{
    const Records suppliers = db.query(QStringLiteral("SELECT id, IFNULL(currency, '') AS currency FROM suppliers ORDER BY id"));
    const QVector<ActiveItem> items = active_items(db);
    const QString home = home_currency(db);
    // An order is a purchase: its lines go to cost accounts, never to an item's income account.
    QStringList costs = demo_draws::purchase_cost_accounts(db);
    if (costs.isEmpty())
        costs = _expense_accounts();
    if (costs.isEmpty())
        costs = QStringList{QStringLiteral("6000")};
    static const QStringList statuses = {QStringLiteral("Draft"), QStringLiteral("Sent"), QStringLiteral("Confirmed"),
                                         QStringLiteral("Received"), QStringLiteral("Cancelled")};
    for (const Record& supplier : suppliers) {
        const int count = demo_draws::whole(random_, 2, 3);
        for (int i = 0; i < count; ++i) {
            TransactionScope scope(db);
            const QString number = NumberingHelper::generate_next_number(db, QStringLiteral("purchase_order"));
            const QDate date = _random_day();
            const double subtotal = round_money(demo_draws::amount(random_, 200, 1500));
            const QString status = demo_draws::pick(random_, statuses);
            const QVector<SplitLine> lines =
                demo_draws::split_subtotal(random_, subtotal, demo_draws::whole(random_, 1, 3), 20, 0.6, 5);
            const double total = document_total(lines);
            const qint64 order_id = db.execute_return_id(
                QStringLiteral("INSERT INTO purchase_orders (po_number, supplier_id, po_date, expected_date, subtotal, "
                               "total, currency, status) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                {number, supplier.value(QStringLiteral("id")), date_to_text(date), date_to_text(date.addDays(14)),
                 total, total, party_currency(supplier, home), status});
            QStringList descriptions;
            QStringList accounts;
            QVector<QVariant> item_ids;
            for (int k = 1; k <= lines.size(); ++k) {
                accounts.append(demo_draws::pick(random_, costs));
                // Both branches add exactly one entry to each list. The null id keeps item_ids as
                // long as the lines, so insert_document_lines still writes the item column and
                // stores NULL in it.
                if (items.isEmpty()) {
                    descriptions.append(QStringLiteral("Goods/Services %1").arg(k));
                    item_ids.append(QVariant());
                    continue;
                }
                const ActiveItem& item = demo_draws::pick(random_, items);
                descriptions.append(item.name);
                item_ids.append(item.id);
            }
            insert_document_lines(db, QStringLiteral("purchase_order_lines"), QStringLiteral("po_id"), order_id, lines,
                                  descriptions, accounts, item_ids);
            scope.commit();
        }
    }
}

// The purchase counterpart of the credit notes, run after the payments so that only bills with
// something still open are used. The count, one for each full five bills among the first ten, is
// worked out in the same way.
void DemoDataGenerator::generate_debit_notes()
{
    const Records first_ten = db.query(QStringLiteral("SELECT id FROM purchase_bills ORDER BY id LIMIT 10"));
    const int count = static_cast<int>(first_ten.size()) / 5;
    if (count == 0)
        return;
    const QVector<ActiveItem> items = active_items(db);
    const QDate end = _end();
    // A fallback only: the note normally uses the account of the bill's own first line.
    const QStringList costs = demo_draws::purchase_cost_accounts(db);
    int made = 0;
    for (const Record& bill : db.query(QStringLiteral(
             "SELECT id, supplier_id, bill_date, total, IFNULL(NULLIF(currency, ''), ?) AS currency, "
             "(SELECT account_code FROM purchase_bill_lines l WHERE l.bill_id = b.id ORDER BY l.id LIMIT 1) AS account "
             "FROM purchase_bills b ORDER BY id"),
             {home_currency(db)})) {
        if (made == count)
            break;
        const qint64 bill_id = bill.value(QStringLiteral("id")).toLongLong();
        const double open = round_money(purchase::load_bill_settlement(db, bill_id).balance());
        // The same limit of one penny as for invoices, so a paid bill gets no note.
        if (open <= 0.01 + 1e-9)
            continue;
        TransactionScope scope(db);
        const QString number = NumberingHelper::generate_next_number(db, QStringLiteral("debit_note"));
        // A tenth to four tenths of the bill, cut to what is open: a draw of 0.3 on 600.00 gives
        // 180.00, but only 150.00 if that is all that remains.
        const double amount =
            std::min(open, round_money(bill.value(QStringLiteral("total")).toDouble() * demo_draws::amount(random_, 0.1, 0.4)));
        const QDate date = demo_draws::day(random_, date_from_text(bill.value(QStringLiteral("bill_date")).toString()), end);
        const qint64 note_id = db.execute_return_id(
            QStringLiteral("INSERT INTO purchase_debit_notes (debit_note_number, bill_id, supplier_id, debit_note_date, "
                           "subtotal, total, currency, status) VALUES (?, ?, ?, ?, ?, ?, ?, 'Draft')"),
            {number, bill_id, bill.value(QStringLiteral("supplier_id")), date_to_text(date), amount, amount,
             bill.value(QStringLiteral("currency"))});
        // The note takes back what the bill cost: its cost account, never an income account.
        QString description = QStringLiteral("Adjustment/Return");
        if (!items.isEmpty())
            description = QStringLiteral("Adjustment/Return: ") + demo_draws::pick(random_, items).name;
        QString account = bill.value(QStringLiteral("account")).toString();
        if (account.isEmpty())
            account = costs.isEmpty() ? QStringLiteral("6000") : costs.first();
        insert_document_lines(db, QStringLiteral("purchase_debit_note_lines"), QStringLiteral("debit_note_id"), note_id,
                              {SplitLine{1, amount, amount}}, {description}, {account});
        // Receives only the note's id and not the bill's, so the bill_id stored in the header
        // above is what links the two.
        const purchase::DebitNoteApplication applied = purchase::apply_debit_note_to_bill(db, note_id);
        if (!applied.ok)
            throw std::runtime_error(applied.message.text.toStdString());
        purchase::update_bill_status(db, bill_id, purchase::BillStatusRule::Full);
        scope.commit();
        // Counts only notes that were saved and applied; bills that were passed over do not use up
        // the count.
        ++made;
    }
}
