#pragma once

#include <QHash>
#include <QList>
#include <QStringList>


class QHeaderView;
class QListView;
class QTableView;
class QTreeView;

// Every section follows its contents except `stretch`, the one free-text column, which takes the
// width left over; with too little room the view scrolls sideways rather than cut a column.
void fit_columns_with_stretch(QHeaderView* header, int stretch);

// How far a column of fit_columns_in_view gives way: down to its title, or no further than the
// lead of each of its texts, the part before what a text adds in brackets or after an arrow
// ("INV-00040" of "INV-00040 (EUR)", "Partially Paid" of "Partially Paid (Overdue) ← PO000012",
// "Electricity Bill" of "Electricity Bill  [Supplier: …]"),
// an e-mail address up to its "@" ("accounts@" of "accounts@example.com"), a code and its name up
// to eight letters of the name ("6000 - Trade Cr" of "6000 - Trade Creditors"), shown whole with
// an ellipsis after it: what the lead says is what its row is read by, what follows is said
// again elsewhere (the amounts' sign, the cell's colour) or in its tool tip. A column of buttons
// gives way by stacking them in two rows, its rows growing as high as the buttons then are.
enum class GivesWay { ToTitle, ToLead, ToTwoRows };

struct YieldingColumn {
    YieldingColumn(int column, GivesWay down_to = GivesWay::ToTitle) : column(column), down_to(down_to) {}
    int column;
    GivesWay down_to;
};

// Every column as wide as its contents and its title (and the header's minimum section size
// unless a `stretch` column takes the room left over; a column of buttons only as wide as its
// rows' buttons), all of them in sight: when together they need more room than the view has, the
// header's minimum gives way first, then the `yielding` text columns one after another in the
// order given, each as far as it may (see GivesWay; never below its title, the sort arrow's room
// counted on the sorted column only, where alone it shows) before the next gives anything. The
// columns not listed never give way: figures, dates, each row's buttons (listed only to stack),
// and a status (listed at most to its lead); list the names last. The `stretch` column, when given, takes the room left
// over (else the header's last section may). Columns of fixed size, or sized to their contents by
// the header, keep their own sizing. Sized again whenever the view changes width, font (a zoom)
// or sort column, the columns measured again only after a change of the rows, the titles, the
// font or the sort column (a change of width alone shares the room out again); call again after
// each fill.
void fit_columns_in_view(QTableView* table, const QList<YieldingColumn>& yielding, int stretch = -1);

// A column no row uses (a list's paper clips while no document has a file) takes no room beside
// the names: hidden while `used` is false. Whether any row uses it is the list's to know as it
// loads (one query, or its rows as they are read), never asked of the view's rows: a long list's
// are too many to read at every fill and search key. Call after each fill, before fitting the
// columns.
void hide_column_while_empty(QTableView* table, int column, bool used);

// The outer width a table needs to show every column at its contents and title, the columns of
// `given` at the widths given there: for a dialog to open wide enough for its grid, or a page to
// choose a layout where a table's names show whole.
int table_width_for_contents(const QTableView* table, const QHash<int, int>& given);

// The width a column of `table` needs to show each of `texts` whole in the table's font, as the
// table measures a cell: for texts of rows the table does not show now (a filtered list).
int column_width_for_texts(const QTableView* table, const QStringList& texts);

// The listed columns of a tree as wide as their widest cell in any row, the rows of closed
// branches included (a tree measures only the rows it shows), and never narrower than their
// titles. The user may still widen them.
void fit_tree_columns(QTreeView* tree, const QList<int>& columns);


// A short list shown whole: exactly as tall as its rows and at least as wide as its widest row,
// so it neither scrolls nor elides a name. Call again after refilling it.
void fit_list_to_contents(QListView* list);

// A short list whose items flow along its width row after row (left to right, wrapping) shown
// whole at `width`: exactly as tall as its rows of items there, and never narrower than its widest
// item. Call again after refilling it and when its width changes.
void fit_flowing_list_to_width(QListView* list, int width);
