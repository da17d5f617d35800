#include "widgets/column_fit.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QHeaderView>
#include <QListView>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QTreeView>
#include <QVector>

#include <algorithm>
#include <numeric>

void fit_columns_with_stretch(QHeaderView* header, int stretch)
{
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(stretch, QHeaderView::Stretch);
}

namespace {

// The widths of a fit_columns_in_view table; kept on the table, it fits the columns again when
// the view changes width.
class ColumnsInView : public QObject {
public:
    static constexpr const char* kName = "columns_in_view";

    ColumnsInView(QTableView* table, QList<int> yielding, int stretch)
        : QObject(table),
          table_(table),
          yielding_(std::move(yielding)),
          stretch_(stretch),
          preferred_minimum_(table->horizontalHeader()->minimumSectionSize())
    {
        setObjectName(kName);
        table->viewport()->installEventFilter(this);
        // The sorted column's title makes room for its arrow.
        connect(table->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this, [this] { fit(); });
    }

    void set_columns(QList<int> yielding, int stretch)
    {
        yielding_ = std::move(yielding);
        stretch_ = stretch;
    }

    void fit()
    {
        // Setting widths may show or hide a scroll bar, which resizes the viewport: fit once more
        // then, rather than from inside this pass.
        if (fitting_) {
            again_ = true;
            return;
        }
        fitting_ = true;
        for (int pass = 0; pass < 3; ++pass) {
            again_ = false;
            _fit_once();
            if (!again_)
                break;
        }
        fitting_ = false;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == table_->viewport() && event->type() == QEvent::Resize)
            fit();
        return false;
    }

private:
    void _fit_once()
    {
        QHeaderView* header = table_->horizontalHeader();
        if (!table_->model())
            return;
        // QTableView hides the public measure of QAbstractItemView.
        const QAbstractItemView* view = table_;
        const int count = header->count();
        const QVector<int> titles = _title_widths();
        // Each column's contents and title; the header's own minimum on top where there is room
        // for it.
        QVector<int> needed(count, 0);
        QVector<int> floors(count, 0);
        QVector<int> roomy(count, 0);
        for (int column = 0; column < count; ++column) {
            if (header->isSectionHidden(column))
                continue;
            if (_keeps_own_size(header, column)) {
                needed[column] = roomy[column] = header->sectionSize(column);
                continue;
            }
            floors[column] = titles[column];
            needed[column] = std::max(view->sizeHintForColumn(column), floors[column]);
            roomy[column] = std::max(needed[column], preferred_minimum_);
        }
        const int room = table_->viewport()->width();
        QVector<int> widths = roomy;
        int excess = _sum(roomy) - room;
        if (excess > 0) {
            // Short of room the header's minimum goes first, then the yielding columns' width.
            widths = needed;
            excess = _sum(needed) - room;
            if (excess > 0)
                _give_way(widths, floors, excess);
        }
        if (excess < 0 && stretch_ >= 0 && stretch_ < count && !header->isSectionHidden(stretch_))
            widths[stretch_] -= excess;
        // The header never sets a section narrower than its minimum, and widens every narrower one
        // when its minimum rises.
        int narrowest = preferred_minimum_;
        for (int column = 0; column < count; ++column) {
            if (!header->isSectionHidden(column))
                narrowest = std::min(narrowest, widths[column]);
        }
        header->setMinimumSectionSize(narrowest);
        for (int column = 0; column < count; ++column) {
            if (header->isSectionHidden(column) || _keeps_own_size(header, column))
                continue;
            header->setSectionResizeMode(column, QHeaderView::Interactive);
            if (header->sectionSize(column) != widths[column])
                header->resizeSection(column, widths[column]);
        }
    }

    // What each title needs. The sort arrow shows on one column at a time, so only that column
    // keeps room for it; and a size hint is never below the header's minimum, so it is measured
    // without one.
    QVector<int> _title_widths() const
    {
        QHeaderView* header = table_->horizontalHeader();
        header->setMinimumSectionSize(1);
        const bool arrows = header->isSortIndicatorShown();
        if (arrows)
            header->setSortIndicatorShown(false);
        QVector<int> titles(header->count(), 0);
        for (int column = 0; column < header->count(); ++column)
            titles[column] = header->sectionSizeHint(column);
        if (arrows) {
            header->setSortIndicatorShown(true);
            const int sorted = header->sortIndicatorSection();
            if (sorted >= 0 && sorted < titles.size())
                titles[sorted] = header->sectionSizeHint(sorted);
        }
        return titles;
    }

    static int _sum(const QVector<int>& widths) { return std::accumulate(widths.cbegin(), widths.cend(), 0); }

    static bool _keeps_own_size(const QHeaderView* header, int column)
    {
        const QHeaderView::ResizeMode mode = header->sectionResizeMode(column);
        return mode == QHeaderView::Fixed || mode == QHeaderView::ResizeToContents;
    }

    // Narrows the yielding columns by `excess` in all, the widest first: each keeps the smaller
    // of its width and one common cap, and never less than its floor.
    void _give_way(QVector<int>& widths, const QVector<int>& floors, int excess) const
    {
        auto given_up = [&](int cap) {
            int sum = 0;
            for (const int column : yielding_) {
                if (column >= 0 && column < widths.size() && widths[column] > 0)
                    sum += widths[column] - std::max(floors[column], std::min(widths[column], cap));
            }
            return sum;
        };
        int low = 0;
        int high = *std::max_element(widths.cbegin(), widths.cend());
        // The largest cap that still frees the room; 0 (every yielding column at its floor) when
        // none does.
        while (low < high) {
            const int middle = (low + high + 1) / 2;
            if (given_up(middle) >= excess)
                low = middle;
            else
                high = middle - 1;
        }
        for (const int column : yielding_) {
            if (column >= 0 && column < widths.size() && widths[column] > 0)
                widths[column] = std::max(floors[column], std::min(widths[column], low));
        }
    }

    QTableView* table_;
    QList<int> yielding_;
    int stretch_;
    // The header's minimum section size as the table was set up: kept wherever there is room.
    const int preferred_minimum_;
    bool fitting_ = false;
    bool again_ = false;
};

}  // namespace

void fit_columns_in_view(QTableView* table, const QList<int>& yielding, int stretch)
{
    auto* fitted = static_cast<ColumnsInView*>(
        table->findChild<QObject*>(QLatin1String(ColumnsInView::kName), Qt::FindDirectChildrenOnly));
    if (fitted)
        fitted->set_columns(yielding, stretch);
    else
        fitted = new ColumnsInView(table, yielding, stretch);
    fitted->fit();
}

int table_width_for_contents(const QTableView* table, int stretch, int stretch_width)
{
    const QHeaderView* header = table->horizontalHeader();
    // QTableView hides the public measure of QAbstractItemView.
    const QAbstractItemView* view = table;
    int width = 0;
    for (int column = 0; column < header->count(); ++column) {
        if (table->isColumnHidden(column))
            continue;
        width += column == stretch ? stretch_width
                                   : std::max(view->sizeHintForColumn(column), header->sectionSizeHint(column));
    }
    if (table->verticalHeader()->isVisible())
        width += table->verticalHeader()->sizeHint().width();
    return width + 2 * table->frameWidth() + table->verticalScrollBar()->sizeHint().width();
}

namespace {

int widest_in(const QTreeView* tree, const QModelIndex& parent, int column)
{
    const QAbstractItemModel* model = tree->model();
    int widest = 0;
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex cell = model->index(row, column, parent);
        widest = std::max(widest, tree->sizeHintForIndex(cell).width());
        const QModelIndex first = model->index(row, 0, parent);
        if (model->hasChildren(first))
            widest = std::max(widest, widest_in(tree, first, column));
    }
    return widest;
}

}  // namespace

void fit_tree_columns(QTreeView* tree, const QList<int>& columns)
{
    if (!tree->model())
        return;
    for (const int column : columns) {
        if (column <= 0 || column >= tree->model()->columnCount())
            continue;  // the first column also holds the branch indentation: not measured here
        // A header margin either side keeps neighbouring figures apart.
        const int gap = 2 * tree->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, tree);
        const int width =
            std::max(widest_in(tree, QModelIndex(), column) + gap, tree->header()->sectionSizeHint(column));
        tree->setColumnWidth(column, width);
    }
}

void fit_list_to_contents(QListView* list)
{
    const int rows = list->model() ? list->model()->rowCount(list->rootIndex()) : 0;
    int height = 0;
    if (rows > 0) {
        int row_height = list->sizeHintForRow(0);
        if (row_height <= 0)
            row_height = 30;
        height = row_height * rows + 10;
    }
    list->setFixedHeight(height);
    list->setMinimumWidth(rows > 0 ? list->sizeHintForColumn(0) + 2 * list->frameWidth() : 0);
}
