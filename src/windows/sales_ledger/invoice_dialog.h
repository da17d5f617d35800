#pragma once

#include "services/sales/invoice_entry.h"
#include "windows/trade_ledgers/line_grid.h"
#include "windows/trade_ledgers/line_grid_document_dialog.h"

#include <QHash>

#include <optional>

class DatabaseService;
class ExchangeRateService;
class QComboBox;
class QLabel;
class QLineEdit;

namespace testing_support {
class SalesDialogsDriver;
}

// The sales invoice dialog: "Add Invoice" for a new invoice, "Edit Invoice" for a stored one (a
// record with `id`) or a copy (a record without `id`, its lines under `_copied_lines`). Its own
// rules: the due date follows the invoice date, prices follow the customer's currency at the
// rate of the invoice date (an edited invoice keeps its own), a notice tells which stored rate
// is used while rates cannot be fetched, and the invoice's own grid (invoice_line_grid_rules).
class InvoiceDialog : public LineGridDocumentDialog {
    Q_OBJECT
public:
    // Grid columns, as the invoice's grid places them.
    enum Column { NominalCode, Description, Quantity, UnitPrice, LineTotal, Actions, FromItem, ColumnCount };

    InvoiceDialog(DatabaseService& db, ExchangeRateService* rate_service, const std::optional<Record>& invoice,
                  const QString& user_name, QWidget* parent = nullptr);

    // Appends an empty row; returns its index.
    int add_line();
    // What the dialog holds, as the save takes it.
    sales::InvoiceInput collect_input() const;

    // What the save came to, once the dialog was accepted.
    sales::InvoiceSaveResult saved;

protected:
    bool _check_and_save() override;

private:
    friend class testing_support::SalesDialogsDriver;

    QComboBox* customer_combo = nullptr;
    QLineEdit* invoice_number_input = nullptr;
    QLineEdit* invoice_date_input = nullptr;
    QLineEdit* due_date_input = nullptr;
    QLabel* currency_label = nullptr;
    QLabel* exchange_rate_label = nullptr;
    // Says which stored rate is used while rates cannot be fetched; hidden otherwise.
    QLabel* rate_notice_label = nullptr;

    void _build_form(const std::optional<Record>& invoice);
    void _load_record(const Record& invoice);
    std::optional<sales::CustomerChoice> _current_customer() const;
    QString _current_currency() const;
    // The date prices are converted at: the invoice date, today while the field is incomplete;
    // absent when the field is complete but no date.
    std::optional<QDate> _rate_date() const;
    // The entry rate of a currency on a date, asked once per dialog: a web service that does
    // not answer is not asked again at every keystroke.
    double _rate(const QString& currency, const QDate& date);
    double _rate_for_rows();
    // A picked item's price: converted only for a foreign customer with a readable date.
    double _item_price(double home_price);
    QString _symbol() const;
    void _on_customer_changed();
    void _on_invoice_date_changed();
    void _update_exchange_rate_label();
    void _update_total();

    ExchangeRateService* rate_service_;
    QString user_name_;
    std::optional<qint64> invoice_id_;
    QString home_;
    QVector<sales::CustomerChoice> customers_;
    QHash<QString, double> rate_cache_;
    // The rate an edited invoice keeps in its own currency (sales::kept_invoice_rate).
    std::optional<double> kept_rate_;
    QString kept_currency_;
    // While the grid is being built, a customer change leaves the rows alone.
    bool building_ = true;
};
