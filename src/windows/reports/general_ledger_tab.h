#pragma once

#include "storage/opening_state.h"
#include "windows/reports/report_tab_base.h"

// The General Ledger tab: every account's lines over the period, made as the view reaches them.
class GeneralLedgerTab : public ReportTabBase {
    Q_OBJECT
public:
    explicit GeneralLedgerTab(DatabaseSource database, QWidget* parent = nullptr);

    bool load(const ReportRequest& request) override;

protected:
    int account_count() const override;
    std::optional<reports::DrillDownTarget> drill_down_target(const reports::ReportRow& row,
                                                              bool top_level) const override;

private:
    // What the tab was last built from. A reload with the same database, data, period and
    // option shows it again as a new build would (every row, all closed) without building it:
    // a year of a large book takes a while, and the year buttons, a refresh and a return to
    // the tab all reload it.
    struct Built {
        const DatabaseService* db = nullptr;
        DataVersion version;
        QString from;
        QString to;
        bool period_balances_only = false;

        bool operator==(const Built& other) const;
    };

    void _show_again();

    std::optional<Built> built_;
};
