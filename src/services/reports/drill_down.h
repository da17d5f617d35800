#pragma once

#include <QString>

#include <vector>

class DatabaseService;

namespace reports {

// One line of an account's drill-down, amounts in the home currency.
struct DrillDownLine {
    QString date;  // as stored
    QString reference;
    QString description;
    double debit = 0.0;
    double credit = 0.0;
    double balance = 0.0;  // running, from nothing before the first line
};

// The account's postings from From to To as the ledger engine counts them for the trial
// balance: every journal but the closing journal, and the bank lines the receipt-and-payment
// exclusion keeps. Journal lines carry their journal's reference and their own description, bank
// lines their description and no reference. By date, and within a day journal lines first, then
// the bank lines of which the account is the nominal side, then those of its bank. The last
// balance is the account's net in the period's trial balance; with `brought_forward` (a report
// of balances up to To, not of the period's movements) a first line "B/F" dated From carries the
// account's balance in the trial balance of everything before From, so the last balance is the
// account's in the cumulative trial balance up to To.
std::vector<DrillDownLine> load_drill_down(DatabaseService& db, const QString& account_code, const QString& from,
                                           const QString& to, bool brought_forward = false);

// A date as the drill-down shows it: dd/mm/yyyy when it reads as YYYY-MM-DD, dd/mm/yyyy,
// dd-mm-yyyy or yyyy/mm/dd, otherwise as stored.
QString drill_down_date_text(const QString& stored);

// "Period: " From " to " To, both as dd/mm/yyyy when both read as YYYY-MM-DD, else as given.
QString drill_down_period_text(const QString& from, const QString& to);

}  // namespace reports
