/*
 * Shows a subclass's records as rows through a list of record numbers. A new fill or search
 * filters the records into that list and sorts it, and a click on a header sorts it again. data()
 * goes the other way, from the row to its record, and asks the subclass what to show. The search
 * text and the sort are kept as members, so the next fill comes out filtered and sorted the same
 * way.
 */
#include "widgets/action_list_model.h"

#include <numeric>

ActionListModel::ActionListModel(QStringList titles, QObject* parent)
    : OrderedRowsModel(parent), titles_(std::move(titles))
{
}

void ActionListModel::show_records(int count)
{
    // Set before _sort, which sizes its keys by this count.
    record_count_ = count;
    QVector<int> records;
    records.reserve(count);
    QString texts;
    for (int record = 0; record < count; ++record) {
        if (_matches(record, texts))
            records.append(record);
    }
    _sort(records);
    set_order(std::move(records));
}

void ActionListModel::set_search(const QString& search_text)
{
    const QString search = search_text.trimmed();
    // Matching ignores letter case, so going from "abc" to "ABC" would show the same rows and
    // needs no reset.
    if (search.compare(search_, Qt::CaseInsensitive) == 0)
        return;
    beginResetModel();
    search_ = search;
    show_records(record_count_);
    endResetModel();
}

bool ActionListModel::_is_text_column(int column) const
{
    // The serial column counts as text, so a search for "12" also finds the record numbered 12.
    return column >= 0 && column < actions_column() && column != attachment_column_ &&
           !(column == 0 && shows_ticks());
}

QString ActionListModel::_cell_text(int record, int column) const
{
    if (column == serial_column_)
        return QString::number(record + 1);
    return text(record, column);
}

bool ActionListModel::_matches(int record, QString& texts) const
{
    if (search_.isEmpty())
        return true;
    // One buffer for every record: a search of many thousand rows makes no string per row.
    texts.clear();
    bool first = true;
    for (int column = 0; column < actions_column(); ++column) {
        if (!_is_text_column(column))
            continue;
        // The blank keeps neighbouring cells apart: "ab" and "cd" are not found by "bc".
        if (!first)
            texts += QLatin1Char(' ');
        texts += _cell_text(record, column);
        first = false;
    }
    return texts.contains(search_, Qt::CaseInsensitive);
}

QVector<QStringList> ActionListModel::texts_in_shown_order(const QVector<int>& columns) const
{
    QVector<int> records(record_count_);
    std::iota(records.begin(), records.end(), 0);
    _sort(records);
    QVector<QStringList> texts;
    texts.reserve(records.size());
    for (const int record : records) {
        QStringList cells;
        // Other columns give an empty string, so that each list stays in step with `columns`.
        for (const int column : columns)
            cells << (_is_text_column(column) ? _cell_text(record, column) : QString());
        texts.append(cells);
    }
    return texts;
}

int ActionListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : titles_.size(); }

QVariant ActionListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return QVariant();
    const int record = position(index.row());
    const int column = index.column();
    // The special columns are answered first, so text() and text_style() are not asked about them
    // here.
    if (column == actions_column())
        return actions_data(record, role);
    if (column == attachment_column_)
        return attachment_data(record, role);
    // The tick goes by the row, while the other answers go by the record.
    if (column == 0 && shows_ticks())
        return role == Qt::CheckStateRole ? tick_state(index.row()) : QVariant();
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return _cell_text(record, column);
    return text_style(record, column, role);
}

QVariant ActionListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < titles_.size())
        return titles_.at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

QVariant ActionListModel::actions_data(int, int) const { return QVariant(); }

QVariant ActionListModel::attachment_data(int, int) const { return QVariant(); }

QVariant ActionListModel::text_style(int, int, int) const { return QVariant(); }

QVariant ActionListModel::sort_key(int record, int column) const
{
    // A number, because as texts "10" would sort before "2".
    if (column == serial_column_)
        return double(record);
    return text(record, column);
}

void ActionListModel::_sort(QVector<int>& records) const
{
    // Sorting the record numbers themselves gives the fill's order. The check for an empty list
    // also guards first() below.
    if (!_is_text_column(sort_column_) || records.isEmpty()) {
        std::sort(records.begin(), records.end());
        return;
    }
    // Keys by record, made once rather than once per comparison.
    if (sort_key(records.first(), sort_column_).userType() == QMetaType::Double) {
        // Indexed by record number, so there is a place for each record even when the search
        // leaves few: 3 found among 1000 fill 3 of 1000 places.
        QVector<double> keys(record_count_);
        for (const int record : records)
            keys[record] = sort_key(record, sort_column_).toDouble();
        sort_positions_by(records, keys, sort_order_);
    } else {
        QVector<QString> keys(record_count_);
        for (const int record : records)
            keys[record] = sort_key(record, sort_column_).toString();
        sort_positions_by(records, keys, sort_order_);
    }
}

void ActionListModel::sort(int column, Qt::SortOrder order)
{
    // Stored before the reordering, as _sort reads both members, and so do later fills.
    sort_column_ = column;
    sort_order_ = order;
    _reorder([this](QVector<int>& records) { _sort(records); });
}
