/*
 * Measures the text in a table's cells and sets fixed column widths from it, shrinking the fonts
 * when the narrowest widths do not fit. Cell sizes are gathered into needs per column, the needs
 * become a minimum and a preferred width, and the room is shared out between those two. Measuring
 * is done in device pixels while table formats hold layout pixels, so lengths are converted on the
 * way in and out. Widths are first set from estimated paddings and grid lines, then once more if
 * the finished layout shows different figures.
 */
#include "documents/table_layout.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QHash>
#include <QPaintDevice>
#include <QRegularExpression>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <algorithm>

// The resolution Qt's text layout takes rich-text pixels at; exported by QtGui, though not
// declared in a public header.
Q_GUI_EXPORT int qt_defaultDpiX();

namespace print_layout {

namespace {

// No font of a shrunk table goes below this many points.
constexpr double kSmallestPoints = 5.0;
// Room left beside every column's widest text, in points.
constexpr double kSlackPoints = 1.5;
// An unbreakable cell wider than this share of the table's room may break after all.
constexpr double kLongestUnbreakable = 0.4;

// Device pixels per layout pixel: a 1200 dpi device over a 96 dpi layout gives 12.5. Lengths read
// from formats are multiplied by it; widths written to formats are divided by it.
double device_scale(QPaintDevice& device) { return device.logicalDpiX() / static_cast<double>(qt_defaultDpiX()); }

// One set of metrics per distinct font, taken for the device so that widths match what is painted
// there. The device is held by reference and must outlive the cache.
class MetricsCache {
public:
    explicit MetricsCache(QPaintDevice& device) : device_(device) {}

    // The reference points into the hash, where a later insertion may move the entries, so use it
    // before asking for another font.
    const QFontMetricsF& of(const QFont& font)
    {
        const QString key = font.key();
        auto found = cache_.find(key);
        if (found == cache_.end())
            found = cache_.insert(key, QFontMetricsF(font, &device_));
        return found.value();
    }

private:
    QPaintDevice& device_;
    QHash<QString, QFontMetricsF> cache_;
};

// A cell's text measured in device pixels: its widest line and its widest word.
struct CellSize {
    // Each paragraph counts as one unwrapped line.
    double full = 0.0;
    double word = 0.0;
    // Set by white space anywhere in the text; an empty cell leaves it false.
    bool spaced = false;
};

CellSize measure_cell(const QTextTableCell& cell, const QFont& base, MetricsCache& metrics)
{
    CellSize size;
    for (QTextFrame::iterator it = cell.begin(); !it.atEnd(); ++it) {
        const QTextBlock block = it.currentBlock();
        // A nested frame has no block at this step, so it adds nothing to the cell's size.
        if (!block.isValid())
            continue;
        double line = 0.0;
        double word = 0.0;
        for (QTextBlock::iterator f = block.begin(); !f.atEnd(); ++f) {
            const QTextFragment fragment = f.fragment();
            if (!fragment.isValid())
                continue;
            // The fragment's font carries just the attributes its format sets; resolving against
            // the document's default font fills in the rest.
            const QFontMetricsF& m = metrics.of(fragment.charFormat().font().resolve(base));
            const QString text = fragment.text();
            line += m.horizontalAdvance(text);
            // A word may run on from one fragment into the next (a bold part of it).
            int start = 0;
            // Runs one step past the end so that the last piece is added without resetting the
            // word. For "Inv" followed by a bold "oice 7", the word grows from "Inv" to "Invoice",
            // each part in its own font, and starts again at the space.
            for (int i = 0; i <= text.size(); ++i) {
                if (i < text.size() && !text.at(i).isSpace())
                    continue;
                if (i > start) {
                    word += m.horizontalAdvance(text.mid(start, i - start));
                    size.word = std::max(size.word, word);
                }
                if (i < text.size()) {
                    word = 0.0;
                    size.spaced = true;
                }
                start = i + 1;
            }
        }
        size.full = std::max(size.full, line);
    }
    return size;
}

// The widest word and line of one column, header and body apart, because a header may wrap where
// the body may not.
struct ColumnNeed {
    double head_word = 0.0;
    double head_full = 0.0;
    double body_word = 0.0;
    double body_full = 0.0;
    bool body_spaced = false;
    bool amounts = false;  // the header is right-aligned

    // A column with no text in its body counts as unbreakable too, with a body width of zero.
    bool unbreakable() const { return amounts || !body_spaced; }
};

// cellAt returns the same cell for each grid position a span covers, so this accepts a cell once,
// at its origin. A cell spanning columns is refused, as its width belongs to no single column; one
// spanning rows passes.
bool is_whole_cell(const QTextTableCell& cell, int row, int column)
{
    return cell.row() == row && cell.column() == column && cell.columnSpan() == 1;
}

QVector<ColumnNeed> measure_columns(QTextTable& table, QPaintDevice& device)
{
    const QFont base = table.document()->defaultFont();
    MetricsCache metrics(device);
    const int header_rows = table.format().headerRowCount();
    QVector<ColumnNeed> needs(table.columns());
    for (int r = 0; r < table.rows(); ++r) {
        for (int c = 0; c < table.columns(); ++c) {
            const QTextTableCell cell = table.cellAt(r, c);
            if (!is_whole_cell(cell, r, c))
                continue;
            const CellSize size = measure_cell(cell, base, metrics);
            ColumnNeed& need = needs[c];
            if (r < header_rows) {
                need.head_word = std::max(need.head_word, size.word);
                need.head_full = std::max(need.head_full, size.full);
                // One right-aligned cell in any header row is enough to mark the column.
                if (cell.firstCursorPosition().blockFormat().alignment() & Qt::AlignRight)
                    need.amounts = true;
            } else {
                need.body_word = std::max(need.body_word, size.word);
                need.body_full = std::max(need.body_full, size.full);
                need.body_spaced = need.body_spaced || size.spaced;
            }
        }
    }
    return needs;
}

// Widths of the content in device pixels, with a little room for rounding in the layout.
struct Range {
    double min = 0.0;
    double pref = 0.0;
    bool breakable = true;
};

QVector<Range> column_ranges(const QVector<ColumnNeed>& needs, const QVector<double>& paddings, double slack,
                             double room)
{
    // With a room of 1000 the cap is 400. An unbreakable body 100 wide keeps a minimum of 100; one
    // 500 wide gets a minimum of 400, a preferred width of 500, and is treated as breakable.
    const double cap = kLongestUnbreakable * room;
    QVector<Range> ranges;
    for (int c = 0; c < needs.size(); ++c) {
        const ColumnNeed& need = needs.at(c);
        Range range;
        const double body_min = need.unbreakable() ? need.body_full : need.body_word;
        range.breakable = !need.unbreakable() || need.body_full > cap;
        range.min = std::max(std::min(body_min, cap), std::min(need.head_word, cap));
        range.pref = std::max({range.min, need.body_full, need.head_full});
        // Paddings and slack come after the cap, so a column may pass it by that much. Text of 100
        // with a slack of 3 and paddings of 10 needs 115. Both widths get the same additions,
        // which keeps the minimum at or below the preferred width.
        range.min = range.min * 1.02 + slack + paddings.at(c);
        range.pref = range.pref * 1.02 + slack + paddings.at(c);
        ranges << range;
    }
    return ranges;
}

double sum_of(const QVector<Range>& ranges, double Range::*part)
{
    double sum = 0.0;
    for (const Range& range : ranges)
        sum += range.*part;
    return sum;
}

// Every column gets at least its minimum; what is left goes first to the columns short of
// their preferred width, in proportion to what they lack, then to the breakable ones.
QVector<double> distribute(const QVector<Range>& ranges, double room)
{
    const double min_sum = sum_of(ranges, &Range::min);
    const double pref_sum = sum_of(ranges, &Range::pref);
    QVector<double> widths;
    if (pref_sum <= room) {
        double share_base = 0.0;
        for (const Range& range : ranges)
            share_base += range.breakable ? range.pref : 0.0;
        // With no breakable column to take the free width, all columns share it, so the table
        // still fills the room.
        const bool all = share_base <= 0.0;
        if (all)
            share_base = pref_sum;
        for (const Range& range : ranges) {
            const bool shares = all || range.breakable;
            // For preferred widths of 100 (unbreakable) and 300 (breakable) in a room of 500, the
            // spare 100 goes to the second: 100 and 400.
            widths << range.pref + (shares && share_base > 0.0 ? (room - pref_sum) * range.pref / share_base : 0.0);
        }
    } else {
        // Columns of 100 to 300 and 100 to 200 in a room of 350 give k = 150 / 300 = 0.5, so 200
        // and 150. When the room is below the sum of minimums, k is 0 and the widths overrun the
        // room.
        const double k = pref_sum > min_sum ? std::max(0.0, room - min_sum) / (pref_sum - min_sum) : 0.0;
        for (const Range& range : ranges)
            widths << range.min + (range.pref - range.min) * k;
    }
    return widths;
}

// The paddings and cell borders of column c, in device pixels: the layout counts them into a
// fixed column width.
double column_padding(QTextTable& table, int c, QPaintDevice& device)
{
    const QTextTableFormat format = table.format();
    double padding = 0.0;
    // The first two rows stand for the whole column, which takes the larger of their totals. With
    // one header row these are the header and the first body row.
    for (int r = 0; r < table.rows() && r < 2; ++r) {
        const QTextTableCellFormat cell = table.cellAt(r, c).format().toTableCellFormat();
        const auto side = [&](QTextFormat::Property property) {
            return cell.hasProperty(property) ? cell.doubleProperty(property) : format.cellPadding();
        };
        const auto border = [&](QTextFormat::Property property) {
            return cell.hasProperty(property) ? cell.doubleProperty(property) : 0.0;
        };
        padding = std::max(padding, side(QTextFormat::TableCellLeftPadding) + side(QTextFormat::TableCellRightPadding) +
                                        border(QTextFormat::TableCellLeftBorder) +
                                        border(QTextFormat::TableCellRightBorder));
    }
    return padding * device_scale(device);
}

// What the layout adds to the columns (grid lines, the table's own border and padding), in
// device pixels, from the formats.
double estimated_overhead(QTextTable& table, QPaintDevice& device)
{
    const QTextTableFormat format = table.format();
    double border = format.border();
    if (table.rows() > 0 && table.columns() > 0) {
        const QTextTableCellFormat cell = table.cellAt(0, 0).format().toTableCellFormat();
        if (cell.hasProperty(QTextFormat::TableCellLeftBorder))
            border = std::max(border, cell.leftBorder());
    }
    // Gaps and grid lines number one more than the columns: six columns with a border of 1 and no
    // spacing or padding add 7 layout pixels.
    return (2.0 * format.padding() + format.cellSpacing() * (table.columns() + 1) + border * (table.columns() + 1)) *
           device_scale(device);
}

// Multiplies the current sizes, so repeated calls compound. A 9 point run at 0.5 would be 4.5 and
// is held at 5.
void scale_fonts(QTextTable& table, double factor)
{
    const QFont base = table.document()->defaultFont();
    struct Run {
        int position;
        int length;
        double points;
    };
    // Runs are collected before any is changed, because merging a format can split or join the
    // fragments being walked.
    QVector<Run> runs;
    for (int r = 0; r < table.rows(); ++r) {
        for (int c = 0; c < table.columns(); ++c) {
            const QTextTableCell cell = table.cellAt(r, c);
            // Cells spanning columns are included here, although measuring passes them over: their
            // text has to shrink with the rest.
            if (cell.row() != r || cell.column() != c)
                continue;
            for (QTextFrame::iterator it = cell.begin(); !it.atEnd(); ++it) {
                const QTextBlock block = it.currentBlock();
                for (QTextBlock::iterator f = block.begin(); block.isValid() && !f.atEnd(); ++f) {
                    const QTextFragment fragment = f.fragment();
                    const double points = fragment.charFormat().font().resolve(base).pointSizeF();
                    // A font sized in pixels reports -1 points and is left as it is.
                    if (fragment.isValid() && points > 0)
                        runs.append({fragment.position(), fragment.length(), points});
                }
            }
        }
    }
    QTextCursor cursor(table.document());
    for (const Run& run : runs) {
        cursor.setPosition(run.position);
        cursor.setPosition(run.position + run.length, QTextCursor::KeepAnchor);
        QTextCharFormat format;
        format.setFontPointSize(std::max(kSmallestPoints, run.points * factor));
        cursor.mergeCharFormat(format);
    }
}

void set_widths(QTextTable& table, const QVector<double>& widths, double scale)
{
    QTextTableFormat format = table.format();
    QVector<QTextLength> constraints;
    for (double width : widths)
        constraints << QTextLength(QTextLength::FixedLength, width / scale);
    format.setColumnWidthConstraints(constraints);
    // An empty length clears any width set on the table itself, leaving the total to the column
    // constraints.
    format.setWidth(QTextLength());
    table.setFormat(format);
}

// Cells of unbreakable columns keep their lines whole where the column holds them.
void keep_cells_whole(QTextTable& table, const QVector<ColumnNeed>& needs, const QVector<Range>& ranges,
                      const QVector<double>& paddings, const QVector<double>& widths, QPaintDevice& device)
{
    const QFont base = table.document()->defaultFont();
    MetricsCache metrics(device);
    QTextBlockFormat whole;
    whole.setNonBreakableLines(true);
    // Starts below the header rows, which stay free to wrap between words.
    for (int r = table.format().headerRowCount(); r < table.rows(); ++r) {
        for (int c = 0; c < table.columns(); ++c) {
            if (!needs.at(c).unbreakable())
                continue;
            const QTextTableCell cell = table.cellAt(r, c);
            if (!is_whole_cell(cell, r, c))
                continue;
            // A column not held at the cap is at least as wide as its widest cell, so it needs no
            // check. In a capped one each cell is measured again, and those too wide for the
            // column stay breakable.
            if (ranges.at(c).breakable && measure_cell(cell, base, metrics).full + paddings.at(c) > widths.at(c))
                continue;
            QTextCursor cursor = cell.firstCursorPosition();
            cursor.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
            cursor.mergeBlockFormat(whole);
        }
    }
}

// Room for what the layout adds inside a cell beyond its paddings (grid lines of a collapsed
// border), in device pixels.
double slack_of(QPaintDevice& device) { return kSlackPoints * device.logicalDpiX() / 72.0; }

QVector<double> column_paddings(QTextTable& table, QPaintDevice& device)
{
    QVector<double> paddings;
    for (int c = 0; c < table.columns(); ++c)
        paddings << column_padding(table, c, device);
    return paddings;
}

}  // namespace

QStringList font_families()
{
    return {QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"), QStringLiteral("Arial"),
            QStringLiteral("Helvetica")};
}

QString font_css()
{
    QStringList quoted;
    // Family names may contain spaces, hence the quotes; the generic sans-serif is a CSS keyword
    // and must stay unquoted.
    for (const QString& family : font_families())
        quoted << QLatin1Char('\'') + family + QLatin1Char('\'');
    return quoted.join(QStringLiteral(", ")) + QStringLiteral(", sans-serif");
}

QFont font(double points, bool bold)
{
    QFont font(font_families().constFirst());
    font.setFamilies(font_families());
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

bool is_amount_text(const QString& text)
{
    // Decimals are required and the currency must come first: "GBP 12.50" matches, while "1234"
    // and "12.50 GBP" do not. A sign may stand on either side of the currency. The grouping of the
    // commas is not checked.
    static const QRegularExpression amount(
        QStringLiteral(R"(^[-\x{2212}]?(?:[A-Z]{3} ?|[^\s\d.,A-Za-z-]{1,3})?[-\x{2212}]?\d[\d,]*\.\d+$)"));
    return amount.match(text.trimmed()).hasMatch();
}

QVector<bool> amount_columns(const QVector<QStringList>& rows, int columns)
{
    QVector<bool> amounts(columns, false);
    QVector<bool> other(columns, false);
    for (const QStringList& row : rows) {
        // A row shorter than the column count says nothing about the columns it lacks.
        for (int c = 0; c < columns && c < row.size(); ++c) {
            const QString cell = row.at(c).trimmed();
            if (cell.isEmpty() || cell == QLatin1String("N/A") || cell == QLatin1String("-"))
                continue;
            if (is_amount_text(cell))
                amounts[c] = true;
            else
                other[c] = true;
        }
    }
    // "12.00", "N/A" and "" make an amount column; "12.00" and "n/a" do not, and neither does a
    // column of dashes alone.
    for (int c = 0; c < columns; ++c)
        amounts[c] = amounts.at(c) && !other.at(c);
    return amounts;
}

// Uses the fonts as they stand, so the answer changes once fit_columns has shrunk them;
// paint_html_pages asks first, to choose the page's orientation.
double minimum_width(QTextTable& table, QPaintDevice& device)
{
    // The cap on unbreakable cells is a share of the room; an unlimited room leaves them whole.
    const QVector<Range> ranges = column_ranges(measure_columns(table, device), column_paddings(table, device), slack_of(device), 1e12);
    return sum_of(ranges, &Range::min) + estimated_overhead(table, device);
}

void fit_columns(QTextTable& table, QPaintDevice& device, double width)
{
    if (table.columns() == 0 || table.format().headerRowCount() < 1)
        return;
    const double scale = device_scale(device);
    const QVector<double> paddings = column_paddings(table, device);
    const double slack = slack_of(device);
    double overhead = estimated_overhead(table, device);
    // One edit block: the layout follows the changes once, not cell by cell.
    QTextCursor edit(table.document());
    edit.beginEditBlock();
    QVector<ColumnNeed> needs = measure_columns(table, device);
    QVector<Range> ranges = column_ranges(needs, paddings, slack, width - overhead);
    // One proportional step may fall short, since paddings and slack do not shrink with the text
    // and small fonts stop at their floor. After six tries the widths stay at their minimums, and
    // the table may be wider than asked.
    for (int tries = 0; tries < 6; ++tries) {
        const double min_sum = sum_of(ranges, &Range::min);
        if (min_sum <= width - overhead)
            break;
        // A room of 900 against minimums of 1000 gives 0.882, the 0.98 aiming a little below the
        // exact fit. No single step goes under half size, even when the overhead leaves no room.
        scale_fonts(table, std::max(0.5, (width - overhead) / min_sum * 0.98));
        needs = measure_columns(table, device);
        ranges = column_ranges(needs, paddings, slack, width - overhead);
    }
    QVector<double> widths = distribute(ranges, width - overhead);
    set_widths(table, widths, scale);
    keep_cells_whole(table, needs, ranges, paddings, widths, device);
    // Closed before the layout is queried below, so that the positions read there include the new
    // widths.
    edit.endEditBlock();

    // Paddings and grid lines as laid out, in place of the estimates: a column whose text got less
    // room than measured (a grid line drawn inside its cells) gets it back.
    QAbstractTextDocumentLayout* layout = table.document()->documentLayout();
    double sum = 0.0;
    for (double w : widths)
        sum += w;
    // What the laid-out table measures beyond its columns is the real overhead.
    const double laid_out = layout->frameBoundingRect(&table).width() - sum;
    QVector<double> laid_paddings = paddings;
    bool differs = std::abs(laid_out - overhead) > 0.5;
    for (int c = 0; c < table.columns(); ++c) {
        const QTextTableCell cell = table.cellAt(0, c);
        if (!is_whole_cell(cell, 0, c))
            continue;
        const double text_width = layout->blockBoundingRect(cell.firstCursorPosition().block()).width();
        // A column of 200 whose first block is 180 wide loses 20 to paddings and lines. Columns
        // without a whole cell in row 0 keep their estimate.
        laid_paddings[c] = widths.at(c) - text_width;
        differs = differs || std::abs(laid_paddings.at(c) - paddings.at(c)) > 0.5;
    }
    if (differs) {
        overhead = laid_out;
        edit.beginEditBlock();
        // The needs still hold because the fonts have not changed since they were measured. This
        // correction is made once and does not shrink the fonts again.
        ranges = column_ranges(needs, laid_paddings, slack, width - overhead);
        widths = distribute(ranges, width - overhead);
        set_widths(table, widths, scale);
        keep_cells_whole(table, needs, ranges, laid_paddings, widths, device);
        edit.endEditBlock();
    }
}

}  // namespace print_layout
