#pragma once

#include "documents/user_interaction.h"
#include "storage/ledger_types.h"

#include <QString>
#include <QVector>

#include <optional>

class DatabaseService;

// The year-end tab of the admin page: the dates typed, the draft-invoice warning, the panel of
// the latest closing and the texts of closing and reversing.
namespace admin_year_end {

struct ParsedDate {
    QString ymd;  // "YYYY-MM-DD", as the store takes it
    QString dmy;  // "dd/mm/yyyy", as messages show it
};

// A text holding "/" must be a whole d/m/yyyy date; any other is read from its first ten
// characters as "YYYY-MM-DD". None for an empty text or a day that does not exist.
std::optional<ParsedDate> parse_date_to_ymd(const QString& text);

struct DraftInvoice {
    QString number;     // "ID {id}" when the invoice has no number
    QString date_text;  // as stored
};

// Draft sales invoices dated on or before the year end, in the database's order; deleted ones
// left out where the table has the flag. Unreadable or empty dates are not listed, and a failing
// query lists nothing.
QVector<DraftInvoice> draft_sales_invoices_on_or_before(DatabaseService& db, const QString& year_end_ymd);

// The warning over the drafts: its two buttons, "Cancel – go to Sales Ledger" first (the
// default, and what closing the box chooses), then "Continue with year-end".
ChoiceMessage draft_invoice_warning(const QVector<DraftInvoice>& drafts);
constexpr int kGoToSalesLedger = 0;
constexpr int kContinueWithYearEnd = 1;

QString confirm_closing_text(const ParsedDate& date);
// "Year-End Closing Complete", or "Closing Failed" with the store's error.
UserMessage closing_outcome(const ParsedDate& date, const YearEndClosingResult& result);

// "Closing Not Found" unless the date is the latest closing's; only the latest may be reversed.
std::optional<UserMessage> check_reversal(DatabaseService& db, const ParsedDate& date);
QString confirm_reversal_text(const ParsedDate& date);
UserMessage reversal_outcome(const ParsedDate& date, const YearEndClosingResult& result);

// The panel of the latest closing, as rich text (stored values escaped); the amount with the
// home currency's sign.
QString latest_closing_html(DatabaseService& db);

}  // namespace admin_year_end
