#pragma once

#include "core/aging.h"
#include "widgets/aged_report.h"
#include "widgets/historic_report_model.h"

#include <QDate>
#include <QStringList>
#include <QVector>
#include <QWidget>

class BasePage;
class DatabaseService;
class LatestJobRunner;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QTableWidget;

// How one ledger's Reports tab names, reads and draws its aged and historic reports.
struct TradeReportsDescription {
    QString aging_title;           // "Aging Debtors"
    QString aging_placeholder;     // "Search customers..."
    QString historic_title;        // "Historic Debtors"
    QString historic_placeholder;  // "Search customers or invoices..."
    QString aging_error;           // "Failed to load aging debtors report:\n"
    QString historic_error;
    AgedReportTexts aged_texts;
    QVector<aging::AgedParty> (*load_aged)(DatabaseService& db, const QDate& today) = nullptr;
    QVector<aging::HistoricDocument> (*load_historic)(DatabaseService& db, const QString& as_of) = nullptr;
    // Tables that scroll by pixel and measure few rows when sized (debtors).
    bool responsive_tables = false;
    // The historic table's headers, texts and colours.
    HistoricReportModel::Look historic_look;
};

const TradeReportsDescription& sales_reports();
const TradeReportsDescription& purchase_reports();

namespace testing_support {
class TradeReportsTabDriver;
}

// A ledger page's "Reports" tab: the aged report with its drill-down, and the historic report,
// each loaded when its sub-tab shows. On a large book each report's figures are worked out on a
// thread through a reader of the book, and the table shows them once worked out: the window
// stays free meanwhile.
class TradeReportsTab : public QWidget {
    Q_OBJECT
public:
    TradeReportsTab(BasePage& page, const TradeReportsDescription& description);

    // Loads the sub-tab showing.
    void load();
    void on_reports_sub_tab_changed(int index);
    void load_aging_report();
    void filter_aging();
    void show_aging_drill_down(int row, int column);
    void load_historic_report();
    void filter_historic();

private:
    friend class testing_support::TradeReportsTabDriver;

    // The sub-tabs "Aging ..." (a search row and its list) and "Historic ..." ("As of Date:"
    // showing today by the program's clock, "Load Report", a search row and its list).
    void _build();

    QTabWidget* reports_sub_tabs = nullptr;
    QLineEdit* aging_search_input = nullptr;
    QTableWidget* aging_table = nullptr;
    QLineEdit* historic_date_input = nullptr;
    QPushButton* load_report_btn = nullptr;
    QLineEdit* historic_search_input = nullptr;
    QTableView* historic_table = nullptr;
    HistoricReportModel* historic_model = nullptr;
    // The last computed reports; searching redraws from them.
    QVector<aging::AgedParty> all_aging_data;
    QVector<aging::HistoricDocument> all_historic_data;
    // One thread for each report: loading one never drops the other's answer.
    LatestJobRunner* aging_reader = nullptr;
    LatestJobRunner* historic_reader = nullptr;
    // Works the reports out on the threads whatever the book's size (tests).
    bool reads_always_off_window = false;

    void _show_aging(QVector<aging::AgedParty> parties);
    void _aging_failed(const QString& error);
    void _show_historic(QVector<aging::HistoricDocument> documents);
    void _historic_failed(const QString& error);

    BasePage& page;
    const TradeReportsDescription& description;
};
