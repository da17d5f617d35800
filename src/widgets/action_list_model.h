#pragma once

#include "widgets/ordered_rows_model.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

// The model of a read-only list whose last column holds each row's buttons, drawn by an
// ActionButtonsDelegate: a list of many thousand rows makes no widget per row. A subclass keeps
// the records and says what each cell shows; this model shows them through its search and its
// sort, and keeps both over a new fill.
//
// Optional columns: "S/No", which numbers the records in the fill's order and stays with its
// record through sorting and searching; a paper clip drawn by the subclass; and column 0 as a
// tick column (set_ticks), the subclass answering each row's id (id_at).
class ActionListModel : public OrderedRowsModel {
    Q_OBJECT
public:
    // The titles of every column, "Actions" last.
    explicit ActionListModel(QStringList titles, QObject* parent = nullptr);

    void set_serial_column(int column) { serial_column_ = column; }
    void set_attachment_column(int column) { attachment_column_ = column; }
    // Column 0 shows `ticks`, a set of ids the page keeps and changes on tick_toggled.
    void set_ticks(const QSet<qint64>& ticks) { show_ticks(ticks); }
    int actions_column() const { return titles_.size() - 1; }

    // The record (position in the subclass's list) a row shows.
    int record_at(int row) const { return position(row); }
    // The records of the fill, those the search hides included.
    int record_count() const { return record_count_; }

    // Shows the records whose cell texts, joined with blanks, contain the search text (trimmed,
    // letter case ignored); every record for an empty one.
    void set_search(const QString& search_text);
    // The texts of `columns` of every record, in the order the rows show, the records the search
    // hides included (in their place of the sort).
    QVector<QStringList> texts_in_shown_order(const QVector<int>& columns) const;

    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // By each column's sort_key; the actions and clip columns (and -1) give back the fill's order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

protected:
    // A new fill of `count` records, through the search and the sort in force; call between
    // beginResetModel and endResetModel, the subclass's records already in place.
    void show_records(int count);

    // What a text column shows of a record (its tool tip too, for a column cut short).
    virtual QString text(int record, int column) const = 0;
    // The actions cell's ActionButtonsDelegate roles (enabled, tool tips, visible buttons); none
    // gives every button, enabled.
    virtual QVariant actions_data(int record, int role) const;
    // The clip column's cell, any role.
    virtual QVariant attachment_data(int record, int role) const;
    // How a text column shows its text: a colour, a font (roles other than the text and its tool
    // tip); nothing by default.
    virtual QVariant text_style(int record, int column, int role) const;
    // What a text column sorts by: a QString or a double; its text unless the subclass says
    // otherwise (a stored date, an amount).
    virtual QVariant sort_key(int record, int column) const;

private:
    QString _cell_text(int record, int column) const;
    bool _is_text_column(int column) const;
    bool _matches(int record, QString& texts) const;
    // `records` in the order of the sort in force.
    void _sort(QVector<int>& records) const;

    QStringList titles_;
    int serial_column_ = -1;
    int attachment_column_ = -1;
    int record_count_ = 0;
    QString search_;
    int sort_column_ = -1;
    Qt::SortOrder sort_order_ = Qt::AscendingOrder;
};
