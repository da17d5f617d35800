#pragma once

#include "services/sales/customer_receipts.h"

#include <QDialog>
#include <QStringList>

class CurrencySymbols;
class PrefixedAmountInput;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace testing_support {
class SalesDialogsDriver;
}

// "Record Receipt - Bulk": one receipt date, total and bank account for the offered invoices, the
// total spread over them by balance into editable "Amount" cells with the "Remaining" of each.
// It only collects; the page checks and records after it closed.
class BulkReceiptDialog : public QDialog {
    Q_OBJECT
public:
    enum Column { Number, Outstanding, Amount, Remaining, ColumnCount };

    BulkReceiptDialog(const QVector<sales::OutstandingInvoice>& invoices,
                      const QVector<sales::ReceiptBankAccount>& bank_accounts, const CurrencySymbols& symbols,
                      const QString& total_sign, QWidget* parent = nullptr);

    // Spreads the total over the invoices; nothing changes for a total of zero or less.
    void distribute();
    // Each "Remaining" from its balance and "Amount" cell; a cell that is no number keeps its
    // remainder as it was.
    void update_remainders();

    sales::BulkReceiptInput input() const;
    // The "Amount" cells in invoice order, without the invoices' signs.
    QVector<sales::ReceiptAllocation> allocations() const;

private:
    friend class testing_support::SalesDialogsDriver;

    QLineEdit* receipt_date_input = nullptr;
    PrefixedAmountInput* total_amount_input = nullptr;
    QComboBox* bank_account_combo = nullptr;
    QTableWidget* invoice_table = nullptr;
    QPushButton* ok_button = nullptr;

    QString _amount_text(int row) const;

    QVector<sales::OutstandingInvoice> invoices_;
    // Each invoice's currency sign, in invoice order.
    QStringList signs_;
    bool updating_ = false;
};
