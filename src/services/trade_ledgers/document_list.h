#pragma once

#include <QString>
#include <QVector>

#include <algorithm>
#include <optional>
#include <utility>

// The lists of the Invoices and Bills tabs share one row and one filter: each ledger's load
// fills the row by its own rules (what counts against a document, its status), and the list
// model, the search and the filters read it the same way for both.
namespace trade {

// A list's rows newest date first, then highest id, as "ORDER BY date DESC, id DESC" gives them
// for dates stored as text. A list of many thousand rows loads quicker sorted here than by SQLite,
// which would carry every column through its sort.
template <typename Row>
void sort_newest_first(QVector<Row>& rows, QString Row::*date)
{
    std::sort(rows.begin(), rows.end(), [date](const Row& a, const Row& b) {
        const int by_date = QString::compare(a.*date, b.*date);
        return by_date != 0 ? by_date > 0 : a.id > b.id;
    });
}

// How a list's Status cell is drawn. The bills' status rule gives Plain, Settled and Overdue only.
enum class StatusTone { Plain, Settled, Partial, Overdue, Unposted };

struct ShownStatus {
    QString text;
    StatusTone tone = StatusTone::Plain;
};

// One row of an invoice or bill list. Amounts are in the document's currency.
struct DocumentListRow {
    qint64 id = 0;
    QString number;
    qint64 party_id = 0;
    QString party_name;
    QString party_code;
    QString date;  // as stored, "YYYY-MM-DD"
    QString due_date;
    QString reference;
    // The document's, else the party's, else the ledger's default currency.
    QString currency;
    QString status;  // as stored
    // The number of the estimate or purchase order it was converted from.
    QString converted_from_number;
    double total = 0.0;
    // The receipts' or payments' amounts as stored, unconverted.
    double paid_amount = 0.0;
    // Counted credit or debit notes against it.
    double noted = 0.0;
    double balance = 0.0;
    ShownStatus shown;

    // Sales only: receipts in the invoice's currency, and whether a journal carries the invoice.
    double received = 0.0;
    bool posted = false;
    // Purchase only: the sign shown before amounts and the stored attachment path, with whether
    // it names a file that exists now.
    QString symbol;
    QString attachment_path;
    bool attachment_exists = false;
};

struct AmountCondition {
    bool enabled = false;
    QString op;  // "=", ">" or "<"
    double value = 0.0;
};

// What a list's search row and "Enable Filters" panel hold, as the tab's fields give them.
struct DocumentListFilter {
    QString search;
    bool filters_enabled = false;
    QString date_from;
    QString date_to;
    AmountCondition total;
    AmountCondition balance;
};

// Both ends of a date range, "YYYY-MM-DD", both included.
using DateRange = std::pair<QString, QString>;

// The positions in `rows` that pass, in their order. The search (trimmed, letter case ignored)
// looks in the number, party name and code, stored date and reference; `dates`, when given,
// keeps stored dates inside it; an amount condition counts only while enabled with a value
// above 0, and "=" keeps amounts within 0.01 of it.
QVector<int> filter_document_list(const QVector<DocumentListRow>& rows, const QString& search,
                                  const std::optional<DateRange>& dates, const AmountCondition& total,
                                  const AmountCondition& balance);

}  // namespace trade
