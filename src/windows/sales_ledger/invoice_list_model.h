#pragma once

#include "services/sales/invoice_list.h"
#include "windows/trade_ledgers/document_list_model.h"

// The invoice table's model: the document list model with the invoices' columns.
class InvoiceListModel : public DocumentListModel {
public:
    enum Column { Tick, SerialNo, Number, Customer, Date, DueDate, Total, Balance, Status, Actions, ColumnCount };

    explicit InvoiceListModel(const QSet<qint64>& ticks, QObject* parent = nullptr)
        : DocumentListModel(sales_document_list(), ticks, parent)
    {
    }

    // Amounts are shown with their currency's sign, and numbers of invoices not in `home` with
    // their code.
    void set_invoices(QVector<sales::InvoiceListEntry> invoices, QVector<int> shown,
                      std::optional<CurrencySymbols> symbols, const QString& home)
    {
        set_rows(std::move(invoices), std::move(shown), std::move(symbols), home);
    }
    const sales::InvoiceListEntry& invoice_at(int row) const { return row_at(row); }
};
