#pragma once

#include "windows/reports/report_tab_base.h"

// The Trial Balance tab: every account's net on its debit or credit side, with a check that
// the two sides agree.
class TrialBalanceTab : public ReportTabBase {
    Q_OBJECT
public:
    explicit TrialBalanceTab(DatabaseSource database, QWidget* parent = nullptr);

    bool load(const ReportRequest& request) override;

protected:
    std::optional<reports::DrillDownTarget> drill_down_target(const reports::ReportRow& row,
                                                              bool top_level) const override;
    bool shows_balances_to_date() const override { return true; }
};
