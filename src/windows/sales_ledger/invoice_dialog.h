#pragma once

#include "services/inventory/items.h"
#include "services/sales/invoice_entry.h"

#include <QDialog>
#include <QHash>

#include <optional>

class DatabaseService;
class ExchangeRateService;
class PrefixedAmountInput;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

// The sales invoice dialog: "Add Invoice" for a new invoice, "Edit Invoice" for a stored one (a
// record with `id`) or a copy (a record without `id`, its lines under `_copied_lines`). OK checks
// the input and saves it while the dialog is still open, so a refused or failed save keeps
// everything typed; the dialog closes only on a successful save.
class InvoiceDialog : public QDialog {
    Q_OBJECT
public:
    // Grid columns.
    enum Column { NominalCode, Description, Quantity, UnitPrice, LineTotal, Actions, FromItem, ColumnCount };

    InvoiceDialog(DatabaseService& db, ExchangeRateService* rate_service, const std::optional<Record>& invoice,
                  const QString& user_name, QWidget* parent = nullptr);

    // Appends an empty row; returns its index.
    int add_line();
    // What the dialog holds, as the save takes it.
    sales::InvoiceInput collect_input() const;

    // The line grid's widgets of a row.
    QComboBox* nominal_code_combo(int row) const;
    QLineEdit* description_input(int row) const;
    PrefixedAmountInput* quantity_input(int row) const;
    PrefixedAmountInput* unit_price_input(int row) const;
    QLabel* line_total_label(int row) const;
    QPushButton* delete_button(int row) const;
    QComboBox* item_combo(int row) const;

    QComboBox* customer_combo = nullptr;
    QLineEdit* invoice_number_input = nullptr;
    QLineEdit* invoice_date_input = nullptr;
    QLineEdit* due_date_input = nullptr;
    QLineEdit* reference_input = nullptr;
    QLabel* currency_label = nullptr;
    QLabel* exchange_rate_label = nullptr;
    // Says which stored rate is used while rates cannot be fetched; hidden otherwise.
    QLabel* rate_notice_label = nullptr;
    QTableWidget* lines_table = nullptr;
    QPushButton* add_line_btn = nullptr;
    QLabel* total_label = nullptr;
    QPushButton* ok_button = nullptr;

    // What the save came to, once the dialog was accepted.
    sales::InvoiceSaveResult saved;

public slots:
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // A catalogue item of the "From Item" lists and its kind, "product" or "service".
    struct Item {
        QString kind;
        inventory::Item item;
    };
    template <typename Widget>
    Widget* _cell(int row, Column column) const
    {
        return qobject_cast<Widget*>(lines_table->cellWidget(row, column));
    }

    void _build_form(const std::optional<Record>& invoice);
    void _load_record(const Record& invoice);
    void _put_line(const Record& line);
    std::optional<sales::CustomerChoice> _current_customer() const;
    QString _current_currency() const;
    // The date prices are converted at: the invoice date, today while the field is incomplete;
    // absent when the field is complete but no date.
    std::optional<QDate> _rate_date() const;
    // The entry rate of a currency on a date, asked once per dialog: a web service that does
    // not answer is not asked again at every keystroke.
    double _rate(const QString& currency, const QDate& date);
    double _rate_for_rows();
    QString _symbol() const;
    void _on_customer_changed();
    void _on_invoice_date_changed();
    void _update_exchange_rate_label();
    void _on_item_picked(int row);
    void _update_line_total(int row);
    void _update_total();
    void _fit_width();

    DatabaseService& db_;
    ExchangeRateService* rate_service_;
    QString user_name_;
    std::optional<qint64> invoice_id_;
    QString home_;
    QVector<sales::CustomerChoice> customers_;
    QVector<sales::AccountChoice> accounts_;
    QHash<qint64, Item> items_;
    QVector<qint64> item_order_;
    QHash<QString, double> rate_cache_;
    // The rate an edited invoice keeps in its own currency (sales::kept_invoice_rate).
    std::optional<double> kept_rate_;
    QString kept_currency_;
    // While the grid is being built, a customer change leaves the rows alone.
    bool building_ = true;
    bool fitted_ = false;
};
