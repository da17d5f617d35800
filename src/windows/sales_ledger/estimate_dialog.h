#pragma once

#include "services/sales/estimate_entry.h"
#include "windows/trade_ledgers/line_grid_document_dialog.h"

#include <QHash>

#include <optional>

class DatabaseService;
class QComboBox;
class QLineEdit;

namespace testing_support {
class SalesDialogsDriver;
}

// The estimate dialog: "Add Estimate" for a new estimate, "Edit Estimate" for a stored one. Its
// own rules: the expiry date follows the estimate date, and a file may be attached.
class EstimateDialog : public LineGridDocumentDialog {
    Q_OBJECT
public:
    EstimateDialog(DatabaseService& db, const std::optional<Record>& estimate, QWidget* parent = nullptr);

    sales::EstimateInput collect_input() const;

    // What the save came to, once the dialog was accepted.
    sales::EstimateSaveResult saved;

protected:
    bool _check_and_save() override;

private:
    friend class testing_support::SalesDialogsDriver;

    QComboBox* customer_combo = nullptr;
    QLineEdit* estimate_number_input = nullptr;
    QLineEdit* estimate_date_input = nullptr;
    QLineEdit* expiry_date_input = nullptr;

    std::optional<qint64> _customer_id() const;
    QString _currency() const;
    QString _symbol() const;
    // The date prices are converted at: the estimate date, today while the field is not ten
    // characters long; invalid (no conversion) for ten characters that are no date.
    QDate _rate_date() const;
    void _load_lines(qint64 estimate_id);
    void _on_customer_changed();
    void _on_date_changed();
    void _update_totals();

    std::optional<qint64> estimate_id_;
    // Customer id to currency, read once.
    QHash<qint64, QString> customer_currencies_;
    // While the dialog is filled, changes leave the lines and the expiry alone.
    bool building_ = true;
};
