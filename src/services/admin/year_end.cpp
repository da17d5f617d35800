/*
 * Prepares the dates, checks and texts around closing and reversing a year, and changes nothing in
 * the database itself. A typed date becomes a ParsedDate, whose ymd form is used for comparisons
 * and whose dmy form goes into messages. For a closing, the drafts found up to that date feed a
 * warning, then come the confirmation and the outcome built from the store's result. For a
 * reversal, check_reversal first makes sure that the date is the latest closing's. The panel text
 * is read afresh from the latest closing on each call.
 */
#include "services/admin/year_end.h"

#include "core/dates.h"
#include "storage/database.h"
#include "storage/money.h"

#include <cmath>

namespace admin_year_end {
namespace {

// Limits only the lines shown in the warning; the total in its text still counts all drafts found.
constexpr int kListedDrafts = 20;

using Kind = UserInteraction::MessageKind;

// A stored or typed date, "/" meaning d/m/yyyy and anything else its first ten characters.
QDate read_date(const QString& text)
{
    // The slash alone decides how a text is read: "31/3/2024" goes to the display reader,
    // "2024-03-31" to the store's reader.
    const QString trimmed = text.trimmed();
    if (trimmed.contains(QLatin1Char('/')))
        return date_from_display_text(trimmed);
    // Cutting to ten characters drops a time part, so "2024-03-31 00:00:00" is read as
    // "2024-03-31".
    return date_from_text(trimmed.left(10));
}

// Keeps a failure message from ending after its colon when the store gives no reason.
QString or_unknown(const QString& error) { return error.isEmpty() ? QStringLiteral("Unknown error") : error; }

bool has_column(DatabaseService& db, const QString& table, const QString& column)
{
    for (const Record& row : db.query(QStringLiteral("PRAGMA table_info(") + table + QLatin1Char(')'))) {
        if (row.value(QStringLiteral("name")).toString() == column)
            return true;
    }
    return false;
}

}  // namespace

std::optional<ParsedDate> parse_date_to_ymd(const QString& text)
{
    const QDate date = read_date(text);
    if (!date.isValid())
        return std::nullopt;
    // Both forms come from the same QDate, so the date a user confirms in a message is the one the
    // store is asked about.
    return ParsedDate{date_to_text(date), date_to_display_text(date)};
}

QVector<DraftInvoice> draft_sales_invoices_on_or_before(DatabaseService& db, const QString& year_end_ymd)
{
    QVector<DraftInvoice> drafts;
    try {
        QString sql = QStringLiteral("SELECT id, invoice_number, invoice_date FROM sales_invoices "
                                     "WHERE status IN ('Draft', 'Draft/Unposted')");
        // The condition is added only where the column exists. Naming a missing column would make
        // the query fail, and the catch below would then return an empty list. A NULL flag counts
        // as not deleted.
        if (has_column(db, QStringLiteral("sales_invoices"), QStringLiteral("is_deleted")))
            sql += QStringLiteral(" AND (is_deleted = 0 OR is_deleted IS NULL)");
        for (const Record& row : db.query(sql)) {
            const QString stored = row.value(QStringLiteral("invoice_date")).toString();
            if (stored.trimmed().isEmpty())
                continue;
            // Dates are compared here and not in SQL because the stored text may be in either
            // form. In year-first form, text order is calendar order: for a year end of
            // "2024-03-31", a stored "05/04/2024" becomes "2024-04-05", sorts later and is
            // skipped. The year_end_ymd given must have that same form.
            const QDate date = read_date(stored);
            if (!date.isValid() || date_to_text(date) > year_end_ymd)
                continue;
            QString number = row.value(QStringLiteral("invoice_number")).toString();
            if (number.isEmpty())
                number = QStringLiteral("ID ") + row.value(QStringLiteral("id")).toString();
            // Keeps the date as stored, so the user sees the same text that the invoice holds.
            drafts.append({number, stored});
        }
    } catch (const std::exception&) {
        // A failing search never blocks a closing.
        drafts.clear();
    }
    return drafts;
}

ChoiceMessage draft_invoice_warning(const QVector<DraftInvoice>& drafts)
{
    QStringList lines;
    for (int i = 0; i < drafts.size() && i < kListedDrafts; ++i)
        lines.append(QStringLiteral("• ") + drafts.at(i).number + QStringLiteral(" (date: ") + drafts.at(i).date_text +
                     QLatin1Char(')'));
    // With 23 drafts, the loop above gives 20 bullets and this adds "... and 3 more"; with exactly
    // 20, no such line appears.
    if (drafts.size() > kListedDrafts)
        lines.append(QStringLiteral("• ... and %1 more").arg(drafts.size() - kListedDrafts));
    ChoiceMessage message;
    message.kind = Kind::Warning;
    message.title = QStringLiteral("Draft sales invoices in period");
    message.text = QStringLiteral("There are %1 draft sales invoice(s) dated on or before the year-end date:\n\n")
                       .arg(drafts.size()) +
                   lines.join(QLatin1Char('\n')) +
                   QStringLiteral("\n\nAfter year-end, this period will be locked. You will not be able to mark these "
                                  "as sent for their current dates.");
    message.informative_text = QStringLiteral("Do you want to cancel and go to Sales Ledger to mark them as sent first, "
                                              "or continue with year-end anyway?");
    // The order has to match kGoToSalesLedger (0) and kContinueWithYearEnd (1), which name these
    // positions. Swapping the buttons alone would turn a cancel into a go-ahead.
    message.buttons = {{QStringLiteral("Cancel – go to Sales Ledger"), QString()},
                       {QStringLiteral("Continue with year-end"), QString()}};
    message.default_button = kGoToSalesLedger;
    // Closing the box without choosing counts as cancelling, so the year end goes on only after an
    // explicit click.
    message.escape_button = kGoToSalesLedger;
    return message;
}

QString confirm_closing_text(const ParsedDate& date)
{
    return QStringLiteral("Are you sure you want to close the year ending ") + date.dmy +
           QStringLiteral("?\n\nThis will:\n• Create closing journal entries\n• Lock all transactions dated on or "
                          "before this date\n• Transfer profit/loss to retained earnings\n\nThis action cannot be "
                          "undone from this page.");
}

UserMessage closing_outcome(const ParsedDate& date, const YearEndClosingResult& result)
{
    // The journal entry number is used only in the success text below; a failure shows the store's
    // message instead.
    if (!result.ok)
        return {Kind::Critical, QStringLiteral("Closing Failed"),
                QStringLiteral("Failed to close year:\n") + or_unknown(result.message)};
    // The arg() call applies to the last literal alone, so the date joined in before it is not
    // searched for place markers.
    return {Kind::Information, QStringLiteral("Year-End Closing Complete"),
            QStringLiteral("Year ending ") + date.dmy +
                QStringLiteral(" has been successfully closed.\n\nClosing journal entry created (ID: %1)\n\nThe period "
                               "is now locked. Any draft sales invoices in this period can only be posted using a "
                               "date after the year-end (e.g. in Sales Ledger, change the invoice date then mark as "
                               "sent).")
                    .arg(result.journal_entry_id)};
}

std::optional<UserMessage> check_reversal(DatabaseService& db, const ParsedDate& date)
{
    const std::optional<Record> latest = db.get_latest_year_end_closing();
    const QString latest_date = latest ? latest->value(QStringLiteral("year_end_date")).toString() : QString();
    // Compares the stored text with ymd exactly. An empty result means that the reversal may go
    // on; otherwise the warning names the latest closing, or "None", so the user can see which
    // date would be accepted.
    if (latest && latest_date == date.ymd)
        return std::nullopt;
    return UserMessage{Kind::Warning, QStringLiteral("Closing Not Found"),
                       QStringLiteral("No closing found for ") + date.dmy + QStringLiteral(".\n\nLatest closing: ") +
                           (latest ? latest_date : QStringLiteral("None"))};
}

QString confirm_reversal_text(const ParsedDate& date)
{
    return QStringLiteral("⚠️ WARNING: Are you absolutely sure you want to reverse the year-end closing for ") + date.dmy +
           QStringLiteral("?\n\nThis will:\n- Delete the closing journal entry\n- Unlock the period (allow "
                          "transactions)\n- Remove the closing record\n\nThis action cannot be undone!");
}

UserMessage reversal_outcome(const ParsedDate& date, const YearEndClosingResult& result)
{
    // As with a closing, an empty message from the store is shown as "Unknown error".
    if (!result.ok)
        return {Kind::Critical, QStringLiteral("Reversal Failed"),
                QStringLiteral("Failed to reverse year-end closing:\n") + or_unknown(result.message)};
    return {Kind::Information, QStringLiteral("Reversal Complete"),
            QStringLiteral("Year-end closing for ") + date.dmy +
                QStringLiteral(" has been successfully reversed.\n\nThe period is now unlocked and closing entries "
                               "have been removed.")};
}

QString latest_closing_html(DatabaseService& db)
{
    const std::optional<Record> latest = db.get_latest_year_end_closing();
    if (!latest)
        return QStringLiteral("<b>No year-end closing has been performed.</b><br><br>All periods are currently open.");
    const QString stored_date = latest->value(QStringLiteral("year_end_date")).toString();
    const QDate date = date_from_text(stored_date);
    // A stored date that cannot be read is shown as it stands instead of being left blank. It is
    // escaped once here because it is put into the markup twice below.
    const QString shown_date = (date.isValid() ? date_to_display_text(date) : stored_date).toHtmlEscaped();
    const double net = latest->value(QStringLiteral("net_profit_loss")).toDouble();
    const QString sign = home_currency_symbol(db).toHtmlEscaped();
    // A loss is named in words and shown without its minus: -1250 becomes "Net Loss: " with the
    // amount 1250. A result of zero is shown as a profit.
    const QString net_line = net < 0 ? QStringLiteral("Net Loss: ") + format_money(std::fabs(net), sign)
                                     : QStringLiteral("Net Profit: ") + format_money(net, sign);
    return QStringLiteral("<b>Latest Year-End Closing:</b><br>Date: ") + shown_date + QStringLiteral("<br>") + net_line +
           QStringLiteral("<br>Journal Entry ID: ") +
           latest->value(QStringLiteral("journal_entry_id")).toString().toHtmlEscaped() + QStringLiteral("<br>Created: ") +
           latest->value(QStringLiteral("created_at")).toString().toHtmlEscaped() +
           QStringLiteral("<br><br><i>This period is locked. Transactions dated on or before ") + shown_date +
           QStringLiteral(" cannot be modified.</i>");
}

}  // namespace admin_year_end
