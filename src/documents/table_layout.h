#pragma once

#include <QFont>
#include <QString>
#include <QStringList>
#include <QVector>

class QPaintDevice;
class QTextTable;

// The one table layout of every PDF and print, and the one font they are set in.
//
// A table is a data table when it has header rows (`<thead>` in the HTML, or
// QTextTableFormat::setHeaderRowCount). Its columns are sized from their content, measured with
// the fonts the cells are set in on the device they are painted on:
// - a column whose header is right-aligned (amounts), or whose cells are single words (dates,
//   codes, document numbers), is never broken: it is as wide as its widest cell;
// - the other columns (descriptions, names) wrap at word boundaries and share the free width;
// - headers wrap between their words, never inside one.
// When even the unbreakable columns are wider than the page, the table's fonts are made smaller
// until they fit. table_pages.h cuts such a table between rows and repeats its header rows.
namespace print_layout {

// Liberation Sans (Debian's fonts-liberation2, which the install script and the package name),
// then the faces with the same metrics that stand in for it elsewhere.
QStringList font_families();
// The same list for a CSS font-family.
QString font_css();
// The print font in that size.
QFont font(double points, bool bold = false);

// A figure as the program prints one: an optional sign and currency, digits with thousands
// separators and decimals ("£1,234.50", "-£2,501.19", "£-40.50", "1234.56", "$0.00").
bool is_amount_text(const QString& text);
// The columns whose cells are all amounts, or nothing ("", "N/A", "-"), with at least one amount.
QVector<bool> amount_columns(const QVector<QStringList>& rows, int columns);

// The narrowest the table can be on `device` without breaking an unbreakable cell or a word, in
// device pixels (paddings and grid included).
double minimum_width(QTextTable& table, QPaintDevice& device);

// Sizes the columns of a data table to fill `width` device pixels, as above.
void fit_columns(QTextTable& table, QPaintDevice& device, double width);

}  // namespace print_layout
