/*
 * Turns an invoice or bill into a balanced journal in the home currency. Lines are summed by
 * account, multiplied by one rate and set against a single control line. document_journal_lines
 * only works the lines out; write_document_journal replaces the document's journals and stores the
 * rate used; rewrite_document_journal_lines changes the lines of a journal that stays. They share
 * lines_for and the same choice of rate, so a change there reaches all three.
 */
#include "services/trade_ledgers/document_journal.h"

#include "core/dates.h"
#include "ledger/currency_converter.h"
#include "ledger/document_clearing.h"
#include "storage/database.h"
#include "storage/money.h"

#include <cmath>

namespace trade {

namespace {

// A stored rate the document keeps, as against one that stands for none.
bool keeps_stored_rate(const DocumentPosting& posting, double stored)
{
    // Zero, negative, infinite and NaN rates stand for none, and so does exactly 1.0 where the
    // ledger says so. Callers rule out the home currency first, where 1.0 would be right.
    return stored > 0.0 && std::isfinite(stored) && !(posting.stored_rate_one_is_none && stored == 1.0);
}

// The document's figures as stored, in its own currency. The rate stays a QVariant so that NULL
// can be told from a number.
struct PostedDocument {
    QString number;
    QString date;
    double total = 0.0;
    QString currency;
    QVariant stored_rate;
};

PostedDocument load_document(DatabaseService& db, const TradeLedger& ledger, qint64 document_id)
{
    // Table and column names are the ledger's own, never input.
    const DocumentTable& table = ledger.document;
    const Records rows = db.query(QStringLiteral("SELECT %1, %2, total, currency, exchange_rate FROM %3 WHERE id = ?")
                                      .arg(table.number_column, table.date_column, table.table),
                                  {document_id});
    // A missing document throws rather than giving an empty one, which would otherwise be posted
    // as a zero journal.
    if (rows.isEmpty())
        throw DatabaseError(table.noun + QLatin1Char(' ') + QString::number(document_id) + QStringLiteral(" not found."));
    const Record& row = rows.first();
    return {row.value(table.number_column).toString(), row.value(table.date_column).toString(),
            row.value(QStringLiteral("total")).toDouble(), row.value(QStringLiteral("currency")).toString(),
            row.value(QStringLiteral("exchange_rate"))};
}

bool account_exists(DatabaseService& db, const QString& code)
{
    return !db.query(QStringLiteral("SELECT 1 FROM chart_of_accounts WHERE code = ?"), {code}).isEmpty();
}

bool is_home(DatabaseService& db, const QString& currency, const DocumentJournalOptions& options)
{
    // A document without a currency is in the home currency, whatever the options say.
    if (currency.trimmed().isEmpty())
        return true;
    return options.home_currency ? is_home_currency(currency, *options.home_currency) : is_home_currency(db, currency);
}

QString control_account_of(DatabaseService& db, const TradeLedger& ledger, const DocumentJournalOptions& options)
{
    // An option that is set but empty still wins over the ledger's account, and then no lines are
    // made.
    return options.control_account ? *options.control_account : ledger.posting.control_account(db);
}

JournalLine line_on(bool debit, const QString& account, double amount, const QString& description)
{
    return debit ? JournalLine{account, amount, 0.0, description} : JournalLine{account, 0.0, amount, description};
}

QVector<JournalLine> lines_for(DatabaseService& db, const TradeLedger& ledger, qint64 document_id,
                               const PostedDocument& document, double rate, const QString& control,
                               const DocumentJournalOptions& options)
{
    const DocumentPosting& posting = ledger.posting;
    const QString& number = document.number;
    const bool home = is_home(db, document.currency, options);
    // In the home currency the amounts stay as they are, even when the caller passed a rate.
    const double factor = home ? 1.0 : rate;
    const bool lines_on_debit = !posting.control_on_debit;

    // Lines by account code in the order the codes first appear.
    const QString code = posting.null_and_empty_codes_apart ? QStringLiteral("account_code")
                                                            : QStringLiteral("IFNULL(account_code, '')");
    // MIN(id) keeps the accounts in the order of the document's lines. Where the ledger keeps NULL
    // and empty codes apart they form two groups, and each becomes a suspense line of its own.
    const Records groups = db.query(QStringLiteral("SELECT %1 AS code, SUM(total) AS group_total FROM %2 WHERE %3 = ? "
                                                   "GROUP BY %1 ORDER BY MIN(id)")
                                        .arg(code, ledger.document.lines_table, ledger.document.lines_key),
                                    {document_id});
    QVector<JournalLine> lines;
    double lines_total = 0.0;
    bool lines_without_code = false;
    for (const Record& group : groups) {
        const QString account = group.value(QStringLiteral("code")).toString();
        const double sum = group.value(QStringLiteral("group_total")).toDouble();
        // Summed before conversion, so it can be compared with the document's stored total.
        lines_total += sum;
        if (account.isEmpty()) {
            lines_without_code = true;
            lines.append(line_on(lines_on_debit, suspense_account, sum * factor,
                                 posting.line_text + number + QStringLiteral(" [Suspense]")));
        } else {
            lines.append(line_on(lines_on_debit, account, sum * factor, posting.line_text + number));
        }
    }

    // The control line normally takes this total. Where the ledger lets it follow the lines, a gap
    // above 0.01 makes it take their sum instead: a total of 100 over lines of 90 posts 90, while
    // lines of 99.995 still post 100.
    const double total = document.total;
    // What receipts, payments and notes clear: the stored total, kept to the penny.
    double control_figure = control_amount(
        posting.control_follows_lines_apart && std::fabs(total - lines_total) > 0.01 ? lines_total : total, factor);
    // When the lines come to nothing and a description is given, the whole total goes to suspense.
    // A total of 50 at rate 0.8 without lines posts 40 there and 40 on the control account. The
    // control figure is set anew because it may have followed the empty lines.
    const bool zero_lines = round_money(lines_total * factor) == 0.0 && !options.zero_lines_description.isEmpty();
    if (zero_lines) {
        control_figure = total * factor;
        lines.append(line_on(lines_on_debit, suspense_account, control_figure, options.zero_lines_description));
    }
    // Checked only when a suspense line was made, so other documents post without that account. If
    // both causes apply, the message names the lines without a code.
    if ((lines_without_code || zero_lines) && !account_exists(db, suspense_account)) {
        const QString what = lines_without_code ? QStringLiteral(" has lines without a nominal code, which post")
                                                : QStringLiteral(" has nothing on its lines, so its total posts");
        throw PostingError(ledger.document.noun + QLatin1Char(' ') + number + what +
                           QStringLiteral(" to account 2045 (Suspense), and account 2045 is missing from the chart "
                                          "of accounts."));
    }

    JournalLine control_line = line_on(posting.control_on_debit, control, control_figure, posting.control_text + number);
    // Set before balancing, so that rounding differences are not taken out of the figure that
    // receipts, payments and notes must clear.
    control_line.keep_amount = true;
    // A control line on the debit side goes first and one on the credit side last, which puts the
    // debit side at the top in either ledger.
    if (posting.control_on_debit)
        lines.prepend(control_line);
    else
        lines.append(control_line);
    balance_journal_lines(lines);
    return lines;
}

double rate_or_posting_rate(DatabaseService& db, const TradeLedger& ledger, const PostedDocument& document,
                            std::optional<double> rate, const DocumentJournalOptions& options)
{
    // A rate given by the caller wins over the stored one and is not checked here.
    if (rate)
        return *rate;
    if (is_home(db, document.currency, options))
        return 1.0;
    return posting_rate(db, ledger, document.currency, document.stored_rate, document.date);
}

}  // namespace

// Tries the document's stored rate, then the rate on record for its date, then `fetch`, and
// settles for 1.0. `fetch` is called only when the first two give nothing, and it may itself
// return none.
double posting_rate(DatabaseService& db, const TradeLedger& ledger, const QString& currency,
                    const QVariant& stored_rate, const QString& date,
                    const std::function<std::optional<double>()>& fetch)
{
    if (currency.trimmed().isEmpty() || is_home_currency(db, currency))
        return 1.0;
    // NULL is read as 0.0, which keeps_stored_rate turns down.
    const double stored = stored_rate.isNull() ? 0.0 : stored_rate.toDouble();
    if (keeps_stored_rate(ledger.posting, stored))
        return stored;
    if (const std::optional<double> dated = db.get_exchange_rate_to_default(currency, date))
        return *dated;
    if (fetch) {
        if (const std::optional<double> fetched = fetch())
            return *fetched;
    }
    return 1.0;
}

// The same choice for callers that hold a converter, without the fetching step. Both versions must
// keep the same order, or one document would get different rates depending on the path. A missing
// stored rate is passed as 0.0.
double posting_rate(CurrencyConverter& rates, const TradeLedger& ledger, const QString& currency, double stored_rate,
                    const QString& date)
{
    if (currency.trimmed().isEmpty() || rates.is_home(currency))
        return 1.0;
    if (keeps_stored_rate(ledger.posting, stored_rate))
        return stored_rate;
    return rates.rate(currency, date).value_or(1.0);
}

QVector<JournalLine> document_journal_lines(DatabaseService& db, const TradeLedger& ledger, qint64 document_id,
                                            std::optional<double> rate, const DocumentJournalOptions& options)
{
    const PostedDocument document = load_document(db, ledger, document_id);
    const QString control = control_account_of(db, ledger, options);
    // Without a control account there is nothing to post against, so the list is empty and no rate
    // is looked up.
    if (control.isEmpty())
        return {};
    return lines_for(db, ledger, document_id, document, rate_or_posting_rate(db, ledger, document, rate, options),
                     control, options);
}

DocumentJournalResult write_document_journal(DatabaseService& db, const TradeLedger& ledger, qint64 document_id,
                                             std::optional<double> rate, const DocumentJournalOptions& options)
{
    // Removing the old journals, writing the new one and storing the rate belong together. An
    // exception, such as the one for a missing suspense account, leaves before commit().
    TransactionScope scope(db);
    const PostedDocument document = load_document(db, ledger, document_id);
    // Journals are removed by the document's number, so each one carrying that reference goes.
    db.delete_journals_for_reference(document.number);
    DocumentJournalResult result;
    result.rate = rate_or_posting_rate(db, ledger, document, rate, options);
    const QString control = control_account_of(db, ledger, options);
    // The removal is still committed here: the document ends up without a journal, and the result
    // carries the rate but is not marked written.
    if (control.isEmpty()) {
        scope.commit();
        return result;
    }
    const QVector<JournalLine> lines = lines_for(db, ledger, document_id, document, result.rate, control, options);
    // An undated document gets a journal dated today; its own date is left empty.
    QString entry_date = document.date;
    if (entry_date.isEmpty())
        entry_date = date_to_text(QDate::currentDate());
    result.journal_id = write_journal(
        db, {entry_date, document.number, ledger.posting.journal_description + document.number, true}, lines);
    // The document keeps the rate it was posted at: what clears it clears at that rate.
    db.execute(QStringLiteral("UPDATE %1 SET exchange_rate = ? WHERE id = ?").arg(ledger.document.table),
               {result.rate, document_id});
    scope.commit();
    result.written = true;
    return result;
}

bool rewrite_document_journal_lines(DatabaseService& db, const TradeLedger& ledger, qint64 document_id,
                                    qint64 journal_id, const DocumentJournalOptions& options)
{
    TransactionScope scope(db);
    // No rate is passed, so the document's own is used if it counts as one. The rate is not stored
    // back on the document here.
    const QVector<JournalLine> lines = document_journal_lines(db, ledger, document_id, std::nullopt, options);
    replace_journal_lines(db, journal_id, lines);
    scope.commit();
    // False means there was no control account, since otherwise the list holds at least the
    // control line.
    return !lines.isEmpty();
}

}  // namespace trade
