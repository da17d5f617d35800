#include "windows/sales_ledger/invoice_list_model.h"

#include "core/dates.h"

#include <QApplication>
#include <QBrush>
#include <QFont>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <numeric>

namespace {

const QColor kSettledColour(0x00, 0x64, 0x00);
const QColor kPartialColour(0x9a, 0x7d, 0x0a);
const QColor kRedColour(0xe7, 0x4c, 0x3c);
const QColor kUnpostedColour(0x1f, 0x4e, 0xc8);
const QColor kUnpostedRowColour(0xff, 0xf9, 0xc4);

QString shown_date(const QString& stored)
{
    const QDate date = date_from_text(stored);
    return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : stored;
}

}  // namespace

InvoiceListModel::InvoiceListModel(const QSet<qint64>& ticks, QObject* parent)
    : QAbstractTableModel(parent), ticks_(ticks)
{
}

void InvoiceListModel::set_invoices(QVector<sales::InvoiceListEntry> invoices, std::optional<CurrencySymbols> symbols,
                                    const QString& home)
{
    beginResetModel();
    invoices_ = std::move(invoices);
    symbols_ = std::move(symbols);
    home_ = home;
    order_.resize(invoices_.size());
    std::iota(order_.begin(), order_.end(), 0);
    endResetModel();
}

void InvoiceListModel::clear() { set_invoices({}, std::nullopt, QString()); }

int InvoiceListModel::row_of(qint64 invoice_id) const
{
    for (int row = 0; row < order_.size(); ++row) {
        if (invoice_at(row).id == invoice_id)
            return row;
    }
    return -1;
}

void InvoiceListModel::refresh_ticks()
{
    if (!order_.isEmpty())
        emit dataChanged(index(0, Tick), index(order_.size() - 1, Tick), {Qt::CheckStateRole});
}

int InvoiceListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : order_.size(); }

int InvoiceListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QString InvoiceListModel::_money(const sales::InvoiceListEntry& invoice, double amount) const
{
    return (symbols_ ? symbols_->of(invoice.currency) : invoice.currency) + format_amount(amount);
}

QString InvoiceListModel::_status_text(const sales::InvoiceListEntry& invoice) const
{
    QString text = invoice.shown.text;
    const QString& estimate = invoice.converted_from_estimate_number;
    if (!estimate.isEmpty())
        text += QStringLiteral(" ← ") + (estimate.size() > 15 ? estimate.left(15) + QStringLiteral("...") : estimate);
    return text;
}

QVariant InvoiceListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= order_.size())
        return QVariant();
    const sales::InvoiceListEntry& invoice = invoice_at(index.row());
    if (role == IdRole)
        return invoice.id;
    const bool unposted = invoice.shown.tone == sales::StatusTone::Unposted;
    if (role == Qt::BackgroundRole && unposted && index.column() >= SerialNo && index.column() <= Status)
        return QBrush(kUnpostedRowColour);

    switch (index.column()) {
    case Tick:
        if (role == Qt::CheckStateRole)
            return ticks_.contains(invoice.id) ? Qt::Checked : Qt::Unchecked;
        break;
    case SerialNo:
        if (role == Qt::DisplayRole)
            return order_.at(index.row()) + 1;
        break;
    case Number:
        if (role == Qt::DisplayRole) {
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
        if (role == DraftRole)
            return invoice.status == QLatin1String("Draft");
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
    static const char* const headers[ColumnCount] = {"",      "S/No",    "Invoice #", "Customer", "Date",
                                                     "Due Date", "Total", "Balance",   "Status",   "Actions"};
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(headers[section]) : QString();
}

Qt::ItemFlags InvoiceListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == Tick)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

bool InvoiceListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.column() != Tick || role != Qt::CheckStateRole)
        return false;
    emit tick_toggled(invoice_at(index.row()).id, value.toInt() == Qt::Checked);
    return true;
}

void InvoiceListModel::sort(int column, Qt::SortOrder order)
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    QVector<qint64> ids_before;
    ids_before.reserve(before.size());
    for (const QModelIndex& index : before)
        ids_before.append(invoice_at(index.row()).id);

    std::iota(order_.begin(), order_.end(), 0);
    // Stable, so equal cells keep the fill's order in either direction.
    const auto sort_by = [&](const auto& keys) {
        std::stable_sort(order_.begin(), order_.end(), [&](int a, int b) {
            return order == Qt::AscendingOrder ? keys[a] < keys[b] : keys[b] < keys[a];
        });
    };
    // Each key is made once, not once per comparison.
    const auto keys_of = [&](const auto& key_of) {
        QVector<decltype(key_of(std::declval<const sales::InvoiceListEntry&>()))> keys;
        keys.reserve(invoices_.size());
        for (const sales::InvoiceListEntry& invoice : invoices_)
            keys.append(key_of(invoice));
        return keys;
    };
    if (!invoices_.isEmpty()) {
        using Entry = sales::InvoiceListEntry;
        switch (column) {
        case Number:
            sort_by(keys_of([](const Entry& e) { return e.invoice_number; }));
            break;
        case Customer:
            sort_by(keys_of(
                [](const Entry& e) { return QString(e.customer_code + QStringLiteral(" - ") + e.customer_name); }));
            break;
        case Date:
            sort_by(keys_of([](const Entry& e) { return e.invoice_date; }));
            break;
        case DueDate:
            sort_by(keys_of([](const Entry& e) { return e.due_date; }));
            break;
        case Total:
            sort_by(keys_of([](const Entry& e) { return e.total; }));
            break;
        case Balance:
            sort_by(keys_of([](const Entry& e) { return e.balance; }));
            break;
        case Status:
            sort_by(keys_of([this](const Entry& e) { return _status_text(e); }));
            break;
        default:
            break;
        }
    }

    QHash<qint64, int> row_of_id;
    row_of_id.reserve(order_.size());
    for (int row = 0; row < order_.size(); ++row)
        row_of_id.insert(invoices_[order_[row]].id, row);
    QModelIndexList after;
    after.reserve(before.size());
    for (int i = 0; i < before.size(); ++i)
        after.append(index(row_of_id.value(ids_before[i]), before[i].column()));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

QRect InvoiceActionsDelegate::preview_rect(const QRect& cell)
{
    const QRect inner = cell.adjusted(4, 3, -4, -3);
    return QRect(inner.left(), inner.top(), 70, inner.height());
}

QRect InvoiceActionsDelegate::mark_sent_rect(const QRect& cell)
{
    const QRect first = preview_rect(cell);
    const QRect inner = cell.adjusted(4, 3, -4, -3);
    return QRect(first.right() + 5, inner.top(), 100, inner.height());
}

void InvoiceActionsDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    const auto draw = [&](const QRect& rect, const QString& text, const QColor& colour, const QColor& text_colour) {
        QStyleOptionButton button;
        button.rect = rect;
        button.text = text;
        button.state = QStyle::State_Enabled | QStyle::State_Raised;
        button.palette = option.palette;
        button.palette.setColor(QPalette::Button, colour);
        button.palette.setColor(QPalette::ButtonText, text_colour);
        button.fontMetrics = option.fontMetrics;
        style->drawControl(QStyle::CE_PushButton, &button, painter, widget);
    };
    draw(preview_rect(option.rect), QStringLiteral("Preview"), QColor(0x34, 0x98, 0xdb), Qt::black);
    if (index.data(InvoiceListModel::DraftRole).toBool())
        draw(mark_sent_rect(option.rect), QStringLiteral("Mark as Sent"), QColor(0x27, 0xae, 0x60), Qt::white);
}

bool InvoiceActionsDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                         const QModelIndex& index)
{
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    const qint64 id = index.data(InvoiceListModel::IdRole).toLongLong();
    if (preview_rect(option.rect).contains(mouse->pos())) {
        emit preview_requested(id);
        return true;
    }
    if (index.data(InvoiceListModel::DraftRole).toBool() && mark_sent_rect(option.rect).contains(mouse->pos())) {
        emit mark_sent_requested(id);
        return true;
    }
    return false;
}

QSize InvoiceActionsDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QSize text = QStyledItemDelegate::sizeHint(option, index);
    return QSize(190, std::max(text.height(), option.fontMetrics.height() + 12));
}
