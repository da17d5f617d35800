#pragma once

#include <QFrame>

class QLabel;

namespace testing_support {
class DashboardCardDriver;
}

// One summary card of the dashboard: icon, title and subtitle over the value and its trend.
class DashboardCard : public QFrame {
    Q_OBJECT
public:
    struct Sizes {
        int padding = 12;
        int spacing = 6;
        int icon_font = 18;
        int title_font = 11;
        int subtitle_font = 9;
        int value_font = 22;
    };
    DashboardCard(const QString& title, const QString& value, const QString& color, const QString& subtitle,
                  const QString& icon, const QString& trend, const Sizes& sizes, QWidget* parent = nullptr);

    // The accent colour of the left border (net profit turns it green or red).
    void set_accent(const QString& color);
    void set_value(const QString& value);
    // The figure's colour (net profit's green or red), at the size the page shows it.
    void set_value_color(const QString& color);
    // A trend arrow with its percentage; blank hides it. Falling is red, else green.
    void set_trend(const QString& trend);

private:
    friend class testing_support::DashboardCardDriver;

    QLabel* title_label = nullptr;
    QLabel* value_label = nullptr;
    QLabel* trend_label = nullptr;
    QLabel* subtitle_label = nullptr;
    QLabel* icon_label = nullptr;
};
