#pragma once

#include <QDate>
#include <QGroupBox>
#include <QPair>

class BasePage;
class QDateEdit;

namespace testing_support {
class DemoDataTabDriver;
}

// The "Date Range Configuration" group of the "Demo Data" tab: the range every generated record
// falls in, saved to and loaded from the open database.
class DemoDateRangeGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit DemoDateRangeGroup(BasePage& page);

    void _validate_date_range();
    void save_date_range();
    void load_date_range(bool silent = false);
    // The inputs as "dd/mm/yyyy".
    QPair<QString, QString> _get_date_range() const;

    QDate start_date() const;
    QDate end_date() const;
    void set_start_date(const QDate& date);
    void set_end_date(const QDate& date);

private:
    friend class testing_support::DemoDataTabDriver;

    BasePage& page;
    QDateEdit* start_date_input = nullptr;
    QDateEdit* end_date_input = nullptr;
};
