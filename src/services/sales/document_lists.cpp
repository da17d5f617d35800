/*
 * Reads the credit-note and estimate lists, narrows them, decides what a row shows and allows, and
 * writes credit-note journals that are lacking. A load streams its rows into entries and sorts
 * them; the filters then return positions in that vector, so the positions hold only as long as
 * the vector is neither reloaded nor reordered. The status rules work on the stored texts that the
 * loads leave unchanged. The repair reads the database itself and does not depend on a loaded
 * list.
 */
#include "services/sales/document_lists.h"

#include "core/console.h"
#include "core/dates.h"
#include "services/sales/credit_note_application.h"
#include "services/trade_ledgers/document_list.h"
#include "services/trade_ledgers/order_conversion.h"
#include "storage/database.h"

#include <array>

namespace sales {

namespace {

// An empty text counts as no id as well: read as an integer it would give 0 and pass for a link.
std::optional<qint64> optional_id(const RowView& row, int column)
{
    return row.is_null(column) || row.text(column).isEmpty() ? std::nullopt
                                                             : std::optional<qint64>(row.integer(column));
}

// The shared narrowing of both lists: `fields` gives the texts the search looks in, `date` the
// stored date the range tests.
template <typename Entry, typename Fields, typename DateOf>
QVector<int> filter_entries(const QVector<Entry>& entries, const QString& search_text, bool filters_enabled,
                            const QString& date_from, const QString& date_to, Fields fields, DateOf date)
{
    // A blank search leaves this text empty, which switches the search off and does not reject
    // rows.
    const QString search = search_text.trimmed().toLower();
    // Worked out once before the loop, since the typed dates are the same for the whole list.
    const std::optional<std::pair<QString, QString>> range = typed_date_range(filters_enabled, date_from, date_to);
    QVector<int> kept;
    kept.reserve(entries.size());
    for (int i = 0; i < entries.size(); ++i) {
        const Entry& entry = entries.at(i);
        if (!search.isEmpty()) {
            bool found = false;
            for (const QString& field : fields(entry)) {
                if (field.toLower().contains(search)) {
                    found = true;
                    break;
                }
            }
            if (!found)
                continue;
        }
        // Plain text comparison is enough because "YYYY-MM-DD" sorts in date order. An empty
        // stored date sorts before any range and drops out while one applies. With the ends the
        // wrong way round nothing passes.
        if (range && (date(entry) < range->first || date(entry) > range->second))
            continue;
        kept.append(i);
    }
    return kept;
}

}  // namespace

std::optional<std::pair<QString, QString>> typed_date_range(bool filters_enabled, const QString& date_from,
                                                            const QString& date_to)
{
    // The length test keeps the list unnarrowed while a date is still being typed: "01/02/20" has
    // eight characters, so no range applies yet.
    if (!filters_enabled || date_from.size() != 10 || date_to.size() != 10)
        return std::nullopt;
    const std::optional<QString> from = parse_date_input(date_from);
    const std::optional<QString> to = parse_date_input(date_to);
    if (!from || !to)
        return std::nullopt;
    return std::make_pair(*from, *to);
}

QString customer_shown(const QString& code, const QString& name)
{
    return code.isEmpty() ? name : code + QStringLiteral(" - ") + name;
}

QVector<CreditNoteListEntry> load_credit_note_list(DatabaseService& db)
{
    QVector<CreditNoteListEntry> entries;
    // Streamed, each repeated text made once and sorted here: a list of many thousand notes loads
    // at once.
    RepeatedTexts texts;
    // The outer joins keep a note in the list when its customer or invoice row is not found; the
    // joined texts are then empty. The column numbers in the callback follow the SELECT order, so
    // a column added in the middle shifts those after it.
    db.query_each(
        QStringLiteral("SELECT cn.id, cn.credit_note_number, cn.invoice_id, i.invoice_number, cn.customer_id, c.name, "
                       "c.code, cn.credit_note_date, cn.reference, cn.total, cn.currency, cn.status "
                       "FROM sales_credit_notes cn LEFT JOIN customers c ON c.id = cn.customer_id "
                       "LEFT JOIN sales_invoices i ON i.id = cn.invoice_id WHERE IFNULL(cn.is_deleted, 0) = 0"),
        {}, [&](const RowView& row) {
            CreditNoteListEntry entry;
            entry.id = row.integer(0);
            // Read directly and not through `texts`, which is for values that many rows share.
            entry.credit_note_number = row.text(1);
            entry.invoice_id = optional_id(row, 2);
            entry.invoice_number = texts.text(row, 3);
            entry.customer_id = row.integer(4);
            entry.customer_name = texts.text(row, 5);
            entry.customer_code = texts.text(row, 6);
            entry.credit_note_date = texts.text(row, 7);
            entry.reference = texts.text(row, 8);
            entry.total = row.real(9);
            entry.currency = texts.text(row, 10).trimmed();
            entry.status = texts.text(row, 11);
            entries.append(std::move(entry));
        });
    trade::sort_newest_first(entries, &CreditNoteListEntry::credit_note_date);
    return entries;
}

QVector<int> filter_credit_note_list(const QVector<CreditNoteListEntry>& entries, const QString& search,
                                     bool filters_enabled, const QString& date_from, const QString& date_to)
{
    // The first function gives the texts to search, the second the date to compare. A field added
    // to the search also needs the array's size raised.
    return filter_entries(
        entries, search, filters_enabled, date_from, date_to,
        [](const CreditNoteListEntry& entry) {
            return std::array<QString, 5>{entry.credit_note_number, entry.invoice_number, entry.customer_name,
                                          entry.customer_code, entry.credit_note_date};
        },
        [](const CreditNoteListEntry& entry) { return entry.credit_note_date; });
}

QString credit_note_shown_status(const QString& stored_status)
{
    return stored_status.isEmpty() ? QStringLiteral("Draft") : stored_status;
}

bool is_applied_credit_note_status(const QString& status)
{
    return status == QLatin1String("Applied") || status == QLatin1String("Credited");
}

// The tests run from the most closed state to the most open, and the first that holds decides.
// "Reversed" and the applied statuses are settled before the invoice link is looked at, so the
// link matters for drafts only.
CreditNoteActions credit_note_actions(const CreditNoteListEntry& entry)
{
    if (entry.status == QLatin1String("Reversed"))
        return CreditNoteActions::Locked;
    if (is_applied_credit_note_status(entry.status))
        return CreditNoteActions::Applied;
    // An empty status counts as "Draft" here: with an invoice the note can be applied, without one
    // it is merely editable.
    if (credit_note_shown_status(entry.status) == QLatin1String("Draft") && entry.invoice_id)
        return CreditNoteActions::DraftLinked;
    return CreditNoteActions::Editable;
}

CreditNoteRepairResult repair_credit_note_journals(DatabaseService& db, int limit)
{
    CreditNoteRepairResult result;
    // The inner join leaves out notes without an existing invoice. IFNULL is needed around the
    // status because a comparison of NULL with 'Reversed' is not true in SQL and would drop the
    // note. There is no LIMIT in the query: the loop counts journals written, not notes selected.
    const Records candidates = db.query(QStringLiteral(
        "SELECT cn.id, cn.credit_note_number, cn.invoice_id, cn.credit_note_date, cn.total "
        "FROM sales_credit_notes cn JOIN sales_invoices i ON i.id = cn.invoice_id "
        "WHERE IFNULL(cn.is_deleted, 0) = 0 AND IFNULL(cn.status, '') <> 'Reversed' "
        "AND NOT EXISTS (SELECT 1 FROM journal_entries j WHERE j.reference = cn.credit_note_number) "
        "AND (cn.status IN ('Applied', 'Credited') "
        "     OR (i.status IN ('Credited', 'Paid/CN') AND IFNULL(cn.status, '') <> 'Draft')) "
        "ORDER BY cn.id"));
    for (const Record& note : candidates) {
        // Locked and failed notes do not use up the limit. With a limit of 50 and 60 locked notes
        // at the front, the loop still reaches the notes behind them.
        if (result.written >= limit)
            break;
        const QString number = note.value(QStringLiteral("credit_note_number")).toString();
        const QString date = note.value(QStringLiteral("credit_note_date")).toString();
        // The closed books are not written into, not even by the program's own repair.
        if (db.is_period_locked(date)) {
            console::print(QStringLiteral("Warning: Credit note ") + number +
                           QStringLiteral(" is dated in a locked period; its journal was not written."));
            // The note still has no journal, so a later run selects it again and can write it once
            // the period is open.
            result.locked << number;
            continue;
        }
        const CreditNoteJournalResult journal = _create_credit_note_journal_entries(
            db, note.value(QStringLiteral("id")).toLongLong(), note.value(QStringLiteral("total")).toDouble(),
            note.value(QStringLiteral("invoice_id")).toLongLong(), date);
        // A journal that was not written leaves the count as it is and the loop goes on with the
        // next note.
        if (journal.written)
            ++result.written;
    }
    return result;
}

QVector<EstimateListEntry> load_estimate_list(DatabaseService& db)
{
    QVector<EstimateListEntry> entries;
    // Streamed, each repeated text made once and sorted here: a list of many thousand estimates
    // loads at once.
    RepeatedTexts texts;
    // The currency falls through blanks as well as NULL: TRIM and NULLIF turn "  " into NULL, so
    // COALESCE moves on to the customer's currency and then to 'GBP'. As in the credit-note list,
    // the callback's column numbers follow the SELECT order.
    db.query_each(
        QStringLiteral("SELECT e.id, e.estimate_number, e.customer_id, c.name, c.code, e.estimate_date, e.expiry_date, "
                       "e.reference, e.total, COALESCE(NULLIF(TRIM(e.currency), ''), NULLIF(TRIM(c.currency), ''), "
                       "'GBP'), e.status, e.converted_to_invoice_id, i.invoice_number, e.attachment_path "
                       "FROM sales_estimates e LEFT JOIN customers c ON c.id = e.customer_id "
                       "LEFT JOIN sales_invoices i ON i.id = e.converted_to_invoice_id WHERE IFNULL(e.is_deleted, 0) = 0"),
        {}, [&](const RowView& row) {
            EstimateListEntry entry;
            entry.id = row.integer(0);
            entry.estimate_number = row.text(1);
            entry.customer_id = row.integer(2);
            entry.customer_name = texts.text(row, 3);
            entry.customer_code = texts.text(row, 4);
            entry.estimate_date = texts.text(row, 5);
            entry.expiry_date = texts.text(row, 6);
            entry.reference = texts.text(row, 7);
            entry.total = row.real(8);
            entry.currency = texts.text(row, 9);
            entry.status = texts.text(row, 10);
            // Kept apart from the invoice number: the link can be set while the joined invoice
            // row, and with it the number, is not found.
            entry.converted_to_invoice_id = optional_id(row, 11);
            entry.converted_invoice_number = texts.text(row, 12);
            entry.attachment_path = texts.text(row, 13);
            entries.append(std::move(entry));
        });
    trade::sort_newest_first(entries, &EstimateListEntry::estimate_date);
    return entries;
}

QVector<int> filter_estimate_list(const QVector<EstimateListEntry>& entries, const QString& search,
                                  bool filters_enabled, const QString& date_from, const QString& date_to)
{
    // Here the search covers four texts; the reference is loaded but not searched, as with credit
    // notes.
    return filter_entries(
        entries, search, filters_enabled, date_from, date_to,
        [](const EstimateListEntry& entry) {
            return std::array<QString, 4>{entry.estimate_number, entry.customer_name, entry.customer_code,
                                          entry.estimate_date};
        },
        [](const EstimateListEntry& entry) { return entry.estimate_date; });
}

// For callers that hold a raw database value, where the link may be a null variant; the shared
// order rule decides.
bool is_converted_estimate(const QString& status, const QVariant& converted_to_invoice_id)
{
    return trade::is_converted_order(status, converted_to_invoice_id);
}

bool is_converted_estimate(const EstimateListEntry& entry)
{
    // Either sign is enough, so an estimate linked to an invoice counts as converted whatever its
    // status says.
    return entry.status == QLatin1String("Converted") || entry.converted_to_invoice_id.has_value();
}

QString estimate_shown_status(const EstimateListEntry& entry)
{
    // Looks at the status alone, not at is_converted_estimate: an estimate that is linked but has
    // another status shows that status. A "Converted" one without a known invoice number shows
    // plain "Converted".
    if (entry.status == QLatin1String("Converted") && !entry.converted_invoice_number.isEmpty())
        return QStringLiteral("Converted → ") + entry.converted_invoice_number;
    return entry.status;
}

QString estimate_list_sign(const QString& currency, const QString& document_sign)
{
    // A sign equal to the code means there is no symbol: "CHF" becomes "CHF ", so a total reads
    // "CHF 120.00", while "£" for "GBP" stays as it is.
    return document_sign == currency ? currency + QLatin1Char(' ') : document_sign;
}

Record load_credit_note_record(DatabaseService& db, qint64 credit_note_id)
{
    // Looks the note up by id alone, without the list's is_deleted test, so a row marked as
    // deleted is still returned. The joined columns have names of their own, to stand beside those
    // of cn.*.
    const Records rows = db.query(
        QStringLiteral("SELECT cn.*, c.name AS customer_name, c.code AS customer_code, i.invoice_number "
                       "FROM sales_credit_notes cn LEFT JOIN customers c ON c.id = cn.customer_id "
                       "LEFT JOIN sales_invoices i ON i.id = cn.invoice_id WHERE cn.id = ?"),
        {credit_note_id});
    return rows.isEmpty() ? Record() : rows.first();
}

Record load_estimate_record(DatabaseService& db, qint64 estimate_id)
{
    // The estimate's currency comes as stored and the customer's beside it as customer_currency;
    // the list's fallback to the customer's currency or 'GBP' is not applied, so the user of the
    // record has to choose between them.
    const Records rows = db.query(
        QStringLiteral("SELECT e.*, c.name AS customer_name, c.code AS customer_code, "
                       "c.currency AS customer_currency, i.invoice_number AS converted_invoice_number "
                       "FROM sales_estimates e LEFT JOIN customers c ON c.id = e.customer_id "
                       "LEFT JOIN sales_invoices i ON i.id = e.converted_to_invoice_id WHERE e.id = ?"),
        {estimate_id});
    return rows.isEmpty() ? Record() : rows.first();
}

}  // namespace sales
