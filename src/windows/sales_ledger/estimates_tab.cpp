#include "windows/sales_ledger/estimates_tab.h"

#include "core/console.h"
#include "core/dates.h"
#include "core/error_text.h"
#include "documents/user_interaction.h"
#include "storage/database.h"
#include "storage/money.h"
#include "widgets/action_buttons_delegate.h"
#include "windows/base_page.h"
#include "windows/page_style.h"
#include "windows/sales_ledger/sales_document_tab_parts.h"
#include "windows/sales_ledger/estimate_dialog.h"
#include "windows/trade_ledgers/document_tab_parts.h"
#include "widgets/column_fit.h"

#include <QCheckBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace {

enum Column { SerialNo, Number, Customer, Date, Expiry, Total, Status, Attachment, Actions, ColumnCount };
enum Button { Edit, Convert, Preview, Delete };

// The entry's position in `all_estimates`, on the row's actions cell.
constexpr int kEntryRole = Qt::UserRole + 1;
// The attachment's path, on its cell.
constexpr int kPathRole = Qt::UserRole + 2;

// "YYYY-MM-DD" as "dd/mm/yyyy"; any other text as it is.
QString format_date_display(const QString& text)
{
    const QDate date = date_from_text(text);
    return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : text;
}

}  // namespace

EstimatesTab::EstimatesTab(BasePage& page)
    : SalesDocumentListTab(QStringLiteral("Add Estimate"), QStringLiteral("Search estimates...")), page(page)
{
    connect(add_button, &QPushButton::clicked, this, [this] { show_add_estimate_dialog(); });
    // The search and both dates refilter on every change.
    for (QLineEdit* field : {search_input, date_from, date_to})
        connect(field, &QLineEdit::textChanged, this, [this] { filter_estimates(); });
    _prepare_estimates_table();
    make_table_responsive(document_table);
    measure_few_rows(document_table);
}

void EstimatesTab::_prepare_estimates_table()
{
    QTableWidget* table = document_table;
    table->setColumnCount(ColumnCount);
    table->setHorizontalHeaderLabels({QStringLiteral("S/No"), QStringLiteral("Estimate #"), QStringLiteral("Customer"),
                                      QStringLiteral("Date"), QStringLiteral("Expiry"), QStringLiteral("Total"),
                                      QStringLiteral("Status"), QStringLiteral("Attachment"), QStringLiteral("Actions")});
    // The rows keep the loading order: the running total reads the selected rows' ids.
    table->setSortingEnabled(false);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table->verticalHeader()->hide();
    auto* actions = new ActionButtonsDelegate({{QStringLiteral("Edit"), QStringLiteral("#f39c12"), QString(),
                                                QStringLiteral("#000000")},
                                               {QStringLiteral("Convert"), QStringLiteral("#27ae60"), QString(),
                                                QStringLiteral("#000000")},
                                               {QStringLiteral("Preview"), QStringLiteral("#3498db"), QString(),
                                                QStringLiteral("#000000")},
                                               {QStringLiteral("Delete"), QStringLiteral("#e74c3c"), QString(),
                                                QStringLiteral("#000000")}},
                                              table);
    actions->set_collapse_hidden(true);
    table->setItemDelegateForColumn(Actions, actions);
    connect(actions, &ActionButtonsDelegate::button_clicked, this, [this](const QModelIndex& index, int button) {
        const QTableWidgetItem* cell = document_table->item(index.row(), Actions);
        const int position = cell ? cell->data(kEntryRole).toInt() : -1;
        if (position < 0 || position >= all_estimates.size())
            return;
        const qint64 id = all_estimates.at(position).id;
        if (button == Delete) {
            emit delete_requested(id);
            return;
        }
        Record estimate;
        try {
            estimate = sales::load_estimate_record(*page.db, id);
        } catch (const std::exception& error) {
            user_interaction().critical(this, QStringLiteral("Error"),
                                        QStringLiteral("Failed to load estimate:\n") + error_text(error));
            return;
        }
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
    });
    connect(table, &QTableWidget::cellClicked, this, [this](int row, int column) {
        if (column != Attachment)
            return;
        const QTableWidgetItem* cell = document_table->item(row, Attachment);
        const QString path = cell ? cell->data(kPathRole).toString() : QString();
        if (!path.isEmpty())
            open_estimate_attachment(path);
    });
    connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { on_estimate_selection_changed(); });
}

void EstimatesTab::load_estimates()
{
    document_table->setRowCount(0);
    try {
        all_estimates = sales::load_estimate_list(*page.db);
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error loading estimates: ") + error_text(error));
        all_estimates.clear();
    }
    apply_estimate_filters();
}

void EstimatesTab::filter_estimates() { apply_estimate_filters(); }

void EstimatesTab::apply_estimate_filters()
{
    QTableWidget* table = document_table;
    table->clearSelection();
    update_estimate_running_total();
    table->setUpdatesEnabled(false);
    table->setRowCount(0);
    try {
        const QVector<int> shown =
            sales::filter_estimate_list(all_estimates, search_input->text(),
                                        enable_filters_checkbox->isChecked(), date_from->text(),
                                        date_to->text());
        std::optional<CurrencySymbols> symbols;
        try {
            symbols.emplace(*page.db);
        } catch (const std::exception& error) {
            console::print(QStringLiteral("Error loading currency symbols: ") + error_text(error));
        }
        table->setRowCount(shown.size());
        for (int row = 0; row < shown.size(); ++row) {
            const sales::EstimateListEntry& entry = all_estimates.at(shown.at(row));
            auto* serial = new QTableWidgetItem(QString::number(row + 1));
            serial->setData(Qt::UserRole, entry.id);
            table->setItem(row, SerialNo, serial);
            table->setItem(row, Number, new QTableWidgetItem(entry.estimate_number));
            table->setItem(row, Customer,
                           new QTableWidgetItem(sales::customer_shown(entry.customer_code, entry.customer_name)));
            table->setItem(row, Date, new QTableWidgetItem(format_date_display(entry.estimate_date)));
            table->setItem(row, Expiry,
                           new QTableWidgetItem(entry.expiry_date.isEmpty() ? QString()
                                                                            : format_date_display(entry.expiry_date)));
            const QString sign =
                sales::estimate_list_sign(entry.currency, symbols ? symbols->of(entry.currency) : entry.currency);
            table->setItem(row, Total, new QTableWidgetItem(format_money(entry.total, sign)));
            table->setItem(row, Status, new QTableWidgetItem(sales::estimate_shown_status(entry)));

            auto* attachment = new QTableWidgetItem;
            attachment->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            if (!entry.attachment_path.isEmpty()) {
                attachment->setText(QStringLiteral("📎"));
                attachment->setTextAlignment(Qt::AlignCenter);
                QFont font = attachment->font();
                font.setPixelSize(16);
                attachment->setFont(font);
                attachment->setToolTip(attachment_tip(entry.attachment_path));
                attachment->setData(kPathRole, entry.attachment_path);
            }
            table->setItem(row, Attachment, attachment);

            auto* actions = new QTableWidgetItem;
            actions->setData(kEntryRole, shown.at(row));
            if (sales::is_converted_estimate(entry)) {
                ActionButtonsDelegate::set_button_states(
                    actions, {false, false, true, false},
                    {QStringLiteral("Cannot edit - estimate has been converted to invoice"), QString(), QString(),
                     QStringLiteral("Cannot delete - estimate has been converted to invoice")});
                actions->setData(ActionButtonsDelegate::VisibleRole, QVariantList{true, false, true, true});
            }
            table->setItem(row, Actions, actions);
        }
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error filtering estimates: ") + error_text(error));
    }
    // The customer and the status give way first where the room runs out: the buttons stay in
    // sight, and the actions take what is left over.
    fit_columns_in_view(table, {Customer, Status}, Actions);
    table->setUpdatesEnabled(true);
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
    try {
        EstimateDialog dialog(*page.db, estimate, this);
        if (dialog.exec() != QDialog::Accepted)
            return;
        show_user_message(this, dialog.saved.shown());
        emit estimates_changed();
    } catch (const std::exception& error) {
        user_interaction().critical(this, QStringLiteral("Error"),
                                    QStringLiteral("Failed to save estimate:\n") + error_text(error));
    }
}

void EstimatesTab::update_estimate_running_total()
{
    QSet<qint64> estimate_ids;
    if (QItemSelectionModel* selection = document_table->selectionModel()) {
        for (const QModelIndex& row : selection->selectedRows()) {
            const QTableWidgetItem* first = document_table->item(row.row(), 0);
            const QVariant id = first ? first->data(Qt::UserRole) : QVariant();
            if (id.isValid() && !id.isNull())
                estimate_ids.insert(id.toLongLong());
        }
    }
    if (estimate_ids.isEmpty()) {
        running_total_widget->hide();
        return;
    }
    _show_selection_strip(*page.db, QStringLiteral("estimate"),
                          [this, estimate_ids] { return sales::estimate_selection_total(*page.db, estimate_ids); });
}

void EstimatesTab::on_estimate_selection_changed() { update_estimate_running_total(); }
