#pragma once

#include "core/aging.h"
#include "services/trade_ledgers/trade_ledger.h"

#include <QDate>
#include <QString>
#include <QVector>

#include <optional>

class CurrencyConverter;
class DatabaseService;

// The aged and historic reports of both ledgers (debtors, creditors): every document read once
// with what settled it and its counted notes, in a fixed number of queries; each ledger's own
// rule turns those into the outstanding amount in the home currency.
namespace trade {

// A document as the reports read it.
struct ReportedDocument {
    QString number;
    QString date;  // "YYYY-MM-DD" as stored
    QString due_date;
    double total = 0.0;
    QString currency;          // trimmed; empty for the home currency
    double stored_rate = 0.0;  // 0 when none is stored
};

// A counted note against a document, as stored.
struct ReportedNote {
    double total = 0.0;
    QString currency;  // trimmed
};

// Where the two ledgers' reports differ.
struct AgedReportRules {
    const TradeLedger& ledger;
    // The condition that a note counts, on the note table's alias "n".
    QString counted_note_condition{};
    // The condition that a document is owed at all, on the document table's alias "d"; empty
    // for every document.
    QString owed_document_condition{};
    // The document's outstanding amount in the home currency, unrounded, when the reports list
    // it; `settled` is the sum of its receipts or payments, `notes` its counted notes in id order.
    std::optional<double> (*outstanding)(CurrencyConverter& rates, const ReportedDocument& document, double settled,
                                         const QVector<ReportedNote>& notes) = nullptr;
    // The rate the document's journal posts it at, and what clears it clears it at; needed by
    // `control_account_figure` only.
    double (*posting_rate)(CurrencyConverter& rates, const ReportedDocument& document) = nullptr;
    // Money on account at the rate it was paid at (creditors); else as stored.
    bool on_account_at_own_rate = false;
    // The aged report tells an unreadable due date on the console, as the historic one always does.
    bool aged_tells_unreadable_due_date = false;
    // Historic days overdue never below 0 (creditors); else negative before the due date.
    bool historic_days_never_negative = false;
    // Not empty: the aged report counts unreadable notes as none, after this text and the error on
    // the console. Empty: the error reaches the caller.
    QString unreadable_notes_text{};
};

// Every owed document whose party exists and whose outstanding amount the rule lists, aged today by its
// due date (a due date that is no "YYYY-MM-DD" date leaves it out), with the money on account, and
// grouped by party in the order first met, documents in id order. Every settlement and counted
// note of any date counts. Each amount is rounded to pennies, as shown, so every sum of them
// (a party's buckets and total, the report's totals) is the sum of the figures shown.
QVector<aging::AgedParty> load_aged_report(DatabaseService& db, const AgedReportRules& rules, const QDate& today);

// The owed documents dated on or before `as_of` ("YYYY-MM-DD") listed by the rule on what settled them
// and their counted notes dated on or before it, the last payment the latest such settlement,
// with the money on account of that date; newest document date first. A due date that is no
// "YYYY-MM-DD" date is told on the console and leaves the document out. Amounts to pennies, as
// the aged report's.
QVector<aging::HistoricDocument> load_historic_report(DatabaseService& db, const AgedReportRules& rules,
                                                      const QString& as_of);

// What the ledger's control account holds for its documents at `as_of` ("YYYY-MM-DD"), as their
// journals and what clears them post it (ledger/document_clearing.h): every owed document dated
// on or before it, whatever its party, at its open balance that day (its total less its
// settlements and counted notes dated on or before it, in its currency) times its posting rate,
// to pennies; less the money on account of that date. On the documents' side: a debit for
// debtors, a credit for creditors. Overpaid and settled documents count too, as the control
// account holds them.
double control_account_figure(DatabaseService& db, const AgedReportRules& rules, const QString& as_of);

}  // namespace trade
