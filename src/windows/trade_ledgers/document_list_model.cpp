/*
 * Serves the invoice and bill tables from one model, with a DocumentListColumns record deciding
 * where the two differ. A fill stores all rows plus the positions to show, and the base class
 * keeps the sort order on top of that. Each lookup therefore goes from table row to fill position
 * to stored row, and sorting never moves the stored rows. Cell texts, colours and tool tips are
 * worked out on demand in data(), from the same helpers that sort() uses for its party and status
 * keys.
 */
#include "windows/trade_ledgers/document_list_model.h"

#include "core/amount_text.h"
#include "core/dates.h"
#include "widgets/action_buttons_delegate.h"
#include "windows/trade_ledgers/document_tab_parts.h"

#include <QBrush>
#include <QFont>

#include <utility>

namespace {

const QColor kSettledColour(0x00, 0x64, 0x00);
const QColor kPartialColour(0x9a, 0x7d, 0x0a);
// Serves both an overdue status and a balance above zero.
const QColor kRedColour(0xe7, 0x4c, 0x3c);
const QColor kUnpostedColour(0x1f, 0x4e, 0xc8);
const QColor kUnpostedRowColour(0xff, 0xf9, 0xc4);

QString party_text(const trade::DocumentListRow& row) { return row.party_code + QStringLiteral(" - ") + row.party_name; }

// The status's colour; none for a plain one.
QVariant tone_colour(trade::StatusTone tone)
{
    switch (tone) {
    case trade::StatusTone::Settled:
        return kSettledColour;
    case trade::StatusTone::Partial:
        return kPartialColour;
    case trade::StatusTone::Overdue:
        return kRedColour;
    case trade::StatusTone::Unposted:
        return kUnpostedColour;
    case trade::StatusTone::Plain:
        break;
    }
    return QVariant();
}

}  // namespace

const DocumentListColumns& sales_document_list()
{
    // The flags are set by position, in the order of the struct's fields, so a field added in the
    // middle shifts the meaning of both lists' values.
    static const DocumentListColumns columns{trade::sales_ledger(), false, true, true, true, true};
    return columns;
}

const DocumentListColumns& purchase_document_list()
{
    static const DocumentListColumns columns{trade::purchase_ledger(), true, false, false, false, false};
    return columns;
}

// Only a reference to the columns is kept, so they must outlive the model, as the two static
// records above do.
DocumentListModel::DocumentListModel(const DocumentListColumns& columns, const QSet<qint64>& ticks, QObject* parent)
    : TickedRowsModel(ticks, parent), columns_(columns)
{
}

// Each position in shown must be a valid index into rows. With shown {4, 0, 7}, the first table
// row is rows[4]; if a sort puts the last record on top, row 0 maps to fill position 2 and so to
// rows[7].
void DocumentListModel::set_rows(QVector<trade::DocumentListRow> rows, QVector<int> shown,
                                 std::optional<CurrencySymbols> symbols, const QString& home)
{
    beginResetModel();
    rows_ = std::move(rows);
    shown_ = std::move(shown);
    symbols_ = std::move(symbols);
    home_ = home;
    // Needs the new shown_ already in place, and must run before endResetModel(), when views start
    // to read rows again.
    reset_order(shown_.size());
    endResetModel();
}

void DocumentListModel::clear() { set_rows({}, {}, std::nullopt, QString()); }

int DocumentListModel::columnCount(const QModelIndex& parent) const
{
    // A table's cells have no children, so a valid parent gets 0. Status is column 8, which gives
    // invoices 10 columns and bills 11 with the clip.
    return parent.isValid() ? 0 : actions_column() + 1;
}

QString DocumentListModel::_money(const trade::DocumentListRow& row, double amount) const
{
    // When a symbol table is given, the row's own symbol is not looked at.
    if (symbols_)
        return format_money(amount, symbols_->of(row.currency));
    return format_money(amount, row.symbol.isEmpty() ? row.currency : row.symbol);
}

QString DocumentListModel::_status_text(const trade::DocumentListRow& row) const
{
    QString text = row.shown.text;
    const QString& order = row.converted_from_number;
    // An order number of 15 characters is shown whole; one of 16 is cut to 15 and gets three dots.
    if (columns_.status_names_order && !order.isEmpty())
        text += QStringLiteral(" ← ") + (order.size() > 15 ? order.left(15) + QStringLiteral("...") : order);
    return text;
}

QVariant DocumentListModel::data(const QModelIndex& index, int role) const
{
    // row_at() indexes without a check of its own, so a stale or invalid index has to stop here.
    if (!index.isValid() || index.row() >= rowCount())
        return QVariant();
    const trade::DocumentListRow& row = row_at(index.row());
    if (role == IdRole)
        return row.id;
    const bool unposted = row.shown.tone == trade::StatusTone::Unposted;
    // Tested before the per-column code, so the tint runs from S/No to Status and leaves the tick,
    // clip and Actions cells plain.
    if (role == Qt::BackgroundRole && unposted && index.column() >= SerialNo && index.column() <= Status)
        return QBrush(kUnpostedRowColour);

    const int column = index.column();
    // Without a clip column this compares with -1, which no valid index has.
    if (column == attachment_column())
        return row.attachment_exists ? attachment_clip(row.attachment_path, role) : QVariant();
    if (column == actions_column()) {
        // The list holds one flag per button: the first always shows, the second only while the
        // stored status is exactly "Draft". The status text on show plays no part.
        if (columns_.second_action_on_drafts && role == ActionButtonsDelegate::VisibleRole)
            return QVariantList{true, row.status == QLatin1String("Draft")};
        return QVariant();
    }
    switch (column) {
    case Tick:
        if (role == Qt::CheckStateRole)
            return tick_state(index.row());
        break;
    case SerialNo:
        // If sorting brings the third record to the top, an invoice list shows 3 there and a bill
        // list shows 1.
        if (role == Qt::DisplayRole)
            return (columns_.serial_follows_record ? position(index.row()) : index.row()) + 1;
        break;
    case Number:
        // Its tool tip holds a foreign number whole where its column gives way its currency code.
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
            const bool foreign = columns_.currency_after_foreign_number && !is_home_currency(row.currency, home_);
            return foreign ? QString(row.number + QStringLiteral(" (") + row.currency + QLatin1Char(')')) : row.number;
        }
        break;
    case Party:
        // The tool tips hold the name and the status whole where their columns give way to the
        // buttons.
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
            return party_text(row);
        break;
    case Date:
        if (role == Qt::DisplayRole)
            return shown_stored_date(row.date);
        break;
    case DueDate:
        if (role == Qt::DisplayRole)
            return shown_stored_date(row.due_date);
        break;
    case Total:
        if (role == Qt::DisplayRole)
            return _money(row, row.total);
        break;
    case Balance:
        if (role == Qt::DisplayRole)
            return _money(row, row.balance);
        // A zero or negative balance keeps the normal text colour.
        if (role == Qt::ForegroundRole && row.balance > 0.0)
            return kRedColour;
        break;
    case Status:
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
            return _status_text(row);
        if (role == Qt::ForegroundRole)
            return tone_colour(row.shown.tone);
        if (role == Qt::FontRole && unposted) {
            QFont font;
            font.setBold(true);
            return font;
        }
        break;
    default:
        break;
    }
    return QVariant();
}

QVariant DocumentListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Other roles and the vertical header get Qt's defaults, which number the rows from 1.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case Tick:
        return QString();
    case SerialNo:
        return QStringLiteral("S/No");
    case Number:
        return QString(columns_.ledger.document.noun + QStringLiteral(" #"));
    case Party:
        return columns_.ledger.party_noun;
    case Date:
        return QStringLiteral("Date");
    case DueDate:
        return QStringLiteral("Due Date");
    case Total:
        return QStringLiteral("Total");
    case Balance:
        return QStringLiteral("Balance");
    case Status:
        return QStringLiteral("Status");
    default:
        break;
    }
    // These two columns depend on the list, so they can't be case labels in the switch above.
    if (section == attachment_column())
        return QStringLiteral("Attachment");
    if (section == actions_column())
        return QStringLiteral("Actions");
    return QString();
}

void DocumentListModel::sort(int column, Qt::SortOrder order)
{
    // Builds one key per shown record, in fill order, so that key i belongs to shown_[i]. Keys are
    // made once before sorting, which saves building party and status texts again at each
    // comparison. The key type follows the lambda: QString for texts and dates, a number for
    // amounts.
    const auto by = [&](const auto& key_of) {
        QVector<decltype(key_of(std::declval<const trade::DocumentListRow&>()))> keys;
        keys.reserve(shown_.size());
        for (const int position : shown_)
            keys.append(key_of(rows_.at(position)));
        sort_rows_by(keys, order);
    };
    using Row = trade::DocumentListRow;
    switch (column) {
    case Number:
        by([](const Row& r) { return r.number; });
        break;
    case Party:
        by([](const Row& r) { return party_text(r); });
        break;
    case Date:
        by([](const Row& r) { return r.date; });
        break;
    case DueDate:
        by([](const Row& r) { return r.due_date; });
        break;
    case Total:
        by([](const Row& r) { return r.total; });
        break;
    case Balance:
        by([](const Row& r) { return r.balance; });
        break;
    case Status:
        by([this](const Row& r) { return _status_text(r); });
        break;
    default:
        restore_fill_order();
        break;
    }
}
