#pragma once

#include <QObject>
#include <QSet>
#include <QString>

#include <optional>

// What kind of records of the open book a change touched. A page says what it wrote; the pages
// that show such records reload.
enum class BookChange {
    // Accounts across the book, as a restore replaces them: the chart's and the bank accounts.
    accounts,
    // The chart of accounts as its tools change it: its categories, the accounts they delete.
    chart,
    journals,
    sales,
    purchases,
    banking,
    inventory,
    // The company settings: name, year end, profile.
    company,
    // Program settings shown on the pages (the deleted-items delete switch).
    settings,
    // The program's own name, colours and pictures.
    branding,
    // Everything may have changed (a demo reset): every page runs its own refresh.
    everything,
};

// The ids of the records a change touched (the bank accounts of bank lines written); empty:
// any record of its kind.
using ChangedRecords = std::optional<QSet<qint64>>;

// The dashboard's period as its fields hold it (dd/mm/yyyy text), which the sales page's
// running total takes its reference figures for.
struct PeriodText {
    QString from;
    QString to;
};

// The one change signal of the open book. The main window owns it, so it outlives the
// database swaps of a mode switch or a restore, and every page of the window (pop-outs
// included) hears it without knowing the page that wrote.
class BookEvents : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // `source` is the page that made the change and has already shown it; it is not told again.
    void announce(BookChange change, const QObject* source = nullptr, const ChangedRecords& records = std::nullopt)
    {
        emit changed(change, source, records);
    }

    void set_dashboard_period(const PeriodText& period) { dashboard_period_ = period; }
    // Empty while no dashboard has shown a period.
    std::optional<PeriodText> dashboard_period() const { return dashboard_period_; }

signals:
    void changed(BookChange change, const QObject* source, const ChangedRecords& records);

private:
    std::optional<PeriodText> dashboard_period_;
};
