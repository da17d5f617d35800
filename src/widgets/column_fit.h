#pragma once

#include <QList>


class QHeaderView;
class QListView;
class QTableView;
class QTreeView;

// Every section follows its contents except `stretch`, the one free-text column, which takes the
// width left over; with too little room the view scrolls sideways rather than cut a column.
void fit_columns_with_stretch(QHeaderView* header, int stretch);

// Every column as wide as its contents and its title (and the header's minimum section size), all
// of them in sight: when together they need more room than the view has, the header's minimum
// gives way first, then the `yielding` text columns, the widest first and never below their
// titles (the sort arrow's room counted on the sorted column only, where alone it shows), so that
// figures and each row's buttons keep their whole width. The `stretch` column, when given, takes
// the room left over (else the header's last section may). Columns of fixed size, or sized to
// their contents by the header, keep their own sizing. Sized again whenever the view changes
// width or its sort column; call again after each fill.
void fit_columns_in_view(QTableView* table, const QList<int>& yielding, int stretch = -1);

// The outer width a table needs to show every column at its contents and the `stretch` column
// at `stretch_width`, for a dialog to open wide enough for its grid.
int table_width_for_contents(const QTableView* table, int stretch, int stretch_width);

// The listed columns of a tree as wide as their widest cell in any row, the rows of closed
// branches included (a tree measures only the rows it shows), and never narrower than their
// titles. The user may still widen them.
void fit_tree_columns(QTreeView* tree, const QList<int>& columns);


// A short list shown whole: exactly as tall as its rows and at least as wide as its widest row,
// so it neither scrolls nor elides a name. Call again after refilling it.
void fit_list_to_contents(QListView* list);
