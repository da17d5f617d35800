/*
 * Lists products and services on two tabs and lets the user add, edit, delete, import and export
 * them. Both kinds share one set of methods that take an ItemKind, and the public product and
 * service methods just fix that argument. A load reads the database into the kind's ItemListModel,
 * and a click on a row's button takes the item back out of that model. A change that succeeds is
 * followed by a fresh load, so rows are not patched in place. The tables and models must exist
 * before the first load.
 */
#include "windows/inventory_listing/inventory_listing_page.h"

#include "core/error_text.h"
#include "documents/import_export.h"
#include "documents/user_interaction.h"
#include "services/inventory/items_csv.h"
#include "storage/database.h"
#include "storage/money.h"
#include "widgets/action_buttons_delegate.h"
#include "widgets/action_list_model.h"
#include "widgets/column_fit.h"
#include "windows/inventory_listing/item_dialog.h"
#include "windows/page_style.h"
#include "windows/trade_ledgers/document_tab_parts.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

using inventory::Item;
using inventory::ItemKind;

namespace {

const QString kCsvFilter = QStringLiteral("CSV Files (*.csv)");

// The values are the positions of the buttons in the list that _make_tab gives to
// show_action_list, so the two orders must change together.
enum Button { EditButton, DeleteButton };

// Same order as the headings ItemListModel passes to its base class. text() and the column fitting
// in _load_items address columns by these values.
enum Column { IdColumn, CodeColumn, NameColumn, DescriptionColumn, PriceColumn, AccountColumn, ActionsColumn };

// Green for products, blue for services.
QString _add_button_colour(ItemKind kind)
{
    return kind == ItemKind::Product ? QStringLiteral("#27ae60") : QStringLiteral("#3498db");
}

QString _add_button_hover(ItemKind kind)
{
    return kind == ItemKind::Product ? QStringLiteral("#229954") : QStringLiteral("#2980b9");
}

}  // namespace

// The active items of one kind, by code until the user sorts by a column's shown text.
class ItemListModel : public ActionListModel {
public:
    explicit ItemListModel(QObject* parent)
        : ActionListModel({QStringLiteral("ID"), QStringLiteral("Code"), QStringLiteral("Name"),
                           QStringLiteral("Description"), QStringLiteral("Unit Price"), QStringLiteral("Account"),
                           QStringLiteral("Actions")},
                          parent)
    {
    }

    // Replaces the whole list inside one model reset, so that views drop what they remember of the
    // old rows. The new items and their count must both be in place before endResetModel, because
    // views read the model again from then on.
    void set_items(QVector<Item> items, const QString& symbol)
    {
        beginResetModel();
        items_ = std::move(items);
        symbol_ = symbol;
        show_records(items_.size());
        endResetModel();
    }
    // The reference points into items_, so it is good only until the next set_items. `record` must
    // be within the list, as at() does not accept an index outside it.
    const Item& item(int record) const { return items_.at(record); }

protected:
    QString text(int record, int column) const override
    {
        const Item& item = items_.at(record);
        switch (column) {
        case IdColumn:
            return QString::number(item.id);
        case CodeColumn:
            return item.code;
        case NameColumn:
            return item.name;
        case DescriptionColumn:
            return item.description;
        case PriceColumn:
            // The symbol is the one read at the last load, so a changed home currency shows only
            // after the items are loaded again.
            return format_money(item.unit_price, symbol_);
        case AccountColumn:
            return item.account_name;
        // The Actions column lands here: it has buttons and no text.
        default:
            return QString();
        }
    }

private:
    QVector<Item> items_;
    QString symbol_;
};

InventoryListingPage::InventoryListingPage(std::shared_ptr<DatabaseService> db_service, MainWindow* parent_window)
    : BasePage(std::move(db_service), parent_window)
{
    // The callback fills both lists through the models that init_ui creates, so it relies on the
    // page having been built by the time a change is announced.
    reload_on({BookChange::inventory}, [this] {
        load_products();
        load_services();
    });
    // Must come before the loads, which use the models and tables without testing them for null.
    init_ui();
    // Both loaders are virtual, but a call made from a constructor runs this class's version and
    // not an override in a derived class.
    load_products();
    load_services();
}

void InventoryListingPage::init_ui()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);

    auto* header = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("Inventory Listing"));
    title->setStyleSheet(QStringLiteral("font-size: 24px; font-weight: bold; color: #2c3e50;"));
    header->addWidget(title);
    header->addStretch();
    auto* import_btn = new QPushButton(QStringLiteral("📥 Import CSV"));
    import_btn->setStyleSheet(coloured_button_style(QStringLiteral("#3498db"), QStringLiteral("#2980b9")));
    connect(import_btn, &QPushButton::clicked, this, &InventoryListingPage::import_csv);
    header->addWidget(import_btn);
    auto* export_btn = new QPushButton(QStringLiteral("📤 Export CSV"));
    export_btn->setStyleSheet(coloured_button_style(QStringLiteral("#27ae60"), QStringLiteral("#229954")));
    connect(export_btn, &QPushButton::clicked, this, &InventoryListingPage::export_csv);
    header->addWidget(export_btn);
    layout->addLayout(header);

    tabs = new QTabWidget;
    tabs->setDocumentMode(true);
    tabs->tabBar()->setUsesScrollButtons(true);
    tabs->setElideMode(Qt::ElideRight);
    // Products must stay the first tab: _current_kind takes index 0 for products and any other
    // index for services.
    tabs->addTab(_make_tab(ItemKind::Product), QStringLiteral("Products"));
    tabs->addTab(_make_tab(ItemKind::Service), QStringLiteral("Services"));
    layout->addWidget(tabs, 1);
}

// Builds the tab of one kind and also records its table and model in the members for that kind,
// which is where _table_of and _model_of find them.
QWidget* InventoryListingPage::_make_tab(ItemKind kind)
{
    auto* tab = new QWidget;
    auto* layout = new QVBoxLayout(tab);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(inventory::kind_plural(kind)));
    row->addStretch();
    auto* add_btn = new QPushButton(QStringLiteral("➕ Add ") + inventory::kind_type(kind));
    add_btn->setStyleSheet(coloured_button_style(_add_button_colour(kind), _add_button_hover(kind)));
    // Passing no item is what turns the shared dialog into an add dialog.
    connect(add_btn, &QPushButton::clicked, this, [this, kind] { _show_item_dialog(kind, std::nullopt); });
    row->addWidget(add_btn);
    layout->addLayout(row);

    auto* table = new QTableView;
    // The page is the model's parent, so the pointer captured by the button handler below stays
    // good as long as the page does.
    auto* model = new ItemListModel(this);
    show_action_list(
        table, model,
        {{QStringLiteral("Edit")}, {QStringLiteral("Delete"), QStringLiteral("#e74c3c"), QStringLiteral("#c0392b")}},
        this, [this, kind, model](int record, int button) {
            // Copied: the action fills the list again.
            const Item item = model->item(record);
            // Anything other than Delete opens the editor, so a third button would need its own
            // case here.
            if (button == DeleteButton)
                _delete_item(kind, item.id);
            else
                _show_item_dialog(kind, item);
        });
    table->verticalHeader()->setVisible(false);
    // Rows stay in code order until the user picks a column to sort by.
    table->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    // Switching sorting on sorts at once by the column the header indicates, so the indicator has
    // to be cleared to -1 first or the code order would be lost.
    table->setSortingEnabled(true);
    measure_few_rows(table);
    layout->addWidget(table);
    (kind == ItemKind::Product ? products_table : services_table) = table;
    (kind == ItemKind::Product ? products_model : services_model) = model;
    return tab;
}

QTableView* InventoryListingPage::_table_of(ItemKind kind) const
{
    return kind == ItemKind::Product ? products_table : services_table;
}

ItemListModel* InventoryListingPage::_model_of(ItemKind kind) const
{
    return kind == ItemKind::Product ? products_model : services_model;
}

// Decides what import and export work on. It follows the tab on show at the moment of the call.
ItemKind InventoryListingPage::_current_kind() const
{
    return tabs->currentIndex() == 0 ? ItemKind::Product : ItemKind::Service;
}

void InventoryListingPage::load_products() { _load_items(ItemKind::Product); }

void InventoryListingPage::load_services() { _load_items(ItemKind::Service); }

// Reads the items and the symbol into locals and touches the model only when both have succeeded.
// If either read throws, the user sees the error and the list keeps its earlier rows.
void InventoryListingPage::_load_items(ItemKind kind)
{
    QVector<Item> items;
    QString symbol;
    try {
        items = inventory::load_items(*db, kind);
        symbol = home_currency_symbol(*db);
    } catch (const std::exception& error) {
        user_interaction().critical(
            this, QStringLiteral("Error"),
            QStringLiteral("Failed to load %1:\n").arg(inventory::kind_plural(kind).toLower()) + error_text(error));
        return;
    }
    _model_of(kind)->set_items(std::move(items), symbol);
    // Where the room runs out the description gives way first, then the account, the name last:
    // the price and each row's buttons stay in sight, and the description takes any room left over.
    fit_columns_in_view(_table_of(kind), {DescriptionColumn, AccountColumn, NameColumn}, DescriptionColumn);
}

void InventoryListingPage::show_add_product_dialog(const std::optional<Item>& product)
{
    _show_item_dialog(ItemKind::Product, product);
}

void InventoryListingPage::show_add_service_dialog(const std::optional<Item>& service)
{
    _show_item_dialog(ItemKind::Service, service);
}

// Runs a whole add or edit: the permission check, the account list, the modal dialog, the save,
// its message and the reload. The item is only read to fill the dialog; the list changes through
// the reload and not through this copy.
void InventoryListingPage::_show_item_dialog(ItemKind kind, const std::optional<Item>& item)
{
    if (!ensure_can_modify())
        return;
    QVector<inventory::AccountChoice> accounts;
    try {
        // Read before the dialog opens, so a failure here ends the action before the user has
        // typed anything.
        accounts = inventory::income_accounts(*db);
    } catch (const std::exception& error) {
        user_interaction().critical(this, QStringLiteral("Error"), error_text(error));
        return;
    }
    ItemDialog dialog(kind, accounts, item, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The id is passed only when an item was given; std::nullopt tells save_item that there is no
    // existing row to change.
    const ShownResult outcome =
        inventory::save_item(*db, kind, dialog.form(), item ? std::optional<qint64>(item->id) : std::nullopt);
    show_user_message(this, outcome.shown());
    if (outcome.ok)
        _load_items(kind);
}

void InventoryListingPage::delete_product(qint64 product_id) { _delete_item(ItemKind::Product, product_id); }

void InventoryListingPage::delete_service(qint64 service_id) { _delete_item(ItemKind::Service, service_id); }

// The permission check comes before the question, so a user who may not modify is never asked to
// confirm. The list is loaded again only if the delete succeeded.
void InventoryListingPage::_delete_item(ItemKind kind, qint64 id)
{
    if (!ensure_can_modify())
        return;
    if (!user_interaction().ask_yes_no(this, inventory::delete_title(kind), inventory::delete_question(kind)))
        return;
    const ShownResult outcome = inventory::delete_item(*db, kind, id);
    show_user_message(this, outcome.shown());
    if (outcome.ok)
        _load_items(kind);
}

// Needs no ensure_can_modify, unlike the import, because it only reads the items and writes them
// to the chosen file. An empty path means that no file was chosen, and the export ends without a
// message.
void InventoryListingPage::export_csv()
{
    const QString path =
        user_interaction().ask_save_path(this, QStringLiteral("Export Inventory to CSV"), QString(), kCsvFilter);
    if (path.isEmpty())
        return;
    const ItemKind kind = _current_kind();
    try {
        inventory::export_items_csv(*db, kind, path);
    } catch (const std::exception& error) {
        user_interaction().critical(this, QStringLiteral("Error"),
                                    QStringLiteral("Failed to export CSV:\n") + error_text(error));
        return;
    }
    user_interaction().information(this, QStringLiteral("Success"),
                                   inventory::kind_plural(kind) + QStringLiteral(" exported successfully to ") + path);
}

void InventoryListingPage::import_csv()
{
    if (!ensure_can_modify())
        return;
    const QString path =
        user_interaction().ask_open_path(this, QStringLiteral("Import Inventory from CSV"), QString(), kCsvFilter);
    if (path.isEmpty())
        return;
    // Declared outside the try block because it is still needed after the progress window has
    // gone.
    inventory::ItemImportResult result;
    try {
        // The window lives only inside this block. It is destroyed before any of the messages
        // below appears, and when the import throws it is gone before the catch body shows its
        // box.
        ImportProgressWindow window(this);
        result = inventory::import_items_csv(*db, _current_kind(), path, window.progress());
    } catch (const std::exception& error) {
        user_interaction().critical(this, QStringLiteral("Error"),
                                    QStringLiteral("Failed to import CSV:\n") + error_text(error));
        return;
    }
    if (result.cancelled) {
        show_import_cancelled(this);
        return;
    }
    // Both lists are read again before the message appears, so the tables are already up to date
    // behind the box.
    load_products();
    load_services();
    show_user_message(this, inventory::item_import_message(result));
}
