#pragma once

#include "services/reports/report_rows.h"

#include <QAbstractItemModel>
#include <QStyledItemDelegate>

#include <vector>

class QTreeView;

// Shows a report's row tree on a tree view: texts, colours and fonts of its cells, a tick box in
// column 0 for rows with a tick number, an account row's stored code under Qt::UserRole on
// column 1. Figures and the titles of their columns are right-aligned, so that the points line
// up. Many rows cost no widget each, so a large general ledger opens at once.
class ReportTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit ReportTreeModel(const QStringList& headers, QObject* parent = nullptr);

    // Replaces every row and the headers; the ticks start cleared.
    void set_tree(reports::ReportTree tree);
    const reports::ReportTree& tree() const { return tree_; }
    // The rows for the search, which marks rows hidden and expanded; apply_to shows the marks.
    reports::ReportTree& tree() { return tree_; }
    void apply_to(QTreeView* view) const;

    // The columns that hold a figure in any row, in order.
    QList<int> amount_columns() const { return amount_columns_; }

    // The row behind an index; null for an invalid one.
    const reports::ReportRow* row_at(const QModelIndex& index) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    // A tick box changed: its row number and its new state.
    void tick_changed(int tick, Qt::CheckState state);

private:
    struct Node {
        const reports::ReportRow* row;
        int parent;          // node index, -1 for a top-level row
        int row_in_parent;
        std::vector<int> children;
        Qt::CheckState check = Qt::Unchecked;
    };
    void _add_nodes(const std::vector<reports::ReportRow>& rows, int parent, std::vector<int>& siblings);
    void _apply(QTreeView* view, const std::vector<int>& nodes, const QModelIndex& parent) const;

    reports::ReportTree tree_;
    std::vector<Node> nodes_;
    std::vector<int> top_level_;
    QList<int> amount_columns_;
};

// Draws a check box in the middle of its cell and toggles it on a click there or on Space.
class CentredCheckDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

    // Where the box is drawn in a cell.
    static QRect check_rect(const QStyleOptionViewItem& option);
};
