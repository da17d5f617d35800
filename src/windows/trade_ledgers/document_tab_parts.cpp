/*
 * Small shared pieces for document lists: cell text, clip cells, opening an attachment, ticking
 * rows and the header's tick box. Most are plain functions that keep nothing between calls, so a
 * list can ask for them again whenever it repaints or searches. The box alone holds state: the
 * table it lies over and where it sits vertically. It repositions itself from the header's
 * signals, while its tick is set from outside through show_all_ticked.
 */
#include "windows/trade_ledgers/document_tab_parts.h"

#include "documents/attachment_opener.h"
#include "documents/user_interaction.h"
#include "windows/page_style.h"

#include <QDate>
#include <QFileInfo>
#include <QFont>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QTableView>

namespace {

constexpr int kSelectAllSize = 20;

}  // namespace

void measure_few_rows(QTableView* table) { table->horizontalHeader()->setResizeContentsPrecision(200); }

QString purchase_date_display(const QString& date_text)
{
    if (date_text.isEmpty())
        return QString();
    // Only a text of exactly ten characters gets this far, so the fixed positions read below are
    // in range. "2024-03-07" comes back as "07/03/2024", while "2024-02-30" has the right shape
    // but is no real day and comes back unchanged.
    if (date_text.size() == 10 && date_text.contains(QLatin1Char('-'))) {
        // Rearranged by hand: a list's search reads every row's dates at each keystroke.
        const auto digits = [&date_text](int from, int count) {
            int value = 0;
            for (int i = from; i < from + count; ++i) {
                // isDigit also accepts digits of other scripts, which lie above '9'; the second
                // test turns them away, as subtracting '0' would give a wrong value. The -1 marks
                // a failed part, since a parsed part is never negative.
                if (!date_text.at(i).isDigit() || date_text.at(i).unicode() > '9')
                    return -1;
                value = value * 10 + (date_text.at(i).unicode() - '0');
            }
            return value;
        };
        const int year = digits(0, 4);
        const int month = digits(5, 2);
        const int day = digits(8, 2);
        const bool iso = date_text.at(4) == QLatin1Char('-') && date_text.at(7) == QLatin1Char('-');
        if (!iso || year < 0 || month < 0 || day < 0 || !QDate(year, month, day).isValid())
            return date_text;
        return date_text.mid(8, 2) + QLatin1Char('/') + date_text.mid(5, 2) + QLatin1Char('/') + date_text.left(4);
    }
    if (date_text.size() == 10 && date_text.contains(QLatin1Char('/')))
        return date_text;
    return date_text.trimmed();
}

DocumentTabTop document_tab_top(QWidget* tab, const QString& add_text, const QString& search_placeholder)
{
    DocumentTabTop top;
    top.layout = tab_layout(tab);
    top.add = add_button_row(top.layout, add_text);
    top.search = search_row(top.layout, search_placeholder);
    return top;
}

QString attachment_tip(const QString& path)
{
    return QStringLiteral("Attachment: ") + path + QStringLiteral("\nClick to open");
}

QVariant attachment_clip(const QString& path, int role)
{
    if (path.isEmpty())
        return QVariant();
    if (role == Qt::DisplayRole)
        return QStringLiteral("📎");
    if (role == Qt::TextAlignmentRole)
        return Qt::AlignCenter;
    if (role == Qt::FontRole) {
        QFont font;
        font.setPixelSize(16);
        return font;
    }
    if (role == Qt::ToolTipRole)
        return attachment_tip(path);
    return QVariant();
}

void open_document_attachment(QWidget* parent, const QString& path)
{
    // Blanks around a stored path are ignored for both the check and the opening. A folder fails
    // isFile and gets the same warning as a missing file.
    if (!QFileInfo(path.trimmed()).isFile()) {
        user_interaction().warning(parent, QStringLiteral("File Not Found"),
                                   QStringLiteral("The attachment file could not be found:\n") + path);
        return;
    }
    attachment_opener().open_file(path.trimmed());
}

void tick_ids(QSet<qint64>& ticked, const QVector<qint64>& ids, bool tick)
{
    for (const qint64 id : ids) {
        if (tick)
            ticked.insert(id);
        else
            ticked.remove(id);
    }
}

SelectAllBox::SelectAllBox(QTableView* table, Placement placement)
    : QCheckBox(table->horizontalHeader()), table_(table), placement_(placement)
{
    setFixedSize(kSelectAllSize, kSelectAllSize);
    QHeaderView* header = table->horizontalHeader();
    // Placed once the header has settled: asking where a column is while a list is refitting
    // column after column makes the header measure its fitted columns again for each one.
    connect(header, &QHeaderView::geometriesChanged, this, &SelectAllBox::place, Qt::QueuedConnection);
    connect(header, &QHeaderView::sectionResized, this, &SelectAllBox::place, Qt::QueuedConnection);
}

void SelectAllBox::place()
{
    QHeaderView* header = table_->horizontalHeader();
    // The viewport position takes horizontal scrolling into account, so the box travels with
    // column 0. In a column 60 wide, the 20 pixel box starts 20 pixels in from the column's left
    // edge.
    const int left = header->sectionViewportPosition(0);
    const int width = header->sectionSize(0);
    const int top = placement_ == Placement::Top ? 2 : (header->height() - kSelectAllSize) / 2;
    move(left + (width - kSelectAllSize) / 2, top);
    raise();
}

void SelectAllBox::show_all_ticked(bool all)
{
    // setChecked would otherwise emit the state change, and a tab connected to it would tick or
    // untick its rows in answer to a mere display update.
    const QSignalBlocker blocker(this);
    setChecked(all);
}
