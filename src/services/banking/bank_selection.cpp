/*
 * Adds up the ticked bank lines and words the result, lists and searches the nominal accounts, and
 * writes one nominal code to the ticked lines. The set of ids reaches SQL as one JSON text, and
 * the totals, the two checks and the update select by the same condition, so they look at the same
 * rows. The assignment checks and updates within one transaction scope and commits last; a refusal
 * leaves the scope without a commit.
 */
#include "services/banking/bank_selection.h"

#include "core/error_text.h"
#include "services/banking/bank_codes.h"
#include "services/banking/banking_texts.h"
#include "storage/database.h"
#include "storage/money.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <cmath>

namespace {

// The ids as one JSON array parameter, read in SQL through json_each: one statement for any
// number of ids.
QString ids_json(const QSet<qint64>& ids)
{
    QJsonArray array;
    for (qint64 id : ids)
        array.append(id);
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

// Its one placeholder takes the text of ids_json. Bound values must follow the order of the
// question marks: the ids come before a date or code tested after this condition, but after the
// code that the UPDATE sets in front of it.
const QString kTickedLines = QStringLiteral("id IN (SELECT value FROM json_each(?))");

}  // namespace

SelectionTotals selection_totals(DatabaseService& db, const QSet<qint64>& ids)
{
    SelectionTotals totals;
    if (ids.isEmpty())
        return totals;
    db.query_each(QStringLiteral("SELECT amount FROM bank_transactions WHERE ") + kTickedLines, {ids_json(ids)},
                  [&](const RowView& row) {
                      // A null amount counts as 0 and lands in money_out, where it adds nothing.
                      // Amounts of 100, -40 and null give 100 in, 40 out and a net of 60.
                      const double amount = row.is_null(0) ? 0.0 : row.real(0);
                      if (amount > 0)
                          totals.money_in += amount;
                      else
                          totals.money_out += std::abs(amount);
                  });
    return totals;
}

QString selection_totals_text(int count, const QString& symbol, const SelectionTotals& totals)
{
    return QStringLiteral("Selected ") + QString::number(count) + QStringLiteral(" transactions | Total In: ") +
           format_money(totals.money_in, symbol) + QStringLiteral(" | Total Out: ") +
           format_money(totals.money_out, symbol) + QStringLiteral(" | Net: ") + format_money(totals.net(), symbol);
}

QVector<NominalAccount> active_nominal_accounts(DatabaseService& db)
{
    QVector<NominalAccount> accounts;
    db.query_each(QStringLiteral("SELECT code, name FROM chart_of_accounts WHERE is_active = 1 ORDER BY code"), {},
                  [&](const RowView& row) { accounts.append({row.text(0), row.text(1)}); });
    return accounts;
}

bool nominal_account_matches(const NominalAccount& account, const QString& search)
{
    const QString wanted = search.trimmed();
    if (wanted.isEmpty())
        return true;
    // The joined text is tried as well because a search may span both parts: "5001 - Int" is in
    // neither the code nor the name alone.
    return account.code.contains(wanted, Qt::CaseInsensitive) || account.name.contains(wanted, Qt::CaseInsensitive) ||
           account.text().contains(wanted, Qt::CaseInsensitive);
}

NominalAssignmentOutcome assign_nominal_code(DatabaseService& db, const QSet<qint64>& ids, const QString& code)
{
    try {
        TransactionScope scope(db);
        const QString ticked = ids_json(ids);
        const auto closing = db.get_latest_year_end_closing();
        if (closing) {
            const QString closing_date = closing->value(QStringLiteral("year_end_date")).toString();
            // The dates compare as text, which holds as long as both are written year first. The
            // closing day itself is locked: with a closing of 2024-03-31 a line of that day counts
            // and one of 2024-04-01 does not.
            const int locked = db.query(QStringLiteral("SELECT COUNT(*) AS n FROM bank_transactions WHERE ") +
                                            kTickedLines + QStringLiteral(" AND transaction_date <= ?"),
                                        {ticked, closing_date})
                                   .first()
                                   .value(QStringLiteral("n"))
                                   .toInt();
            if (locked > 0) {
                return NominalAssignmentOutcome::refused(banking_texts::period_locked_title,
                                                         banking_texts::period_locked_text);
            }
        }
        // One such line refuses the whole selection. TRIM makes a code stored with spaces around
        // it count too.
        const int transfers = db.query(QStringLiteral("SELECT COUNT(*) AS n FROM bank_transactions WHERE ") +
                                           kTickedLines + QStringLiteral(" AND TRIM(nominal_code) = ?"),
                                       {ticked, bank_codes::interbank_transfers_code})
                                  .first()
                                  .value(QStringLiteral("n"))
                                  .toInt();
        if (transfers > 0) {
            return NominalAssignmentOutcome::refused(
                QStringLiteral("Interbank Transfer"),
                QString::number(transfers) +
                    QStringLiteral(" of the selected transactions belong to interbank transfers (nominal code 5001). "
                                   "Their transfer journal already posts them, so their nominal code cannot be "
                                   "changed.\n\nUntick them and try again."));
        }
        db.execute(QStringLiteral("UPDATE bank_transactions SET nominal_code = ? WHERE ") + kTickedLines,
                   {code, ticked});
        scope.commit();
        // The number shown is the count of ticked ids, told only once the commit has gone through.
        return NominalAssignmentOutcome::done(QStringLiteral("Success"), QStringLiteral("Nominal code assigned to ") +
                                                                             QString::number(ids.size()) +
                                                                             QStringLiteral(" transaction(s)."));
    } catch (const std::exception& error) {
        return NominalAssignmentOutcome::failed(QStringLiteral("Error"),
                                                QStringLiteral("Failed to assign nominal code:\n") + error_text(error));
    }
}
