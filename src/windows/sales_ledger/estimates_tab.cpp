/*
 * Lists the stored estimates in a filterable table and turns clicks on a row into a dialog, a
 * signal or an opened attachment. load_estimates() reads the whole list into all_estimates, and
 * apply_estimate_filters() narrows that copy into the model, so typing in the search never reads
 * the estimates again. Row buttons pass through _act(), which sends a deletion on by id and reads
 * the stored record afresh for the other buttons. The table's selection drives the running total,
 * which is worked out again around each refill. After an accepted dialog the tab only emits
 * estimates_changed; reloading is left to the listener.
 */
#include "windows/sales_ledger/estimates_tab.h"

#include "core/console.h"
#include "core/dates.h"
#include "core/error_text.h"
#include "documents/user_interaction.h"
#include "storage/database.h"
#include "storage/money.h"
#include "widgets/action_buttons_delegate.h"
#include "widgets/column_fit.h"
#include "windows/base_page.h"
#include "windows/page_style.h"
#include "windows/sales_ledger/estimate_dialog.h"
#include "windows/sales_ledger/sales_document_tab_parts.h"
#include "windows/trade_ledgers/document_tab_parts.h"

#include <QCheckBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace {

// These values are used as column indexes, so their order must match the header texts in the
// model's constructor: Status is 6 in both, Actions is 8. A new column has to go into both at the
// same place.
enum Column { SerialNo, Number, Customer, Date, Expiry, Total, Status, Attachment, Actions };
// Positions in the button list given to show_action_list() and in the lists actions_data()
// returns: Convert is 1, so the second entry in each belongs to it.
enum Button { Edit, Convert, Preview, Delete };

}  // namespace

// The estimates the search and dates leave, in the load's order: a converted estimate's Edit and
// Delete greyed out and its Convert gone.
class EstimateListModel : public SalesDocumentListModel<sales::EstimateListEntry> {
public:
    explicit EstimateListModel(QObject* parent)
        : SalesDocumentListModel({QStringLiteral("S/No"), QStringLiteral("Estimate #"), QStringLiteral("Customer"),
                                  QStringLiteral("Date"), QStringLiteral("Expiry"), QStringLiteral("Total"),
                                  QStringLiteral("Status"), QStringLiteral("Attachment"), QStringLiteral("Actions")},
                                 parent)
    {
        // text() has no case for the serial number, the attachment or the actions; its default
        // gives them an empty string.
        set_serial_column(SerialNo);
        set_attachment_column(Attachment);
    }

protected:
    // `record` is an index into the entries, not a row of the view; code that starts from a view
    // row has to go through record_at() first.
    QString text(int record, int column) const override
    {
        const sales::EstimateListEntry& estimate = entry(record);
        switch (column) {
        case Number:
            return estimate.estimate_number;
        case Customer:
            return sales::customer_shown(estimate.customer_code, estimate.customer_name);
        case Date:
            return shown_stored_date(estimate.estimate_date);
        case Expiry:
            return shown_stored_date(estimate.expiry_date);
        case Total:
            // The sign comes from the estimate's own currency, so one list can mix currencies.
            return format_money(estimate.total,
                                sales::estimate_list_sign(estimate.currency, sign_of(estimate.currency)));
        case Status:
            return sales::estimate_shown_status(estimate);
        default:
            return QString();
        }
    }

    QVariant attachment_data(int record, int role) const override
    {
        return attachment_clip(entry(record).attachment_path, role);
    }

    QVariant actions_data(int record, int role) const override
    {
        // Only converted estimates change their buttons; for the others every role gets an invalid
        // QVariant.
        if (!sales::is_converted_estimate(entry(record)))
            return QVariant();
        switch (role) {
        case ActionButtonsDelegate::VisibleRole:
            // In the order of Button: the false in second place takes away Convert, since this
            // estimate has already become an invoice.
            return QVariantList{true, false, true, true};
        case ActionButtonsDelegate::EnabledRole:
            // Convert needs its entry here although it is not shown, or the values for Preview and
            // Delete would move up by one place.
            return QVariantList{false, false, true, false};
        case ActionButtonsDelegate::ToolTipsRole:
            return QStringList{QStringLiteral("Cannot edit - estimate has been converted to invoice"), QString(),
                               QString(), QStringLiteral("Cannot delete - estimate has been converted to invoice")};
        default:
            return QVariant();
        }
    }
};

EstimatesTab::EstimatesTab(BasePage& page)
    : SalesDocumentListTab(QStringLiteral("Add Estimate"), QStringLiteral("Search estimates...")), page(page)
{
    connect(add_button, &QPushButton::clicked, this, [this] { show_add_estimate_dialog(); });
    // The search and both dates refilter on every change.
    for (QLineEdit* field : {search_input, date_from, date_to})
        connect(field, &QLineEdit::textChanged, this, [this] { filter_estimates(); });
    // Creates estimate_model, which the filter dereferences: neither the search nor a date may
    // change its text before this call.
    _prepare_estimates_table();
    make_table_responsive(document_table);
}

void EstimatesTab::_prepare_estimates_table()
{
    QTableView* table = document_table;
    // The tab is the parent, so Qt deletes the model together with it.
    estimate_model = new EstimateListModel(this);
    const QString black = QStringLiteral("#000000");
    // The buttons stand in the order of Button. The callback looks the id up at the moment of the
    // click, so it belongs to the list as filled then.
    show_action_list(table, estimate_model,
                     {{QStringLiteral("Edit"), QStringLiteral("#f39c12"), QString(), black},
                      {QStringLiteral("Convert"), QStringLiteral("#27ae60"), QString(), black},
                      {QStringLiteral("Preview"), QStringLiteral("#3498db"), QString(), black},
                      {QStringLiteral("Delete"), QStringLiteral("#e74c3c"), QString(), black}},
                     this, [this](int record, int button) { _act(estimate_model->entry(record).id, button); });
    // The rows keep the loading order: header sorting stays off. Several rows may be selected,
    // for the running total.
    table->setSortingEnabled(false);
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The signal comes for a click on any cell; only the attachment column opens something, and a
    // row without a path does nothing.
    connect(table, &QTableView::clicked, this, [this](const QModelIndex& index) {
        if (index.column() != Attachment)
            return;
        const QString path = estimate_model->entry(estimate_model->record_at(index.row())).attachment_path;
        if (!path.isEmpty())
            open_estimate_attachment(path);
    });
    show_pointing_hand_over(table, Attachment);
    // A view gets a new selection model whenever its model is set, so this connection must come
    // after the table has its model, and must be made again if the model is ever replaced.
    connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { on_estimate_selection_changed(); });
}

// Edit, Convert and Preview work on a record read at the click, not on the list entry, which may
// be older than the database.
void EstimatesTab::_act(qint64 estimate_id, int button)
{
    // Deleting needs only the id, so it goes out before the record is read and does not depend on
    // that read succeeding.
    if (button == Delete) {
        emit delete_requested(estimate_id);
        return;
    }
    Record estimate;
    try {
        estimate = sales::load_estimate_record(*page.db, estimate_id);
    } catch (const std::exception& error) {
        user_interaction().critical(this, QStringLiteral("Error"),
                                    QStringLiteral("Failed to load estimate:\n") + error_text(error));
        return;
    }
    // No exception but no fields either: the estimate has gone since the list was loaded.
    if (estimate.isEmpty()) {
        user_interaction().warning(this, QStringLiteral("Error"), QStringLiteral("Estimate not found."));
        return;
    }
    if (button == Edit)
        show_add_estimate_dialog(estimate);
    else if (button == Convert)
        emit convert_requested(estimate);
    else if (button == Preview)
        emit preview_requested(estimate);
}

// A failed load empties the list instead of leaving the previous one on screen; the error goes to
// the console, without a message box.
void EstimatesTab::load_estimates()
{
    try {
        all_estimates = sales::load_estimate_list(*page.db);
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error loading estimates: ") + error_text(error));
        all_estimates.clear();
    }
    // Judged on the unfiltered list, so the clip column does not come and go while the user types
    // a search.
    estimates_with_attachment = any_attachment(all_estimates);
    apply_estimate_filters();
}

void EstimatesTab::filter_estimates() { apply_estimate_filters(); }

void EstimatesTab::apply_estimate_filters()
{
    // Selected rows are positions: after a refill the same positions could belong to other
    // estimates, so the selection goes before the entries change.
    document_table->clearSelection();
    update_estimate_running_total();
    estimate_model->set_entries(all_estimates,
                                sales::filter_estimate_list(all_estimates, search_input->text(),
                                                            enable_filters_checkbox->isChecked(), date_from->text(),
                                                            date_to->text()),
                                list_currency_symbols(*page.db));
    // Where the room runs out the status gives way first, no further than the status itself (the
    // invoice it became may go), then the customer: the figures and the buttons stay in sight,
    // and the customer takes any room left over.
    hide_column_while_empty(document_table, Attachment, estimates_with_attachment);
    // Comes after the hiding above, so that the widths are shared out among the columns really
    // shown.
    fit_columns_in_view(document_table, {{Status, GivesWay::ToLead}, Customer}, Customer);
    update_estimate_running_total();
}

void EstimatesTab::open_estimate_attachment(const QString& path)
{
    open_document_attachment(this, path);
}

void EstimatesTab::show_add_estimate_dialog(const std::optional<Record>& estimate)
{
    if (!page.ensure_can_modify())
        return;
    // The dialog is built inside the try as well, so an error while it is being filled is reported
    // here too.
    try {
        EstimateDialog dialog(*page.db, estimate, this);
        if (dialog.exec() != QDialog::Accepted)
            return;
        show_user_message(this, dialog.saved.shown());
        // Reached only for an accepted dialog: cancelling causes no reload.
        emit estimates_changed();
    } catch (const std::exception& error) {
        user_interaction().critical(this, QStringLiteral("Error"),
                                    QStringLiteral("Failed to save estimate:\n") + error_text(error));
    }
}

void EstimatesTab::update_estimate_running_total()
{
    QSet<qint64> estimate_ids;
    // A view without a model has no selection model. selectedRows() gives one index for each fully
    // selected row, so an estimate is counted once, not once per column.
    if (QItemSelectionModel* selection = document_table->selectionModel()) {
        for (const QModelIndex& row : selection->selectedRows())
            estimate_ids.insert(estimate_model->id_at(row.row()));
    }
    if (estimate_ids.isEmpty()) {
        running_total_widget->hide();
        return;
    }
    // The ids are captured by value because the callable may outlive this call. The total is asked
    // of the database for these ids, not added up from the formatted texts in the table.
    _show_selection_strip(*page.db, QStringLiteral("estimate"),
                          [this, estimate_ids] { return sales::estimate_selection_total(*page.db, estimate_ids); });
}

void EstimatesTab::on_estimate_selection_changed() { update_estimate_running_total(); }

QVector<QStringList> EstimatesTab::listed_texts(const QVector<int>& columns) const
{
    return estimate_model->texts_in_shown_order(columns);
}

int EstimatesTab::listed_count() const { return estimate_model->record_count(); }
