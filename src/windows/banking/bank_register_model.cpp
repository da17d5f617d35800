#include "windows/banking/bank_register_model.h"

#include "core/dates.h"
#include "storage/money.h"

#include <QApplication>
#include <QFont>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

const QColor kMoneyInColour(0x1e, 0x84, 0x49);
const QColor kRedColour(0xe7, 0x4c, 0x3c);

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

BankRegisterModel::BankRegisterModel(const QSet<qint64>& ticks, QObject* parent) : TickedRowsModel(ticks, parent) {}

void BankRegisterModel::set_lines(QVector<RegisterLine> lines, const QString& symbol, RegisterLabelLookup lookup)
{
    beginResetModel();
    lines_ = std::move(lines);
    lookup_ = std::move(lookup);
    label_pending_ = QBitArray(lines_.size(), bool(lookup_.one));
    symbol_ = symbol;
    reset_order(lines_.size());
    endResetModel();
}

void BankRegisterModel::clear() { set_lines({}, QString()); }

const RegisterLine& BankRegisterModel::labelled_line(int position) const
{
    RegisterLine& line = lines_[position];
    if (label_pending_.testBit(position)) {
        label_pending_.clearBit(position);
        line.party_label = lookup_.one(line.description);
    }
    return line;
}

void BankRegisterModel::label_every_line()
{
    if (label_pending_.count(true) == 0)
        return;
    // Row by row lookups would take minutes on a large account: the book's labels, read once.
    const RegisterContext context = lookup_.all ? lookup_.all() : RegisterContext();
    for (int position = 0; position < lines_.size(); ++position) {
        if (label_pending_.testBit(position))
            lines_[position].party_label = register_party_label(lines_[position].description, context);
    }
    label_pending_.fill(false);
}

int BankRegisterModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant BankRegisterModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return QVariant();
    const RegisterLine& line = line_at(index.row());
    if (role == IdRole)
        return line.id;
    switch (index.column()) {
    case Tick:
        if (role == Qt::CheckStateRole)
            return tick_state(index.row());
        break;
    case Date:
        if (role == Qt::DisplayRole)
            return shown_stored_date(line.date);
        break;
    case Description:
        if (role == Qt::DisplayRole)
            return line.display_description();
        if (role == Qt::ToolTipRole && !line.rate_tooltip.isEmpty())
            return line.rate_tooltip;
        break;
    case MoneyIn:
        if (role == Qt::DisplayRole && line.amount > 0)
            return QString(format_money(line.amount, symbol_));
        if (role == Qt::ForegroundRole)
            return kMoneyInColour;
        break;
    case MoneyOut:
        if (role == Qt::DisplayRole && line.amount < 0)
            return QString(format_money(-line.amount, symbol_));
        if (role == Qt::ForegroundRole)
            return kRedColour;
        break;
    case Balance:
        if (role == Qt::DisplayRole)
            return QString(format_money(line.balance, symbol_));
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

void BankRegisterModel::sort(int column, Qt::SortOrder order)
{
    const auto text_keys = [&](const auto& text_of) {
        QVector<QString> keys;
        keys.reserve(lines_.size());
        for (const RegisterLine& line : lines_)
            keys.append(text_of(line));
        return keys;
    };
    switch (column) {
    case Date:
        sort_rows_by(text_keys([](const RegisterLine& line) { return line.date; }), order);
        break;
    case Description:
        label_every_line();
        sort_rows_by(text_keys([](const RegisterLine& line) { return line.display_description(); }), order);
        break;
    case Nominal:
        sort_rows_by(text_keys([](const RegisterLine& line) { return line.nominal_text(); }), order);
        break;
    case MoneyIn:
    case MoneyOut:
    case Balance: {
        QVector<std::optional<double>> keys;
        keys.reserve(lines_.size());
        for (const RegisterLine& line : lines_)
            keys.append(money_key(line, column));
        sort_rows_by(keys, order);
        break;
    }
    default:
        restore_fill_order();
        break;
    }
}
