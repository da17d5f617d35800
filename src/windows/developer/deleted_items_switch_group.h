#pragma once

#include <QGroupBox>

class BasePage;
class QLabel;
class QPushButton;

namespace testing_support {
class DemoDataTabDriver;
}

// The "Delete Deleted Items" group of the "Demo Data" tab: the switch for the delete buttons on
// the ledgers' deleted items.
class DeletedItemsSwitchGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit DeletedItemsSwitchGroup(BasePage& page);

    void toggle_deleted_items_delete_buttons();

private:
    friend class testing_support::DemoDataTabDriver;

    void _show_delete_buttons_state(bool enabled);

    BasePage& page;
    QPushButton* delete_buttons_toggle_btn = nullptr;
    QLabel* delete_buttons_status_label = nullptr;
};
