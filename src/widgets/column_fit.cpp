#include "widgets/column_fit.h"

#include "widgets/action_buttons_delegate.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QFont>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QListView>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyleOptionViewItem>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QTreeView>
#include <QVector>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>

void fit_columns_with_stretch(QHeaderView* header, int stretch)
{
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(stretch, QHeaderView::Stretch);
}

namespace {

// Where a text's lead ends: before the first part it adds in brackets or after an arrow, after
// an e-mail address's "@", or eight letters into the name after a code.
int lead_length(const QString& text)
{
    int end = text.size();
    for (const QString& mark :
         {QStringLiteral(" ("), QStringLiteral(" ["), QStringLiteral(" ← "), QStringLiteral(" → ")}) {
        const int at = text.indexOf(mark);
        if (at > 0)
            end = std::min(end, at);
    }
    const int at_sign = text.indexOf(QLatin1Char('@'));
    if (at_sign > 0 && !text.contains(QLatin1Char(' ')))
        end = std::min(end, at_sign + 1);
    // A code is one word before the dash: "Receipt RCP-00017 - …" is no code and its name.
    const QString named = QStringLiteral(" - ");
    const int name = text.indexOf(named);
    if (name > 0 && !text.left(name).contains(QLatin1Char(' ')))
        end = std::min(end, name + named.size() + 8);
    while (end > 0 && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return end;
}

ActionButtonsDelegate* buttons_of(const QTableView* table, int column)
{
    return qobject_cast<ActionButtonsDelegate*>(table->itemDelegateForColumn(column));
}

// The widths of a fit_columns_in_view table; kept on the table, it fits the columns again when
// the view changes width.
//
// What the columns need (their titles, contents and leads) is measured once for the widths the
// room gives and kept until something that changes it happens: a fill, a change of the rows or
// the titles, a font or style, the sorted column. A change of the view's width alone shares the
// room out again without measuring: a long list's measure reads a block of its rows (a bank
// register from its book) and takes many times as long as setting the widths, and a page that
// shows a list lays it out, and resizes it, more than once.
class ColumnsInView : public QObject {
public:
    static constexpr const char* kName = "columns_in_view";

    ColumnsInView(QTableView* table, QList<YieldingColumn> yielding, int stretch)
        : QObject(table),
          table_(table),
          yielding_(std::move(yielding)),
          stretch_(stretch),
          preferred_minimum_(table->horizontalHeader()->minimumSectionSize())
    {
        setObjectName(kName);
        table->viewport()->installEventFilter(this);
        // A zoom sets new fonts on the table and its header (the application's style sheet): the
        // widths are measured again, once both have them.
        table->installEventFilter(this);
        table->horizontalHeader()->installEventFilter(this);
        // The sorted column's title makes room for its arrow.
        connect(table->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this, [this] {
            measures_.reset();
            fit();
        });
    }

    // A fill: the columns are measured again.
    void set_columns(QList<YieldingColumn> yielding, int stretch)
    {
        yielding_ = std::move(yielding);
        stretch_ = stretch;
        measures_.reset();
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
        if (watched == table_->viewport()) {
            // A change of height leaves the widths as they are.
            const auto* resize = static_cast<const QResizeEvent*>(event);
            if (event->type() == QEvent::Resize && resize->size().width() != resize->oldSize().width())
                fit();
            return false;
        }
        switch (event->type()) {
        case QEvent::FontChange:
        case QEvent::StyleChange:
            measures_.reset();
            _fit_after_restyle();
            break;
        case QEvent::Show:
            // Restyled while hidden (a list on another tab): measured as it shows.
            if (watched == table_ && restyled_while_hidden_)
                _fit_after_restyle();
            break;
        default:
            break;
        }
        return false;
    }

private:
    // Later, when the table is shown: a restyle reaches the table, its header and its cells one
    // after another, and a hidden list is measured when it shows rather than at every zoom step.
    void _fit_after_restyle()
    {
        if (!table_->isVisible()) {
            restyled_while_hidden_ = true;
            return;
        }
        restyled_while_hidden_ = false;
        if (fit_queued_)
            return;
        fit_queued_ = true;
        QTimer::singleShot(0, this, [this] {
            fit_queued_ = false;
            fit();
        });
    }

    void _fit_once()
    {
        QHeaderView* header = table_->horizontalHeader();
        if (!table_->model())
            return;
        // QTableView hides the public measure of QAbstractItemView.
        const QAbstractItemView* view = table_;
        const int count = header->count();
        const bool stretches = stretch_ >= 0 && stretch_ < count && !header->isSectionHidden(stretch_);
        _watch_model();
        if (!measures_ || measures_->titles.size() != count)
            measures_ = Measures{_title_widths(), QVector<int>(count, -1), QVector<int>(count, -1)};
        const QVector<int>& titles = measures_->titles;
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
            // Buttons that may stack are measured in one row, however they stand now.
            int& contents = measures_->contents[column];
            if (contents < 0)
                contents = _stacks(column) ? buttons_of(table_, column)->width_in_rows(1) : view->sizeHintForColumn(column);
            needed[column] = std::max(contents, floors[column]);
            // A column of buttons is as wide as its buttons, whatever the room; where a stretch
            // column takes the room left over, no column is widened beyond its contents for it.
            const bool buttons = buttons_of(table_, column);
            roomy[column] = buttons || stretches ? needed[column] : std::max(needed[column], preferred_minimum_);
        }
        const int room = table_->viewport()->width();
        QVector<int> widths = roomy;
        int excess = _sum(roomy) - room;
        if (excess > 0) {
            // Short of room the header's minimum goes first, then the yielding columns' width.
            widths = needed;
            excess = _sum(needed) - room;
            if (excess > 0)
                excess = _give_way(widths, floors, excess);
        }
        if (excess < 0 && stretches)
            widths[stretch_] -= excess;
        _stack_buttons(widths, needed);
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

    // Whether `column` holds buttons listed to stack in two rows.
    bool _stacks(int column) const
    {
        if (!buttons_of(table_, column))
            return false;
        for (const YieldingColumn& yielding : yielding_) {
            if (yielding.column == column && yielding.down_to == GivesWay::ToTwoRows)
                return true;
        }
        return false;
    }

    // The buttons of a column narrower than their one row stack in two, the rows as high as they
    // then are; back in one row once there is room again.
    void _stack_buttons(const QVector<int>& widths, const QVector<int>& needed)
    {
        for (int column = 0; column < widths.size(); ++column) {
            if (!_stacks(column) || table_->horizontalHeader()->isSectionHidden(column))
                continue;
            ActionButtonsDelegate* buttons = buttons_of(table_, column);
            const int rows = widths[column] < needed[column] ? 2 : 1;
            if (buttons->rows() == rows)
                continue;
            buttons->set_rows(rows);
            table_->verticalHeader()->setDefaultSectionSize(
                buttons->sizeHint(QStyleOptionViewItem(), QModelIndex()).height());
            table_->viewport()->update();
        }
    }

    static int _sum(const QVector<int>& widths) { return std::accumulate(widths.cbegin(), widths.cend(), 0); }

    // The measures are forgotten whenever the table's model says its rows, their texts or the
    // titles changed.
    void _watch_model()
    {
        QAbstractItemModel* model = table_->model();
        if (model == watched_model_)
            return;
        if (watched_model_)
            disconnect(watched_model_, nullptr, this, nullptr);
        watched_model_ = model;
        measures_.reset();
        if (!model)
            return;
        const auto forget = [this] { measures_.reset(); };
        connect(model, &QAbstractItemModel::modelReset, this, forget);
        connect(model, &QAbstractItemModel::layoutChanged, this, forget);
        connect(model, &QAbstractItemModel::rowsInserted, this, forget);
        connect(model, &QAbstractItemModel::rowsRemoved, this, forget);
        connect(model, &QAbstractItemModel::columnsInserted, this, forget);
        connect(model, &QAbstractItemModel::columnsRemoved, this, forget);
        connect(model, &QAbstractItemModel::dataChanged, this, forget);
        connect(model, &QAbstractItemModel::headerDataChanged, this, forget);
    }

    static bool _keeps_own_size(const QHeaderView* header, int column)
    {
        const QHeaderView::ResizeMode mode = header->sectionResizeMode(column);
        return mode == QHeaderView::Fixed || mode == QHeaderView::ResizeToContents;
    }

    // The width a column needs to show the lead of each text whole, an ellipsis after a cut one.
    // Measured in as many rows as the table measures a column's contents in (the bound of the
    // header whose section it is, the horizontal one): a long list's texts are too many to
    // measure whenever the room runs short, and a list that reads its rows as they are shown
    // would read more of them.
    int _lead_width(int column) const
    {
        const QAbstractItemModel* model = table_->model();
        const int precision = table_->horizontalHeader()->resizeContentsPrecision();
        const int rows = precision > 0 ? std::min(precision, model->rowCount()) : model->rowCount();
        const QFont font = table_->font();
        // In fractions, as the cell lays its text out: a text a fraction wider than its room is cut.
        const QFontMetricsF metrics(font);
        qreal widest = 0;
        for (int row = 0; row < rows; ++row) {
            const QModelIndex cell = model->index(row, column);
            QString text = cell.data(Qt::DisplayRole).toString();
            const int lead = lead_length(text);
            if (lead < text.size())
                text = text.left(lead) + QChar(0x2026);
            const QVariant own = cell.data(Qt::FontRole);
            const qreal advance = own.isValid() ? QFontMetricsF(own.value<QFont>().resolve(font)).horizontalAdvance(text)
                                                : metrics.horizontalAdvance(text);
            widest = std::max(widest, advance);
        }
        // The room the style keeps about a cell's text, and the grid line.
        return static_cast<int>(std::ceil(widest)) + column_width_for_texts(table_, {QString()});
    }

    // Narrows the yielding columns by `excess` in all, one after another in the order given: each
    // gives way down to its floor (its title, or its leads) before the next gives anything. What
    // is left to give, below 0 where stacked buttons gave more than was asked.
    int _give_way(QVector<int>& widths, const QVector<int>& floors, int excess)
    {
        for (const YieldingColumn& yielding : yielding_) {
            const int column = yielding.column;
            if (excess <= 0)
                break;
            if (column < 0 || column >= widths.size() || widths[column] <= 0)
                continue;
            // Stacked buttons are as wide as their wider row: all of it given at once.
            if (yielding.down_to == GivesWay::ToTwoRows) {
                if (!_stacks(column))
                    continue;
                const int stacked = std::max(floors[column], buttons_of(table_, column)->width_in_rows(2));
                if (stacked < widths[column]) {
                    excess -= widths[column] - stacked;
                    widths[column] = stacked;
                }
                continue;
            }
            // The leads are measured only where the room runs short: a list that fits is not read.
            int floor = floors[column];
            if (yielding.down_to == GivesWay::ToLead) {
                int& leads = measures_->leads[column];
                if (leads < 0)
                    leads = _lead_width(column);
                floor = std::max(floor, leads);
            }
            const int given = std::min(excess, widths[column] - floor);
            if (given > 0) {
                widths[column] -= given;
                excess -= given;
            }
        }
        return excess;
    }

    QTableView* table_;
    QList<YieldingColumn> yielding_;
    int stretch_;
    // The header's minimum section size as the table was set up: kept wherever there is room.
    const int preferred_minimum_;
    // Each column's title, contents and leads (-1 until a fit needs them), as last measured;
    // none once something they depend on changed.
    struct Measures {
        QVector<int> titles;
        QVector<int> contents;
        QVector<int> leads;
    };
    std::optional<Measures> measures_;
    QPointer<QAbstractItemModel> watched_model_;
    bool fitting_ = false;
    bool again_ = false;
    bool fit_queued_ = false;
    bool restyled_while_hidden_ = false;
};

}  // namespace

void fit_columns_in_view(QTableView* table, const QList<YieldingColumn>& yielding, int stretch)
{
    auto* fitted = static_cast<ColumnsInView*>(
        table->findChild<QObject*>(QLatin1String(ColumnsInView::kName), Qt::FindDirectChildrenOnly));
    if (fitted)
        fitted->set_columns(yielding, stretch);
    else
        fitted = new ColumnsInView(table, yielding, stretch);
    fitted->fit();
}

void hide_column_while_empty(QTableView* table, int column, bool used)
{
    const QAbstractItemModel* model = table->model();
    if (!model || column < 0 || column >= model->columnCount())
        return;
    if (table->isColumnHidden(column) == used)
        table->setColumnHidden(column, !used);
}

int table_width_for_contents(const QTableView* table, const QHash<int, int>& given)
{
    const QHeaderView* header = table->horizontalHeader();
    // QTableView hides the public measure of QAbstractItemView.
    const QAbstractItemView* view = table;
    int width = 0;
    for (int column = 0; column < header->count(); ++column) {
        if (table->isColumnHidden(column))
            continue;
        width += given.contains(column)
                     ? given.value(column)
                     : std::max(view->sizeHintForColumn(column), header->sectionSizeHint(column));
    }
    if (table->verticalHeader()->isVisible())
        width += table->verticalHeader()->sizeHint().width();
    return width + 2 * table->frameWidth() + table->verticalScrollBar()->sizeHint().width();
}

int column_width_for_texts(const QTableView* table, const QStringList& texts)
{
    // A plain text cell as the item delegate sizes it, and the grid line the table adds.
    QStyleOptionViewItem option;
    option.initFrom(table);
    option.font = table->font();
    option.fontMetrics = QFontMetrics(option.font);
    option.features = QStyleOptionViewItem::HasDisplay;
    option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    option.rect = QRect();
    int width = 0;
    for (const QString& text : texts) {
        option.text = text;
        width = std::max(width,
                         table->style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), table).width());
    }
    return width + (table->showGrid() ? 1 : 0);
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

void fit_flowing_list_to_width(QListView* list, int width)
{
    const QAbstractItemModel* model = list->model();
    const int rows = model ? model->rowCount(list->rootIndex()) : 0;
    const int room = width - 2 * list->frameWidth();
    const int spacing = list->spacing();
    // The items laid out as the list lays them: along a row while they fit, then on the next.
    int x = spacing;
    int row_height = 0;
    int height = spacing;
    int widest = 0;
    for (int row = 0; row < rows; ++row) {
        const QSize item = list->sizeHintForIndex(model->index(row, list->modelColumn(), list->rootIndex()));
        widest = std::max(widest, item.width());
        if (x > spacing && x + item.width() > room) {
            height += row_height + spacing;
            x = spacing;
            row_height = 0;
        }
        x += item.width() + spacing;
        row_height = std::max(row_height, item.height());
    }
    if (rows > 0)
        height += row_height + spacing;
    list->setFixedHeight(rows > 0 ? height + 2 * list->frameWidth() : 0);
    list->setMinimumWidth(rows > 0 ? widest + 2 * (list->frameWidth() + spacing) : 0);
}
