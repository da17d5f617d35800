#pragma once

#include "services/trade_ledgers/document_list.h"
#include "services/trade_ledgers/trade_ledger.h"
#include "storage/money.h"

#include "widgets/ticked_rows_model.h"

#include <QSet>

#include <optional>

// What the invoice and bill lists show differently; the rest of their model is one.
struct DocumentListColumns {
    const trade::TradeLedger& ledger;  // "{noun} #" and the party's column
    // Bills: a clip column before "Actions" opens the stored attachment.
    bool attachment_column = false;
    // Invoices: a number in another currency than the home one shows its code, "INV-00002 (USD)".
    bool currency_after_foreign_number = false;
    // Invoices: "S/No" numbers the records in the fill's order and keeps them through sorting;
    // bills number the rows as they stand.
    bool serial_follows_record = false;
    // Invoices: the status names the estimate converted, cut to 15 characters; a bill's status
    // text names its order already.
    bool status_names_order = false;
    // Invoices: the second action button ("Mark as Sent") shows on drafts only.
    bool second_action_on_drafts = false;
};
const DocumentListColumns& sales_document_list();
const DocumentListColumns& purchase_document_list();

// The model of the Invoices and Bills tabs' tables: one row per document of a fill, no widget
// per row, so lists of thousands fill at once. Column 0 shows the page's tick set; the Actions
// column is drawn by an ActionButtonsDelegate.
class DocumentListModel : public TickedRowsModel {
    Q_OBJECT
public:
    enum Column { Tick, SerialNo, Number, Party, Date, DueDate, Total, Balance, Status };
    // The document's id, on every cell.
    static constexpr int IdRole = Qt::UserRole + 1;

    DocumentListModel(const DocumentListColumns& columns, const QSet<qint64>& ticks, QObject* parent = nullptr);

    // The clip column, -1 without one; the Actions column, the last.
    int attachment_column() const { return columns_.attachment_column ? Status + 1 : -1; }
    int actions_column() const { return columns_.attachment_column ? Status + 2 : Status + 1; }

    // A new fill: the rows at `shown` (positions in `rows`, which is shared, not copied), in that
    // order and numbered from 1 until sort() is called. Amounts show with `symbols`' sign of their
    // currency, else the row's own sign, else the currency's code; `home` is the home currency.
    void set_rows(QVector<trade::DocumentListRow> rows, QVector<int> shown, std::optional<CurrencySymbols> symbols,
                  const QString& home);
    void clear();
    const trade::DocumentListRow& row_at(int row) const { return rows_.at(shown_.at(position(row))); }
    qint64 id_at(int row) const override { return row_at(row).id; }

    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Dates by the stored date, amounts by their numbers, texts as shown; the tick, S/No,
    // attachment and actions columns (and -1) give back the fill's order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    QString _money(const trade::DocumentListRow& row, double amount) const;
    QString _status_text(const trade::DocumentListRow& row) const;

    const DocumentListColumns& columns_;
    QVector<trade::DocumentListRow> rows_;
    QVector<int> shown_;  // the fill: positions in rows_
    std::optional<CurrencySymbols> symbols_;
    QString home_;
};
