/*
 * Turns rows already split from a CSV file into stored parties and document lines, and stored
 * documents back into export rows. An import first reads the header row into column positions.
 * import_csv_rows then drives a callback over the rows inside one transaction and gathers a count
 * and the messages, which import_summary_text words for the user. Parties are imported here from
 * start to end, while for documents there are only the pieces: the column positions, the party and
 * number lookups, the date reader and the single line. Lookups that many rows share are built
 * once, before the loop.
 */
#include "services/trade_ledgers/trade_csv.h"

#include "core/amount_cells.h"
#include "core/dates.h"
#include "core/document_totals.h"
#include "core/error_text.h"
#include "core/import_checks.h"
#include "core/rounding.h"
#include "storage/bulk_write.h"
#include "storage/csv_update.h"
#include "storage/database.h"
#include "storage/money.h"
#include "storage/sql_marks.h"

#include <QDate>

#include <cmath>

namespace trade {

namespace {

// "£" and thousands commas dropped, as the lists and the sample files write amounts.
QString plain_number_text(const QString& text)
{
    QString plain = text;
    // Signs and commas go wherever they stand, and trimming comes last because dropping a leading
    // sign can expose a blank: "£ 1,234.50" becomes " 1234.50" and then "1234.50".
    plain.remove(QStringLiteral("£")).remove(QLatin1Char(','));
    return plain.trimmed();
}

std::optional<double> read_number(const QString& text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString row_error(int line, const QString& reason)
{
    return QStringLiteral("Row ") + QString::number(line) + QStringLiteral(": ") + reason;
}

}  // namespace

QString csv_cell(const QStringList& row, int column)
{
    // Both bounds matter: an optional column the file lacks has position -1, and a row may hold
    // fewer cells than the header. Either reads as an empty cell.
    return column >= 0 && column < row.size() ? row.at(column).trimmed() : QString();
}

DocumentCsvHeader read_document_csv_header(const QStringList& headers, const DocumentCsvLayout& layout)
{
    // The count of 5 marks the leading names as needed, and the layout's optional names follow
    // them. A new optional column therefore belongs in `optional`, after those five.
    const CsvHeaderReading reading =
        read_csv_header(headers, layout_columns(layout.headers.mid(0, 5) + layout.optional, 5), layout.headers);
    DocumentCsvHeader header;
    // The positions below are filled in whether or not there is a refusal, so a caller has to look
    // at `refusal` before it uses them.
    header.refusal = reading.message;
    const CsvColumns& file = reading.columns;
    // A layout leaves a name empty when its kind of document has no such column. That gives -1
    // without searching the file, and csv_cell then reads the column as empty.
    const auto index = [&file](const QString& name) { return name.isEmpty() ? -1 : file.index(name); };
    DocumentCsvColumns& c = header.columns;
    c.file = file;
    c.number = index(layout.headers.value(0));
    c.party = index(layout.party);
    c.date = index(QStringLiteral("Date"));
    c.second_date = index(layout.second_date);
    c.total = index(QStringLiteral("Total"));
    c.status = index(QStringLiteral("Status"));
    c.currency = index(QStringLiteral("Currency"));
    c.reference = index(QStringLiteral("Reference"));
    c.link = index(layout.link);
    return header;
}

std::optional<QString> _parse_csv_date_to_iso(const QString& text)
{
    // Blanks inside the first ten characters are dropped ("15 / 01 / 26"), one by one: a pattern
    // built on every row of an import costs more than the rest of the date.
    const QString trimmed = text.trimmed().left(10);
    QString head;
    head.reserve(trimmed.size());
    for (const QChar c : trimmed) {
        const char16_t u = c.unicode();
        // Drops the plain space and the control blanks from tab to carriage return; other
        // characters stay and are left for the date reader to judge.
        if (u != u' ' && (u < u'\t' || u > u'\r'))
            head.append(c);
    }
    // Eight characters is the shortest date accepted: "1/1/2026" and "15-01-26" just reach it,
    // while "1/1/26" has six and gives none.
    if (head.size() < 8)
        return std::nullopt;
    // The text was cut to ten characters above, so "2026-01-15 10:30" arrives here as "2026-01-15"
    // and its time never reaches the date formats.
    const QDate date = read_import_date(head, DayMonthYearSlash | DayMonthYearDash | YearMonthDayDash |
                                                  YearMonthDaySlash);
    if (!date.isValid())
        return std::nullopt;
    return date_to_text(date);
}

PartyIndex::PartyIndex(DatabaseService& db, const TradeLedger& ledger)
{
    // In id order, so the first made of a code or name is the one kept.
    db.query_each(QStringLiteral("SELECT id, code, name FROM %1 ORDER BY id").arg(ledger.party_table), {},
                  [this](const RowView& row) {
                      // A null code is kept out of this map only; the same party can still be
                      // found by its name, and the other way round below.
                      if (!row.is_null(1) && !by_code_.contains(row.text(1)))
                          by_code_.insert(row.text(1), row.integer(0));
                      if (!row.is_null(2) && !by_name_.contains(row.text(2)))
                          by_name_.insert(row.text(2), row.integer(0));
                  });
}

// Matches exactly, letter case included, and goes from the code to the looser readings. For "A01 -
// North - East" the first " - " splits the cell: "A01" is tried as a code, then the whole text as
// a name, then "North - East" as a name. A code match wins even when the name beside it differs
// from the stored one.
std::optional<qint64> PartyIndex::resolve(const QString& cell) const
{
    const QString text = cell.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    const int dash = text.indexOf(QStringLiteral(" - "));
    // Without a " - " the whole cell is tried as a code first, then as a name.
    const QString code = dash >= 0 ? text.left(dash).trimmed() : text;
    if (const auto found = by_code_.constFind(code); found != by_code_.constEnd())
        return found.value();
    if (const auto found = by_name_.constFind(text); found != by_name_.constEnd())
        return found.value();
    if (dash >= 0) {
        if (const auto found = by_name_.constFind(text.mid(dash + 3).trimmed()); found != by_name_.constEnd())
            return found.value();
    }
    return std::nullopt;
}

std::optional<qint64> resolve_party_from_csv(DatabaseService& db, const TradeLedger& ledger, const QString& cell)
{
    // Reads the whole party table to answer for one cell, so a loop over rows should keep one
    // PartyIndex instead.
    return PartyIndex(db, ledger).resolve(cell);
}

DocumentNumbers::DocumentNumbers(DatabaseService& db, const DocumentTable& table, const QString& deleted_condition)
    : db_(db),
      // Table, column and condition are the ledger's own, never input.
      sql_(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? LIMIT 1")
               .arg(deleted_condition, table.table, table.number_column))
{
}

std::optional<bool> DocumentNumbers::deleted(const QString& number) const
{
    // Stays none unless the query returns a row, which is how an unused number is told from one in
    // use and not deleted.
    std::optional<bool> deleted;
    db_.query_each(sql_, {number}, [&deleted](const RowView& row) { deleted = row.integer(0) != 0; });
    return deleted;
}

QString _export_number(const QString& shown)
{
    const QString plain = plain_number_text(shown);
    if (plain.isEmpty())
        return QStringLiteral("0.00");
    const std::optional<double> value = read_number(plain);
    // Rounds as money before formatting, so "£1,234.5" is written "1234.50". Text that is no
    // number goes out untouched rather than as a zero.
    return value ? QString::number(round_money(*value), 'f', 2) : shown;
}

QString _export_date_iso(const QString& shown)
{
    if (shown.trimmed().isEmpty())
        return QString();
    return _parse_csv_date_to_iso(shown).value_or(shown);
}

QString import_summary_text(const CsvImportResult& result, const QString& noun)
{
    QString text = QStringLiteral("Imported ") + QString::number(result.imported) + QLatin1Char(' ') + noun +
                   QStringLiteral("(s).");
    if (!result.errors.isEmpty())
        text += QStringLiteral("\n\n") + listed_errors_text(result.errors);
    return text;
}

// Each outcome lands in one of three places: an error is listed, a stored row is counted, and a
// row with neither (a blank one) leaves no trace in the result.
CsvImportResult import_csv_rows(DatabaseService& db, const QVector<QStringList>& rows,
                                const std::function<CsvRowOutcome(const QStringList& row, int line)>& import_row,
                                const ImportProgress& progress)
{
    CsvImportResult result;
    ImportSteps steps(progress, rows.size());
    const BulkWriteScope bulk(db);
    // One transaction for the file: a Cancel leaves the books as they were, and the rows are not
    // each written to disk on their own.
    TransactionScope whole(db);
    for (int i = 0; i < rows.size(); ++i) {
        // Returning before `whole` is committed undoes all rows so far, so a fresh result is
        // returned instead of the counts and errors gathered up to here.
        if (!steps.reached(i))
            return {0, {}, true};
        const int line = i + 2;
        try {
            TransactionScope row_scope(db);
            const CsvRowOutcome outcome = import_row(rows.at(i), line);
            // Reached for a refused row as well, because a refusal is returned and not thrown.
            // `import_row` must therefore refuse before it writes anything; only an exception
            // takes back what a row has written.
            row_scope.commit();
            if (!outcome.error.isEmpty())
                result.errors.append(outcome.error);
            else if (outcome.imported)
                ++result.imported;
        } catch (const std::exception& error) {
            // The row's scope has already ended without a commit when control gets here, so its
            // writes are gone and the loop goes on with the next row.
            result.errors.append(row_error(line, error_text(error)));
        }
    }
    // One more chance to stop after the last row, while everything can still be undone.
    if (!steps.reached(rows.size()))
        return {0, {}, true};
    whole.commit();
    return result;
}

QString first_overlong_cell(const QVector<std::pair<QString, QString>>& cells, int limit)
{
    for (const auto& [name, text] : cells) {
        if (const QString error = cell_length_error(name, text, limit); !error.isEmpty())
            return error;
    }
    return QString();
}

void insert_imported_line(DatabaseService& db, const DocumentTable& table, qint64 document_id, double total,
                          const QString& account_code)
{
    // The line points to its document through the table's `lines_key` column. The amount is bound
    // twice, as the unit price as given and as the line total worked out by document_line_total
    // for a quantity of 1.
    db.execute(QStringLiteral("INSERT INTO %1 (%2, description, quantity, unit_price, total, account_code) "
                              "VALUES (?, ?, 1, ?, ?, ?)")
                   .arg(table.lines_table, table.lines_key),
               {document_id, QStringLiteral("Imported from CSV"), total, document_line_total(1.0, total), account_code});
}

CsvImportResult import_parties(DatabaseService& db, const PartyCsvLayout& layout, const QStringList& headers,
                               const QVector<QStringList>& rows, const ImportProgress& progress)
{
    // The names as the layout's header row writes them: Code, Name, Contact, Email, Phone, [Credit
    // Limit,] Currency.
    const QStringList& names = layout.headers;
    // Only the first two names, code and name, are needed; a file may leave out the rest.
    const CsvHeaderReading header = read_csv_header(headers, layout_columns(names, 2), names);
    if (!header.ok()) {
        CsvImportResult refused;
        refused.refusal = header.message;
        return refused;
    }
    const CsvColumns& file = header.columns;
    const int code_at = file.index(names.at(0));
    const int name_at = file.index(names.at(1));
    const int contact_at = file.index(names.at(2));
    const int email_at = file.index(names.at(3));
    const int phone_at = file.index(names.at(4));
    // Position 5 holds the credit limit only in a layout that has one; otherwise it is the
    // currency. That is why the currency is looked up as the last name, which holds for both
    // layouts.
    const int credit_limit_at = layout.credit_limit ? file.index(names.at(5)) : -1;
    const int currency_at = file.index(names.last());
    // Looks through the whole file before the first row is stored, so that even the first row of a
    // repeated code is refused and not just the later ones.
    RepeatedKeys repeated = RepeatedKeys::of_cells(rows, code_at, QStringLiteral("Code"));
    // Each stored column with the file's column it is read from, in the order of the values below.
    QVector<CsvField> fields = {{QStringLiteral("name"), names.at(1)},
                                {QStringLiteral("contact_name"), names.at(2)},
                                {QStringLiteral("email"), names.at(3)},
                                {QStringLiteral("phone"), names.at(4)}};
    // The optional field has to enter here at the same place as in `values` below, after the phone
    // and before the currency, since values are matched to columns by order alone.
    if (layout.credit_limit)
        fields.append({QStringLiteral("credit_limit"), names.at(5)});
    fields.append({QStringLiteral("currency"), names.last()});
    QStringList columns;
    for (const CsvField& field : fields)
        columns << field.stored;
    const QString table = layout.ledger.party_table;
    const CsvUpdate update(file, table, fields, QStringLiteral("updated_at = CURRENT_TIMESTAMP"),
                           QStringLiteral("code = ?"));
    // One mark more than the columns, for the code placed last: with a credit limit there are 6
    // columns and 7 marks, without one 5 and 6.
    const QString insert = QStringLiteral("INSERT INTO %1 (%2, code) VALUES (%3)")
                               .arg(table, columns.join(QStringLiteral(", ")), sql_marks(columns.size() + 1));
    const QSet<QString> currencies = known_currencies(db);
    // Holds the codes in the books, so that choosing between update and insert takes no query per
    // row.
    QSet<QString> codes;
    db.query_each(QStringLiteral("SELECT code FROM %1").arg(table), {},
                  [&codes](const RowView& row) { codes.insert(row.text(0)); });
    return import_csv_rows(
        db, rows,
        [&](const QStringList& row, int line) -> CsvRowOutcome {
            if (is_blank_row(row))
                return {};
            const QString code = csv_cell(row, code_at);
            const QString name = csv_cell(row, name_at);
            // Called without a check for null, though the layout's default is null, so each layout
            // has to set it.
            if (const std::optional<UserMessage> refusal = layout.refusal(code, name))
                return {false, row_error(line, refusal->text)};
            // Refused, and named once for the whole key.
            if (repeated.contains(line))
                return {false, repeated.take_problem(line)};
            const QString contact = csv_cell(row, contact_at);
            const QString email = csv_cell(row, email_at);
            const QString phone = csv_cell(row, phone_at);
            // The length checks run as a chain in which each is skipped once one has failed, so a
            // row reports only its first overlong cell.
            QString too_long = cell_length_error(QStringLiteral("Code"), code, cell_limits::kCode);
            if (too_long.isEmpty())
                too_long = first_overlong_cell(
                    {{QStringLiteral("Name"), name}, {QStringLiteral("Contact"), contact}, {QStringLiteral("Email"), email}},
                    cell_limits::kName);
            if (too_long.isEmpty())
                too_long = cell_length_error(QStringLiteral("Phone"), phone, cell_limits::kCode);
            if (!too_long.isEmpty())
                return {false, row_error(line, too_long)};
            QVariantList values = {name, contact, email, phone};
            if (layout.credit_limit) {
                const AmountReading limit = read_amount_cell(QStringLiteral("Credit Limit"),
                                                             csv_cell(row, credit_limit_at), AmountRule::NotNegative);
                if (!limit.value)
                    return {false, row_error(line, limit.error)};
                values << *limit.value;
            }
            // The fallback goes through the same check as a typed currency, so `empty_currency`
            // must itself be a known one or every row with a blank cell would be refused.
            const QString currency =
                csv_cell(row, currency_at).isEmpty() ? layout.empty_currency : csv_cell(row, currency_at);
            if (!currencies.contains(currency))
                return {false, row_error(line, QStringLiteral("Unknown currency: ") + echoed_cell(currency))};
            values << currency;
            // The code is the match key as written: "sup001" is not "SUP001".
            if (codes.contains(code)) {
                update.execute(db, values, {code});
            } else {
                // The code is appended to the values here because the insert names its column
                // last; the update gets it separately, as the key of its condition.
                db.execute(insert, values << code);
                codes.insert(code);
            }
            return {true, QString()};
        },
        progress);
}

// The left join keeps a document whose party is gone. `counted_note_condition` is set into the SQL
// as it stands, between two texts whose placeholders are filled separately, each numbered from %1;
// it can refer to the note's row as `n`.
QVector<QVariantList> document_export_rows(DatabaseService& db, const TradeLedger& ledger,
                                           const QString& counted_note_condition, const QSet<qint64>& ids,
                                           const std::function<QString(const QString& stored)>& currency_shown)
{
    if (ids.isEmpty())
        return {};
    const DocumentTable& document = ledger.document;
    // The column by which lines name their document serves the settlement and note tables too, so
    // all three must call it the same.
    const QString& key = document.lines_key;
    QVector<QVariantList> rows;
    // Each sum in its own subquery, so a document with two settlements and two notes counts each once.
    db.query_each(
        QStringLiteral("SELECT d.%1, p.code, p.name, d.%2, d.due_date, d.total, d.status, d.currency, d.reference, "
                       "p.id IS NOT NULL, "
                       "(SELECT IFNULL(SUM(s.amount), 0) FROM %3 s WHERE s.%4 = d.id), "
                       "(SELECT IFNULL(SUM(n.total), 0) FROM %5 n WHERE n.%4 = d.id AND ")
                .arg(document.number_column, document.date_column, ledger.settlement.table, key, ledger.note.table) +
            counted_note_condition +
            QStringLiteral(") FROM %1 d LEFT JOIN %2 p ON p.id = d.%3 WHERE d.id IN (%4) ORDER BY d.%5 DESC, d.%6")
                .arg(document.table, ledger.party_table, ledger.party_key, sql_marks(ids.size()),
                     document.date_column, document.number_column),
        sql_params(ids), [&](const RowView& row) {
            const double total = row.real(5);
            // Columns 10 and 11 are the sums of settlements and of counted notes: a total of 100
            // with 30 settled and 20 in notes leaves 50.00. Rounding comes after the subtraction,
            // and an overpaid document shows a negative balance.
            const double balance = total - row.real(10) - row.real(11);
            // Column 9 tells whether the join found a party; without that test a missing one would
            // be written as a bare " - ".
            rows.append({row.text(0), row.integer(9) ? row.text(1) + QStringLiteral(" - ") + row.text(2) : QString(),
                         row.text(3), row.text(4), QString::number(round_money(total), 'f', 2),
                         QString::number(round_money(balance), 'f', 2), row.text(6), currency_shown(row.text(7)),
                         row.text(8)});
        });
    return rows;
}

}  // namespace trade
