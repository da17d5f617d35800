#pragma once

#include <QDate>
#include <QWidget>

#include <optional>

class QCheckBox;
class QDateEdit;
class QLabel;
class QPushButton;

namespace testing_support {
class ReportsPageDriver;
}

// What the period bar asks of the page it sits on. The page's own loaders, so that a page
// that replaces them is asked too.
class ReportPeriodHost {
public:
    // Reads the company year end and hands it to the bar (set_year_end).
    virtual void load_company_year_end() = 0;
    // Builds the current report again for the period shown.
    virtual void refresh_all() = 0;

protected:
    ~ReportPeriodHost() = default;
};

// The reports page's period: the year navigation ("◀ Previous Year", the year-end button,
// "Next Year ▶") with the processing notice, and From, To, "Refresh" and the two options. It
// holds the company year end and the calendar year in which the shown financial year ends.
// Buttons, options and a date the user edits are signalled to the page, which reloads. A period
// the bar sets itself is not: the navigation and the page's own calls rebuild the report after
// it, and a signal would build it twice.
class ReportPeriodBar : public QWidget {
    Q_OBJECT
public:
    explicit ReportPeriodBar(ReportPeriodHost& host, QWidget* parent = nullptr);

    void set_year_end(const QDate& year_end) { current_year_end = year_end; }
    QDate from() const;
    QDate to() const;
    bool period_balances_checked() const;
    bool comparatives_checked() const;

    // The financial year holding today.
    void setup_year_period();
    // The financial year of the current year, and the year-end button.
    void update_year_period();
    void previous_year();
    void next_year();
    void navigate_to_year_end();
    void update_year_end_button();

    void show_processing();
    void hide_processing();
    void hide_processing_later();
    bool processing_shown() const;

signals:
    void period_changed();
    void previous_year_clicked();
    void next_year_clicked();
    void year_end_clicked();
    void refresh_clicked();
    void period_balances_toggled();
    void comparatives_toggled();

private:
    friend class testing_support::ReportsPageDriver;

    ReportPeriodHost& host_;
    // The company year end as stored, with its own year; null until loaded.
    QDate current_year_end;
    // The calendar year in which the shown financial year ends.
    std::optional<int> current_year;

    QPushButton* previous_year_btn = nullptr;
    QPushButton* year_end_btn = nullptr;
    QPushButton* next_year_btn = nullptr;
    QLabel* processing_label = nullptr;
    QDateEdit* from_date = nullptr;
    QDateEdit* to_date = nullptr;
    QPushButton* refresh_btn = nullptr;
    QCheckBox* period_balances_checkbox = nullptr;
    QCheckBox* comparatives_checkbox = nullptr;

    QLayout* _build_navigation_row();
    QLayout* _build_period_row();
    void _load_year_end_if_missing();
    void _step_year(int years);
    void _set_dates(const QDate& from, const QDate& to);
};
