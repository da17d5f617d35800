// The banking page's transaction register: fill, ticks, totals, bulk actions, attachments.
#include "windows/banking/banking_page.h"

#include "core/error_text.h"
#include "documents/attachment_opener.h"
#include "documents/user_interaction.h"
#include "services/banking/bank_balances.h"
#include "services/banking/bank_register.h"
#include "services/banking/bank_selection.h"
#include "storage/database.h"
#include "storage/money.h"
#include "widgets/action_buttons_delegate.h"
#include "widgets/column_fit.h"
#include "widgets/entry_fields.h"
#include "widgets/tick_box_delegate.h"
#include "windows/banking/bank_register_model.h"
#include "windows/banking/nominal_code_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>

void BankingPage::_build_register_table(QWidget* parent)
{
    using Column = BankRegisterModel::Column;
    register_model = new BankRegisterModel(selected_transactions, this);
    transactions_table = new QTableView(parent);
    transactions_table->setModel(register_model);
    transactions_table->setMinimumWidth(600);
    transactions_table->setMinimumHeight(360);
    transactions_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    transactions_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    transactions_table->setAlternatingRowColors(true);
    transactions_table->setShowGrid(true);
    transactions_table->verticalHeader()->hide();

    auto* tick_delegate = new TickBoxDelegate(transactions_table);
    auto* actions_delegate = new ActionButtonsDelegate(
        {{QStringLiteral("Delete"), QStringLiteral("#e74c3c")}, {QStringLiteral("Edit"), QStringLiteral("#3498db")}},
        transactions_table);
    transactions_table->setItemDelegateForColumn(Column::Tick, tick_delegate);
    transactions_table->setItemDelegateForColumn(Column::Actions, actions_delegate);

    QHeaderView* header = transactions_table->horizontalHeader();
    // The tick box's column; the others follow their contents at each fill (_fit_register_columns).
    header->resizeSection(Column::Tick, 50);
    header->setSectionResizeMode(Column::Tick, QHeaderView::Fixed);
    header->setSortIndicatorShown(true);
    header->setSortIndicator(-1, Qt::DescendingOrder);
    transactions_table->setSortingEnabled(true);

    // A click on the tick, attachment or actions header drops the sort, so later fills keep the
    // newest-first order.
    connect(header, &QHeaderView::sectionClicked, this, [header](int column) {
        if (column == Column::Tick || column == Column::Attachment || column == Column::Actions)
            header->setSortIndicator(-1, Qt::DescendingOrder);
    });
    connect(register_model, &BankRegisterModel::tick_toggled, this, &BankingPage::on_transaction_checkbox_changed);
    connect(actions_delegate, &ActionButtonsDelegate::button_clicked, this, [this](const QModelIndex& index, int button) {
        const qint64 id = index.data(BankRegisterModel::IdRole).toLongLong();
        if (button == 0)
            delete_transaction(id);
        else
            edit_transaction_by_id(id);
    });
    connect(transactions_table, &QTableView::clicked, this, [this](const QModelIndex& index) {
        if (index.column() == Column::Attachment &&
            !register_model->line_at(index.row()).attachment_path.isEmpty())
            open_attachment(register_model->id_at(index.row()));
    });
    connect(header, &QHeaderView::geometriesChanged, this, &BankingPage::_position_select_all_checkbox);
    connect(header, &QHeaderView::sectionResized, this, &BankingPage::_position_select_all_checkbox);
    _make_select_all_checkbox();
}

void BankingPage::_make_select_all_checkbox()
{
    select_all_checkbox = new QCheckBox(transactions_table->horizontalHeader());
    select_all_checkbox->hide();
    connect(select_all_checkbox.data(), &QCheckBox::toggled, this, &BankingPage::on_select_all_changed);
}

void BankingPage::_position_select_all_checkbox()
{
    QHeaderView* header = transactions_table->horizontalHeader();
    if (!select_all_checkbox || !header->isVisible())
        return;
    // The row ticks are drawn centred in column 0, so the header box centres over that section.
    const QSize box = select_all_checkbox->sizeHint();
    int x = header->sectionViewportPosition(0) + (header->sectionSize(0) - box.width()) / 2;
    if (header->sectionSize(0) - box.width() <= 0)
        x = 20;
    int y = (header->height() - box.height()) / 2;
    if (header->height() - box.height() <= 0)
        y = 20;
    select_all_checkbox->move(x, y);
    select_all_checkbox->show();
    select_all_checkbox->raise();
}

void BankingPage::filter_transactions()
{
    if (!selected_account_id) {
        register_model->clear();
        return;
    }
    RegisterFill fill;
    try {
        fill = load_register(*db, *selected_account_id,
                             {date_from->text(), date_to->text(), search_input->text()});
    } catch (const std::exception& error) {
        user_interaction().warning(this, QStringLiteral("Error Loading Transactions"),
                                   QStringLiteral("An error occurred while loading transactions:\n\n") +
                                       error_text(error) + QStringLiteral("\n\nPlease try again."));
        register_model->clear();
        return;
    }
    transactions_table->setSortingEnabled(false);
    try {
        register_model->set_lines(std::move(fill.lines), fill.symbol);
    } catch (const std::exception& error) {
        user_interaction().warning(this, QStringLiteral("Error Displaying Transactions"),
                                   QStringLiteral("An error occurred while displaying transactions:\n\n") +
                                       error_text(error) + QStringLiteral("\n\nSome transactions may not be displayed."));
    }
    // Sorts again by the column the user chose, if any.
    transactions_table->setSortingEnabled(true);
    _fit_register_columns();
    update_running_total();
    update_bulk_action_visibility();
    update_select_all_checkbox();
    QTimer::singleShot(100, this, &BankingPage::_position_select_all_checkbox);
}

void BankingPage::_fit_register_columns()
{
    using Column = BankRegisterModel::Column;
    // Dates, amounts, nominal names and the buttons whole; the description takes the rest, and
    // gives way first (then the nominal) where the room runs out.
    fit_columns_in_view(transactions_table, {Column::Description, Column::Nominal}, Column::Description);
}

void BankingPage::on_transaction_checkbox_changed(qint64 trans_id, bool checked)
{
    if (checked)
        selected_transactions.insert(trans_id);
    else
        selected_transactions.remove(trans_id);
    register_model->refresh_ticks();
    update_running_total();
    update_bulk_action_visibility();
    update_select_all_checkbox();
}

void BankingPage::update_running_total()
{
    if (selected_transactions.size() < 2) {
        selection_total_label->hide();
        return;
    }
    if (!selected_account_id)
        return;
    QString symbol;
    SelectionTotals totals;
    try {
        QString currency;
        try {
            const Records account =
                db->query(QStringLiteral("SELECT currency FROM bank_accounts WHERE id = ?"), {*selected_account_id});
            if (!account.isEmpty())
                currency = account.first().value(QStringLiteral("currency")).toString();
        } catch (const DatabaseError&) {
        }
        symbol = get_currency_symbol(currency.isEmpty() ? home_currency(*db) : currency);
        totals = selection_totals(*db, selected_transactions);
    } catch (const std::exception& error) {
        selection_total_label->setText(QStringLiteral("Selected ") + QString::number(selected_transactions.size()) +
                                       QStringLiteral(" transactions | ") + error_text(error));
        selection_total_label->show();
        return;
    }
    selection_total_label->setText(selection_totals_text(selected_transactions.size(), symbol, totals));
    selection_total_label->show();
}

void BankingPage::update_bulk_action_visibility()
{
    const bool shown = selected_transactions.size() > 1;
    bulk_action_label->setVisible(shown);
    bulk_action_combo->setVisible(shown);
    if (!shown)
        bulk_action_combo->setCurrentIndex(0);
}

void BankingPage::update_select_all_checkbox()
{
    if (!select_all_checkbox) {
        _make_select_all_checkbox();
        QTimer::singleShot(100, this, &BankingPage::_position_select_all_checkbox);
    }
    const QSignalBlocker blocker(select_all_checkbox.data());
    select_all_checkbox->setChecked(register_model->all_ticked());
}

void BankingPage::on_select_all_changed(bool checked)
{
    // Every row shown; lines a filter hides keep their ticks.
    for (const qint64 id : register_model->shown_ids()) {
        if (checked)
            selected_transactions.insert(id);
        else
            selected_transactions.remove(id);
    }
    register_model->refresh_ticks();
    update_running_total();
    update_bulk_action_visibility();
    update_select_all_checkbox();
}

void BankingPage::on_bulk_action_selected(int index)
{
    const QString action = bulk_action_combo->itemData(index).toString();
    if (index <= 0 || action.isEmpty())
        return;
    if (selected_transactions.isEmpty()) {
        user_interaction().warning(this, QStringLiteral("No Selection"), QStringLiteral("Please select transactions first."));
        bulk_action_combo->setCurrentIndex(0);
        return;
    }
    if (action == QLatin1String("delete"))
        bulk_delete_transactions();
    else if (action == QLatin1String("nominal"))
        bulk_assign_nominal_code();
    bulk_action_combo->setCurrentIndex(0);
}

void BankingPage::bulk_assign_nominal_code()
{
    if (!ensure_can_modify())
        return;
    QVector<NominalAccount> accounts;
    try {
        accounts = active_nominal_accounts(*db);
    } catch (const std::exception& error) {
        user_interaction().critical(this, QStringLiteral("Error"),
                                    QStringLiteral("Failed to assign nominal code:\n") + error_text(error));
        return;
    }
    NominalCodeDialog dialog(accounts, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QString code = dialog.chosen_code();
    if (code.isEmpty()) {
        user_interaction().warning(this, QStringLiteral("Invalid Selection"), QStringLiteral("Please select a nominal code."));
        return;
    }
    const NominalAssignmentOutcome outcome = assign_nominal_code(*db, selected_transactions, code);
    switch (outcome.kind) {
    case NominalAssignmentOutcome::Kind::Done:
        selected_transactions.clear();
        filter_transactions();
        user_interaction().information(this, outcome.title, outcome.message);
        break;
    case NominalAssignmentOutcome::Kind::Refused:
        user_interaction().warning(this, outcome.title, outcome.message);
        break;
    case NominalAssignmentOutcome::Kind::Failed:
        user_interaction().critical(this, outcome.title, outcome.message);
        break;
    }
}

void BankingPage::clear_date_filters()
{
    {
        // One fill for the three boxes, not one per box.
        const QSignalBlocker block_from(date_from);
        const QSignalBlocker block_to(date_to);
        const QSignalBlocker block_search(search_input);
        for (QLineEdit* box : {date_from, date_to}) {
            box->clear();
            // Empty now: an invalid date's marking goes with it.
            validate_date_field(box, this);
        }
        search_input->clear();
    }
    selected_transactions.clear();
    filter_transactions();
}

void BankingPage::recalculate_balances() { _recalculate_balances_for_account(selected_account_id); }

void BankingPage::_recalculate_balances_for_account(std::optional<qint64> account_id)
{
    if (account_id)
        banking::_recalculate_balances_for_account(*db, *account_id);
}

void BankingPage::open_attachment(qint64 trans_id)
{
    const Records rows =
        db->query(QStringLiteral("SELECT attachment_path FROM bank_transactions WHERE id = ?"), {trans_id});
    const QString path = rows.isEmpty() ? QString() : rows.first().value(QStringLiteral("attachment_path")).toString();
    if (path.isEmpty())
        return;
    if (!QFileInfo(path).isFile()) {
        user_interaction().warning(this, QStringLiteral("File Not Found"),
                                   QStringLiteral("The attachment file could not be found:\n") + path);
        return;
    }
    attachment_opener().open_file(path);
}
