#include "storage/journal_totals.h"

#include "storage/database.h"
#include "storage/kept_schema.h"

namespace journal_totals {

namespace {

const char* const kDayTotals = "journal_day_totals";
const char* const kReceiptPaymentDays = "receipt_payment_journal_days";

// The tests the ledger engine makes of a journal, on the row `j` (a table alias, NEW or OLD).
QString counted(const QString& j) { return QStringLiteral("COALESCE(%1.is_year_end, 0) = 0").arg(j); }
QString receipt_or_payment(const QString& j)
{
    return QStringLiteral("upper(substr(%1.reference, 1, 3)) IN ('RCP', 'PAY')").arg(j);
}
// An amount as the engine reads a column as a number: null as 0.
QString amount(const QString& value) { return QStringLiteral("COALESCE(CAST(%1 AS REAL), 0.0)").arg(value); }

// One line `l` (NEW or OLD) added to the totals of its journal's day, or taken off them.
QString add_line(const QString& l)
{
    return QStringLiteral(
               "INSERT INTO journal_day_totals (entry_date, account_code, debit, credit, lines) "
               "SELECT COALESCE(e.entry_date, ''), COALESCE(%1.account_code, ''), %2, %3, 1 FROM journal_entries e "
               "WHERE e.id = %1.journal_entry_id AND %4 ON CONFLICT (entry_date, account_code) DO UPDATE SET "
               "debit = debit + excluded.debit, credit = credit + excluded.credit, lines = lines + 1; "
               "INSERT INTO receipt_payment_journal_days (account_code, entry_date, reference, lines) "
               "SELECT COALESCE(%1.account_code, ''), COALESCE(e.entry_date, ''), e.reference, 1 FROM journal_entries e "
               "WHERE e.id = %1.journal_entry_id AND %5 ON CONFLICT (account_code, entry_date, reference) DO UPDATE SET "
               "lines = lines + 1; ")
        .arg(l, amount(l + QStringLiteral(".debit")), amount(l + QStringLiteral(".credit")), counted(QStringLiteral("e")),
             receipt_or_payment(QStringLiteral("e")));
}

QString remove_line(const QString& l)
{
    const QString day = QStringLiteral("(SELECT COALESCE(e.entry_date, '') FROM journal_entries e WHERE e.id = "
                                       "%1.journal_entry_id AND %2)")
                            .arg(l, counted(QStringLiteral("e")));
    const QString where = QStringLiteral("entry_date = %1 AND account_code = COALESCE(%2.account_code, '')").arg(day, l);
    const QString receipt_day = QStringLiteral("(SELECT COALESCE(e.entry_date, '') FROM journal_entries e WHERE e.id = "
                                               "%1.journal_entry_id AND %2)")
                                    .arg(l, receipt_or_payment(QStringLiteral("e")));
    const QString receipt_reference = QStringLiteral("(SELECT e.reference FROM journal_entries e WHERE e.id = "
                                                     "%1.journal_entry_id AND %2)")
                                          .arg(l, receipt_or_payment(QStringLiteral("e")));
    const QString receipt_where = QStringLiteral("account_code = COALESCE(%1.account_code, '') AND entry_date = %2 AND "
                                                 "reference = %3")
                                      .arg(l, receipt_day, receipt_reference);
    return QStringLiteral("UPDATE journal_day_totals SET debit = debit - %1, credit = credit - %2, lines = lines - 1 "
                          "WHERE %3; DELETE FROM journal_day_totals WHERE %3 AND lines <= 0; "
                          "UPDATE receipt_payment_journal_days SET lines = lines - 1 WHERE %4; "
                          "DELETE FROM receipt_payment_journal_days WHERE %4 AND lines <= 0; ")
        .arg(amount(l + QStringLiteral(".debit")), amount(l + QStringLiteral(".credit")), where, receipt_where);
}

// Every line of journal `j` (NEW or OLD; its lines found by its id) added to the totals of its
// day, or taken off them, when `when` holds; the same for its receipt or payment lines.
QString add_journal_days(const QString& j, const QString& when)
{
    return QStringLiteral(
               "INSERT INTO journal_day_totals (entry_date, account_code, debit, credit, lines) "
               "SELECT COALESCE(%1.entry_date, ''), COALESCE(l.account_code, ''), total(CAST(l.debit AS REAL)), "
               "total(CAST(l.credit AS REAL)), count(*) FROM journal_entry_lines l WHERE l.journal_entry_id = %1.id "
               "AND %2 AND %3 GROUP BY COALESCE(l.account_code, '') ON CONFLICT (entry_date, account_code) DO UPDATE SET "
               "debit = debit + excluded.debit, credit = credit + excluded.credit, lines = lines + excluded.lines; ")
        .arg(j, counted(j), when);
}

QString add_journal_receipts(const QString& j, const QString& when)
{
    return QStringLiteral(
               "INSERT INTO receipt_payment_journal_days (account_code, entry_date, reference, lines) "
               "SELECT COALESCE(l.account_code, ''), COALESCE(%1.entry_date, ''), %1.reference, count(*) "
               "FROM journal_entry_lines l WHERE l.journal_entry_id = %1.id AND %2 AND %3 "
               "GROUP BY COALESCE(l.account_code, '') ON CONFLICT (account_code, entry_date, reference) DO UPDATE SET "
               "lines = lines + excluded.lines; ")
        .arg(j, receipt_or_payment(j), when);
}

// The codes of journal `j`'s lines, and its lines on the code of the row being changed in `table`.
QString journal_codes(const QString& j)
{
    return QStringLiteral("(SELECT COALESCE(l.account_code, '') FROM journal_entry_lines l WHERE l.journal_entry_id = "
                          "%1.id)")
        .arg(j);
}
QString journal_lines_on(const QString& j, const char* table)
{
    return QStringLiteral("FROM journal_entry_lines l WHERE l.journal_entry_id = %1.id AND "
                          "COALESCE(l.account_code, '') = %2.account_code")
        .arg(j, QLatin1String(table));
}

QString remove_journal_days(const QString& j, const QString& when)
{
    const QString lines = journal_lines_on(j, kDayTotals);
    const QString where = QStringLiteral("entry_date = COALESCE(%1.entry_date, '') AND %2 AND %3").arg(j, counted(j), when);
    return QStringLiteral("UPDATE journal_day_totals SET debit = debit - (SELECT total(CAST(l.debit AS REAL)) %1), "
                          "credit = credit - (SELECT total(CAST(l.credit AS REAL)) %1), "
                          "lines = lines - (SELECT count(*) %1) WHERE %2 AND account_code IN %3; "
                          "DELETE FROM journal_day_totals WHERE %2 AND lines <= 0; ")
        .arg(lines, where, journal_codes(j));
}

QString remove_journal_receipts(const QString& j, const QString& when)
{
    const QString where = QStringLiteral("account_code IN %1 AND entry_date = COALESCE(%2.entry_date, '') AND "
                                         "reference = %2.reference AND %3 AND %4")
                              .arg(journal_codes(j), j, receipt_or_payment(j), when);
    return QStringLiteral("UPDATE receipt_payment_journal_days SET lines = lines - (SELECT count(*) %1) WHERE %2; "
                          "DELETE FROM receipt_payment_journal_days WHERE %2 AND lines <= 0; ")
        .arg(journal_lines_on(j, kReceiptPaymentDays), where);
}

QString trigger(const char* name, const QString& event, const QString& body)
{
    return QStringLiteral("CREATE TRIGGER %1 AFTER %2 BEGIN %3END").arg(QLatin1String(name), event, body);
}

const KeptSchema& own_objects()
{
    static const KeptSchema objects = [] {
        const QString table = QStringLiteral("table");
        const QString kind = QStringLiteral("trigger");
        // A journal moves when its id, its day or whether it counts changes; its receipt or
        // payment lines also when its reference does.
        const QString day_moves =
            QStringLiteral("(OLD.id IS NOT NEW.id OR OLD.entry_date IS NOT NEW.entry_date OR "
                           "(COALESCE(OLD.is_year_end, 0) = 0) IS NOT (COALESCE(NEW.is_year_end, 0) = 0))");
        const QString reference_moves = QStringLiteral(
            "(OLD.id IS NOT NEW.id OR OLD.entry_date IS NOT NEW.entry_date OR OLD.reference IS NOT NEW.reference)");
        const QString always = QStringLiteral("1");
        return KeptSchema{
            {table, QLatin1String(kDayTotals),
             QStringLiteral("CREATE TABLE journal_day_totals (entry_date TEXT NOT NULL, account_code TEXT NOT NULL, "
                            "debit REAL NOT NULL, credit REAL NOT NULL, lines INTEGER NOT NULL, "
                            "PRIMARY KEY (entry_date, account_code))")},
            {table, QLatin1String(kReceiptPaymentDays),
             QStringLiteral("CREATE TABLE receipt_payment_journal_days (account_code TEXT NOT NULL, "
                            "entry_date TEXT NOT NULL, reference TEXT NOT NULL, lines INTEGER NOT NULL, "
                            "PRIMARY KEY (account_code, entry_date, reference))")},
            {kind, QStringLiteral("journal_totals_line_insert"),
             trigger("journal_totals_line_insert", QStringLiteral("INSERT ON journal_entry_lines"),
                     add_line(QStringLiteral("NEW")))},
            {kind, QStringLiteral("journal_totals_line_delete"),
             trigger("journal_totals_line_delete", QStringLiteral("DELETE ON journal_entry_lines"),
                     remove_line(QStringLiteral("OLD")))},
            {kind, QStringLiteral("journal_totals_line_update"),
             trigger("journal_totals_line_update",
                     QStringLiteral("UPDATE OF journal_entry_id, account_code, debit, credit ON journal_entry_lines"),
                     remove_line(QStringLiteral("OLD")) + add_line(QStringLiteral("NEW")))},
            {kind, QStringLiteral("journal_totals_journal_insert"),
             trigger("journal_totals_journal_insert", QStringLiteral("INSERT ON journal_entries"),
                     add_journal_days(QStringLiteral("NEW"), always) + add_journal_receipts(QStringLiteral("NEW"), always))},
            {kind, QStringLiteral("journal_totals_journal_delete"),
             trigger("journal_totals_journal_delete", QStringLiteral("DELETE ON journal_entries"),
                     remove_journal_days(QStringLiteral("OLD"), always) +
                         remove_journal_receipts(QStringLiteral("OLD"), always))},
            {kind, QStringLiteral("journal_totals_journal_update"),
             trigger("journal_totals_journal_update",
                     QStringLiteral("UPDATE OF id, entry_date, is_year_end, reference ON journal_entries"),
                     remove_journal_days(QStringLiteral("OLD"), day_moves) +
                         remove_journal_receipts(QStringLiteral("OLD"), reference_moves) +
                         add_journal_days(QStringLiteral("NEW"), day_moves) +
                         add_journal_receipts(QStringLiteral("NEW"), reference_moves))},
        };
    }();
    return objects;
}

}  // namespace

QStringList table_names() { return {QLatin1String(kDayTotals), QLatin1String(kReceiptPaymentDays)}; }

bool is_own_object(const QString& type, const QString& name, const QString& sql)
{
    return kept_schema::is_own(own_objects(), type, name, sql);
}

void rebuild(DatabaseService& db)
{
    TransactionScope scope(db);
    db.execute(QStringLiteral("DELETE FROM journal_day_totals"));
    db.execute(QStringLiteral("DELETE FROM receipt_payment_journal_days"));
    db.execute(QStringLiteral("INSERT INTO journal_day_totals (entry_date, account_code, debit, credit, lines) "
                              "SELECT COALESCE(e.entry_date, ''), COALESCE(l.account_code, ''), "
                              "total(CAST(l.debit AS REAL)), total(CAST(l.credit AS REAL)), count(*) "
                              "FROM journal_entry_lines l JOIN journal_entries e ON e.id = l.journal_entry_id WHERE ") +
               counted(QStringLiteral("e")) + QStringLiteral(" GROUP BY 1, 2"));
    db.execute(QStringLiteral("INSERT INTO receipt_payment_journal_days (account_code, entry_date, reference, lines) "
                              "SELECT COALESCE(l.account_code, ''), COALESCE(e.entry_date, ''), e.reference, count(*) "
                              "FROM journal_entry_lines l JOIN journal_entries e ON e.id = l.journal_entry_id WHERE ") +
               receipt_or_payment(QStringLiteral("e")) + QStringLiteral(" GROUP BY 1, 2, 3"));
    scope.commit();
}

void drop(SqliteConnection& connection) { kept_schema::drop(connection, own_objects()); }

void ensure(DatabaseService& db)
{
    kept_schema::ensure(db, own_objects(), QStringLiteral("journal_entry_lines"),
                        QStringLiteral("Adding the journal day totals of the ledger's reports..."), [&db] { rebuild(db); });
}

}  // namespace journal_totals
