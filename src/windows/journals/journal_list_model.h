#pragma once

#include "services/journals/journal_list.h"

#include "widgets/ticked_rows_model.h"

#include <QSet>

// The journals list's model: one row per journal of a fill, no widget or item per row, so a
// book of a hundred thousand journals lists at once. Column 0 shows the page's tick set; the
// Actions column is drawn by an ActionButtonsDelegate from the row's button states. What a row
// shows is decided once per fill (its date turned round, whether it is locked or the program's
// own); texts and colours are made only for the rows painted.
class JournalListModel : public TickedRowsModel {
    Q_OBJECT
public:
    enum Column { Tick, Date, Reference, Description, Debit, Credit, Actions, ColumnCount };

    struct Settings {
        QString closing_date;  // "YYYY-MM-DD", empty when the books were never closed
        QString currency_sign;
        bool developer_mode = false;
    };

    explicit JournalListModel(const QSet<qint64>& ticks, QObject* parent = nullptr);

    // A new fill, shown in the given order.
    void set_journals(const QVector<journals::JournalRecord>& journals, const Settings& settings);
    const journals::JournalRecord& journal_at(int row) const { return rows_.at(position(row)).record; }
    qint64 id_at(int row) const override { return journal_at(row).id; }
    bool is_locked(int row) const { return rows_.at(position(row)).locked; }
    bool is_system(int row) const { return rows_.at(position(row)).system; }

    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // A locked row's tick box refuses the mouse; Select All still ticks it.
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    struct Row {
        journals::JournalRecord record;
        QString shown_date;
        bool locked = false;
        bool system = false;
        bool unbalanced = false;
    };
    QVariant _actions_data(const Row& row, int role) const;

    QVector<Row> rows_;
    Settings settings_;
};
