#include "windows/banking/bank_register_view.h"

#include "widgets/action_buttons_delegate.h"
#include "widgets/column_fit.h"
#include "widgets/row_blocks.h"
#include "widgets/tick_box_delegate.h"
#include "windows/banking/bank_register_model.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

BankRegisterView::BankRegisterView(QWidget* parent) : QWidget(parent)
{
    using Column = BankRegisterModel::Column;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    model_ = new BankRegisterModel(ticked_, this);
    table_ = new QTableView(this);
    layout->addWidget(table_);
    table_->setModel(model_);
    table_->setMinimumWidth(600);
    table_->setMinimumHeight(360);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setAlternatingRowColors(true);
    table_->setShowGrid(true);
    table_->verticalHeader()->hide();
    // A text cut short is cut where the room ends, an ellipsis after it, not at the last whole
    // word that fits: a nominal keeps its code and the start of its name.
    table_->setWordWrap(false);

    auto* tick_delegate = new TickBoxDelegate(table_);
    auto* actions_delegate = new ActionButtonsDelegate(
        {{QStringLiteral("Delete"), QStringLiteral("#e74c3c")}, {QStringLiteral("Edit"), QStringLiteral("#3498db")}},
        table_);
    table_->setItemDelegateForColumn(Column::Tick, tick_delegate);
    table_->setItemDelegateForColumn(Column::Actions, actions_delegate);

    QHeaderView* header = table_->horizontalHeader();
    // The tick box's column; the others follow their contents at each fill (fit_columns).
    header->resizeSection(Column::Tick, 50);
    header->setSectionResizeMode(Column::Tick, QHeaderView::Fixed);
    // Columns are fitted to the rows of the first block read: measuring more reads more of a
    // large account.
    header->setResizeContentsPrecision(RowBlocks<int>::kBlockRows);
    header->setSortIndicatorShown(true);
    header->setSortIndicator(-1, Qt::DescendingOrder);
    table_->setSortingEnabled(true);

    // A click on the tick, attachment or actions header drops the sort, so later fills keep the
    // newest-first order.
    connect(header, &QHeaderView::sectionClicked, this, [header](int column) {
        if (column == Column::Tick || column == Column::Attachment || column == Column::Actions)
            header->setSortIndicator(-1, Qt::DescendingOrder);
    });
    connect(model_, &BankRegisterModel::tick_toggled, this, &BankRegisterView::set_ticked);
    connect(model_, &BankRegisterModel::filled, this, &BankRegisterView::rows_shown);
    connect(model_, &BankRegisterModel::reading_changed, this, &BankRegisterView::reading_changed);
    connect(model_, &BankRegisterModel::read_failed, this, &BankRegisterView::read_failed);
    connect(actions_delegate, &ActionButtonsDelegate::button_clicked, this, [this](const QModelIndex& index, int button) {
        const qint64 id = index.data(BankRegisterModel::IdRole).toLongLong();
        if (button == 0)
            emit delete_requested(id);
        else
            emit edit_requested(id);
    });
    connect(table_, &QTableView::clicked, this, [this](const QModelIndex& index) {
        if (index.column() == Column::Attachment && !model_->line_at(index.row()).attachment_path.isEmpty())
            emit attachment_requested(model_->id_at(index.row()));
    });
    connect(header, &QHeaderView::geometriesChanged, this, &BankRegisterView::position_select_all_checkbox);
    connect(header, &QHeaderView::sectionResized, this, &BankRegisterView::position_select_all_checkbox);
    make_select_all_checkbox();
    QTimer::singleShot(100, this, &BankRegisterView::position_select_all_checkbox);
}

void BankRegisterView::make_select_all_checkbox()
{
    select_all_checkbox_ = new QCheckBox(table_->horizontalHeader());
    select_all_checkbox_->hide();
    connect(select_all_checkbox_.data(), &QCheckBox::toggled, this, &BankRegisterView::tick_all_shown);
}

void BankRegisterView::position_select_all_checkbox()
{
    QHeaderView* header = table_->horizontalHeader();
    if (!select_all_checkbox_ || !header->isVisible())
        return;
    // The row ticks are drawn centred in column 0, so the header box centres over that section.
    const QSize box = select_all_checkbox_->sizeHint();
    int x = header->sectionViewportPosition(0) + (header->sectionSize(0) - box.width()) / 2;
    if (header->sectionSize(0) - box.width() <= 0)
        x = 20;
    int y = (header->height() - box.height()) / 2;
    if (header->height() - box.height() <= 0)
        y = 20;
    select_all_checkbox_->move(x, y);
    select_all_checkbox_->show();
    select_all_checkbox_->raise();
}

void BankRegisterView::show_register(const std::shared_ptr<DatabaseService>& db, qint64 account_id,
                                     const RegisterFilter& filter)
{
    model_->show_register(db, account_id, filter);
    rows_shown();
}

void BankRegisterView::rows_shown()
{
    fit_columns();
    update_select_all_checkbox();
    QTimer::singleShot(100, this, &BankRegisterView::position_select_all_checkbox);
}

void BankRegisterView::clear() { model_->clear(); }

void BankRegisterView::fit_columns()
{
    using Column = BankRegisterModel::Column;
    // The clips take no room while no line of the register has one.
    hide_column_while_empty(table_, Column::Attachment, model_->has_attachments());
    // Dates, amounts and the buttons whole; the description takes the rest. Where the room runs
    // out the description gives way first to its lead (what it adds in brackets, a party or a
    // rate, goes), then the nominal to its code and the start of its name, then the description
    // and the nominal's name; a nominal cut short is whole in its tool tip.
    fit_columns_in_view(table_,
                        {{Column::Description, GivesWay::ToLead}, {Column::Nominal, GivesWay::ToLead},
                         Column::Description, Column::Nominal},
                        Column::Description);
}

void BankRegisterView::set_ticked(qint64 id, bool checked)
{
    if (checked)
        ticked_.insert(id);
    else
        ticked_.remove(id);
    ticks_edited();
}

void BankRegisterView::tick_all_shown(bool checked)
{
    for (const qint64 id : model_->shown_ids()) {
        if (checked)
            ticked_.insert(id);
        else
            ticked_.remove(id);
    }
    ticks_edited();
}

void BankRegisterView::ticks_edited()
{
    model_->refresh_ticks();
    emit ticks_changed();
    update_select_all_checkbox();
}

void BankRegisterView::update_select_all_checkbox()
{
    if (!select_all_checkbox_) {
        make_select_all_checkbox();
        QTimer::singleShot(100, this, &BankRegisterView::position_select_all_checkbox);
    }
    const QSignalBlocker blocker(select_all_checkbox_.data());
    select_all_checkbox_->setChecked(model_->all_ticked());
}
