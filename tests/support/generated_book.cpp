#include "support/generated_book.h"

#include "storage/database.h"
#include "core/dates.h"
#include "storage/money.h"

#include <QRandomGenerator>
#include <QStringList>
#include <QVariantList>
#include <QVector>

#include <algorithm>

namespace testing_support {

namespace {

struct JournalLine {
    QString code;
    double debit;
    double credit;
    QString description;
};

class BookWriter {
public:
    BookWriter(DatabaseService& db, const GeneratedBookShape& shape)
        : db_(db), shape_(shape), random_(shape.seed), days_(static_cast<int>(shape.first_day.daysTo(shape.last_day)) + 1)
    {
    }

    GeneratedBookCounts write();

private:
    enum class Kind { Invoice, Bill, Receipt, Payment, Transfer, Manual };

    // Kinds in a fixed cycle of twenty: 6 invoices, 5 bills, 3 receipts, 2 payments, 3 manual
    // journals and a transfer.
    static Kind kind_of(int index)
    {
        static const Kind cycle[20] = {Kind::Invoice, Kind::Bill,   Kind::Receipt, Kind::Invoice, Kind::Manual,
                                       Kind::Bill,    Kind::Payment, Kind::Invoice, Kind::Receipt, Kind::Bill,
                                       Kind::Manual,  Kind::Invoice, Kind::Payment, Kind::Bill,    Kind::Invoice,
                                       Kind::Receipt, Kind::Manual,  Kind::Bill,    Kind::Invoice, Kind::Transfer};
        return cycle[index % 20];
    }
    static int bank_lines_of(Kind kind)
    {
        return kind == Kind::Receipt || kind == Kind::Payment ? 1 : kind == Kind::Transfer ? 2 : 0;
    }
    static bool has_bulk_receipt(int receipt_index) { return receipt_index % 8 == 7; }

    QString day(int offset) const { return date_to_text(shape_.first_day.addDays(offset)); }
    double money(int max_pounds) { return random_.bounded(1, max_pounds * 100) / 100.0; }
    double dollar_rate(int offset) const { return rates_.at(offset); }
    const QString& pick(const QStringList& codes) { return codes.at(random_.bounded(codes.size())); }

    qint64 add_journal(const QString& date, const QString& reference, const QString& description,
                       const QVector<JournalLine>& lines, bool system = false, bool year_end = false);
    void add_bank_line(qint64 account, const QString& date, const QString& description, double amount,
                       const QString& nominal);
    void add_closing(int offset);
    void add_sale(int offset, int number);
    void add_bill(int offset, int number);
    void add_receipt(int offset, int number);
    void add_payment(int offset, int number);
    void add_transfer(int offset, int number);
    void add_manual(int offset, int number);
    void add_plain_bank_line(int offset, int number);
    // The documents behind the journals (shape.documents); the random draws stay the journals'.
    void add_parties();
    void add_invoice_document(const QString& number, const QString& date, const QVector<JournalLine>& lines);
    void add_bill_document(const QString& number, const QString& date, const QVector<JournalLine>& lines);
    void add_receipt_document(const QString& number, const QString& date, double amount, qint64 bank);
    void add_payment_document(const QString& number, const QString& date, double amount, qint64 bank);
    qint64 party_of(int number, int parties) const { return 1 + number % parties; }

    DatabaseService& db_;
    GeneratedBookShape shape_;
    QRandomGenerator random_;
    int days_;
    QVector<double> rates_;
    qint64 pounds_ = 0;
    qint64 dollars_ = 0;
    qint64 savings_ = 0;
    GeneratedBookCounts counts_;
    int receipts_ = 0;
    qint64 last_invoice_ = 0;
    qint64 last_bill_ = 0;
    qint64 documents_written_ = 0;
    static constexpr int kCustomers = 200;
    static constexpr int kSuppliers = 100;

    const QStringList income_ = {"1000", "1010", "1100", "1200"};
    const QStringList costs_ = {"1500", "1510", "1520", "2000", "2030", "2040", "2050", "2100",
                                "2120", "2500", "3000", "3010"};
    const QStringList anything_ = {"1000", "1300", "1500", "2000", "2030", "2044", "2200", "3000",
                                   "3500", "4030", "4530", "5500", "5510", "6000", "6020", "6040",
                                   "6500", "7000", "7040"};
    const QStringList plain_nominals_ = {"1000", "1300", "2000", "2030", "2040", "2060", "2110",
                                         "3000", "3030", "6040", "6200", "7040"};
};

qint64 BookWriter::add_journal(const QString& date, const QString& reference, const QString& description,
                               const QVector<JournalLine>& lines, bool system, bool year_end)
{
    const qint64 id = db_.execute_return_id(
        QStringLiteral("INSERT INTO journal_entries (entry_date, reference, description, is_system, is_year_end) "
                       "VALUES (?, ?, ?, ?, ?)"),
        {date, reference, description, system ? 1 : 0, year_end ? 1 : 0});
    for (const JournalLine& line : lines) {
        db_.execute(QStringLiteral("INSERT INTO journal_entry_lines (journal_entry_id, account_code, debit, credit, "
                                   "description) VALUES (?, ?, ?, ?, ?)"),
                    {id, line.code, line.debit, line.credit, line.description});
    }
    ++counts_.journals;
    counts_.journal_lines += lines.size();
    return id;
}

void BookWriter::add_bank_line(qint64 account, const QString& date, const QString& description, double amount,
                               const QString& nominal)
{
    db_.execute(QStringLiteral("INSERT INTO bank_transactions (bank_account_id, transaction_date, description, "
                               "amount, nominal_code) VALUES (?, ?, ?, ?, ?)"),
                {account, date, description, amount, nominal});
    ++counts_.bank_lines;
    counts_.dollar_bank_lines += account == dollars_;
}

void BookWriter::add_sale(int offset, int number)
{
    const QString reference = QStringLiteral("INV-%1").arg(number, 5, 10, QLatin1Char('0'));
    QVector<JournalLine> lines = {{QStringLiteral("5500"), 0.0, 0.0, reference}};
    const int count = 1 + random_.bounded(6);
    for (int i = 0; i < count; ++i) {
        const double amount = money(3000);
        lines[0].debit += amount;
        lines.append({pick(income_), 0.0, amount, QStringLiteral("Item %1").arg(i + 1)});
    }
    lines[0].debit = round_money(lines[0].debit);
    add_journal(day(offset), reference, QStringLiteral("[System] Sales Invoice ") + reference, lines, true);
    if (shape_.documents)
        add_invoice_document(reference, day(offset), lines);
}

void BookWriter::add_bill(int offset, int number)
{
    const QString reference = QStringLiteral("BILL%1").arg(number, 6, 10, QLatin1Char('0'));
    QVector<JournalLine> lines;
    double total = 0.0;
    const int count = 1 + random_.bounded(6);
    for (int i = 0; i < count; ++i) {
        const double amount = money(2000);
        total += amount;
        lines.append({pick(costs_), amount, 0.0, QStringLiteral("Cost %1").arg(i + 1)});
    }
    lines.append({QStringLiteral("6000"), 0.0, round_money(total), reference});
    add_journal(day(offset), reference, QStringLiteral("[System] Purchase Bill ") + reference, lines, true);
    if (shape_.documents)
        add_bill_document(reference, day(offset), lines);
}

void BookWriter::add_receipt(int offset, int number)
{
    const QString receipt = QStringLiteral("RCP-%1").arg(number, 5, 10, QLatin1Char('0'));
    const QString date = day(offset);
    const bool in_dollars = random_.bounded(3) == 0;
    const double amount = money(4000);
    QVector<JournalLine> lines;
    if (in_dollars) {
        // Posted at the invoice's rate, banked at the day's: the difference goes to 2044.
        const double at_invoice = round_money(amount * (dollar_rate(offset) + 0.02));
        const double banked = round_money(amount * dollar_rate(offset));
        lines = {{GeneratedBookCodes::dollar_bank(), banked, 0.0, receipt},
                 {QStringLiteral("5500"), 0.0, at_invoice, receipt}};
        lines.append({QStringLiteral("2044"), round_money(at_invoice - banked), 0.0,
                      QStringLiteral("FX Loss on Receipt ") + receipt});
    } else {
        lines = {{GeneratedBookCodes::pound_bank(), amount, 0.0, receipt}, {QStringLiteral("5500"), 0.0, amount, receipt}};
    }
    add_journal(date, QStringLiteral("RCP-") + receipt, QStringLiteral("Receipt ") + receipt, lines);
    if (shape_.documents)
        add_receipt_document(receipt, date, amount, in_dollars ? dollars_ : pounds_);
    add_bank_line(in_dollars ? dollars_ : pounds_, date,
                  QStringLiteral("Receipt %1 - Invoice INV-%2").arg(receipt).arg(number, 5, 10, QLatin1Char('0')),
                  amount, QStringLiteral("5500"));
    ++counts_.covered_bank_lines;
    // Every eighth receipt has a bulk receipt beside it: a bank line without a journal of its own.
    if (has_bulk_receipt(receipts_++)) {
        add_bank_line(pounds_, date,
                      QStringLiteral("Receipt RCP-9%1 - Invoice INV-9%1").arg(number, 5, 10, QLatin1Char('0')),
                      money(1500), QStringLiteral("5500"));
    }
}

void BookWriter::add_payment(int offset, int number)
{
    const QString payment = QStringLiteral("PAY-%1").arg(number, 5, 10, QLatin1Char('0'));
    const QString date = day(offset);
    const bool in_dollars = random_.bounded(3) == 0;
    const double amount = money(3000);
    const QString bank = in_dollars ? GeneratedBookCodes::dollar_bank() : GeneratedBookCodes::pound_bank();
    const double home = in_dollars ? round_money(amount * dollar_rate(offset)) : amount;
    add_journal(date, QStringLiteral("PAY-") + payment, QStringLiteral("Payment ") + payment,
                {{QStringLiteral("6000"), home, 0.0, payment}, {bank, 0.0, home, payment}});
    if (shape_.documents)
        add_payment_document(payment, date, amount, in_dollars ? dollars_ : pounds_);
    add_bank_line(in_dollars ? dollars_ : pounds_, date,
                  QStringLiteral("Payment %1 - Bill BILL%2").arg(payment).arg(number, 6, 10, QLatin1Char('0')),
                  -amount, QStringLiteral("6000"));
    ++counts_.covered_bank_lines;
}

void BookWriter::add_transfer(int offset, int number)
{
    const QString date = day(offset);
    const double amount = money(5000);
    add_journal(date, QStringLiteral("TRF-%1%2").arg(date.left(4)).arg(number, 10, 10, QLatin1Char('0')),
                QStringLiteral("Transfer to savings"),
                {{GeneratedBookCodes::savings_bank(), amount, 0.0, QStringLiteral("Transfer in")},
                 {GeneratedBookCodes::pound_bank(), 0.0, amount, QStringLiteral("Transfer out")}});
    add_bank_line(pounds_, date, QStringLiteral("Transfer to savings"), -amount, QStringLiteral("5001"));
    add_bank_line(savings_, date, QStringLiteral("Transfer from current"), amount, QStringLiteral("5001"));
}

void BookWriter::add_manual(int offset, int number)
{
    QVector<JournalLine> lines;
    const int count = 3 + random_.bounded(7);
    double balance = 0.0;
    for (int i = 0; i + 1 < count; ++i) {
        const double amount = money(1500);
        const bool debit = random_.bounded(2) == 0;
        balance += debit ? amount : -amount;
        lines.append({pick(anything_), debit ? amount : 0.0, debit ? 0.0 : amount, QString()});
    }
    balance = round_money(balance);
    lines.append({pick(anything_), balance < 0 ? -balance : 0.0, balance > 0 ? balance : 0.0,
                  QStringLiteral("Balancing line")});
    add_journal(day(offset), QStringLiteral("JNL-%1").arg(number), QStringLiteral("Adjustment %1").arg(number),
                lines);
}

void BookWriter::add_plain_bank_line(int offset, int number)
{
    const bool in_dollars = number % 3 != 2;  // with the receipts and payments, a third in dollars
    const double amount = (random_.bounded(3) == 0 ? 1 : -1) * money(800);
    // Staff payments name no document: any supplier payment of the day on the bank covers them.
    const QString description = number % 40 == 0 ? QStringLiteral("Payment to staff %1").arg(number)
                                                 : QStringLiteral("Bank line %1").arg(number);
    add_bank_line(in_dollars ? dollars_ : pounds_, day(offset), description, amount, pick(plain_nominals_));
}

void BookWriter::add_closing(int offset)
{
    // Flagged as the closing journal, so the trial balance never counts it.
    add_journal(day(offset), QStringLiteral("YEAR-END-CLOSING"),
                QStringLiteral("Year-End Closing for ") + day(offset),
                {{QStringLiteral("1000"), 1000.0, 0.0, QString()}, {QStringLiteral("7001"), 0.0, 1000.0, QString()}},
                true, true);
}

void BookWriter::add_parties()
{
    for (int i = 0; i < kCustomers; ++i)
        db_.execute(QStringLiteral("INSERT INTO customers (code, name, email) VALUES (?, ?, ?)"),
                    {QStringLiteral("C%1").arg(i + 1, 4, 10, QLatin1Char('0')), QStringLiteral("Customer %1 Ltd").arg(i + 1),
                     QStringLiteral("accounts%1@example.com").arg(i + 1)});
    for (int i = 0; i < kSuppliers; ++i)
        db_.execute(QStringLiteral("INSERT INTO suppliers (code, name, email) VALUES (?, ?, ?)"),
                    {QStringLiteral("S%1").arg(i + 1, 4, 10, QLatin1Char('0')), QStringLiteral("Supplier %1 Ltd").arg(i + 1),
                     QStringLiteral("sales%1@example.com").arg(i + 1)});
}

void BookWriter::add_invoice_document(const QString& number, const QString& date, const QVector<JournalLine>& lines)
{
    const double total = lines.first().debit;
    last_invoice_ = db_.execute_return_id(
        QStringLiteral("INSERT INTO sales_invoices (invoice_number, customer_id, invoice_date, due_date, subtotal, total, "
                       "currency, status, exchange_rate) VALUES (?, ?, ?, date(?, '+30 days'), ?, ?, 'GBP', 'Invoiced', 1.0)"),
        {number, party_of(static_cast<int>(documents_written_++), kCustomers), date, date, total, total});
    for (int i = 1; i < lines.size(); ++i)
        db_.execute(QStringLiteral("INSERT INTO sales_invoice_lines (invoice_id, description, quantity, unit_price, total, "
                                   "account_code) VALUES (?, ?, 1, ?, ?, ?)"),
                    {last_invoice_, lines.at(i).description, lines.at(i).credit, lines.at(i).credit, lines.at(i).code});
    ++counts_.invoices;
}

void BookWriter::add_bill_document(const QString& number, const QString& date, const QVector<JournalLine>& lines)
{
    const double total = lines.last().credit;
    last_bill_ = db_.execute_return_id(
        QStringLiteral("INSERT INTO purchase_bills (bill_number, supplier_id, bill_date, due_date, subtotal, total, "
                       "currency, status) VALUES (?, ?, ?, date(?, '+30 days'), ?, ?, 'GBP', 'Outstanding')"),
        {number, party_of(static_cast<int>(documents_written_++), kSuppliers), date, date, total, total});
    for (int i = 0; i + 1 < lines.size(); ++i)
        db_.execute(QStringLiteral("INSERT INTO purchase_bill_lines (bill_id, description, quantity, unit_price, total, "
                                   "account_code) VALUES (?, ?, 1, ?, ?, ?)"),
                    {last_bill_, lines.at(i).description, lines.at(i).debit, lines.at(i).debit, lines.at(i).code});
    ++counts_.bills;
}

void BookWriter::add_receipt_document(const QString& number, const QString& date, double amount, qint64 bank)
{
    if (last_invoice_ == 0)
        return;
    db_.execute(QStringLiteral("INSERT INTO sales_receipts (receipt_number, invoice_id, customer_id, receipt_date, amount, "
                               "payment_method, currency, bank_account_id) SELECT ?, id, customer_id, ?, ?, "
                               "'Bank Transfer', 'GBP', ? FROM sales_invoices WHERE id = ?"),
                {number, date, amount, bank, last_invoice_});
}

void BookWriter::add_payment_document(const QString& number, const QString& date, double amount, qint64 bank)
{
    if (last_bill_ == 0)
        return;
    db_.execute(QStringLiteral("INSERT INTO purchase_payments (payment_number, bill_id, supplier_id, payment_date, amount, "
                               "payment_method, currency, bank_account_id) SELECT ?, id, supplier_id, ?, ?, "
                               "'Bank Transfer', 'GBP', ? FROM purchase_bills WHERE id = ?"),
                {number, date, amount, bank, last_bill_});
}

GeneratedBookCounts BookWriter::write()
{
    TransactionScope scope(db_);
    if (shape_.documents)
        add_parties();
    for (const auto& [code, name] : {std::make_pair(GeneratedBookCodes::pound_bank(), "Current Account"),
                                     std::make_pair(GeneratedBookCodes::dollar_bank(), "Dollar Account"),
                                     std::make_pair(GeneratedBookCodes::savings_bank(), "Savings Account")}) {
        db_.execute(QStringLiteral("INSERT OR IGNORE INTO chart_of_accounts (code, name, type, category) "
                                   "VALUES (?, ?, 'Asset', 'Bank & Cash')"),
                    {code, QString::fromLatin1(name)});
    }
    db_.execute(QStringLiteral("INSERT OR IGNORE INTO currencies (code, name, country, symbol) "
                               "VALUES ('USD', 'US Dollar', 'United States', '$')"));
    auto add_bank_account = [this](const char* name, const QString& code, const char* currency) {
        return db_.execute_return_id(
            QStringLiteral("INSERT INTO bank_accounts (name, coa_code, currency) VALUES (?, ?, ?)"),
            {QString::fromLatin1(name), code, QString::fromLatin1(currency)});
    };
    pounds_ = add_bank_account("Current Account", GeneratedBookCodes::pound_bank(), "GBP");
    dollars_ = add_bank_account("Dollar Account", GeneratedBookCodes::dollar_bank(), "USD");
    savings_ = add_bank_account("Savings Account", GeneratedBookCodes::savings_bank(), "GBP");

    for (int d = 0; d < days_; ++d) {
        rates_.append(0.7 + random_.bounded(200) / 1000.0);
        db_.execute(QStringLiteral("INSERT INTO exchange_rates (currency_code, rate_to_default, effective_date) "
                                   "VALUES ('USD', ?, ?)"),
                    {rates_.last(), day(d)});
        ++counts_.rates;
    }

    int from_journals = 0;
    for (int i = 0, receipts = 0; i < shape_.journals; ++i) {
        from_journals += bank_lines_of(kind_of(i));
        if (kind_of(i) == Kind::Receipt)
            from_journals += has_bulk_receipt(receipts++);
    }
    const int plain = std::max(0, shape_.bank_lines - from_journals);

    int plain_done = 0;
    int closing_year = shape_.first_day.year();
    for (int i = 0; i < shape_.journals; ++i) {
        // In date order, each a day or two late now and then.
        const int slot = static_cast<int>(static_cast<qint64>(i) * days_ / shape_.journals);
        const int offset = std::max(0, slot - random_.bounded(3));
        const QDate date = shape_.first_day.addDays(offset);
        if (date.year() > closing_year) {
            add_closing(static_cast<int>(shape_.first_day.daysTo(QDate(closing_year, 12, 31))));
            closing_year = date.year();
        }
        switch (kind_of(i)) {
        case Kind::Invoice:
            add_sale(offset, i + 1);
            break;
        case Kind::Bill:
            add_bill(offset, i + 1);
            break;
        case Kind::Receipt:
            add_receipt(offset, i + 1);
            break;
        case Kind::Payment:
            add_payment(offset, i + 1);
            break;
        case Kind::Transfer:
            add_transfer(offset, i + 1);
            break;
        case Kind::Manual:
            add_manual(offset, i + 1);
            break;
        }
        const qint64 due = static_cast<qint64>(i + 1) * plain / shape_.journals;
        while (plain_done < due)
            add_plain_bank_line(offset, plain_done++);
    }
    scope.commit();
    return counts_;
}

}  // namespace

GeneratedBookCounts generate_book(DatabaseService& db, const GeneratedBookShape& shape)
{
    return BookWriter(db, shape).write();
}

}  // namespace testing_support
