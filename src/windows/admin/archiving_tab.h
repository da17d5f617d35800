#pragma once

#include "services/admin/archiving.h"

#include <QWidget>

class BasePage;
class QDateEdit;
class QTableWidget;

namespace testing_support {
class ArchivingTabDriver;
}

// The admin page's "Archives" tab: sales invoices and purchase bills archived in bulk by date
// range.
class ArchivingTab : public QWidget {
    Q_OBJECT
public:
    explicit ArchivingTab(BasePage& page);

    void preview_invoices_to_archive();
    void archive_selected_invoices();
    void preview_bills_to_archive();
    void archive_selected_bills();
    // Both previews emptied: their ticks carry ids of the database they were filled from.
    void _clear_archive_previews();


private:
    QWidget* _create_archive_side_tab(admin_archiving::Side side);
    struct ArchiveWidgets {
        QDateEdit* from_date = nullptr;
        QDateEdit* to_date = nullptr;
        QTableWidget* preview_table = nullptr;
    };
    ArchiveWidgets _archive_widgets(admin_archiving::Side side) const;
    // Fills the side's preview from its dates; errors reach the caller.
    void _fill_archive_preview(admin_archiving::Side side);
    void _preview_to_archive(admin_archiving::Side side);
    void _archive_selected(admin_archiving::Side side);
    // The ledger's invoice or bill list and its Archives tab; a failure there is left alone.
    void _reload_ledger_after_archiving(admin_archiving::Side side);

    BasePage& page;

    friend class testing_support::ArchivingTabDriver;

    QDateEdit* archive_from_date = nullptr;
    QDateEdit* archive_to_date = nullptr;
    // The "Select" column's items are checkable and carry the invoice id.
    QTableWidget* archive_preview_table = nullptr;
    QDateEdit* bills_archive_from_date = nullptr;
    QDateEdit* bills_archive_to_date = nullptr;
    QTableWidget* bills_archive_preview_table = nullptr;
};
