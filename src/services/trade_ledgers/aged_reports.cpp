#include "services/trade_ledgers/aged_reports.h"

#include "core/console.h"
#include "core/error_text.h"
#include "core/rounding.h"
#include "ledger/currency_converter.h"
#include "ledger/document_clearing.h"
#include "storage/database.h"

#include <QHash>

#include <functional>

namespace trade {

namespace {

struct SettledSum {
    double amount = 0.0;
    QString last_date;       // null while no dated settlement is met
    std::string last_bytes;  // `last_date` as stored, for comparing as SQLite does
};

// `as_of` limits the rows by the date column when not empty.
QString dated(const QString& sql, const QString& column, const QString& as_of, QVariantList& params)
{
    if (as_of.isEmpty())
        return sql;
    params << as_of;
    return sql + QStringLiteral(" AND ") + column + QStringLiteral(" <= ?");
}

// The receipts or payments of each document, summed in id order as SUM over the key's index
// adds them. One pass over the table in id order: far cheaper than walking the index and
// fetching each row from it.
QHash<qint64, SettledSum> settled_by_document(DatabaseService& db, const TradeLedger& ledger, const QString& as_of)
{
    const QString& key = ledger.document.lines_key;
    QHash<qint64, SettledSum> sums;
    RepeatedTexts dates;
    QVariantList params;
    const QString sql = dated(QStringLiteral("SELECT %1, amount, %2, %2 IS NULL FROM %3 WHERE %1 IS NOT NULL")
                                  .arg(key, ledger.settlement.date_column, ledger.settlement.table),
                              ledger.settlement.date_column, as_of, params);
    db.query_each(sql + QStringLiteral(" ORDER BY id"), params, [&](const RowView& row) {
        SettledSum& sum = sums[row.integer(0)];
        sum.amount += row.real(1);
        // MAX() skips NULLs and compares texts by their bytes.
        if (row.integer(3) == 0 && (sum.last_date.isNull() || row.utf8(2) > std::string_view(sum.last_bytes)))
            sum.last_date = dates.text(row, 2), sum.last_bytes = std::string(row.utf8(2));
    });
    return sums;
}

// The counted notes of each document, in the order stored.
QHash<qint64, QVector<ReportedNote>> notes_by_document(DatabaseService& db, const AgedReportRules& rules,
                                                       const QString& as_of)
{
    const TradeLedger& ledger = rules.ledger;
    QHash<qint64, QVector<ReportedNote>> notes;
    QVariantList params;
    const QString sql = dated(QStringLiteral("SELECT n.%1, n.total, n.currency FROM %2 n WHERE n.%1 IS NOT NULL AND ")
                                      .arg(ledger.document.lines_key, ledger.note.table) +
                                  rules.counted_note_condition,
                              QStringLiteral("n.") + ledger.note.date_column, as_of, params);
    db.query_each(sql, params, [&notes](const RowView& row) {
        notes[row.integer(0)].append({row.real(1), row.text(2).trimmed()});
    });
    return notes;
}

// The condition that a document is owed, after " AND ", or nothing.
QString owed_condition(const AgedReportRules& rules)
{
    return rules.owed_document_condition.isEmpty() ? QString()
                                                   : QStringLiteral(" AND ") + rules.owed_document_condition;
}

struct Party {
    QString code;
    QString name;
};

// Every party of the ledger by its id.
QHash<qint64, Party> parties_by_id(DatabaseService& db, const TradeLedger& ledger)
{
    QHash<qint64, Party> parties;
    db.query_each(QStringLiteral("SELECT id, code, name FROM %1").arg(ledger.party_table), {},
                  [&parties](const RowView& row) { parties.insert(row.integer(0), {row.text(1), row.text(2)}); });
    return parties;
}

struct OpenDocument {
    aging::AgedDocument figures;  // without bucket and days
    QString last_payment;
};

// Streams the owed documents (dated on or before `as_of` when it is not empty) whose party exists
// and that the ledger's rule lists, in id order.
void for_each_open_document(DatabaseService& db, const AgedReportRules& rules, const QString& as_of,
                            const QHash<qint64, QVector<ReportedNote>>& notes,
                            const std::function<void(const OpenDocument&)>& use)
{
    const TradeLedger& ledger = rules.ledger;
    CurrencyConverter rates(db);
    const QHash<qint64, SettledSum> settled = settled_by_document(db, ledger, as_of);
    const QHash<qint64, Party> parties = parties_by_id(db, ledger);
    RepeatedTexts texts;
    QVariantList params;
    const QString owed = owed_condition(rules);
    // The party is looked up in memory rather than joined: a join's lookup per document cost
    // more than the rest of the query. Only an integer key can match a party's id.
    const QString sql =
        dated(QStringLiteral("SELECT d.id, d.%1, d.%2, d.due_date, d.total, d.currency, IFNULL(d.exchange_rate, 0), "
                             "typeof(d.%4) = 'integer', d.%4 FROM %3 d WHERE 1")
                      .arg(ledger.document.number_column, ledger.document.date_column, ledger.document.table,
                           ledger.party_key) +
                  owed,
              QStringLiteral("d.") + ledger.document.date_column, as_of, params);
    db.query_each(sql + QStringLiteral(" ORDER BY d.id"), params, [&](const RowView& row) {
        if (row.integer(7) == 0)
            return;
        const auto party = parties.constFind(row.integer(8));
        if (party == parties.cend())
            return;
        const qint64 id = row.integer(0);
        const ReportedDocument document{row.text(1),          texts.text(row, 2), texts.text(row, 3),
                                        row.real(4),          texts.text(row, 5).trimmed(), row.real(6)};
        const auto paid = settled.constFind(id);
        const bool any_paid = paid != settled.cend();
        const std::optional<double> outstanding =
            rules.outstanding(rates, document, any_paid ? paid->amount : 0.0, notes.value(id));
        if (!outstanding)
            return;
        // Each figure as the report shows it, so its totals are the sums of what it shows.
        use({{party->code, party->name, document.number, document.date, document.due_date, round_money(*outstanding)},
             any_paid ? paid->last_date : QString()});
    });
}

// Whole days from the due date to `report_date`; none for a due date that is no "YYYY-MM-DD"
// date, told on the console when `tell`.
std::optional<qint64> days_past_due(const TradeLedger& ledger, const aging::AgedDocument& document,
                                    const QDate& report_date, bool tell)
{
    const std::optional<qint64> days = aging::days_past_due(document.due_date, report_date);
    if (!days && tell)
        console::print(QStringLiteral("Error processing ") + ledger.document.noun.toLower() + QLatin1Char(' ') +
                       document.number + QStringLiteral(": due date '") + document.due_date +
                       QStringLiteral("' is not a YYYY-MM-DD date"));
    return days;
}

// The home-currency amount of a settlement on account, on the settlement table's alias "s".
QString money_on_account_amount(const AgedReportRules& rules)
{
    return rules.on_account_at_own_rate ? QStringLiteral("s.amount * IFNULL(NULLIF(s.exchange_rate, 0), 1)")
                                        : QStringLiteral("s.amount");
}

// Money received or paid on account (no document), dated on or before `as_of` when it is not
// empty: it sits on the control account against its party, so the reports show it.
void for_each_money_on_account(DatabaseService& db, const AgedReportRules& rules, const QString& as_of,
                               const std::function<void(const aging::AgedDocument&)>& use)
{
    const TradeLedger& ledger = rules.ledger;
    const QString amount = money_on_account_amount(rules);
    QVariantList params;
    const QString sql = dated(QStringLiteral("SELECT p.code, p.name, s.%1, s.%2, %3 FROM %4 s JOIN %5 p ON p.id = s.%6 "
                                             "WHERE s.%7 IS NULL")
                                  .arg(ledger.settlement.number_column, ledger.settlement.date_column, amount,
                                       ledger.settlement.table, ledger.party_table, ledger.party_key,
                                       ledger.document.lines_key),
                              QStringLiteral("s.") + ledger.settlement.date_column, as_of, params);
    db.query_each(sql + QStringLiteral(" ORDER BY s.id"), params, [&](const RowView& row) {
        use({row.text(0), row.text(1), row.text(2), row.text(3), QString(), -round_money(row.real(4))});
    });
}

}  // namespace

QVector<aging::AgedParty> load_aged_report(DatabaseService& db, const AgedReportRules& rules, const QDate& today)
{
    QHash<qint64, QVector<ReportedNote>> notes;
    if (rules.unreadable_notes_text.isEmpty()) {
        notes = notes_by_document(db, rules, QString());
    } else {
        try {
            notes = notes_by_document(db, rules, QString());
        } catch (const DatabaseError& error) {
            console::print(rules.unreadable_notes_text + error_text(error));
        }
    }
    QVector<aging::AgedDocument> aged;
    for_each_open_document(db, rules, QString(), notes, [&](const OpenDocument& open) {
        const std::optional<qint64> days =
            days_past_due(rules.ledger, open.figures, today, rules.aged_tells_unreadable_due_date);
        if (!days)
            return;
        aging::AgedDocument document = open.figures;
        document.bucket = aging::age_bucket_for_days(*days);
        document.days_overdue = std::max<qint64>(*days, 0);
        aged.append(document);
    });
    for_each_money_on_account(db, rules, QString(), [&](const aging::AgedDocument& money) {
        aged.append(aging::aged_money_on_account(money, today));
    });
    return aging::group_by_party(aged);
}

QVector<aging::HistoricDocument> load_historic_report(DatabaseService& db, const AgedReportRules& rules,
                                                      const QString& as_of)
{
    const QDate as_of_date = QDate::fromString(as_of, QStringLiteral("yyyy-MM-dd"));
    const QHash<qint64, QVector<ReportedNote>> notes = notes_by_document(db, rules, as_of);
    QVector<aging::HistoricDocument> kept;
    for_each_open_document(db, rules, as_of, notes, [&](const OpenDocument& open) {
        const std::optional<qint64> days = days_past_due(rules.ledger, open.figures, as_of_date, true);
        if (!days)
            return;
        const aging::AgedDocument& d = open.figures;
        kept.append({d.party_code, d.party_name, d.number, d.date, d.due_date, d.outstanding, open.last_payment,
                     rules.historic_days_never_negative ? std::max<qint64>(*days, 0) : *days});
    });
    for_each_money_on_account(db, rules, as_of, [&](const aging::AgedDocument& money) {
        kept.append(aging::historic_money_on_account(money, as_of_date));
    });
    aging::sort_newest_first(kept);
    return kept;
}

double control_account_figure(DatabaseService& db, const AgedReportRules& rules, const QString& as_of)
{
    const TradeLedger& ledger = rules.ledger;
    CurrencyConverter rates(db);
    const QHash<qint64, SettledSum> settled = settled_by_document(db, ledger, as_of);
    const QHash<qint64, QVector<ReportedNote>> notes = notes_by_document(db, rules, as_of);
    double figure = 0.0;
    QVariantList params;
    const QString sql = dated(QStringLiteral("SELECT d.id, d.%1, d.%2, d.total, d.currency, IFNULL(d.exchange_rate, 0) "
                                             "FROM %3 d WHERE 1")
                                      .arg(ledger.document.number_column, ledger.document.date_column,
                                           ledger.document.table) +
                                  owed_condition(rules),
                              QStringLiteral("d.") + ledger.document.date_column, as_of, params);
    db.query_each(sql, params, [&](const RowView& row) {
        const qint64 id = row.integer(0);
        const ReportedDocument document{row.text(1), row.text(2), QString(), row.real(3), row.text(4).trimmed(),
                                        row.real(5)};
        // The clearings take each note at its total in the document's currency.
        double open = document.total - settled.value(id).amount;
        for (const ReportedNote& note : notes.value(id))
            open -= note.total;
        figure += control_amount(open, rules.posting_rate(rates, document));
    });
    // Money on account sits on the control account whether or not its party is still there.
    params.clear();
    const QString on_account = dated(QStringLiteral("SELECT %1 FROM %2 s WHERE s.%3 IS NULL")
                                         .arg(money_on_account_amount(rules), ledger.settlement.table,
                                              ledger.document.lines_key),
                                     QStringLiteral("s.") + ledger.settlement.date_column, as_of, params);
    db.query_each(on_account, params, [&](const RowView& row) { figure -= round_money(row.real(0)); });
    return round_money(figure);
}

}  // namespace trade
