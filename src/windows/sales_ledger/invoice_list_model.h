#pragma once

#include "services/sales/invoice_list.h"
#include "storage/money.h"

#include "widgets/ticked_rows_model.h"

#include <QSet>

#include <optional>

class DatabaseService;

// The invoice table's model: one row per invoice of a fill, no widget per row, so lists of
// thousands of invoices fill at once. Column 0 shows the page's tick set.
class InvoiceListModel : public TickedRowsModel {
    Q_OBJECT
public:
    enum Column { Tick, SerialNo, Number, Customer, Date, DueDate, Total, Balance, Status, Actions, ColumnCount };
    // The invoice's id, on every cell.
    static constexpr int IdRole = Qt::UserRole + 1;

    InvoiceListModel(const QSet<qint64>& ticks, QObject* parent = nullptr);

    // A new fill: the invoices at `shown` (positions in `invoices`, which is shared, not copied),
    // in that order and numbered from 1 until sort() is called. Amounts are shown with their
    // currency's sign, and numbers of invoices not in `home` with their code.
    void set_invoices(QVector<sales::InvoiceListEntry> invoices, QVector<int> shown,
                      std::optional<CurrencySymbols> symbols, const QString& home);
    void clear();
    const sales::InvoiceListEntry& invoice_at(int row) const { return invoices_.at(shown_.at(position(row))); }
    qint64 id_at(int row) const override { return invoice_at(row).id; }

    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Dates by the stored date, amounts by their numbers, texts as shown; the tick, S/No and
    // actions columns (and -1) give back the fill's order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    QString _money(const sales::InvoiceListEntry& invoice, double amount) const;
    QString _status_text(const sales::InvoiceListEntry& invoice) const;

    QVector<sales::InvoiceListEntry> invoices_;
    QVector<int> shown_;  // the fill: positions in invoices_
    std::optional<CurrencySymbols> symbols_;
    QString home_;
};
