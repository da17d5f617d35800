#include "services/trade_ledgers/trade_csv.h"

#include "core/amount_cells.h"
#include "core/document_totals.h"
#include "core/error_text.h"
#include "core/import_checks.h"
#include "core/rounding.h"
#include "storage/database.h"
#include "storage/sql_marks.h"

#include <QDate>
#include <QRegularExpression>

#include <cmath>

namespace trade {

namespace {

// "£" and thousands commas dropped, as the lists and the sample files write amounts.
QString plain_number_text(const QString& text)
{
    QString plain = text;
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
    return column >= 0 && column < row.size() ? row.at(column).trimmed() : QString();
}

int _column_index(const QStringList& headers, const QStringList& names, int fallback)
{
    QStringList lowered;
    lowered.reserve(headers.size());
    for (const QString& header : headers)
        lowered.append(header.trimmed().toLower());
    for (const QString& name : names) {
        const QString candidate = name.toLower();
        for (int i = 0; i < lowered.size(); ++i) {
            if (lowered.at(i).contains(candidate) || candidate.contains(lowered.at(i)))
                return i;
        }
    }
    return fallback;
}

std::optional<QString> _parse_csv_date_to_iso(const QString& text)
{
    QString head = text.trimmed().left(10);
    head.remove(QRegularExpression(QStringLiteral("\\s")));
    if (head.size() < 8)
        return std::nullopt;
    const QStringList parts = head.split(head.contains(QLatin1Char('/')) ? QLatin1Char('/') : QLatin1Char('-'));
    if (parts.size() != 3)
        return std::nullopt;
    QString year;
    QString month;
    QString day;
    bool first_is_number = false;
    const int first = parts.at(0).toInt(&first_is_number);
    if (parts.at(0).size() == 4 && first_is_number && first > 31) {
        year = parts.at(0);
        month = parts.at(1);
        day = parts.at(2);
    } else {
        day = parts.at(0);
        month = parts.at(1);
        year = parts.at(2).size() == 2 ? QStringLiteral("20") + parts.at(2) : parts.at(2);
    }
    static const QRegularExpression digits(QStringLiteral("^\\d+$"));
    if (!digits.match(year).hasMatch() || !digits.match(month).hasMatch() || !digits.match(day).hasMatch() ||
        year.size() != 4 || month.size() > 2 || day.size() > 2)
        return std::nullopt;
    const QString iso = year + QLatin1Char('-') + month.rightJustified(2, QLatin1Char('0')) + QLatin1Char('-') +
                        day.rightJustified(2, QLatin1Char('0'));
    if (!QDate::fromString(iso, QStringLiteral("yyyy-MM-dd")).isValid())
        return std::nullopt;
    return iso;
}

std::optional<qint64> resolve_party_from_csv(DatabaseService& db, const TradeLedger& ledger, const QString& cell)
{
    const QString text = cell.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    const int dash = text.indexOf(QStringLiteral(" - "));
    const QString code = dash >= 0 ? text.left(dash).trimmed() : text;
    const auto first_id = [&](const QString& column, const QString& value) -> std::optional<qint64> {
        const Records rows = db.query(
            QStringLiteral("SELECT id FROM %1 WHERE %2 = ? ORDER BY id LIMIT 1").arg(ledger.party_table, column),
            {value});
        if (rows.isEmpty())
            return std::nullopt;
        return rows.first().value(QStringLiteral("id")).toLongLong();
    };
    std::optional<qint64> id = first_id(QStringLiteral("code"), code);
    if (!id)
        id = first_id(QStringLiteral("name"), text);
    if (!id && dash >= 0)
        id = first_id(QStringLiteral("name"), text.mid(dash + 3).trimmed());
    return id;
}

QString _export_number(const QString& shown)
{
    const QString plain = plain_number_text(shown);
    if (plain.isEmpty())
        return QStringLiteral("0.00");
    const std::optional<double> value = read_number(plain);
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

CsvImportResult import_csv_rows(const QVector<QStringList>& rows,
                                const std::function<CsvRowOutcome(const QStringList& row, int line)>& import_row)
{
    CsvImportResult result;
    for (int i = 0; i < rows.size(); ++i) {
        const int line = i + 2;
        try {
            const CsvRowOutcome outcome = import_row(rows.at(i), line);
            if (!outcome.error.isEmpty())
                result.errors.append(outcome.error);
            else if (outcome.imported)
                ++result.imported;
        } catch (const std::exception& error) {
            result.errors.append(row_error(line, error_text(error)));
        }
    }
    return result;
}

void insert_imported_line(DatabaseService& db, const DocumentTable& table, qint64 document_id, double total,
                          const QString& account_code)
{
    db.execute(QStringLiteral("INSERT INTO %1 (%2, description, quantity, unit_price, total, account_code) "
                              "VALUES (?, ?, 1, ?, ?, ?)")
                   .arg(table.lines_table, table.lines_key),
               {document_id, QStringLiteral("Imported from CSV"), total, document_line_total(1.0, total), account_code});
}

CsvImportResult import_parties(DatabaseService& db, const PartyCsvLayout& layout, const QVector<QStringList>& rows)
{
    const QHash<int, QString> repeated = repeated_cell_errors(rows, 0, QStringLiteral("Code"));
    QStringList columns = {QStringLiteral("name"), QStringLiteral("contact_name"), QStringLiteral("email"),
                           QStringLiteral("phone")};
    if (layout.credit_limit_column >= 0)
        columns << QStringLiteral("credit_limit");
    columns << QStringLiteral("currency");
    const QString table = layout.ledger.party_table;
    const QString update = QStringLiteral("UPDATE %1 SET %2 = ?, updated_at = CURRENT_TIMESTAMP WHERE code = ?")
                               .arg(table, columns.join(QStringLiteral(" = ?, ")));
    const QString insert = QStringLiteral("INSERT INTO %1 (%2, code) VALUES (%3)")
                               .arg(table, columns.join(QStringLiteral(", ")), sql_marks(columns.size() + 1));
    return import_csv_rows(rows, [&](const QStringList& row, int line) -> CsvRowOutcome {
        if (is_blank_row(row))
            return {};
        const QString code = csv_cell(row, 0);
        const QString name = csv_cell(row, 1);
        if (const std::optional<UserMessage> refusal = layout.refusal(code, name))
            return {false, row_error(line, refusal->text)};
        if (repeated.contains(line))
            return {false, row_error(line, repeated.value(line))};
        QVariantList values = {name, csv_cell(row, 2), csv_cell(row, 3), csv_cell(row, 4)};
        if (layout.credit_limit_column >= 0) {
            const AmountReading limit = read_amount_cell(QStringLiteral("Credit Limit"),
                                                         csv_cell(row, layout.credit_limit_column),
                                                         AmountRule::NotNegative);
            if (!limit.value)
                return {false, row_error(line, limit.error)};
            values << *limit.value;
        }
        const QString currency = csv_cell(row, layout.currency_column).isEmpty()
                                     ? layout.empty_currency
                                     : csv_cell(row, layout.currency_column);
        if (db.query(QStringLiteral("SELECT code FROM currencies WHERE code = ?"), {currency}).isEmpty())
            return {false, row_error(line, QStringLiteral("Unknown currency: ") + currency)};
        values << currency << code;
        // The code is the match key as written: "sup001" is not "SUP001".
        if (!db.query(QStringLiteral("SELECT id FROM %1 WHERE code = ?").arg(table), {code}).isEmpty())
            db.execute(update, values);
        else
            db.execute(insert, values);
        return {true, QString()};
    });
}

QVector<QVariantList> document_export_rows(DatabaseService& db, const TradeLedger& ledger,
                                           const QString& counted_note_condition, const QSet<qint64>& ids,
                                           const std::function<QString(const QString& stored)>& currency_shown)
{
    if (ids.isEmpty())
        return {};
    const DocumentTable& document = ledger.document;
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
            const double balance = total - row.real(10) - row.real(11);
            rows.append({row.text(0), row.integer(9) ? row.text(1) + QStringLiteral(" - ") + row.text(2) : QString(),
                         row.text(3), row.text(4), QString::number(round_money(total), 'f', 2),
                         QString::number(round_money(balance), 'f', 2), row.text(6), currency_shown(row.text(7)),
                         row.text(8)});
        });
    return rows;
}

}  // namespace trade
