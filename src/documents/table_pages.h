#pragma once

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

// Paints `html`, a document whose content ends in one long table, on as many pages as it needs.
// The document is laid out once as one long page and cut between rows: no row is split across
// two pages, every page's part of the table keeps its grid lines, and the columns stay the same
// on every page. (Qt's own pagination carries a row's last lines over to the next page, or
// stretches a row down to the margin.) `finish` may adjust formats after the HTML is set.
// Throws std::runtime_error when the device cannot be painted on.
void paint_table_pages(QPagedPaintDevice& device, const QString& html,
                       const std::function<void(QTextDocument&)>& finish = {});
