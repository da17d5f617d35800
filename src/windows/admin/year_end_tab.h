#pragma once

#include <QWidget>

class BasePage;
class QLabel;
class QLineEdit;

namespace testing_support {
class YearEndTabDriver;
}

// The admin page's "Year-End Closing" tab: the latest closing, closing a year and reversing the
// latest.
class YearEndTab : public QWidget {
    Q_OBJECT
public:
    explicit YearEndTab(BasePage& page);

    void load_latest_closing_info();
    void perform_year_end_closing();
    void reverse_year_end_closing();


private:
    BasePage& page;

    friend class testing_support::YearEndTabDriver;

    QLabel* latest_closing_info = nullptr;
    QLineEdit* closing_date_input = nullptr;
    QLineEdit* reverse_date_input = nullptr;
};
