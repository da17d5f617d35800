#pragma once

#include <QWidget>

class BasePage;

// The admin page's "Chart of Accounts" tab: locking and unlocking every account, tracking ghost
// accounts and deleting the user-created ones.
class ChartToolsTab : public QWidget {
    Q_OBJECT
public:
    explicit ChartToolsTab(BasePage& page);

    void lock_all_accounts();
    void unlock_all_accounts();
    void track_ghost_coa();
    void delete_all_coa();

private:
    BasePage& page;
};
