/*
 * Supplies the bill table with its cell texts, colours and column titles, and with the keys for
 * sorting it. The rows stay in bills_ as they were handed over; sorting gives the base model one
 * key per bill and leaves the arranging to it. Cells are therefore looked up through bill_at with
 * the row as displayed, never by indexing bills_ with that row.
 */
#include "windows/purchase_ledger/bill_list_model.h"

#include "core/amount_text.h"
#include "core/dates.h"

#include <QColor>
#include <QFont>

#include <utility>

namespace {

// Dark green marks a settled status; the red below marks an overdue status and a balance above
// zero.
const QColor kSettledColour(0x00, 0x64, 0x00);
const QColor kRedColour(0xe7, 0x4c, 0x3c);

// 5 March 2024 shows as 05/03/2024. A text that does not read as a date is shown as stored, so a
// bad entry stays visible instead of turning blank.
QString shown_date(const QString& stored)
{
    const QDate date = date_from_text(stored);
    return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : stored;
}

QString money(const purchase::BillRow& bill, double amount) { return format_money(amount, bill.symbol); }

}  // namespace

BillListModel::BillListModel(const QSet<qint64>& ticks, QObject* parent) : TickedRowsModel(ticks, parent) {}

void BillListModel::set_bills(QVector<purchase::BillRow> bills)
{
    // The reset must enclose the swap: views drop their indexes and read everything anew. The
    // order is reset after the move because it needs the count of the new rows.
    beginResetModel();
    bills_ = std::move(bills);
    reset_order(bills_.size());
    endResetModel();
}

// A table has no child rows, so a valid parent gets no columns.
int BillListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

// Each column answers only the roles it has something for; the rest fall through to the empty
// QVariant at the end, which leaves the view its defaults.
QVariant BillListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return QVariant();
    const purchase::BillRow& bill = bill_at(index.row());
    switch (index.column()) {
    case Tick:
        if (role == Qt::CheckStateRole)
            return tick_state(index.row());
        break;
    case SerialNo:
        // Numbers the displayed position, not the bill, so the column still reads 1, 2, 3 after a
        // sort.
        if (role == Qt::DisplayRole)
            return index.row() + 1;
        break;
    case Number:
        if (role == Qt::DisplayRole)
            return bill.bill_number;
        break;
    case Supplier:
        if (role == Qt::DisplayRole)
            return QString(bill.supplier_code + QStringLiteral(" - ") + bill.supplier_name);
        break;
    case Date:
        if (role == Qt::DisplayRole)
            return shown_date(bill.bill_date);
        break;
    case DueDate:
        if (role == Qt::DisplayRole)
            return shown_date(bill.due_date);
        break;
    case Total:
        if (role == Qt::DisplayRole)
            return money(bill, bill.total);
        break;
    case Balance:
        if (role == Qt::DisplayRole)
            return money(bill, bill.balance);
        // A balance of zero or below keeps the default colour.
        if (role == Qt::ForegroundRole && bill.balance > 0.0)
            return kRedColour;
        break;
    case Status:
        if (role == Qt::DisplayRole)
            return bill.shown.text;
        if (role == Qt::ForegroundRole && bill.shown.tone == purchase::BillStatusTone::Settled)
            return kSettledColour;
        if (role == Qt::ForegroundRole && bill.shown.tone == purchase::BillStatusTone::Overdue)
            return kRedColour;
        break;
    case Attachment:
        // Without a file the cell stays empty for all roles, so no tooltip offers a click that
        // would open nothing.
        if (!bill.attachment_exists)
            break;
        if (role == Qt::DisplayRole)
            return QStringLiteral("📎");
        if (role == Qt::TextAlignmentRole)
            return Qt::AlignCenter;
        if (role == Qt::FontRole) {
            QFont font;
            font.setPixelSize(16);
            return font;
        }
        if (role == Qt::ToolTipRole)
            return QString(QStringLiteral("Attachment: ") + bill.attachment_path + QStringLiteral("\nClick to open"));
        break;
    default:
        break;
    }
    return QVariant();
}

QVariant BillListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // Indexed by the Column values, so a new column needs its title at the same place here. Tick's
    // title is empty because the select-all box sits in that header.
    static const char* const headers[ColumnCount] = {"",        "S/No",    "Bill #", "Supplier",   "Date",   "Due Date",
                                                     "Total",   "Balance", "Status", "Attachment", "Actions"};
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(headers[section]) : QString();
}

void BillListModel::sort(int column, Qt::SortOrder order)
{
    // Builds a list in which key i belongs to bills_[i]; its element type follows from what key_of
    // returns. Amounts thus stay numbers and 90 sorts below 1000, where as text "1000" would come
    // before "90".
    const auto by = [&](const auto& key_of) {
        QVector<decltype(key_of(std::declval<const purchase::BillRow&>()))> keys;
        keys.reserve(bills_.size());
        for (const purchase::BillRow& bill : bills_)
            keys.append(key_of(bill));
        sort_rows_by(keys, order);
    };
    using Row = purchase::BillRow;
    switch (column) {
    case Number:
        by([](const Row& r) { return r.bill_number; });
        break;
    // The key is joined exactly as data() joins the cell, so the order matches the text the user
    // sees. Change both together.
    case Supplier:
        by([](const Row& r) { return QString(r.supplier_code + QStringLiteral(" - ") + r.supplier_name); });
        break;
    // The key is the stored text, not the one shown. Stored year first, text order is date order,
    // whereas 05/03/2024 would sort ahead of 28/02/2024.
    case Date:
        by([](const Row& r) { return r.bill_date; });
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
        by([](const Row& r) { return r.shown.text; });
        break;
    // Columns without a key, and the -1 of a header with no sort column, bring back the order in
    // which the rows were filled.
    default:
        restore_fill_order();
        break;
    }
}
