/*
 * Feeds the journals list to its view without holding it whole. A fill through set_list or
 * set_found fixes the number of rows and how they are found, and _reset then installs _read_block
 * as the reader that the row cache calls for the rows asked of it. A row's date, lock, system and
 * balance states are worked out at that read from the settings of the fill, so new settings need a
 * new fill. Ticks are looked up in the page's set, and a click on a box only emits tick_toggled.
 */
#include "windows/journals/journal_list_model.h"

#include "core/amount_text.h"
#include "core/console.h"
#include "core/error_text.h"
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

// The tick set is held by reference, not copied: its owner changes it and must then call
// refresh_ticks, and it must last as long as the model is read.
JournalListModel::JournalListModel(const JournalTicks& ticks, QObject* parent)
    : QAbstractTableModel(parent), ticks_(ticks)
{
}

void JournalListModel::set_list(std::shared_ptr<DatabaseService> db, bool hide_system, const Settings& settings)
{
    // Counted before anything is changed, so a count that throws leaves the old list standing.
    // Without a database the list simply has no rows.
    const qint64 count = db ? journals::count_journal_list(*db, hide_system) : 0;
    hide_system_ = hide_system;
    found_.reset();
    _reset(std::move(db), settings, static_cast<int>(count));
}

void JournalListModel::set_found(std::shared_ptr<DatabaseService> db, const QVector<qint64>& ids,
                                 const Settings& settings)
{
    found_ = ids;
    _reset(std::move(db), settings, ids.size());
}

void JournalListModel::_reset(std::shared_ptr<DatabaseService> db, const Settings& settings, int count)
{
    beginResetModel();
    db_ = std::move(db);
    settings_ = settings;
    // Remembered places belong to the list just replaced; a page read from one of them could start
    // at the wrong journal.
    places_.clear();
    rows_.reset(count, [this](int block, int size) { return _read_block(block, size); });
    endResetModel();
}

QVector<JournalListModel::Row> JournalListModel::_read_block(int block, int size) const
{
    QVector<Row> rows;
    try {
        QVector<journals::JournalRecord> records;
        // With blocks of, say, 100 rows, block 2 takes the ids from position 200 on; mid stops at
        // the end of the answer.
        if (found_) {
            records = journals::load_journals_by_id(*db_, found_->mid(block * RowBlocks<Row>::kBlockRows, size));
        } else {
            const auto start = places_.start_of(block, size, rows_.count(), RowBlocks<Row>::kBlockRows);
            records = start.backwards
                          ? journals::load_journal_list_page_before(*db_, hide_system_, start.from, start.skip, size)
                          : journals::load_journal_list_page(*db_, hide_system_, start.from, start.skip, size);
            // An empty page has no first or last record to take, so no place is remembered for it.
            if (!records.isEmpty())
                places_.remember(block, {records.constFirst().entry_date, records.constFirst().id},
                                 {records.constLast().entry_date, records.constLast().id});
        }
        rows.reserve(records.size());
        for (const journals::JournalRecord& journal : records) {
            Row row;
            row.record = journal;
            row.shown_date = journals::journal_display_date(journal.entry_date);
            // The closing date is the one given with the fill, so a period closed later shows only
            // after the next fill.
            row.locked = journals::is_locked_by(journal.entry_date, settings_.closing_date);
            row.system = journals::is_system_journal(journal.description, journal.reference);
            row.unbalanced = journals::is_unbalanced(journal.total_debit, journal.total_credit);
            rows.append(std::move(row));
        }
    } catch (const std::exception& error) {
        // A read can happen while the view is painting, and Qt does not support exceptions passing
        // through its event loop, so the error ends here. A failed query returns no rows.
        console::print(QStringLiteral("Error loading journals: ") + error_text(error));
    }
    return rows;
}

QVector<qint64> JournalListModel::shown_ids() const
{
    if (found_)
        return *found_;
    // Runs a query on each call and lets its errors through, unlike _read_block.
    return db_ ? journals::load_journal_list_ids(*db_, hide_system_) : QVector<qint64>();
}

void JournalListModel::refresh_ticks()
{
    // With no rows the last index would be row -1. Naming only the check state tells the view that
    // nothing else in the column changed.
    if (rows_.count() > 0)
        emit dataChanged(index(0, Tick), index(rows_.count() - 1, Tick), {Qt::CheckStateRole});
}

int JournalListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_.count(); }

bool JournalListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.column() != Tick || role != Qt::CheckStateRole)
        return false;
    // Nothing is stored here: the receiver changes the tick set and calls refresh_ticks. The true
    // returned means that the request was passed on.
    emit tick_toggled(id_at(index.row()), value.toInt() == Qt::Checked);
    return true;
}

int JournalListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

Qt::ItemFlags JournalListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Leaving out ItemIsEnabled makes the box of a locked row ignore clicks, while its other
    // columns keep the flag. The range test comes first because is_locked reads the row.
    if (index.column() == Tick && index.row() < rowCount() && is_locked(index.row()))
        return Qt::ItemIsSelectable;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == Tick)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

QVariant JournalListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return QVariant();
    const Row& row = _row(index.row());
    const journals::JournalRecord& journal = row.record;
    const int column = index.column();
    if (column == Tick) {
        if (role == Qt::CheckStateRole)
            return ticks_.contains(journal.id) ? Qt::Checked : Qt::Unchecked;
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
        // In developer mode a system row passes this test by, so an unbalanced one still shows red
        // totals.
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

// Each role answers with a list of six values, one for each button in the order of the Button
// enum; a value out of place would apply to the wrong button.
QVariant JournalListModel::_actions_data(const Row& row, int role) const
{
    const bool locked = row.locked;
    const bool system = row.system;
    const bool read_only = locked || system;
    switch (role) {
    case ActionButtonsDelegate::VisibleRole:
        // An open manual journal shows Edit, Copy and Delete; a locked manual one the padlock,
        // View, Copy and Delete; an open system one View and Delete. The last button depends on
        // the reference alone.
        return QVariantList{locked, read_only, !read_only, !system, true,
                            journals::is_accountant_ye_journal(row.record.reference)};
    case ActionButtonsDelegate::EnabledRole: {
        // A closed period blocks deletion even in developer mode, which lifts only the bar on
        // system journals.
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
        // Hidden buttons get a tip too, to keep the positions in step. The delete tip stays empty
        // for an open manual journal.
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
