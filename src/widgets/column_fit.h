#pragma once

#include <QList>

#include <initializer_list>

class QHeaderView;
class QListView;
class QTableView;
class QTreeView;

// Columns that always show their whole contents: each listed section follows the widest of its
// cells (cell widgets included) and its title, so a number, a name or a figure is never cut.
void fit_columns_to_contents(QHeaderView* header, std::initializer_list<int> sections);

// Every section follows its contents except `stretch`, the one free-text column, which takes the
// width left over; with too little room the view scrolls sideways rather than cut a column.
void fit_columns_with_stretch(QHeaderView* header, int stretch);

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
