#include "documents/table_pages.h"

#include "documents/table_layout.h"

#include <QAbstractTextDocumentLayout>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>
#include <QUrl>

#include <algorithm>
#include <optional>
#include <stdexcept>

// The resolution Qt's text layout takes rich-text pixels at; exported by QtGui, though not
// declared in a public header.
Q_GUI_EXPORT int qt_defaultDpiY();

namespace {

// Lines of text that follow each other overlap by a rounding error of the layout (in device
// pixels): a cut there is no cut through a line. Pages are clipped a little inside their cuts.
constexpr double kTouching = 1.0;
// The property of a row's first cell that keeps the row with the one above it.
constexpr int kKeptWithAbove = QTextFormat::UserProperty + 1;
// The band under each page's content that holds "Page n of m", in points.
constexpr double kFooterPoints = 18.0;
constexpr double kFooterFontPoints = 8.0;

// Where a page may end, where the next one goes on, and the data table it carries on.
struct Cut {
    double end = 0.0;
    double next_top = 0.0;
    QTextTable* table = nullptr;
};

struct Page {
    double top = 0.0;
    double bottom = 0.0;
    QTextTable* header = nullptr;  // whose header rows open the page
};

// A grid line between rows: its centre and half its width.
struct Line {
    double centre;
    double half;
};

bool is_data_table(const QTextTable* table)
{
    return table && table->format().headerRowCount() >= 1 && table->rows() > table->format().headerRowCount();
}

QVector<QTextTable*> data_tables(QTextDocument& doc)
{
    QVector<QTextTable*> tables;
    for (QTextFrame* frame : doc.rootFrame()->childFrames()) {
        auto* table = qobject_cast<QTextTable*>(frame);
        if (table && table->format().headerRowCount() >= 1)
            tables << table;
    }
    return tables;
}

class Pager {
public:
    Pager(QTextDocument& doc, double to_device)
        : doc_(doc), layout_(doc.documentLayout()), to_device_(to_device)
    {
    }

    // The grid line above row r, from the row's first cell.
    Line line_above(QTextTable* table, int r) const
    {
        if (r >= table->rows())
            return Line{layout_->frameBoundingRect(table).bottom(), 0.0};
        const QTextTableFormat table_format = table->format();
        const QTextTableCell cell = table->cellAt(r, 0);
        const QTextTableCellFormat format = cell.format().toTableCellFormat();
        const double padding = format.hasProperty(QTextFormat::TableCellTopPadding) ? format.topPadding()
                                                                                    : table_format.cellPadding();
        const double border = format.hasProperty(QTextFormat::TableCellTopBorder) ? format.topBorder()
                                                                                  : table_format.border();
        const double text_top = layout_->blockBoundingRect(cell.firstCursorPosition().block()).top();
        return Line{text_top - (padding + border / 2) * to_device_, border / 2 * to_device_};
    }

    // The header rows with the grid lines above and below them.
    Page header_span(QTextTable* table) const
    {
        const Line above = line_above(table, 0);
        const Line below = line_above(table, table->format().headerRowCount());
        return Page{above.centre - above.half, below.centre + below.half, nullptr};
    }

    // Every place a page may end, top to bottom.
    QVector<Cut> cuts() const
    {
        QVector<Cut> cuts;
        for (QTextFrame::iterator it = doc_.rootFrame()->begin(); !it.atEnd(); ++it) {
            if (QTextFrame* frame = it.currentFrame()) {
                auto* table = qobject_cast<QTextTable*>(frame);
                if (is_data_table(table)) {
                    // Not before the first row under the header, nor before the last row.
                    const int header_rows = table->format().headerRowCount();
                    for (int r = header_rows + 1; r + 1 < table->rows(); ++r) {
                        const QTextTableCell first = table->cellAt(r, 0);
                        if (first.row() != r)
                            continue;  // inside a cell spanning rows
                        if (first.format().boolProperty(kKeptWithAbove))
                            continue;
                        const Line line = line_above(table, r);
                        cuts << Cut{line.centre + line.half, line.centre + line.half, table};
                    }
                }
                const double bottom = layout_->frameBoundingRect(frame).bottom();
                cuts << Cut{bottom, bottom, nullptr};
                continue;
            }
            const QTextBlock block = it.currentBlock();
            if (!block.isValid() || !block.layout())
                continue;
            const QRectF rect = layout_->blockBoundingRect(block);
            const QTextLayout* text = block.layout();
            for (int i = 1; i < text->lineCount(); ++i) {
                const double y = text->position().y() + text->lineAt(i).y();
                cuts << Cut{y, y, nullptr};
            }
            cuts << Cut{rect.bottom(), rect.bottom(), nullptr};
        }
        std::stable_sort(cuts.begin(), cuts.end(), [](const Cut& a, const Cut& b) { return a.end < b.end; });
        return cuts;
    }

    // A row of a data table taller than the page: the lowest point at or above `limit` where no
    // line of text of the row holding `limit` is cut in two. Nothing when `limit` is in no row.
    std::optional<Cut> cut_inside_row(double top, double limit) const
    {
        for (QTextTable* table : data_tables(doc_)) {
            const QRectF frame = layout_->frameBoundingRect(table);
            if (limit < frame.top() || limit > frame.bottom())
                continue;
            for (int r = table->format().headerRowCount(); r < table->rows(); ++r) {
                if (line_above(table, r + 1).centre <= limit)
                    continue;
                const double cut = cut_between_lines(table, r, limit);
                if (cut > top + kTouching)
                    return Cut{cut, cut, table};
                return std::nullopt;
            }
        }
        return std::nullopt;
    }

private:
    double cut_between_lines(QTextTable* table, int r, double limit) const
    {
        QVector<QPair<double, double>> lines;
        for (int c = 0; c < table->columns(); ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            for (QTextFrame::iterator it = cell.begin(); !it.atEnd(); ++it) {
                const QTextBlock block = it.currentBlock();
                if (!block.isValid() || !block.layout())
                    continue;
                const double top = block.layout()->position().y();
                const QTextLayout* text = block.layout();
                for (int i = 0; i < text->lineCount(); ++i) {
                    const QTextLine line = text->lineAt(i);
                    lines.append({top + line.y(), top + line.y() + line.height()});
                }
            }
        }
        double cut = limit;
        for (bool moved = true; moved;) {
            moved = false;
            for (const auto& line : lines) {
                if (line.first < cut - kTouching && cut + kTouching < line.second) {
                    cut = line.first;
                    moved = true;
                }
            }
        }
        return cut;
    }

    QTextDocument& doc_;
    QAbstractTextDocumentLayout* layout_;
    double to_device_;
};

QVector<Page> paginate(const Pager& pager, double doc_bottom, double page_height)
{
    const QVector<Cut> cuts = pager.cuts();
    QVector<Page> pages;
    double top = 0.0;
    QTextTable* carrying = nullptr;
    while (true) {
        double header = 0.0;
        if (carrying) {
            const Page span = pager.header_span(carrying);
            header = span.bottom - span.top;
        }
        const double limit = top + page_height - header;
        if (doc_bottom <= limit + kTouching) {
            pages << Page{top, doc_bottom, carrying};
            break;
        }
        std::optional<Cut> best;
        for (const Cut& cut : cuts) {
            if (cut.end > limit)
                break;
            if (cut.end > top + kTouching)
                best = cut;
        }
        if (best) {
            // When what follows the cut is taller than a page all the same (a row taller than a
            // page), it begins on this page rather than leave the page empty.
            const auto after = std::find_if(cuts.cbegin(), cuts.cend(), [&](const Cut& cut) { return cut.end > best->end; });
            double next_header = 0.0;
            if (best->table) {
                const Page span = pager.header_span(best->table);
                next_header = span.bottom - span.top;
            }
            if (after != cuts.cend() && after->end - best->next_top > page_height - next_header) {
                const std::optional<Cut> inside = pager.cut_inside_row(top, limit);
                if (inside && inside->end > best->end)
                    best = inside;
            }
        }
        if (!best)
            best = pager.cut_inside_row(top, limit);
        if (!best)
            best = Cut{limit, limit, nullptr};  // one line or picture taller than a page
        pages << Page{top, best->end, carrying};
        top = best->next_top;
        carrying = best->table;
        if (top >= doc_bottom - kTouching)
            break;
    }
    return pages;
}

// Paints the document from `top` to `bottom` at `at` on the page, all three in document pixels,
// which the painter shrinks by `scale` onto the device.
void draw_span(QPainter& painter, QTextDocument& doc, double scale, double width, double top, double bottom, double at)
{
    painter.save();
    painter.scale(scale, scale);
    painter.translate(0.0, at - top);
    const double inset = 2.0 * kTouching;
    doc.drawContents(&painter, QRectF(0.0, top + inset, width, bottom - top - 2.0 * inset));
    painter.restore();
}

}  // namespace

double layout_pixels_per_point() { return qt_defaultDpiY() / 72.0; }

void keep_with_row_above(QTextTable& table, int row)
{
    QTextTableCell cell = table.cellAt(row, 0);
    if (!cell.isValid())
        return;
    QTextCharFormat format = cell.format();
    format.setProperty(kKeptWithAbove, true);
    cell.setFormat(format);
}

QTextTable* last_table(QTextDocument& doc)
{
    QTextTable* found = nullptr;
    for (QTextFrame* frame : doc.rootFrame()->childFrames()) {
        if (auto* table = qobject_cast<QTextTable*>(frame))
            found = table;
    }
    return found;
}

void paint_html_pages(QPagedPaintDevice& device, const QString& html, const PageOptions& options)
{
    QTextDocument doc;
    doc.setUndoRedoEnabled(false);
    doc.setDocumentMargin(0);
    doc.setDefaultFont(print_layout::font(10));
    for (auto image = options.images.cbegin(); image != options.images.cend(); ++image) {
        if (!image.value().isNull())
            doc.addResource(QTextDocument::ImageResource, QUrl(image.key()), image.value());
    }
    // Laid out for the device, or the text comes out at the screen's scale.
    doc.documentLayout()->setPaintDevice(&device);
    doc.setHtml(html);
    if (options.finish) {
        // One edit block: the layout follows the changes once, not cell by cell.
        QTextCursor edit(&doc);
        edit.beginEditBlock();
        options.finish(doc);
        edit.endEditBlock();
    }

    const QVector<QTextTable*> tables = data_tables(doc);
    if (options.may_turn && device.pageLayout().orientation() == QPageLayout::Portrait) {
        double widest = 0.0;
        for (QTextTable* table : tables)
            widest = std::max(widest, print_layout::minimum_width(*table, device));
        if (widest > device.width())
            device.setPageOrientation(QPageLayout::Landscape);
    }
    doc.setTextWidth(device.width());
    for (QTextTable* table : tables)
        print_layout::fit_columns(*table, device, device.width());

    // Content wider than the device is shrunk onto it, never clipped: fixed widths (a document's
    // 180 mm, in whole pixels of the screen) can come out wider than the printable width, which Qt
    // rounds to whole points, and an unbreakable word widens its table.
    const QSizeF content = doc.documentLayout()->documentSize();
    const double width = std::max<double>(device.width(), content.width());
    const double scale = device.width() / width;

    const double to_device = device.logicalDpiY() / static_cast<double>(qt_defaultDpiY());
    const double footer = kFooterPoints * device.logicalDpiY() / 72.0;
    const Pager pager(doc, to_device);
    const QVector<Page> pages = paginate(pager, content.height(), (device.height() - footer) / scale);

    QPainter painter;
    if (!painter.begin(&device))
        throw std::runtime_error("The document could not be started on its output.");
    for (int p = 0; p < pages.size(); ++p) {
        if (p > 0 && !device.newPage())
            throw std::runtime_error("The document could not be continued on a new page.");
        const Page& page = pages.at(p);
        double at = 0.0;
        if (page.header) {
            const Page header = pager.header_span(page.header);
            draw_span(painter, doc, scale, width, header.top, header.bottom, 0.0);
            at = header.bottom - header.top;
        }
        draw_span(painter, doc, scale, width, page.top, page.bottom, at);
        painter.save();
        painter.setFont(print_layout::font(kFooterFontPoints));
        painter.setPen(QColor(0x7f, 0x8c, 0x8d));
        painter.drawText(QRectF(0.0, device.height() - footer, device.width(), footer),
                         Qt::AlignHCenter | Qt::AlignBottom,
                         QStringLiteral("Page %1 of %2").arg(p + 1).arg(pages.size()));
        painter.restore();
    }
    if (!painter.end())
        throw std::runtime_error("The document could not be finished on its output.");
}
