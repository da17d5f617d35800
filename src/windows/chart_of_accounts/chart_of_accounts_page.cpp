/*
 * Shows the chart of accounts as a table that can be searched and filtered by category, and runs
 * the edits, imports and exports started from it. load_accounts reads the accounts, the figures
 * and the currency sign from the database into the page; filter_accounts then picks rows out of
 * that copy and hands them to ChartAccountsModel. The model keeps its own rows but reads the
 * figures back from the page for its button states. Changes go through the chart_of_accounts
 * functions to the database, and a successful one loads everything again. The category panel moves
 * beside or above the table as the width allows.
 */
#include "windows/chart_of_accounts/chart_of_accounts_page.h"

#include "services/chart_of_accounts/chart_csv.h"
#include "core/console.h"
#include "storage/database.h"
#include "core/error_text.h"
#include "storage/money.h"
#include "documents/user_interaction.h"
#include "windows/chart_of_accounts/account_dialog.h"
#include "widgets/action_buttons_delegate.h"
#include "widgets/action_list_model.h"
#include "widgets/column_fit.h"
#include "widgets/flow_layout.h"
#include "windows/page_style.h"

#include <QBoxLayout>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

using chart_of_accounts::Account;

namespace {

// Heads the page and is also the title given to the PDF and the printout.
const QString kTitle = QStringLiteral("Chart of Accounts");
const QColor kGrey(QStringLiteral("#999999"));
const QColor kRed(QStringLiteral("#e74c3c"));

// The position of Delete in the button list given to show_action_list in _accounts_column. The
// enabled flags and tool tips from actions_data are in that same order, Edit at 0 and Delete at 1,
// so the three must change together.
constexpr int kDeleteButton = 1;

// The order must match the titles passed in the ChartAccountsModel constructor: these values are
// used as column numbers both in the model and when the page sizes the columns.
enum Column {
    CodeColumn,
    NameColumn,
    CategoryColumn,
    TypeColumn,
    ParentColumn,
    ActiveColumn,
    LockedColumn,
    ActionsColumn
};

QPushButton* _header_button(const QString& text, const QString& tool_tip)
{
    auto* button = new QPushButton(text);
    button->setToolTip(tool_tip);
    return button;
}

QLabel* _bold_label(const QString& text, int pixels)
{
    auto* label = new QLabel(text);
    label->setStyleSheet(QStringLiteral("font-size: %1px; font-weight: bold;").arg(pixels));
    return label;
}

// The list has no scroll bars of its own because the page sizes it to its items; when the room
// runs out, the surrounding categories_area scrolls instead.
QListWidget* _category_list()
{
    auto* list = new QListWidget;
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setStyleSheet(QStringLiteral(
        "QListWidget { border: none; background: transparent; }"
        "QListWidget::item { background-color: #34495e; color: white; font-weight: bold; padding: 5px; margin: 1px; }"
        "QListWidget::item:selected { background-color: #3498db; }"));
    return list;
}

}  // namespace

// The accounts shown, with their Edit and Delete buttons: a chart of many thousand accounts
// fills and filters at once, with no item per cell.
class ChartAccountsModel : public ActionListModel {
public:
    // One title for each value of Column, in the same order.
    explicit ChartAccountsModel(QObject* parent)
        : ActionListModel({QStringLiteral("Code"), QStringLiteral("Name"), QStringLiteral("Category"),
                           QStringLiteral("Type"), QStringLiteral("Parent"), QStringLiteral("Active"),
                           QStringLiteral("Locked"), QStringLiteral("Actions")},
                          parent)
    {
    }

    // The page's figures stay the page's: the model reads them as it shows each row.
    void set_accounts(QVector<Account> accounts, const ChartOfAccountsPage& page)
    {
        // The rows, the page pointer and the record count change within one reset, so the view
        // does not read the new count against the old rows.
        beginResetModel();
        accounts_ = std::move(accounts);
        page_ = &page;
        show_records(accounts_.size());
        endResetModel();
    }
    // The reference points into accounts_ and is good only until the next set_accounts. A caller
    // that may cause a reload has to copy the account first.
    const Account& account(int record) const { return accounts_.at(record); }

protected:
    QString text(int record, int column) const override
    {
        const Account& account = accounts_.at(record);
        switch (column) {
        case CodeColumn:
            return account.code;
        case NameColumn:
            return account.name;
        case CategoryColumn:
            return account.category;
        case TypeColumn:
            return account.type;
        case ParentColumn:
            return account.parent_name;
        case ActiveColumn:
            return account.is_active ? QStringLiteral("Yes") : QStringLiteral("No");
        case LockedColumn:
            return account.is_locked ? QStringLiteral("Yes") : QStringLiteral("No");
        // The actions column has no text; its buttons come from actions_data.
        default:
            return QString();
        }
    }

    // Colours the text of a cell and leaves every other role alone. A locked account is grey
    // across its row, except that the Locked column shows red when is_locked is set and otherwise
    // turns grey only for a developer lock. An account that is inactive but not locked has just
    // its "No" in the Active column greyed.
    QVariant text_style(int record, int column, int role) const override
    {
        if (role != Qt::ForegroundRole)
            return QVariant();
        const Account& account = accounts_.at(record);
        bool grey = account.locked();
        if (column == ActiveColumn)
            grey = grey || !account.is_active;
        if (column == LockedColumn) {
            if (account.is_locked)
                return kRed;
            grey = account.locked_by_dev;
        }
        return grey ? QVariant(kGrey) : QVariant();
    }

    QVariant actions_data(int record, int role) const override
    {
        const Account& account = accounts_.at(record);
        // Delete is enabled exactly when there is no reason to refuse it, so the button's state
        // and its tool tip cannot disagree.
        if (role == ActionButtonsDelegate::EnabledRole)
            return QVariantList{!account.locked_by_dev, _delete_tip(account).isEmpty()};
        if (role == ActionButtonsDelegate::ToolTipsRole) {
            const QString edit_tip =
                account.locked_by_dev ? QStringLiteral("Cannot edit: Account is locked by developer") : QString();
            return QStringList{edit_tip, _delete_tip(account)};
        }
        return QVariant();
    }

private:
    QString _delete_tip(const Account& account) const
    {
        // An empty result means the account may be deleted. The page's figures and currency sign
        // are read at the moment of the call, so they have to be up to date before the rows are
        // shown. page_ is null until the first set_accounts, but until then there is no row to ask
        // about.
        return chart_of_accounts::delete_button_refusal(account, page_->figures, page_->currency_symbol);
    }

    QVector<Account> accounts_;
    const ChartOfAccountsPage* page_ = nullptr;
};

ChartOfAccountsPage::ChartOfAccountsPage(std::shared_ptr<DatabaseService> db_service, MainWindow* parent_window)
    : BasePage(std::move(db_service), parent_window)
{
    reload_on({BookChange::accounts}, [this] { load_accounts(); });
    refresh_on({BookChange::chart});
    // The widgets must exist before the first load, which fills the lists, the table and the
    // buttons' states.
    init_ui();
    // A chart that cannot be read leaves the page empty rather than stopping the program.
    try {
        // Although load_accounts is virtual, a call from the constructor runs this class's own
        // version, even when a derived page is being built.
        load_accounts();
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error loading accounts: ") + error_text(error));
    }
}

void ChartOfAccountsPage::init_ui()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(10);

    layout->addLayout(_header_row());
    layout->addLayout(_search_row());
    // The direction here is only a start: _place_categories turns this layout as the width
    // demands.
    categories_body = new QBoxLayout(QBoxLayout::LeftToRight);
    categories_area = new QScrollArea;
    categories_area->setWidgetResizable(true);
    categories_area->setFrameShape(QFrame::NoFrame);
    categories_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    categories_area->setWidget(_category_panel());
    categories_body->addWidget(categories_area);
    // The stretch gives the table all the spare room, while the category panel keeps the size
    // _place_categories sets for it.
    categories_body->addLayout(_accounts_column(), 1);
    layout->addLayout(categories_body, 1);
}

void ChartOfAccountsPage::resizeEvent(QResizeEvent* event)
{
    BasePage::resizeEvent(event);
    _place_categories();
}

void ChartOfAccountsPage::changeEvent(QEvent* event)
{
    BasePage::changeEvent(event);
    // A zoom changes every width the choice rests on, once the children have the new font.
    if (event->type() == QEvent::FontChange) {
        // Queued, so it runs only after the current event has been handled. With the page as
        // context, the call is dropped if the page is destroyed first. The table's width is
        // measured before the placing, which compares against it.
        QMetaObject::invokeMethod(
            this,
            [this] {
                table_width_for_names = _table_width_for_names();
                _place_categories();
            },
            Qt::QueuedConnection);
    }
}

void ChartOfAccountsPage::_place_categories()
{
    // There is nothing to place until init_ui has built the layout.
    if (!categories_body || !layout())
        return;
    QWidget* panel = categories_area->widget();
    const QMargins margins = layout()->contentsMargins();
    const int room = width() - margins.left() - margins.right();
    // Beside the table the panel is as wide as its widest category; the scroll bar a short window
    // needs takes its room from the gap beside the table, which keeps its width.
    const int beside_gap = std::max(0, 15 - _scroll_bar_room());
    const int panel_width = std::max(pl_list->minimumWidth(), bs_list->minimumWidth());
    const int beside_width = std::max(panel->minimumSizeHint().width(), panel_width) + _scroll_bar_room();
    // With a scroll bar of 12, a panel 200 wide and a table that needs 700, the gap is 15 - 12 = 3
    // and the beside width 200 + 12 = 212, so the room must be at least 212 + 3 + 700 = 915. With
    // margins of 10 on both sides, a page 935 wide puts the panel beside the table and one 934
    // wide puts it above.
    const bool beside = room >= beside_width + beside_gap + table_width_for_names;
    // The flow is settled before the lists are fitted below, so they are measured in the
    // arrangement that will be shown. Adjust lays the items out again whenever the list is
    // resized, which wrapped rows need and a single column does not.
    for (QListWidget* list : {pl_list, bs_list}) {
        list->setFlow(beside ? QListView::TopToBottom : QListView::LeftToRight);
        list->setWrapping(!beside);
        list->setResizeMode(beside ? QListView::Fixed : QListView::Adjust);
    }
    if (beside) {
        categories_body->setDirection(QBoxLayout::LeftToRight);
        categories_body->setSpacing(beside_gap);
        for (QListWidget* list : {pl_list, bs_list})
            fit_list_to_contents(list);
        panel->setMaximumWidth(beside_width - _scroll_bar_room());
        // Lifts the fixed height left by the arrangement above the table; without this the panel
        // would stay cut to its old height. The other branch lifts the fixed width in the same
        // way.
        categories_area->setMinimumHeight(0);
        categories_area->setMaximumHeight(QWIDGETSIZE_MAX);
        categories_area->setFixedWidth(beside_width);
        return;
    }
    // Above the table the categories flow along the page's width and take at most half the
    // height below the search; a taller panel scrolls.
    categories_body->setDirection(QBoxLayout::TopToBottom);
    categories_body->setSpacing(10);
    panel->setMaximumWidth(QWIDGETSIZE_MAX);
    categories_area->setMinimumWidth(0);
    categories_area->setMaximumWidth(QWIDGETSIZE_MAX);
    // The height comes from the last layout pass. Before the first one it may be 0, and then the
    // panel gets its full height rather than half of nothing.
    const int below_search = categories_body->geometry().height();
    // Fits both lists to the width and returns the height the whole panel then wants, its title
    // and labels included.
    const auto flow_at = [&](int width) {
        for (QListWidget* list : {pl_list, bs_list})
            fit_flowing_list_to_width(list, width);
        return panel->sizeHint().height();
    };
    int panel_height = flow_at(room);
    const int half = below_search > 0 ? below_search / 2 : panel_height;
    // A panel that is too tall will get a scroll bar, which narrows it and may wrap the categories
    // onto more rows, so it is fitted again to the smaller width. With 600 below the search, half
    // is 300: a panel wanting 340 is fitted again and then held at 300, while one wanting 220 just
    // gets 220.
    if (panel_height > half)
        panel_height = flow_at(room - _scroll_bar_room());
    categories_area->setFixedHeight(std::min(panel_height, half));
}

int ChartOfAccountsPage::_table_width_for_names() const
{
    QStringList names;
    QStringList types;
    // Measures the whole chart, not the filtered rows, so that typing a search does not make the
    // panel jump between its two places.
    for (const Account& account : all_accounts) {
        names << account.name;
        types << account.type;
    }
    const QHeaderView* header = accounts_table->horizontalHeader();
    // A column is never counted narrower than its title, which also gives a sensible width when
    // there are no accounts.
    return table_width_for_contents(
        accounts_table,
        {{NameColumn, std::max(column_width_for_texts(accounts_table, names), header->sectionSizeHint(NameColumn))},
         {TypeColumn, std::max(column_width_for_texts(accounts_table, types), header->sectionSizeHint(TypeColumn))},
         {CategoryColumn, header->sectionSizeHint(CategoryColumn)}});
}

// The title and the buttons, which wrap onto a second row rather than squeeze the title.
QHBoxLayout* ChartOfAccountsPage::_header_row()
{
    auto* header = new QHBoxLayout;
    header->addWidget(_bold_label(kTitle, 24));
    import_btn = _header_button(QStringLiteral("📥 Import CSV"), QStringLiteral("Import data from CSV"));
    export_btn = _header_button(QStringLiteral("📤 Export CSV"), QStringLiteral("Export data to CSV"));
    export_pdf_btn = _header_button(QStringLiteral("📄 Export PDF"), QStringLiteral("Export to PDF"));
    print_btn = _header_button(QStringLiteral("🖨 Print"), QStringLiteral("Print the chart of accounts"));
    sample_btn = _header_button(QStringLiteral("📋 Sample CSV"), QStringLiteral("Download sample CSV template"));
    add_btn = new QPushButton(QStringLiteral("Add Account"));
    add_btn->setStyleSheet(coloured_button_style(QStringLiteral("#27ae60"), QStringLiteral("#229954")));
    // The buttons take the width left, aligned right, and wrap onto a second row rather than
    // squeeze the title or themselves.
    auto* buttons = new FlowLayout;
    for (QPushButton* button : {import_btn, export_btn, export_pdf_btn, print_btn, sample_btn, add_btn})
        buttons->addWidget(button);
    header->addLayout(buttons, 1);
    connect(import_btn, &QPushButton::clicked, this, &ChartOfAccountsPage::import_csv);
    connect(export_btn, &QPushButton::clicked, this, &ChartOfAccountsPage::export_csv);
    connect(export_pdf_btn, &QPushButton::clicked, this, &ChartOfAccountsPage::export_pdf);
    connect(print_btn, &QPushButton::clicked, this, &ChartOfAccountsPage::print_data);
    connect(sample_btn, &QPushButton::clicked, this, &ChartOfAccountsPage::download_sample_csv);
    // The lambda drops the checked flag sent by clicked, so the dialog opens without an account,
    // as an add.
    connect(add_btn, &QPushButton::clicked, this, [this] { show_add_account_dialog(); });
    return header;
}

QHBoxLayout* ChartOfAccountsPage::_search_row()
{
    auto* search_row = new QHBoxLayout;
    search_row->addWidget(new QLabel(QStringLiteral("Search accounts:")));
    search_input = new QLineEdit;
    search_input->setPlaceholderText(QStringLiteral("Search by code or name..."));
    connect(search_input, &QLineEdit::textChanged, this, &ChartOfAccountsPage::filter_accounts);
    search_row->addWidget(search_input);
    auto* clear_btn = new QPushButton(QStringLiteral("Clear"));
    clear_btn->setMaximumWidth(60);
    // Emptying the field emits textChanged if there was any text, and that filters the table
    // again.
    connect(clear_btn, &QPushButton::clicked, search_input, &QLineEdit::clear);
    search_row->addWidget(clear_btn);
    return search_row;
}

// The profit-and-loss and balance-sheet categories, a click on one filtering the list.
QWidget* ChartOfAccountsPage::_category_panel()
{
    auto* panel = new QWidget;
    auto* panel_layout = new QVBoxLayout(panel);
    panel_layout->setContentsMargins(0, 0, 0, 0);
    auto* panel_title = new QHBoxLayout;
    panel_title->addWidget(_bold_label(QStringLiteral("Categories"), 14));
    panel_title->addStretch();
    auto* clear_selection_btn = new QPushButton(QStringLiteral("Clear Selection"));
    clear_selection_btn->setMaximumWidth(120);
    clear_selection_btn->setStyleSheet(
        QStringLiteral("QPushButton { background-color: #95a5a6; color: white; font-size: 11px; padding: 4px 8px; "
                       "border: none; border-radius: 3px; }"));
    connect(clear_selection_btn, &QPushButton::clicked, this, &ChartOfAccountsPage::clear_category_selection);
    panel_title->addWidget(clear_selection_btn);
    panel_layout->addLayout(panel_title);
    panel_layout->addWidget(new QLabel(QStringLiteral("📊 Profit & Loss (P&L) CoA")));
    pl_list = _category_list();
    panel_layout->addWidget(pl_list);
    panel_layout->addWidget(new QLabel(QStringLiteral("💰 Balance Sheet (BS) CoA")));
    bs_list = _category_list();
    panel_layout->addWidget(bs_list);
    panel_layout->addStretch();
    // itemClicked comes only from the user's clicks, not from setSelected, so
    // _show_category_selection can mark items without landing here again. The category travels in
    // UserRole, apart from the text shown.
    for (QListWidget* list : {pl_list, bs_list}) {
        connect(list, &QListWidget::itemClicked, this,
                [this](QListWidgetItem* item) { handle_category_selection(item->data(Qt::UserRole).toString()); });
    }
    return panel;
}

// The count and the accounts with their Edit and Delete buttons.
QVBoxLayout* ChartOfAccountsPage::_accounts_column()
{
    auto* right = new QVBoxLayout;
    accounts_count_label = new QLabel;
    right->addWidget(accounts_count_label);
    accounts_table = new QTableView;
    accounts_model = new ChartAccountsModel(this);
    show_action_list(
        accounts_table, accounts_model,
        {{QStringLiteral("Edit")}, {QStringLiteral("Delete"), QStringLiteral("#e74c3c"), QStringLiteral("#c0392b")}},
        this, [this](int record, int button) {
            // Copied: the action fills the list again.
            const Account account = accounts_model->account(record);
            if (button == kDeleteButton)
                delete_account(account.code);
            else
                edit_account(account);
        });
    accounts_table->verticalHeader()->setVisible(false);
    // A text cut short shows its letters up to the cut, not only its first whole words.
    accounts_table->setWordWrap(false);
    right->addWidget(accounts_table);
    return right;
}

// A failed load throws to the caller here, whereas _reload shows it to the user.
void ChartOfAccountsPage::refresh() { load_accounts(); }

void ChartOfAccountsPage::load_accounts()
{
    // All reading comes before any widget is touched. The figures and the currency sign must be in
    // place before filter_accounts shows the rows, because the model takes its Delete states and
    // tool tips from them. The search text and the selected category are kept, so a reload shows
    // the same selection of the chart.
    all_accounts = chart_of_accounts::load_accounts(*db);
    figures = chart_of_accounts::chart_figures(*db);
    currency_symbol = home_currency_symbol(*db);
    load_categories();
    filter_accounts();
    // Measured once the table holds its rows, since the other columns count at their contents, and
    // before the placing that uses the result.
    table_width_for_names = _table_width_for_names();
    _place_categories();
    // Depends on the whole chart, not on the filter: a search without matches leaves the exports
    // enabled, as they write every account.
    const bool any = !all_accounts.isEmpty();
    export_btn->setEnabled(any);
    export_pdf_btn->setEnabled(any);
    print_btn->setEnabled(any);
}

void ChartOfAccountsPage::_reload()
{
    try {
        load_accounts();
    } catch (const std::exception& error) {
        user_interaction().critical(this, QStringLiteral("Error"),
                                    QStringLiteral("Failed to load accounts:\n") + error_text(error));
    }
}

void ChartOfAccountsPage::load_categories()
{
    const chart_of_accounts::CategoryLists lists = chart_of_accounts::category_lists(all_accounts);
    _fill_category_list(pl_list, lists.profit_and_loss);
    _fill_category_list(bs_list, lists.balance_sheet);
    // Refilling the lists removed the old items and their marks, so the selection is put back from
    // selected_category.
    _show_category_selection();
}

void ChartOfAccountsPage::_fill_category_list(QListWidget* list,
                                              const QVector<chart_of_accounts::CategoryEntry>& entries)
{
    list->clear();
    for (const chart_of_accounts::CategoryEntry& entry : entries) {
        // Passing the list as parent appends the item and makes the list its owner; clear() above
        // deletes the items of the last load.
        auto* item = new QListWidgetItem(entry.text, list);
        item->setToolTip(entry.text);
        item->setData(Qt::UserRole, entry.category);
    }
    // The panel shows both lists whole, without scrolling or eliding a category.
    fit_list_to_contents(list);
}

int ChartOfAccountsPage::_scroll_bar_room() const
{
    return categories_area->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, categories_area);
}

// Marks the items of the selected category in both lists, and no others.
void ChartOfAccountsPage::_show_category_selection()
{
    // Single selection holds only within one list, so a click in one would leave the other's item
    // marked. Setting every item of both from selected_category keeps at most one category marked
    // across the panel.
    for (QListWidget* list : {pl_list, bs_list}) {
        for (int i = 0; i < list->count(); ++i) {
            QListWidgetItem* item = list->item(i);
            item->setSelected(!selected_category.isEmpty() && item->data(Qt::UserRole).toString() == selected_category);
        }
    }
}

void ChartOfAccountsPage::clear_category_selection()
{
    // Cleared first, because both calls below read it. The search text stays in force.
    selected_category.clear();
    _show_category_selection();
    filter_accounts();
}

void ChartOfAccountsPage::handle_category_selection(const QString& category)
{
    // A second click on the same category acts as a switch: the first filters by it, the next
    // shows all categories again.
    if (category == selected_category) {
        clear_category_selection();
        return;
    }
    selected_category = category;
    _show_category_selection();
    filter_accounts();
}

void ChartOfAccountsPage::filter_accounts()
{
    // Starts from all_accounts each time, so a wider search brings back rows that a narrower one
    // had hidden.
    display_accounts(chart_of_accounts::filter_accounts(all_accounts, selected_category, search_input->text()));
}

void ChartOfAccountsPage::display_accounts(const QVector<Account>& accounts)
{
    accounts_model->set_accounts(accounts, *this);
    // Where the room runs out the category (the panel beside names it too) and the parent are cut
    // short first, the type and the name last (their tool tips hold them whole): the buttons stay
    // in sight, and the name takes any room left over.
    fit_columns_in_view(accounts_table, {CategoryColumn, ParentColumn, TypeColumn, NameColumn}, NameColumn);
    // Counts the rows shown, not the chart: with 120 accounts and 8 matches it reads "Total: 8
    // account(s)".
    accounts_count_label->setText(QStringLiteral("Total: %1 account(s)").arg(accounts.size()));
}

chart_of_accounts::CodeRange ChartOfAccountsPage::get_category_range(const QString& category) const
{
    return chart_of_accounts::get_category_range(category);
}

QString ChartOfAccountsPage::get_next_available_code(const QString& category)
{
    return chart_of_accounts::get_next_available_code(*db, category);
}

double ChartOfAccountsPage::calculate_account_balance(const QString& code)
{
    // Asks the database for this one account and does not use the figures of the last load.
    return chart_of_accounts::calculate_account_balance(*db, code);
}

void ChartOfAccountsPage::show_add_account_dialog(const std::optional<Account>& account)
{
    if (!ensure_can_modify())
        return;
    QStringList categories;
    try {
        categories = chart_of_accounts::used_categories(*db);
    } catch (const std::exception& error) {
        user_interaction().critical(this, QStringLiteral("Error"), error_text(error));
        return;
    }
    // The callback runs only while exec() is open, so capturing the page is enough, and whatever
    // it throws is caught inside the dialog. The dialog lives on the stack until the end of this
    // method, which is why form() can still be read after it has closed.
    AccountDialog dialog(
        categories, account, [this](const QString& category) { return get_next_available_code(category); }, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The same form serves both cases; whether an account was passed in decides between changing
    // it and adding a new one.
    const ShownResult outcome = account ? chart_of_accounts::update_account(*db, dialog.form())
                                        : chart_of_accounts::add_account(*db, dialog.form());
    show_user_message(this, outcome.shown());
    // The page is loaded again only after a successful write; a refused one leaves the table as it
    // was.
    if (outcome.ok)
        _reload();
}

void ChartOfAccountsPage::edit_account(const Account& account)
{
    // The lock is checked before the dialog opens, so the user does not fill in a form that would
    // be turned down. An account that passes goes on to show_add_account_dialog, where its
    // presence selects the edit.
    if (const std::optional<UserMessage> refusal = chart_of_accounts::edit_refusal(account)) {
        show_user_message(this, *refusal);
        return;
    }
    show_add_account_dialog(account);
}

void ChartOfAccountsPage::delete_account(const QString& code)
{
    if (!ensure_can_modify())
        return;
    try {
        // Asks the database, not the figures of the last load that the button's state rests on,
        // and does so before the question, so the user is not asked to confirm a deletion that
        // would be refused.
        if (const std::optional<UserMessage> refusal = chart_of_accounts::delete_refusal(*db, code)) {
            show_user_message(this, *refusal);
            return;
        }
    } catch (const std::exception& error) {
        user_interaction().critical(this, QStringLiteral("Error"),
                                    QStringLiteral("Failed to delete account:\n") + error_text(error));
        return;
    }
    if (!user_interaction().ask_yes_no(this, QStringLiteral("Delete Account"),
                                       chart_of_accounts::delete_question(code)))
        return;
    const ShownResult outcome = chart_of_accounts::delete_account(*db, code);
    show_user_message(this, outcome.shown());
    if (outcome.ok)
        _reload();
}

// Shared by the two exports and the printout, which differ only in their texts and in hand_over.
// The rows are read from the database, so the search and the selected category do not narrow them.
void ChartOfAccountsPage::_hand_over_rows(const QString& empty_title, const QString& empty_text,
                                          const QString& error_title, const QString& error_intro,
                                          const std::function<void(const TableRows&)>& hand_over)
{
    try {
        const TableRows rows = chart_of_accounts::chart_export_rows(*db);
        if (rows.isEmpty()) {
            user_interaction().warning(this, empty_title, empty_text);
            return;
        }
        // Called inside the try, so an exception while writing or printing is shown in the same
        // box as a failed read.
        hand_over(rows);
    } catch (const std::exception& error) {
        user_interaction().critical(this, error_title, error_intro + error_text(error));
    }
}

void ChartOfAccountsPage::export_csv()
{
    // The introduction ends in a line break because the error's own text is appended to it.
    _hand_over_rows(QStringLiteral("Export"), QStringLiteral("No accounts to export."), QStringLiteral("Export Error"),
                    QStringLiteral("Failed to export CSV:\n"), [this](const TableRows& rows) {
                        ImportExportHelper::export_to_csv(rows, chart_of_accounts::chart_csv_headers(), QString(),
                                                          this);
                    });
}

void ChartOfAccountsPage::export_pdf()
{
    _hand_over_rows(QStringLiteral("Export"), QStringLiteral("No accounts to export."), QStringLiteral("Export Error"),
                    QStringLiteral("Failed to export PDF:\n"), [this](const TableRows& rows) {
                        ImportExportHelper::export_to_pdf(rows, chart_of_accounts::chart_csv_headers(), kTitle,
                                                          QString(), this);
                    });
}

void ChartOfAccountsPage::print_data()
{
    _hand_over_rows(QStringLiteral("Print"), QStringLiteral("No accounts to print."), QStringLiteral("Print Error"),
                    QStringLiteral("Failed to print:\n"), [this](const TableRows& rows) {
                        ImportExportHelper::print_data(rows, chart_of_accounts::chart_csv_headers(), kTitle, this);
                    });
}

void ChartOfAccountsPage::download_sample_csv()
{
    // Uses fixed headers and sample rows and touches no account, so it works on an empty chart and
    // needs no permission to modify.
    ImportExportHelper::create_sample_csv(chart_of_accounts::chart_csv_headers(),
                                          chart_of_accounts::chart_sample_rows(),
                                          chart_of_accounts::chart_sample_file_name(), this);
}

void ChartOfAccountsPage::import_csv()
{
    if (!ensure_can_modify())
        return;
    const std::optional<CsvImport> file = ImportExportHelper::import_from_csv(QString(), this);
    // No file means there is nothing to import, and the method ends without a message; a file
    // without rows gets a warning instead.
    if (!file)
        return;
    if (file->rows.isEmpty()) {
        user_interaction().warning(this, QStringLiteral("Import Error"), QStringLiteral("No data found in CSV file."));
        return;
    }
    // Declared outside the try because it is read after the progress window has gone.
    chart_of_accounts::ChartImportResult result;
    try {
        // The window lasts only as long as the try block. It is destroyed before the messages
        // below appear and, when the import throws, before the error box opens.
        ImportProgressWindow window(this);
        result = chart_of_accounts::import_chart_rows(*db, file->headers, file->rows, window.progress());
    } catch (const std::exception& error) {
        user_interaction().critical(this, QStringLiteral("Import Error"),
                                    QStringLiteral("Failed to import CSV:\n") + error_text(error));
        return;
    }
    if (result.cancelled) {
        show_import_cancelled(this);
        return;
    }
    // The summary comes first and the reload follows whatever it reports, so the table shows what
    // the import has stored.
    show_user_message(this, chart_of_accounts::chart_import_message(result));
    _reload();
}
