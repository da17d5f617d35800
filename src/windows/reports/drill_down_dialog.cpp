/*
 * Shows one account's postings in a read-only table with a running balance. The dialog's
 * constructor lays out the widgets and then loads the lines, which are read in one go into a flat
 * table model; the view then draws every cell from that copy without going back to the database.
 * Column numbers tie the parts together: the header list, the cell switch, the red balance and the
 * stretched column all rely on the same order.
 */
#include "windows/reports/drill_down_dialog.h"

#include "services/reports/report_rows.h"

#include <QBrush>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// The position here is the column number used in data() and load_transactions(): 2 is the
// description that stretches, 5 the balance that can turn red. Moving a title means moving its
// case too.
const QStringList kHeaders = {QStringLiteral("Date"),  QStringLiteral("Reference"), QStringLiteral("Description"),
                              QStringLiteral("Debit"), QStringLiteral("Credit"),    QStringLiteral("Balance")};
}

DrillDownModel::DrillDownModel(std::vector<reports::DrillDownLine> lines, const QString& symbol, QObject* parent)
    : QAbstractTableModel(parent), lines_(std::move(lines)), symbol_(symbol)
{
}

int DrillDownModel::rowCount(const QModelIndex& parent) const
{
    // A table has no child rows, so a valid parent, which is a cell, has to answer 0; only the
    // invisible root holds the lines.
    return parent.isValid() ? 0 : static_cast<int>(lines_.size());
}

int DrillDownModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kHeaders.size(); }

QVariant DrillDownModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const reports::DrillDownLine& line = lines_[static_cast<size_t>(index.row())];
    // Only a balance below zero is coloured: -0.01 is red, while 0 and the other columns keep the
    // view's own colour through an empty QVariant.
    if (role == Qt::ForegroundRole)
        return index.column() == 5 && line.balance < 0 ? QVariant(QBrush(reports::kRed)) : QVariant();
    if (role != Qt::DisplayRole)
        return QVariant();
    switch (index.column()) {
    case 0:
        return reports::drill_down_date_text(line.date);
    case 1:
        return line.reference;
    case 2:
        return line.description;
    case 3:
        return format_money(line.debit, symbol_);
    case 4:
        return format_money(line.credit, symbol_);
    case 5:
        return format_money(line.balance, symbol_);
    default:
        return QVariant();
    }
}

QVariant DrillDownModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Other roles and the vertical header fall through to Qt's defaults.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < kHeaders.size())
        return kHeaders.at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

DrillDownDialog::DrillDownDialog(const QString& account_code, const QString& account_name, const QString& from_date,
                                 const QString& to_date, DatabaseService& db_service, QWidget* parent,
                                 bool brought_forward)
    : QDialog(parent), account_code(account_code), account_name(account_name), from_date(from_date),
      to_date(to_date), brought_forward(brought_forward), db_(db_service)
{
    // The order matters: load_transactions() puts its model into the table that init_ui() creates.
    init_ui();
    load_transactions();
}

void DrillDownDialog::init_ui()
{
    setWindowTitle(QStringLiteral("Drill Down - ") + account_code + QStringLiteral(" - ") + account_name);
    setMinimumSize(800, 600);
    auto* layout = new QVBoxLayout(this);
    heading_label = new QLabel(QStringLiteral("Account: ") + account_code + QStringLiteral(" - ") + account_name);
    // Account names are data: as plain text, a name holding something like <b> is shown as typed
    // and not rendered as markup.
    heading_label->setTextFormat(Qt::PlainText);
    heading_label->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold; padding: 10px;"));
    layout->addWidget(heading_label);
    period_label = new QLabel(reports::drill_down_period_text(from_date, to_date));
    period_label->setTextFormat(Qt::PlainText);
    period_label->setStyleSheet(QStringLiteral("font-size: 12px; padding: 5px;"));
    layout->addWidget(period_label);

    table = new QTableView;
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->verticalHeader()->setVisible(false);
    layout->addWidget(table, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    close_button = new QPushButton(QStringLiteral("Close"));
    connect(close_button, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(close_button);
    layout->addLayout(buttons);
}

void DrillDownDialog::load_transactions()
{
    auto* lines = new DrillDownModel(reports::load_drill_down(db_, account_code, from_date, to_date, brought_forward),
                                     reports::home_report_symbol(db_), this);
    // The view takes the new model before the old one is deleted, so it never points at a deleted
    // model. On the first load the old pointer is null and the delete does nothing.
    table->setModel(lines);
    delete model;
    model = lines;
    QHeaderView* header = table->horizontalHeader();
    // Resize modes belong to sections, and the header has sections only once a model with columns
    // is set, so this follows setModel().
    for (int column = 0; column < kHeaders.size(); ++column)
        header->setSectionResizeMode(column, column == 2 ? QHeaderView::Stretch : QHeaderView::ResizeToContents);
}
