/*
 * Shows a report's tree of rows to Qt's views through a flat list, nodes_, whose positions the
 * model indexes carry as their internal id. Each node points at its row inside tree_ and knows its
 * parent and children by number. Rows that still have make_children get nodes for their children
 * only when index() or apply_to reaches below them, so nodes_ can grow during const calls and
 * references into it must not be held across one. After set_tree, apply_to brings the rows' hidden
 * and expanded marks to the view. CentredCheckDelegate draws the ticks and toggles them through
 * setData, which emits tick_changed.
 */
#include "widgets/report_tree_model.h"

#include <QApplication>
#include <QBrush>
#include <QFont>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSet>
#include <QTreeView>

#include <algorithm>

using reports::ReportCell;
using reports::ReportRow;
using reports::ReportTree;

namespace {

// The rows made so far, at any depth: a year's general ledger made whole has some 150,000.
size_t made_rows(const std::vector<ReportRow>& rows)
{
    size_t count = rows.size();
    for (const ReportRow& row : rows) {
        // Stops at the same rows as _add_nodes, so the count is exactly the number of nodes
        // set_tree will add.
        if (!row.make_children)
            count += made_rows(row.children);
    }
    return count;
}

}  // namespace

ReportTreeModel::ReportTreeModel(const QStringList& headers, QObject* parent) : QAbstractItemModel(parent)
{
    // columnCount reads the headers, so a view has its columns before the first tree arrives.
    tree_.headers = headers;
}

// Replaces the whole report. Earlier indexes and the pointers from row_at end here, and every tick
// starts unchecked.
void ReportTreeModel::set_tree(ReportTree tree)
{
    beginResetModel();
    // The move comes before the nodes are built, because they keep the addresses of rows inside
    // tree_.
    tree_ = std::move(tree);
    nodes_.clear();
    nodes_.reserve(made_rows(tree_.rows));
    top_level_.clear();
    _add_nodes(tree_.rows, -1, top_level_);
    // The columns whose headers are right-aligned: those with a figure in at least one row made so
    // far. Rows still deferred are not searched.
    QSet<int> amounts;
    for (const Node& node : nodes_) {
        for (size_t column = 0; column < node.row->cells.size(); ++column) {
            if (node.row->cells[column].figure)
                amounts.insert(static_cast<int>(column));
        }
    }
    amount_columns_ = amounts.values();
    std::sort(amount_columns_.begin(), amount_columns_.end());
    endResetModel();
}

// Adds nodes depth first, a parent before its children, and lists their numbers in row order in
// `siblings`. Top rows A and D, with B and C under A, become 0, 3, 1 and 2: A's children are {1,
// 2} and the top level {0, 3}. `rows` must not be resized afterwards, as the nodes point into it.
void ReportTreeModel::_add_nodes(std::vector<ReportRow>& rows, int parent, std::vector<int>& siblings) const
{
    for (size_t i = 0; i < rows.size(); ++i) {
        const int node = static_cast<int>(nodes_.size());
        const bool deferred = static_cast<bool>(rows[i].make_children);
        nodes_.push_back({&rows[i], parent, static_cast<int>(i), {}, Qt::Unchecked, !deferred});
        siblings.push_back(node);
        if (deferred)
            continue;
        // Collected outside the node, since the recursion appends to nodes_ and may move it; the
        // node is then reached again by its number.
        std::vector<int> children;
        _add_nodes(rows[i].children, node, children);
        nodes_[static_cast<size_t>(node)].children = std::move(children);
    }
}

// Makes the children of a deferred row once. Their nodes go to the end of nodes_, so the numbers
// in existing indexes stay right. No insert signal is sent: rowCount has already announced
// child_count, and the children made have to match it.
void ReportTreeModel::_ensure_made(int node) const
{
    if (nodes_[static_cast<size_t>(node)].made)
        return;
    // Points into tree_, not into nodes_, so it stays good while nodes_ grows.
    ReportRow* row = nodes_[static_cast<size_t>(node)].row;
    reports::ensure_children(*row);
    std::vector<int> children;
    _add_nodes(row->children, node, children);
    // nodes_ may have grown: reached again by index.
    Node& made = nodes_[static_cast<size_t>(node)];
    made.children = std::move(children);
    made.made = true;
}

void ReportTreeModel::apply_to(QTreeView* view) const { _apply(view, -1, QModelIndex()); }

void ReportTreeModel::_apply(QTreeView* view, int parent_node, const QModelIndex& parent) const
{
    if (parent_node >= 0) {
        // Rows still deferred were never searched: nothing of theirs is hidden or expanded.
        if (nodes_[static_cast<size_t>(parent_node)].row->make_children)
            return;
        // Children can have been made outside the model since the nodes were built: make_children
        // is then gone, but their nodes are still to be added.
        _ensure_made(parent_node);
    }
    // A copy: nodes_ grows while the rows below are made.
    const std::vector<int> nodes = parent_node >= 0 ? nodes_[static_cast<size_t>(parent_node)].children : top_level_;
    for (size_t i = 0; i < nodes.size(); ++i) {
        const int node = nodes[i];
        const ReportRow* row = nodes_[static_cast<size_t>(node)].row;
        // Set for shown rows too, so a row hidden by an earlier call comes back.
        view->setRowHidden(static_cast<int>(i), parent, row->hidden);
        if (reports::child_count(*row) == 0)
            continue;
        const QModelIndex here = index(static_cast<int>(i), 0, parent);
        if (row->expanded)
            view->expand(here);
        // Goes on below collapsed rows as well, so their hidden rows are right when the user opens
        // them.
        _apply(view, node, here);
    }
}

// Null for an invalid index.
const ReportRow* ReportTreeModel::row_at(const QModelIndex& index) const
{
    return index.isValid() ? nodes_[static_cast<size_t>(index.internalId())].row : nullptr;
}

QModelIndex ReportTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    // Has to come before `siblings` is taken: making children may move nodes_ and leave the
    // reference dangling.
    if (parent.isValid())
        _ensure_made(static_cast<int>(parent.internalId()));
    const std::vector<int>& siblings =
        parent.isValid() ? nodes_[static_cast<size_t>(parent.internalId())].children : top_level_;
    if (row < 0 || row >= static_cast<int>(siblings.size()) || column < 0 || column >= columnCount())
        return QModelIndex();
    // The id is the node's number, the same for each column of the row.
    return createIndex(row, column, static_cast<quintptr>(siblings[static_cast<size_t>(row)]));
}

QModelIndex ReportTreeModel::parent(const QModelIndex& child) const
{
    if (!child.isValid())
        return QModelIndex();
    const int parent = nodes_[static_cast<size_t>(child.internalId())].parent;
    if (parent < 0)
        return QModelIndex();
    // Column 0, as rowCount gives children to that column only.
    return createIndex(nodes_[static_cast<size_t>(parent)].row_in_parent, 0, static_cast<quintptr>(parent));
}

int ReportTreeModel::rowCount(const QModelIndex& parent) const
{
    if (parent.column() > 0)
        return 0;
    if (!parent.isValid())
        return static_cast<int>(top_level_.size());
    const Node& node = nodes_[static_cast<size_t>(parent.internalId())];
    // A deferred row answers with its count without being made, so a view can mark it as
    // expandable at no great cost.
    return node.made ? static_cast<int>(node.children.size()) : reports::child_count(*node.row);
}

int ReportTreeModel::columnCount(const QModelIndex&) const { return tree_.headers.size(); }

QVariant ReportTreeModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const Node& node = nodes_[static_cast<size_t>(index.internalId())];
    // A negative `tick` means the row has no box.
    if (role == Qt::CheckStateRole)
        return index.column() == 0 && node.row->tick >= 0 ? QVariant(node.check) : QVariant();
    // The row's code is given on the code column alone, and only when there is one.
    if (role == Qt::UserRole)
        return index.column() == tree_.code_column && !node.row->code.isEmpty() ? QVariant(node.row->code) : QVariant();
    // A row may have fewer cells than there are headers; the rest stay blank.
    if (index.column() >= static_cast<int>(node.row->cells.size()))
        return QVariant();
    const ReportCell& cell = node.row->cells[static_cast<size_t>(index.column())];
    switch (role) {
    case Qt::DisplayRole: {
        // Amounts are formatted here, for the rows on screen only.
        const QString text = cell.shown_text();
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    case Qt::TextAlignmentRole:
        return cell.figure ? QVariant(static_cast<int>(Qt::AlignRight | Qt::AlignVCenter)) : QVariant();
    case Qt::ForegroundRole:
        return cell.foreground.isValid() ? QVariant(QBrush(cell.foreground.color())) : QVariant();
    case Qt::BackgroundRole:
        return cell.background.isValid() ? QVariant(QBrush(cell.background.color())) : QVariant();
    case Qt::FontRole: {
        if (!cell.bold && !cell.italic && !cell.smaller)
            return QVariant();
        // Only what the cell sets; the rest comes from the tree's own font.
        QFont font;
        if (cell.bold)
            font.setBold(true);
        if (cell.italic)
            font.setItalic(true);
        if (cell.smaller)
            font.setPixelSize(10);
        return font;
    }
    default:
        return QVariant();
    }
}

// Accepts only a check state, in column 0 of a row with a box. A change made by code emits
// tick_changed just as a click does.
bool ReportTreeModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::CheckStateRole || index.column() != 0)
        return false;
    Node& node = nodes_[static_cast<size_t>(index.internalId())];
    if (node.row->tick < 0)
        return false;
    // The state is kept in the node, not in the report's row.
    node.check = static_cast<Qt::CheckState>(value.toInt());
    emit dataChanged(index, index, {Qt::CheckStateRole});
    emit tick_changed(node.row->tick, node.check);
    return true;
}

Qt::ItemFlags ReportTreeModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == 0 && nodes_[static_cast<size_t>(index.internalId())].row->tick >= 0)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

QVariant ReportTreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < tree_.headers.size())
        return tree_.headers.at(section);
    if (orientation == Qt::Horizontal && role == Qt::TextAlignmentRole && amount_columns_.contains(section))
        return QVariant(static_cast<int>(Qt::AlignRight | Qt::AlignVCenter));
    return QVariant();
}

// Painting, size and clicks all use this rectangle, so the box reacts exactly where it is drawn. A
// cell 40 wide from x = 100 has its centre at 119, so a box 16 wide starts at 111.
QRect CentredCheckDelegate::check_rect(const QStyleOptionViewItem& option)
{
    const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    const int width = style->pixelMetric(QStyle::PM_IndicatorWidth, &option, option.widget);
    const int height = style->pixelMetric(QStyle::PM_IndicatorHeight, &option, option.widget);
    return QRect(option.rect.center().x() - width / 2, option.rect.center().y() - height / 2, width, height);
}

void CentredCheckDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QVariant state = index.data(Qt::CheckStateRole);
    if (!state.isValid()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    item.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    // Draws the cell's background and selection only; the box follows at its centred place, and a
    // text in the cell is not painted.
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &item, painter, option.widget);
    QStyleOptionViewItem box = option;
    box.rect = check_rect(option);
    // Both flags are cleared first so that exactly one is set; a partly checked state is drawn as
    // unchecked.
    box.state = (box.state & ~(QStyle::State_On | QStyle::State_Off)) |
                (state.toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off);
    style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, option.widget);
}

QSize CentredCheckDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (!index.data(Qt::CheckStateRole).isValid())
        return QStyledItemDelegate::sizeHint(option, index);
    const QRect box = check_rect(option);
    // Leaves 6 pixels on either side and 2 above and below: a 16 by 16 box asks for 28 by at least
    // 20.
    return QSize(box.width() + 12, std::max(box.height() + 4, QStyledItemDelegate::sizeHint(option, index).height()));
}

// Toggles on the release of the left button over the box, or on Space or Select. Returning true
// keeps the event from the view; false lets the view go on with it, such as selecting the row on a
// press beside the box.
bool CentredCheckDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                       const QModelIndex& index)
{
    if (!(index.flags() & Qt::ItemIsUserCheckable))
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    bool toggle = false;
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        toggle = mouse->button() == Qt::LeftButton && check_rect(option).contains(mouse->pos());
    } else if (event->type() == QEvent::MouseButtonDblClick || event->type() == QEvent::MouseButtonPress) {
        // The box takes its own clicks, so a double-click on it opens nothing.
        const auto* mouse = static_cast<QMouseEvent*>(event);
        return check_rect(option).contains(mouse->pos());
    } else if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        toggle = key == Qt::Key_Space || key == Qt::Key_Select;
    }
    if (!toggle)
        return false;
    const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    // A state other than Checked turns to Checked. The model stores it and tells its listeners.
    return model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}
