#pragma once

#include "services/sales/invoice_list.h"
#include "storage/money.h"

#include <QAbstractTableModel>
#include <QSet>
#include <QStyledItemDelegate>

#include <optional>

class DatabaseService;

// The invoice table's model: one row per invoice of a fill, no widget per row, so lists of
// thousands of invoices fill at once. Column 0 shows the page's tick set; toggling it asks the
// page through tick_toggled, which changes the set and calls refresh_ticks.
class InvoiceListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Tick, SerialNo, Number, Customer, Date, DueDate, Total, Balance, Status, Actions, ColumnCount };
    // The invoice's id, on every cell.
    static constexpr int IdRole = Qt::UserRole + 1;
    // True on the Actions cell of a "Draft" invoice, which offers "Mark as Sent".
    static constexpr int DraftRole = Qt::UserRole + 2;

    InvoiceListModel(const QSet<qint64>& ticks, QObject* parent = nullptr);

    // A new fill, shown in the given order (numbered from 1) until sort() is called. Amounts are
    // shown with their currency's sign, and numbers of invoices not in `home` with their code.
    void set_invoices(QVector<sales::InvoiceListEntry> invoices, std::optional<CurrencySymbols> symbols,
                      const QString& home);
    void clear();
    const sales::InvoiceListEntry& invoice_at(int row) const { return invoices_.at(order_.at(row)); }
    // The row showing the invoice, -1 when none does.
    int row_of(qint64 invoice_id) const;
    // Column 0 of every row again, after the tick set changed.
    void refresh_ticks();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    // Dates by the stored date, amounts by their numbers, texts as shown; the tick, S/No and
    // actions columns (and -1) give back the fill's order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

signals:
    void tick_toggled(qint64 invoice_id, bool ticked);

private:
    QString _money(const sales::InvoiceListEntry& invoice, double amount) const;
    QString _status_text(const sales::InvoiceListEntry& invoice) const;

    const QSet<qint64>& ticks_;
    QVector<sales::InvoiceListEntry> invoices_;  // the fill's order
    QVector<int> order_;                         // shown row to index in invoices_
    std::optional<CurrencySymbols> symbols_;
    QString home_;
};

// The Actions column: "Preview", and "Mark as Sent" for a draft, drawn as buttons; a click on one
// asks for it by the invoice's id.
class InvoiceActionsDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The buttons' places in a cell.
    static QRect preview_rect(const QRect& cell);
    static QRect mark_sent_rect(const QRect& cell);

signals:
    void preview_requested(qint64 invoice_id);
    void mark_sent_requested(qint64 invoice_id);
};
