#pragma once

#include "services/developer/data_audit.h"

#include <QVector>
#include <QWidget>

class BasePage;
class QDateEdit;
class QLabel;
class QTableWidget;

namespace testing_support {
class DataAuditTabDriver;
}

// The developer page's "Data Audit" tab: the read-only integrity checks over a date range, one
// issue a row.
class DataAuditTab : public QWidget {
    Q_OBJECT
public:
    // `default_currency`: the page's fallback home currency.
    DataAuditTab(BasePage& page, const QString& default_currency);

    void run_data_audit();
    void show_audit_issue_details(int row, int column);
    void reset_data_audit();
    void save_audit_date_range();
    void load_audit_date_range();


private:
    void _set_audit_status(const QString& text, const QString& colour);

    BasePage& page;
    const QString default_currency;
    QVector<data_audit::AuditIssue> audit_issues_;

    friend class testing_support::DataAuditTabDriver;

    QDateEdit* audit_from_date = nullptr;
    QDateEdit* audit_to_date = nullptr;
    QLabel* audit_status_label = nullptr;
    QTableWidget* audit_table = nullptr;
};
