#pragma once

#include "storage/sqlite_connection.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class QIODevice;
class QPagedPaintDevice;

// The frame the ledgers' A4 documents (invoices, bills, orders, notes, receipts) are written on:
// a page is rich text laid out for a PDF writer, A4 portrait with 15 mm margins (180 mm of usable
// width), so sizes are given in points and millimetres through `pt` and `mm`.
//
// How a ledger uses it:
// 1. A service of the ledger reads its document once into a model (texts, amounts, colours
//    checked, the logo from `load_logo`), with no window.
// 2. It renders the model as HTML from the pieces below: `header_band` (the `company_block` and
//    the `title` in two cells), `rule` under it, `band` for the blocks beside one another,
//    `paragraph` for lines, `spacer` for space and `item_table` for the lines. Every stored
//    text is escaped (`toHtmlEscaped`) by the caller; the pieces escape what they are given as
//    plain text (names, lines), not HTML arguments.
// 3. `write_html_pdf` paints that HTML to a device, the logo handed over under `logo_resource`;
//    `save_pdf` writes a file whole or not at all.
// The same HTML pieces are not meant for the on-screen previews, whose pages use pixel sizes.
namespace document_pdf {

// Stored text as the documents' rich text shows it.
inline QString escaped(const QString& value) { return value.toHtmlEscaped(); }

// A length in points or millimetres as the rich text's pixels, which the layout scales to the
// writer.
QString pt(double points);
QString mm(double millimetres);
// Vertical space of that many millimetres.
QString spacer(double millimetres);
// A paragraph without space above it.
QString paragraph(const QString& style, const QString& content);
// The lines of a stored text that hold more than blanks, trimmed.
QStringList non_blank_lines(const QString& value);

// A document's logo: the stored image bytes, else the existing file at `path` (an address is
// not fetched); null when neither loads.
QImage load_logo(const QByteArray& data, const QString& path);
// The name the pages' <img> use for the logo; `write_html_pdf` is given the image under it.
inline const QString logo_resource = QStringLiteral("document-logo");

// The company block of a header, every row aligned to `align` ("left" or "right"): the logo
// (when not null) fitted into 50 mm x 15 mm, the company name in 24 pt bold in `name_colour`,
// then each of `info_lines` in 10 pt grey (#7f8c8d). Name and lines are plain text.
QString company_block(const QString& name, const QStringList& info_lines, const QImage& logo,
                      const QString& name_colour, const QString& align);
// A document title ("INVOICE", "BILL") in 36 pt bold.
QString title(const QString& text, const QString& colour, const QString& align);
// A row of top-aligned cells across the 180 mm: each a width in millimetres and its HTML.
QString band(const QVector<QPair<double, QString>>& cells);
// The header: `first` and `second` cells of a band (company block and title, in either order).
inline QString header_band(double first_mm, const QString& first, double second_mm, const QString& second)
{
    return band({{first_mm, first}, {second_mm, second}});
}
// The coloured rule under a header: 3 mm of space, a bar 180 mm wide and 3 mm high, then
// `space_after` millimetres.
QString rule(const QString& colour, double space_after = 5);

// The items table of a document: a head row, one row per line and a total row, head and total
// on `colour` in white bold; the first `left_columns` columns left-aligned, the others right.
// Cells are HTML (the caller escapes stored text); the total row stands also without lines. The
// columns are sized by the print layout (table_layout.h): the table keeps to the 180 mm whatever
// a description's length, which wraps between its words.
struct ItemTable {
    QStringList headings;
    QVector<QStringList> rows;
    QString total_label = QStringLiteral("TOTAL:");  // in the last-but-one column
    QString total;                                   // in the last
    QString colour = QStringLiteral("#3498db");
    int left_columns = 2;
    double head_size = 11;  // points
    double body_size = 10;
    double total_size = 12;
    double head_padding = 10;  // points above and below
    double body_padding = 8;
    double total_padding = 10;
    bool grid = false;                // a 0.5 pt #ddd line around every cell
    bool shade_first_column = false;  // body cells of the first column on #f8f9fa
    QString body_rule = QStringLiteral("0.5pt");  // width of the line under each body row
};
QString item_table(const ItemTable& table);
// The cells of a stored document line (`account_code`, `description`, `quantity`, `unit_price`,
// `total`) as the items tables and the previews show them: texts escaped, both amounts after
// `symbol`.
QStringList item_cells(const Record& line, const QString& symbol);

// Writes `html` to `device` as an A4 PDF with 15 mm margins, paginated by table_pages.h;
// `images` are the resources its <img> elements name (null images are left out). Throws
// std::runtime_error when the PDF cannot be painted.
void write_html_pdf(const QString& html, const QString& title, const QHash<QString, QImage>& images,
                    QIODevice& device);
// The same pages painted on `device` (a printer).
void paint_html(const QString& html, const QHash<QString, QImage>& images, QPagedPaintDevice& device);
// Writes the file at `path` through `write` whole or not at all: a failure leaves an earlier file
// as it was. Throws std::runtime_error with the path and the reason.
void save_pdf(const QString& path, const std::function<void(QIODevice&)>& write);


}  // namespace document_pdf
