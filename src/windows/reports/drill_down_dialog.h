#pragma once

#include "services/reports/drill_down.h"

#include <QAbstractTableModel>
#include <QDialog>

#include <vector>

class DatabaseService;
class QLabel;
class QPushButton;
class QTableView;

namespace testing_support {
class DrillDownDialogDriver;
}

// The lines of a drill-down: Date, Reference, Description, Debit, Credit, Balance.
class DrillDownModel : public QAbstractTableModel {
    Q_OBJECT
public:
    DrillDownModel(std::vector<reports::DrillDownLine> lines, const QString& symbol, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    const std::vector<reports::DrillDownLine>& lines() const { return lines_; }

private:
    std::vector<reports::DrillDownLine> lines_;
    QString symbol_;
};

// One account's postings from From to To with a running balance, opened modally by the reports
// on a double-clicked account. It writes nothing.
class DrillDownDialog : public QDialog {
    Q_OBJECT
public:
    // With `brought_forward` the lines start from the account's balance before From.
    DrillDownDialog(const QString& account_code, const QString& account_name, const QString& from_date,
                    const QString& to_date, DatabaseService& db_service, QWidget* parent = nullptr,
                    bool brought_forward = false);

    void init_ui();
    void load_transactions();

private:
    friend class testing_support::DrillDownDialogDriver;

    QString account_code;
    QString account_name;
    QString from_date;
    QString to_date;
    bool brought_forward = false;
    QLabel* heading_label = nullptr;
    QLabel* period_label = nullptr;
    QTableView* table = nullptr;
    DrillDownModel* model = nullptr;
    QPushButton* close_button = nullptr;
    DatabaseService& db_;
};
