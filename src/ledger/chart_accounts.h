#pragma once

#include <QString>

#include <vector>

class DatabaseService;

// The chart as the reports, totals and checks read it. Inactive closes an account to new
// entries only: the money it holds stays in every figure, and wherever a report names the
// account it shows it marked as inactive.
struct ChartAccount {
    QString code;  // as stored
    QString name;
    QString type;
    QString category;
    bool active = true;

    // The name as a report shows it.
    QString shown_name() const;
};

// An inactive account's name is followed by " (inactive)".
QString shown_account_name(const QString& name, bool active);

enum class ChartOrder {
    Code,    // by code, as text
    Stored,  // in the order the accounts were added
};

// Every account of the chart, active or not.
std::vector<ChartAccount> chart_accounts(DatabaseService& db, ChartOrder order = ChartOrder::Code);
