/*
 * Turns loaded invoice entries into the cells of the invoice table: texts, colours, tick states,
 * button flags and sort keys. set_invoices takes the whole list together with the positions that
 * are to be shown, and the other methods work on that pair. For each cell, data finds the entry of
 * the row through invoice_at and answers by column and role. sort only builds the keys; the
 * TickedRowsModel base keeps the row order and the tick states, so a new set of rows has to reset
 * that order too.
 */
#include "windows/sales_ledger/invoice_list_model.h"

#include "core/dates.h"
#include "widgets/action_buttons_delegate.h"

#include <QBrush>
#include <QFont>


namespace {

// Text colours for the status tones; the red also marks a balance still open. The last colour is
// the background of an unposted row.
const QColor kSettledColour(0x00, 0x64, 0x00);
const QColor kPartialColour(0x9a, 0x7d, 0x0a);
const QColor kRedColour(0xe7, 0x4c, 0x3c);
const QColor kUnpostedColour(0x1f, 0x4e, 0xc8);
const QColor kUnpostedRowColour(0xff, 0xf9, 0xc4);

// Falls back to the stored text when it is no readable date, so the cell does not go blank.
QString shown_date(const QString& stored)
{
    const QDate date = date_from_text(stored);
    return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : stored;
}

}  // namespace

InvoiceListModel::InvoiceListModel(const QSet<qint64>& ticks, QObject* parent) : TickedRowsModel(ticks, parent) {}

// Replaces the rows as a whole. Each value in `shown` must be a valid position in `invoices`,
// because sort looks the entries up with it unfiltered.
void InvoiceListModel::set_invoices(QVector<sales::InvoiceListEntry> invoices, QVector<int> shown,
                                    std::optional<CurrencySymbols> symbols, const QString& home)
{
    beginResetModel();
    invoices_ = std::move(invoices);
    shown_ = std::move(shown);
    symbols_ = std::move(symbols);
    home_ = home;
    // Takes the size from the member, as the parameter has been moved from by now. It has to run
    // before endResetModel, when views start reading rows in the new order.
    reset_order(shown_.size());
    endResetModel();
}

void InvoiceListModel::clear() { set_invoices({}, {}, std::nullopt, QString()); }

// A valid parent is a cell, and cells of a flat table have no children, hence 0.
int InvoiceListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QString InvoiceListModel::_money(const sales::InvoiceListEntry& invoice, double amount) const
{
    // Without a symbol table the currency code itself is passed as the symbol, so the amount still
    // shows its currency.
    return format_money(amount, (symbols_ ? symbols_->of(invoice.currency) : invoice.currency));
}

QString InvoiceListModel::_status_text(const sales::InvoiceListEntry& invoice) const
{
    QString text = invoice.shown.text;
    const QString& estimate = invoice.converted_from_estimate_number;
    // A status made from an estimate names its number, cut after 15 characters: one of 18 shows
    // its first 15 and "...", one of exactly 15 is shown whole.
    if (!estimate.isEmpty())
        text += QStringLiteral(" ← ") + (estimate.size() > 15 ? estimate.left(15) + QStringLiteral("...") : estimate);
    return text;
}

QVariant InvoiceListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return QVariant();
    const sales::InvoiceListEntry& invoice = invoice_at(index.row());
    // Answered before the columns are told apart, so the id can be read from any cell of the row.
    if (role == IdRole)
        return invoice.id;
    const bool unposted = invoice.shown.tone == sales::StatusTone::Unposted;
    // Covers serial number to status through the enum order, leaving the tick and action cells
    // with their normal background.
    if (role == Qt::BackgroundRole && unposted && index.column() >= SerialNo && index.column() <= Status)
        return QBrush(kUnpostedRowColour);

    switch (index.column()) {
    case Tick:
        if (role == Qt::CheckStateRole)
            return tick_state(index.row());
        break;
    case SerialNo:
        // Adds one so that position 0 is shown as 1.
        if (role == Qt::DisplayRole)
            return position(index.row()) + 1;
        break;
    case Number:
        if (role == Qt::DisplayRole) {
            // Only a foreign invoice gets its currency after the number, such as "17 (USD)"; one
            // in the home currency shows the number alone.
            const bool foreign = !is_home_currency(invoice.currency, home_);
            return foreign ? QString(invoice.invoice_number + QStringLiteral(" (") + invoice.currency + QLatin1Char(')'))
                           : invoice.invoice_number;
        }
        break;
    case Customer:
        if (role == Qt::DisplayRole)
            return QString(invoice.customer_code + QStringLiteral(" - ") + invoice.customer_name);
        break;
    case Date:
        if (role == Qt::DisplayRole)
            return shown_date(invoice.invoice_date);
        break;
    case DueDate:
        if (role == Qt::DisplayRole)
            return shown_date(invoice.due_date);
        break;
    case Total:
        if (role == Qt::DisplayRole)
            return _money(invoice, invoice.total);
        break;
    case Balance:
        if (role == Qt::DisplayRole)
            return _money(invoice, invoice.balance);
        // A balance of zero or below, such as an overpaid one, keeps the default text colour.
        if (role == Qt::ForegroundRole && invoice.balance > 0.0)
            return kRedColour;
        break;
    case Status:
        if (role == Qt::DisplayRole)
            return _status_text(invoice);
        if (role == Qt::ForegroundRole) {
            switch (invoice.shown.tone) {
            case sales::StatusTone::Settled:
                return kSettledColour;
            case sales::StatusTone::Partial:
                return kPartialColour;
            case sales::StatusTone::Overdue:
                return kRedColour;
            case sales::StatusTone::Unposted:
                return kUnpostedColour;
            // Breaks out to the empty QVariant at the end, which leaves the view's default colour.
            case sales::StatusTone::Plain:
                break;
            }
        }
        if (role == Qt::FontRole && unposted) {
            QFont font;
            font.setBold(true);
            return font;
        }
        break;
    case Actions:
        // Two visibility flags for the delegate, in button order: the first is on for each
        // invoice, the second only while the stored status is Draft.
        if (role == ActionButtonsDelegate::VisibleRole)
            return QVariantList{true, invoice.status == QLatin1String("Draft")};
        break;
    default:
        break;
    }
    return QVariant();
}

QVariant InvoiceListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // The texts must stand in the order of the Column enum. The array is sized by ColumnCount, so
    // one text too many does not compile, while a missing one leaves a null pointer that shows as
    // an empty heading.
    static const char* const headers[ColumnCount] = {"",      "S/No",    "Invoice #", "Customer", "Date",
                                                     "Due Date", "Total", "Balance",   "Status",   "Actions"};
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(headers[section]) : QString();
}

void InvoiceListModel::sort(int column, Qt::SortOrder order)
{
    // Builds one key per shown invoice, in the order of `shown_`, and takes the key type from the
    // lambda. Texts and amounts therefore each sort by their own comparison: 9.5 comes before 100,
    // which it would not as text.
    const auto keys_of = [&](const auto& key_of) {
        QVector<decltype(key_of(std::declval<const sales::InvoiceListEntry&>()))> keys;
        keys.reserve(shown_.size());
        for (const int position : shown_)
            keys.append(key_of(invoices_.at(position)));
        return keys;
    };
    using Entry = sales::InvoiceListEntry;
    switch (column) {
    case Number:
        sort_rows_by(keys_of([](const Entry& e) { return e.invoice_number; }), order);
        break;
    case Customer:
        sort_rows_by(
            keys_of([](const Entry& e) { return QString(e.customer_code + QStringLiteral(" - ") + e.customer_name); }),
            order);
        break;
    case Date:
        // The key is the date text as stored, not the dd/MM/yyyy form in the cell, which would
        // sort by day first.
        sort_rows_by(keys_of([](const Entry& e) { return e.invoice_date; }), order);
        break;
    case DueDate:
        sort_rows_by(keys_of([](const Entry& e) { return e.due_date; }), order);
        break;
    case Total:
        // Compares the bare amounts, with no conversion between currencies.
        sort_rows_by(keys_of([](const Entry& e) { return e.total; }), order);
        break;
    case Balance:
        sort_rows_by(keys_of([](const Entry& e) { return e.balance; }), order);
        break;
    case Status:
        // Uses the text in the cell, estimate number included, so invoices of equal status are
        // further ordered by that suffix.
        sort_rows_by(keys_of([this](const Entry& e) { return _status_text(e); }), order);
        break;
    default:
        // Tick, serial number and actions have no key; sorting by them brings back the order in
        // which the rows were filled in.
        restore_fill_order();
        break;
    }
}
