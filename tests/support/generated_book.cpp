/*
 * Fills a bookkeeping database with a large made-up book whose journals balance. write first lays
 * down what the rest refers to: parties, accounts and a dollar rate for each day. entries then
 * plans the journals, closings and drafts and sorts them by the day they were entered, and
 * write_entry turns each into rows. Receipts and payments only note the documents they settle, and
 * add_settlements writes those at the end. An entry seeds its own random numbers, so adding or
 * moving a draw inside one changes what follows in that entry but not in the others.
 */
#include "support/generated_book.h"

#include "core/dates.h"
#include "storage/bank_line_totals.h"
#include "storage/bulk_write.h"
#include "storage/database.h"
#include "storage/journal_totals.h"
#include "storage/money.h"

#include <QStringList>
#include <QVariantList>
#include <QVector>

#include <algorithm>
#include <tuple>
#include <utility>
#include <vector>

namespace testing_support {

namespace {

// One line of a posting, with its amount in debit or credit and zero on the other side.
// add_journal does not check that the lines balance, so whoever builds them has to see to it.
struct JournalLine {
    QString code;
    double debit;
    double credit;
    QString description;
};

// The random numbers of one entry of the book, drawn from the seed, a stream and the entry alone
// (splitmix64): an entry comes out the same whatever order the book is written in.
class EntryRandom {
public:
    // The seed fills the upper half of the state, and the stream and index are spread over it by
    // two odd multipliers. Changing a multiplier changes the whole generated book.
    EntryRandom(quint32 seed, quint64 stream, quint64 index)
        : state_((quint64(seed) << 32) ^ (stream * 0x9E3779B97F4A7C15ull) ^ (index * 0xD1B54A32D192ED03ull))
    {
        // Throws the first number away. Without this call the later draws would all move up by one
        // and give a different book.
        next();
    }
    quint64 next()
    {
        // The state moves on by a fixed step and the scrambling below works on the copy z alone.
        // Overflow is part of the method, as unsigned numbers wrap round.
        quint64 z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // From 0 up to `count`, and from `low` up to `high`, the upper bound left out.
    int bounded(int count) { return static_cast<int>(next() % static_cast<quint64>(count)); }
    // bounded(1, 4) gives 1, 2 or 3. The span must be above zero, because the draw is a remainder
    // of a division by it.
    int bounded(int low, int high) { return low + bounded(high - low); }

private:
    quint64 state_;
};

// Streams of random numbers: when an entry was made, what it holds, the day's dollar rate.
enum Stream : quint64 { kWhen = 1, kContent = 2, kRates = 3, kDraftWhen = 4, kDraftContent = 5 };

// One thing the book's user entered: a journal (with the bank lines that go with it), a
// year's closing, or a draft invoice or bill. Written in the order of `entered`.
struct Entry {
    // The numeric order counts: entries sorts by it within a day, so a journal comes before a
    // closing, and the seeds of drafts include it.
    enum Type : quint8 { Journal, Closing, DraftInvoice, DraftBill };
    int entered;  // the day it was entered, as days from the first day
    int offset;   // its own date, the same way
    // The number of the journal or draft, but the year for a closing.
    int index;
    Type type;
};

// A receipt or payment document, written once every invoice and bill it may name is there.
struct Settlement {
    QString number;
    QString date;
    double amount;
    qint64 bank;
    // The document's number and not its row id, as the document may not be written yet when this
    // is noted.
    QString document;
};

// Serves for one book: write is called once, and the ids, rates and counts belong to that run.
// Until write has set them, the bank account ids are zero and the rates empty, so the add
// functions depend on its first transaction.
class BookWriter {
public:
    // Both end days count: 1 to 31 January gives 30 + 1 = 31 days, with offsets from 0 to 30.
    BookWriter(DatabaseService& db, const GeneratedBookShape& shape)
        : db_(db), shape_(shape), days_(static_cast<int>(shape.first_day.daysTo(shape.last_day)) + 1)
    {
    }

    GeneratedBookCounts write();

private:
    enum class Kind { Invoice, Bill, Receipt, Payment, Transfer, Manual };

    // Kinds in a fixed cycle of sixty: 39 manual journals, 10 invoices, 7 bills, 2 receipts, a
    // payment and a transfer. The program's own are a third of the journals, as in a book whose
    // user keeps many journals by hand.
    static constexpr int kCycle = 60;
    // The kind follows from the index alone, so other functions can ask about a journal that is
    // not written yet. Journals 0, 60 and 120 are invoices, 9 and 39 receipts, 26 a payment and 59
    // a transfer.
    static Kind kind_of(int index)
    {
        static const char cycle[] = "IMMBMMIMMRMBIMMMMMIMBMMMIMPMBMIMMMMMIBMRMMIMMBMMIMMMMBIMMMMT";
        static_assert(sizeof(cycle) == kCycle + 1, "a cycle of sixty kinds");
        switch (cycle[index % kCycle]) {
        case 'I':
            return Kind::Invoice;
        case 'B':
            return Kind::Bill;
        case 'R':
            return Kind::Receipt;
        case 'P':
            return Kind::Payment;
        case 'T':
            return Kind::Transfer;
        default:
            return Kind::Manual;
        }
    }
    // Leaves bulk receipts out. write takes these numbers off the bank lines asked for, so they
    // have to agree with what the add functions insert.
    static int bank_lines_of(Kind kind)
    {
        return kind == Kind::Receipt || kind == Kind::Payment ? 1 : kind == Kind::Transfer ? 2 : 0;
    }
    // The receipts of the journals before `index`: every eighth receipt has a bulk receipt beside it.
    static int receipts_before(int index)
    {
        // Receipts in the current cycle up to index. For 219 the cycle starts at 180 and holds one
        // before it, journal 189.
        int count = 0;
        for (int i = index - index % kCycle; i < index; ++i)
            count += kind_of(i) == Kind::Receipt;
        int per_cycle = 0;
        for (int i = 0; i < kCycle; ++i)
            per_cycle += kind_of(i) == Kind::Receipt;
        // Whole cycles bring their receipts: 219 / 60 = 3 cycles of 2, plus the 1 counted above,
        // makes 7.
        return index / kCycle * per_cycle + count;
    }
    // To be asked about receipts, as both callers do, since a journal of another kind can pass the
    // test too. Journal 219 has 7 receipts before it and is the first with a bulk receipt.
    static bool has_bulk_receipt(int journal_index) { return receipts_before(journal_index) % 8 == 7; }
    // The nearest journal of `kind` before `index`, -1 without one.
    static int last_before(int index, Kind kind)
    {
        // One cycle back is far enough, because a cycle holds each kind at least once. From
        // receipt 9 the search for an invoice ends at 6.
        for (int i = index - 1; i >= 0 && i >= index - kCycle; --i) {
            if (kind_of(i) == kind)
                return i;
        }
        return -1;
    }

    // Whether an entry was entered on its day, a few weeks late, or imported long after.
    static int entry_delay(EntryRandom& when)
    {
        // Of a hundred entries, about 55 are entered within 2 days, 33 within 89 days and 12
        // within 719. Two numbers are drawn whichever case applies.
        const int how = when.bounded(100);
        return how < 55 ? when.bounded(3) : how < 88 ? when.bounded(90) : when.bounded(720);
    }
    int journal_offset(int index, EntryRandom& when) const
    {
        // In date order, each a day or two early now and then.
        const int slot = static_cast<int>(static_cast<qint64>(index) * days_ / shape_.journals);
        // With 365 days and 1000 journals, journal 500 has slot 182500 / 1000 = 182 and lands on
        // 180, 181 or 182. The lower limit keeps the first journals from falling before the first
        // day.
        return std::max(0, slot - when.bounded(3));
    }
    // Shares the plain bank lines out by running totals, so no remainder is lost: 10 lines over 4
    // journals give the totals 0, 2, 5, 7 and 10, hence 2, 3, 2 and 3 lines.
    qint64 plain_lines_before(int index) const { return static_cast<qint64>(index) * plain_ / shape_.journals; }
    std::vector<Entry> entries();

    QString day(int offset) const { return date_to_text(shape_.first_day.addDays(offset)); }
    // Draws whole pennies, so money(random, 3000) lies between 0.01 and 2999.99 and is never zero.
    static double money(EntryRandom& random, int max_pounds) { return random.bounded(1, max_pounds * 100) / 100.0; }
    // Needs the rates that write fills in first, and an offset from 0 to days_ - 1.
    double dollar_rate(int offset) const { return rates_.at(offset); }
    static const QString& pick(EntryRandom& random, const QStringList& codes)
    {
        return codes.at(random.bounded(codes.size()));
    }
    // Index 0 becomes INV-00001. Numbers are padded to five digits and grow longer past 99999.
    static QString invoice_number(int index) { return QStringLiteral("INV-%1").arg(index + 1, 5, 10, QLatin1Char('0')); }
    static QString bill_number(int index) { return QStringLiteral("BILL%1").arg(index + 1, 6, 10, QLatin1Char('0')); }

    void write_entry(const Entry& entry);
    void write_journal(int index, int offset);
    qint64 add_journal(const QString& date, const QString& reference, const QString& description,
                       const QVector<JournalLine>& lines, bool system = false, bool year_end = false);
    // `transfer_journal` null for any line but a transfer's.
    void add_bank_line(qint64 account, const QString& date, const QString& description, double amount,
                       const QString& nominal, const QVariant& transfer_journal = QVariant());
    void add_closing(int offset);
    void add_sale(EntryRandom& random, int offset, int index);
    void add_bill(EntryRandom& random, int offset, int index);
    void add_receipt(EntryRandom& random, int offset, int index);
    void add_payment(EntryRandom& random, int offset, int index);
    void add_transfer(EntryRandom& random, int offset, int index);
    void add_manual(EntryRandom& random, int offset, int index);
    void add_plain_bank_line(EntryRandom& random, int offset, qint64 number);
    // The documents behind the journals (shape.documents); they draw no number of the journals'.
    void add_parties();
    void add_invoice_document(const QString& number, int party, const QString& date, const QVector<JournalLine>& lines,
                              const QString& status);
    void add_bill_document(const QString& number, int party, const QString& date, const QVector<JournalLine>& lines,
                           const QString& status);
    void add_draft(const Entry& entry);
    void add_settlements();
    // With 200 customers, number 199 gives id 200 and number 200 starts again at 1. This counts on
    // add_parties having been given ids from 1 upwards.
    static qint64 party_of(qint64 number, int parties) { return 1 + number % parties; }

    DatabaseService& db_;
    GeneratedBookShape shape_;
    int days_;
    qint64 plain_ = 0;
    int draft_invoices_ = 0;
    int draft_bills_ = 0;
    QVector<double> rates_;
    qint64 pounds_ = 0;
    qint64 dollars_ = 0;
    qint64 savings_ = 0;
    GeneratedBookCounts counts_;
    QVector<Settlement> receipts_;
    QVector<Settlement> payments_;
    // add_parties creates this many, and party_of shares the documents out among the same number,
    // so both have to read these constants.
    static constexpr int kCustomers = 200;
    static constexpr int kSuppliers = 100;

    // pick chooses by position, so adding, removing or moving a code changes the accounts of the
    // generated book.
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
    // The id is needed at once for the lines below, and add_transfer passes it on to its bank
    // lines.
    const qint64 id = db_.execute_return_id(
        QStringLiteral("INSERT INTO journal_entries (entry_date, reference, description, is_system, is_year_end) "
                       "VALUES (?, ?, ?, ?, ?)"),
        {date, reference, description, system ? 1 : 0, year_end ? 1 : 0});
    for (const JournalLine& line : lines) {
        db_.execute(QStringLiteral("INSERT INTO journal_entry_lines (journal_entry_id, account_code, debit, credit, "
                                   "description) VALUES (?, ?, ?, ?, ?)"),
                    {id, line.code, line.debit, line.credit, line.description});
    }
    // Closings are counted too, so the result can be higher than the number of journals in the
    // shape.
    ++counts_.journals;
    counts_.journal_lines += lines.size();
    return id;
}

void BookWriter::add_bank_line(qint64 account, const QString& date, const QString& description, double amount,
                               const QString& nominal, const QVariant& transfer_journal)
{
    db_.execute(QStringLiteral("INSERT INTO bank_transactions (bank_account_id, transaction_date, description, "
                               "amount, nominal_code, transfer_journal_id) VALUES (?, ?, ?, ?, ?, ?)"),
                {account, date, description, amount, nominal, transfer_journal});
    ++counts_.bank_lines;
    counts_.dollar_bank_lines += account == dollars_;
}

void BookWriter::add_sale(EntryRandom& random, int offset, int index)
{
    const QString reference = invoice_number(index);
    // The 5500 line goes first with a debit of zero and gathers the total in the loop.
    // add_invoice_document reads the total from this place.
    QVector<JournalLine> lines = {{QStringLiteral("5500"), 0.0, 0.0, reference}};
    const int count = 1 + random.bounded(6);
    for (int i = 0; i < count; ++i) {
        const double amount = money(random, 3000);
        lines[0].debit += amount;
        lines.append({pick(random, income_), 0.0, amount, QStringLiteral("Item %1").arg(i + 1)});
    }
    // Sums of binary fractions drift away from whole pennies, so the total is rounded before it is
    // stored against the credits.
    lines[0].debit = round_money(lines[0].debit);
    add_journal(day(offset), reference, QStringLiteral("[System] Sales Invoice ") + reference, lines, true);
    // The posted lines serve again as the lines of the invoice, and the journal's index picks the
    // customer. Nothing is drawn here, so the journals come out alike with and without documents.
    if (shape_.documents)
        add_invoice_document(reference, index, day(offset), lines, QStringLiteral("Invoiced"));
}

void BookWriter::add_bill(EntryRandom& random, int offset, int index)
{
    const QString reference = bill_number(index);
    QVector<JournalLine> lines;
    double total = 0.0;
    const int count = 1 + random.bounded(6);
    for (int i = 0; i < count; ++i) {
        const double amount = money(random, 2000);
        total += amount;
        lines.append({pick(random, costs_), amount, 0.0, QStringLiteral("Cost %1").arg(i + 1)});
    }
    // The total stands last here, not first as in a sale, and add_bill_document looks for it
    // there.
    lines.append({QStringLiteral("6000"), 0.0, round_money(total), reference});
    add_journal(day(offset), reference, QStringLiteral("[System] Purchase Bill ") + reference, lines, true);
    if (shape_.documents)
        add_bill_document(reference, index, day(offset), lines, QStringLiteral("Outstanding"));
}

void BookWriter::add_receipt(EntryRandom& random, int offset, int index)
{
    const QString receipt = QStringLiteral("RCP-%1").arg(index + 1, 5, 10, QLatin1Char('0'));
    const QString date = day(offset);
    // About one receipt in three goes to the dollar account, and the amount drawn next is in the
    // currency of the chosen account.
    const bool in_dollars = random.bounded(3) == 0;
    const double amount = money(random, 4000);
    QVector<JournalLine> lines;
    if (in_dollars) {
        // Posted at the invoice's rate, banked at the day's: the difference goes to 2044.
        const double at_invoice = round_money(amount * (dollar_rate(offset) + 0.02));
        const double banked = round_money(amount * dollar_rate(offset));
        // For 100.00 dollars at a rate of 0.80, 5500 is credited with 82.00 and the bank debited
        // with 80.00. The 2.00 between them is the debit that 2044 gets below.
        lines = {{GeneratedBookCodes::dollar_bank(), banked, 0.0, receipt},
                 {QStringLiteral("5500"), 0.0, at_invoice, receipt}};
        // Taken from the two rounded figures and not from the 0.02 itself, so the three lines
        // agree to the penny.
        lines.append({QStringLiteral("2044"), round_money(at_invoice - banked), 0.0,
                      QStringLiteral("FX Loss on Receipt ") + receipt});
    } else {
        lines = {{GeneratedBookCodes::pound_bank(), amount, 0.0, receipt}, {QStringLiteral("5500"), 0.0, amount, receipt}};
    }
    add_journal(date, QStringLiteral("RCP-") + receipt, QStringLiteral("Receipt ") + receipt, lines);
    const int invoice = last_before(index, Kind::Invoice);
    // Delays differ, so the receipt may be entered before its invoice. It is noted here and
    // written by add_settlements once both can be found.
    if (shape_.documents && invoice >= 0)
        receipts_.append({receipt, date, amount, in_dollars ? dollars_ : pounds_, invoice_number(invoice)});
    // The bank line keeps the amount in the account's own currency, while the journal above holds
    // the converted one.
    add_bank_line(in_dollars ? dollars_ : pounds_, date,
                  QStringLiteral("Receipt %1 - Invoice INV-%2").arg(receipt).arg(index + 1, 5, 10, QLatin1Char('0')),
                  amount, QStringLiteral("5500"));
    ++counts_.covered_bank_lines;
    // A bulk receipt beside it now and then: a bank line without a journal of its own.
    if (has_bulk_receipt(index)) {
        // The 9 in front of the number keeps it apart from ordinary receipts: journal 219 gives
        // RCP-900220. write counts this line through has_bulk_receipt, so the two conditions have
        // to stay the same.
        add_bank_line(pounds_, date,
                      QStringLiteral("Receipt RCP-9%1 - Invoice INV-9%1").arg(index + 1, 5, 10, QLatin1Char('0')),
                      money(random, 1500), QStringLiteral("5500"));
    }
}

void BookWriter::add_payment(EntryRandom& random, int offset, int index)
{
    const QString payment = QStringLiteral("PAY-%1").arg(index + 1, 5, 10, QLatin1Char('0'));
    const QString date = day(offset);
    const bool in_dollars = random.bounded(3) == 0;
    const double amount = money(random, 3000);
    const QString bank = in_dollars ? GeneratedBookCodes::dollar_bank() : GeneratedBookCodes::pound_bank();
    // Both journal lines take this one rounded figure, so no line for a difference is needed.
    // 100.00 dollars at 0.80 are 80.00 on each side, while the bank line shows -100.00.
    const double home = in_dollars ? round_money(amount * dollar_rate(offset)) : amount;
    add_journal(date, QStringLiteral("PAY-") + payment, QStringLiteral("Payment ") + payment,
                {{QStringLiteral("6000"), home, 0.0, payment}, {bank, 0.0, home, payment}});
    const int bill = last_before(index, Kind::Bill);
    // Payment 26, for instance, settles the bill of journal 20, which is BILL000021.
    if (shape_.documents && bill >= 0)
        payments_.append({payment, date, amount, in_dollars ? dollars_ : pounds_, bill_number(bill)});
    add_bank_line(in_dollars ? dollars_ : pounds_, date,
                  QStringLiteral("Payment %1 - Bill BILL%2").arg(payment).arg(index + 1, 6, 10, QLatin1Char('0')),
                  -amount, QStringLiteral("6000"));
    ++counts_.covered_bank_lines;
}

void BookWriter::add_transfer(EntryRandom& random, int offset, int index)
{
    const QString date = day(offset);
    const double amount = money(random, 5000);
    // As the program writes a transfer: both lines described alike and linked to the journal.
    const qint64 journal =
        add_journal(date, QStringLiteral("TRF-%1%2").arg(date.left(4)).arg(index + 1, 10, 10, QLatin1Char('0')),
                    QStringLiteral("Transfer to savings"),
                    {{GeneratedBookCodes::savings_bank(), amount, 0.0,
                      QStringLiteral("Transfer received from Current Account")},
                     {GeneratedBookCodes::pound_bank(), 0.0, amount, QStringLiteral("Transfer to Savings Account")}});
    // The journal comes first because both lines need its id. Moving 250.00 shows as -250.00 here
    // and 250.00 on the savings account.
    add_bank_line(pounds_, date, QStringLiteral("Transfer to savings"), -amount, QStringLiteral("5001"), journal);
    add_bank_line(savings_, date, QStringLiteral("Transfer to savings"), amount, QStringLiteral("5001"), journal);
}

void BookWriter::add_manual(EntryRandom& random, int offset, int index)
{
    QVector<JournalLine> lines;
    // Two to six lines, the last of them kept for the balance.
    const int count = 2 + random.bounded(5);
    double balance = 0.0;
    for (int i = 0; i + 1 < count; ++i) {
        const double amount = money(random, 1500);
        const bool debit = random.bounded(2) == 0;
        // Debits count up and credits down. A debit of 100.00 and a credit of 30.00 leave 70.00,
        // which the last line credits. A balance of zero leaves a last line with zero on both
        // sides.
        balance += debit ? amount : -amount;
        lines.append({pick(random, anything_), debit ? amount : 0.0, debit ? 0.0 : amount, QString()});
    }
    balance = round_money(balance);
    lines.append({pick(random, anything_), balance < 0 ? -balance : 0.0, balance > 0 ? balance : 0.0,
                  QStringLiteral("Balancing line")});
    add_journal(day(offset), QStringLiteral("JNL-%1").arg(index + 1), QStringLiteral("Adjustment %1").arg(index + 1),
                lines);
}

void BookWriter::add_plain_bank_line(EntryRandom& random, int offset, qint64 number)
{
    // With the receipts, payments and transfers: the current account holds the most lines, the
    // dollar account a third, the savings account the rest.
    const qint64 share = number % 100;
    // Of a hundred numbers in a row, 43 go to the current account, 36 to the dollar account and 21
    // to savings. The choice follows from the number and draws nothing.
    const qint64 account = share < 43 ? pounds_ : share < 79 ? dollars_ : savings_;
    const double amount = (random.bounded(3) == 0 ? 1 : -1) * money(random, 800);
    // Staff payments name no document: any supplier payment of the day on the bank covers them.
    const QString description = number % 40 == 0 ? QStringLiteral("Payment to staff %1").arg(number)
                                                 : QStringLiteral("Bank line %1").arg(number);
    add_bank_line(account, day(offset), description, amount, pick(random, plain_nominals_));
}

// A closing of a fixed 1000.00 between two accounts, not one worked out from the year's postings.
// It draws no random numbers.
void BookWriter::add_closing(int offset)
{
    // Flagged as the closing journal, so the trial balance never counts it.
    add_journal(day(offset), QStringLiteral("YEAR-END-CLOSING"),
                QStringLiteral("Year-End Closing for ") + day(offset),
                {{QStringLiteral("1000"), 1000.0, 0.0, QString()}, {QStringLiteral("7001"), 0.0, 1000.0, QString()}},
                true, true);
}

// Runs before the first document, whose customer or supplier id comes from party_of and not from a
// query.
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

void BookWriter::add_invoice_document(const QString& number, int party, const QString& date,
                                      const QVector<JournalLine>& lines, const QString& status)
{
    const double total = lines.first().debit;
    // SQLite works out the due date itself, so the date text has to be in a form its date function
    // reads, such as 2024-01-31.
    const qint64 invoice = db_.execute_return_id(
        QStringLiteral("INSERT INTO sales_invoices (invoice_number, customer_id, invoice_date, due_date, subtotal, total, "
                       "currency, status, exchange_rate) VALUES (?, ?, ?, date(?, '+30 days'), ?, ?, 'GBP', ?, 1.0)"),
        {number, party_of(party, kCustomers), date, date, total, total, status});
    // Starts at 1 to pass over the line with the total. The others become one unit each at their
    // full credit.
    for (int i = 1; i < lines.size(); ++i)
        db_.execute(QStringLiteral("INSERT INTO sales_invoice_lines (invoice_id, description, quantity, unit_price, total, "
                                   "account_code) VALUES (?, ?, 1, ?, ?, ?)"),
                    {invoice, lines.at(i).description, lines.at(i).credit, lines.at(i).credit, lines.at(i).code});
    ++counts_.invoices;
}

void BookWriter::add_bill_document(const QString& number, int party, const QString& date,
                                   const QVector<JournalLine>& lines, const QString& status)
{
    const double total = lines.last().credit;
    const qint64 bill = db_.execute_return_id(
        QStringLiteral("INSERT INTO purchase_bills (bill_number, supplier_id, bill_date, due_date, subtotal, total, "
                       "currency, status) VALUES (?, ?, ?, date(?, '+30 days'), ?, ?, 'GBP', ?)"),
        {number, party_of(party, kSuppliers), date, date, total, total, status});
    // Stops before the last line, which holds the bill's total.
    for (int i = 0; i + 1 < lines.size(); ++i)
        db_.execute(QStringLiteral("INSERT INTO purchase_bill_lines (bill_id, description, quantity, unit_price, total, "
                                   "account_code) VALUES (?, ?, 1, ?, ?, ?)"),
                    {bill, lines.at(i).description, lines.at(i).debit, lines.at(i).debit, lines.at(i).code});
    ++counts_.bills;
}

// Builds lines as for a posted document but does not call add_journal, so a draft adds nothing to
// the journals.
void BookWriter::add_draft(const Entry& entry)
{
    // Numbered after every posted one, so the numbering's next number stays above them all.
    EntryRandom random(shape_.seed, kDraftContent, static_cast<quint64>(entry.index) * 2 + entry.type);
    // With 600 journals the first draft invoice is INV-00601, while a posted one can reach
    // INV-00600 at most.
    const int number = shape_.journals + entry.index;
    QVector<JournalLine> lines;
    double total = 0.0;
    const int count = 1 + random.bounded(3);
    const bool invoice = entry.type == Entry::DraftInvoice;
    for (int i = 0; i < count; ++i) {
        const double amount = money(random, invoice ? 3000 : 2000);
        total += amount;
        lines.append({pick(random, invoice ? income_ : costs_), invoice ? 0.0 : amount, invoice ? amount : 0.0,
                      QStringLiteral("Draft item %1").arg(i + 1)});
    }
    if (invoice) {
        // Put in front because add_invoice_document takes the total from the first line. The bill
        // below gets its total at the end for the same reason.
        lines.prepend({QStringLiteral("5500"), round_money(total), 0.0, QString()});
        add_invoice_document(invoice_number(number), number, day(entry.offset), lines, QStringLiteral("Draft"));
    } else {
        lines.append({QStringLiteral("6000"), 0.0, round_money(total), QString()});
        add_bill_document(bill_number(number), number, day(entry.offset), lines, QStringLiteral("Draft"));
    }
}

void BookWriter::add_settlements()
{
    // The SELECT finds the invoice by its number and takes the customer from it, so receipt and
    // invoice name the same one. A number without an invoice inserts nothing.
    for (const Settlement& receipt : receipts_)
        db_.execute(QStringLiteral("INSERT INTO sales_receipts (receipt_number, invoice_id, customer_id, receipt_date, "
                                   "amount, payment_method, currency, bank_account_id) SELECT ?, id, customer_id, ?, ?, "
                                   "'Bank Transfer', 'GBP', ? FROM sales_invoices WHERE invoice_number = ?"),
                    {receipt.number, receipt.date, receipt.amount, receipt.bank, receipt.document});
    for (const Settlement& payment : payments_)
        db_.execute(QStringLiteral("INSERT INTO purchase_payments (payment_number, bill_id, supplier_id, payment_date, "
                                   "amount, payment_method, currency, bank_account_id) SELECT ?, id, supplier_id, ?, ?, "
                                   "'Bank Transfer', 'GBP', ? FROM purchase_bills WHERE bill_number = ?"),
                    {payment.number, payment.date, payment.amount, payment.bank, payment.document});
}

std::vector<Entry> BookWriter::entries()
{
    std::vector<Entry> list;
    list.reserve(static_cast<size_t>(shape_.journals) + 8);
    int last_offset = 0;
    int posted_invoices = 0;
    int posted_bills = 0;
    for (int i = 0; i < shape_.journals; ++i) {
        EntryRandom when(shape_.seed, kWhen, static_cast<quint64>(i));
        // The offset is drawn before the delay from the same numbers, so swapping the two would
        // change the dates of the book.
        const int offset = journal_offset(i, when);
        list.push_back({offset + entry_delay(when), offset, i, Entry::Journal});
        last_offset = std::max(last_offset, offset);
        posted_invoices += kind_of(i) == Kind::Invoice;
        posted_bills += kind_of(i) == Kind::Bill;
    }
    // A closing at the end of each year the journals run past, made some weeks after it.
    for (int year = shape_.first_day.year(); year < shape_.first_day.addDays(last_offset).year(); ++year) {
        // This index lies past those of the journals, so a closing does not repeat the random
        // numbers of one.
        EntryRandom when(shape_.seed, kWhen, static_cast<quint64>(shape_.journals) + static_cast<quint64>(year));
        const int offset = static_cast<int>(shape_.first_day.daysTo(QDate(year, 12, 31)));
        // Entered 30 to 89 days after 31 December. A first day in 2020 and a last journal in 2022
        // give closings for 2020 and 2021, but none for 2022.
        list.push_back({offset + 30 + when.bounded(60), offset, year, Entry::Closing});
    }
    if (shape_.documents) {
        // Drafts bring the documents up to three invoices for ten journals and one bill for four.
        // With 600 journals, 180 - 100 posted invoices and 150 - 70 posted bills leave 80 drafts
        // of each.
        draft_invoices_ = std::max(0, static_cast<int>(static_cast<qint64>(shape_.journals) * 3 / 10) - posted_invoices);
        draft_bills_ = std::max(0, shape_.journals / 4 - posted_bills);
        for (int d = 0; d < std::max(draft_invoices_, draft_bills_); ++d) {
            for (const Entry::Type type : {Entry::DraftInvoice, Entry::DraftBill}) {
                // The longer of the two lists sets the number of rounds, and the shorter one drops
                // out when it is used up.
                if (d >= (type == Entry::DraftInvoice ? draft_invoices_ : draft_bills_))
                    continue;
                // Twice the draft's number plus a type of 2 or 3 runs 2, 3, 4, 5 and so on, so no
                // two drafts share a seed.
                EntryRandom when(shape_.seed, kDraftWhen, static_cast<quint64>(d) * 2 + type);
                const int offset = when.bounded(days_);
                list.push_back({offset + entry_delay(when), offset, d, type});
            }
        }
    }
    std::sort(list.begin(), list.end(), [](const Entry& a, const Entry& b) {
        // Within a type no index occurs twice, so there are no ties left and the order is fixed.
        // std::sort promises no order for equal elements.
        return std::tie(a.entered, a.type, a.index) < std::tie(b.entered, b.type, b.index);
    });
    return list;
}

void BookWriter::write_journal(int index, int offset)
{
    // The dates come from another stream, so a change to the delays leaves the amounts drawn here
    // as they are.
    EntryRandom random(shape_.seed, kContent, static_cast<quint64>(index));
    switch (kind_of(index)) {
    case Kind::Invoice:
        add_sale(random, offset, index);
        break;
    case Kind::Bill:
        add_bill(random, offset, index);
        break;
    case Kind::Receipt:
        add_receipt(random, offset, index);
        break;
    case Kind::Payment:
        add_payment(random, offset, index);
        break;
    case Kind::Transfer:
        add_transfer(random, offset, index);
        break;
    case Kind::Manual:
        add_manual(random, offset, index);
        break;
    }
    // The plain lines go on with the random numbers where the journal stopped, so one more draw in
    // an add function changes them too. They hang on journals: a shape without journals gets no
    // bank lines at all.
    for (qint64 number = plain_lines_before(index); number < plain_lines_before(index + 1); ++number)
        add_plain_bank_line(random, offset, number);
}

void BookWriter::write_entry(const Entry& entry)
{
    switch (entry.type) {
    case Entry::Journal:
        write_journal(entry.index, entry.offset);
        break;
    case Entry::Closing:
        add_closing(entry.offset);
        break;
    case Entry::DraftInvoice:
    case Entry::DraftBill:
        add_draft(entry);
        break;
    }
}

// A large book is written fastest with its page cache large and its savepoints' journals in
// memory (BulkWriteScope), and without waiting for the disk at each commit: it is made again
// when lost. The connection's own setting comes back after.
class NoWaitForTheDisk {
public:
    // Reads the setting before it is switched off. SQLite does not let it change inside a
    // transaction, so the object has to be made before the first TransactionScope.
    explicit NoWaitForTheDisk(DatabaseService& db)
        : db_(db), synchronous_(db.query(QStringLiteral("PRAGMA synchronous")).first().first().toInt())
    {
        db_.execute(QStringLiteral("PRAGMA synchronous = OFF"));
    }
    ~NoWaitForTheDisk()
    {
        // An exception that leaves a destructor ends the program, so a failure to put the setting
        // back is swallowed.
        try {
            db_.execute(QStringLiteral("PRAGMA synchronous = %1").arg(synchronous_));
        } catch (const DatabaseError&) {
        }
    }
    NoWaitForTheDisk(const NoWaitForTheDisk&) = delete;
    NoWaitForTheDisk& operator=(const NoWaitForTheDisk&) = delete;

private:
    DatabaseService& db_;
    int synchronous_;
};

GeneratedBookCounts BookWriter::write()
{
    // These end in reverse order: the last transaction first, then the disk setting, then the bulk
    // write.
    const BulkWriteScope bulk(db_);
    const NoWaitForTheDisk no_wait(db_);
    {
        TransactionScope scope(db_);
        if (shape_.documents)
            add_parties();
        for (const auto& [code, name] : {std::make_pair(GeneratedBookCodes::pound_bank(), "Current Account"),
                                         std::make_pair(GeneratedBookCodes::dollar_bank(), "Dollar Account"),
                                         std::make_pair(GeneratedBookCodes::savings_bank(), "Savings Account")}) {
            // IGNORE leaves an account that the chart already has as it is, so the codes may exist
            // beforehand.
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
        // Kept for the whole run, as bank lines and settlements refer to the accounts by these
        // ids.
        pounds_ = add_bank_account("Current Account", GeneratedBookCodes::pound_bank(), "GBP");
        dollars_ = add_bank_account("Dollar Account", GeneratedBookCodes::dollar_bank(), "USD");
        savings_ = add_bank_account("Savings Account", GeneratedBookCodes::savings_bank(), "GBP");

        for (int d = 0; d < days_; ++d) {
            EntryRandom rate(shape_.seed, kRates, static_cast<quint64>(d));
            // Between 0.700 and 0.899, in steps of 0.001. The list serves the journals and the
            // table gets the same figure for the same day.
            rates_.append(0.7 + rate.bounded(200) / 1000.0);
            db_.execute(QStringLiteral("INSERT INTO exchange_rates (currency_code, rate_to_default, effective_date) "
                                       "VALUES ('USD', ?, ?)"),
                        {rates_.last(), day(d)});
            ++counts_.rates;
        }
        scope.commit();
    }

    qint64 from_journals = 0;
    for (int i = 0; i < shape_.journals; ++i) {
        // 60 journals bring 2 receipt lines, 1 payment line and 2 transfer lines. 240 journals
        // thus make 20, and the bulk receipt at journal 219 makes it 21.
        from_journals += bank_lines_of(kind_of(i));
        if (kind_of(i) == Kind::Receipt)
            from_journals += has_bulk_receipt(i);
    }
    // Asking for 1000 bank lines with those 240 journals leaves 979 plain ones. When the journals
    // alone bring more than was asked for, none are added and the book holds more than the shape
    // says. write_journal needs this number, so it is set before the entries are written.
    plain_ = std::max<qint64>(0, shape_.bank_lines - from_journals);

    // Written in the order they were entered, some thousands to a transaction.
    constexpr size_t kEntriesPerCommit = 20000;
    const std::vector<Entry> list = entries();
    // 45000 entries go in as three transactions of 20000, 20000 and 5000.
    for (size_t start = 0; start < list.size(); start += kEntriesPerCommit) {
        TransactionScope scope(db_);
        for (size_t i = start; i < std::min(list.size(), start + kEntriesPerCommit); ++i)
            write_entry(list[i]);
        scope.commit();
    }
    TransactionScope scope(db_);
    // Comes after the last entry, since it can link only to documents already in their tables.
    add_settlements();
    scope.commit();
    return counts_;
}

}  // namespace

GeneratedBookCounts generate_book(DatabaseService& db, const GeneratedBookShape& shape)
{
    // A new writer for each call, so ids, rates and counts start afresh.
    return BookWriter(db, shape).write();
}

void drop_kept_totals(DatabaseService& db)
{
    // Both kinds of totals go through the one connection of the service, the journals' first.
    journal_totals::drop(db.connection());
    bank_line_totals::drop(db.connection());
}

}  // namespace testing_support
