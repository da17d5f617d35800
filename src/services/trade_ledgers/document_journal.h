#pragma once

#include "ledger/journal_lines.h"
#include "services/trade_ledgers/trade_ledger.h"

#include <QString>
#include <QVariant>
#include <QVector>

#include <functional>
#include <optional>
#include <stdexcept>

class CurrencyConverter;
class DatabaseService;

// The journal that posts a trade document (an invoice, a bill) to the general ledger, for both
// ledgers: what differs is the ledger's `DocumentPosting`. Every path that posts a document
// writes it here, so the document's stored rate is always the rate its journal was posted at and
// whatever clears the document later clears at that rate.
namespace trade {

// The account lines without an account code are posted to.
inline const QString suspense_account = QStringLiteral("2045");

// A posting refused before anything was written; the text is for the user.
class PostingError : public std::runtime_error {
public:
    explicit PostingError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// The rate a document is posted at, in home-currency units per unit of its currency: 1.0 for the
// home currency (and an empty code); else its stored rate when it keeps one (see
// `DocumentPosting::stored_rate_one_is_none`), else the newest stored rate of the currency on or
// before `date`, else what `fetch` finds (the sales dialogs ask the exchange-rate service), else
// 1.0.
double posting_rate(DatabaseService& db, const TradeLedger& ledger, const QString& currency,
                    const QVariant& stored_rate, const QString& date,
                    const std::function<std::optional<double>()>& fetch = {});
// The same rule from rates read once, for work over many documents; `stored_rate` 0 stands for
// none.
double posting_rate(CurrencyConverter& rates, const TradeLedger& ledger, const QString& currency, double stored_rate,
                    const QString& date);

struct DocumentJournalOptions {
    // When set and the document's lines add up to 0 (none, or zero lines only), one more line on
    // 2045 of the document's converted total, with this description, on the lines' side; the
    // control line is then that figure. The bill register's repairs and the order conversion set it.
    QString zero_lines_description;
    // Read once by a caller that posts many documents (an import) instead of for each one: the
    // ledger's control account (empty: none, so no journal) and the home currency.
    std::optional<QString> control_account;
    std::optional<QString> home_currency;
};

// The journal's lines for the document as stored, at `rate` (its posting rate when none is given):
// the control account its total (kept to the penny: what receipts, payments and notes clear; the
// lines' sum where the ledger says so and the two are more than a penny apart), each group of
// lines by account code its sum (lines without a code on 2045 " [Suspense]"), in the order the
// codes first appear, debits first, the largest line taking what rounding leaves. Empty when the
// book has no control account. PostingError when a line needs 2045 and the chart lacks it;
// DatabaseError when there is no such document.
QVector<JournalLine> document_journal_lines(DatabaseService& db, const TradeLedger& ledger, qint64 document_id,
                                            std::optional<double> rate = std::nullopt,
                                            const DocumentJournalOptions& options = {});

struct DocumentJournalResult {
    // False when the book has no control account: then no journal is written.
    bool written = false;
    qint64 journal_id = 0;
    // The rate posted at, stored with the document.
    double rate = 1.0;
};

// Replaces the document's journal in one transaction: every journal carrying its number goes, and
// with a control account a new one of `document_journal_lines` is written, dated on the document's
// date (today when it has none), "{journal_description}{number}", system flag set, and the rate is
// stored as the document's exchange rate. A refusal or failure leaves everything as it was.
DocumentJournalResult write_document_journal(DatabaseService& db, const TradeLedger& ledger, qint64 document_id,
                                             std::optional<double> rate = std::nullopt,
                                             const DocumentJournalOptions& options = {});

// Writes the document's lines into a journal that exists, in place of the lines it has; its date,
// reference and description stay. Without a control account the journal is left without lines
// (false). For repairs of short and unbalanced journals.
bool rewrite_document_journal_lines(DatabaseService& db, const TradeLedger& ledger, qint64 document_id,
                                    qint64 journal_id, const DocumentJournalOptions& options = {});

}  // namespace trade
