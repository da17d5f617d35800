#pragma once

#include "windows/reports/report_tab_base.h"

// The Profit & Loss tab: income and expenses of the period, category by category, down to the
// profit after tax.
class ProfitLossTab : public ReportTabBase {
    Q_OBJECT
public:
    explicit ProfitLossTab(DatabaseSource database, QWidget* parent = nullptr);

    bool load(const ReportRequest& request) override;

protected:
    std::optional<reports::DrillDownTarget> drill_down_target(const reports::ReportRow& row,
                                                              bool top_level) const override;
};
