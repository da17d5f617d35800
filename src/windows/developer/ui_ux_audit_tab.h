#pragma once

#include <QVector>
#include <QWidget>

#include <functional>

class BasePage;
class QLabel;
class QTableWidget;

namespace testing_support {
class UiUxAuditTabDriver;
}

// The developer page's "UI/UX Audit" tab: light checks that the main window's key pages load and
// refresh without errors, critical and non-essential ones in two tables.
class UiUxAuditTab : public QWidget {
    Q_OBJECT
public:
    explicit UiUxAuditTab(BasePage& page);

    struct UiCheckResult {
        bool passed = false;
        QString details;
    };
    struct UiCheck {
        QString name;
        std::function<UiCheckResult()> run;
    };
    void run_ui_ux_audit(bool critical_only);
    // Appends a result row; no table, no row.
    void _ui_add_row(QTableWidget* table, const QString& check_name, bool passed, const QString& details);
    QVector<UiCheck> ui_critical_checks;
    QVector<UiCheck> ui_noncritical_checks;

private:
    void _define_ui_checks();
    // The first page of the main window's map of that class; none without a main window.
    template <typename Page>
    Page* _get_page_by_class() const;
    UiCheckResult _check_core_pages();
    UiCheckResult _check_banking();
    UiCheckResult _check_sales();
    UiCheckResult _check_purchase();
    UiCheckResult _check_reports();
    UiCheckResult _check_parity();
    UiCheckResult _check_activity_log(const QString& document_type);
    UiCheckResult _check_search_fields();

    BasePage& page;

    friend class testing_support::UiUxAuditTabDriver;

    QLabel* ui_status_label = nullptr;
    QTableWidget* ui_critical_table = nullptr;
    QTableWidget* ui_noncritical_table = nullptr;
};
