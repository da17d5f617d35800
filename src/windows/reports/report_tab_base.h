#pragma once

#include "services/reports/report_export.h"
#include "services/reports/trial_balance_report.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class DatabaseService;
class QLabel;
class QLineEdit;
class QModelIndex;
class QPushButton;
class QTreeView;
class ReportTreeModel;

namespace testing_support {
class ReportsPageDriver;
}

// A button of the reports page, with its tooltip when it has one.
QPushButton* report_button(const QString& text, const QString& tooltip = QString());

// What a report is built from: the page's period as "yyyy-MM-dd" and its two options, read
// when the report loads.
struct ReportRequest {
    QString from;
    QString to;
    bool period_balances_only = false;
    bool comparatives = false;
};

// One report tab of the reports page: its header, indicator, tree, search row, count and
// ticked-row bar. Each report derives from it and fills the tree from its service.
class ReportTabBase : public QWidget {
    Q_OBJECT
public:
    // The page's database, read at each use: a mode switch hands the page another one.
    using DatabaseSource = std::function<std::shared_ptr<DatabaseService>()>;

    // The parts of a tab beyond the tree and its search row.
    struct Layout {
        // "gl", "tb", "pl" or "bs": the tree's object name and the ticked-row rules.
        QString key;
        reports::ReportTab report = reports::ReportTab::GeneralLedger;
        QStringList headers;
        QString search_placeholder;
        bool indicator = false;
        bool footer = false;
        bool running_total = false;
    };

    ReportTabBase(const Layout& layout, DatabaseSource database, QWidget* parent = nullptr);

    // Rebuilds the report; false when it was not built and the tab has said why.
    virtual bool load(const ReportRequest& request) = 0;

    void set_header(const QString& text);
    void filter();
    void update_account_count();
    const QSet<int>& ticked_rows() const { return ticks_; }
    void clear_ticks() { ticks_.clear(); }
    void set_ticked(int row, Qt::CheckState state);
    void update_running_total();
    // Every row of the report as the export writes it; nothing when there is none.
    std::optional<reports::ExportTable> export_table() const;
    bool shows_tree(const QObject* watched) const;
    void watch_tree(QObject* filter) const;
    void open_drill_down(const QModelIndex& index);

signals:
    // `balances_to_date`: the report shows balances up to To, so the drill-down may start
    // from the balance brought forward.
    void drill_down_requested(const QString& code, const QString& name, bool balances_to_date);

protected:
    QTreeView* tree() const { return parts_.tree; }
    ReportTreeModel* model() const { return parts_.model; }
    QLabel* indicator() const { return parts_.indicator; }
    QLabel* footer() const { return parts_.footer; }
    DatabaseService& database() const { return *database_(); }
    std::shared_ptr<DatabaseService> shared_database() const { return database_(); }
    void show_indicator(const QString& text, const QString& style) const;
    // The tick column fixed, Account stretching, the figures 150 px; the comparative columns
    // of a Debit/Credit report hidden until the first report.
    void size_account_columns(bool comparative_columns_hidden);
    // The columns the tree leaves out hidden and the rest fitted with every row open; every
    // row then closed, and the ticked-row bar hidden until its figures are read again.
    void present_report();
    virtual int account_count() const;
    virtual std::optional<reports::DrillDownTarget> drill_down_target(const reports::ReportRow& row,
                                                                      bool top_level) const = 0;
    virtual bool shows_balances_to_date() const { return false; }

private:
    friend class testing_support::ReportsPageDriver;

    // The widgets a tab is made of; those a layout leaves out stay null.
    struct Parts {
        QLabel* header = nullptr;
        QLabel* indicator = nullptr;
        QLabel* footer = nullptr;
        QTreeView* tree = nullptr;
        ReportTreeModel* model = nullptr;
        QLineEdit* search = nullptr;
        QLabel* count = nullptr;
        QWidget* total_bar = nullptr;
        QLabel* total_label = nullptr;
    };

    void _build(const Layout& layout);
    void _build_header(const Layout& layout);
    void _build_tree(const Layout& layout);
    QLayout* _build_search_row(const QString& placeholder);
    void _build_total_bar();

    Parts parts_;
    QString key_;
    reports::ReportTab report_;
    DatabaseSource database_;
    QSet<int> ticks_;
};
