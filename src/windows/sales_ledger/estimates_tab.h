#pragma once

#include "services/sales/document_lists.h"
#include "storage/sqlite_connection.h"
#include "windows/sales_ledger/sales_document_tab_parts.h"

#include <QSet>
#include <QStringList>
#include <QVector>

#include <optional>

class BasePage;
class EstimateListModel;

namespace testing_support {
class EstimatesTabDriver;
}

// The sales page's "Estimates" tab: the list with its search, dates, paperclips and running
// total, and the estimate dialog. Converting, previewing and deleting an estimate are the
// page's: the tab asks for them through its signals.
class EstimatesTab : public SalesDocumentListTab {
    Q_OBJECT
public:
    explicit EstimatesTab(BasePage& page);

    void load_estimates();
    void filter_estimates();
    void apply_estimate_filters();
    void update_estimate_running_total();
    void on_estimate_selection_changed();
    // Add (no record) or edit (a list record).
    void show_add_estimate_dialog(const std::optional<Record>& estimate = std::nullopt);
    // Opens the row's attachment, or says that its file is gone.
    void open_estimate_attachment(const QString& path);

    // The list as shown, for the exports: the texts of `columns` of every row in its order; how
    // many rows it holds.
    QVector<QStringList> listed_texts(const QVector<int>& columns) const;
    int listed_count() const;

signals:
    void convert_requested(const Record& estimate);
    void preview_requested(const Record& estimate);
    void delete_requested(qint64 estimate_id);
    // An estimate was added or changed; the page reloads the list through its own loader.
    void estimates_changed();

private:
    friend class testing_support::EstimatesTabDriver;

    // The last load, unfiltered, newest estimate date first.
    QVector<sales::EstimateListEntry> all_estimates;
    // Some estimate of the last load has a file: its list shows the clip column.
    bool estimates_with_attachment = false;
    EstimateListModel* estimate_model = nullptr;

    // Columns, delegates and connections of the list, once.
    void _prepare_estimates_table();
    // A row's button, clicked.
    void _act(qint64 estimate_id, int button);

    BasePage& page;
};
