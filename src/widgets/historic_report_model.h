#pragma once

#include "core/aging.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>

// The historic debtors or creditors table: a row for each document shown, then a TOTAL row of
// their outstanding amounts, each cell made as it is drawn, so a report of a few hundred thousand
// documents shows at once. A sort by a column orders the documents by its value (amounts and days
// as numbers, dates as stored), ties keeping the order they stood in, the TOTAL row last; column
// -1 gives the report's own order.
class HistoricReportModel : public QAbstractTableModel {
public:
    enum Column { Party, Number, Date, DueDate, Outstanding, LastPayment, DaysOverdue, ColumnCount };

    // How a ledger draws its table.
    struct Look {
        QStringList headers;  // seven
        // The Last Payment cell of a document nothing paid; empty: an empty cell.
        QString no_payment;
        // The one row shown when the search leaves no document; empty: the TOTAL row alone.
        QString nothing_to_report;
        // A document cell's data for a role beyond its text (its colour); invalid for the default.
        QVariant (*document_style)(int column, int role, const aging::HistoricDocument& document) = nullptr;
        // A TOTAL-row cell's data for a role beyond its text (font, colours), given the total.
        QVariant (*total_style)(int column, int role, double total) = nullptr;
    };

    explicit HistoricReportModel(const Look& look, QObject* parent = nullptr);

    // The documents at `shown` (positions in `documents`, kept by the caller) in that order, and the
    // TOTAL row; amounts written by `money`.
    void set_rows(const QVector<aging::HistoricDocument>* documents, QVector<int> shown,
                  std::function<QString(double)> money);
    void clear();
    // The one "nothing to report" row is shown: the view spans it over every column.
    bool shows_nothing() const { return documents_ && shown_.isEmpty() && !look_.nothing_to_report.isEmpty(); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    QVariant _document_data(const aging::HistoricDocument& document, int column, int role) const;
    QVariant _total_data(int column, int role) const;

    const Look& look_;
    const QVector<aging::HistoricDocument>* documents_ = nullptr;
    // Positions in the report, in the order shown; the report's own order kept for column -1.
    QVector<int> shown_;
    QVector<int> report_order_;
    double total_ = 0.0;
    std::function<QString(double)> money_;
};
