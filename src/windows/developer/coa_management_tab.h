#pragma once

#include "storage/sqlite_connection.h"

#include <QWidget>

#include <optional>

class BasePage;
class QTableWidget;

namespace testing_support {
class CoaManagementTabDriver;
}

// The developer page's "CoA Management" tab: the chart's categories that classify account codes,
// and the bulk chart tools (locks, ghost codes, wiping the chart of one mode, marking the live
// chart as the system default).
class CoaManagementTab : public QWidget {
    Q_OBJECT
public:
    explicit CoaManagementTab(BasePage& page);

    void load_categories();
    // No category: add one; a category row (id, name, range_from, range_to, display_order): edit it.
    void show_add_category_dialog(const std::optional<Record>& category = std::nullopt);
    void edit_category(const Record& category);
    void delete_category(qint64 category_id);
    void lock_all_accounts();
    void unlock_all_accounts();
    void track_ghost_coa();
    void delete_all_coa_demo();
    void delete_all_coa_live();
    void mark_current_coa_as_system_default();


private:
    BasePage& page;

    friend class testing_support::CoaManagementTabDriver;

    QTableWidget* categories_table = nullptr;
};
