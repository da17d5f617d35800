#pragma once

#include "services/trade_ledgers/document_entry.h"
#include "services/trade_ledgers/document_journal.h"
#include "services/trade_ledgers/document_list.h"
#include "services/trade_ledgers/document_save.h"
#include "storage/money.h"
#include "storage/sqlite_connection.h"

#include <QHash>
#include <QString>
#include <QVector>

#include <algorithm>
#include <optional>

class DatabaseService;

// The line rules the purchase documents share: bills, purchase orders and debit notes enter
// their lines through one grid and store them by these rules.
namespace purchase {

// The account lines without an account code are posted to.
using trade::suspense_account;

using trade::AccountChoice;

// The nominal codes a purchase line may take: the active accounts of the categories "Cost of
// Sale", "Admin Expenses", "Finance Cost" and "Fixed Assets", by code.
QVector<AccountChoice> load_expense_accounts(DatabaseService& db);

// The name of the chart's account of that code; none when the chart has no such account.
std::optional<QString> chart_account_name(DatabaseService& db, const QString& code);

using SupplierChoice = trade::PartyChoice;

// Active suppliers by code, for the documents' supplier lists.
QVector<SupplierChoice> load_active_suppliers(DatabaseService& db);

// The currency a document of the supplier is kept in: the supplier's, else the home currency
// (also with no supplier, or one that is gone).
QString supplier_currency(DatabaseService& db, const std::optional<qint64>& supplier_id);

// The rate a catalogue price (home currency) is divided by for a document in `currency`: the
// stored rate on or before the typed dd/mm/yyyy date (today while it is no date); 1.0 for the
// home currency and when no positive rate is stored. Never asks the web service.
double pricing_rate(DatabaseService& db, const QString& currency, const QString& typed_date);

// A purchase line's `account_code` is the nominal code the grid resolved (the picked entry, or a
// listed code typed before " - "); empty when it resolved none.
using trade::DocumentLineInput;

// Whether a purchase line may post to the account: an active account of one of the categories
// of load_expense_accounts. An income account never is: a purchase would reduce sales.
bool is_purchase_line_account(DatabaseService& db, const QString& code);

// The account a line is stored on: the nominal code it resolved, else its catalogue item's
// account (the one the line carries, else the catalogue's) when a purchase line may post there,
// else the suspense account 2045.
QString resolve_line_account(DatabaseService& db, const DocumentLineInput& line);

// The 1-based numbers of the lines that resolved no nominal code.
QVector<int> lines_without_account(const QVector<DocumentLineInput>& lines);

// The question asked before lines without a nominal code are saved: the lines it concerns and,
// line by line, the account each will be posted to (and why not its item's, when that is no
// purchase account). Empty when every line resolved a code.
inline const QString nominal_code_required_title = QStringLiteral("Nominal Code Required");
QString nominal_code_required_text(DatabaseService& db, const QVector<DocumentLineInput>& lines);
// Whether the lines may be saved: every line resolved a code, or `ask` had the question above
// answered Yes. Without `ask` they may.
bool missing_codes_accepted(DatabaseService& db, const QVector<DocumentLineInput>& lines, const trade::SaveQuestion& ask);

// An amount as the order and debit-note lists show it: the currency's sign directly before it,
// or its code and a blank when the currency has no sign.
QString list_amount_text(const CurrencySymbols& symbols, const QString& currency, double amount);
// The sign alone, for a list that formats many amounts of one currency.
QString list_amount_sign(const CurrencySymbols& symbols, const QString& currency);

// What the order and debit-note lists read of every row, each text made once and shared by the
// rows that hold it, so a list of many thousand rows makes few strings: a supplier's
// "{code} - {name}", a currency's sign (as list_amount_sign), any text that repeats.
class ListRowTexts {
public:
    explicit ListRowTexts(DatabaseService& db);
    // The row's supplier, by its id: the columns of the id, the code and the name.
    QString supplier(const RowView& row, int id, int code, int name);
    QString sign(const RowView& row, int currency);
    QString text(const RowView& row, int column) { return repeated_.text(row, column); }

private:
    CurrencySymbols symbols_;
    RepeatedTexts repeated_;
    QHash<qint64, QString> suppliers_;
    QHash<QString, QString> signs_;
};

using trade::sort_newest_first;

}  // namespace purchase
