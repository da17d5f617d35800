#pragma once

#include "core/aging.h"

#include <QVector>
#include <QWidget>

class BasePage;
class QLineEdit;
class QTabWidget;
class QTableWidget;

// The sales page's "Reports" tab: aged debtors with its drill-down, and historic debtors, each
// loaded when its sub-tab shows.
class DebtorsReportsTab : public QWidget {
    Q_OBJECT
public:
    explicit DebtorsReportsTab(BasePage& page);

    // Loads the sub-tab showing.
    void load();
    void on_reports_sub_tab_changed(int index);
    void load_aging_debtors_report();
    void filter_aging_debtors();
    void show_aging_drill_down(int row, int column);
    void load_historic_debtors_report();
    void filter_historic_debtors();

    QTabWidget* reports_sub_tabs = nullptr;
    QLineEdit* aging_search_input = nullptr;
    QTableWidget* aging_debtors_table = nullptr;
    QLineEdit* historic_date_input = nullptr;
    QLineEdit* historic_search_input = nullptr;
    QTableWidget* historic_debtors_table = nullptr;
    // The last computed reports; searching redraws from them.
    QVector<aging::AgedParty> all_aging_data;
    QVector<aging::HistoricDocument> all_historic_data;

private:
    BasePage& page;
};
