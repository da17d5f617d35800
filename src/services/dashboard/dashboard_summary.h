#pragma once

#include <QDate>
#include <QString>
#include <QVariantMap>
#include <QVector>

#include <optional>

class DatabaseService;

// The dashboard's rules without its widgets: the width bands, the period a trend compares with,
// typed dates, trends, the cards' figures and the stored card choice. The dashboard's year is
// the financial year of the reports (reports::financial_year).
namespace dashboard {

enum class WidthBand { Narrow, Medium, Wide };

// Narrow below 600 pixels, medium to 899, wide from 900.
WidthBand width_band(int width);

struct BandSizes {
    int columns = 2;
    int grid_spacing = 10;
    int margins = 10;  // content margins and spacing
    int title_font = 24;
    int subtitle_font = 11;
    int nav_spacing = 6;
    QString nav_padding;
    int nav_font = 11;
    int card_padding = 12;
    int card_spacing = 6;
    int icon_font = 18;
    int card_title_font = 11;
    int card_subtitle_font = 9;
    int value_font = 22;
};
BandSizes band_sizes(WidthBand band);

struct Period {
    QDate from;
    QDate to;
};

// Ends the day before From and spans as many days as From to To.
Period previous_period(const QDate& from, const QDate& to);

// What the trends compare From to To with: for a whole financial year of `year_end`, the
// financial year before it (the twelve months before, whatever leap days either holds); for any
// other period, previous_period.
Period comparison_period(const QDate& year_end, const QDate& from, const QDate& to);

// Day/month/four-digit year, one-digit day and month accepted; nothing for anything else.
std::optional<QDate> read_typed_date(const QString& text);

// "↑ New", "↑ 12.5%", "↓ 150.0%", or empty for no trend.
QString calculate_trend(double current, double previous);

struct SummaryFigures {
    double revenue = 0.0;
    double previous_revenue = 0.0;
    double expenses = 0.0;
    double previous_expenses = 0.0;
    double profit = 0.0;
    double bank_balance = 0.0;
    double outstanding_invoices = 0.0;
    double outstanding_bills = 0.0;
    qint64 customers = 0;
    qint64 suppliers = 0;
    qint64 transactions = 0;
    qint64 invoices = 0;
    qint64 bills = 0;
    qint64 journals = 0;
    // The home currency's sign, before every money card.
    QString symbol;
};

// Every card's figure for From to To. The money figures come from one reading of the ledger
// (in slices read at once, on a large book).
// Errors of the outstanding figures are printed and replaced as the dashboard does; other
// database errors reach the caller.
SummaryFigures compute_summary(DatabaseService& db, const QDate& from, const QDate& to);

// Outstanding invoices from the documents, for a book without a debtors account.
double outstanding_invoices_from_documents(DatabaseService& db);

struct QuickSummary {
    qint64 bank_accounts = 0;
    qint64 transactions = 0;
    qint64 customers = 0;
    qint64 suppliers = 0;
    qint64 invoices = 0;
    qint64 bills = 0;
};
QuickSummary compute_quick_summary(DatabaseService& db);
QString quick_summary_html(const QuickSummary& summary);

// The cards' figures and the quick summary, each read or with the error that stopped it (the
// quick summary is read after an error in the figures too). Safe on a reader of the book on
// another thread: it only reads.
struct SummaryReading {
    std::optional<SummaryFigures> figures;
    QString figures_error;
    std::optional<QuickSummary> quick;
    QString quick_error;
};
SummaryReading read_summary(DatabaseService& db, const QDate& from, const QDate& to);

// A card of the dashboard, in card order.
struct CardSpec {
    QString key;
    QString title;
    QString subtitle;
    QString icon;
    QString color;
    bool money = false;
};
const QVector<CardSpec>& dashboard_cards();

// The stored card choice: a JSON object of card keys to true or false. Absent, empty or
// unreadable text, or anything but an object, shows every card. Members of other keys are kept.
QVariantMap parse_card_visibility(const QString& json);
QString card_visibility_json(const QVariantMap& visibility);
bool is_card_shown(const QVariantMap& visibility, const QString& key);

inline const QString card_visibility_key = QStringLiteral("dashboard_card_visibility");

}  // namespace dashboard
