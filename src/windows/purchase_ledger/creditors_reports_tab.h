#pragma once

#include "core/aging.h"

#include <QVector>
#include <QWidget>

class BasePage;
class QLineEdit;
class QTabWidget;
class QTableWidget;

// The purchase page's "Reports" tab: aged creditors with its drill-down, and historic
// creditors, each loaded when its sub-tab shows.
class CreditorsReportsTab : public QWidget {
    Q_OBJECT
public:
    explicit CreditorsReportsTab(BasePage& page);

    // Loads the sub-tab showing.
    void load();
    void on_reports_sub_tab_changed(int index);
    void load_aging_creditors_report();
    void filter_aging_creditors();
    void show_aging_creditors_drill_down(int row, int column);
    void load_historic_creditors_report();
    void filter_historic_creditors();

    QTabWidget* reports_sub_tabs = nullptr;
    QLineEdit* aging_search_input = nullptr;
    QTableWidget* aging_creditors_table = nullptr;
    QLineEdit* historic_date_input = nullptr;
    QLineEdit* historic_search_input = nullptr;
    QTableWidget* historic_creditors_table = nullptr;
    // The last computed reports; searching redraws from them.
    QVector<aging::AgedParty> all_aging_creditors_data;
    QVector<aging::HistoricDocument> all_historic_creditors_data;

private:
    BasePage& page;
};
