#include "windows/banking/bank_register_model.h"

#include "core/amount_text.h"
#include "core/console.h"
#include "core/dates.h"
#include "core/error_text.h"
#include "core/latest_job_runner.h"
#include "core/rounding.h"
#include "storage/database.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <limits>

namespace {

const QColor kMoneyInColour(0x1e, 0x84, 0x49);
const QColor kRedColour(0xe7, 0x4c, 0x3c);

// What a sort by the column asks the register for; none for its own order (newest first), which
// a sort of the dates downwards keeps too.
std::optional<RegisterSort> sort_of(int column, Qt::SortOrder order)
{
    switch (column) {
    case BankRegisterModel::Date:
        if (order == Qt::DescendingOrder)
            return std::nullopt;
        return RegisterSort{RegisterSortKey::Date, order};
    case BankRegisterModel::Description:
        return RegisterSort{RegisterSortKey::Description, order};
    case BankRegisterModel::MoneyIn:
        return RegisterSort{RegisterSortKey::MoneyIn, order};
    case BankRegisterModel::MoneyOut:
        return RegisterSort{RegisterSortKey::MoneyOut, order};
    case BankRegisterModel::Balance:
        return RegisterSort{RegisterSortKey::Balance, order};
    case BankRegisterModel::Nominal:
        return RegisterSort{RegisterSortKey::Nominal, order};
    default:
        return std::nullopt;
    }
}

qint64 steady_ms()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

BankRegisterModel::BankRegisterModel(const QSet<qint64>& ticks, QObject* parent)
    : QAbstractTableModel(parent),
      ticks_(ticks),
      reader_(new LatestJobRunner(this)),
      reread_timer_(new QTimer(this)),
      reading_clock_(steady_ms)
{
    reread_timer_->setSingleShot(true);
    connect(reread_timer_, &QTimer::timeout, this,
            [this] { _fill_or_tell(InTransaction::ReadOnThread, ShownRows::Keep); });
}

void BankRegisterModel::show_register(const std::shared_ptr<DatabaseService>& db, qint64 account_id,
                                      const RegisterFilter& filter)
{
    db_ = db;
    query_ = {account_id, register_date_bound(filter.from_text), register_date_bound(filter.to_text)};
    search_ = filter.search;
    _fill();
}

void BankRegisterModel::clear()
{
    query_ = RegisterQuery();
    has_attachments_ = false;
    _stop_reading([this] { _reset(std::nullopt, 0, RegisterSource()); });
}

void BankRegisterModel::sort(int column, Qt::SortOrder order)
{
    sort_ = sort_of(column, order);
    if (query_.account_id == 0)
        return;
    _fill_or_tell(InTransaction::ReadOnWindow);
}

void BankRegisterModel::_fill_or_tell(InTransaction in_transaction, ShownRows shown_rows)
{
    try {
        _fill(in_transaction, shown_rows);
    } catch (const std::exception& error) {
        _stop_reading([this] { _reset(std::nullopt, 0, RegisterSource()); });
        emit read_failed(error_text(error));
    }
}

void BankRegisterModel::_fill(InTransaction in_transaction, ShownRows shown_rows)
{
    // Whatever is read now is newer than the reading the wait was for.
    reread_timer_->stop();
    const std::shared_ptr<DatabaseService> db = db_.lock();
    if (!db)
        return;
    // The opening balance and currency the rows are counted and shown with, as the book has them
    // now, and how far the account's lines have come.
    const RegisterSource source = read_register_source(*db, query_.account_id);
    has_attachments_ = register_has_attachments(*db, query_);
    if (search_.trimmed().isEmpty() && !sort_) {
        _stop_reading([&] { _reset(std::nullopt, static_cast<int>(count_register_lines(*db, query_)), source); });
        return;
    }
    // The rows shown stay until the answer while they are the same account's and its source is as
    // they were read: figures it has moved on from go at once, as another account's rows do. An
    // answer just shown stays while it is read again: the register is never left empty longer
    // than one reading, however often the account is written to.
    const bool same_account = shown_.query.account_id == query_.account_id && shown_.book == db.get();
    if (!same_account || (shown_rows == ShownRows::DropMoved && shown_.source != source))
        _reset(QVector<RegisterEntry>(), 0, source);
    if (db->in_transaction() && in_transaction == InTransaction::ReadOnWindow) {
        // A reader sees only what is committed: the window's own connection reads it.
        reader_->cancel();
        _show_entries(*order_register(*db, query_, search_, sort_, [] { return false; }), source);
        return;
    }
    _start_reading(db, source, shown_rows);
}

void BankRegisterModel::_start_reading(const std::shared_ptr<DatabaseService>& db, const RegisterSource& source,
                                       ShownRows shown_rows)
{
    const RegisterQuery query = query_;
    const QString search = search_;
    const std::optional<RegisterSort> sort = sort_;
    const DatabaseService* started = db.get();
    std::shared_ptr<DatabaseService> book = db;
    reader_->start([this, book, query, search, sort, started, source,
                    clock = reading_clock_](const std::function<bool()>& abandoned) mutable {
        std::optional<QVector<RegisterEntry>> entries;
        QString error;
        const qint64 began = clock();
        try {
            const std::unique_ptr<DatabaseService> reader = book->open_reader();
            book.reset();
            entries = order_register(*reader, query, search, sort, abandoned);
        } catch (const std::exception& failure) {
            error = error_text(failure);
        }
        book.reset();
        if (!entries && error.isEmpty())
            return LatestJobRunner::Answer();
        const qint64 took_ms = clock() - began;
        return LatestJobRunner::Answer([this, entries = std::move(entries), error, started, source, took_ms]() mutable {
            if (entries) {
                _answered(std::move(*entries), started, source, took_ms);
                return;
            }
            emit reading_changed(false);
            emit read_failed(error);
        });
    });
    // The reading again of an answer shown changes nothing on screen until it answers: the rows
    // shown are what was asked for, perhaps a write or two behind.
    if (shown_rows == ShownRows::DropMoved)
        emit reading_changed(true);
}

void BankRegisterModel::_answered(QVector<RegisterEntry> entries, const DatabaseService* book,
                                  const RegisterSource& source, qint64 took_ms)
{
    const std::shared_ptr<DatabaseService> db = db_.lock();
    if (!db || db.get() != book) {
        // Another book: the page fills the register from it.
        emit reading_changed(false);
        return;
    }
    bool moved = true;
    try {
        moved = read_register_source(*db, query_.account_id) != source;
    } catch (const std::exception&) {
    }
    // Shown as read, even when the account was written to meanwhile (by this window or another):
    // a reading thrown away for every write would leave the register empty for as long as the
    // writes go on. What the thread read may then be older than the book, or part before and
    // part after the write, and nothing else would read it again (the shell marked the page
    // loaded when it asked for the reading): it is read again, but only after waiting as long
    // as its reading and showing took, so that another program writing to the account more
    // often than a reading takes never keeps a core busy with reading after reading.
    const qint64 showing_began = reading_clock_();
    _show_entries(std::move(entries), source);
    if (moved) {
        const qint64 wait_ms = took_ms + (reading_clock_() - showing_began);
        reread_timer_->start(static_cast<int>(std::clamp<qint64>(wait_ms, 0, std::numeric_limits<int>::max())));
    }
}

void BankRegisterModel::_stop_reading(const std::function<void()>& show)
{
    reread_timer_->stop();
    const bool was_reading = reader_->is_pending();
    reader_->cancel();
    show();
    if (was_reading)
        emit reading_changed(false);
}

void BankRegisterModel::_show_entries(QVector<RegisterEntry> entries, const RegisterSource& source)
{
    const int count = entries.size();
    _reset(std::move(entries), count, source);
    emit reading_changed(false);
    emit filled();
}

void BankRegisterModel::_reset(std::optional<QVector<RegisterEntry>> entries, int count, const RegisterSource& source)
{
    beginResetModel();
    shown_ = {query_, db_.lock().get(), source};
    entries_ = std::move(entries);
    places_.clear();
    rows_.reset(count, [this](int block, int size) { return _read_block(block, size); });
    endResetModel();
}

QVector<RegisterLine> BankRegisterModel::_read_block(int block, int size) const
{
    QVector<RegisterLine> lines;
    const std::shared_ptr<DatabaseService> db = db_.lock();
    if (!db)
        return lines;
    try {
        if (entries_) {
            const QVector<RegisterEntry> part = entries_->mid(block * RowBlocks<RegisterLine>::kBlockRows, size);
            QVector<qint64> ids;
            ids.reserve(part.size());
            QHash<qint64, double> balances;
            for (const RegisterEntry& entry : part) {
                ids.append(entry.id);
                balances.insert(entry.id, entry.balance);
            }
            lines = load_register_lines_by_id(*db, ids, shown_.source.account);
            for (RegisterLine& line : lines)
                line.balance = balances.value(line.id);
        } else {
            const auto start = places_.start_of(block, size, rows_.count(), RowBlocks<RegisterLine>::kBlockRows);
            lines = load_register_page(*db, shown_.query, shown_.source.account, start.from, start.backwards, start.skip,
                                       size);
            if (!lines.isEmpty())
                places_.remember(block, {lines.constFirst().date, lines.constFirst().id},
                                 {lines.constLast().date, lines.constLast().id});
        }
        // The whole block's labels in a few statements: the columns are fitted to a block of
        // rows at every fill, where a look-up for each row held the window.
        look_up_party_labels(*db, lines);
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error loading transactions: ") + error_text(error));
    }
    return lines;
}

const RegisterLine& BankRegisterModel::line_at(int row) const { return rows_.row(row); }

QVector<qint64> BankRegisterModel::shown_ids() const
{
    QVector<qint64> ids;
    if (entries_) {
        ids.reserve(entries_->size());
        for (const RegisterEntry& entry : *entries_)
            ids.append(entry.id);
        return ids;
    }
    const std::shared_ptr<DatabaseService> db = db_.lock();
    if (!db || rows_.count() == 0)
        return ids;
    try {
        ids = load_register_ids(*db, shown_.query);
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error loading transactions: ") + error_text(error));
    }
    return ids;
}

bool BankRegisterModel::all_ticked() const
{
    const int count = rowCount();
    // Fewer ticks than rows: some row is unticked, without reading which.
    if (count == 0 || ticks_.size() < count)
        return false;
    const QVector<qint64> ids = shown_ids();
    if (ids.isEmpty())
        return false;
    for (const qint64 id : ids) {
        if (!ticks_.contains(id))
            return false;
    }
    return true;
}

void BankRegisterModel::refresh_ticks()
{
    if (rowCount() > 0)
        emit dataChanged(index(0, Tick), index(rowCount() - 1, Tick), {Qt::CheckStateRole});
}

bool BankRegisterModel::is_reading() const { return reader_->is_pending(); }

int BankRegisterModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_.count(); }

int BankRegisterModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

Qt::ItemFlags BankRegisterModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() == Tick)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

bool BankRegisterModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.column() != Tick || role != Qt::CheckStateRole || index.row() >= rowCount())
        return false;
    emit tick_toggled(id_at(index.row()), value.toInt() == Qt::Checked);
    return true;
}

QVariant BankRegisterModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return QVariant();
    const RegisterLine& line = line_at(index.row());
    const QString& symbol = shown_.source.account.symbol;
    if (role == IdRole)
        return line.id;
    switch (index.column()) {
    case Tick:
        if (role == Qt::CheckStateRole)
            return ticks_.contains(line.id) ? Qt::Checked : Qt::Unchecked;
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
            return QString(format_money(line.amount, symbol));
        if (role == Qt::ForegroundRole)
            return kMoneyInColour;
        break;
    case MoneyOut:
        if (role == Qt::DisplayRole && line.amount < 0)
            return QString(format_money(-line.amount, symbol));
        if (role == Qt::ForegroundRole)
            return kRedColour;
        break;
    case Balance:
        if (role == Qt::DisplayRole)
            return QString(format_money(line.balance, symbol));
        if (role == Qt::ForegroundRole && round_money(line.balance) < 0)
            return kRedColour;
        break;
    case Nominal:
        // A name cut short where the room runs out is read whole in its tool tip.
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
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
