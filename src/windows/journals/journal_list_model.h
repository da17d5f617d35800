#pragma once

#include "services/journals/journal_list.h"
#include "widgets/row_blocks.h"

#include <QAbstractTableModel>
#include <QSet>
#include <QVector>

#include <memory>
#include <optional>

class DatabaseService;

// The ticked rows of the journals list: some journals, or every row of the list but some, so
// that "Select All" on a million journals ticks them at once.
class JournalTicks {
public:
    bool contains(qint64 id) const { return all_ != ids_.contains(id); }
    void set(qint64 id, bool ticked)
    {
        if (ticked != all_)
            ids_.insert(id);
        else
            ids_.remove(id);
    }
    void tick_all()
    {
        all_ = true;
        ids_.clear();
    }
    void clear()
    {
        all_ = false;
        ids_.clear();
    }
    bool none() const { return !all_ && ids_.isEmpty(); }

private:
    bool all_ = false;
    QSet<qint64> ids_;  // the ticked ones; with all_, the ones not ticked
};

// The journals list's model: the rows of the journals its query picks, read from the database
// as they are shown, a block at a time, so a book of a million journals lists at once and holds
// only the blocks last shown. Column 0 shows the page's tick set; the Actions column is drawn by
// an ActionButtonsDelegate from the row's button states. What a row shows is decided once per
// block read (its date turned round, whether it is locked or the program's own); texts and
// colours are made only for the rows painted.
class JournalListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Tick, Date, Reference, Description, Debit, Credit, Actions, ColumnCount };

    struct Settings {
        QString closing_date;  // "YYYY-MM-DD", empty when the books were never closed
        QString currency_sign;
        bool developer_mode = false;
    };

    explicit JournalListModel(const JournalTicks& ticks, QObject* parent = nullptr);

    // A new fill with the list as the hide switch leaves it: its journals counted now (through
    // an index, never each journal's text) and read as they are shown. Database errors of the
    // count reach the caller; those of a later read leave its rows empty and are said on the
    // console.
    void set_list(std::shared_ptr<DatabaseService> db, bool hide_system, const Settings& settings);
    // A new fill with the journals a search found, by id in the list's order; their rows are read
    // as they are shown, as above.
    void set_found(std::shared_ptr<DatabaseService> db, const QVector<qint64>& ids, const Settings& settings);
    // A row's journal as it was read.
    journals::JournalRecord journal_at(int row) const { return _row(row).record; }
    qint64 id_at(int row) const { return _row(row).record.id; }
    bool is_locked(int row) const { return _row(row).locked; }
    bool is_system(int row) const { return _row(row).system; }
    // The ids of every row, in order: the search's answer, or one read of the ids alone.
    QVector<qint64> shown_ids() const;
    // Column 0 of every row again, after the tick set changed.
    void refresh_ticks();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // A locked row's tick box refuses the mouse; Select All still ticks it.
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Column 0's check state: the page decides, through tick_toggled.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

signals:
    void tick_toggled(qint64 id, bool ticked);

private:
    struct Row {
        journals::JournalRecord record;
        QString shown_date;
        bool locked = false;
        bool system = false;
        bool unbalanced = false;
    };
    const Row& _row(int row) const { return rows_.row(row); }
    // The rows of a block: the search's answer by id, else a page of the list read from the
    // nearest place whose position is known (the list's start or end, or a block read before).
    QVector<Row> _read_block(int block, int size) const;
    void _reset(std::shared_ptr<DatabaseService> db, const Settings& settings, int count);
    QVariant _actions_data(const Row& row, int role) const;

    const JournalTicks& ticks_;
    std::shared_ptr<DatabaseService> db_;
    bool hide_system_ = false;
    // The search's answer, when the rows are the journals it found.
    std::optional<QVector<qint64>> found_;
    Settings settings_;
    RowBlocks<Row> rows_;
    // The first and last journal of each block read, kept when its rows go.
    mutable ListPlaces<journals::JournalListPosition> places_;
};
