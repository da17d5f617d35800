#pragma once

#include <QWidget>

class BasePage;
class QLabel;
class QPushButton;

namespace testing_support {
class DatabaseModeTabDriver;
}

// The developer page's "Database Mode" tab: the current mode, the start-up mode kept in the
// demo database, and the live database's set-up.
class DatabaseModeTab : public QWidget {
    Q_OBJECT
public:
    explicit DatabaseModeTab(BasePage& page);

    void update_mode_display();
    void load_default_startup_mode();
    void set_default_startup_mode(const QString& mode);
    void initialize_live_database();


private:
    BasePage& page;

    friend class testing_support::DatabaseModeTabDriver;

    QLabel* current_mode_label = nullptr;
    QPushButton* default_demo_radio = nullptr;
    QPushButton* default_live_radio = nullptr;
};
