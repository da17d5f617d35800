#pragma once

#include <QHash>
#include <QImage>
#include <QString>

#include <functional>

class QPagedPaintDevice;
class QTextDocument;
class QTextTable;

// Rich-text lengths other than font sizes (margins, paddings, widths, borders) are pixels of the
// screen, which the layout scales to the paint device: this many of them make a point.
double layout_pixels_per_point();

// The last table at the top level of the document, or null.
QTextTable* last_table(QTextDocument& doc);

// Keeps `row` of a data table (counted from its first row, header rows included) on the page of
// the row above it: no page ends between the two.
void keep_with_row_above(QTextTable& table, int row);

struct PageOptions {
    // Resources the HTML's <img> elements name; null images are left out.
    QHash<QString, QImage> images;
    // Adjusts formats after the HTML is set and before the layout.
    std::function<void(QTextDocument&)> finish;
    // A table too wide for a portrait page turns the pages to landscape.
    bool may_turn = false;
};

// Paints `html` in the print font on as many pages as it needs. Its data tables (tables with
// header rows) get the one table layout of table_layout.h. The document is laid out once as one
// long page and cut: between the rows of a data table, which are never split unless taller than
// a page (then between their lines of text), and whose last row (a total) never stands alone on
// a page; between the lines of paragraphs; after other tables, which stay whole. A page that
// carries on a data table begins with its header rows, and every page ends in "Page n of m".
// Content wider than the printable width is shrunk onto it, never clipped.
// (Qt's own pagination carries a row's last lines over to the next page, or stretches a row down
// to the margin.) Throws std::runtime_error when the device cannot be painted on.
void paint_html_pages(QPagedPaintDevice& device, const QString& html, const PageOptions& options = {});
