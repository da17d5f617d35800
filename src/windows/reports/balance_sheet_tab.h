#pragma once

#include "services/reports/balance_sheet_analysis.h"
#include "windows/reports/report_tab_base.h"

namespace reports {
struct BalanceSheetReport;
}

// The Balance Sheet tab: assets, liabilities and equity as at To, with an indicator that turns
// red, and opens the difference analysis, while net assets and equity disagree.
class BalanceSheetTab : public ReportTabBase {
    Q_OBJECT
public:
    explicit BalanceSheetTab(DatabaseSource database, QWidget* parent = nullptr);

    bool load(const ReportRequest& request) override;
    void set_as_at(const QString& to);

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    // The report could not be built; the tab has said why.
    void load_failed();
    void difference_details_requested(const reports::BalanceSheetShown& shown);

protected:
    std::optional<reports::DrillDownTarget> drill_down_target(const reports::ReportRow& row,
                                                              bool top_level) const override;
    bool shows_balances_to_date() const override { return true; }

private:
    void _show_indicator(const reports::BalanceSheetReport& report, const ReportRequest& request);
    void _fit_and_open_sections();

    // What the last balance sheet showed while out of balance: a press on its indicator opens
    // the analysis with these. Nothing while it balances.
    std::optional<reports::BalanceSheetShown> out_of_balance_;
};
