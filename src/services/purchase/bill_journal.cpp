/*
 * Binds the shared trade document code to the purchase ledger. Each public function adds that
 * ledger to its arguments and hands the work to namespace trade, where the posting, rewriting and
 * clearing rules lie; only reading a single bill's rate is done here. No state is kept between
 * calls.
 */
#include "services/purchase/bill_journal.h"

#include "ledger/account_lookups.h"
#include "services/trade_ledgers/document_clearings.h"
#include "storage/database.h"

namespace purchase {

namespace {

const trade::TradeLedger& ledger() { return trade::purchase_ledger(); }

// Throws on an unknown id, so rate_of never works from an empty record. The three columns selected
// are the ones rate_of reads: a change to one needs the other changed too.
Record load_bill(DatabaseService& db, qint64 bill_id)
{
    const Records rows = db.query(
        QStringLiteral("SELECT bill_date, currency, exchange_rate FROM purchase_bills WHERE id = ?"), {bill_id});
    if (rows.isEmpty())
        throw DatabaseError(QStringLiteral("Bill ") + QString::number(bill_id) + QStringLiteral(" not found."));
    return rows.first();
}

double rate_of(DatabaseService& db, const Record& bill)
{
    return bill_posting_rate(db, bill.value(QStringLiteral("currency")).toString(),
                             bill.value(QStringLiteral("exchange_rate")), bill.value(QStringLiteral("bill_date")).toString());
}

}  // namespace

double bill_posting_rate(DatabaseService& db, const QString& currency, const QString& bill_date)
{
    // The empty QVariant stands for a bill with no stored rate, which leaves the currency and date
    // to decide.
    return trade::posting_rate(db, ledger(), currency, QVariant(), bill_date);
}

double bill_posting_rate(DatabaseService& db, const QString& currency, const QVariant& stored_rate,
                         const QString& bill_date)
{
    return trade::posting_rate(db, ledger(), currency, stored_rate, bill_date);
}

double bill_posting_rate(CurrencyConverter& rates, const QString& currency, double stored_rate,
                         const QString& bill_date)
{
    return trade::posting_rate(rates, ledger(), currency, stored_rate, bill_date);
}

double posted_bill_rate(DatabaseService& db, qint64 bill_id)
{
    return rate_of(db, load_bill(db, bill_id));
}

QVector<BillJournalLine> bill_journal_lines(DatabaseService& db, qint64 bill_id, const BillJournalOptions& options)
{
    return trade::document_journal_lines(db, ledger(), bill_id, std::nullopt, options);
}

BillJournalResult write_bill_journal(DatabaseService& db, qint64 bill_id, const BillJournalOptions& options)
{
    return trade::write_document_journal(db, ledger(), bill_id, std::nullopt, options);
}

bool rewrite_bill_journal_lines(DatabaseService& db, qint64 bill_id, qint64 journal_id,
                                const BillJournalOptions& options)
{
    return trade::rewrite_document_journal_lines(db, ledger(), bill_id, journal_id, options);
}

void align_bill_clearings(DatabaseService& db, qint64 bill_id)
{
    // Both lambdas capture by reference, so they hold only during this call. The rate comes
    // through rate_of, as in posted_bill_rate, so clearings and callers of that function use one
    // rule.
    trade::align_document_clearings(
        db, ledger(), bill_id, [&] { return find_creditors_account(db); },
        [&](const Record& bill) { return rate_of(db, bill); });
}

}  // namespace purchase
