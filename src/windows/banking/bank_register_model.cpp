#include "windows/banking/bank_register_model.h"

#include "core/dates.h"
#include "storage/money.h"

#include <QApplication>
#include <QFont>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <numeric>

namespace {

const QColor kMoneyInColour(0x1e, 0x84, 0x49);
const QColor kRedColour(0xe7, 0x4c, 0x3c);

QString shown_date(const QString& stored)
{
    const QDate date = date_from_text(stored);
    return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : stored;
}

// A money cell's number; none for an empty cell, which sorts before every number.
std::optional<double> money_key(const RegisterLine& line, int column)
{
    switch (column) {
    case BankRegisterModel::MoneyIn:
        return line.amount > 0 ? std::optional<double>(line.amount) : std::nullopt;
    case BankRegisterModel::MoneyOut:
        return line.amount < 0 ? std::optional<double>(-line.amount) : std::nullopt;
    default:
        return line.balance;
    }
}

}  // namespace

BankRegisterModel::BankRegisterModel(const QSet<qint64>& ticks, QObject* parent)
    : QAbstractTableModel(parent), ticks_(ticks)
{
}

void BankRegisterModel::set_lines(QVector<RegisterLine> lines, const QString& symbol)
{
    beginResetModel();
    lines_ = std::move(lines);
    symbol_ = symbol;
    order_.resize(lines_.size());
    std::iota(order_.begin(), order_.end(), 0);
    endResetModel();
}

void BankRegisterModel::clear() { set_lines({}, QString()); }

void BankRegisterModel::refresh_ticks()
{
    if (!order_.isEmpty())
        emit dataChanged(index(0, Tick), index(order_.size() - 1, Tick), {Qt::CheckStateRole});
}

int BankRegisterModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : order_.size(); }

int BankRegisterModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant BankRegisterModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= order_.size())
        return QVariant();
    const RegisterLine& line = line_at(index.row());
    if (role == IdRole)
        return line.id;
    switch (index.column()) {
    case Tick:
        if (role == Qt::CheckStateRole)
            return ticks_.contains(line.id) ? Qt::Checked : Qt::Unchecked;
        break;
    case Date:
        if (role == Qt::DisplayRole)
            return shown_date(line.date);
        break;
    case Description:
        if (role == Qt::DisplayRole)
            return line.display_description();
        if (role == Qt::ToolTipRole && !line.rate_tooltip.isEmpty())
            return line.rate_tooltip;
        break;
    case MoneyIn:
        if (role == Qt::DisplayRole && line.amount > 0)
            return QString(symbol_ + format_amount(line.amount));
        if (role == Qt::ForegroundRole)
            return kMoneyInColour;
        break;
    case MoneyOut:
        if (role == Qt::DisplayRole && line.amount < 0)
            return QString(symbol_ + format_amount(-line.amount));
        if (role == Qt::ForegroundRole)
            return kRedColour;
        break;
    case Balance:
        if (role == Qt::DisplayRole)
            return QString(symbol_ + format_amount(line.balance));
        if (role == Qt::ForegroundRole && round_money(line.balance) < 0)
            return kRedColour;
        break;
    case Nominal:
        if (role == Qt::DisplayRole)
            return line.nominal_text();
        break;
    case Attachment:
        if (line.attachment_path.isEmpty())
            break;
        if (role == Qt::DisplayRole)
            return QStringLiteral("📎");
        if (role == Qt::ToolTipRole)
            return QString(QStringLiteral("Attachment: ") + line.attachment_path + QStringLiteral("\nClick to open"));
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignCenter);
        if (role == Qt::FontRole) {
            QFont font;
            font.setPixelSize(16);
            return font;
        }
        break;
    default:
        break;
    }
    return QVariant();
}

QVariant BankRegisterModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const char* const headers[ColumnCount] = {"",        "Date",    "Description", "Money In", "Money Out",
                                                     "Balance", "Nominal", "Attachment",  "Actions"};
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(headers[section]) : QString();
}

Qt::ItemFlags BankRegisterModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == Tick)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

bool BankRegisterModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.column() != Tick || role != Qt::CheckStateRole)
        return false;
    emit tick_toggled(id_at(index.row()), value.toInt() == Qt::Checked);
    return true;
}

void BankRegisterModel::sort(int column, Qt::SortOrder order)
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    QVector<qint64> ids_before;
    ids_before.reserve(before.size());
    for (const QModelIndex& index : before)
        ids_before.append(id_at(index.row()));

    std::iota(order_.begin(), order_.end(), 0);
    // Stable, so equal cells keep the fill's newest-first order in either direction.
    const auto sort_by = [&](const auto& keys) {
        std::stable_sort(order_.begin(), order_.end(), [&](int a, int b) {
            return order == Qt::AscendingOrder ? keys[a] < keys[b] : keys[b] < keys[a];
        });
    };
    // Each key is made once, not once per comparison.
    const auto text_keys = [&](const auto& text_of) {
        QVector<QString> keys;
        keys.reserve(lines_.size());
        for (const RegisterLine& line : lines_)
            keys.append(text_of(line));
        return keys;
    };
    switch (column) {
    case Date:
        sort_by(text_keys([](const RegisterLine& line) { return line.date; }));
        break;
    case Description:
        sort_by(text_keys([](const RegisterLine& line) { return line.display_description(); }));
        break;
    case Nominal:
        sort_by(text_keys([](const RegisterLine& line) { return line.nominal_text(); }));
        break;
    case MoneyIn:
    case MoneyOut:
    case Balance: {
        QVector<std::optional<double>> keys;
        keys.reserve(lines_.size());
        for (const RegisterLine& line : lines_)
            keys.append(money_key(line, column));
        sort_by(keys);
        break;
    }
    default:
        break;
    }

    QHash<qint64, int> row_of_id;
    row_of_id.reserve(order_.size());
    for (int row = 0; row < order_.size(); ++row)
        row_of_id.insert(lines_[order_[row]].id, row);
    QModelIndexList after;
    after.reserve(before.size());
    for (int i = 0; i < before.size(); ++i)
        after.append(index(row_of_id.value(ids_before[i]), before[i].column()));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

QRect RegisterActionsDelegate::delete_rect(const QRect& cell)
{
    const QRect inner = cell.adjusted(4, 3, -4, -3);
    return QRect(inner.left(), inner.top(), (inner.width() - 4) / 2, inner.height());
}

QRect RegisterActionsDelegate::edit_rect(const QRect& cell)
{
    const QRect first = delete_rect(cell);
    const QRect inner = cell.adjusted(4, 3, -4, -3);
    return QRect(first.right() + 5, inner.top(), inner.right() - first.right() - 4, inner.height());
}

void RegisterActionsDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    const auto draw = [&](const QRect& rect, const QString& text, const QColor& colour) {
        QStyleOptionButton button;
        button.rect = rect;
        button.text = text;
        button.state = QStyle::State_Enabled | QStyle::State_Raised;
        button.palette = option.palette;
        button.palette.setColor(QPalette::Button, colour);
        button.palette.setColor(QPalette::ButtonText, Qt::white);
        button.fontMetrics = option.fontMetrics;
        style->drawControl(QStyle::CE_PushButton, &button, painter, widget);
    };
    draw(delete_rect(option.rect), QStringLiteral("Delete"), QColor(0xe7, 0x4c, 0x3c));
    draw(edit_rect(option.rect), QStringLiteral("Edit"), QColor(0x34, 0x98, 0xdb));
}

bool RegisterActionsDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                          const QModelIndex& index)
{
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    const qint64 id = index.data(BankRegisterModel::IdRole).toLongLong();
    if (delete_rect(option.rect).contains(mouse->pos())) {
        emit delete_requested(id);
        return true;
    }
    if (edit_rect(option.rect).contains(mouse->pos())) {
        emit edit_requested(id);
        return true;
    }
    return false;
}

QSize RegisterActionsDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QSize text = QStyledItemDelegate::sizeHint(option, index);
    return QSize(120, std::max(text.height(), option.fontMetrics.height() + 12));
}
