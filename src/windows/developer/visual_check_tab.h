#pragma once

#include <QDate>
#include <QWidget>

#include <optional>

class BasePage;
class QDateEdit;
class QPushButton;
class QTableWidget;

namespace testing_support {
class VisualCheckTabDriver;
}

// The developer page's "Visual Check" tab: key figures of one financial-year period side by
// side, one column for each area of the program that shows them.
class VisualCheckTab : public QWidget {
    Q_OBJECT
public:
    // `default_currency`: the page's fallback home currency.
    VisualCheckTab(BasePage& page, const QString& default_currency);

    void _load_visual_year_end();
    void _setup_visual_year_period();
    void _update_visual_year_period();
    void _shift_visual_year(int delta_years);
    void _navigate_visual_to_year_end();
    void update_visual_check();
    void export_visual_check_pdf();
    std::optional<QDate> visual_current_year_end;
    std::optional<int> visual_current_year;

private:
    BasePage& page;
    const QString default_currency;

    friend class testing_support::VisualCheckTabDriver;

    QDateEdit* visual_from_date = nullptr;
    QDateEdit* visual_to_date = nullptr;
    QPushButton* visual_ye_button = nullptr;
    QTableWidget* visual_table = nullptr;
};
