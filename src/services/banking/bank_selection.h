#pragma once

#include "documents/user_interaction.h"

#include <QSet>
#include <QString>
#include <QVector>

class DatabaseService;

// The ticked lines of the register: their totals and the assignment of one nominal code to all
// of them. Ticks are bank-transaction ids, whatever their account, hidden by a filter or not.

struct SelectionTotals {
    double money_in = 0.0;   // amounts above 0
    double money_out = 0.0;  // the size of every other amount
    double net() const { return money_in - money_out; }
};

// One query, however many ids.
SelectionTotals selection_totals(DatabaseService& db, const QSet<qint64>& ids);

// "Selected 2 transactions | Total In: £100.00 | Total Out: £40.00 | Net: £60.00".
QString selection_totals_text(int count, const QString& symbol, const SelectionTotals& totals);

struct NominalAccount {
    QString code;
    QString name;
    QString text() const { return code + QStringLiteral(" - ") + name; }
};

// Every active chart account, by code: the choices of "Assign Nominal Code".
QVector<NominalAccount> active_nominal_accounts(DatabaseService& db);

// The search of the nominal list: the trimmed text in the code, the name or the shown text,
// letter case ignored; an empty search keeps every account.
bool nominal_account_matches(const NominalAccount& account, const QString& search);

// Done, refused (a warning) or failed and rolled back (critical).
using NominalAssignmentOutcome = ShownResult;

// Sets the nominal code of every ticked line in one transaction. Refused before anything
// changes when a ticked line is dated in a closed period ("Period Locked") or carries 5001 (an
// interbank transfer line, whose journal already posts it: another code would post it twice).
NominalAssignmentOutcome assign_nominal_code(DatabaseService& db, const QSet<qint64>& ids, const QString& code);
