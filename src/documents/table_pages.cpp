#include "documents/table_pages.h"

#include <QAbstractTextDocumentLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>

#include <stdexcept>

// The resolution Qt's text layout takes rich-text pixels at; exported by QtGui, though not
// declared in a public header.
Q_GUI_EXPORT int qt_defaultDpiY();

namespace {

// Lines of text that follow each other overlap by a rounding error of the layout (in device
// pixels): a cut there is no cut through a line. Pages are clipped a little inside their cuts.
constexpr double kTouching = 1.0;

struct PageSpan {
    double top = 0.0;
    double bottom = 0.0;
};

// The lowest point at or above `limit` where no line of text of row `r` is cut in two.
double _cut_between_lines(QTextDocument& doc, QTextTable* table, int r, double limit)
{
    QAbstractTextDocumentLayout* layout = doc.documentLayout();
    QVector<QPair<double, double>> lines;
    for (int c = 0; c < table->columns(); ++c) {
        const QTextTableCell cell = table->cellAt(r, c);
        for (QTextFrame::iterator it = cell.begin(); !it.atEnd(); ++it) {
            const QTextBlock block = it.currentBlock();
            if (!block.isValid() || !block.layout())
                continue;
            const double top = layout->blockBoundingRect(block).top();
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

// The spans of the laid-out document that go on each page, cut on the grid lines between rows.
QVector<PageSpan> _page_spans(QTextDocument& doc, double page_height, double to_device)
{
    QAbstractTextDocumentLayout* layout = doc.documentLayout();
    const double doc_bottom = layout->documentSize().height();
    QTextTable* table = last_table(doc);
    if (!table || table->rows() < 2)
        return {PageSpan{0.0, doc_bottom}};

    // The grid line above row r: its centre and half its width, from the row's first cell.
    const QTextTableFormat table_format = table->format();
    struct Line {
        double centre;
        double half;
    };
    auto line_above = [&](int r) {
        const QTextTableCell cell = table->cellAt(r, 0);
        const QTextTableCellFormat format = cell.format().toTableCellFormat();
        const double padding = format.hasProperty(QTextFormat::TableCellTopPadding)
                                   ? format.topPadding() : table_format.cellPadding();
        const double border = format.hasProperty(QTextFormat::TableCellTopBorder)
                                  ? format.topBorder() : table_format.border();
        const double text_top = layout->blockBoundingRect(cell.firstCursorPosition().block()).top();
        return Line{text_top - (padding + border / 2) * to_device, border / 2 * to_device};
    };
    const QRectF frame = layout->frameBoundingRect(table);
    auto line_below = [&](int r) {
        return r + 1 < table->rows() ? line_above(r + 1) : Line{frame.bottom(), 0.0};
    };

    // Row 0 is the header row: it stays on the first page with what comes before the table.
    QVector<PageSpan> spans{PageSpan{0.0, 0.0}};
    bool page_has_rows = false;
    for (int r = 1; r < table->rows(); ++r) {
        const Line below = line_below(r);
        const double row_end = below.centre + below.half;
        if (page_has_rows && row_end - spans.last().top > page_height) {
            const Line above = line_above(r);
            spans.last().bottom = above.centre + above.half;
            spans.append(PageSpan{above.centre - above.half, 0.0});
        }
        // A row taller than a page is cut between its lines of text. (Qt still paints the line
        // above such a cut once more, clipped away in the next page's top margin, where text
        // extraction may find it.)
        while (row_end - spans.last().top > page_height) {
            const double cut = _cut_between_lines(doc, table, r, spans.last().top + page_height);
            if (cut <= spans.last().top)
                break;  // one line taller than a page: nothing better to do
            spans.last().bottom = cut;
            spans.append(PageSpan{cut, 0.0});
        }
        page_has_rows = true;
        spans.last().bottom = row_end;
    }
    spans.last().bottom = doc_bottom;
    return spans;
}

}  // namespace

double layout_pixels_per_point() { return qt_defaultDpiY() / 72.0; }

QTextTable* last_table(QTextDocument& doc)
{
    QTextTable* found = nullptr;
    for (QTextFrame* frame : doc.rootFrame()->childFrames()) {
        if (auto* table = qobject_cast<QTextTable*>(frame))
            found = table;
    }
    return found;
}

void paint_table_pages(QPagedPaintDevice& device, const QString& html,
                       const std::function<void(QTextDocument&)>& finish)
{
    QTextDocument doc;
    doc.setUndoRedoEnabled(false);
    doc.setDocumentMargin(0);
    doc.setHtml(html);
    if (finish)
        finish(doc);
    // Laid out for the device, or the text comes out at the screen's scale.
    doc.documentLayout()->setPaintDevice(&device);
    doc.setTextWidth(device.width());

    const double to_device = device.logicalDpiY() / static_cast<double>(qt_defaultDpiY());
    const QVector<PageSpan> spans = _page_spans(doc, device.height(), to_device);

    QPainter painter;
    if (!painter.begin(&device))
        throw std::runtime_error("The document could not be started on its output.");
    for (int p = 0; p < spans.size(); ++p) {
        if (p > 0 && !device.newPage())
            throw std::runtime_error("The document could not be continued on a new page.");
        const PageSpan& span = spans.at(p);
        painter.save();
        painter.translate(0.0, -span.top);
        const double inset = 2.0 * kTouching;
        doc.drawContents(&painter, QRectF(0.0, span.top + inset, device.width(),
                                          span.bottom - span.top - 2.0 * inset));
        painter.restore();
    }
    if (!painter.end())
        throw std::runtime_error("The document could not be finished on its output.");
}
