// A seeded run of the service calls a bookkeeper's clicks make, in the home currency and in euros,
// checking after every step what the bookkeeper reconciles each month: Trade Debtors against the
// posted invoices, Trade Creditors against the posted bills (each at its posting rate), each
// home-currency bank against its register, and every journal to the penny.
#include "core/dates.h"
#include "core/rounding.h"
#include "services/bank_transactions/bank_line_deletion.h"
#include "services/bank_transactions/bank_transaction_save.h"
#include "services/banking/bank_transfer.h"
#include "services/purchase/bill_entry.h"
#include "services/purchase/debit_notes.h"
#include "services/purchase/supplier_payments.h"
#include "services/sales/credit_note_application.h"
#include "services/sales/credit_note_entry.h"
#include "services/sales/customer_receipts.h"
#include "services/sales/invoice_entry.h"
#include "services/sales/invoice_receipt.h"
#include "services/sales/mark_as_sent.h"
#include "storage/database.h"
#include "support/control_accounts.h"
#include "support/purchase_book.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

using testing_support::PurchaseBook;

namespace {

// The book and the clicks. Every draw comes from one seeded engine, so a seed is one sequence.
class MixedOperations {
public:
    // One instance is one run: the seed fixes the draws, and the setup below builds the book that
    // every later step acts on. Opening accounts, customers and suppliers use no draws, so the
    // sequence starts at the first step().
    explicit MixedOperations(unsigned seed) : random_(seed)
    {
        // The rate is dated the day before day_ starts, so a euro document raised on the first day
        // already has a rate on or before its date.
        book_.add_rate(QStringLiteral("EUR"), QStringLiteral("2025-01-01"), 0.8621);
        db().execute(QStringLiteral("UPDATE currencies SET symbol = '€' WHERE code = 'EUR'"));
        // The order matters: the two customers with no currency given come first and the two euro
        // ones last, because payment_on_account() draws an index below 2 to stay with the first
        // pair.
        customers_ = {book_.add_customer(QStringLiteral("UK1"), QStringLiteral("Albion")),
                      book_.add_customer(QStringLiteral("UK2"), QStringLiteral("Mercia")),
                      book_.add_customer(QStringLiteral("EU1"), QStringLiteral("Rhein"), QStringLiteral("EUR")),
                      book_.add_customer(QStringLiteral("EU2"), QStringLiteral("Loire"), QStringLiteral("EUR"))};
        suppliers_ = {book_.add_supplier(QStringLiteral("S1"), QStringLiteral("Parts")),
                      book_.add_supplier(QStringLiteral("S2"), QStringLiteral("Teile"), QStringLiteral("EUR"))};
        current_ = book_.add_bank_account(QStringLiteral("Current"), PurchaseBook::current_account());
        savings_ = book_.add_bank_account(QStringLiteral("Savings"), PurchaseBook::savings_account());
        // The euro bank sits on the ledger account that dollar_account() returns; it is the
        // currency argument that makes it a euro bank.
        euro_ = book_.add_bank_account(QStringLiteral("Euro"), PurchaseBook::dollar_account(), QStringLiteral("EUR"));
    }

    DatabaseService& db() { return book_.db(); }

    // One click; returns what it was, for the failure message.
    QString step()
    {
        // Time moves on by 0, 1 or 2 days and never back. That averages a day a step, so 1 July,
        // 180 days after the start, is reached at about step 180 of the 200.
        day_ = day_.addDays(below(3));
        // The first step to pass 30 June does the closing and nothing else. The flag is set before
        // the call, so the closing is tried once even if it is refused, and after_closing() moves
        // its limit either way.
        if (!closed_ && day_ > QDate(2025, 6, 30)) {
            closed_ = true;
            const YearEndClosingResult closing = db().perform_year_end_closing(QStringLiteral("2025-06-30"));
            return QStringLiteral("year-end closing: ") + (closing.ok ? QStringLiteral("done") : closing.message);
        }
        // Each number is a weight, not a percentage. They add up to 78, so new_invoice comes up in
        // 12 of 78 ordinary steps and prepayment in 1. Changing a weight, or the order of the
        // rows, changes the whole sequence a seed gives.
        static const std::vector<std::pair<int, QString (MixedOperations::*)()>> operations = {
            {4, &MixedOperations::new_rate},          {12, &MixedOperations::new_invoice},
            {9, &MixedOperations::receipt},           {5, &MixedOperations::bulk_receipt},
            {5, &MixedOperations::credit_note},       {2, &MixedOperations::reverse_credit_note},
            {2, &MixedOperations::payment_on_account}, {3, &MixedOperations::delete_receipt_line},
            {3, &MixedOperations::edit_receipt_line}, {4, &MixedOperations::edit_invoice},
            {8, &MixedOperations::new_bill},          {7, &MixedOperations::payment},
            {4, &MixedOperations::debit_note},        {1, &MixedOperations::reverse_debit_note},
            {2, &MixedOperations::delete_payment},    {3, &MixedOperations::edit_bill},
            {1, &MixedOperations::prepayment},        {3, &MixedOperations::transfer},
        };
        // The total is summed from the table, so a row can be added or reweighted without keeping
        // a second figure in step.
        int total = 0;
        for (const auto& operation : operations)
            total += operation.first;
        int pick = below(total);
        // Walks the weights, taking each off the draw until the remainder falls inside one. A draw
        // of 20 passes new_rate (leaving 16) and new_invoice (leaving 4), and 4 is under 9, so
        // receipt() runs.
        for (const auto& operation : operations) {
            if (pick < operation.first)
                return (this->*operation.second)();
            pick -= operation.first;
        }
        // Not reached: the draw is below the total, so one of the rows takes it. The return is
        // there because the function must end with a value.
        return QString();
    }

private:
    // Gives 0 to n - 1, and 0 for an n of zero or less without touching the engine, which also
    // avoids a remainder by zero. The remainder is taken straight from the engine, whose output
    // the C++ standard fixes, rather than through a library distribution, whose results may differ
    // between standard libraries.
    int below(int n) { return n <= 0 ? 0 : static_cast<int>(random_() % static_cast<unsigned>(n)); }
    bool chance(int percent) { return below(100) < percent; }
    // Whole pennies from `low` to `high`.
    double money(double low, double high)
    {
        // Works in integer pennies so that both ends can be drawn: 0.01 to 5.00 gives 499,
        // below(500) gives 0 to 499, and adding the low penny gives 1 to 500. If `high` is below
        // `low` the count is not positive, below() returns 0 and the result is `low`.
        const int pennies = static_cast<int>(std::lround((high - low) * 100));
        return (std::lround(low * 100) + below(pennies + 1)) / 100.0;
    }
    QString shown(const QDate& date) const { return date.toString(QStringLiteral("dd/MM/yyyy")); }
    QString today() const { return shown(day_); }
    // Home currency per euro, from 0.8000 to 0.9299, as the text a user would type.
    QString rate_text() { return QString::number(0.80 + below(1300) / 10000.0, 'f', 4); }

    // A random row of a query, as its first column.
    std::optional<qint64> pick(const QString& sql, const QVariantList& params = {})
    {
        // No rows is an ordinary outcome, not an error: the caller gets nullopt and reports that
        // there was nothing to do. No draw is used in that case.
        const Records rows = db().query(sql, params);
        if (rows.isEmpty())
            return std::nullopt;
        return rows.at(below(rows.size())).first().toLongLong();
    }
    bool euro(const QString& table, qint64 id)
    {
        // The table name is joined into the text because a placeholder can stand for a value but
        // not for a table. The row must exist, since the first record is read without a check.
        return db().query(QStringLiteral("SELECT currency FROM ") + table + QStringLiteral(" WHERE id = ?"), {id})
                   .first()
                   .value(QStringLiteral("currency"))
                   .toString() == QLatin1String("EUR");
    }
    double open_invoice_balance(qint64 id)
    {
        // Total less receipts less the credit notes that count, leaving out drafts, reversed and
        // deleted ones: 120 invoiced, 50 received and 20 credited leaves 50. IFNULL matters
        // because SUM over no rows is NULL, which would turn the whole balance into NULL.
        return db().query(QStringLiteral("SELECT i.total - (SELECT IFNULL(SUM(amount), 0) FROM sales_receipts WHERE "
                                         "invoice_id = i.id) - (SELECT IFNULL(SUM(total), 0) FROM sales_credit_notes WHERE "
                                         "invoice_id = i.id AND status NOT IN ('Draft', 'Reversed') AND is_deleted = 0) "
                                         "AS b FROM sales_invoices i WHERE i.id = ?"),
                          {id})
            .first()
            .value(QStringLiteral("b"))
            .toDouble();
    }
    double open_bill_balance(qint64 id)
    {
        // The purchase side of the same sum, with payments and debit notes. Its conditions match
        // those in open_document(), so a bill drawn there as open also shows an open balance here.
        return db().query(QStringLiteral("SELECT b.total - (SELECT IFNULL(SUM(amount), 0) FROM purchase_payments WHERE "
                                         "bill_id = b.id) - (SELECT IFNULL(SUM(total), 0) FROM purchase_debit_notes WHERE "
                                         "bill_id = b.id AND status NOT IN ('Draft', 'Reversed') AND is_deleted = 0) "
                                         "AS b FROM purchase_bills b WHERE b.id = ?"),
                          {id})
            .first()
            .value(QStringLiteral("b"))
            .toDouble();
    }
    // Part of what is open, or all of it, in whole pennies.
    double some_of(double open) { return chance(40) ? round_money(open) : money(0.01, std::max(0.01, open)); }
    // An invoice or bill still open, dated after the closing once there is one.
    std::optional<qint64> open_document(bool sales)
    {
        // Dates are compared as text, which works because they are stored year first; '0000' sorts
        // before all of them and so lets every document in. More than 0.01 must be open, which
        // passes over rounding residue. Status is not tested, so an invoice never marked as sent
        // can be drawn too. ORDER BY keeps a draw tied to the same row.
        const QString sql =
            sales ? QStringLiteral("SELECT i.id FROM sales_invoices i WHERE i.invoice_date > ? AND i.total - "
                                   "(SELECT IFNULL(SUM(amount), 0) FROM sales_receipts WHERE invoice_id = i.id) - "
                                   "(SELECT IFNULL(SUM(total), 0) FROM sales_credit_notes WHERE invoice_id = i.id AND "
                                   "status NOT IN ('Draft', 'Reversed') AND is_deleted = 0) > 0.01 ORDER BY i.id")
                  : QStringLiteral("SELECT b.id FROM purchase_bills b WHERE b.bill_date > ? AND b.total - "
                                   "(SELECT IFNULL(SUM(amount), 0) FROM purchase_payments WHERE bill_id = b.id) - "
                                   "(SELECT IFNULL(SUM(total), 0) FROM purchase_debit_notes WHERE bill_id = b.id AND "
                                   "status NOT IN ('Draft', 'Reversed') AND is_deleted = 0) > 0.01 ORDER BY b.id");
        return pick(sql, {after_closing()});
    }
    // Documents may be dated after this: the closing date once the year is closed.
    QString after_closing() const { return closed_ ? QStringLiteral("2025-06-30") : QStringLiteral("0000"); }
    // Returns the date as stored, year first, which is the form no_earlier_than() expects and
    // bulk_receipt() compares.
    QString document_date(const QString& sql, qint64 id)
    {
        return db().query(sql, {id}).first().first().toString();
    }
    // Today, or the document's own date when that is later.
    QString no_earlier_than(const QString& date)
    {
        // Takes a stored date and gives back the dd/MM/yyyy form that the service inputs are
        // filled with, so its result must not be passed in again.
        const QDate own = date_from_text(date);
        return shown(own > day_ ? own : day_);
    }

    QString new_rate()
    {
        // A rate may be dated up to 19 days back, and so on or before documents already posted.
        // Those must still agree at the rate they were posted at, whatever the table now says for
        // their date.
        const QDate date = day_.addDays(-below(20));
        const QString rate = rate_text();
        // A new day's rate, or the day's rate typed again.
        db().execute(QStringLiteral("INSERT INTO exchange_rates (currency_code, rate_to_default, effective_date) "
                                    "VALUES ('EUR', ?, ?) ON CONFLICT (currency_code, effective_date) DO UPDATE SET "
                                    "rate_to_default = excluded.rate_to_default"),
                     {rate.toDouble(), date_to_text(date)});
        return QStringLiteral("rate %1 on %2").arg(rate, date_to_text(date));
    }

    QVector<trade::DocumentLineInput> invoice_lines()
    {
        QVector<trade::DocumentLineInput> lines;
        const QString codes[] = {PurchaseBook::sales(), PurchaseBook::other_income()};
        // One to three lines; n is drawn once, in the loop's first clause. Quantities run from 0.5
        // to 4.0 in halves, so a line can land on half a penny: 0.5 at 10.01 is 5.005, which puts
        // the rounding of lines and totals to the test.
        for (int i = 0, n = 1 + below(3); i < n; ++i)
            lines.append({std::nullopt, codes[below(2)], QString(), QStringLiteral("Work"), (1 + below(8)) / 2.0, money(1, 900)});
        return lines;
    }

    QString new_invoice()
    {
        sales::InvoiceInput in;
        in.customer_id = customers_.at(below(customers_.size()));
        in.invoice_date = today();
        in.due_date = shown(day_.addDays(30));
        in.lines = invoice_lines();
        const sales::InvoiceSaveResult saved = sales::save_invoice(db(), in, nullptr, QStringLiteral("Seq"));
        // A quarter of the saved invoices are left unsent, so later steps meet both kinds.
        if (saved.ok && chance(75))
            sales::apply_mark_as_sent(db(), saved.invoice_id);
        return QStringLiteral("invoice %1: %2").arg(saved.invoice_number, saved.ok ? "saved" : saved.message);
    }

    QString edit_invoice()
    {
        // Only the date limits the choice, so the invoice may be unsent, part paid, fully paid or
        // credited.
        const std::optional<qint64> id =
            pick(QStringLiteral("SELECT id FROM sales_invoices WHERE invoice_date > ?"), {after_closing()});
        if (!id)
            return QStringLiteral("no invoice to edit");
        const Record invoice = db().query(QStringLiteral("SELECT * FROM sales_invoices WHERE id = ?"), {*id}).first();
        sales::InvoiceInput in;
        in.invoice_id = *id;
        // Customer and dates are carried over from the stored row, so that only the reference and
        // the lines change and the invoice stays on the same side of the closing.
        in.customer_id = invoice.value(QStringLiteral("customer_id")).toLongLong();
        in.invoice_date = shown(date_from_text(invoice.value(QStringLiteral("invoice_date")).toString()));
        in.due_date = shown(date_from_text(invoice.value(QStringLiteral("due_date")).toString()));
        in.reference = QStringLiteral("Edited %1").arg(below(100));
        // The new lines take no account of what has been received: an invoice of 500 with 400 paid
        // may come back as one of 50. Whether the service saves or refuses it, the books must
        // agree afterwards.
        in.lines = invoice_lines();
        const sales::InvoiceSaveResult saved = sales::save_invoice(db(), in, nullptr, QStringLiteral("Seq"));
        return QStringLiteral("edit %1: %2").arg(invoice.value(QStringLiteral("invoice_number")).toString(),
                                                 saved.ok ? QStringLiteral("saved") : saved.message);
    }

    QString receipt()
    {
        const std::optional<qint64> id = open_document(true);
        if (!id)
            return QStringLiteral("nothing to receive");
        const bool foreign = euro(QStringLiteral("sales_invoices"), *id);
        sales::InvoiceReceiptInput in;
        in.invoice_id = *id;
        // A euro invoice is paid into the euro bank half the time and otherwise into either home
        // bank, which brings in a conversion. A home invoice goes to one of the two home banks and
        // never to the euro one.
        in.bank_account_id = foreign && chance(50) ? euro_ : (chance(50) ? current_ : savings_);
        in.date_text = no_earlier_than(document_date(QStringLiteral("SELECT invoice_date FROM sales_invoices WHERE id = ?"), *id));
        in.amount = some_of(open_invoice_balance(*id));
        in.method = QStringLiteral("Bank Transfer");
        // Only a euro invoice gets a rate, drawn afresh, so it will usually differ from the one
        // the invoice was posted at and leave an exchange difference.
        if (foreign)
            in.rate_text = rate_text();
        const sales::InvoiceReceiptResult result = sales::record_invoice_receipt(db(), in);
        return QStringLiteral("receipt of %1 against invoice %2: %3")
            .arg(in.amount)
            .arg(*id)
            .arg(result.ok ? result.receipt_number : result.refusal.text);
    }

    QString bulk_receipt()
    {
        // The currency is settled first because all the allocations go into one bank, the euro
        // account or the current account.
        const bool foreign = chance(50);
        QVector<sales::ReceiptAllocation> allocations;
        QString latest = QStringLiteral("0000-00-00");
        // Three tries, not three invoices: a try that finds nothing open, the wrong currency or an
        // invoice already taken is dropped, so the list ends with none to three.
        for (int i = 0; i < 3; ++i) {
            const std::optional<qint64> id =
                open_document(true);
            if (!id || euro(QStringLiteral("sales_invoices"), *id) != foreign)
                continue;
            // Nothing is recorded until the loop ends, so a second draw of the same invoice would
            // still see its full balance, and 100 open could be allocated as 200.
            bool taken = false;
            for (const sales::ReceiptAllocation& allocation : allocations)
                taken = taken || allocation.invoice_id == *id;
            if (taken)
                continue;
            allocations.append({*id, QString::number(some_of(open_invoice_balance(*id)), 'f', 2)});
            // Stored dates sort as text, so the larger string is the later date. The receipt has a
            // single date, which must not fall before any invoice it pays.
            latest = std::max(latest, document_date(QStringLiteral("SELECT invoice_date FROM sales_invoices WHERE id = ?"), *id));
        }
        if (allocations.isEmpty())
            return QStringLiteral("nothing for a bulk receipt");
        // The date goes from stored form to typed form and back through parse_date_input(). The
        // result is read without a check because the text was produced by shown().
        const sales::BulkReceiptResult result = sales::record_bulk_receipt(
            db(), *parse_date_input(no_earlier_than(latest)), foreign ? euro_ : current_, allocations);
        return QStringLiteral("bulk receipt for %1 invoice(s): %2 recorded %3")
            .arg(allocations.size())
            .arg(result.recorded)
            .arg(result.failures.join(' '));
    }

    QString credit_note()
    {
        // Unlike receipt(), this does not ask for an open balance, so a paid or unsent invoice can
        // be drawn as well.
        const std::optional<qint64> id = pick(QStringLiteral("SELECT id FROM sales_invoices WHERE invoice_date > ? ORDER BY id"),
                                              {after_closing()});
        if (!id)
            return QStringLiteral("nothing to credit");
        const Record invoice = db().query(QStringLiteral("SELECT * FROM sales_invoices WHERE id = ?"), {*id}).first();
        sales::CreditNoteInput in;
        in.customer_id = invoice.value(QStringLiteral("customer_id")).toLongLong();
        in.invoice_id = *id;
        in.credit_note_date = no_earlier_than(invoice.value(QStringLiteral("invoice_date")).toString());
        // The floor of a penny keeps the range for money() valid when nothing is left open or the
        // balance is negative. The upper end is the open balance nine times in ten and twice that
        // otherwise, so credits larger than the debt are tried too.
        const double open = std::max(0.01, open_invoice_balance(*id));
        in.lines = {{std::nullopt, PurchaseBook::sales(), QString(), QStringLiteral("Returned"), chance(30) ? 2.5 : 1.0,
                     money(0.01, chance(90) ? open : open * 2) / (chance(30) ? 2.5 : 1.0)}};
        const sales::CreditNoteSaveResult saved = sales::save_credit_note(db(), in, QStringLiteral("Seq"));
        return QStringLiteral("credit note on invoice %1: %2").arg(*id).arg(saved.ok ? saved.credit_note_number : saved.message);
    }

    QString reverse_credit_note()
    {
        // Only applied notes dated after the closing are drawn, so a note already reversed is not
        // reversed twice.
        const std::optional<qint64> id = pick(QStringLiteral("SELECT id FROM sales_credit_notes WHERE status = 'Applied' "
                                                             "AND credit_note_date > ?"),
                                              {after_closing()});
        if (!id)
            return QStringLiteral("no credit note to reverse");
        const qint64 invoice =
            db().query(QStringLiteral("SELECT invoice_id FROM sales_credit_notes WHERE id = ?"), {*id}).first().first().toLongLong();
        return QStringLiteral("reverse credit note %1: %2").arg(*id).arg(sales::reverse_credit_note(db(), *id, invoice).message.text);
    }

    QString payment_on_account()
    {
        sales::PaymentOnAccountInput in;
        // Only the first two customers, who have no foreign currency, because the money goes into
        // the home current account and no rate is given.
        in.customer_id = customers_.at(below(2));
        in.bank_account_id = current_;
        in.date_text = today();
        in.amount_text = QString::number(money(1, 300), 'f', 2);
        in.method = QStringLiteral("Cheque");
        const sales::ReceiptWriteResult result = sales::record_payment_on_account(db(), in);
        return QStringLiteral("payment on account: %1").arg(result.ok ? result.receipt_number : result.refusal.text);
    }

    QString delete_receipt_line()
    {
        // Lines are found by how their description begins. There is no date limit here, so after
        // the closing a line from the closed year can still be drawn, and the plan decides what
        // happens to it.
        const std::optional<qint64> id = pick(QStringLiteral("SELECT id FROM bank_transactions WHERE description LIKE "
                                                             "'Receipt %' OR description LIKE 'Payment %'"));
        if (!id)
            return QStringLiteral("no receipt line to delete");
        // Planning comes first, and a refused plan ends the step; only a plan without a refusal is
        // handed on to be carried out.
        const banking::BankDeletionPlan plan = banking::plan_bank_deletion(db(), {*id});
        if (plan.refusal)
            return QStringLiteral("line %1 not deleted: %2").arg(*id).arg(plan.refusal->text);
        return QStringLiteral("delete line %1: %2").arg(*id).arg(banking::delete_bank_lines(db(), plan, false).message);
    }

    QString edit_receipt_line()
    {
        const std::optional<qint64> id = pick(QStringLiteral("SELECT id FROM bank_transactions WHERE description LIKE "
                                                             "'Receipt %' OR description LIKE 'Payment %'"));
        if (!id)
            return QStringLiteral("no receipt line to edit");
        const Record row = db().query(QStringLiteral("SELECT * FROM bank_transactions WHERE id = ?"), {*id}).first();
        banking::BankTransactionInput in;
        in.bank_account_id = row.value(QStringLiteral("bank_account_id")).toLongLong();
        // The row as it stands goes in with the new values; account, date and description are
        // copied from it, so the amount is the only thing that changes.
        in.original = row;
        in.date_text = shown(date_from_text(row.value(QStringLiteral("transaction_date")).toString()));
        in.description = row.value(QStringLiteral("description")).toString();
        // The register holds signed amounts, while the input takes a positive amount and a
        // direction. The factor runs from 0.50 to 0.99, so an edit never raises the amount: -80.00
        // at 0.75 becomes 60.00 with money_in false. The floor stops a tiny line from rounding to
        // nothing.
        const double amount = std::abs(row.value(QStringLiteral("amount")).toDouble());
        in.amount = std::max(0.01, round_money(amount * (0.5 + below(50) / 100.0)));
        in.money_in = row.value(QStringLiteral("amount")).toDouble() >= 0;
        const banking::BankTransactionPlan plan = banking::plan_bank_transaction(db(), in);
        if (plan.refusal)
            return QStringLiteral("line %1 not edited: %2").arg(*id).arg(plan.refusal->text);
        return QStringLiteral("edit line %1 to %2: %3")
            .arg(*id)
            .arg(in.amount)
            .arg(banking::save_bank_transaction(db(), plan).message);
    }

    purchase::BillInput bill_input(qint64 supplier, const QString& date)
    {
        purchase::BillInput in;
        in.supplier_id = supplier;
        in.bill_date = date;
        // `date` must be in typed form and valid, because the parsed value is read without a
        // check. It is turned back into a date only to add the 30 days.
        in.due_date = shown(date_from_text(*parse_date_input(date)).addDays(30));
        // One to three lines, purchases on the first and third and rent on the second, so a bill
        // with more than one line is split over two expense accounts. Quantities are halves from
        // 0.5 to 3.0.
        for (int i = 0, n = 1 + below(3); i < n; ++i)
            in.lines.append({std::nullopt, i % 2 ? PurchaseBook::rent() : PurchaseBook::purchases(), QString(), QStringLiteral("Goods"),
                             (1 + below(6)) / 2.0, money(1, 700)});
        return in;
    }

    QString new_bill()
    {
        const purchase::BillSaveResult saved =
            purchase::save_bill(db(), bill_input(suppliers_.at(below(suppliers_.size())), today()), QStringLiteral("Seq"));
        return QStringLiteral("bill %1: %2").arg(saved.bill_number, saved.ok ? QStringLiteral("saved") : saved.message);
    }

    QString edit_bill()
    {
        const std::optional<qint64> id = pick(QStringLiteral("SELECT id FROM purchase_bills WHERE bill_date > ?"),
                                              {after_closing()});
        if (!id)
            return QStringLiteral("no bill to edit");
        const Record bill = db().query(QStringLiteral("SELECT * FROM purchase_bills WHERE id = ?"), {*id}).first();
        // Supplier and bill date stay as stored, and the due date comes out at 30 days again. The
        // lines are all redrawn, so the new total may be less than has already been paid.
        purchase::BillInput in =
            bill_input(bill.value(QStringLiteral("supplier_id")).toLongLong(),
                       shown(date_from_text(bill.value(QStringLiteral("bill_date")).toString())));
        in.bill_id = *id;
        const purchase::BillSaveResult saved = purchase::save_bill(db(), in, QStringLiteral("Seq"));
        return QStringLiteral("edit bill %1: %2").arg(*id).arg(saved.ok ? QStringLiteral("saved") : saved.message);
    }

    QString payment()
    {
        const std::optional<qint64> id = open_document(false);
        if (!id)
            return QStringLiteral("nothing to pay");
        purchase::BillPaymentInput in;
        in.bill_id = *id;
        // A payment is never dated before its bill, even if the bill is dated later than the
        // current day.
        in.date_text = no_earlier_than(document_date(QStringLiteral("SELECT bill_date FROM purchase_bills WHERE id = ?"), *id));
        in.amount = some_of(open_bill_balance(*id));
        in.method = QStringLiteral("Bank Transfer");
        // A euro bill is paid from the euro bank half the time and from the home current account
        // otherwise; a home bill is always paid from the current account. The savings account is
        // not used for bills.
        in.bank_account_id = euro(QStringLiteral("purchase_bills"), *id) && chance(50) ? euro_ : current_;
        in.rate_text = rate_text();
        const purchase::PaymentOutcome outcome = purchase::record_bill_payment(db(), in);
        return QStringLiteral("payment of %1 on bill %2: %3")
            .arg(in.amount)
            .arg(*id)
            .arg(outcome.ok ? outcome.payment_number : outcome.message.text);
    }

    QString debit_note()
    {
        const std::optional<qint64> id = pick(QStringLiteral("SELECT id FROM purchase_bills WHERE bill_date > ?"),
                                              {after_closing()});
        if (!id)
            return QStringLiteral("nothing to debit");
        purchase::DebitNoteInput in;
        in.supplier_id = db().query(QStringLiteral("SELECT supplier_id FROM purchase_bills WHERE id = ?"), {*id}).first().first().toLongLong();
        in.bill_id = *id;
        in.date_text = no_earlier_than(document_date(QStringLiteral("SELECT bill_date FROM purchase_bills WHERE id = ?"), *id));
        // As with credit notes, a penny is the least that is tried, so a fully paid bill still
        // gets a debit note attempt. Unlike there, the amount drawn never goes above the open
        // balance.
        const double open = std::max(0.01, open_bill_balance(*id));
        const double quantity = chance(30) ? 3.0 : 1.0;
        // The unit price keeps five decimals, because it is rounded to pennies after multiplying
        // by 1000. For 10.00 over 3 that gives 3.33333, and three of them make 9.99999, which
        // rounds back to 10.00; a price cut to pennies would give 9.99.
        in.lines = {{std::nullopt, PurchaseBook::purchases(), QString(), QStringLiteral("Returned"), quantity,
                     round_money(money(0.01, open) / quantity * 1000) / 1000}};
        const purchase::DebitNoteSave saved = purchase::save_debit_note(db(), in);
        return QStringLiteral("debit note on bill %1: %2").arg(*id).arg(saved.message);
    }

    QString reverse_debit_note()
    {
        const std::optional<qint64> id = pick(QStringLiteral("SELECT id FROM purchase_debit_notes WHERE status = 'Applied' "
                                                             "AND debit_note_date > ?"),
                                              {after_closing()});
        if (!id)
            return QStringLiteral("no debit note to reverse");
        return QStringLiteral("reverse debit note %1: %2").arg(*id).arg(purchase::reverse_debit_note(db(), *id).message.text);
    }

    QString delete_payment()
    {
        const std::optional<qint64> id =
            pick(QStringLiteral("SELECT id FROM purchase_payments WHERE payment_date > ?"),
                 {after_closing()});
        if (!id)
            return QStringLiteral("no payment to delete");
        // The one step that opens its own transaction around the service call; the commit must
        // come after the delete and inside the same scope.
        TransactionScope scope(db());
        purchase::delete_payment(db(), *id);
        scope.commit();
        return QStringLiteral("delete payment %1").arg(*id);
    }

    QString prepayment()
    {
        purchase::PrepaymentInput in;
        // Any supplier may be drawn, so the home current account also pays prepayments to the euro
        // one. This differs from payment_on_account(), which keeps to home customers.
        in.supplier_id = suppliers_.at(below(suppliers_.size()));
        in.bank_account_id = current_;
        in.date_text = today();
        in.amount = money(1, 200);
        in.method = QStringLiteral("Cheque");
        const purchase::PaymentOutcome outcome = purchase::record_prepayment(db(), nullptr, in);
        return QStringLiteral("prepayment: %1").arg(outcome.ok ? outcome.payment_number : outcome.message.text);
    }

    QString transfer()
    {
        const qint64 accounts[] = {current_, savings_, euro_};
        const int from = below(3);
        // Steps one or two places round the three accounts, so the two ends always differ: from 2
        // it reaches 0 or 1.
        const int to = (from + 1 + below(2)) % 3;
        banking::TransferInput in;
        in.from_account = accounts[from];
        in.to_account = accounts[to];
        in.date_text = today();
        in.amount = money(1, 500);
        in.charges = chance(30) ? money(0.5, 5) : 0.0;
        // The rate is written as receiving currency per unit sent. Out of the euro bank it is the
        // drawn rate itself; into it, the inverse, so 0.8500 becomes 1.176471.
        in.rate_text = accounts[from] == euro_ ? rate_text() : QString::number(1.0 / rate_text().toDouble(), 'f', 6);
        // Between two home banks the rate is 1. It replaces one already drawn, so a transfer uses
        // the same number of draws for its rate whichever accounts it joins.
        if (accounts[from] != euro_ && accounts[to] != euro_)
            in.rate_text = QStringLiteral("1");
        in.description = QStringLiteral("Move %1").arg(below(1000));
        const banking::TransferOutcome outcome = banking::make_transfer(db(), in);
        return QStringLiteral("transfer of %1: %2").arg(in.amount).arg(outcome.ok ? outcome.reference : outcome.message);
    }

    std::mt19937 random_;
    // Each instance owns its book, so nothing posted under one seed is seen by the next.
    PurchaseBook book_;
    QVector<qint64> customers_;
    QVector<qint64> suppliers_;
    qint64 current_ = 0;
    qint64 savings_ = 0;
    qint64 euro_ = 0;
    // Only step() moves this, and only forward; every date the operations use is worked out from
    // it or from a stored document.
    QDate day_ = QDate(2025, 1, 2);
    // Goes from false to true once. From then on after_closing() keeps the document queries to
    // dates after 30 June.
    bool closed_ = false;
};

}  // namespace

// Passing does not require any operation to succeed: a refusal is only recorded in the text. What
// is tested is that the books agree after each step, whether it posted, was refused or found
// nothing to do.
TEST(ControlAccountsSequence, AfterEveryStepTheControlAccountsBanksAndJournalsAgree)
{
    for (const unsigned seed : {53u, 2025u}) {
        // Built inside the loop, so each seed starts from a new book on the same first day.
        MixedOperations run(seed);
        QStringList done;
        for (int step = 1; step <= 200; ++step) {
            done << QStringLiteral("%1. %2").arg(step).arg(run.step());
            // ASSERT stops the test at the first disagreement, since every later step would start
            // from books already out. The message gives the seed and up to the last four steps,
            // the newest being the one that broke the agreement; running the same seed leads back
            // to it.
            ASSERT_TRUE(testing_support::control_accounts_agree(run.db()))
                << "seed " << seed << ", step " << step << ", after:\n"
                << done.mid(std::max(0, done.size() - 4)).join(QStringLiteral(" | ")).replace('\n', ' ').toStdString();
        }
    }
}
