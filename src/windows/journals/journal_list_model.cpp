#include "windows/journals/journal_list_model.h"

#include "core/amount_text.h"
#include "widgets/action_buttons_delegate.h"

#include <QColor>

namespace {

const QColor kRed(QStringLiteral("#e74c3c"));
const QColor kLockedText(120, 120, 120);
const QColor kLockedBackground(230, 230, 230);
const QColor kSystemText(100, 100, 100);

// The Actions column's buttons, in the order the page's delegate draws them.
enum Button { Padlock, View, Edit, Copy, Delete, AccountantCsv };

}  // namespace

JournalListModel::JournalListModel(const QSet<qint64>& ticks, QObject* parent) : TickedRowsModel(ticks, parent) {}

void JournalListModel::set_journals(const QVector<journals::JournalRecord>& journals, const Settings& settings)
{
    beginResetModel();
    settings_ = settings;
    rows_.clear();
    rows_.reserve(journals.size());
    for (const journals::JournalRecord& journal : journals) {
        Row row;
        row.record = journal;
        row.shown_date = journals::journal_display_date(journal.entry_date);
        row.locked = journals::is_locked_by(journal.entry_date, settings.closing_date);
        row.system = journals::is_system_journal(journal.description, journal.reference);
        row.unbalanced = journals::is_unbalanced(journal.total_debit, journal.total_credit);
        rows_.append(std::move(row));
    }
    reset_order(rows_.size());
    endResetModel();
}

int JournalListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

Qt::ItemFlags JournalListModel::flags(const QModelIndex& index) const
{
    if (index.isValid() && index.column() == Tick && index.row() < rowCount() && is_locked(index.row()))
        return Qt::ItemIsSelectable;
    return TickedRowsModel::flags(index);
}

QVariant JournalListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return QVariant();
    const Row& row = rows_.at(position(index.row()));
    const journals::JournalRecord& journal = row.record;
    const int column = index.column();
    if (column == Tick) {
        if (role == Qt::CheckStateRole)
            return tick_state(index.row());
        if (role == Qt::ToolTipRole && row.locked)
            return QStringLiteral("Locked - period closed");
        return QVariant();
    }
    if (column == Actions)
        return _actions_data(row, role);

    switch (role) {
    case Qt::DisplayRole:
        switch (column) {
        case Date:
            return row.shown_date;
        case Reference:
            return journal.reference;
        case Description:
            return journal.description;
        case Debit:
            return format_money(journal.total_debit, settings_.currency_sign);
        case Credit:
            return format_money(journal.total_credit, settings_.currency_sign);
        default:
            return QVariant();
        }
    case Qt::UserRole:
        // The export reads the ticked rows' ids from the Date cell.
        return column == Date ? QVariant(journal.id) : QVariant();
    case Qt::TextAlignmentRole:
        if (column == Debit || column == Credit)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant();
    case Qt::ForegroundRole:
        // Grey rows, locked ones and the program's own that cannot be deleted here, lose the
        // red of an unbalanced journal.
        if (row.locked)
            return kLockedText;
        if (row.system && !settings_.developer_mode)
            return kSystemText;
        if (row.unbalanced && (column == Debit || column == Credit))
            return kRed;
        return QVariant();
    case Qt::BackgroundRole:
        return row.locked ? QVariant(kLockedBackground) : QVariant();
    default:
        return QVariant();
    }
}

QVariant JournalListModel::_actions_data(const Row& row, int role) const
{
    const bool locked = row.locked;
    const bool system = row.system;
    const bool read_only = locked || system;
    switch (role) {
    case ActionButtonsDelegate::VisibleRole:
        return QVariantList{locked, read_only, !read_only, !system, true,
                            journals::is_accountant_ye_journal(row.record.reference)};
    case ActionButtonsDelegate::EnabledRole: {
        const bool can_delete = !locked && (!system || settings_.developer_mode);
        return QVariantList{true, true, true, true, can_delete, true};
    }
    case ActionButtonsDelegate::ToolTipsRole: {
        QString delete_tip;
        if (locked)
            delete_tip = QStringLiteral("Cannot delete - period has been closed");
        else if (system && settings_.developer_mode)
            delete_tip = QStringLiteral("⚠️ Developer Mode: Delete system-generated journal. This may cause data "
                                        "inconsistencies if the source transaction still exists.");
        else if (system)
            delete_tip = QStringLiteral("Cannot delete - system-generated journal. Edit the source transaction "
                                        "(invoice/bill/bank transaction) instead.");
        QStringList tips;
        tips.reserve(AccountantCsv + 1);
        tips << (row.record.is_year_end ? QStringLiteral("Locked - Year-end closed") : QStringLiteral("Locked"))
             << (system ? QStringLiteral("View journal (read-only - system-generated from invoice/bill/bank transaction)")
                        : QStringLiteral("View journal (read-only - period closed)"))
             << QStringLiteral("Edit or view this journal entry")
             << QStringLiteral("Copy this journal entry to create a new one with the same account codes")
             << delete_tip << QStringLiteral("Export this Accountant YE Journal to CSV");
        return tips;
    }
    default:
        return QVariant();
    }
}

QVariant JournalListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const char* const headers[ColumnCount] = {"", "Date", "Reference", "Description", "Debit Total",
                                                     "Credit Total", "Actions"};
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(headers[section]) : QString();
}
