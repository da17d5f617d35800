#pragma once

#include "services/banking/bank_register.h"
#include "widgets/row_blocks.h"

#include <QAbstractTableModel>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>

class DatabaseService;
class LatestJobRunner;
class QTimer;

// The register table's model: the lines of one account read from the database as they are shown,
// a block at a time, so an account of a few hundred thousand lines shows at once and only the
// blocks last shown are held. In the register's own order (newest first) its rows are read
// straight from the index; searched, or sorted by a column, the lines are picked and ordered on a
// reader thread, and the rows then read by id in that order. Column 0 shows the page's tick set.
class BankRegisterModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Tick, Date, Description, MoneyIn, MoneyOut, Balance, Nominal, Attachment, Actions, ColumnCount };
    // The line's id, on every cell.
    static constexpr int IdRole = Qt::UserRole + 1;

    BankRegisterModel(const QSet<qint64>& ticks, QObject* parent = nullptr);

    // The account's register with the boxes as typed, in the order the table was last sorted by
    // (sort). In the register's own order its lines are counted now and read as shown; searched
    // or sorted by a column, they show once the reader thread answers (reading), the rows shown
    // until then staying while they are of the same account and its source is as they were read
    // (another account's, or figures its lines have moved on from, go at once). Every answer is
    // shown; one whose account's source moved while it was read is then read again once it has
    // waited as long as that reading and its showing took (reread_timer), its rows staying until
    // the next answer: steady writes to the account (another program's) keep the register busy
    // half the time at most. Writes elsewhere in the book leave an answer as it is. Database errors of what is
    // read now reach the caller; those of the thread are told by read_failed.
    void show_register(const std::shared_ptr<DatabaseService>& db, qint64 account_id, const RegisterFilter& filter);
    void clear();
    // The column and order to show the rows in (-1, the tick, attachment and actions columns:
    // the register's own order); the register is read again in that order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // A row's line as it was read, with its party label: the labels of a block of rows are read
    // with it, in a few statements, never one row at a time.
    const RegisterLine& line_at(int row) const;
    qint64 id_at(int row) const { return line_at(row).id; }
    // The ids of every row, in order: the thread's answer, or one read of the ids alone.
    QVector<qint64> shown_ids() const;
    // Rows are shown and every one is ticked: what the select-all box shows.
    bool all_ticked() const;
    // Column 0 of every row again, after the tick set changed.
    void refresh_ticks();
    // Some line of the register (the account within the date boxes) has an attachment: asked
    // once at each fill, not of every row.
    bool has_attachments() const { return has_attachments_; }
    // A reading handed to the thread whose answer is not shown yet.
    bool is_reading() const;
    // The thread, for tests and benchmarks to drive its answers in order.
    LatestJobRunner* reader() const { return reader_; }
    // The wait before an answer whose account moved is read again, for tests to fire.
    QTimer* reread_timer() const { return reread_timer_; }
    // A steady clock in milliseconds that a reading's time is measured with (on the thread, and
    // the showing of its answer): only its differences matter. Tests drive their own; the thread
    // takes it for the readings started after.
    using ReadingClock = std::function<qint64()>;
    void set_reading_clock(ReadingClock clock) { reading_clock_ = std::move(clock); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Column 0's check state: the page decides, through tick_toggled.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

signals:
    void tick_toggled(qint64 id, bool ticked);
    // Rows the page asked for were handed to the thread (true), or their answer is shown or
    // dropped (false). The reading again of an answer already shown is not told: its rows stand.
    void reading_changed(bool reading);
    // The thread's answer is shown.
    void filled();
    void read_failed(const QString& error);

private:
    // Where a search or sort asked for inside the window's transaction is read: on the window's
    // connection, which sees the transaction's writes (a fill the page asks for), or on the
    // thread, which sees what is committed (a reading read again when its answer comes, which
    // may be in the middle of a write).
    enum class InTransaction { ReadOnWindow, ReadOnThread };
    // Whether rows read from another source go as the reading starts (a fill the page asks for)
    // or stay until its answer, the reading not told by reading_changed (the reading again of an
    // answer shown).
    enum class ShownRows { DropMoved, Keep };
    void _fill(InTransaction in_transaction = InTransaction::ReadOnWindow, ShownRows shown_rows = ShownRows::DropMoved);
    // _fill, its errors told by read_failed with the rows emptied.
    void _fill_or_tell(InTransaction in_transaction, ShownRows shown_rows = ShownRows::DropMoved);
    void _start_reading(const std::shared_ptr<DatabaseService>& db, const RegisterSource& source, ShownRows shown_rows);
    // The thread's answer, read from `book` at `source` in `took_ms`: shown while the page's book
    // is still there, and read again after as long (and its showing) when the account's source
    // moved meanwhile.
    void _answered(QVector<RegisterEntry> entries, const DatabaseService* book, const RegisterSource& source,
                   qint64 took_ms);
    // Drops a reading under way, shows the rows `show` sets, then tells the reading is over.
    void _stop_reading(const std::function<void()>& show);
    void _show_entries(QVector<RegisterEntry> entries, const RegisterSource& source);
    QVector<RegisterLine> _read_block(int block, int size) const;
    void _reset(std::optional<QVector<RegisterEntry>> entries, int count, const RegisterSource& source);

    const QSet<qint64>& ticks_;
    LatestJobRunner* reader_ = nullptr;
    // Single shot: its time-out reads an answer whose account moved again.
    QTimer* reread_timer_ = nullptr;
    ReadingClock reading_clock_;
    // The book read from, held loosely: after a mode switch its rows simply show empty until the
    // page fills the register from the new one.
    std::weak_ptr<DatabaseService> db_;
    // What the page asked for last.
    RegisterQuery query_;
    QString search_;
    std::optional<RegisterSort> sort_;
    // What the rows shown were read for: blocks read later (as the table scrolls) read the same.
    // `book` and `source`: the book and the account as they were when they were read (its
    // figures are the thread's answer, or counted on from then as the table scrolls).
    struct Shown {
        RegisterQuery query;
        const DatabaseService* book = nullptr;
        RegisterSource source;
    } shown_;
    // The thread's answer, when the rows are the lines it picked.
    std::optional<QVector<RegisterEntry>> entries_;
    bool has_attachments_ = false;
    RowBlocks<RegisterLine> rows_;
    // The first and last line of each block read in the register's own order.
    mutable ListPlaces<RegisterPlace> places_;
};
