#pragma once

#include "services/purchase/bill_register.h"
#include "windows/trade_ledgers/document_list_model.h"

// The bill register's model: the document list model with the bills' columns, amounts in each
// bill's own sign.
class BillListModel : public DocumentListModel {
public:
    enum Column {
        Tick, SerialNo, Number, Supplier, Date, DueDate, Total, Balance, Status, Attachment, Actions, ColumnCount
    };

    explicit BillListModel(const QSet<qint64>& ticks, QObject* parent = nullptr)
        : DocumentListModel(purchase_document_list(), ticks, parent)
    {
    }

    // The bills at `shown` (positions in `bills`).
    void set_bills(QVector<purchase::BillRow> bills, QVector<int> shown)
    {
        set_rows(std::move(bills), std::move(shown), std::nullopt, QString());
    }
    const purchase::BillRow& bill_at(int row) const { return row_at(row); }
};
