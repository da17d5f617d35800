#pragma once

#include "services/sales/invoice_list.h"
#include "storage/money.h"
#include "widgets/action_list_model.h"

#include <QString>
#include <QVector>
#include <QWidget>

#include <functional>
#include <optional>

class DatabaseService;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

// Parts the sales page's document tabs share.

// A running-total strip, hidden until something is selected; `label` receives its text label.
QWidget* running_total_strip(QLabel** label);

// The currencies' signs for a list's amounts; none when they cannot be read (said on the console),
// the amounts then showing their codes.
std::optional<CurrencySymbols> list_currency_symbols(DatabaseService& db);

// The model of the Estimates or the Credit Notes list: the tab's last load (shared, not copied)
// and the positions in it that its search and dates leave, one record each, in that order; the
// amounts with their currencies' signs.
template <typename Entry>
class SalesDocumentListModel : public ActionListModel {
public:
    using ActionListModel::ActionListModel;

    void set_entries(QVector<Entry> entries, QVector<int> shown, std::optional<CurrencySymbols> symbols)
    {
        beginResetModel();
        entries_ = std::move(entries);
        shown_ = std::move(shown);
        symbols_ = std::move(symbols);
        show_records(shown_.size());
        endResetModel();
    }
    const Entry& entry(int record) const { return entries_.at(shown_.at(record)); }
    qint64 id_at(int row) const override { return entry(record_at(row)).id; }

protected:
    // The sign of an amount in `currency`: its symbol, else the code.
    QString sign_of(const QString& currency) const { return symbols_ ? symbols_->of(currency) : currency; }

private:
    QVector<Entry> entries_;
    QVector<int> shown_;
    std::optional<CurrencySymbols> symbols_;
};

// The Estimates and Credit Notes tabs share one layout: "Add ...", a search row, "Enable
// Filters", the two dates, the running-total strip and the list. Each tab connects the parts.
class SalesDocumentListTab : public QWidget {
protected:
    SalesDocumentListTab(const QString& add_text, const QString& search_placeholder);

    // The strip: "Selected {n} {noun}(s) | Total: " and the sum in the home currency; a failure
    // is printed and hides it.
    void _show_selection_strip(DatabaseService& db, const QString& noun,
                               const std::function<sales::DocumentSelectionTotal()>& total_of);

    QPushButton* add_button = nullptr;
    QLineEdit* search_input = nullptr;
    QCheckBox* enable_filters_checkbox = nullptr;
    QLineEdit* date_from = nullptr;
    QLineEdit* date_to = nullptr;
    QWidget* running_total_widget = nullptr;
    QLabel* running_total_label = nullptr;
    // Whole rows, alternating colours; "S/No" numbers the rows.
    QTableView* document_table = nullptr;
};
