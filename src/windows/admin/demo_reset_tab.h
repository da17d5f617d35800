#pragma once

#include <QWidget>

class BasePage;

// The admin page's "Reset Demo" tab: in demo mode only, the saved default dataset put back, or a
// new one made; without one nothing changes.
class DemoResetTab : public QWidget {
    Q_OBJECT
public:
    explicit DemoResetTab(BasePage& page);

    void reset_demo_to_default();

private:
    void _restore_saved_default_dataset(const QString& saved);
    // Path B: the business tables emptied and a new year of sample data in their place.
    void _generate_new_default_dataset();
    // Every page's refresh and the current page's; the full form also reloads the company name
    // and the pages that show company settings, accounts and year periods.
    void _reload_window_after_reset(bool full);

    BasePage& page;
};
